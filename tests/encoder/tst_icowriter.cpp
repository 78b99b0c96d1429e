/*
 * Checks the icon, cursor and bitmap files made by IcoWriter, and the text images PixelArt turns
 * into entries for it. Most tests set up one Entry, have it written and compare sizes, offsets and
 * header fields with numbers worked out by hand from the format. Where Qt's own reader handles a
 * form, the file is read back through it and compared by pixels, which guards against a writer and
 * a test that share the same mistake. The art tests parse a short text, whole or with one edit,
 * and the last test reads an icon made by the build.
 */
#include "tests/support/samepixels.h"
#include "tools/icowriter.h"
#include "tools/pixelart.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

namespace {

// Distinct colours of the standard palette, so every depth can hold them exactly, with every
// fifth pixel transparent.
QImage testPattern(int width, int height)
{
    const QList<QRgb> colours = IcoWriter::standardPalette16();
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // Steps of 3 share no factor with 16, so neighbours in a row differ and a long row goes
        // through the whole palette. Pixel (1, 0) takes colour 3, while (0, 0) and (4, 1) are
        // transparent.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 5 == 0 ? qRgba(0, 0, 0, 0) : colours[(3 * x + y) % 16]);
    }
    return image;
}

// Reads the images of an icon in directory order, each converted to ARGB32 so that pixels can be
// compared whatever depth they were stored in. An image Qt cannot read stays in the list as a null
// image, so the size of the list alone does not show that the images decoded.
QList<QImage> readWithQt(const QByteArray &file)
{
    QBuffer buffer;
    // QBuffer takes new data only while it is closed, so this has to come before open().
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    // The format is named, so the reader does not have to work it out from the content.
    QImageReader reader(&buffer, "ico");
    QList<QImage> images;
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        images.append(reader.read().convertToFormat(QImage::Format_ARGB32));
    }
    return images;
}

// Icon and bitmap files are little-endian whatever the machine. The offset is not checked against
// the size of the data, so a caller has to know that four bytes are there.
quint32 u32At(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

quint16 u16At(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

// Sets only the image and its depth; the tests change further fields of the result where they need
// another form.
IcoWriter::Entry entry(const QImage &image, int bitsPerPixel)
{
    IcoWriter::Entry e;
    e.image = image;
    e.bitsPerPixel = bitsPerPixel;
    return e;
}

const QByteArray SmallArt = "# a comment\n"
                            "size 4x2\n"
                            "bpp 4   # trailing comment\n"
                            "colour . transparent\n"
                            "colour R ff0000\n"
                            "colour W ffffff\n"
                            "pixels\n"
                            "RRWW\n"
                            "..WR\n";

} // namespace

// A slot ending in _data fills the table for its namesake, which Qt Test then calls once for each
// row. The two are tied together only by the slot's name and by the column names given to QFETCH,
// so a rename has to reach both.
class TestIcoWriter : public QObject
{
    Q_OBJECT

private slots:
    void qtReadsWhatWeWrite_data();
    void qtReadsWhatWeWrite();
    void layout_data();
    void layout();
    void headerForms_data();
    void headerForms();
    void optimalPalette_data();
    void optimalPalette();
    void coloursUsedWithoutItsTable();
    void runLengthEncoding_data();
    void runLengthEncoding();
    void runLengthStreamEscapes();
    void bitmapFileLayout_data();
    void bitmapFileLayout();
    void directoryDescribesEveryEntry();
    void directoryCountsAnImageShort();
    void sixteenBitChannels();
    void cursorKeepsItsHotSpot();
    void parsesArt();
    void fillReplacesTransparency();
    void rejectsMalformedArt_data();
    void rejectsMalformedArt();
    void buildRuleDrawsTheIcon();
};

// Only the cases Qt's own reader gets right: it ignores the AND mask of 24-bit images, bit
// fields and headers larger than 40 bytes.
void TestIcoWriter::qtReadsWhatWeWrite_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<bool>("png");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("1 bit") << 1 << false << true << false;
    QTest::newRow("4 bits") << 4 << false << true << false;
    QTest::newRow("8 bits") << 8 << false << true << false;
    QTest::newRow("24 bits, opaque") << 24 << false << true << true;
    QTest::newRow("32 bits") << 32 << false << true << false;
    QTest::newRow("32 bits, no mask") << 32 << false << false << false;
    QTest::newRow("png") << 32 << true << true << false;
}

