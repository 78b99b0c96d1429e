/*
 * Checks how images are scaled down to fit a square of a given side: first the size worked out by
 * fittedSize, then the pixels made by scaledDownToFit. The pixel tests use images small enough to
 * average by hand, and cover rounding, weighting by alpha and source pixels shared between two new
 * ones.
 */
#include "decoder/scaling.h"

#include <QTest>

#include <cstdint>

namespace {

Image filled(int width, int height, Image::Pixel argb)
{
    Image image = Image::allocate(width, height);
    image.fill(argb);
    return image;
}

} // namespace

class TestScaling : public QObject
{
    Q_OBJECT

private slots:
    void fittedSize_data();
    void fittedSize();
    void keepsSmallerImages();
    void averagesTheAreaCovered_data();
    void averagesTheAreaCovered();
    void keepsColourOffTransparency();
    void coversFractionsOfPixels();
};

void TestScaling::fittedSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("fitted");

    QTest::newRow("square") << QSize(256, 256) << 128 << QSize(128, 128);
    QTest::newRow("wide") << QSize(64, 32) << 32 << QSize(32, 16);
    QTest::newRow("tall") << QSize(30, 90) << 60 << QSize(20, 60);
    // 33 * 10 / 100 is 3.3, cut to 3. In the next row 1 * 16 / 1024 would be cut to 0, so the
    // height is held at 1.
    QTest::newRow("a fraction of a pixel is dropped") << QSize(100, 33) << 10 << QSize(10, 3);
    QTest::newRow("never below one pixel") << QSize(1024, 1) << 16 << QSize(16, 1);
}

void TestScaling::fittedSize()
{
    QFETCH(QSize, image);
    QFETCH(int, side);
    QFETCH(QSize, fitted);
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the free function.
    const FittedSize size = ::fittedSize(image.width(), image.height(), side);
    QCOMPARE(QSize(size.width, size.height), fitted);
}

void TestScaling::keepsSmallerImages()
{
    const Image image = filled(48, 16, 0xff102030u);
    const Image kept = scaledDownToFit(image, 48);
    QCOMPARE(kept.buffer(), image.buffer()); // the very pixels, not a copy
}

void TestScaling::averagesTheAreaCovered_data()
{
    QTest::addColumn<Image::Pixel>("left");
    QTest::addColumn<Image::Pixel>("right");
    QTest::addColumn<Image::Pixel>("average");

    // (0 + 255) / 2 is 127.5 and must round up to 128, 0x80.
    QTest::newRow("black and white")
        << Image::Pixel(0xff000000u) << Image::Pixel(0xffffffffu) << Image::Pixel(0xff808080u);
    QTest::newRow("two colours") << Image::Pixel(0xffff0000u) << Image::Pixel(0xff0000ffu)
                                 << Image::Pixel(0xff800080u);
    QTest::newRow("half transparent")
        << Image::Pixel(0xff00ff00u) << Image::Pixel(0x0000ff00u) << Image::Pixel(0x8000ff00u);
}

// Columns of two colours in turn, halved: each new pixel is the average of its two.
void TestScaling::averagesTheAreaCovered()
{
    QFETCH(Image::Pixel, left);
    QFETCH(Image::Pixel, right);
    QFETCH(Image::Pixel, average);
    Image image = Image::allocate(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.row(y)[x] = x % 2 ? right : left;
    }
    const Image scaled = scaledDownToFit(image, 4);
    QCOMPARE(scaled.width(), 4);
    QCOMPARE(scaled.height(), 4);
    for (int y = 0; y < 4; ++y) {
        // Compared as hexadecimal text, so a failure prints the channels readably.
        for (int x = 0; x < 4; ++x)
            QCOMPARE(QString::number(scaled.row(y)[x], 16), QString::number(average, 16));
    }
}

// A transparent pixel's colour is hidden: next to red it must not turn the edge dark.
void TestScaling::keepsColourOffTransparency()
{
    // Each new pixel on the left covers two red and two transparent pixels. Alpha is 2 * 255 / 4,
    // rounded to 0x80, while red stays 0xff because colours are weighted by alpha; a plain average
    // would halve the red as well.
    Image image = filled(4, 4, 0x00000000u);
    for (int y = 0; y < 4; ++y)
        image.row(y)[0] = 0xffff0000u;
    const Image scaled = scaledDownToFit(image, 2);
    QCOMPARE(QString::number(scaled.row(0)[0], 16), QStringLiteral("80ff0000"));
    // Here the four pixels covered have no alpha between them, so there is no weight to divide by
    // and the result must be plain 0.
    QCOMPARE(scaled.row(1)[1], Image::Pixel(0));
}

// Three columns into two: the middle one is shared half and half.
void TestScaling::coversFractionsOfPixels()
{
    Image image = Image::allocate(3, 3);
    for (int y = 0; y < 3; ++y) {
        image.row(y)[0] = 0xff000000u;
        image.row(y)[1] = 0xffffffffu;
        image.row(y)[2] = 0xff000000u;
    }
    const Image scaled = scaledDownToFit(image, 2);
    QCOMPARE(scaled.width(), 2);
    // (0 + 255 / 2) / 1.5 = 85
    QCOMPARE(QString::number(scaled.row(0)[0], 16), QStringLiteral("ff555555"));
    // The right pixel takes the other half of the white column and the whole black one beside it,
    // so it must match the left. The rows are alike, so their sharing changes nothing.
    QCOMPARE(scaled.row(1)[1], scaled.row(0)[0]);
}

QTEST_APPLESS_MAIN(TestScaling)
#include "tst_scaling.moc"
