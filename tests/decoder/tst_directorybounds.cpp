// What a file of many images costs is bounded: only the first 256 of a directory are read, the
// rest are refused unread, and entries that share bytes are refused before their headers are
// read.

#include "icofixtures.h"

#include <QTest>

using namespace IcoFixtures;

namespace {

constexpr int ImagesRead = 256;
constexpr int MostEntries = 65535;
constexpr int SomeMore = 300;

const QList<QRgb> Colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgba(10, 10, 200, 128)};

IcoWriter::Entry square(int side, int depth)
{
    return entry(pattern(side, side, Colours, 5), depth);
}

// The first 256 images of 8 x 8 pixels, then 32 x 32 ones, which a cell would show.
QByteArray moreThanAreRead()
{
    QList<IcoWriter::Entry> entries(ImagesRead, square(8, 32));
    entries += QList<IcoWriter::Entry>(SomeMore - ImagesRead, square(32, 32));
    return IcoWriter::write(entries);
}

bool isUnreadRefusal(const Picture &picture)
{
    return picture.errorNumber() == int(ErrorCode::DamagedIconFile) &&
           picture.errorText.find("more than 256 images") != std::string::npos;
}

} // namespace

class TestDirectoryBounds : public QObject
{
    Q_OBJECT

private slots:
    void imagesPastTheBoundAreRefused_data();
    void imagesPastTheBoundAreRefused();
    void cellChoosesAmongTheImagesRead();
    void manyEntriesCostBoundedReads_data();
    void manyEntriesCostBoundedReads();
};

void TestDirectoryBounds::imagesPastTheBoundAreRefused_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("read");

    QTest::newRow("the first") << 0 << true;
    QTest::newRow("the last read") << ImagesRead - 1 << true;
    QTest::newRow("the first past the bound") << ImagesRead << false;
    QTest::newRow("the last") << SomeMore - 1 << false;
}

// The count stays the directory's: icocheck --all says of each later image why it is refused.
void TestDirectoryBounds::imagesPastTheBoundAreRefused()
{
    QFETCH(int, index);
    QFETCH(bool, read);
    const IconBytes icons(moreThanAreRead());
    QVERIFY(icons.file.isValid());
    QCOMPARE(icons.file.imageCount(), SomeMore);
    const Picture decoded = icons.file.decodeImage(index);
    const Checked<ImageFormat> format = icons.file.imageFormat(index);
    if (read) {
        QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
        QCOMPARE(imageOf(decoded).size(), QSize(8, 8));
        QVERIFY(format);
        QCOMPARE(format->width, 8);
    } else {
        QVERIFY2(isUnreadRefusal(decoded), decoded.errorText.c_str());
        QVERIFY(!format);
        QCOMPARE(format.failure().errorText, decoded.errorText);
    }
}

void TestDirectoryBounds::cellChoosesAmongTheImagesRead()
{
    const IconBytes icons(moreThanAreRead());
    const Picture cell = forCell(icons.file);
    QVERIFY2(cell.isValid(), cell.errorText.c_str());
    QCOMPARE(imageOf(cell).size(), QSize(8, 8));
}

void TestDirectoryBounds::manyEntriesCostBoundedReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("headersRead");
    QTest::addColumn<bool>("cellShown");

    const IcoWriter::Entry small = square(16, 8);
    QTest::newRow("65,535 images")
        << IcoWriter::writeRepeated(small, MostEntries) << ImagesRead << true;
    QTest::newRow("65,535 entries pointing at one image")
        << IcoWriter::writeRepeated(small, MostEntries, IcoWriter::Layout::SharedData) << 0
        << false;
    QTest::newRow("300 PNG images")
        << IcoWriter::writeRepeated(pngEntry(pattern(16, 16, Colours)), SomeMore) << ImagesRead
        << true;
}

// Reads: the file's start, the directory's first 256 entries, and one header each for the images
// that lie where they may.
void TestDirectoryBounds::manyEntriesCostBoundedReads()
{
    QFETCH(QByteArray, content);
    QFETCH(int, headersRead);
    QFETCH(bool, cellShown);
    CountingSource source(content);
    const IconDecoder::IconFile icons(source);
    QVERIFY(icons.isValid());
    QCOMPARE(source.reads, 2 + headersRead);
    QVERIFY(source.bytes <= quint64(18 + 16 * ImagesRead + 56 * headersRead));
    const Picture cell = forCell(icons);
    QCOMPARE(cell.isValid(), cellShown);
    if (!cellShown)
        QVERIFY(cell.errorText.find("overlapping") != std::string::npos);
    QVERIFY(isUnreadRefusal(icons.decodeImage(icons.imageCount() - 1)));
}

QTEST_MAIN(TestDirectoryBounds)
#include "tst_directorybounds.moc"
