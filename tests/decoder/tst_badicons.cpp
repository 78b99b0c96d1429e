/*
 * Feeds broken icon, PNG and BMP bytes to the decoder and checks that each failure is reported
 * with the right error number and no picture. The table test starts from files built by the
 * fixtures, patches a field, cuts the bytes or swaps in another stream, and pairs the result with
 * the code expected, where 0 means that it must still decode. Its checking half decodes every row
 * as one picture and then image by image. A second test cuts a two-image icon at each length short
 * of the whole and follows what survives.
 */
#include "icofixtures.h"

#include <QTest>
#include <QtEndian>

#include <array>
#include <climits>

using namespace IcoFixtures;

namespace {

// Held as int so that they share the table's "code" column with plain 0, which stands for success.
constexpr int NotIcon = int(ErrorCode::NotAnIconFile);
constexpr int Damaged = int(ErrorCode::DamagedIconFile);

// The file is taken by value, so the caller's bytes stay as they were and one sound icon can serve
// many rows. Calls nest to patch two fields at once.
QByteArray patched32(QByteArray file, qsizetype at, quint32 value)
{
    putU32(file, at, value);
    return file;
}

QByteArray patched16(QByteArray file, qsizetype at, quint16 value)
{
    putU16(file, at, value);
    return file;
}

// One image whose directory entry says it is `size` bytes long.
QByteArray withImageSize(const QByteArray &file, qsizetype size)
{
    // The bytes are cut and the entry's size is set to match, so the directory still agrees with
    // the file and the fault is left for the image's own parsing to find. The size counts from
    // ImageStart, which fits icons of one image.
    return patched32(file.left(ImageStart + size), FirstEntry + 8, quint32(size));
}

// Appends bits to a deflate stream, least significant first.
class BitWriter
{
public:
    void write(quint32 bits, int count)
    {
        for (int i = 0; i < count; ++i) {
            // m_used is how many bits of m_byte are taken, 0 to 7 between calls, and new bits go
            // above them. The stream built below begins with 1 in one bit, 1 in two bits and the
            // code 0x30, which makes its first byte 0x63.
            m_byte |= uchar(((bits >> i) & 1) << m_used);
            if (++m_used == 8)
                flush();
        }
    }
    // Huffman codes go most significant bit first.
    void writeCode(quint32 code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            write((code >> i) & 1, 1);
    }
    QByteArray finish()
    {
        // A part-filled byte goes out with zeros in its upper bits; without this the last bits
        // would be lost. When the bits end on a byte boundary nothing is added.
        if (m_used)
            flush();
        return m_bytes;
    }

private:
    void flush()
    {
        m_bytes.append(char(m_byte));
        m_byte = 0;
        m_used = 0;
    }

    QByteArray m_bytes;
    uchar m_byte = 0;
    int m_used = 0;
};

// A zlib stream of 1 GiB of zero bytes, about 6 MiB long: one zero, then matches of 258
// bytes at distance 1, in deflate's fixed Huffman code.
QByteArray gigabyteOfZeros()
{
    constexpr qint64 Total = qint64(1) << 30;
    BitWriter bits;
    bits.write(1, 1);        // last block
    bits.write(1, 2);        // fixed Huffman codes
    bits.writeCode(0x30, 8); // literal 0
    // The loop stops before a match would pass the total: 4,161,790 matches and the first literal
    // make 1,073,741,821 bytes, three short of 1 GiB.
    for (qint64 done = 1; done + 258 <= Total; done += 258) {
        // Symbols 280 to 287 have the 8-bit codes 0xC0 to 0xC7, so 285 is 0xC0 + 5. Neither this
        // length nor distance 1 takes extra bits, so a match costs 13 bits.
        bits.writeCode(0xC5, 8); // length 258 (symbol 285)
        bits.writeCode(0, 5);    // distance 1
    }
    bits.writeCode(0, 7); // end of block
    // Two bytes of zlib header go before the deflate data. The last four hold the place of the
    // Adler-32 sum, which is not worked out: both rows using this stream expect Damaged.
    return QByteArray("\x78\x01", 2) + bits.finish() + QByteArray(4, '\0');
}

// A small sound icon of two images, for breaking: 16 x 16 at 8 bits, 32 x 32 at 32 bits.
QByteArray twoImages()
{
    // The order matters to the truncation test, which expects the 16 x 16 image to become whole
    // while the 32 x 32 one after it is still cut.
    return IcoWriter::write({entry(pattern(16, 16, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, 5), 8),
                             entry(pattern(32, 32, {qRgba(1, 2, 3, 200), qRgb(4, 5, 6)}), 32)});
}

} // namespace

