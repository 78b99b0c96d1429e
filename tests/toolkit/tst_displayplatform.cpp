/*
 * Tests the choice between X11 and Wayland at three levels: the decision for a made-up session,
 * the probe of a real X server, and the program itself started without a display. The decision
 * gets its probe as a callback, so those rows need no server and can check whether the question
 * was asked. The probe rows change this process's own environment and leave it changed, so every
 * row sets or clears DISPLAY before it probes. The last test instead gives a child process an
 * environment of its own.
 */
#include "toolkit/displayplatform.h"

#include "tests/wayland/displayservers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Which display platform the program asks Qt for, and how it learns that an X display is there.
class TestDisplayPlatform : public QObject
{
    Q_OBJECT

private slots:
    void platformFollowsTheSession_data();
    void platformFollowsTheSession();
    void xDisplayCountsWhenItLetsThisUserIn_data();
    void xDisplayCountsWhenItLetsThisUserIn();
    void withoutDisplayTheProgramSaysHowToGiveItOne_data();
    void withoutDisplayTheProgramSaysHowToGiveItOne();
};

namespace {
// A session's environment and command line, as a row gives them.
DisplaySession session(const char *chosenPlatform, const char *waylandDisplay,
                       QByteArrayList options = {})
{
    options.prepend("trovella");
    // The X display is ":0" in every row. Whether it is really there comes from the answer of the
    // row's probe, not from this string.
    return DisplaySession{chosenPlatform, waylandDisplay, ":0", options};
}

// What the program decides: a platform's name, "" for the user's own choice, or "none".
QByteArray decision(DisplayChoice choice)
{
    switch (choice) {
    case DisplayChoice::UsersOwn:
        return {};
    case DisplayChoice::X11:
        return "xcb";
    case DisplayChoice::Wayland:
        return "wayland";
    case DisplayChoice::None:
        return "none";
    }
    Q_UNREACHABLE();
}

// xauth reads the key as hex digits, two to a byte, so these 32 make 16 bytes. The server's file
// and the user's get the same key, which is what lets the "unlocked" row in.
const QByteArray Cookie = "0123456789abcdef0123456789abcdef";

// Gives `file` the cookie that lets a client into `display`.
bool writeAuthority(const QString &file, const QByteArray &display)
{
    QProcess xauth;
    xauth.start(installedProgram(QStringLiteral("xauth")),
                {QStringLiteral("-f"), file, QStringLiteral("add"), QString::fromLatin1(display),
                 QStringLiteral("MIT-MAGIC-COOKIE-1"), QString::fromLatin1(Cookie)});
    return xauth.waitForFinished() && xauth.exitCode() == 0;
}

// An X display number no server holds: neither its socket nor its lock file exists. It is far
// above the numbers Xvfb -displayfd hands out (the lowest free), so no server started in parallel
// takes it while the test runs.
QByteArray unusedDisplay()
{
    for (int number = 3000; number < 4000; ++number) {
        const QString n = QString::number(number);
        // For 3000 the two paths are /tmp/.X11-unix/X3000 and /tmp/.X3000-lock; with both absent
        // the result is ":3000".
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + n) &&
            !QFile::exists(QStringLiteral("/tmp/.X") + n + QStringLiteral("-lock")))
            return ':' + n.toLatin1();
    }
    return {};
}
} // namespace

Q_DECLARE_METATYPE(DisplaySession)

void TestDisplayPlatform::platformFollowsTheSession_data()
{
    QTest::addColumn<DisplaySession>("session");
    QTest::addColumn<bool>("xDisplay");
    QTest::addColumn<QByteArray>("expected");
    // Whether the probe may be called at all. Rows where the user has chosen expect no call, since
    // its answer could not change the result.
    QTest::addColumn<bool>("xDisplayAsked");

    QTest::newRow("nothing chosen, an X display")
        << session("", "") << true << QByteArray("xcb") << true;
    // With both displays at hand X wins; Wayland is taken when the X display does not answer, as
    // in the next row.
    QTest::newRow("Wayland desktop with XWayland")
        << session("", "wayland-0") << true << QByteArray("xcb") << true;
    QTest::newRow("Wayland desktop without XWayland")
        << session("", "wayland-0") << false << QByteArray("wayland") << true;
    QTest::newRow("no display at all") << session("", "") << false << QByteArray("none") << true;
    QTest::newRow("user chose wayland")
        << session("wayland", "wayland-0") << true << QByteArray() << false;
    // The choice stands although the probe would say no.
    QTest::newRow("user chose xcb")
        << session("xcb", "wayland-0") << false << QByteArray() << false;
    QTest::newRow("user chose offscreen")
        << session("offscreen", "") << true << QByteArray() << false;
    QTest::newRow("-platform on the command line")
        << session("", "wayland-0", {"-platform", "wayland"}) << true << QByteArray() << false;
    QTest::newRow("--platform on the command line")
        << session("", "wayland-0", {"--platform", "wayland"}) << true << QByteArray() << false;
    // This option begins with the letters of "-platform", so matching by prefix would take it for
    // a choice and give an empty result instead of "xcb".
    QTest::newRow("another option of Qt's is no choice")
        << session("", "", {"-platformpluginpath", "/opt/plugins"}) << true << QByteArray("xcb")
        << true;
}

