/*
 * Checks how the bytes of icons, cursors, PNGs and BMPs turn into pixels, and how one image is
 * picked out of several. The helpers build each input in memory, either whole through IcoWriter
 * and the PNG builders or by patching bytes at known offsets of a file already built, and the
 * expected picture is worked out apart from the decoder. A patch that changes the length of the
 * image data must also correct the byte count in the directory. Decoding runs through IconBytes
 * and decodeImage(), and the choice of an image through forCell(). The results are compared pixel
 * by pixel, or by size and depth where only the choice matters.
 */
#include "icofixtures.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace IcoFixtures;

namespace {

using Masks = std::array<quint32, 4>; // red, green, blue, alpha

// The bits the encoder keeps of a channel, widened back by repeating them: exactly the
// values 5- and 6-bit channels can hold.
int widened(int value, int bits)
{
    // For 200 and 5 bits, kept is 25, and 25 << 3 | 25 >> 2 gives 206; with 6 bits it is 50 and
    // gives 203. The second shift is 2 * bits - 8, so fewer than 4 bits would make it negative.
    const int kept = value >> (8 - bits);
    return (kept << (8 - bits)) | (kept >> (2 * bits - 8));
}

// Colours that an image of the given depth can store without loss, so that a decoded picture can
// be compared exactly with its source. Only 16 bits looks at fiveSixFive, which gives green its
// sixth bit; the other depths ignore it.
QList<QRgb> coloursFor(int bitsPerPixel, bool fiveSixFive)
{
    QList<QRgb> colours;
    switch (bitsPerPixel) {
    case 1:
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case 4:
        return IcoWriter::standardPalette16();
    case 8:
        // Red counts up with i, so the 200 colours all differ and still fit the 256 entries of an
        // 8-bit colour table, with some left over.
        for (int i = 0; i < 200; ++i)
            colours.append(qRgb(i, 255 - i, (i * 37) & 0xFF));
        return colours;
    case 16:
        // The product binds tighter than &, so each channel is (i * step) & 0xFF: a walk through
        // the range that wraps, for instance 7 * 41 = 287, which becomes 31 before it is widened.
        for (int i = 0; i < 60; ++i) {
            colours.append(qRgb(widened(i * 41 & 0xFF, 5),
                                widened(i * 23 & 0xFF, fiveSixFive ? 6 : 5),
                                widened(i * 67 & 0xFF, 5)));
        }
        return colours;
    case 24:
        for (int i = 0; i < 60; ++i)
            colours.append(qRgb(i * 41 & 0xFF, i * 23 & 0xFF, i * 67 & 0xFF));
        return colours;
    default:
        // Alpha is 255 for every fourth colour and i * 13 % 256 for the rest. That is never 0 for
        // these i, so each colour stays at least faintly visible and its red, green and blue still
        // count.
        for (int i = 0; i < 60; ++i)
            colours.append(qRgba(i * 41 & 0xFF, i * 23 & 0xFF, i * 67 & 0xFF,
                                 i % 4 == 0 ? 255 : i * 13 % 256));
        return colours;
    }
}

// A 16-bit sample as 8 bits: the nearest value of the smaller range.
int eightBits(int sample)
{
    // 65535 / 255 is 257, so this rounds sample / 257. 0x00FF gives 1 here, where keeping just the
    // top byte would give 0.
    return qRound(sample * 255.0 / 65535.0);
}

// A 16-bit sample of channel `c` at x, y, at every distance from the 8-bit values in turn.
int sample16(int x, int y, int c)
{
    // The steps are large and odd, so neighbouring pixels and channels land far apart, and the
    // mask wraps the sum into 16 bits. Pixel 4, 0 of channel 0 is 80044, which wraps to 14508.
    return (x * 20011 + y * 7919 + c * 30011) & 0xFFFF;
}

// The samples of one pixel, as an image stores them.
using Samples = std::function<QList<int>(int x, int y)>;

// An image of Qt's 8- or 16-bit grey or 16-bit RGBA format holding `samples(x, y)`, and the
// pixels it shows.
std::pair<QImage, QImage> storedAndShown(QImage::Format format, QSize size, const Samples &samples)
{
    // Both images are filled from one call of samples() per pixel: stored keeps the raw samples in
    // the layout of the format, shown keeps what a decoder should make of them. samples() must
    // return one value for the grey formats and four for RGBA, since the code below indexes the
    // list without checking.
    QImage stored(size, format);
    QImage shown(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QList<int> sample = samples(x, y);
            QList<int> value = sample;
            // Samples of the 8-bit format are in the final range already; scaling them as 16-bit
            // values would turn nearly all of them into 0.
            if (format != QImage::Format_Grayscale8)
                std::transform(value.begin(), value.end(), value.begin(), eightBits);
            switch (format) {
            case QImage::Format_Grayscale8:
                stored.scanLine(y)[x] = uchar(sample[0]);
                break;
            case QImage::Format_Grayscale16:
                reinterpret_cast<quint16 *>(stored.scanLine(y))[x] = quint16(sample[0]);
                break;
            default:
                reinterpret_cast<QRgba64 *>(stored.scanLine(y))[x] = QRgba64::fromRgba64(
                    quint16(sample[0]), quint16(sample[1]), quint16(sample[2]), quint16(sample[3]));
            }
            // The number of samples tells grey from colour: a single value is repeated in all
            // three channels and is opaque.
            shown.setPixel(x, y,
                           value.size() == 1 ? qRgb(value[0], value[0], value[0])
                                             : qRgba(value[0], value[1], value[2], value[3]));
        }
    }
    return {stored, shown};
}

// An indexed image of `colours`, index by index as pattern() lays them out.
QImage indexedPattern(QImage::Format format, QSize size, const QList<QRgb> &colours)
{
    QImage image(size, format);
    // On an indexed image setPixel() takes an index, not a colour, and Qt rejects one beyond the
    // table, so the table has to be set before the loop.
    image.setColorTable(colours);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, uint(3 * x + 7 * y) % uint(colours.size()));
    }
    return image;
}

// Decodes one image of a file in a single step. A failure is printed and not returned: the caller
// gets the null image that imageOf() makes of a damaged Picture, so its own comparison fails with
// the reason already in the log.
QImage decodedImage(const QByteArray &file, qsizetype index = 0)
{
    const Picture decoded = IconBytes(file).file.decodeImage(index);
    if (!decoded.isValid())
        qWarning("%s", decoded.errorText.c_str());
    return imageOf(decoded);
}

