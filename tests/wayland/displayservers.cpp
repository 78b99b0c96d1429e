/*
 * Starts the display servers that tests need, apart from the user's own session: Xvfb as an X
 * screen, and Weston or Mutter nested as a window on it. ServerProcess runs a program, gathers its
 * output and polls until a condition holds, the program ends or time runs out. VirtualXServer
 * learns its display name from that output and has to be up first, since NestedCompositor passes
 * the name on to the compositor. Failures are not thrown but kept as text in m_failure.
 */
#include "tests/wayland/displayservers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// The limit applies to each single wait and not to a whole start: startMutter waits up to three
// times, for the bus address, the X display and the socket.
constexpr int StartMilliseconds = 20'000;

// Without these variables a server cannot connect to the displays or the session bus of the
// desktop the tests run on. Callers then add back the ones meant for it.
QProcessEnvironment withoutSessionDisplays(QProcessEnvironment environment)
{
    for (const char *name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                             "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    // A short write counts as a failure, just like a file that cannot be opened.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}
} // namespace

ServerProcess::ServerProcess(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment)
{
    // Standard output and standard error are merged, so waitForMatch finds a line on either, and
    // failure texts include what the program complained about.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
    // A program that could not be started is not reported here. It shows in isRunning, which makes
    // the next wait give up at once.
    m_process.waitForStarted();
}

bool ServerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool ServerProcess::waitUntil(const std::function<bool()> &ready, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the process state and the deadline, so one that already holds
    // succeeds even if the program has since ended.
    while (!ready()) {
        if (!isRunning() || deadline.hasExpired())
            return false;
        // Returns early when output arrives and after 50 ms otherwise. Conditions unrelated to
        // output, such as a socket file appearing, are therefore tested again regularly too.
        m_process.waitForReadyRead(50);
        m_output += m_process.readAll();
    }
    return true;
}

QString ServerProcess::waitForMatch(const QRegularExpression &pattern, int milliseconds)
{
    QString caught;
    waitUntil(
        [&] {
            // Each try searches all the output gathered so far, not just the newest part. The
            // pattern needs a first group, since an empty capture counts as no match; after a
            // failed wait the result is empty.
            caught = pattern.match(output()).captured(1);
            return !caught.isEmpty();
        },
        milliseconds);
    return caught;
}

QString ServerProcess::output()
{
    // Adds what has arrived since the last read, then returns the whole text from the start of the
    // program.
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
    // The number must fill a line by itself, and the multiline option lets it be found among other
    // messages. If Xvfb writes 99, the display becomes ":99".
    const QString number = m_process->waitForMatch(
        QRegularExpression(QStringLiteral("^(\\d+)$"), QRegularExpression::MultilineOption),
        StartMilliseconds);
    if (number.isEmpty())
        m_failure = QStringLiteral("Xvfb did not start: ") + m_process->output();
    else
        m_display = ':' + number.toLatin1();
}

NestedCompositor::NestedCompositor(Kind kind, const VirtualXServer &screen,
                                   const QString &runtimeDir)
    : m_runtimeDir(runtimeDir)
{
    QProcessEnvironment environment =
        withoutSessionDisplays(QProcessEnvironment::systemEnvironment());
    // With DISPLAY naming the virtual screen, the compositor opens its output there as an ordinary
    // X window.
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(screen.display()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    m_running = kind == Kind::Weston ? startWeston(environment) : startMutter(environment);
    // A reason already given by the start method is more exact and is kept. The pointer is still
    // null if that method gave up before launching the compositor.
    if (!m_running && m_failure.isEmpty() && m_process)
        m_failure = QStringLiteral("the compositor did not start: ") + m_process->output();
}

bool NestedCompositor::startWeston(const QProcessEnvironment &environment)
{
    const QString weston = installedProgram(QStringLiteral("weston"));
    if (weston.isEmpty()) {
        m_failure = QStringLiteral("weston is not installed (package weston)");
        return false;
    }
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
    // The compositor creates its socket in XDG_RUNTIME_DIR under the name given to it, so the
    // file's appearance is the sign that clients can connect.
    const QString socketPath = m_runtimeDir + QLatin1Char('/') + QString::fromLatin1(m_socket);
    return m_process->waitUntil([&] { return QFileInfo::exists(socketPath); }, StartMilliseconds);
}

bool NestedCompositor::startMutter(QProcessEnvironment environment)
{
    const QString mutter = installedProgram(QStringLiteral("mutter"));
    const QString bus = installedProgram(QStringLiteral("dbus-daemon"));
    if (mutter.isEmpty() || bus.isEmpty() ||
        installedProgram(QStringLiteral("Xwayland")).isEmpty()) {
        m_failure = QStringLiteral("mutter, dbus-daemon or Xwayland is not installed "
                                   "(packages mutter, dbus-daemon, xwayland)");
        return false;
    }
    // Mutter wants a session bus; it gets one of its own.
    m_bus = std::make_unique<ServerProcess>(bus,
                                            QStringList{QStringLiteral("--session"),
                                                        QStringLiteral("--nofork"),
                                                        QStringLiteral("--print-address=1")},
                                            environment);
    // The bus picks its own address and prints it. Mutter can be launched only once that address
    // is known, because it receives it through the environment.
    const QString address = m_bus->waitForMatch(
        QRegularExpression(QStringLiteral("^(unix:\\S+)$"), QRegularExpression::MultilineOption),
        StartMilliseconds);
    if (address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + m_bus->output();
        return false;
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // Settings of its own, in a file: no key repeats, as for weston.
    const QString settings = m_runtimeDir + QStringLiteral("/config/glib-2.0/settings");
    if (!QDir().mkpath(settings) ||
        !writeFile(settings + QStringLiteral("/keyfile"),
                   "[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n"))
        return false;
    // The keyfile backend of GSettings looks for glib-2.0/settings/keyfile below XDG_CONFIG_HOME,
    // which is why the file was written to that path.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtimeDir + QStringLiteral("/config"));
    environment.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MODE_SPECS"), QStringLiteral("1024x768"));
    m_socket = "trovella-mutter";
    m_process = std::make_unique<ServerProcess>(
        mutter,
        QStringList{QStringLiteral("--nested"), QStringLiteral("--wayland"),
                    QStringLiteral("--wayland-display=") + QString::fromLatin1(m_socket)},
        environment);
    // Mutter names the X display it offers through XWayland once its socket is ready.
    const QString display = m_process->waitForMatch(
        QRegularExpression(QStringLiteral("Using public X11 display (:\\d+)")), StartMilliseconds);
    m_xwaylandDisplay = display.toLatin1();
    const QString socketPath = m_runtimeDir + QLatin1Char('/') + QString::fromLatin1(m_socket);
    // Success needs both the X display and the socket. If no display was named, the second wait is
    // skipped.
    return !display.isEmpty() &&
           m_process->waitUntil([&] { return QFileInfo::exists(socketPath); }, StartMilliseconds);
}

QString NestedCompositor::xwaylandAuthority() const
{
    // The name starts with a dot, so entryList would leave the file out without QDir::Hidden. The
    // result is empty when there is no such file, and the first by name when there are several.
    const QStringList files =
        QDir(m_runtimeDir)
            .entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    return files.isEmpty() ? QString() : m_runtimeDir + QLatin1Char('/') + files.constFirst();
}
