#include "thumbnailfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ThumbnailFixtures;
using ProgramWriter::Format;

namespace {

constexpr int ExitSkipped = 77;

const QString Prefix = QStringLiteral(PREFIX);
// The system's own entry that claims icons and cursors too: gdk-pixbuf's on Debian 12 and 13,
// glycin's on Debian testing, where gdk-pixbuf ships no thumbnailer.
const QStringList SystemEntries = {
    QStringLiteral("/usr/share/thumbnailers/gdk-pixbuf-thumbnailer.thumbnailer"),
    QStringLiteral("/usr/share/thumbnailers/glycin-image-rs.thumbnailer"),
};

QString systemEntry()
{
    for (const QString &entry : SystemEntries)
        if (QFile::exists(entry))
            return entry;
    return {};
}

// A desktop's thumbnail factory, as its file manager uses it, and the folder its sessions put
// first in XDG_DATA_DIRS (Debian's gnome-session, cinnamon-session and mate-session-manager).
struct Factory
{
    const char *library;
    const char *version;
    const char *fileManager;
    const char *desktopFolder;
};

constexpr Factory Factories[] = {
    {"GnomeDesktop", "3.0", "GNOME Files on GTK 3", "gnome"},
    {"GnomeDesktop", "4.0", "GNOME Files", "gnome"},
    {"CinnamonDesktop", "3.0", "Nemo", "gnome"},
    {"MateDesktop", "2.0", "Caja", "mate"},
};

// The folders the factory reads entries from, after the user's own, in XDG_DATA_DIRS order.
enum class DataPath
{
    // A session's, /usr/share/DESKTOP:/usr/local/share/:/usr/share/, with the test's prefix for
    // /usr, and the system's entry read before ours in its share/thumbnailers.
    Session,
    // The same with the test's prefix for /usr/local.
    SessionUsrLocal,
    // Session without the desktop's folder: the system's entry is found first and serves.
    WithoutDesktopFolder,
};

QString dataDirs(DataPath path, const QString &desktopFolder, const QString &systemFirst)
{
    const QString share = Prefix + QStringLiteral("/share");
    switch (path) {
    case DataPath::Session:
        return share + u'/' + desktopFolder + QStringLiteral(":/usr/local/share:") + systemFirst +
               u':' + share + QStringLiteral(":/usr/share");
    case DataPath::SessionUsrLocal:
        return QStringLiteral("/usr/share/") + desktopFolder + u':' + share +
               QStringLiteral(":/usr/share");
    case DataPath::WithoutDesktopFolder:
        return QStringLiteral("/usr/local/share:") + systemFirst + u':' + share +
               QStringLiteral(":/usr/share");
    }
    Q_UNREACHABLE();
}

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

// The desktops' own thumbnail factories, as GNOME Files, Nemo and Caja use them, find our
// installed entry before the system's and give our decoder's pixels, for icons gdk-pixbuf refuses
// or draws wrong, and for programs and animated cursors.
class TestThumbnailFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factoryThumbnail_data();
    void factoryThumbnail();

private:
    QTemporaryDir m_sandboxShim;
    QTemporaryDir m_systemFirst; // a data folder with the system's entry alone
};