// Qt Test runs each private slot as a test, but a slot ending in _data fills the table for its
// namesake, which then runs once per row. A new broken file therefore needs just a new row.
class TestBadIcons : public QObject
{
    Q_OBJECT

private slots:
    void failsWithItsCode_data();
    void failsWithItsCode();
    void truncatedAtEveryByte();
};

void TestBadIcons::failsWithItsCode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("code");

    const QByteArray eight = icon(entry(pattern(16, 16, {qRgb(255, 0, 0), qRgb(0, 0, 255)}), 8));
    const QByteArray dib = icon(entry(pattern(16, 16, {qRgb(255, 0, 0), qRgb(0, 0, 255)}), 32));
    // The true length of the image in `eight`, so that size + 1 below reaches exactly one byte
    // past the end of the file.
    const auto size = quint32(eight.size() - ImageStart);
    constexpr qsizetype Size = FirstEntry + 8;
    constexpr qsizetype Offset = FirstEntry + 12;
    constexpr qsizetype Header = ImageStart;

    // NotIcon is for bytes that do not begin as an icon. Once the reserved word and the type are
    // right, later faults are Damaged, except for a count of 0.
    QTest::newRow("empty") << QByteArray() << NotIcon;
    QTest::newRow("text") << QByteArray("hello, world\n") << NotIcon;
    // A BMP file starts with the same two letters, so they alone must not turn text into a damaged
    // picture.
    QTest::newRow("text starting BM") << QByteArray("BMW owners' club minutes, 1998\n") << NotIcon;
    QTest::newRow("three bytes") << eight.left(3) << NotIcon;
    QTest::newRow("reserved not 0") << patched16(eight, 0, 1) << NotIcon;
    QTest::newRow("type 0") << patched16(eight, 2, 0) << NotIcon;
    QTest::newRow("type 3") << patched16(eight, 2, 3) << NotIcon;
    QTest::newRow("no images") << patched16(eight, 4, 0) << NotIcon;

    // Five bytes hold the reserved word and the type but half of the count, so this is already a
    // damaged icon, while three bytes are not an icon at all.
    QTest::newRow("header cut short") << eight.left(5) << Damaged;
    QTest::newRow("count beyond the file") << patched16(eight, 4, 1000) << Damaged;
    QTest::newRow("count 65535") << patched16(eight, 4, 0xFFFF) << Damaged;
    QTest::newRow("directory cut short") << eight.left(FirstEntry + 10) << Damaged;
    QTest::newRow("offset past the end")
        << patched32(eight, Offset, quint32(eight.size() + 10)) << Damaged;
    QTest::newRow("size past the end") << patched32(eight, Size, size + 1) << Damaged;
    QTest::newRow("size 4 GiB - 1") << patched32(eight, Size, 0xFFFFFFFF) << Damaged;
    // Byte 6 is where the directory entry itself begins, so the image would overlap the entry that
    // describes it.
    QTest::newRow("offset into the directory") << patched32(eight, Offset, 6) << Damaged;
    QTest::newRow("offset 0") << patched32(eight, Offset, 0) << Damaged;
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which in 32 bits becomes 16, an end that would seem to lie
    // inside the file.
    QTest::newRow("offset and size wrapping 32 bits")
        << patched32(patched32(eight, Offset, 0xFFFFFFF0), Size, 0x20) << Damaged;
    QTest::newRow("size 0") << patched32(eight, Size, 0) << Damaged;

    const QByteArray two = twoImages();
    // The second entry starts 16 bytes after the first, and an entry keeps its size at byte 8 and
    // its offset at byte 12.
    const quint32 secondOffset = u32At(two, FirstEntry + 16 + 12);
    QTest::newRow("images overlapping")
        << patched32(two, FirstEntry + 16 + 12, secondOffset - 8) << Damaged;
    // Both entries point at one sound image, so the sharing itself is what has to be refused.
    QTest::newRow("both entries on the same bytes")
        << patched32(patched32(two, FirstEntry + 16 + 12, u32At(two, Offset)), FirstEntry + 16 + 8,
                     u32At(two, Size))
        << Damaged;

    // These lie below, between and above the header sizes in use (12, 16, 40, 52, 56, 64, 108 and
    // 124), so a test for a range of sizes would let some of them through.
    for (const quint32 headerSize : {0u, 11u, 20u, 41u, 60u, 0xFFFFFFFFu})
        QTest::addRow("header size %u", headerSize)
            << patched32(eight, Header, headerSize) << Damaged;
    // 108 is a known header size, but the image has just 60 bytes to hold it.
    QTest::newRow("header longer than the image")
        << withImageSize(patched32(eight, Header, 108), 60) << Damaged;
    for (const quint16 depth : {0, 2, 3, 7, 31, 64, 0xFFFF})
        QTest::addRow("depth %d", depth) << patched16(eight, Header + DibDepth, depth) << Damaged;
    // JPEG, PNG, values nobody defined; then compressions the depth cannot have.
    for (const quint32 compression : {4u, 5u, 7u, 0xFFFFFFFFu})
        QTest::addRow("compression %u", compression)
            << patched32(eight, Header + DibCompression, compression) << Damaged;
    QTest::newRow("RLE4 at 8 bits") << patched32(eight, Header + DibCompression, 2) << Damaged;
    QTest::newRow("bit fields at 8 bits")
        << patched32(eight, Header + DibCompression, 3) << Damaged;
    QTest::newRow("alpha bit fields at 8 bits")
        << patched32(eight, Header + DibCompression, 6) << Damaged;

    // 1025 is one more than the largest side, 1024. INT_MIN has no positive counterpart in 32
    // bits, so negating it would overflow.
    for (const qint32 width : {0, -1, -16, INT_MIN, 1025, INT_MAX})
        QTest::addRow("width %d", width)
            << patched32(eight, Header + DibWidth, quint32(width)) << Damaged;
    // An icon's height counts the colour rows and the AND mask's rows together. So 1 halves to no
    // rows, 2 * 1025 is an image 1025 high, and -32 would be 16 rows stored top-down.
    for (const qint32 height : {0, 1, -32, INT_MIN, 2 * 1025, INT_MAX})
        QTest::addRow("height %d", height)
            << patched32(eight, Header + DibHeight, quint32(height)) << Damaged;
    // Both sides are within the limit, but 1024 x 1024 pixels of 32 bits need 4 MiB and the image
    // holds 16 x 16 of them.
    QTest::newRow("width and height huge, data small")
        << patched32(patched32(dib, Header + DibWidth, 1024), Header + DibHeight, 2048) << Damaged;

    // Four times these wraps in 32 bits to a table that would seem to fit.
    for (const quint32 colours : {0x40000000u, 0x40000001u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        QTest::addRow("colours used 0x%x", colours)
            << patched32(eight, Header + DibColoursUsed, colours) << Damaged;

    // Above 8 bits, colours used counts an optional palette before the pixels (see
    // tst_bitmapforms); one the image holds is taken to be there.
    constexpr quint32 DibMaskWords = 16 * 4 / 4;
    // The mask has 16 rows of 4 bytes, the size of 16 colours. A palette of 16 pushes the pixels
    // on by 64 bytes, so they end exactly where the image does and nothing is left for a mask.
    QTest::newRow("32 bits, colours used where the AND mask was: no mask, not a failure")
        << patched32(dib, Header + DibColoursUsed, DibMaskWords) << 0;

    IcoWriter::Entry fields = entry(pattern(16, 16, {qRgb(1, 2, 3)}), 32);
    fields.bitfields = true;
    fields.headerSize = 108;
    // A 108-byte header holds the masks itself, so the patch lands inside it. 0x00FF00FF has two
    // separate runs of set bits, which no single channel can have.
    QTest::newRow("bit field mask not contiguous")
        << patched32(icon(fields), Header + DibMasks, 0x00FF00FF) << Damaged;
    fields.headerSize = 40;
    // After a 40-byte header the three masks reach to byte 52; 44 bytes hold just the first.
    QTest::newRow("bit field masks cut short") << withImageSize(icon(fields), 44) << Damaged;

    // Without an AND mask the image ends with its pixels, so taking one byte off cuts the pixels
    // and not the mask.
    const QByteArray noMask = icon(entry(pattern(16, 16, {qRgb(255, 0, 0)}), 24, false));
    QTest::newRow("pixels cut short")
        << withImageSize(noMask, noMask.size() - ImageStart - 1) << Damaged;
    // The table should have 256 colours of four bytes; this leaves room for 255.
    QTest::newRow("colour table cut short") << withImageSize(eight, 40 + 255 * 4) << Damaged;
    // With one colour used, the pixels start right after that colour, so the bytes of the old
    // table are read as indexes, many of them above 0.
    QTest::newRow("index beyond the colour table: black, not a failure")
        << patched32(eight, Header + DibColoursUsed, 1) << 0;

    const QByteArray pngStream =
        IcoWriter::imageFile(pattern(32, 32, {qRgb(9, 8, 7), qRgba(1, 2, 3, 4)}), "PNG");
    // Keeps the directory of `eight`, puts the stream in place of its image and corrects the size,
    // so that whatever is wrong lies in the PNG and not in the entry.
    const auto inIcon = [&eight](const QByteArray &stream) -> QByteArray {
        return patched32(eight.left(ImageStart), Size, quint32(stream.size())) + stream;
    };
    // Twenty bytes end inside the header chunk: 8 of signature, 8 of length and type, and 4 of its
    // data.
    QTest::newRow("PNG header cut short") << inIcon(pngStream.left(20)) << Damaged;
    QTest::newRow("PNG stream cut short")
        << inIcon(pngStream.left(pngStream.size() / 2)) << Damaged;
    QByteArray corrupt = pngStream;
    // The chunk's data follows its type. Its first two bytes are the zlib header and are left
    // alone, so the ten inverted bytes damage the compressed data behind it.
    const qsizetype imageData = corrupt.indexOf("IDAT") + 4;
    for (qsizetype i = imageData + 2; i < imageData + 12; ++i)
        corrupt[i] = char(~corrupt[i]);
    QTest::newRow("PNG stream corrupt") << inIcon(corrupt) << Damaged;
    QTest::newRow("PNG 100000 x 100000") << inIcon(png(pngHeader(100000, 100000), "x")) << Damaged;
    QTest::newRow("PNG 0 x 0") << inIcon(png(pngHeader(0, 0), "x")) << Damaged;
    QTest::newRow("PNG 16-bit palette") << inIcon(png(pngHeader(4, 4, 16, 3), "x")) << Damaged;
    QTest::newRow("PNG colour type 5") << inIcon(png(pngHeader(4, 4, 8, 5), "x")) << Damaged;
    QTest::newRow("PNG without its header") << inIcon(png({}, "x")) << Damaged;
    const QByteArray bomb = gigabyteOfZeros();
    // At four bytes a pixel this is 2^30 bytes of picture, so the header asks for about as much as
    // the stream gives.
    QTest::newRow("PNG 16384 x 16384 of a gigabyte")
        << inIcon(png(pngHeader(16384, 16384, 8, 6), bomb)) << Damaged;
    // Here the header asks for 1024 rows of 1025 bytes, about 1 MiB, and the stream runs on for a
    // gigabyte.
    QTest::newRow("PNG inflating to a gigabyte beyond its size")
        << inIcon(png(pngHeader(1024, 1024), bomb)) << Damaged;

    // 2 x 2 grey, 8 bits: rows of a filter byte and two pixels.
    const auto zlib = [](const QByteArray &rows) { return qCompress(rows).mid(4); };
    // The length is given because the bytes include zeros, which would otherwise end the string.
    const QByteArray greyRows("\0\x10\x20\0\x30\x40", 6);
    // A capital first letter marks a PNG chunk as critical, so a reader that does not know it may
    // not skip it.
    QTest::newRow("PNG chunk of an unknown critical kind")
        << inIcon(PngSignature + pngHeader(2, 2) + pngChunk("CRIT", "x") +
                  pngChunk("IDAT", zlib(greyRows)) + pngChunk("IEND", {}))
        << Damaged;
    // The small first letter would let an unknown chunk be skipped; it is the digits that make
    // this type invalid.
    QTest::newRow("PNG chunk type not letters")
        << inIcon(PngSignature + pngHeader(2, 2) + pngChunk("a1b2", "x") +
                  pngChunk("IDAT", zlib(greyRows)) + pngChunk("IEND", {}))
        << Damaged;
    QByteArray wrongCrc = png(pngHeader(2, 2), zlib(greyRows));
    // IEND is found by its type, and its length field is the four bytes before that. The byte
    // ahead of the length is the last of the image data's CRC.
    const qsizetype iend = wrongCrc.indexOf("IEND") - 4;
    wrongCrc[iend - 1] = char(wrongCrc[iend - 1] ^ 1); // the image data's CRC
    QTest::newRow("PNG image data with a wrong CRC") << inIcon(wrongCrc) << Damaged;
    QTest::newRow("PNG row filter 5")
        << inIcon(png(pngHeader(2, 2), zlib(QByteArray("\x05\x10\x20\0\x30\x40", 6)))) << Damaged;
    // Three bytes are one row of the two; the next row but one gives twelve where six are due.
    QTest::newRow("PNG image data short of its rows")
        << inIcon(png(pngHeader(2, 2), zlib(greyRows.left(3)))) << Damaged;
    QTest::newRow("PNG image data longer than its rows")
        << inIcon(png(pngHeader(2, 2), zlib(greyRows + greyRows))) << Damaged;
    // The six zeros are good rows, with filter 0 and index 0, so just the missing palette is at
    // fault.
    QTest::newRow("PNG palette image without its palette")
        << inIcon(png(pngHeader(2, 2, 8, 3), zlib(QByteArray(6, '\0')))) << Damaged;
    // A palette has three bytes a colour, and four is not a multiple of three.
    QTest::newRow("PNG palette of a wrong size")
        << inIcon(PngSignature + pngHeader(2, 2, 8, 3) + pngChunk("PLTE", "abcd") +
                  pngChunk("IDAT", zlib(QByteArray(6, '\0'))) + pngChunk("IEND", {}))
        << Damaged;
    QTest::newRow("PNG without image data")
        << inIcon(PngSignature + pngHeader(2, 2) + pngChunk("IEND", {})) << Damaged;
    // Image data in chunks of one byte each: joined as the chunks come, and the stream's checksum
    // tells whether they were joined whole and in order.
    const auto inTinyChunks = [](const QByteArray &stream) {
        QByteArray chunks;
        for (const char byte : stream)
            chunks += pngChunk("IDAT", QByteArray(1, byte));
        return chunks;
    };
    const QByteArray greyStream = zlib(greyRows);
    QTest::newRow("PNG image data in one-byte chunks")
        << inIcon(PngSignature + pngHeader(2, 2) + inTinyChunks(greyStream) + pngChunk("IEND", {}))
        << 0;
    // The byte left out is the last of the stream's checksum, so the pixels are all there and the
    // image must still be refused.
    QTest::newRow("PNG image data in one-byte chunks, the last missing")
        << inIcon(PngSignature + pngHeader(2, 2) + inTinyChunks(greyStream.chopped(1)) +
                  pngChunk("IEND", {}))
        << Damaged;

    // From here some files are bare PNG or BMP files with no icon directory around them, and they
    // answer with the same codes.
    QTest::newRow("PNG file cut short") << pngStream.left(pngStream.size() / 2) << Damaged;
    QTest::newRow("PNG file 100000 x 100000") << png(pngHeader(100000, 100000), "x") << Damaged;
    const QByteArray bmp = IcoWriter::imageFile(
        pattern(16, 16, {qRgb(255, 0, 0), qRgb(0, 9, 0)}).convertToFormat(QImage::Format_RGB32),
        "BMP");
    QTest::newRow("BMP file cut short") << bmp.left(bmp.size() - 1) << Damaged;
    // A BMP file has 14 bytes before its bitmap header, so header fields are found 14 further on.
    // The file's own pixel offset is at byte 10.
    QTest::newRow("BMP file of height INT_MIN")
        << patched32(bmp, 14 + DibHeight, quint32(INT_MIN)) << Damaged;
    QTest::newRow("BMP file of 24 bits run-length encoded")
        << patched32(bmp, 14 + DibCompression, 1) << Damaged;
    QTest::newRow("BMP file with pixels past its end") << patched32(bmp, 10, 0xFFFFFFF0) << Damaged;

    // The older and rarer headers.
    const auto form = [](int bitsPerPixel, int headerSize) {
        IcoWriter::Entry e =
            entry(pattern(16, 16, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, 5), bitsPerPixel);
        e.headerSize = headerSize;
        return e;
    };
    const QByteArray core = icon(form(8, 12));
    // The 12-byte header stores width, height and depth as 16-bit fields at 4, 6 and 10, hence
    // patched16 here.
    QTest::newRow("core header, width 0") << patched16(core, Header + 4, 0) << Damaged;
    QTest::newRow("core header, width 65535") << patched16(core, Header + 4, 0xFFFF) << Damaged;
    QTest::newRow("core header, height 2 x 1025")
        << patched16(core, Header + 6, 2 * 1025) << Damaged;
    QTest::newRow("core header, depth 16 bits wide")
        << patched16(core, Header + 10, 0xFFFF) << Damaged;
    // Core colours take three bytes each, so this is one colour short of 256. The next row keeps
    // the whole table but 15 of the 16 pixel rows.
    QTest::newRow("core header, colour table cut short")
        << withImageSize(core, 12 + 255 * 3) << Damaged;
    QTest::newRow("core header, pixels cut short")
        << withImageSize(core, 12 + 256 * 3 + 16 * 15) << Damaged;
    QTest::newRow("16-byte header in 15 bytes") << withImageSize(icon(form(8, 16)), 15) << Damaged;
    const QByteArray os2 = icon(form(8, 64));
    // In this header 3 stands for Huffman coding, while in the 40-byte header it stands for bit
    // fields.
    QTest::newRow("64-byte header, Huffman coding")
        << patched32(os2, Header + DibCompression, 3) << Damaged;
    QTest::newRow("64-byte header, RLE24") << patched32(os2, Header + DibCompression, 4) << Damaged;
    QTest::newRow("64-byte header in 60 bytes") << withImageSize(os2, 60) << Damaged;

    IcoWriter::Entry alphaFields = form(32, 40);
    alphaFields.bitfields = true;
    alphaFields.alphaBitfields = true;
    // Header and three colour masks fill 40 + 12 = 52 bytes, so the alpha mask, due at 52, is
    // missing altogether.
    QTest::newRow("alpha bit fields, alpha mask cut short")
        << withImageSize(icon(alphaFields), 52) << Damaged;
    QTest::newRow("alpha bit fields, alpha mask not contiguous")
        << patched32(icon(alphaFields), Header + 52, 0xF0F00000) << Damaged;
    // A 52-byte header already contains the colour masks, so the alpha mask alone follows it, at
    // bytes 52 to 55; a cut at 54 leaves half of it.
    alphaFields.headerSize = 52;
    QTest::newRow("alpha bit fields after a 52-byte header, cut short")
        << withImageSize(icon(alphaFields), 54) << Damaged;

    // Run-length streams: a stream with no room for one escape is damaged; any other, however
    // hostile, is an image with what it holds.
    IcoWriter::Entry runs = form(8, 40);
    runs.runLength = true;
    const QByteArray rle8 = icon(runs);
    // Where the header states the length of the compressed pixels. As the rows below show, 0 or a
    // length beyond the data is tolerated, while 1 is too short for an escape.
    constexpr qsizetype StreamSize = Header + 20;
    constexpr qsizetype Rle8Pixels = 40 + 256 * 4;
    QTest::newRow("RLE8 stream missing") << withImageSize(rle8, Rle8Pixels) << Damaged;
    QTest::newRow("RLE8 stream of one byte") << withImageSize(rle8, Rle8Pixels + 1) << Damaged;
    QTest::newRow("RLE8 stream said to be one byte long")
        << patched32(rle8, StreamSize, 1) << Damaged;
    QTest::newRow("RLE8 stream said to be 4 GiB long")
        << patched32(rle8, StreamSize, 0xFFFFFFFF) << 0;
    QTest::newRow("RLE8 stream said to be 0 bytes long") << patched32(rle8, StreamSize, 0) << 0;
    // Two bytes are one whole escape, the least that counts as a stream.
    QTest::newRow("RLE8 stream cut short after two bytes")
        << withImageSize(rle8, Rle8Pixels + 2) << 0;
    QTest::newRow("RLE8 1024 x 1024 from a stream of 16 x 16")
        << patched32(patched32(rle8, Header + DibWidth, 1024), Header + DibHeight, 2048) << 0;
    QTest::newRow("RLE8 pixels read as RLE4")
        << patched16(patched32(rle8, Header + DibCompression, 2), Header + DibDepth, 4) << 0;
    QTest::newRow("RLE8 at 4 bits")
        << patched32(icon(form(4, 40)), Header + DibCompression, 1) << Damaged;
    QTest::newRow("RLE8 at 1 bit")
        << patched32(icon(form(1, 40)), Header + DibCompression, 1) << Damaged;
    QTest::newRow("RLE4 at 32 bits")
        << patched32(icon(form(32, 40)), Header + DibCompression, 2) << Damaged;
    const QByteArray garbage = [] {
        QByteArray bytes;
        // A fixed formula, so a failure can be repeated. Every fifth byte is 0, at even and odd
        // places alike, so zeros turn up as counts, which start escapes, as well as values: the
        // bytes begin 0, 158, 53.
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 151 + 7) % 256 * (i % 5 != 0)));
        return bytes;
    }();
    for (const int depth : {8, 4}) {
        IcoWriter::Entry noise = form(depth, 40);
        noise.runLength = true;
        noise.pixels = garbage;
        QTest::addRow("RLE%d stream of noise", depth) << icon(noise) << 0;
    }

    // A BMP file has no AND mask, so the entry is written without one and the file ends with the
    // stream.
    runs.mask = false;
    const QByteArray rleFile = IcoWriter::bitmapFile(runs);
    // Run-length rows can be stored just bottom-up, so this is refused although its stream is
    // whole.
    QTest::newRow("BMP file, RLE8 rows top-down") << IcoWriter::bitmapFile(runs, true) << Damaged;
    QTest::newRow("BMP file, RLE8 stream missing") << rleFile.left(14 + Rle8Pixels) << Damaged;
    QTest::newRow("BMP file, RLE8 pixels past its end")
        << patched32(rleFile, 10, 0xFFFFFFF0) << Damaged;
    // The cut falls halfway between the start of the stream and the end of the file, which leaves
    // room for many escapes.
    QTest::newRow("BMP file, RLE8 cut short: what it holds")
        << rleFile.left((14 + Rle8Pixels + rleFile.size()) / 2) << 0;
    QTest::newRow("BMP file, 16-byte header cut short")
        << IcoWriter::bitmapFile(form(24, 16)).left(14 + 15) << Damaged;
}

