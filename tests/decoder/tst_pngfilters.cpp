#include "decoder/pngfilters.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

// The SSE2 filters against the plain ones, which follow the format byte by byte: every filter, at
// every pixel size a PNG image of ours has, over random rows, with and without a row above.
class TestPngFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bothPathsAgree_data();
    void bothPathsAgree();
    void unknownFilterIsRefused();
};

namespace {

std::vector<unsigned char> randomBytes(QRandomGenerator &random, std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (unsigned char &byte : bytes)
        byte = static_cast<unsigned char>(random.bounded(256));
    return bytes;
}

} // namespace

void TestPngFilters::initTestCase()
{
    qInfo("PNG rows unfiltered with %s", Png::hasVectorFilters() ? "SSE2" : "the plain filters");
}

void TestPngFilters::bothPathsAgree_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("pixelBytes");
    QTest::addColumn<bool>("withRowAbove");

    const char *const names[] = {"none", "sub", "up", "average", "Paeth"};
    // 1: palette, grey and sub-byte depths; 2: grey and alpha, 16-bit grey; 3: RGB; 4: RGBA,
    // 16-bit grey and alpha; 6: 16-bit RGB; 8: 16-bit RGBA.
    for (int filter = 0; filter < 5; ++filter) {
        for (const int pixelBytes : {1, 2, 3, 4, 6, 8}) {
            for (const bool withRowAbove : {true, false}) {
                QTest::addRow("%s, %d bytes a pixel%s", names[filter], pixelBytes,
                              withRowAbove ? "" : ", first row")
                    << filter << pixelBytes << withRowAbove;
            }
        }
    }
}

void TestPngFilters::bothPathsAgree()
{
    QFETCH(int, filter);
    QFETCH(int, pixelBytes);
    QFETCH(bool, withRowAbove);
    QRandomGenerator random(quint32(filter * 100 + pixelBytes * 2 + int(withRowAbove)));
    // Rows of a pixel or two, and rows long enough for 16-byte steps and a tail after them.
    for (const std::size_t pixels : {1, 2, 5, 16, 33, 257}) {
        const std::size_t length = pixels * std::size_t(pixelBytes);
        for (int round = 0; round < 20; ++round) {
            const std::vector<unsigned char> above = randomBytes(random, length);
            const std::vector<unsigned char> row = randomBytes(random, length);
            std::vector<unsigned char> vector = row;
            std::vector<unsigned char> scalar = row;
            const unsigned char *previous = withRowAbove ? above.data() : nullptr;
            QVERIFY(Png::unfilterRow(uchar(filter), vector.data(), previous, length, pixelBytes));
            QVERIFY(
                Png::unfilterRowScalar(uchar(filter), scalar.data(), previous, length, pixelBytes));
            const auto differs = std::mismatch(vector.begin(), vector.end(), scalar.begin());
            if (differs.first != vector.end()) {
                QFAIL(qPrintable(QStringLiteral("%1 pixels: byte %2 is %3, the plain filter "
                                                "gives %4")
                                     .arg(pixels)
                                     .arg(differs.first - vector.begin())
                                     .arg(*differs.first)
                                     .arg(*differs.second)));
            }
        }
    }
}

void TestPngFilters::unknownFilterIsRefused()
{
    std::vector<unsigned char> row(12, 7);
    const std::vector<unsigned char> above(12, 9);
    for (const int pixelBytes : {1, 3, 4}) {
        QVERIFY(!Png::unfilterRow(5, row.data(), above.data(), row.size(), pixelBytes));
        QVERIFY(!Png::unfilterRowScalar(5, row.data(), above.data(), row.size(), pixelBytes));
    }
}

QTEST_GUILESS_MAIN(TestPngFilters)
#include "tst_pngfilters.moc"