// One 1 x 1 image of the given depth with its pixel bits replaced by `pixel`.
QByteArray onePixel(int bitsPerPixel, bool bitfields, int headerSize, quint32 pixel,
                    const Masks &masks = {})
{
    // The colour here is only a placeholder. The encoder lays out the file for one pixel, and the
    // masks and pixel bits are then overwritten in place, which allows values that the encoder
    // would not write itself.
    IcoWriter::Entry e = entry(filled(1, 1, qRgb(1, 2, 3)), bitsPerPixel);
    e.bitfields = bitfields;
    e.headerSize = headerSize;
    QByteArray file = icon(e);
    if (bitfields) {
        // A 40-byte header is followed by three masks, while the longer headers contain four,
        // including alpha. Both start at the same offset. With 40 bytes masks[3] is never written,
        // as the pixel data begins there.
        for (int i = 0; i < (headerSize == 40 ? 3 : 4); ++i)
            putU32(file, ImageStart + DibMasks + 4 * i, masks[size_t(i)]);
    }
    // The three masks after a 40-byte header push the pixel back by 12 bytes, to ImageStart + 52.
    // The longer headers include their masks in headerSize, so nothing is added for them.
    const qsizetype pixels = ImageStart + headerSize + (bitfields && headerSize == 40 ? 12 : 0);
    if (bitsPerPixel == 16)
        putU16(file, pixels, quint16(pixel));
    else
        putU32(file, pixels, pixel);
    return file;
}

// A single-image icon around any image data, such as a PNG stream an encoder other than ours
// wrote.
QByteArray iconHolding(const QByteArray &imageData)
{
    // Keeps the directory of a 1 x 1 icon, cuts off its image and appends the given one. Only the
    // byte count in the entry is corrected, so the directory still describes a 1 x 1 image and the
    // real size can come only from the data itself.
    QByteArray file = icon(pngEntry(filled(1, 1, qRgb(0, 0, 0))));
    file.truncate(ImageStart);
    putU32(file, FirstEntry + 8, quint32(imageData.size()));
    return file + imageData;
}

// Sets every alpha byte of a 32-bit image's pixels to `alpha`.
QByteArray withAlpha(QByteArray file, int width, int height, uchar alpha)
{
    // Counts on a 40-byte header without masks. Rows of 32-bit pixels need no padding, so the
    // pixels form one run of 4-byte groups with alpha as the last byte of each. The order of the
    // rows does not matter, as all get the same value.
    for (qsizetype i = 0; i < qsizetype(width) * height; ++i)
        file[ImageStart + 40 + 4 * i + 3] = char(alpha);
    return file;
}

// One square entry for each pair of side length and bit depth, in the given order, which is also
// the order of the image indexes in the file.
QList<IcoWriter::Entry> squares(const QList<std::pair<int, int>> &sizeAndDepth)
{
    QList<IcoWriter::Entry> entries;
    for (const auto &[size, depth] : sizeAndDepth) {
        IcoWriter::Entry e = entry(pattern(size, size, coloursFor(depth, false)), depth);
        // At 4 bits the pattern is drawn in the standard palette's colours, so the entry is given
        // the same palette.
        if (depth == 4)
            e.palette = IcoWriter::standardPalette16();
        entries.append(e);
    }
    return entries;
}

// A PNG image's rows before compression, each with filter byte 0, in the seven passes of Adam7
// when interlaced; samples are packed most significant bit first, 16-bit ones big-endian.
QByteArray pngRows(QSize size, int depth, bool interlaced, const Samples &samples)
{
    // The first column and row of a pass, and the steps to its next ones.
    struct Pass
    {
        int x, y, dx, dy;
    };
    const QList<Pass> passes =
        interlaced ? QList<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : QList<Pass>{{0, 0, 1, 1}};
    QByteArray rows;
    for (const Pass &pass : passes) {
        for (int y = pass.y; y < size.height(); y += pass.dy) {
            // A pass that starts right of the image holds no pixels and must leave no filter bytes
            // either, or all later rows would shift. A pass that starts below the image needs no
            // such check, because its row loop never runs: in a 5 x 4 image the third pass starts
            // at row 4.
            if (pass.x >= size.width())
                break;
            rows += '\0';
            // Declared inside the row loop, so every row starts on a fresh byte, as PNG requires.
            // bits collects samples from the right and used counts those not yet written; bits
            // already written stay in the upper part and fall away when a value is cut down to
            // char.
            quint32 bits = 0;
            int used = 0;
            for (int x = pass.x; x < size.width(); x += pass.dx) {
                // At depth 2 the samples 1, 2, 3, 0 build up 01101100, and the byte 0x6C goes out
                // when used reaches 8. At depth 16 the inner loop runs twice for one sample, first
                // with a shift of 8 and then of 0, which puts the high byte first.
                for (const int sample : samples(x, y)) {
                    bits = bits << depth | quint32(sample);
                    for (used += depth; used >= 8; used -= 8)
                        rows += char(bits >> (used - 8));
                }
            }
            // Moves the leftover bits to the top of a last byte and pads it with zeros. A row of
            // nine 2-bit samples is 18 bits: two full bytes, then 2 bits shifted up by 6.
            if (used > 0)
                rows += char(bits << (8 - used));
        }
    }
    return rows;
}

// Assembles a PNG from raw samples, for forms that the tests cannot get from Qt's writer.
// chunksBeforeData goes in unchanged between the header and IDAT, which is where PLTE and tRNS
// have to stand, in that order.
QByteArray pngOf(QSize size, int depth, int colourType, bool interlaced, const Samples &samples,
                 const QByteArray &chunksBeforeData = {})
{
    // qCompress() puts a 4-byte length in front of the zlib stream. It is no part of a PNG, so it
    // is cut off.
    const QByteArray zlib = qCompress(pngRows(size, depth, interlaced, samples)).mid(4);
    return PngSignature +
           pngHeader(size.width(), size.height(), char(depth), char(colourType), interlaced) +
           chunksBeforeData + pngChunk("IDAT", zlib) + pngChunk("IEND", {});
}