void TestIcoWriter::qtReadsWhatWeWrite()
{
    QFETCH(int, bitsPerPixel);
    QFETCH(bool, png);
    QFETCH(bool, mask);
    QFETCH(bool, opaque);
    // Odd widths exercise row padding; 1 bit can hold only two of the colours.
    QImage image = testPattern(13, 7);
    // RGB32 has no alpha, so going there and back makes each pixel opaque; the transparent ones
    // turn into opaque black.
    if (opaque)
        image = image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    // Passing through Mono leaves at most two colours. The reduced image is both what gets written
    // and what is expected back, so the loss of colour does not count as a difference.
    if (bitsPerPixel == 1)
        image = image.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_ARGB32);
    IcoWriter::Entry e = entry(image, bitsPerPixel);
    e.png = png;
    e.mask = mask;
    if (bitsPerPixel == 4)
        e.palette = IcoWriter::standardPalette16();

    const QList<QImage> images = readWithQt(IcoWriter::write({e}));
    // QCOMPARE leaves the function when it fails, so first() is not reached with an empty list.
    QCOMPARE(images.size(), 1);
    QVERIFY(samePixels(images.first(), image));
}

// The sums follow the file's order: header, colour table or bit-field masks, rows of pixels, rows
// of the mask. A row is padded to a multiple of 4 bytes, so 5 pixels take 4 bytes at 1 and 4 bits,
// 8 at 8 bits, 12 at 16 bits, 16 at 24 bits and 20 at 32 bits. The pixel offset is where the table
// or the masks end.
void TestIcoWriter::layout_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<bool>("bitfields");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<int>("pixelOffset");
    QTest::addColumn<int>("size");
    // A 5 x 3 image: the mask's rows are 4 bytes, 12 in all.
    QTest::newRow("1 bit") << 1 << false << 40 << true << 40 + 8 << 40 + 8 + 3 * 4 + 12;
    QTest::newRow("4 bits") << 4 << false << 40 << true << 40 + 64 << 40 + 64 + 3 * 4 + 12;
    QTest::newRow("8 bits, v4 header")
        << 8 << false << 108 << true << 108 + 1024 << 108 + 1024 + 3 * 8 + 12;
    QTest::newRow("16 bits") << 16 << false << 40 << true << 40 << 40 + 3 * 12 + 12;
    QTest::newRow("16 bits, bit fields")
        << 16 << true << 40 << true << 40 + 12 << 40 + 12 + 3 * 12 + 12;
    QTest::newRow("24 bits, v5 header") << 24 << false << 124 << true << 124 << 124 + 3 * 16 + 12;
    QTest::newRow("32 bits, no mask") << 32 << false << 40 << false << 40 << 40 + 3 * 20;
    // A 124-byte header has room for the masks, so the pixels follow it directly; after a 40-byte
    // header they take 12 bytes more.
    QTest::newRow("32 bits, bit fields in a v5 header")
        << 32 << true << 124 << true << 124 << 124 + 3 * 20 + 12;
}

void TestIcoWriter::layout()
{
    QFETCH(int, bitsPerPixel);
    QFETCH(bool, bitfields);
    QFETCH(int, headerSize);
    QFETCH(bool, mask);
    QFETCH(int, pixelOffset);
    QFETCH(int, size);
    IcoWriter::Entry e = entry(testPattern(5, 3), bitsPerPixel);
    e.bitfields = bitfields;
    e.headerSize = headerSize;
    e.mask = mask;

    const QByteArray data = IcoWriter::imageData(e);
    QCOMPARE(data.size(), size);
    QCOMPARE(u32At(data, 0), quint32(headerSize));
    QCOMPARE(u32At(data, 4), 5u);
    // The doubled height is expected in the row without a mask as well.
    QCOMPARE(u32At(data, 8), 6u); // colour bits and mask stacked
    QCOMPARE(u16At(data, 14), quint16(bitsPerPixel));
    // 3 is the format's code for bit fields, 0 for plain uncompressed pixels.
    QCOMPARE(u32At(data, 16), bitfields ? 3u : 0u);
    // The stored image size takes in the mask: for the 1-bit row it is 12 bytes of colour bits and
    // 12 of mask, 24 in all.
    QCOMPARE(u32At(data, 20), quint32(size - pixelOffset));
    // Red comes first, at byte 40, then green and blue, and alpha at byte 52. Masks that follow a
    // 40-byte header are checked in sixteenBitChannels.
    if (bitfields && headerSize == 124) {
        QCOMPARE(u32At(data, 40), 0x00FF0000u);
        QCOMPARE(u32At(data, 52), 0xFF000000u);
    }
}

