/*
 * Starts private display servers for tests, apart from the user's session: an Xvfb, weston drawing
 * into such an Xvfb, or a headless mutter with a D-Bus session bus of its own. ServerProcess runs
 * each child and gathers its output, where the constructors look for display numbers and the bus
 * address. They return once the server is ready or has failed. Keys then go in through xdotool for
 * weston and through mutter's remote-desktop service for mutter.
 */
#include "tests/wayland/displayservers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {
// The limit of each wait, not of a whole start: startMutter() has three such waits one after
// another.
constexpr int StartMilliseconds = 20'000;

// Works on a copy and removes what leads to the user's displays and session bus. The start methods
// then add only variables that point at the private servers.
QProcessEnvironment withoutSessionDisplays(QProcessEnvironment environment)
{
    for (const char *name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                             "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

const QString RemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString RemoteDesktopSession = RemoteDesktop + QStringLiteral(".Session");
// A key that types no character by itself, so it can be tapped without leaving text behind.
constexpr uint ShiftKeysym = 0xffe1;

// Calls a method of mutter's remote-desktop service; false, with mutter's answer in `error`,
// when it fails.
bool callRemoteDesktop(const QDBusConnection &bus, const QString &object, const QString &interface,
                       const QString &method, const QVariantList &arguments, QDBusMessage &reply,
                       QString &error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(RemoteDesktop, object, interface, method);
    call.setArguments(arguments);
    // Blocks until mutter answers or D-Bus gives up. A failure comes back as a message too, so the
    // reply's type has to tell the two apart.
    reply = bus.call(call);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    error = method + QStringLiteral(": ") + reply.errorMessage();
    return false;
}
} // namespace

ServerProcess::ServerProcess(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
    // A program that can't be started shows up later: it isn't running, so the first waitUntil()
    // fails at once instead of using up its time.
    m_process.waitForStarted();
}

bool ServerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool ServerProcess::waitUntil(const std::function<bool()> &ready, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the process and the clock, so what a server printed just
    // before it ended still counts, and a condition that already holds needs no waiting.
    while (!ready()) {
        if (!isRunning() || deadline.hasExpired())
            return false;
        // Returns early when output arrives and after 50 ms otherwise, so conditions that come
        // with no output, such as a socket appearing, are tested again too.
        m_process.waitForReadyRead(50);
        m_output += m_process.readAll();
    }
    return true;
}

// The pattern needs a capture group, whose text is returned. Each try searches the whole output so
// far, so earlier text is found too. An empty result means that the process ended or the time ran
// out.
QString ServerProcess::waitForMatch(const QRegularExpression &pattern, int milliseconds)
{
    QString caught;
    waitUntil(
        [&] {
            caught = pattern.match(output()).captured(1);
            return !caught.isEmpty();
        },
        milliseconds);
    return caught;
}

QString ServerProcess::output()
{
    // More than a getter: this moves what waits in the pipe to m_output, which keeps everything
    // for later calls and failure messages.
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output);
}

QString installedProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