// Computes an expected picture straight from coordinates, without any of the encoding steps. It
// overloads the imageOf() that takes a decoded Picture.
QImage imageOf(QSize size, const std::function<QRgb(int x, int y)> &pixel)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, pixel(x, y));
    }
    return image;
}

// The row filters a PNG stream's rows use.
QSet<int> filtersUsed(const QByteArray &png, int rows, int rowBytes)
{
    QByteArray zlib;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, hence the step of 12 + length. The data of all IDAT chunks is joined before
    // unpacking, since one zlib stream may be split over several.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        if (png.mid(at + 4, 4) == "IDAT")
            zlib += png.mid(at + 8, length);
        at += 12 + length;
    }
    // qUncompress() expects the unpacked length as a big-endian prefix, the very bytes that
    // pngOf() cuts off. For rows without interlacing that length is one filter byte plus rowBytes
    // for each row.
    const QByteArray raw = qUncompress(bigEndian(quint32(rows * (1 + rowBytes))) + zlib);
    QSet<int> filters;
    // Steps from one row's filter byte to the next. A wrong rowBytes would collect pixel data as
    // if it were filter numbers.
    for (qsizetype at = 0; at < raw.size(); at += 1 + rowBytes)
        filters.insert(raw[at]);
    return filters;
}

// Serves a file from memory and keeps the ranges read.
class RecordingSource final : public ByteSource
{
public:
    explicit RecordingSource(const QByteArray &data)
        : m_data(data)
        , m_memory(byteView(m_data))
    {
    }

    std::uint64_t size() const override { return m_memory.size(); }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override
    {
        // Noted before the read is made, so a read that fails is kept as well.
        reads.append({offset, count});
        return m_memory.read(offset, count);
    }

    QList<std::pair<quint64, quint64>> reads; // offset and count

private:
    // Must be declared before m_memory: members are initialised in the order of declaration, and
    // m_memory is built from the bytes of m_data.
    QByteArray m_data;
    MemorySource m_memory;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not run by itself:
// it fills the table for the slot named without that ending, which then runs once per row and
// fetches the columns by name. Column names and types in the two must therefore match exactly.
class TestIconDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryDepth_data();
    void decodesEveryDepth();
    void widensFiveBitChannelsByRepeatingBits_data();
    void widensFiveBitChannelsByRepeatingBits();
    void decodesAnyBitfields_data();
    void decodesAnyBitfields();
    void thirtyTwoBitsWithoutAlphaUseTheMask_data();
    void thirtyTwoBitsWithoutAlphaUseTheMask();
    void colourTableOfAnyLength_data();
    void colourTableOfAnyLength();
    void pngEntries_data();
    void pngEntries();
    void pngRowFilters();
    void handMadePngs_data();
    void handMadePngs();
    void plainPicturesUnderAnIconName_data();
    void plainPicturesUnderAnIconName();
    void cursorsShareTheContainer();
    void directoryFacts_data();
    void directoryFacts();
    void sharesPixelsWithTheWindows();
    void cellChoice_data();
    void cellChoice();
    void damagedChoiceGivesWayToASoundImage();
    void readsTheDirectoryThenOnlyTheImageTried();
};

void TestIconDecoder::decodesEveryDepth_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("bitfields");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<QSize>("size");

    // 19 x 13: rows that need padding, and bytes shared by pixels at every small depth; 33 x 17:
    // rows of several words at every depth, and odd padding.
    const QSize small(19, 13);
    // At 1 bit a row of 19 pixels fills one 4-byte word and a row of 33 needs two. At 24 bits they
    // take 57 and 99 bytes and are padded to 60 and 100.
    for (const QSize size : {small, QSize(33, 17)}) {
        for (const int depth : {1, 4, 8, 16, 24, 32}) {
            for (const bool mask : {true, false}) {
                QTest::addRow("%d bits%s, %d x %d", depth, mask ? "" : ", no mask", size.width(),
                              size.height())
                    << depth << mask << false << 40 << size;
            }
        }
    }
    // Bit fields exist for 16 and 32 bits alone. The three header lengths cover masks that follow
    // the header and masks that lie inside it.
    for (const int depth : {16, 32}) {
        for (const int headerSize : {40, 108, 124})
            QTest::addRow("%d bits, bit fields, %d-byte header", depth, headerSize)
                << depth << true << true << headerSize << small;
    }
    // A longer header without bit fields: the colour table at 8 bits, and the pixels at 24 and 32,
    // must be looked for after the header's stated length and not after a fixed 40 bytes.
    for (const int depth : {8, 24, 32})
        QTest::addRow("%d bits, 124-byte header", depth) << depth << true << false << 124 << small;
}

void TestIconDecoder::decodesEveryDepth()
{
    QFETCH(int, bitsPerPixel);
    QFETCH(bool, mask);
    QFETCH(bool, bitfields);
    QFETCH(int, headerSize);
    QFETCH(QSize, size);

    // The bitfields flag is passed on as fiveSixFive, because the encoder's 16-bit images with
    // masks give green 6 bits. Colours cut to 5 bits would leave that sixth bit untested.
    const QImage source =
        pattern(size.width(), size.height(), coloursFor(bitsPerPixel, bitfields), 5);
    IcoWriter::Entry e = entry(source, bitsPerPixel, mask);
    e.bitfields = bitfields;
    e.headerSize = headerSize;
    if (bitsPerPixel == 4)
        e.palette = IcoWriter::standardPalette16();

    const Picture decoded = IconBytes(icon(e)).file.decodeImage(0);
    QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
    QCOMPARE(imageOf(decoded).format(), QImage::Format_ARGB32);
    QCOMPARE(decoded.format.bitsPerPixel, bitsPerPixel);
    QCOMPARE(decoded.format.kind, ImageKind::Bitmap);
    // Without a mask, images below 32 bits are opaque: their transparent pixels show black.
    const QImage expected = mask || bitsPerPixel == 32 ? source : opaque(source);
    COMPARE_PIXELS(imageOf(decoded), expected);
}