// Covers the header sizes from 12 to 124 bytes and, for each, where its colour table or masks end.
// The 12-byte core header has colours of 3 bytes, the larger ones colours of 4. For 8 bits the
// table has 256 entries although the test passes a palette of 16, so the pixels of the core form
// start at 12 + 768 = 780.
void TestIcoWriter::headerForms_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<QByteArray>("compression"); // "bitfields", "alpha", "rle" or empty
    QTest::addColumn<int>("pixelOffset");
    QTest::addColumn<QList<quint32>>("masks"); // from byte 40 on
    // A 5 x 3 image.
    QTest::newRow("core header, 8 bits: 3-byte colours")
        << 12 << 8 << QByteArray() << 12 + 256 * 3 << QList<quint32>{};
    QTest::newRow("core header, 24 bits") << 12 << 24 << QByteArray() << 12 << QList<quint32>{};
    QTest::newRow("16-byte header, 4 bits")
        << 16 << 4 << QByteArray() << 16 + 16 * 4 << QList<quint32>{};
    QTest::newRow("64-byte header, RLE8")
        << 64 << 8 << QByteArray("rle") << 64 + 256 * 4 << QList<quint32>{};
    QTest::newRow("40-byte header, RLE4")
        << 40 << 4 << QByteArray("rle") << 40 + 16 * 4 << QList<quint32>{};
    QTest::newRow("52-byte header, bit fields in it")
        << 52 << 16 << QByteArray("bitfields") << 52 << QList<quint32>{0xF800, 0x07E0, 0x001F};
    // This header ends after the blue mask, at byte 52, so only the 4 bytes of alpha follow it and
    // the pixels start at 56. A 40-byte header followed by all four masks comes to the same
    // offset.
    QTest::newRow("52-byte header, alpha bit fields: the alpha mask follows")
        << 52 << 32 << QByteArray("alpha") << 56
        << QList<quint32>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    QTest::newRow("40-byte header, alpha bit fields: all four follow")
        << 40 << 32 << QByteArray("alpha") << 56
        << QList<quint32>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    QTest::newRow("56-byte header, bit fields in it")
        << 56 << 32 << QByteArray("bitfields") << 56
        << QList<quint32>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    QTest::newRow("124-byte header, alpha bit fields")
        << 124 << 32 << QByteArray("alpha") << 124
        << QList<quint32>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
}

void TestIcoWriter::headerForms()
{
    QFETCH(int, headerSize);
    QFETCH(int, bitsPerPixel);
    QFETCH(QByteArray, compression);
    QFETCH(int, pixelOffset);
    QFETCH(QList<quint32>, masks);
    IcoWriter::Entry e = entry(testPattern(5, 3), bitsPerPixel);
    e.palette = IcoWriter::standardPalette16();
    e.headerSize = headerSize;
    e.bitfields = compression == "bitfields" || compression == "alpha";
    e.alphaBitfields = compression == "alpha";
    e.runLength = compression == "rle";

    const QByteArray data = IcoWriter::imageData(e);
    QCOMPARE(u32At(data, 0), quint32(headerSize));
    // The core header holds width and height in 16 bits each, which moves the depth to byte 10.
    // The larger forms use 32 bits for both and have the depth at byte 14.
    if (headerSize == 12) {
        QCOMPARE(u16At(data, 4), 5);
        QCOMPARE(u16At(data, 6), 6); // colour bits and mask stacked
        QCOMPARE(u16At(data, 10), quint16(bitsPerPixel));
    } else {
        QCOMPARE(u32At(data, 4), 5u);
        QCOMPARE(u32At(data, 8), 6u);
        QCOMPARE(u16At(data, 14), quint16(bitsPerPixel));
    }
    // A 16-byte header ends right after the depth and has no compression field; reading byte 16
    // there would hit the colour table.
    if (headerSize > 16) {
        const QHash<QByteArray, quint32> values = {{"bitfields", 3}, {"alpha", 6}};
        // Run-length coding is 1 for 8 bits and 2 for 4 bits. An empty compression is not in the
        // hash, so value() gives 0, the code for uncompressed pixels.
        const quint32 expected =
            e.runLength ? (bitsPerPixel == 8 ? 1 : 2) : values.value(compression);
        QCOMPARE(u32At(data, 16), expected);
    }
    // The masks start at byte 40 whether they belong to the header or follow it, so one loop
    // serves both forms.
    for (qsizetype i = 0; i < masks.size(); ++i)
        QCOMPARE(u32At(data, 40 + 4 * i), masks[i]);

    constexpr int MaskBytes = 3 * 4;
    const int colourBytes = int(data.size()) - pixelOffset - MaskBytes;
    // A run-length stream has no length that follows from the image's size, so here the size field
    // counts the stream alone, without the mask. Otherwise the colour bytes must be three padded
    // rows: at 24 bits (5 * 24 + 31) / 32 * 4 is 16 bytes a row.
    if (e.runLength)
        QCOMPARE(u32At(data, 20), quint32(colourBytes)); // where the stream ends
    else
        QCOMPARE(colourBytes, 3 * ((5 * bitsPerPixel + 31) / 32 * 4));
}