VirtualXServer::VirtualXServer(const QString &authorityFile)
{
    const QString xvfb = installedProgram(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_failure = QStringLiteral("Xvfb is not installed (package xvfb)");
        return;
    }
    // Xvfb picks a free display itself and writes its number to standard output.
    QStringList arguments{QStringLiteral("-displayfd"),   QStringLiteral("1"),
                          QStringLiteral("-screen"),      QStringLiteral("0"),
                          QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")};
    if (!authorityFile.isEmpty())
        arguments << QStringLiteral("-auth") << authorityFile;
    m_process = std::make_unique<ServerProcess>(
        xvfb, arguments, withoutSessionDisplays(QProcessEnvironment::systemEnvironment()));
    // Standard output and errors arrive mixed, so the number has to fill a line of its own. A 5
    // becomes the display name `:5`.
    const QString number = m_process->waitForMatch(
        QRegularExpression(QStringLiteral("^(\\d+)$"), QRegularExpression::MultilineOption),
        StartMilliseconds);
    if (number.isEmpty())
        m_failure = QStringLiteral("Xvfb did not start: ") + m_process->output();
    else
        m_display = ':' + number.toLatin1();
}

TestCompositor::TestCompositor(Kind kind, const QString &runtimeDir)
    : m_runtimeDir(runtimeDir)
{
    QProcessEnvironment environment =
        withoutSessionDisplays(QProcessEnvironment::systemEnvironment());
    // Both compositors put their socket in this folder. For weston it has to exist already, as the
    // configuration is written straight into it.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    m_running = kind == Kind::Weston ? startWeston(environment) : startMutter(environment);
    // A start method that knows the reason has already set m_failure; the compositor's output
    // stands in only when it was launched and no reason is known.
    if (!m_running && m_failure.isEmpty() && m_process)
        m_failure = QStringLiteral("the compositor did not start: ") + m_process->output();
}

TestCompositor::~TestCompositor()
{
    // Qt keeps named connections in a list of its own, so destroying m_busConnection alone would
    // not close this one, and connecting again under the same name would return it. The bus
    // process is a member, so it still exists here.
    if (m_busConnection)
        QDBusConnection::disconnectFromBus(m_busConnection->name());
}

bool TestCompositor::startWeston(QProcessEnvironment environment)
{
    const QString weston = installedProgram(QStringLiteral("weston"));
    if (weston.isEmpty()) {
        m_failure = QStringLiteral("weston is not installed (package weston)");
        return false;
    }
    // Only type() needs xdotool, but asking here makes a missing one a failed start rather than a
    // failed key press.
    if (installedProgram(QStringLiteral("xdotool")).isEmpty()) {
        m_failure = QStringLiteral("xdotool is not installed (package xdotool)");
        return false;
    }
    m_screen = std::make_unique<VirtualXServer>();
    if (!m_screen->isRunning()) {
        m_failure = m_screen->failure();
        return false;
    }
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_screen->display()));
    // A configuration of its own, so that the user's does not count: without the on-screen
    // keyboard, which would cover the windows, and without the panel, whose late arrival shrinks
    // the room of a window maximised before it (Qt 6.4 can then answer weston with its old size).
    // No key repeats: a client that stalls past the repeat delay would type a key twice.
    const QString config = m_runtimeDir + QStringLiteral("/weston.ini");
    if (!writeFile(config, "[core]\nidle-time=0\n"
                           "[shell]\npanel-position=none\n"
                           "[input-method]\npath=\n"
                           "[keyboard]\nrepeat-rate=0\n"))
        return false;
    m_socket = "trovella-weston";
    m_process = std::make_unique<ServerProcess>(
        weston,
        QStringList{QStringLiteral("--backend=x11-backend.so"),
                    QStringLiteral("--socket=") + QString::fromLatin1(m_socket),
                    QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                    QStringLiteral("--config=") + config},
        environment);
    // Clients connect through this socket, so its appearance means ready. Only its existence is
    // checked, so the folder must not hold one from an earlier run.
    const QString socketPath = m_runtimeDir + QLatin1Char('/') + QString::fromLatin1(m_socket);
    return m_process->waitUntil([&] { return QFileInfo::exists(socketPath); }, StartMilliseconds);
}

