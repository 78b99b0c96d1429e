#include "decoder/pictureloader.h"
#include "resources/resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void placeholderIsBuiltInAndBesideTheProgram_data();
    void placeholderIsBuiltInAndBesideTheProgram();
    void noOtherFileIsBuiltIn_data();
    void noOtherFileIsBuiltIn();
    void programIconIsTheCartoonHead();
};

void TestResources::placeholderIsBuiltInAndBesideTheProgram_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("not an icon") << QStringLiteral("noticon.ico");
    QTest::newRow("damaged") << QStringLiteral("badicon.ico");
}

// The build draws each placeholder once into the program's folder and embeds that same file, so
// the copy on disk and the built-in one can never tell different stories.
void TestResources::placeholderIsBuiltInAndBesideTheProgram()
{
    QFETCH(QString, fileName);
    const QByteArray builtIn = builtinPlaceholder(fileName);
    // Tests are built into the program's folder.
    QFile besideTheProgram(QCoreApplication::applicationDirPath() + u"/" + fileName);
    QVERIFY2(besideTheProgram.open(QIODevice::ReadOnly), qPrintable(besideTheProgram.fileName()));
    QCOMPARE(besideTheProgram.readAll(), builtIn);

    const Picture picture = pictureFromData(builtIn);
    QVERIFY2(picture.isValid(), qPrintable(picture.errorText));
    QCOMPARE(picture.image.size(), QSize(32, 32));
    QVERIFY(picture.image.hasAlphaChannel());
}

void TestResources::noOtherFileIsBuiltIn_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("the program icon") << QStringLiteral("trovella.ico");
    QTest::newRow("other letter case") << QStringLiteral("NOTICON.ICO");
    QTest::newRow("a path") << QStringLiteral("../icons/badicon.ico");
    QTest::newRow("empty") << QString();
}

void TestResources::noOtherFileIsBuiltIn()
{
    QFETCH(QString, fileName);
    QVERIFY(builtinPlaceholder(fileName).isEmpty());
}

void TestResources::programIconIsTheCartoonHead()
{
    const QIcon icon = programIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);               // transparent background
    QCOMPARE(image.pixel(16, 8), qRgb(0xff, 0, 0));       // the cap
    QCOMPARE(image.pixel(8, 20), qRgb(0xff, 0xff, 0xff)); // the face
    QCOMPARE(image.pixel(10, 28), qRgb(0, 0xff, 0xff));   // the collar
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