// A 5-bit value v becomes v << 3 | v >> 2. 15 is 01111 and gives 01111011, or 0x7B; 16 is 10000
// and gives 10000100, or 0x84. Shifting alone would stop at 0xF8 for 31, so white would come out
// slightly grey.
void TestIconDecoder::widensFiveBitChannelsByRepeatingBits_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("widened");
    QTest::newRow("0") << 0 << 0x00;
    QTest::newRow("1") << 1 << 0x08;
    QTest::newRow("2") << 2 << 0x10;
    QTest::newRow("15") << 15 << 0x7B;
    QTest::newRow("16") << 16 << 0x84;
    QTest::newRow("30") << 30 << 0xF7;
    QTest::newRow("31") << 31 << 0xFF;
}

void TestIconDecoder::widensFiveBitChannelsByRepeatingBits()
{
    QFETCH(int, stored);
    QFETCH(int, widened);
    const auto value = quint32(stored);
    // Puts the same five bits into red, green and blue; 15 gives 0x3DEF. The top bit of the 16
    // belongs to no channel and stays 0, and the pixel must be opaque all the same.
    const QImage image = decodedImage(onePixel(16, false, 40, value << 10 | value << 5 | value));
    QCOMPARE(image.pixel(0, 0), qRgb(widened, widened, widened));
}

void TestIconDecoder::decodesAnyBitfields_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<Masks>("masks");
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<QRgb>("expected");

    // Red 0x3FF keeps its top 8 bits, 0xFF; green 0x200 gives 0x80; blue 1 is lost in the two bits
    // dropped. Alpha has only two bits, 10, which are repeated to 10101010, or 0xAA.
    QTest::newRow("10-10-10-2, wide channels keep their top bits")
        << 32 << 108 << Masks{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}
        << quint32(0x3FFu << 20 | 0x200u << 10 | 0x001u | 2u << 30)
        << qRgba(0xFF, 0x80, 0x00, 0xAA);
    // The red mask picks the lowest byte, 0x33, and the blue mask the third, 0x11, so channels
    // must follow the masks and not their usual places.
    QTest::newRow("red and blue swapped")
        << 32 << 124 << Masks{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000} << quint32(0x80112233)
        << qRgba(0x33, 0x22, 0x11, 0x80);
    QTest::newRow("no alpha mask: opaque where the AND mask is clear")
        << 32 << 108 << Masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0} << quint32(0x00123456)
        << qRgb(0x12, 0x34, 0x56);
    // These are the masks of the row above, but a 40-byte header has no room for an alpha mask.
    // The top byte, 0x40, then counts as alpha, whereas the longer header states outright that
    // there is none.
    QTest::newRow("40-byte header: alpha in the top byte")
        << 32 << 40 << Masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0} << quint32(0x40123456)
        << qRgba(0x12, 0x34, 0x56, 0x40);
    // Each 4-bit digit of 0x8F3C is doubled: alpha 8 gives 0x88, red F gives 0xFF, green 3 gives
    // 0x33 and blue C gives 0xCC.
    QTest::newRow("4-4-4-4") << 16 << 108 << Masks{0x0F00, 0x00F0, 0x000F, 0xF000}
                             << quint32(0x8F3C) << qRgba(0xFF, 0x33, 0xCC, 0x88);
    // The lowest of the six green bits alone gives 1 << 2 | 1 >> 4, which is 4.
    QTest::newRow("5-6-5") << 16 << 40 << Masks{0xF800, 0x07E0, 0x001F, 0}
                           << quint32(31u << 11 | 1u << 5) << qRgb(0xFF, 0x04, 0x00);
    // 0x5 is 101 in binary, so red and blue are set. A single bit has to be repeated over all
    // eight, so the result is 0xFF and not 0x80.
    QTest::newRow("1-bit channels")
        << 16 << 40 << Masks{0x4, 0x2, 0x1, 0} << quint32(0x5) << qRgb(0xFF, 0x00, 0xFF);
}

void TestIconDecoder::decodesAnyBitfields()
{
    QFETCH(int, bitsPerPixel);
    QFETCH(int, headerSize);
    QFETCH(Masks, masks);
    QFETCH(quint32, pixel);
    QFETCH(QRgb, expected);
    const QImage image = decodedImage(onePixel(bitsPerPixel, true, headerSize, pixel, masks));
    // Compared as hexadecimal text, so that a mismatch is printed with its alpha, red, green and
    // blue digits readable.
    QCOMPARE(QString::number(image.pixel(0, 0), 16), QString::number(expected, 16));
}

void TestIconDecoder::thirtyTwoBitsWithoutAlphaUseTheMask_data()
{
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("oneAlphaSet");
    QTest::newRow("all alpha 0: the AND mask decides") << true << false;
    QTest::newRow("all alpha 0, no mask: opaque") << false << false;
    QTest::newRow("one alpha set: alpha decides, the mask is ignored") << true << true;
}

void TestIconDecoder::thirtyTwoBitsWithoutAlphaUseTheMask()
{
    QFETCH(bool, mask);
    QFETCH(bool, oneAlphaSet);
    const QImage source = pattern(8, 6, coloursFor(24, false), 3);
    // The encoder writes true alpha values, which are then all cleared. The colours and the AND
    // mask stay as they were, so only these two can still decide what is shown.
    QByteArray file = withAlpha(icon(entry(source, 32, mask)), 8, 6, 0);

    QImage expected = mask ? source : opaque(source);
    if (oneAlphaSet) {
        file[ImageStart + 40 + 3] = char(0x80); // the first stored pixel: bottom left
        // One alpha that is not 0 makes the alpha bytes count for the whole image, so the other 47
        // pixels, still at 0, become fully transparent whatever the mask says.
        expected = filled(8, 6, 0);
        const QRgb corner = source.pixel(0, 5);
        expected.setPixel(0, 5, qRgba(qRed(corner), qGreen(corner), qBlue(corner), 0x80));
    }
    COMPARE_PIXELS(decodedImage(file), expected);
}

