#include "thumbnailfixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ThumbnailFixtures;

namespace {

constexpr int ExitSkipped = 77;

const QString Prefix = QStringLiteral(PREFIX);
const QString EntryName = QStringLiteral("org.trovella.trovella.thumbnailer");
// Where the system's data is found when XDG_DATA_DIRS is not set.
const QString SystemDataDirs = QStringLiteral("/usr/local/share:/usr/share");

// bwrap as the factory calls it, with the test's prefix bound in just before the command. A
// prefix under /tmp is mounted inside the factory's own folder for the sandbox's /tmp; its
// mount points are removed again, so that the factory can remove that folder.
constexpr char SandboxShim[] = R"(#!/bin/sh
prefix='@PREFIX@'
scratch=
previous=
beforePrevious=
for argument do
    shift
    if [ "$argument" = "$prefix/bin/trovella-thumbnailer" ]; then
        set -- "$@" --ro-bind "$prefix" "$prefix"
    fi
    if [ "$argument" = /tmp ] && [ "$beforePrevious" = --bind ]; then
        scratch=$previous
    fi
    beforePrevious=$previous
    previous=$argument
    set -- "$@" "$argument"
done
'@BWRAP@' "$@"
status=$?
case "$prefix" in
/tmp/*) [ -n "$scratch" ] && (cd "$scratch" && rmdir -p "${prefix#/tmp/}" 2>/dev/null) ;;
esac
exit $status
)";

} // namespace

// gnome-desktop's own thumbnail factory, as GNOME Files, Nemo and Caja use it, finds our
// installed entry and gives our decoder's pixels, for icons gdk-pixbuf refuses or draws wrong.
class TestThumbnailFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factoryThumbnail_data();
    void factoryThumbnail();

private:
    QTemporaryDir m_sandboxShim;
};

void TestThumbnailFactory::initTestCase()
{
    if (!QFile::exists(QStringLiteral(PYTHON3)))
        QSKIP("no system Python 3 for gnome-desktop's bindings");
    // The factory runs thumbnailers in a bubblewrap sandbox that holds /usr and little else,
    // with a /tmp of its own. The package's program and one installed under /usr/local are
    // inside it; the test's prefix is bound in read-only, after the factory's own mounts, by a
    // bwrap ahead of the real one on the PATH.
    const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    if (bwrap.isEmpty())
        return; // the factory runs thumbnailers as they are
    QProcess probe;
    probe.start(bwrap, {QStringLiteral("--ro-bind"), QStringLiteral("/"), QStringLiteral("/"),
                        QStringLiteral("--unshare-all"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        QSKIP("bubblewrap cannot make a sandbox here, so the factory runs no thumbnailer");
    QVERIFY(m_sandboxShim.isValid());
    QFile shim(m_sandboxShim.filePath(QStringLiteral("bwrap")));
    QVERIFY(shim.open(QIODevice::WriteOnly));
    shim.write(QByteArray(SandboxShim)
                   .replace("@PREFIX@", QFile::encodeName(Prefix))
                   .replace("@BWRAP@", QFile::encodeName(bwrap)));
    shim.close();
    QVERIFY(shim.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
}

void TestThumbnailFactory::factoryThumbnail_data()
{
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<bool>("userCopy"); // the entry copied to the user's own thumbnailers

    const QByteArray pngOnly = IcoWriter::write({png(256, 256, Red)});
    QTest::newRow("PNG entry only") << pngOnly << QSize(128, 128) << Red << false;
    QTest::newRow("PNG entry after bitmap entries")
        << IcoWriter::write({bitmap(16, Blue, 32), bitmap(32, Green, 8), png(256, 256, Red)})
        << QSize(128, 128) << Red << false;
    QTest::newRow("32-bit with all-zero alpha and a mask")
        << zeroAlphaIcon(48, Yellow) << QSize(48, 48) << Yellow << false;
    QTest::newRow("16 px only") << IcoWriter::write({bitmap(16, Blue, 32)}) << QSize(16, 16) << Blue
                                << false;
    QTest::newRow("entry in the user's folder") << pngOnly << QSize(128, 128) << Red << true;
}

void TestThumbnailFactory::factoryThumbnail()
{
    QFETCH(QByteArray, icon);
    QFETCH(QSize, picture);
    QFETCH(QRgb, colour);
    QFETCH(bool, userCopy);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("an icon.ico"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size());
    file.close();
    const QString userData = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(userData + QStringLiteral("/thumbnailers")));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (userCopy) {
        // What a user does when gdk-pixbuf's entry is found first: copy ours into their own.
        QVERIFY(QFile::copy(Prefix + QStringLiteral("/share/thumbnailers/") + EntryName,
                            userData + QStringLiteral("/thumbnailers/") + EntryName));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), SystemDataDirs);
    } else {
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                           Prefix + QStringLiteral("/share:") + SystemDataDirs);
    }
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData);
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // In a sanitizer build: LeakSanitizer cannot stop the program's threads under the sandbox's
    // seccomp filter, and fails where there is no leak. Leaks are sought by the other tests.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + u':') +
                           QStringLiteral("detect_leaks=0"));
    if (m_sandboxShim.isValid()) {
        environment.insert(QStringLiteral("PATH"),
                           m_sandboxShim.path() + u':' + environment.value(QStringLiteral("PATH")));
    }
    const QString output = dir.filePath(QStringLiteral("thumbnail.png"));
    QProcess factory;
    factory.setProcessEnvironment(environment);
    factory.start(QStringLiteral(PYTHON3), {QStringLiteral(FACTORY_SCRIPT), input, output});
    QVERIFY(factory.waitForFinished(60000));
    if (factory.exitCode() == ExitSkipped)
        QSKIP("gnome-desktop's bindings (gir1.2-gnomedesktop-3.0, python3-gi) are not installed");
    QVERIFY2(factory.exitCode() == 0, factory.readAllStandardError().constData());

    QImage thumbnail;
    QVERIFY(thumbnail.load(output, "PNG"));
    const QByteArray wrong = mismatch(thumbnail, {"", {}, 128, picture, colour});
    QVERIFY2(wrong.isEmpty(), wrong.constData());
}

QTEST_GUILESS_MAIN(TestThumbnailFactory)
#include "tst_thumbnailfactory.moc"