void TestDisplayPlatform::platformFollowsTheSession()
{
    QFETCH(DisplaySession, session);
    QFETCH(bool, xDisplay);
    QFETCH(QByteArray, expected);
    QFETCH(bool, xDisplayAsked);
    bool asked = false;
    const DisplayChoice choice = chooseDisplay(session, [&] {
        asked = true;
        return xDisplay;
    });
    QCOMPARE(decision(choice), expected);
    QCOMPARE(asked, xDisplayAsked);
}

void TestDisplayPlatform::xDisplayCountsWhenItLetsThisUserIn_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("DISPLAY not set") << QStringLiteral("none") << false;
    QTest::newRow("a display no server listens on") << QStringLiteral("unused") << false;
    QTest::newRow("a running server") << QStringLiteral("open") << true;
    QTest::newRow("a server that wants a cookie this user lacks")
        << QStringLiteral("locked") << false;
    QTest::newRow("a server whose cookie this user has") << QStringLiteral("unlocked") << true;
}

void TestDisplayPlatform::xDisplayCountsWhenItLetsThisUserIn()
{
    QFETCH(QString, server);
    QFETCH(bool, reachable);
    const bool locked = server == QLatin1String("locked") || server == QLatin1String("unlocked");
    if (locked && installedProgram(QStringLiteral("xauth")).isEmpty())
        QSKIP("xauth is not installed (package xauth)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString serverAuthority = dir.filePath(QStringLiteral("server"));
    const QString userAuthority = dir.filePath(QStringLiteral("user"));
    // The server needs its file before its display number is known. An X server accepts the keys
    // in its authority file whatever display they name, so ":0" will do; a client looks its key up
    // by display, hence x.display() for the user's file below.
    if (locked)
        QVERIFY(writeAuthority(serverAuthority, ":0"));

    if (server == QLatin1String("none") || server == QLatin1String("unused")) {
        if (server == QLatin1String("none"))
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", unusedDisplay());
        QCOMPARE(xDisplayReachable(), reachable);
        return;
    }
    const VirtualXServer x(locked ? serverAuthority : QString());
    if (!x.isRunning())
        QSKIP(qPrintable(x.failure()));
    if (server == QLatin1String("unlocked"))
        QVERIFY(writeAuthority(userAuthority, x.display()));
    qputenv("DISPLAY", x.display());
    // Set for "open" and "locked" too, where the file does not exist: the client then has no
    // cookie and does not find one in the real ~/.Xauthority of whoever runs the tests.
    qputenv("XAUTHORITY", userAuthority.toLocal8Bit());
    QCOMPARE(xDisplayReachable(), reachable);
}

void TestDisplayPlatform::withoutDisplayTheProgramSaysHowToGiveItOne_data()
{
    QTest::addColumn<QString>("xDisplay");
    QTest::addColumn<QString>("reason");
    QTest::newRow("none named") << QString() << QStringLiteral("DISPLAY is not set");
    const QString unused = QString::fromLatin1(unusedDisplay());
    QTest::newRow("an X display nobody serves")
        << unused << QStringLiteral("the X display %1 cannot be reached").arg(unused);
}

// The program itself, started as over ssh without X forwarding: Qt would abort, blaming a
// library; the program says what is missing and ends with status 1.
void TestDisplayPlatform::withoutDisplayTheProgramSaysHowToGiveItOne()
{
    QFETCH(QString, xDisplay);
    QFETCH(QString, reason);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display names go so that the desktop running the tests does not show through.
    // QT_QPA_PLATFORM goes because a value such as "offscreen" would count as the user's choice.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    if (!xDisplay.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), xDisplay);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TROVELLA_PROGRAM), QStringList());
    // A program that opened its window would keep running, and fails here after 20 seconds.
    QVERIFY(program.waitForFinished(20000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    // Compared before the exit code, which means nothing after a crash; an abort counts as
    // CrashExit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(said.startsWith(QStringLiteral("trovella: found no display to show its windows on (") +
                             reason + QStringLiteral(", and WAYLAND_DISPLAY is not set)")),
             qPrintable(said));
    for (const char *remedy : {"desktop session", "ssh -X", "QT_QPA_PLATFORM=offscreen"})
        QVERIFY2(said.contains(QLatin1String(remedy)), qPrintable(said));
}

// A QGuiApplication would itself need a display platform before the first test ran.
QTEST_GUILESS_MAIN(TestDisplayPlatform)
#include "tst_displayplatform.moc"
