#include "decoder/iconfile.h"
#include "pictureimage/pictureimage.h"
#include "resources/resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

namespace {

// The sizes desktops ask for: docks, menus and software centres, at one and two times.
const QList<int> ProgramIconSizes{16, 24, 32, 48, 64, 128, 256};

QImage programIconImage(int size)
{
    return programIcon()
        .pixmap(size, size)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void placeholderIsBuiltInAndBesideTheProgram_data();
    void placeholderIsBuiltInAndBesideTheProgram();
    void noOtherFileIsBuiltIn_data();
    void noOtherFileIsBuiltIn();
    void programIconIsTheCartoonHead();
    void programIconHoldsEverySize();
    void largeProgramIconIsTheDrawingPixelForPixel_data();
    void largeProgramIconIsTheDrawingPixelForPixel();
    void themeIconIsTheProgramIcon_data();
    void themeIconIsTheProgramIcon();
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

    MemorySource source(byteView(builtIn));
    const Picture picture = IconDecoder::IconFile(source).decodeFirstSound({});
    QVERIFY2(picture.isValid(), picture.errorText.c_str());
    const QImage image = toQImage(picture.image);
    QCOMPARE(image.size(), QSize(32, 32));
    QVERIFY(image.hasAlphaChannel());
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
    const QImage image = programIconImage(32).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);               // transparent background
    QCOMPARE(image.pixel(16, 8), qRgb(0xff, 0, 0));       // the cap
    QCOMPARE(image.pixel(8, 20), qRgb(0xff, 0xff, 0xff)); // the face
    QCOMPARE(image.pixel(10, 28), qRgb(0, 0xff, 0xff));   // the collar
}

// The window's icon carries every size, so no desktop has to scale a 32-pixel image.
void TestResources::programIconHoldsEverySize()
{
    QList<QSize> expected;
    for (int size : ProgramIconSizes)
        expected.append(QSize(size, size));
    QList<QSize> sizes = programIcon().availableSizes();
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    QCOMPARE(sizes, expected);
}

void TestResources::largeProgramIconIsTheDrawingPixelForPixel_data()
{
    QTest::addColumn<int>("size");
    for (int size : {64, 128, 256})
        QTest::addRow("%d", size) << size;
}

// Scaled by a whole factor without smoothing: every pixel of the drawing is a block of one
// colour, so the edges stay as hard as drawn.
void TestResources::largeProgramIconIsTheDrawingPixelForPixel()
{
    QFETCH(int, size);
    const QImage drawing = programIconImage(32);
    const QImage large = programIconImage(size);
    QCOMPARE(large.size(), QSize(size, size));
    const int factor = size / 32;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (large.pixel(x, y) != drawing.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
}

void TestResources::themeIconIsTheProgramIcon_data()
{
    QTest::addColumn<int>("size");
    for (int size : ProgramIconSizes)
        QTest::addRow("%d", size) << size;
}

// The icon theme's files are made from the same icon file at build time.
void TestResources::themeIconIsTheProgramIcon()
{
    QFETCH(int, size);
    const QString path = QStringLiteral(THEME_FOLDER "/%1x%1/apps/").arg(size) +
                         QLatin1String(ApplicationId) + u".png";
    QImage theme(path);
    QVERIFY2(!theme.isNull(), qPrintable(path));
    QCOMPARE(theme.convertToFormat(QImage::Format_ARGB32_Premultiplied), programIconImage(size));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