// Each step needs the one before: the bus address goes into mutter's environment, the settings
// have to be on disk when mutter starts, and the keyboard session needs mutter's service on the
// bus.
bool TestCompositor::startMutter(QProcessEnvironment environment)
{
    const QString mutter = installedProgram(QStringLiteral("mutter"));
    const QString bus = installedProgram(QStringLiteral("dbus-daemon"));
    if (mutter.isEmpty() || bus.isEmpty() ||
        installedProgram(QStringLiteral("Xwayland")).isEmpty()) {
        m_failure = QStringLiteral("mutter, dbus-daemon or Xwayland is not installed "
                                   "(packages mutter, dbus-daemon, xwayland)");
        return false;
    }
    // Mutter wants a session bus; it gets one of its own, which the test types through too.
    m_bus = std::make_unique<ServerProcess>(bus,
                                            QStringList{QStringLiteral("--session"),
                                                        QStringLiteral("--nofork"),
                                                        QStringLiteral("--print-address=1")},
                                            environment);
    const QString address = m_bus->waitForMatch(
        QRegularExpression(QStringLiteral("^(unix:\\S+)$"), QRegularExpression::MultilineOption),
        StartMilliseconds);
    if (address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + m_bus->output();
        return false;
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // Connection names are shared by the whole process; the runtime folder in the name keeps two
    // compositors apart.
    m_busConnection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(address, QStringLiteral("trovella-mutter-") + m_runtimeDir));
    // Settings of its own, in a file: no key repeats, as for weston.
    const QString settings = m_runtimeDir + QStringLiteral("/config/glib-2.0/settings");
    // The keyfile backend reads glib-2.0/settings/keyfile under XDG_CONFIG_HOME, so this path and
    // the variable set below have to name the same `config` folder.
    if (!QDir().mkpath(settings) ||
        !writeFile(settings + QStringLiteral("/keyfile"),
                   "[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n"))
        return false;
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtimeDir + QStringLiteral("/config"));
    m_socket = "trovella-mutter";
    m_process = std::make_unique<ServerProcess>(
        mutter,
        QStringList{QStringLiteral("--headless"), QStringLiteral("--wayland"),
                    QStringLiteral("--virtual-monitor"), QStringLiteral("1024x768"),
                    QStringLiteral("--wayland-display=") + QString::fromLatin1(m_socket)},
        environment);
    // Mutter names the X display it offers through XWayland once its socket is ready.
    const QString display = m_process->waitForMatch(
        QRegularExpression(QStringLiteral("Using public X11 display (:\\d+)")), StartMilliseconds);
    m_xwaylandDisplay = display.toLatin1();
    const QString socketPath = m_runtimeDir + QLatin1Char('/') + QString::fromLatin1(m_socket);
    // Its remote-desktop service comes on the bus a moment later.
    const auto ready = [&] {
        return QFileInfo::exists(socketPath) &&
               m_busConnection->interface()->isServiceRegistered(RemoteDesktop).value();
    };
    if (display.isEmpty() || !m_process->waitUntil(ready, StartMilliseconds))
        return false;
    // The session's keyboard is made as it starts, in time for the first key typed.
    QDBusMessage reply;
    if (!callRemoteDesktop(*m_busConnection, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                           RemoteDesktop, QStringLiteral("CreateSession"), {}, reply, m_failure))
        return false;
    // Start and each tapped key are calls on this object, so its path has to be kept before them.
    m_remoteDesktopSession = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // The new keyboard's first key reaches no window (so on mutter 43): a Shift is that key.
    return callRemoteDesktop(*m_busConnection, m_remoteDesktopSession, RemoteDesktopSession,
                             QStringLiteral("Start"), {}, reply, m_failure) &&
           tapKey(ShiftKeysym, m_failure);
}

bool TestCompositor::tapKey(uint keysym, QString &error)
{
    QDBusMessage reply;
    // A press, then its release. The values' types matter: fromValue() keeps the keysym an
    // unsigned integer, which D-Bus tells apart from a signed one.
    for (const bool pressed : {true, false})
        if (!callRemoteDesktop(*m_busConnection, m_remoteDesktopSession, RemoteDesktopSession,
                               QStringLiteral("NotifyKeyboardKeysym"),
                               {QVariant::fromValue(keysym), pressed}, reply, error))
            return false;
    return true;
}

QString TestCompositor::xwaylandAuthority() const
{
    // Hidden is needed because the name begins with a dot. Its ending varies, so the first match
    // is taken; without a match the result is empty.
    const QStringList files =
        QDir(m_runtimeDir)
            .entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    return files.isEmpty() ? QString() : m_runtimeDir + QLatin1Char('/') + files.constFirst();
}

bool TestCompositor::type(const QString &text, QString &error)
{
    if (m_screen) {
        // The X server gives its keyboard to the window under the pointer: weston's.
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_screen->display()));
        xdotool.setProcessEnvironment(environment);
        // One command moves the pointer into weston's window and then types, so the keyboard is
        // there before the first character.
        xdotool.start(installedProgram(QStringLiteral("xdotool")),
                      {QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1"),
                       QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                       text});
        if (xdotool.waitForFinished() && xdotool.exitCode() == 0)
            return true;
        error = QStringLiteral("xdotool: ") + QString::fromLocal8Bit(xdotool.readAll());
        return false;
    }
    // The remote-desktop session's keyboard types into the window that has the focus. A Latin-1
    // character's keysym is its code.
    for (const QChar character : text) {
        // For example, `A` is 0x41 in both. A failure stops here, with the characters before it
        // already typed.
        if (!tapKey(character.unicode(), error))
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString TestCompositor::output()
{
    QString said;
    // Only the heading goes through arg(); the output is appended afterwards, so percent signs in
    // it stay as they are. A server that printed nothing gets no section.
    const auto add = [&said](const char *server, const QString &output) {
        if (!output.isEmpty())
            said += QStringLiteral("--- %1 said:\n").arg(QLatin1String(server)) + output + u'\n';
    };
    if (m_screen)
        add("Xvfb", m_screen->output());
    if (m_bus)
        add("dbus-daemon", m_bus->output());
    if (m_process)
        add(m_screen ? "weston" : "mutter", m_process->output());
    return said;
}
