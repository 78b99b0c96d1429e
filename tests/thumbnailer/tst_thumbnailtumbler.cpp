#include "thumbnailfixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace ThumbnailFixtures;

namespace {

const QString TumblerService =
    QStringLiteral("/usr/share/dbus-1/services/org.xfce.Tumbler.Thumbnailer1.service");

} // namespace

// tumbler, the thumbnail service of Thunar, finds our installed entry ahead of its own
// gdk-pixbuf plugin and stores our decoder's pixels in the thumbnail cache, for icons, programs
// and animated cursors.
class TestThumbnailTumbler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tumblerThumbnail_data();
    void tumblerThumbnail();

private:
    QString m_busRunner;
};

void TestThumbnailTumbler::initTestCase()
{
    m_busRunner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (m_busRunner.isEmpty())
        QSKIP("no dbus-run-session to give tumbler a bus");
    if (!QFile::exists(QStringLiteral(PYTHON3)))
        QSKIP("no system Python 3 for GLib's bindings");
    if (!QFile::exists(TumblerService))
        QSKIP("tumbler is not installed");
}

void TestThumbnailTumbler::tumblerThumbnail_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRgb>("colour");

    // gdk-pixbuf draws this one invisible rather than failing, so only priority puts us first.
    const QString ico = QStringLiteral("an icon.ico");
    QTest::newRow("32-bit with all-zero alpha and a mask")
        << ico << zeroAlphaIcon(48, Yellow) << QSize(48, 48) << Yellow;
    QTest::newRow("PNG entry after bitmap entries")
        << ico << IcoWriter::write({bitmap(16, Blue, 32), bitmap(32, Green, 8), png(256, 256, Red)})
        << QSize(128, 128) << Red;
    QTest::newRow("PE32 program") << QStringLiteral("a program.exe")
                                  << program(ProgramWriter::Format::Pe32) << QSize(128, 128) << Red;
    QTest::newRow("NE icon library")
        << QStringLiteral("icons.icl") << program(ProgramWriter::Format::Ne) << QSize(128, 128)
        << Red;
    // gdk-pixbuf reads animated cursors too, and blows them up: only priority puts us first.
    QTest::newRow("animated cursor")
        << QStringLiteral("a cursor.ani") << animatedCursor() << QSize(32, 32) << Green;
}

void TestThumbnailTumbler::tumblerThumbnail()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, icon);
    QFETCH(QSize, picture);
    QFETCH(QRgb, colour);
    QTemporaryDir dir;
    const QString input = dir.filePath(fileName);
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size());
    file.close();
    const QByteArray uri = QUrl::fromLocalFile(input).toEncoded();
    const QString cache = dir.filePath(QStringLiteral("cache"));
    // Where the thumbnail convention keeps a normal-size thumbnail of the URI.
    const QString thumbnail =
        cache + QStringLiteral("/thumbnails/normal/") +
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                       QStringLiteral(PREFIX "/share:/usr/local/share:/usr/share"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    QProcess tumbler;
    tumbler.setProcessEnvironment(environment);
    tumbler.start(m_busRunner, {QStringLiteral("--"), QStringLiteral(PYTHON3),
                                QStringLiteral(TUMBLER_SCRIPT), QString::fromLatin1(uri)});
    const bool finished = tumbler.waitForFinished(60000);
    // What tumbler said: its error lines, and its answer when it made no thumbnail.
    const QByteArray said = "\n" + tumbler.readAllStandardError();
    QVERIFY2(finished && tumbler.exitCode() == 0, said.constData());

    QImage made;
    QVERIFY2(made.load(thumbnail, "PNG"), said.constData());
    const QByteArray wrong = mismatch(made, {"", {}, 128, picture, colour});
    QVERIFY2(wrong.isEmpty(), QByteArray(wrong + said).constData());
}

QTEST_GUILESS_MAIN(TestThumbnailTumbler)
#include "tst_thumbnailtumbler.moc"