// An image of 16 bits or more needs no colour table, but may carry one as a hint for displays with
// few colours. It sits between the header, or its masks, and the pixels, so it moves them. The
// 12-byte and 16-byte headers have no field to count it, and there nothing of it may be written.
void TestIcoWriter::optimalPalette_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<bool>("bitfields");
    QTest::addColumn<int>("tableOffset");
    QTest::addColumn<int>("written"); // colours of the optimal palette in the file
    QTest::newRow("24 bits") << 40 << 24 << false << 40 << 2;
    QTest::newRow("16 bits: after the bit-field masks") << 40 << 16 << true << 52 << 2;
    QTest::newRow("32 bits, 124-byte header") << 124 << 32 << false << 124 << 2;
    QTest::newRow("24 bits, 64-byte header") << 64 << 24 << false << 64 << 2;
    QTest::newRow("core header: no colours used to count it") << 12 << 24 << false << 12 << 0;
    QTest::newRow("16-byte header: no colours used") << 16 << 32 << false << 16 << 0;
}

void TestIcoWriter::optimalPalette()
{
    QFETCH(int, headerSize);
    QFETCH(int, bitsPerPixel);
    QFETCH(bool, bitfields);
    QFETCH(int, tableOffset);
    QFETCH(int, written);
    IcoWriter::Entry e = entry(testPattern(5, 3), bitsPerPixel);
    e.headerSize = headerSize;
    e.bitfields = bitfields;
    e.optimalPalette = {qRgb(0x12, 0x34, 0x56), qRgb(0xAB, 0xCD, 0xEF)};

    const QByteArray data = IcoWriter::imageData(e);
    if (headerSize > 16)
        QCOMPARE(u32At(data, 32), quint32(written));
    // For 16 bits with masks the table starts at 52, and two colours of 4 bytes put the pixels at
    // 60.
    const int pixelOffset = tableOffset + 4 * written;
    constexpr int MaskBytes = 3 * 4;
    QCOMPARE(data.size(), pixelOffset + 3 * ((5 * bitsPerPixel + 31) / 32 * 4) + MaskBytes);
    if (written != 0) {
        // A colour is stored as blue, green, red and a zero byte, which read as one little-endian
        // number gives 0x00RRGGBB.
        QCOMPARE(u32At(data, tableOffset), 0x00123456u);
        QCOMPARE(u32At(data, tableOffset + 4), 0x00ABCDEFu);
    }

    const QByteArray file = IcoWriter::bitmapFile(e);
    // The offset at byte 10 counts from the start of the file, so it includes the 14 bytes of the
    // file header.
    QCOMPARE(u32At(file, 10), quint32(14 + pixelOffset));
    // The bitmap carries no transparency, so the expected image has its alpha dropped in the same
    // way.
    if (headerSize == 40 && !bitfields) // a form Qt reads
        QVERIFY(samePixels(
            QImage::fromData(file, "BMP").convertToFormat(QImage::Format_ARGB32),
            e.image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32)));
}

// A count of colours that no table follows, as some writers of 24-bit files leave it.
void TestIcoWriter::coloursUsedWithoutItsTable()
{
    IcoWriter::Entry e = entry(testPattern(5, 3), 24);
    // 16777216 is far more than the file could hold as a table. The number has to reach the header
    // while the size stays 40 + 48 + 12 = 100 bytes and the pixels still start right after the
    // header.
    e.coloursUsed = 1u << 24;
    const QByteArray data = IcoWriter::imageData(e);
    QCOMPARE(u32At(data, 32), 1u << 24);
    constexpr int MaskBytes = 3 * 4;
    QCOMPARE(data.size(), 40 + 3 * 16 + MaskBytes);
    QCOMPARE(u32At(IcoWriter::bitmapFile(e), 10), quint32(14 + 40));
}