void TestThumbnailFactory::initTestCase()
{
    if (!QFile::exists(QStringLiteral(PYTHON3)))
        QSKIP("no system Python 3 for gnome-desktop's bindings");
    const QString entry = systemEntry();
    if (entry.isEmpty())
        QSKIP("neither gdk-pixbuf's thumbnailer (libgdk-pixbuf2.0-bin) nor glycin's "
              "(glycin-thumbnailers) is installed");
    QVERIFY(m_systemFirst.isValid());
    QVERIFY(QDir(m_systemFirst.path()).mkdir(QStringLiteral("thumbnailers")));
    QVERIFY(QFile::copy(entry, m_systemFirst.filePath(QStringLiteral("thumbnailers/")) +
                                   QFileInfo(entry).fileName()));
    // GNOME's factory runs thumbnailers in a bubblewrap sandbox that holds /usr and little else,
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
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("desktopFolder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<DataPath>("path");
    QTest::addColumn<bool>("ours"); // else the system's serves, failing or unlike ours
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRgb>("colour");

    const QString ico = QStringLiteral("an icon.ico");
    const QByteArray pngOnly = IcoWriter::write({png(256, 256, Red)});
    const QByteArray small = IcoWriter::write({bitmap(16, Blue, 32)});
    for (const Factory &factory : Factories) {
        const auto row = [&factory](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", name, factory.fileManager)
                   << QString::fromLatin1(factory.library) << QString::fromLatin1(factory.version)
                   << QString::fromLatin1(factory.desktopFolder);
        };
        row("PNG entry only") << ico << pngOnly << DataPath::Session << true << QSize(128, 128)
                              << Red;
        row("PNG entry after bitmap entries")
            << ico
            << IcoWriter::write({bitmap(16, Blue, 32), bitmap(32, Green, 8), png(256, 256, Red)})
            << DataPath::Session << true << QSize(128, 128) << Red;
        row("32-bit with all-zero alpha and a mask")
            << ico << zeroAlphaIcon(48, Yellow) << DataPath::Session << true << QSize(48, 48)
            << Yellow;
        row("16 px only") << ico << small << DataPath::Session << true << QSize(16, 16) << Blue;
        row("cursor") << QStringLiteral("a cursor.cur")
                      << IcoWriter::write({bitmap(32, Green, 32)}, IcoWriter::Type::Cursor)
                      << DataPath::Session << true << QSize(32, 32) << Green;
        row("installed under /usr/local")
            << ico << pngOnly << DataPath::SessionUsrLocal << true << QSize(128, 128) << Red;
        // Programs of each kind, named as they come and as icon libraries, which have no name
        // of their own and go by their content: every type the file manager sees them as is
        // in our entry. The system's thumbnailer draws none of them.
        row("PE32 program") << QStringLiteral("a program.exe") << program(Format::Pe32)
                            << DataPath::Session << true << QSize(128, 128) << Red;
        row("PE32+ library") << QStringLiteral("a library.dll") << program(Format::Pe32Plus)
                             << DataPath::Session << true << QSize(128, 128) << Red;
        row("NE icon library") << QStringLiteral("icons.icl") << program(Format::Ne)
                               << DataPath::Session << true << QSize(128, 128) << Red;
        row("animated cursor") << QStringLiteral("a cursor.ani") << animatedCursor()
                               << DataPath::Session << true << QSize(32, 32) << Green;
        // Shows that the system's entry is indeed read first: without the desktop's folder it
        // serves, and neither gdk-pixbuf nor glycin draws this icon as ours does.
        row("32-bit with all-zero alpha, without the desktop's folder")
            << ico << zeroAlphaIcon(48, Yellow) << DataPath::WithoutDesktopFolder << false
            << QSize(48, 48) << Yellow;
    }
}

void TestThumbnailFactory::factoryThumbnail()
{
    QFETCH(QString, library);
    QFETCH(QString, version);
    QFETCH(QString, desktopFolder);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, icon);
    QFETCH(DataPath, path);
    QFETCH(bool, ours);
    QFETCH(QSize, picture);
    QFETCH(QRgb, colour);
    QTemporaryDir dir;
    const QString input = dir.filePath(fileName);
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size());
    file.close();
    const QString userData = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(userData + QStringLiteral("/thumbnailers")));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                       dataDirs(path, desktopFolder, m_systemFirst.path()));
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
    factory.start(QStringLiteral(PYTHON3),
                  {QStringLiteral(FACTORY_SCRIPT), library, version, input, output});
    QVERIFY(factory.waitForFinished(60000));
    if (factory.exitCode() == ExitSkipped) {
        QSKIP(qPrintable(QStringLiteral("no bindings for %1 %2").arg(library, version)));
    }
    const QByteArray errors = factory.readAllStandardError();
    QImage thumbnail;
    if (!ours) {
        QVERIFY2(factory.exitCode() != 0 || !thumbnail.load(output, "PNG") ||
                     !mismatch(thumbnail, {"", {}, 128, picture, colour}).isEmpty(),
                 "our thumbnail, where the system's entry should have served");
        return;
    }
    QVERIFY2(factory.exitCode() == 0, errors.constData());
    QVERIFY(thumbnail.load(output, "PNG"));
    const QByteArray wrong = mismatch(thumbnail, {"", {}, 128, picture, colour});
    QVERIFY2(wrong.isEmpty(), wrong.constData());
}

QTEST_GUILESS_MAIN(TestThumbnailFactory)
#include "tst_thumbnailfactory.moc"