void TestIconDecoder::colourTableOfAnyLength_data()
{
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("coloursUsed");
    QTest::addColumn<QList<QRgb>>("expected");
    const QRgb black = qRgb(0, 0, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    // The encoder lists an image's colours in order of first appearance.
    QTest::newRow("8 bits, 2 colours: indexes beyond them are black")
        << 8 << 2 << QList<QRgb>{red, green, black, black};
    QTest::newRow("4 bits, 3 colours") << 4 << 3 << QList<QRgb>{red, green, blue, black};
    QTest::newRow("1 bit, 1 colour") << 1 << 1 << QList<QRgb>{white, black, white, black};
    QTest::newRow("1 bit, 5 colours: the pixels follow the whole table")
        << 1 << 5 << QList<QRgb>{white, red, white, red};
    QTest::newRow("8 bits, 300 colours") << 8 << 300 << QList<QRgb>{red, green, blue, white};
}

// Lets the encoder write a file with a full colour table, then shortens or lengthens the table to
// coloursUsed entries and corrects the two counts that depend on it. The pixel indexes stay as
// written, so they may point beyond a shortened table.
void TestIconDecoder::colourTableOfAnyLength()
{
    QFETCH(int, bitsPerPixel);
    QFETCH(int, coloursUsed);
    QFETCH(QList<QRgb>, expected);
    const QRgb red = qRgb(255, 0, 0);
    QImage source(4, 1, QImage::Format_ARGB32);
    // At 1 bit there are only two indexes, so the four pixels alternate between 0 and 1; at the
    // other depths they use indexes 0 to 3.
    const QList<QRgb> colours =
        bitsPerPixel == 1 ? QList<QRgb>{qRgb(255, 255, 255), red, qRgb(255, 255, 255), red}
                          : QList<QRgb>{red, qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int x = 0; x < 4; ++x)
        source.setPixel(x, 0, colours[x]);

    QByteArray file = icon(entry(source, bitsPerPixel));
    const qsizetype table = ImageStart + 40;
    const int capacity = 1 << bitsPerPixel;
    // Entries are 4 bytes long. For 2 colours at 8 bits the last 254 entries, 1016 bytes, are
    // removed; for 5 colours at 1 bit, 12 bytes are inserted after the two real entries. A decoder
    // that expected the pixels after two entries would read this filler instead.
    if (coloursUsed < capacity)
        file.remove(table + 4 * coloursUsed, 4 * (capacity - coloursUsed));
    else
        file.insert(table + 4 * capacity, QByteArray(4 * (coloursUsed - capacity), '\x7f'));
    // The header's count tells where the table ends and the pixels begin, and the directory's byte
    // count must match the new length of the image data.
    putU32(file, ImageStart + DibColoursUsed, quint32(coloursUsed));
    putU32(file, FirstEntry + 8, quint32(file.size() - ImageStart));

    const QImage image = decodedImage(file);
    QCOMPARE(image.size(), QSize(4, 1));
    for (int x = 0; x < 4; ++x)
        QCOMPARE(QString::number(image.pixel(x, 0), 16), QString::number(expected[x], 16));
}

void TestIconDecoder::pngEntries_data()
{
    // Each image is written by Qt in the PNG form of its own format, pixels as we stored them.
    QTest::addColumn<QImage>("source");
    // The 16-bit sources cannot be compared directly with 8-bit output, so each row carries its
    // own expected picture. bitsPerPixel counts all channels of a pixel as the PNG stores them: 16
    // for 16-bit grey, 64 for 16-bit RGBA.
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("bitsPerPixel");
    const QSize size(20, 12);
    const QImage picture = pattern(size.width(), size.height(), coloursFor(32, false), 4);
    QTest::newRow("RGBA") << picture << picture << 32;
    const QImage colour = pattern(size.width(), size.height(), coloursFor(24, false));
    QImage rgb = colour;
    rgb.reinterpretAsFormat(QImage::Format_RGB32); // every pixel opaque already
    QTest::newRow("RGB") << rgb << colour << 24;
    const auto [grey, greyShown] =
        storedAndShown(QImage::Format_Grayscale8, size,
                       [](int x, int y) { return QList<int>{(x * 13 + y * 29) & 0xFF}; });
    QTest::newRow("grey") << grey << greyShown << 8;
    const auto [grey16, grey16Shown] =
        storedAndShown(QImage::Format_Grayscale16, size,
                       [&](int x, int y) { return QList<int>{sample16(x, y, 0)}; });
    QTest::newRow("16-bit grey") << grey16 << grey16Shown << 16;
    const auto [rgba64, rgba64Shown] =
        storedAndShown(QImage::Format_RGBA64, size, [&](int x, int y) {
            // The top row is fully opaque and the others take varied alpha values, so both cases
            // occur in one image.
            return QList<int>{sample16(x, y, 0), sample16(x, y, 1), sample16(x, y, 2),
                              y == 0 ? 0xFFFF : sample16(x, y, 3)};
        });
    QTest::newRow("16-bit RGBA") << rgba64 << rgba64Shown << 64;
    const QList<QRgb> palette = IcoWriter::standardPalette16();
    QTest::newRow("palette") << indexedPattern(QImage::Format_Indexed8, size, palette)
                             << pattern(size.width(), size.height(), palette) << 8;
    const QList<QRgb> blackAndWhite = coloursFor(1, false);
    QTest::newRow("1-bit palette") << indexedPattern(QImage::Format_Mono, size, blackAndWhite)
                                   << pattern(size.width(), size.height(), blackAndWhite) << 1;
}

void TestIconDecoder::pngEntries()
{
    QFETCH(QImage, source);
    QFETCH(QImage, expected);
    QFETCH(int, bitsPerPixel);
    const QByteArray png = IcoWriter::imageFile(source, "PNG");
    // The same stream is decoded twice, once as an icon's only image and once as a bare PNG file;
    // both must give the same pixels and the same facts.
    for (const QByteArray &file : {iconHolding(png), png}) {
        const Picture decoded = IconBytes(file).file.decodeImage(0);
        QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
        QCOMPARE(decoded.format.kind, ImageKind::Png);
        QCOMPARE(decoded.format.bitsPerPixel, bitsPerPixel);
        QCOMPARE(imageOf(decoded).format(), QImage::Format_ARGB32);
        COMPARE_PIXELS(imageOf(decoded), expected);
    }
}

// Smooth artwork makes Qt's writer use every row filter; each must come out as drawn.
void TestIconDecoder::pngRowFilters()
{
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient glow(QPointF(20, 18), 40);
        glow.setColorAt(0, QColor(250, 220, 90));
        glow.setColorAt(1, QColor(40, 60, 200, 160));
        painter.setBrush(glow);
        painter.setPen(QPen(QColor(20, 20, 20, 200), 3));
        painter.drawEllipse(QRectF(4, 3, 56, 42));
        painter.drawLine(QPointF(0, 47), QPointF(63, 5));
        // Painting has to end before the picture is converted and replaced, as a QPainter must not
        // be active on an image that is being assigned to.
        painter.end();
        picture = picture.convertToFormat(format);
        const QByteArray png = IcoWriter::imageFile(picture, "PNG");
        // Qt writes the RGB32 picture without alpha, so its rows take 64 * 3 = 192 bytes and not
        // 256; filtersUsed() needs the exact length.
        const int channels = format == QImage::Format_RGB32 ? 3 : 4;
        const QSet<int> filters = filtersUsed(png, 48, 64 * channels);
        // Checks the input and not the decoder: if the stream used fewer kinds of filter, the
        // comparison that follows would pass while covering little.
        QVERIFY2(filters.size() >= 4, qPrintable(QString::number(filters.size())));
        COMPARE_PIXELS(decodedImage(iconHolding(png)),
                       picture.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestIconDecoder::handMadePngs_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QImage>("expected");

    const QSize odd(13, 11); // passes of every shape, some of them empty in a row
    // With x up to 12 and y up to 10, red reaches 228, green 230 and alpha 40 to 220. No channel
    // needs wrapping except blue, and no pixel is fully transparent or fully opaque.
    const auto rgba = [](int x, int y) {
        return qRgba(x * 19, y * 23, (x * y * 7) & 0xFF, 40 + x * 15);
    };
    for (const bool interlaced : {false, true}) {
        QTest::addRow("RGBA%s", interlaced ? ", interlaced" : "")
            << pngOf(odd, 8, 6, interlaced,
                     [&](int x, int y) {
                         const QRgb p = rgba(x, y);
                         return QList<int>{qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                     })
            << imageOf(odd, rgba);
    }

    const QList<QRgb> colours = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0), qRgba(0, 0, 255, 128),
                                 qRgb(9, 9, 9)};
    // The lengths 12 and 3 must be given, because the strings contain zero bytes and would
    // otherwise end at the first one. tRNS lists alpha for three of the four colours; an entry it
    // leaves out is opaque, like the last one here.
    const QByteArray palette =
        pngChunk("PLTE", QByteArray("\xff\0\0\0\xff\0\0\0\xff\x09\x09\x09", 12)) +
        pngChunk("tRNS", QByteArray("\xff\0\x80", 3));
    const auto index = [](int x, int y) { return (x + 2 * y) % 4; };
    QTest::newRow("2-bit palette with transparency, interlaced")
        << pngOf(
               QSize(9, 7), 2, 3, true, [&](int x, int y) { return QList<int>{index(x, y)}; },
               palette)
        << imageOf(QSize(9, 7), [&](int x, int y) { return colours[index(x, y)]; });

    // The palette has two entries of three bytes and the pixels use indexes 0 to 3, so the last
    // two pixels have no colour and are expected as opaque black.
    QTest::newRow("palette index beyond the palette: black")
        << pngOf(
               QSize(4, 1), 8, 3, false, [](int x, int) { return QList<int>{x}; },
               pngChunk("PLTE", QByteArray("\x01\x02\x03\x04\x05\x06", 6)))
        << imageOf(QSize(4, 1), [](int x, int) {
               return QList<QRgb>{qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(0, 0, 0), qRgb(0, 0, 0)}[x];
           });

    QTest::newRow("4-bit grey with a transparent grey")
        << pngOf(
               QSize(10, 3), 4, 0, false, [](int x, int y) { return QList<int>{(x + y) % 16}; },
               pngChunk("tRNS", QByteArray("\0\x05", 2)))
        << imageOf(QSize(10, 3), [](int x, int y) {
               // 17 spreads 0 to 15 over 0 to 255. tRNS names the grey as stored, 5, before it is
               // scaled to 85, so the comparison has to be made on the raw sample.
               const int grey = (x + y) % 16 * 17;
               return qRgba(grey, grey, grey, (x + y) % 16 == 5 ? 0 : 255);
           });

    QTest::newRow("16-bit RGB with a transparent colour, interlaced")
        << pngOf(
               QSize(5, 4), 16, 2, true,
               [&](int x, int y) {
                   // The tRNS chunk below needs the three 16-bit samples of pixel 1, 1 as six
                   // big-endian bytes: red and green share one 32-bit word, and blue is put in the
                   // top half of a second, of which two bytes are kept.
                   return QList<int>{sample16(x, y, 0), sample16(x, y, 1), sample16(x, y, 2)};
               },
               pngChunk("tRNS",
                        bigEndian(quint32(sample16(1, 1, 0)) << 16 | quint32(sample16(1, 1, 1)))
                            .append(bigEndian(quint32(sample16(1, 1, 2)) << 16).left(2))))
        << imageOf(QSize(5, 4), [&](int x, int y) {
               return qRgba(eightBits(sample16(x, y, 0)), eightBits(sample16(x, y, 1)),
                            eightBits(sample16(x, y, 2)), x == 1 && y == 1 ? 0 : 255);
           });

    // 256 x 256 pixels are just enough for all 65536 samples, with y as the high byte and x as the
    // low one. This pins down where the rounding changes: 128 still gives 0 and 129 gives 1.
    const QSize everyValue(256, 256);
    const auto value = [](int x, int y) { return y << 8 | x; };
    QTest::newRow("16-bit grey, every value")
        << pngOf(everyValue, 16, 0, false, [&](int x, int y) { return QList<int>{value(x, y)}; })
        << imageOf(everyValue, [&](int x, int y) {
               const int grey = eightBits(value(x, y));
               return qRgb(grey, grey, grey);
           });
}

void TestIconDecoder::handMadePngs()
{
    QFETCH(QByteArray, png);
    QFETCH(QImage, expected);
    const Picture decoded = IconBytes(png).file.decodeImage(0);
    QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
    COMPARE_PIXELS(imageOf(decoded), expected);
}

void TestIconDecoder::plainPicturesUnderAnIconName_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("bitsPerPixel");

    // Converted to RGB32 so that Qt writes 24 bits per pixel without alpha.
    const QImage colour =
        pattern(21, 9, coloursFor(24, false)).convertToFormat(QImage::Format_RGB32);
    const QByteArray bmp = IcoWriter::imageFile(colour, "BMP");
    QTest::newRow("24-bit BMP") << bmp << colour << 24;
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("8-bit BMP") << IcoWriter::imageFile(grey, "BMP") << grey << 8;
    QImage few(21, 9, QImage::Format_Indexed8); // Qt writes 4 bits for so few colours
    few.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < few.height(); ++y) {
        for (int x = 0; x < few.width(); ++x)
            few.setPixel(x, y, uint(x + 2 * y) % 3);
    }
    QTest::newRow("4-bit BMP") << IcoWriter::imageFile(few, "BMP") << few << 4;
    const QImage mono = pattern(21, 9, coloursFor(1, false)).convertToFormat(QImage::Format_Mono);
    QTest::newRow("1-bit BMP") << IcoWriter::imageFile(mono, "BMP") << mono << 1;

    // The same pixels stored top-down, as a negative height says.
    const qsizetype pixels = u32At(bmp, 10);
    // Rows are padded to 4 bytes: 21 * 3 = 63 bytes become 64.
    const qsizetype stride = (21 * 3 + 3) / 4 * 4;
    QByteArray topDown = bmp.left(pixels);
    // The file stores the bottom row first, so taking the stored rows from last to first puts the
    // top row in front.
    for (int row = 8; row >= 0; --row)
        topDown += bmp.mid(pixels + row * stride, stride);
    // The image header follows the 14 bytes of the file header. Without the negative height the
    // reordered rows would show the picture upside down.
    putU32(topDown, 14 + DibHeight, quint32(-9));
    QTest::newRow("top-down BMP") << topDown << colour << 24;

    // The file header says where the pixels start, past a gap.
    QByteArray gap = bmp;
    gap.insert(pixels, QByteArray(16, '\x55'));
    // Only the stated start moves, by the 16 bytes inserted. A decoder that worked out the start
    // from the headers would read the filler as pixels.
    putU32(gap, 10, quint32(pixels + 16));
    QTest::newRow("BMP with a gap before its pixels") << gap << colour << 24;
}