// A pair of count and value is a run. A zero first makes an escape: 0 ends the line, 1 ends the
// bitmap, 2 moves on by the two bytes that follow, and 3 or more gives that many indices one by
// one, padded to an even number of bytes. Transparent pixels are skipped by moving on.
void TestIcoWriter::runLengthEncoding_data()
{
    QTest::addColumn<int>("bitsPerIndex");
    QTest::addColumn<QList<QByteArray>>("rows"); // top to bottom; 'a'-'e' colours, '.' none
    QTest::addColumn<QByteArray>("stream");

    // The stream reads: four of index 0, one pixel skipped, the indices 1, 2 and 3 with a byte of
    // padding, two pixels skipped, two of index 4, end. The length is passed because the bytes
    // contain zeros, and a QByteArray made from the literal alone would stop at the first.
    QTest::newRow("RLE8: runs, gaps, absolute runs") << 8 << QList<QByteArray>{"aaaa.bcd..ee"}
                                                     << QByteArray("\4\0"
                                                                   "\0\2\1\0"
                                                                   "\0\3\1\2\3\0"
                                                                   "\0\2\2\0"
                                                                   "\2\4"
                                                                   "\0\1",
                                                                   20);
    // An index takes half a byte here, so the three indices fill 2 bytes, 0x12 and 0x30, and need
    // no padding. That makes the stream 2 bytes shorter than in RLE8.
    QTest::newRow("RLE4: pairs alternate, absolute runs padded by bytes")
        << 4 << QList<QByteArray>{"aaaa.bcd..ee"}
        << QByteArray("\4\0"
                      "\0\2\1\0"
                      "\0\3\x12\x30"
                      "\0\2\2\0"
                      "\2\x44"
                      "\0\1",
                      18);
    // A 4-bit run alternates between the two halves of its value, so six pixels of 0 and 1 in turn
    // fit in a single pair.
    QTest::newRow("RLE4: two colours in turn are one run") << 4 << QList<QByteArray>{"ababab"}
                                                           << QByteArray("\6\x01"
                                                                         "\0\1",
                                                                         4);
    // The two pixels of "ab" are two runs of one: a count of 1 or 2 after a zero already means end
    // of bitmap or move, so two indices cannot be given as an absolute run.
    QTest::newRow("bottom row first; a transparent row is an end of line")
        << 8 << QList<QByteArray>{"ab", ".."}
        << QByteArray("\0\0"
                      "\1\0"
                      "\1\1"
                      "\0\1",
                      8);
}

void TestIcoWriter::runLengthEncoding()
{
    QFETCH(int, bitsPerIndex);
    QFETCH(QList<QByteArray>, rows);
    QFETCH(QByteArray, stream);
    const QList<QRgb> colours = IcoWriter::standardPalette16();
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[y][x];
            // The image's colours and the palette are the same list, so 'a' to 'e' come out in the
            // stream as the indices 0 to 4.
            image.setPixel(x, y, c == '.' ? qRgba(0, 0, 0, 0) : colours[c - 'a']);
        }
    }
    IcoWriter::Entry e = entry(image, bitsPerIndex);
    e.palette = colours;
    e.runLength = true;
    // Without the mask the stream is the last thing in the data, so what follows the colour table
    // can be compared as a whole.
    e.mask = false;
    const QByteArray data = IcoWriter::imageData(e);
    // The table has 4 bytes for each of 2^bitsPerIndex colours: 4 << 8 is 1024 and 4 << 4 is 64.
    QCOMPARE(data.mid(40 + (4 << bitsPerIndex)), stream);
}

void TestIcoWriter::runLengthStreamEscapes()
{
    QCOMPARE(IcoWriter::RunLengthStream(8).absolute({1, 2, 3}).bytes(),
             QByteArray("\0\3\1\2\3\0", 6));
    // Five indices of 4 bits take 3 bytes, the last one half used, and a fourth byte makes the
    // number even. Three indices take 2 bytes, so nothing is added in the next check.
    QCOMPARE(IcoWriter::RunLengthStream(4).absolute({1, 2, 3, 4, 5}).bytes(),
             QByteArray("\0\5\x12\x34\x50\0", 6));
    QCOMPARE(IcoWriter::RunLengthStream(4).absolute({1, 2, 3}).bytes(),
             QByteArray("\0\3\x12\x30", 4));
    QCOMPARE(IcoWriter::RunLengthStream(8).delta(7, 250).endOfLine().endOfBitmap().bytes(),
             QByteArray("\0\2\7\xfa"
                        "\0\0"
                        "\0\1",
                        8));
}

