/*
 * Checks the order in which an icon's images are preferred for a thumbnail of a given size. Each
 * row describes an icon in a short string, candidates() turns it into the list that
 * Thumbnail::preferenceOrder() takes, and the answer is a list of image indexes, best first.
 */
#include "thumbnailer/thumbnailchoice.h"

#include <QTest>

namespace {

// The sound images of an icon written as "WIDTHxHEIGHT/BPP" (or "SIDE/BPP" for a square),
// "damaged" for one whose header failed, separated by blanks.
std::vector<IconDecoder::Candidate> candidates(const QString &description)
{
    std::vector<IconDecoder::Candidate> sound;
    // Counts damaged images too, so an index is the image's place in the icon and not in the
    // returned list: "damaged 32/32 damaged 16/8" gives 1 and 3.
    std::size_t index = 0;
    for (const QString &word : description.split(u' ', Qt::SkipEmptyParts)) {
        if (word == u"damaged") {
            ++index;
            continue;
        }
        const QStringList sizeAndDepth = word.split(u'/');
        // A lone side such as "32" splits into one part, which is then both first and last, hence
        // a square.
        const QStringList sides = sizeAndDepth.first().split(u'x');
        ImageFormat format;
        format.width = sides.first().toInt();
        format.height = sides.last().toInt();
        format.bitsPerPixel = sizeAndDepth.last().toInt();
        sound.push_back({index++, format});
    }
    return sound;
}

} // namespace

using Order = std::vector<std::size_t>;
Q_DECLARE_METATYPE(Order)

class TestThumbnailChoice : public QObject
{
    Q_OBJECT

private slots:
    void preferenceOrder_data();
    void preferenceOrder();
};

void TestThumbnailChoice::preferenceOrder_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("size");
    QTest::addColumn<Order>("order");

    QTest::newRow("exact size") << "16/32 32/32 48/32" << 32 << Order{1, 2, 0};
    // For 40 the images of 48, 64 and 256 are large enough and come nearest first, as 2, 3, 1; the
    // 16 follows as 0.
    QTest::newRow("nearest larger before the largest")
        << "16/32 256/32 48/32 64/32" << 40 << Order{2, 3, 1, 0};
    QTest::newRow("no larger one: the largest") << "16/32 48/32 32/32" << 128 << Order{1, 2, 0};
    QTest::newRow("one smaller image kept") << "16/32" << 128 << Order{0};
    QTest::newRow("a larger one beats a nearer smaller one") << "30/32 64/32" << 32 << Order{1, 0};
    QTest::newRow("more colours at the same size") << "32/4 32/32 32/8" << 32 << Order{1, 2, 0};
    QTest::newRow("more colours among the smaller ones")
        << "16/8 16/32 8/32" << 64 << Order{1, 0, 2};
    QTest::newRow("same size and depth: file order") << "48/32 48/32" << 48 << Order{0, 1};
    // 64x16 counts as 64 and so is large enough for 40, while 32x32 is not; by the shorter side
    // the order would be reversed.
    QTest::newRow("the longer side counts") << "64x16/32 32x32/32" << 40 << Order{0, 1};
    QTest::newRow("damaged images left out") << "damaged 32/32 damaged 16/8" << 16 << Order{3, 1};
    QTest::newRow("every image damaged") << "damaged damaged" << 128 << Order{};
    QTest::newRow("no images") << "" << 128 << Order{};
}

void TestThumbnailChoice::preferenceOrder()
{
    QFETCH(QString, icon);
    QFETCH(int, size);
    QFETCH(Order, order);
    QCOMPARE(Thumbnail::preferenceOrder(candidates(icon), size), order);
}

QTEST_APPLESS_MAIN(TestThumbnailChoice)
#include "tst_thumbnailchoice.moc"
