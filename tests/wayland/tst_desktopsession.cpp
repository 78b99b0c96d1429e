#include "tests/wayland/displayservers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The program on a desktop of its own: a compositor of the test's own, the program driven by
// desktopsessionprobe, typing done on the compositor's keyboard as a user's would. Skipped where
// the compositor is not installed.
class TestDesktopSession : public QObject
{
    Q_OBJECT

private slots:
    void nativeWaylandKeepsDialogsFocusedModalAndAlive_data();
    void nativeWaylandKeepsDialogsFocusedModalAndAlive();
    void xwaylandUnderMutterPlacesTheChooser();

private:
    struct Probe;
};

namespace {
constexpr int LineMilliseconds = 30'000;
} // namespace

// The probe's run, read line by line.
struct TestDesktopSession::Probe
{
    explicit Probe(const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/desktopsessionprobe"),
                      QStringList());
        process.waitForStarted();
    }
    ~Probe()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString nextLine()
    {
        const QDeadlineTimer deadline(LineMilliseconds);
        while (!process.canReadLine() && !deadline.hasExpired() &&
               (process.state() == QProcess::Running || process.bytesAvailable() > 0))
            process.waitForReadyRead(100);
        if (!process.canReadLine())
            return QStringLiteral("(no line; the program said: ") + process.errorString() +
                   QLatin1Char(' ') + QString::fromLocal8Bit(process.readAllStandardError()) +
                   QLatin1Char(')');
        const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
        // Each step as it comes, so that a long case is seen to go on.
        qInfo().noquote() << "the program:" << line;
        return line;
    }

    QProcess process;
};

namespace {
QProcessEnvironment programEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"QT_QPA_PLATFORM", "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return environment;
}

// Says what the compositor and its servers said when the case fails, beside the test's own reason.
class CompositorReport
{
public:
    explicit CompositorReport(TestCompositor &compositor)
        : m_compositor(compositor)
    {
    }
    CompositorReport(const CompositorReport &) = delete;
    CompositorReport &operator=(const CompositorReport &) = delete;
    ~CompositorReport()
    {
        if (QTest::currentTestFailed())
            qInfo().noquote() << m_compositor.output();
    }

private:
    TestCompositor &m_compositor;
};

QString requiredTools()
{
    if (installedProgram(QStringLiteral("xwininfo")).isEmpty())
        return QStringLiteral("xwininfo is not installed (package x11-utils)");
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("libqwayland*")}).isEmpty())
        return QStringLiteral("Qt's Wayland platform is not installed (package qt6-wayland)");
    return {};
}

// Whether the probe's report on a maximise says that the dialog came back to its fixed size, and,
// where the compositor must have maximised it, that it had been maximised.
bool survivedMaximise(const QString &line, bool mustMaximise)
{
    return line.endsWith(QLatin1String("restored=yes")) &&
           (!mustMaximise || line.contains(QLatin1String("maximised=yes")));
}