void TestIconDecoder::plainPicturesUnderAnIconName()
{
    QFETCH(QByteArray, file);
    QFETCH(QImage, expected);
    QFETCH(int, bitsPerPixel);
    const IconBytes decoded(file);
    QVERIFY(decoded.file.isValid());
    // A bare picture counts as a file with exactly one image, reached through index 0 like any
    // other.
    QCOMPARE(decoded.file.imageCount(), 1);
    const Picture image = decoded.file.decodeImage(0);
    QVERIFY2(image.isValid(), image.errorText.c_str());
    QCOMPARE(image.format.bitsPerPixel, bitsPerPixel);
    QCOMPARE(image.format.kind, ImageKind::Bitmap);
    COMPARE_PIXELS(imageOf(image), expected.convertToFormat(QImage::Format_ARGB32));
}

void TestIconDecoder::cursorsShareTheContainer()
{
    const QImage source = pattern(32, 32, coloursFor(32, false), 7);
    IcoWriter::Entry e = entry(source, 32);
    // A cursor's directory entry holds the hot spot in the two fields where an icon's gives planes
    // and bit count. Read as an icon's, this entry would claim 9 bits, so the depth must come from
    // the image header.
    e.hotSpot = QPoint(5, 9);
    COMPARE_PIXELS(decodedImage(IcoWriter::write({e}, IcoWriter::Type::Cursor)), source);
}

