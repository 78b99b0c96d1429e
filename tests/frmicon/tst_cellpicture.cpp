/*
 * Checks how a cell's picture is made from icon data held in memory. Each test passes bytes to
 * pictureFromData() and the result to cellImage(), then looks at the image that comes back: its
 * size in device pixels, the size it is drawn at, its format or its colours. The bytes come from
 * IcoWriter, except for one text that is no icon. No window or cell is created.
 */
#include "frmicon/cellpicture.h"
#include "tools/icowriter.h"

#include <QTest>

// The picture a cell draws of an icon file: the image chosen for the cell's device pixels,
// scaled down smoothly to fit, drawn at the cell's size or at its own.
class TestCellPicture : public QObject
{
    Q_OBJECT

private slots:
    void drawnSize_data();
    void drawnSize();
    void scalesDownSmoothly();
    void failureHasNoImage();
};

namespace {

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(40, 120, 200, 255));
    return image;
}

IcoWriter::Entry entry(const QImage &image, bool png = false)
{
    IcoWriter::Entry result;
    result.image = image;
    result.bitsPerPixel = 32;
    result.png = png;
    return result;
}

} // namespace

void TestCellPicture::drawnSize_data()
{
    QTest::addColumn<IcoWriter::Entry>("image");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSize>("drawnSize");

    const IcoWriter::Entry large = entry(filled(256, 256), true);
    QTest::newRow("256 at ratio 1: scaled down") << large << 1.0 << QSize(32, 32) << QSize(32, 32);
    // The last two columns are linked by the ratio the returned image carries: its pixels divided
    // by that ratio give the drawn size. Here 64 / 2 = 32. In the rows below, 16 pixels drawn at
    // 16 mean a ratio of 1 even on this screen, and 48 pixels laid over 32 mean 1.5.
    QTest::newRow("256 at ratio 2: scaled to 64") << large << 2.0 << QSize(64, 64) << QSize(32, 32);
    QTest::newRow("48 at ratio 1: scaled down")
        << entry(filled(48, 48)) << 1.0 << QSize(32, 32) << QSize(32, 32);
    QTest::newRow("16 at ratio 1: its own size")
        << entry(filled(16, 16)) << 1.0 << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("16 at ratio 2: as on an ordinary screen")
        << entry(filled(16, 16)) << 2.0 << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("32 at ratio 2: over the whole cell")
        << entry(filled(32, 32)) << 2.0 << QSize(32, 32) << QSize(32, 32);
    QTest::newRow("48 at ratio 2: over the whole cell")
        << entry(filled(48, 48)) << 2.0 << QSize(48, 48) << QSize(32, 32);
    QTest::newRow("64 x 32: keeps its shape")
        << entry(filled(64, 32)) << 1.0 << QSize(32, 16) << QSize(32, 16);
}

void TestCellPicture::drawnSize()
{
    QFETCH(IcoWriter::Entry, image);
    QFETCH(qreal, devicePixelRatio);
    QFETCH(QSize, pixels);
    QFETCH(QSize, drawnSize);
    const Picture picture = pictureFromData(IcoWriter::write({image}), devicePixelRatio);
    QVERIFY2(picture.isValid(), picture.errorText.c_str());
    const QImage drawn = cellImage(picture, devicePixelRatio);
    QCOMPARE(drawn.size(), pixels);
    QCOMPARE(drawn.deviceIndependentSize().toSize(), drawnSize);
    QCOMPARE(drawn.format(), QImage::Format_ARGB32);
}

void TestCellPicture::scalesDownSmoothly()
{
    // Single black and white columns: a smooth scale gives grey, dropping columns would not.
    QImage stripes(64, 64, QImage::Format_ARGB32);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    IcoWriter::Entry striped = entry(stripes);
    striped.bitsPerPixel = 24;
    // Halving 64 columns brings one black and one white column into each drawn pixel, so its grey
    // is near (0 + 255) / 2 = 127.5. The margin of 2 below leaves room for rounding, while a
    // dropped column would give 0 or 255.
    const QImage drawn = cellImage(pictureFromData(IcoWriter::write({striped})), 1.0);
    QCOMPARE(drawn.size(), QSize(32, 32));
    for (const QPoint at : {QPoint(0, 0), QPoint(15, 16), QPoint(31, 31)})
        QVERIFY2(qAbs(qGray(drawn.pixel(at)) - 128) <= 2,
                 qPrintable(QString::number(qGray(drawn.pixel(at)))));
}

void TestCellPicture::failureHasNoImage()
{
    const Picture picture = pictureFromData("not an icon");
    QCOMPARE(picture.errorCode, ErrorCode::NotAnIconFile);
    // A failed picture may be passed on as it is: the answer is a null image, whatever the ratio.
    QVERIFY(cellImage(picture, 2.0).isNull());
}

QTEST_MAIN(TestCellPicture)
#include "tst_cellpicture.moc"