// The offsets are those of an image in an icon plus the 14-byte file header, and the size ends
// with the rows of pixels. For the core header that is 14 + 12 + 48 = 74 for the offset and 74 +
// 12 = 86 for the file.
void TestIcoWriter::bitmapFileLayout_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<bool>("topDown");
    QTest::addColumn<int>("pixelOffset");
    QTest::addColumn<int>("size");
    // A 5 x 3 image, no AND mask.
    QTest::newRow("24 bits") << 24 << 40 << false << 14 + 40 << 14 + 40 + 3 * 16;
    QTest::newRow("24 bits, top-down") << 24 << 40 << true << 14 + 40 << 14 + 40 + 3 * 16;
    QTest::newRow("4 bits, core header")
        << 4 << 12 << false << 14 + 12 + 16 * 3 << 14 + 12 + 16 * 3 + 3 * 4;
    QTest::newRow("8 bits, 56-byte header")
        << 8 << 56 << false << 14 + 56 + 256 * 4 << 14 + 56 + 256 * 4 + 3 * 8;
}

void TestIcoWriter::bitmapFileLayout()
{
    QFETCH(int, bitsPerPixel);
    QFETCH(int, headerSize);
    QFETCH(bool, topDown);
    QFETCH(int, pixelOffset);
    QFETCH(int, size);
    IcoWriter::Entry e = entry(testPattern(5, 3), bitsPerPixel);
    e.palette = IcoWriter::standardPalette16();
    e.headerSize = headerSize;
    const QByteArray file = IcoWriter::bitmapFile(e, topDown);
    QVERIFY(file.startsWith("BM"));
    QCOMPARE(file.size(), size);
    QCOMPARE(u32At(file, 2), quint32(size));
    QCOMPARE(u32At(file, 10), quint32(pixelOffset));
    QCOMPARE(u32At(file, 14), quint32(headerSize));
    // Top-down rows are marked by a negative height, so the field is read as signed: 16 bits at
    // byte 6 of a core header, 32 bits at byte 8 of the others. Unsigned, -3 would appear as
    // 4294967293.
    const int height = headerSize == 12 ? qint16(u16At(file, 14 + 6)) : qint32(u32At(file, 14 + 8));
    QCOMPARE(height, topDown ? -3 : 3);       // its own height: no AND mask
    if (headerSize == 12 || headerSize == 40) // the forms Qt reads
        QVERIFY(samePixels(
            QImage::fromData(file, "BMP").convertToFormat(QImage::Format_ARGB32),
            e.image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32)));
}

// Walks the directory with a running offset, which proves that the images lie one after another in
// directory order, with no gap between them and nothing after the last.
void TestIcoWriter::directoryDescribesEveryEntry()
{
    IcoWriter::Entry large = entry(testPattern(256, 256), 32);
    large.png = true;
    const QList<IcoWriter::Entry> entries = {entry(testPattern(16, 16), 4),
                                             entry(testPattern(48, 32), 8), large};
    const QByteArray file = IcoWriter::write(entries);

    QCOMPARE(u16At(file, 0), 0);
    QCOMPARE(u16At(file, 2), 1);
    QCOMPARE(u16At(file, 4), 3);
    struct Expected
    {
        quint8 width, height, colours;
        quint16 bitsPerPixel;
    };
    // Each of these fields is one byte, so a side of 256 is stored as 0, and so is the 256-colour
    // count of the 8-bit image. The 32-bit image has no palette and gives 0 colours too.
    const Expected expected[] = {{16, 16, 16, 4}, {48, 32, 0, 8}, {0, 0, 0, 32}};
    // The directory is a 6-byte header and a 16-byte record for each image, so the first image
    // starts at byte 54.
    quint32 offset = 6 + 3 * 16;
    for (int i = 0; i < 3; ++i) {
        const QByteArray record = file.mid(6 + 16 * i, 16);
        QCOMPARE(quint8(record[0]), expected[i].width);
        QCOMPARE(quint8(record[1]), expected[i].height);
        QCOMPARE(quint8(record[2]), expected[i].colours);
        QCOMPARE(u16At(record, 4), 1);
        QCOMPARE(u16At(record, 6), expected[i].bitsPerPixel);
        const QByteArray image = IcoWriter::imageData(entries[i]);
        QCOMPARE(u32At(record, 8), quint32(image.size()));
        QCOMPARE(u32At(record, 12), offset);
        QCOMPARE(file.mid(offset, image.size()), image);
        offset += image.size();
    }
    QCOMPARE(quint32(file.size()), offset);
    QCOMPARE(readWithQt(file).size(), 3);
}

