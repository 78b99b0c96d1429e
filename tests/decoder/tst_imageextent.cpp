/*
 * Checks that a PNG image in an icon file decodes to its stream's real end even when the directory
 * counts too few bytes. The data slot lowers the count with countedShort or rebuilds the stream
 * from small chunks, and names the error code expected of each image. The test slot writes the
 * entries, cuts the file where a row asks for it, and decodes it once from memory and once from
 * disk, so both sources must give the same codes and pixels.
 */
#include "icofixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace IcoFixtures;

namespace {

const QList<QRgb> Colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgba(10, 10, 200, 128)};

// The PNG stream of `image` with its image data in chunks of `chunkSize` bytes, as some encoders
// write it.
QByteArray inSmallChunks(const QImage &image, qsizetype chunkSize)
{
    const QByteArray whole = IcoWriter::imageFile(image, "PNG");
    QByteArray data;
    QByteArray before;
    // A chunk is 4 bytes of length, 4 of type, its data and 4 of CRC, so 12 bytes are the least
    // one can take, and `at` moves on by 12 + length.
    for (qsizetype at = PngSignature.size(); at + 12 <= whole.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(whole.constData() + at));
        const QByteArray type = whole.mid(at + 4, 4);
        // The compressed data is one zlib stream however it is cut, so the pieces can be joined
        // and cut anew. Other chunks are kept only if they come before the image data.
        if (type == "IDAT")
            data += whole.mid(at + 8, length);
        else if (data.isEmpty() && type != "IEND")
            before += whole.mid(at, 12 + length);
        at += 12 + length;
    }
    QByteArray stream = PngSignature + before;
    for (qsizetype at = 0; at < data.size(); at += chunkSize)
        stream += pngChunk("IDAT", data.mid(at, chunkSize));
    return stream + pngChunk("IEND", {});
}

// Takes the entry by value, so the entry a data row passes in stays whole for the rows after it.
IcoWriter::Entry countedShort(IcoWriter::Entry e, int bytes)
{
    e.countedShortBy = bytes;
    return e;
}

IcoWriter::Entry pngStream(const QImage &image, const QByteArray &stream)
{
    IcoWriter::Entry e = pngEntry(image);
    e.pixels = stream;
    return e;
}

} // namespace

// Where an image's bytes end. The directory's count is no more to be trusted than its width and
// depth: a PNG stream runs on to its own end where the file holds it, though never into the
// bytes of the next image.
class TestImageExtent : public QObject
{
    Q_OBJECT

private slots:
    void pngStreamRunsToItsOwnEnd_data();
    void pngStreamRunsToItsOwnEnd();
};

void TestImageExtent::pngStreamRunsToItsOwnEnd_data()
{
    QTest::addColumn<QList<IcoWriter::Entry>>("entries");
    QTest::addColumn<qsizetype>("chopped"); // bytes cut off the file's end
    QTest::addColumn<QList<int>>("codes");  // each image's, 0 for the picture written

    const QImage small = pattern(5, 5, Colours, 4);
    const IcoWriter::Entry png = pngEntry(small);
    const QImage chunky = pattern(40, 30, Colours, 3);
    const IcoWriter::Entry chunks = pngStream(chunky, inSmallChunks(chunky, 16));
    const qsizetype chunksSize = chunks.pixels.size();
    constexpr qsizetype EndChunk = 12;
    constexpr qsizetype HeaderEnd = 8 + 25; // signature, IHDR
    const IcoWriter::Entry dib = entry(pattern(7, 6, {qRgb(1, 2, 3), qRgb(250, 240, 230)}, 5), 24);

    QTest::newRow("counted whole") << QList{png} << qsizetype(0) << QList{0};
    QTest::newRow("counted without the end chunk")
        << QList{countedShort(png, EndChunk)} << qsizetype(0) << QList{0};
    // Besides the 12 bytes of the end chunk, 9 more are left out of the count: a 4-byte CRC and
    // the last 5 bytes of data before it.
    QTest::newRow("count stopping inside the image data")
        << QList{countedShort(png, EndChunk + 9)} << qsizetype(0) << QList{0};
    QTest::newRow("count stopping inside a chunk's length and type")
        << QList{countedShort(chunks, EndChunk + 28 + 3)} << qsizetype(0) << QList{0};
    // The count comes to exactly 33 bytes here, so no image data at all lies within it.
    QTest::newRow("count of the header alone, 16-byte chunks after it")
        << QList{countedShort(chunks, int(chunksSize - HeaderEnd))} << qsizetype(0) << QList{0};
    QTest::newRow("another image right after the stream's own end")
        << QList{countedShort(png, EndChunk + 9), dib} << qsizetype(0) << QList{0, 0};
    QTest::newRow("two streams, each counted short")
        << QList{countedShort(png, EndChunk + 9), countedShort(chunks, 100)} << qsizetype(0)
        << QList{0, 0};
    QTest::newRow("a large stream, most of it past the count, read in pieces from a file")
        << QList{countedShort(pngEntry(noise(256)), 200'000)} << qsizetype(0) << QList{0};
    // Count and file stop at the same byte, so there is nothing to find past the count and the
    // image is damaged.
    QTest::newRow("the rest of the stream not in the file")
        << QList{countedShort(png, EndChunk + 9)} << qsizetype(EndChunk + 9)
        << QList{int(ErrorCode::DamagedIconFile)};
    QTest::newRow("the end chunk not in the file: what came before holds the image")
        << QList{countedShort(png, EndChunk)} << qsizetype(EndChunk) << QList{0};
}

void TestImageExtent::pngStreamRunsToItsOwnEnd()
{
    QFETCH(QList<IcoWriter::Entry>, entries);
    QFETCH(qsizetype, chopped);
    QFETCH(QList<int>, codes);
    QByteArray content = IcoWriter::write(entries);
    content.chop(chopped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.ico"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    // Closing flushes QFile's buffer; until then the disk may lack bytes that write() has already
    // counted.
    out.close();

    MemorySource memory(byteView(content));
    FileSource file(QFile::encodeName(path).toStdString());
    for (ByteSource *source : std::initializer_list<ByteSource *>{&memory, &file}) {
        const IconDecoder::IconFile icons(*source);
        QCOMPARE(icons.imageCount(), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Picture decoded = icons.decodeImage(i);
            QCOMPARE(decoded.errorNumber(), codes[i]);
            // An image expected to fail has no pixels to compare; its code was checked above.
            if (decoded.isValid())
                COMPARE_PIXELS(imageOf(decoded), entries[i].image);
        }
    }
}

QTEST_MAIN(TestImageExtent)
#include "tst_imageextent.moc"