// The top-left corner of the probe's window of the given title, as the X server has placed it.
// The window is told by its program's class too: mutter 44 and later draw the frames in an X
// client of their own, and give each frame window the title of the window it holds.
QString xPosition(const TestCompositor &compositor, const QString &title)
{
    QProcess xwininfo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QString::fromLatin1(compositor.xwaylandDisplay()));
    environment.insert(QStringLiteral("XAUTHORITY"), compositor.xwaylandAuthority());
    xwininfo.setProcessEnvironment(environment);
    xwininfo.start(installedProgram(QStringLiteral("xwininfo")),
                   {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished();
    // A line of the tree: id "title": ("instance" "class")  geometry in its parent  +x+y
    const QRegularExpression line(
        QStringLiteral("^\\s*0x[0-9a-f]+ \"%1\": \\(\"desktopsessionprobe\" \"[^\"]*\"\\)"
                       "\\s+\\S+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$")
            .arg(QRegularExpression::escape(title)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found =
        line.match(QString::fromLocal8Bit(xwininfo.readAllStandardOutput()));
    return found.hasMatch() ? found.captured(1) + QLatin1Char(',') + found.captured(2)
                            : QStringLiteral("(no such window)");
}
} // namespace

void TestDesktopSession::nativeWaylandKeepsDialogsFocusedModalAndAlive_data()
{
    QTest::addColumn<TestCompositor::Kind>("kind");
    // Weston maximises whatever asks, and ends a client whose window then does not fill the
    // screen; mutter may refuse a fixed-size window instead.
    QTest::addColumn<bool>("mustMaximise");
    QTest::newRow("weston") << TestCompositor::Kind::Weston << true;
    QTest::newRow("mutter") << TestCompositor::Kind::Mutter << false;
}

void TestDesktopSession::nativeWaylandKeepsDialogsFocusedModalAndAlive()
{
    QFETCH(TestCompositor::Kind, kind);
    QFETCH(bool, mustMaximise);
    if (const QString missing = requiredTools(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir runtimeDir;
    QVERIFY(runtimeDir.isValid());
    TestCompositor compositor(kind, runtimeDir.path());
    if (!compositor.isRunning())
        QSKIP(qPrintable(compositor.failure()));
    const CompositorReport report(compositor);

    // A Wayland desktop without XWayland: nothing names an X display.
    QProcessEnvironment environment = programEnvironment(runtimeDir.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                       QString::fromLatin1(compositor.waylandDisplay()));
    Probe probe(environment);
    QCOMPARE(probe.nextLine(), QStringLiteral("platform wayland"));
    QCOMPARE(probe.nextLine(), QStringLiteral("chooser focus=TXTDir active=yes modal=yes"));
    QVERIFY(probe.nextLine().startsWith(QLatin1String("chooser at=")));
    QCOMPARE(probe.nextLine(), QStringLiteral("keys"));
    QString typing;
    QVERIFY2(compositor.type(QStringLiteral("xyz"), typing), qPrintable(typing));
    QCOMPARE(probe.nextLine(), QStringLiteral("chooser typed=xyz"));
    const QString chooserMaximise = probe.nextLine();
    QVERIFY2(survivedMaximise(chooserMaximise, mustMaximise), qPrintable(chooserMaximise));
    QCOMPARE(probe.nextLine(), QStringLiteral("about focus=CmdOK active=yes modal=yes"));
    const QString aboutMaximise = probe.nextLine();
    QVERIFY2(survivedMaximise(aboutMaximise, mustMaximise), qPrintable(aboutMaximise));
    QCOMPARE(probe.nextLine(), QStringLiteral("ended"));
    QVERIFY(probe.process.waitForFinished(LineMilliseconds));
    QCOMPARE(probe.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.process.exitCode(), 0);
}

void TestDesktopSession::xwaylandUnderMutterPlacesTheChooser()
{
    if (const QString missing = requiredTools(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir runtimeDir;
    QVERIFY(runtimeDir.isValid());
    TestCompositor compositor(TestCompositor::Kind::Mutter, runtimeDir.path());
    if (!compositor.isRunning())
        QSKIP(qPrintable(compositor.failure()));
    const CompositorReport report(compositor);

    // GNOME's Wayland session as its programs find it: both displays named.
    QProcessEnvironment environment = programEnvironment(runtimeDir.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                       QString::fromLatin1(compositor.waylandDisplay()));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("DISPLAY"),
                       QString::fromLatin1(compositor.xwaylandDisplay()));
    environment.insert(QStringLiteral("XAUTHORITY"), compositor.xwaylandAuthority());
    Probe probe(environment);
    QCOMPARE(probe.nextLine(), QStringLiteral("platform xcb"));
    QCOMPARE(probe.nextLine(), QStringLiteral("chooser focus=TXTDir active=yes modal=yes"));
    // The client area's corner at left 4755, top 2565 twips: 317, 171 pixels.
    QCOMPARE(probe.nextLine(), QStringLiteral("chooser at=317,171"));
    QCOMPARE(probe.nextLine(), QStringLiteral("keys"));
    QCOMPARE(xPosition(compositor, QStringLiteral("Select Folder ")), QStringLiteral("317,171"));
    QString typing;
    QVERIFY2(compositor.type(QStringLiteral("xyz"), typing), qPrintable(typing));
    QCOMPARE(probe.nextLine(), QStringLiteral("chooser typed=xyz"));
    QVERIFY(survivedMaximise(probe.nextLine(), false));
    QCOMPARE(probe.nextLine(), QStringLiteral("about focus=CmdOK active=yes modal=yes"));
    QVERIFY(survivedMaximise(probe.nextLine(), false));
    QCOMPARE(probe.nextLine(), QStringLiteral("ended"));
    QVERIFY(probe.process.waitForFinished(LineMilliseconds));
    QCOMPARE(probe.process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestDesktopSession)
#include "tst_desktopsession.moc"