// A PNG stream given whole, counted short: every byte written, the next image after them all.
void TestIcoWriter::directoryCountsAnImageShort()
{
    IcoWriter::Entry png = entry(testPattern(4, 4), 32);
    png.png = true;
    // Bytes set in `pixels` are written as they stand in place of an encoded image, so they need
    // not be a real PNG stream.
    png.pixels = "\x89PNG and what follows";
    png.countedShortBy = 5;
    const IcoWriter::Entry next = entry(testPattern(2, 2), 24);
    const QByteArray file = IcoWriter::write({png, next});
    constexpr quint32 Start = 6 + 2 * 16;
    // The stream is 21 bytes long, so the directory says 16, yet the next image starts at 38 + 21
    // = 59. An offset worked out from the lowered count would put it at 54, over the end of the
    // stream.
    QCOMPARE(u32At(file, 6 + 8), quint32(png.pixels.size() - 5));
    QCOMPARE(u32At(file, 6 + 12), Start);
    QCOMPARE(file.mid(Start, png.pixels.size()), png.pixels);
    QCOMPARE(u32At(file, 6 + 16 + 12), Start + quint32(png.pixels.size()));
    QCOMPARE(file.mid(Start + png.pixels.size()), IcoWriter::imageData(next));
}

void TestIcoWriter::sixteenBitChannels()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(0xFF, 0x00, 0x00));
    image.setPixel(1, 0, qRgb(0x00, 0xFF, 0x00));
    IcoWriter::Entry e = entry(image, 16);
    QByteArray data = IcoWriter::imageData(e);
    // Five bits for each channel with the top bit unused: full red is 0x1F << 10, full green 0x1F
    // << 5.
    QCOMPARE(u16At(data, 40), 0x7C00); // 5-5-5
    QCOMPARE(u16At(data, 42), 0x03E0);
    e.bitfields = true;
    data = IcoWriter::imageData(e);
    // The three masks take 12 bytes, which moves the first pixel from byte 40 to 52. Green has six
    // bits in this form, so red moves up by one bit to 0x1F << 11.
    QCOMPARE(u32At(data, 40), 0xF800u); // the red, green and blue masks follow the header
    QCOMPARE(u32At(data, 44), 0x07E0u);
    QCOMPARE(u32At(data, 48), 0x001Fu);
    QCOMPARE(u16At(data, 52), 0xF800); // 5-6-5
    QCOMPARE(u16At(data, 54), 0x07E0);
}

void TestIcoWriter::cursorKeepsItsHotSpot()
{
    IcoWriter::Entry e = entry(testPattern(32, 32), 32);
    e.hotSpot = QPoint(3, 17);
    // A cursor has type 2 and keeps the hot spot's x and y in the bytes of the record where an
    // icon has its planes and depth.
    const QByteArray file = IcoWriter::write({e}, IcoWriter::Type::Cursor);
    QCOMPARE(u16At(file, 2), 2);
    QCOMPARE(u16At(file, 6 + 4), 3);
    QCOMPARE(u16At(file, 6 + 6), 17);
}

void TestIcoWriter::parsesArt()
{
    const PixelArt::Result art = PixelArt::parse(SmallArt, QStringLiteral("small.art"));
    QVERIFY2(art.isValid(), qPrintable(art.error));
    QCOMPARE(art.entry.bitsPerPixel, 4);
    // A 4-bit image gets the whole standard palette, although the text declares only two of its
    // colours.
    QCOMPARE(art.entry.palette, IcoWriter::standardPalette16());
    QCOMPARE(art.entry.image.size(), QSize(4, 2));
    QCOMPARE(art.entry.image.pixel(0, 0), qRgb(0xFF, 0, 0));
    QCOMPARE(art.entry.image.pixel(2, 0), qRgb(0xFF, 0xFF, 0xFF));
    QCOMPARE(qAlpha(art.entry.image.pixel(0, 1)), 0);
    QCOMPARE(art.entry.image.pixel(3, 1), qRgb(0xFF, 0, 0));

    // 1 and 8 bits carry their own colours, in the order they are declared.
    QByteArray monochrome = SmallArt;
    monochrome.replace("bpp 4", "bpp 1");
    // The transparent character takes no place in the palette, which is why the two colours still
    // fit in 1 bit.
    QCOMPARE(PixelArt::parse(monochrome, {}).entry.palette,
             QList<QRgb>({qRgb(0xFF, 0, 0), qRgb(0xFF, 0xFF, 0xFF)}));
}