void TestIconDecoder::directoryFacts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<QList<QPoint>>("hotSpots");

    IcoWriter::Entry small = entry(pattern(16, 16, coloursFor(8, false)), 8);
    IcoWriter::Entry large = entry(pattern(32, 32, coloursFor(32, false), 7), 32);
    small.hotSpot = QPoint(3, 11);
    large.hotSpot = QPoint(31, 0);
    // Both files are written from the same entries, hot spots included; for the icon they must be
    // reported as 0, 0.
    QTest::newRow("icon") << IcoWriter::write({small, large}) << false
                          << QList<QPoint>{{0, 0}, {0, 0}};
    QTest::newRow("cursor") << IcoWriter::write({small, large}, IcoWriter::Type::Cursor) << true
                            << QList<QPoint>{{3, 11}, {31, 0}};
}

// What a viewer shows of each entry without decoding it: the directory's byte count, the
// cursor's hot spot, and what the image's own header says.
void TestIconDecoder::directoryFacts()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, cursor);
    QFETCH(QList<QPoint>, hotSpots);
    // Directory entries are 16 bytes long, with the image's offset at byte 12. Depth 7 makes the
    // second image's own header invalid but leaves its directory entry whole, so directoryEntry()
    // must still answer for it while candidates() and imageFormat() leave it out.
    putU16(file, qsizetype(u32At(file, FirstEntry + 16 + 12)) + DibDepth, 7); // damages the second
    const IconBytes icons(file);
    QCOMPARE(icons.file.isCursor(), cursor);
    QCOMPARE(icons.file.imageCount(), std::size_t(2));
    for (std::size_t i = 0; i < 2; ++i) {
        const std::optional<IconDecoder::DirectoryEntry> facts = icons.file.directoryEntry(i);
        QVERIFY(facts);
        QCOMPARE(facts->byteSize, u32At(file, FirstEntry + 16 * qsizetype(i) + 8));
        QCOMPARE(QPoint(facts->hotSpot.x, facts->hotSpot.y), hotSpots[qsizetype(i)]);
    }
    const auto candidates = icons.file.candidates();
    QCOMPARE(candidates.size(), std::size_t(1));
    QCOMPARE(candidates[0].index, std::size_t(0));
    QCOMPARE(candidates[0].format.width, 16);
    QCOMPARE(candidates[0].format.bitsPerPixel, 8);
    QVERIFY(!icons.file.imageFormat(1));

    // A bare PNG has no directory, so there is no entry to report even for its one image.
    const IconBytes plain(png(pngHeader(4, 4), QByteArray()));
    QVERIFY(!plain.file.isCursor());
    QVERIFY(!plain.file.directoryEntry(0));
}