// Decodes the file twice over: as a single picture, whose image must be null exactly when the code
// is not 0, and then through each image its directory lists.
void TestBadIcons::failsWithItsCode()
{
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    const Picture picture = forCell(file);
    QCOMPARE(picture.errorNumber(), code);
    QCOMPARE(picture.image.isNull(), code != 0);
    const IconBytes icons(file);
    for (std::size_t i = 0; i < icons.file.imageCount(); ++i) {
        const Picture decoded = icons.file.decodeImage(i);
        // An image may decode even when the file as a whole is refused, but if it fails, Damaged
        // is the one code allowed. With no images listed the loop checks nothing.
        QVERIFY(decoded.isValid() || decoded.errorNumber() == Damaged);
    }
}

// Cut short anywhere, an image whose bytes are gone is damaged, every image before it still
// decodes, and the file shows as long as one image is whole.
void TestBadIcons::truncatedAtEveryByte()
{
    const QByteArray whole = twoImages();
    const IconBytes full(whole);
    const QImage images[2] = {imageOf(full.file.decodeImage(0)), imageOf(full.file.decodeImage(1))};
    // The first image ends at its offset plus its size; the second is the last thing in the file.
    const qsizetype ends[2] = {
        qsizetype(u32At(whole, FirstEntry + 12) + u32At(whole, FirstEntry + 8)), whole.size()};
    // The full length is left out, so the second image is damaged at each length tried, while the
    // first is whole from ends[0] on.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const QByteArray file = whole.left(length);
        const IconBytes icons(file);
        // The directory is 6 bytes and two entries of 16, 38 in all. Below that the file lists no
        // usable images: under 4 bytes it is not an icon, and from 4 to 37 it is a damaged one.
        const bool directoryWhole = length >= 6 + 2 * 16;
        QCOMPARE(icons.file.isValid(), directoryWhole);
        if (!directoryWhole) {
            QCOMPARE(forCell(file).errorNumber(), length < 4 ? NotIcon : Damaged);
            continue;
        }
        for (qsizetype i = 0; i < 2; ++i) {
            const Picture decoded = icons.file.decodeImage(i);
            if (length >= ends[i])
                QCOMPARE(imageOf(decoded), images[i]);
            else
                QCOMPARE(decoded.errorNumber(), Damaged);
        }
        const Picture picture = forCell(file);
        // One whole image is enough for the file to show, so the error goes away at ends[0] though
        // the second image is still cut.
        QCOMPARE(picture.errorNumber(), length >= ends[0] ? 0 : Damaged);
    }
}

// The class is defined in this source file, so the code moc generates for it has to be included
// after it.
QTEST_MAIN(TestBadIcons)
#include "tst_badicons.moc"