void TestIcoWriter::fillReplacesTransparency()
{
    const PixelArt::Result art = PixelArt::parse(SmallArt, {}, qRgb(0xC0, 0xC0, 0xC0));
    QVERIFY2(art.isValid(), qPrintable(art.error));
    // Pixel (0, 1) is a '.', transparent when no fill colour is given, as in parsesArt.
    QCOMPARE(art.entry.image.pixel(0, 1), qRgb(0xC0, 0xC0, 0xC0));
}

void TestIcoWriter::rejectsMalformedArt_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("error");
    // `from` is replaced wherever it occurs in SmallArt, so it should occur there once. `error`
    // may be just the beginning of the message. The number after "a.art:" is the line counted in
    // the edited text, so an edit that adds a line moves the errors below it.
    auto row = [](const char *name, const char *from, const char *to, const char *error) {
        QTest::newRow(name) << QByteArray(from) << QByteArray(to) << QString::fromUtf8(error);
    };
    row("short row", "RRWW\n", "RRW\n", "a.art:8: row 1 has 3 characters, expected 4");
    row("long row", "..WR\n", "..WRR\n", "a.art:9: row 2 has 5 characters, expected 4");
    row("missing row", "..WR\n", "", "a.art:8: expected 2 rows of pixels, found 1");
    row("extra row", "..WR\n", "..WR\nRRRR\n", "a.art:10: more than 2 rows of pixels");
    row("unknown character", "..WR", "..WZ", "a.art:9: column 4: unknown character 'Z'");
    row("not in the standard palette", "ffffff", "fefefe",
        "a.art:6: colour fefefe is not in the standard 16-colour palette of 4-bit images");
    row("too many colours for 1 bit", "bpp 4", "bpp 1\ncolour G 00ff00",
        "a.art:7: colour ffffff is one more than the 2 colours of a 1-bit image");
    row("bad colour value", "ff0000", "red",
        "a.art:5: colour value \"red\" is neither RRGGBB nor transparent");
    row("short colour value", "ff0000", "ff000", "a.art:5: colour value \"ff000\"");
    row("colour given twice", "colour W", "colour R", "a.art:6: colour 'R' given twice");
    row("two-character colour", "colour W", "colour WW", "a.art:6: expected \"colour CHARACTER");
    row("hash as a colour", "colour W", "colour #", "a.art:6: expected \"colour CHARACTER");
    row("unknown depth", "bpp 4", "bpp 16", "a.art:3: bpp 16 is not one of 1, 4, 8, 24 or 32");
    row("size zero", "4x2", "0x2", "a.art:2: size 0x2 is out of range");
    row("size too large", "4x2", "4x257", "a.art:2: size 4x257 is out of range");
    row("malformed size", "4x2", "4*2", "a.art:2: expected \"size WIDTHxHEIGHT\"");
    row("unknown keyword", "pixels", "pixel", "a.art:7: unknown keyword \"pixel\"");
    row("no pixels", "pixels\nRRWW\n..WR\n", "", "a.art:6: no \"pixels\" line");
    row("colour before depth", "size 4x2\nbpp 4", "size 4x2\ncolour X 000000\nbpp 4",
        "a.art:3: colours come after size and bpp");
}

void TestIcoWriter::rejectsMalformedArt()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, error);
    QByteArray text = SmallArt;
    // An edit that finds nothing to replace would leave the art valid; this check shows that the
    // row is out of step with SmallArt rather than letting the parser take the blame.
    QVERIFY(text.contains(from));
    text.replace(from, to);
    const PixelArt::Result art = PixelArt::parse(text, QStringLiteral("a.art"));
    QVERIFY(!art.isValid());
    QVERIFY2(art.error.startsWith(error), qPrintable(art.error));
}

// The icon the build drew with trovella_add_icon: art/small.art twice, filled.
void TestIcoWriter::buildRuleDrawsTheIcon()
{
    QFile file(QStringLiteral(BUILT_ICON));
    QVERIFY2(file.open(QIODevice::ReadOnly), BUILT_ICON);
    const QList<QImage> images = readWithQt(file.readAll());
    // The test ends here if the number is wrong, so the indices below stay within the list.
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[0].size(), QSize(4, 2));
    QCOMPARE(images[0].pixel(0, 0), qRgb(0xFF, 0, 0));
    QCOMPARE(images[1].pixel(0, 1), qRgb(0xC0, 0xC0, 0xC0));
}

QTEST_GUILESS_MAIN(TestIcoWriter)
#include "tst_icowriter.moc"