// The windows draw the decoder's own pixels, which stay alive as long as any image of them.
void TestIconDecoder::sharesPixelsWithTheWindows()
{
    QImage shown;
    const uchar *pixels = nullptr;
    {
        // The Picture, and the temporary IconBytes it came from, are gone at the end of this
        // block. Only shown is left to keep the pixels alive when they are read below.
        const Picture decoded =
            IconBytes(icon(entry(filled(3, 2, qRgb(9, 8, 7)), 24))).file.decodeImage(0);
        shown = imageOf(decoded);
        pixels = reinterpret_cast<const uchar *>(decoded.image.row(0));
    }
    // Equal addresses prove that nothing was copied. constBits() is needed here, since bits()
    // could detach the image and return a new address.
    QCOMPARE(shown.constBits(), pixels);
    QCOMPARE(shown.format(), QImage::Format_ARGB32);
    QCOMPARE(shown.pixel(2, 1), qRgb(9, 8, 7));
    QVERIFY(imageOf(Picture::damaged("test")).isNull());
}

void TestIconDecoder::cellChoice_data()
{
    QTest::addColumn<QList<IcoWriter::Entry>>("entries");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bitsPerPixel");

    // The rows rest on a cell of 32 units, multiplied by the ratio: 1.5 asks for 48, 2 for 64 and
    // 8 for 256. With ratio 2 and nothing larger than 48 in the file, 48 is the nearest, at a
    // distance of 16.
    const auto three = squares({{16, 32}, {32, 32}, {48, 32}});
    QTest::newRow("exact size") << three << 1.0 << QSize(32, 32) << 32;
    QTest::newRow("ratio 2: the nearest to 64") << three << 2.0 << QSize(48, 48) << 32;
    QTest::newRow("ratio 1.5: exact 48") << three << 1.5 << QSize(48, 48) << 32;
    QTest::newRow("ratio 2: exact 64")
        << squares({{16, 32}, {32, 32}, {64, 32}, {48, 32}}) << 2.0 << QSize(64, 64) << 32;
    QTest::newRow("same size: more colours")
        << squares({{32, 4}, {32, 32}, {32, 8}}) << 1.0 << QSize(32, 32) << 32;
    QTest::newRow("ratio 2, same size: more colours")
        << squares({{16, 32}, {64, 8}, {64, 24}, {32, 32}}) << 2.0 << QSize(64, 64) << 24;
    // 24 and 40 are both 8 away from 32.
    QTest::newRow("equally near: the larger")
        << squares({{24, 32}, {40, 32}}) << 1.0 << QSize(40, 40) << 32;
    // 24 is 8 away and 48 is 16 away, so nearness wins even against 32 bits; depth counts only
    // between equal sizes.
    QTest::newRow("nearer before more colours")
        << squares({{48, 32}, {24, 4}}) << 1.0 << QSize(24, 24) << 4;
    QTest::newRow("only one, smaller") << squares({{16, 8}}) << 1.0 << QSize(16, 16) << 8;

    // The 32 x 16 image comes first, has more colours and matches in width, yet just the 32 x 32
    // one matches on both sides.
    auto oblong = squares({{32, 4}});
    oblong.prepend(entry(pattern(32, 16, coloursFor(32, false)), 32));
    QTest::newRow("exact size before a nearer side") << oblong << 1.0 << QSize(32, 32) << 4;

    auto withPng = squares({{48, 32}});
    withPng.append(pngEntry(pattern(256, 256, coloursFor(32, false))));
    QTest::newRow("PNG 256 and 48: the nearer") << withPng << 1.0 << QSize(48, 48) << 32;
    QTest::newRow("ratio 8: the PNG") << withPng << 8.0 << QSize(256, 256) << 32;
}

void TestIconDecoder::cellChoice()
{
    QFETCH(QList<IcoWriter::Entry>, entries);
    QFETCH(qreal, devicePixelRatio);
    QFETCH(QSize, size);
    QFETCH(int, bitsPerPixel);
    const Picture chosen = forCell(IcoWriter::write(entries), devicePixelRatio);
    QVERIFY2(chosen.isValid(), chosen.errorText.c_str());
    QCOMPARE(imageOf(chosen).size(), size);
    // The depth is checked along with the size, because several rows offer the same size at
    // different depths and the size alone would not show which was chosen.
    QCOMPARE(chosen.format.bitsPerPixel, bitsPerPixel);
}

void TestIconDecoder::damagedChoiceGivesWayToASoundImage()
{
    QByteArray file = IcoWriter::write(squares({{32, 32}, {16, 8}}));
    // Damages the first entry, the 32 x 32 image that would fit the cell exactly. Decoding it by
    // index must report the error, while forCell() moves on to the 16 x 16 one.
    putU16(file, qsizetype(u32At(file, FirstEntry + 12)) + DibDepth, 7);
    const IconBytes icons(file);
    QCOMPARE(icons.file.decodeImage(0).errorNumber(), int(ErrorCode::DamagedIconFile));
    const Picture chosen = forCell(icons.file);
    QVERIFY(chosen.isValid());
    QCOMPARE(imageOf(chosen).size(), QSize(16, 16));
}

// Beyond the directory and each image's header, only the chosen image's bytes are read.
void TestIconDecoder::readsTheDirectoryThenOnlyTheImageTried()
{
    const QByteArray file = IcoWriter::write(squares({{16, 8}, {32, 32}, {48, 24}}));
    constexpr quint64 HeaderBytes = 56;
    RecordingSource source(file);
    // The file reads through the recording source, which must outlive it, as its list of reads is
    // examined afterwards.
    const Picture chosen = forCell(IconDecoder::IconFile(source));
    QCOMPARE(imageOf(chosen).size(), QSize(32, 32));
    QList<int> readBeyondHeader;
    for (int i = 0; i < 3; ++i) {
        const quint64 size = u32At(file, FirstEntry + 16 * i + 8);
        const quint64 offset = u32At(file, FirstEntry + 16 * i + 12);
        for (const auto &[start, count] : source.reads) {
            // True when the read overlaps the image's bytes from HeaderBytes on. For an image at
            // offset 100, a read of bytes 100 to 155 ends at 156 and does not count, but one byte
            // more does.
            if (start < offset + size && start + count > offset + HeaderBytes) {
                readBeyondHeader.append(i);
                // An image is listed once, however many reads touched it.
                break;
            }
        }
    }
    // Index 1 is the 32 x 32 image, the exact fit.
    QCOMPARE(readBeyondHeader, QList<int>{1});
}

// The class uses Q_OBJECT inside a .cpp file, so the code that moc generates for it has to be
// included here, after the class is complete.
QTEST_MAIN(TestIconDecoder)
#include "tst_icondecoder.moc"
