#include "icofixtures.h"

#include <QTest>

#include <bit>

using namespace IcoFixtures;

namespace {

using Masks = std::array<quint32, 4>; // red, green, blue, alpha

constexpr Masks Rgb555 = {0x7C00, 0x03E0, 0x001F, 0};
constexpr Masks Rgb565 = {0xF800, 0x07E0, 0x001F, 0};
constexpr Masks Argb4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr Masks Argb1555 = {0x7C00, 0x03E0, 0x001F, 0x8000};
constexpr Masks Argb8888 = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
constexpr Masks Abgr2101010 = {0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000};

enum class Compression
{
    None,
    Bitfields,
    AlphaBitfields,
    RunLength,
};

// What a channel of `mask` gives back for `value`: its top bits, widened again by repeating
// them. Channels of 8 bits and more keep every value; no alpha mask means opaque.
int representable(int value, quint32 mask, bool isAlpha)
{
    if (mask == 0)
        return isAlpha ? 255 : 0;
    const int bits = std::popcount(mask);
    if (bits >= 8)
        return value;
    const int kept = value >> (8 - bits);
    int widened = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits)
        widened |= shift >= 0 ? kept << shift : kept >> -shift;
    return widened;
}

// Colours the form holds exactly.
QList<QRgb> coloursFor(int bitsPerPixel, const Masks &masks)
{
    switch (bitsPerPixel) {
    case 1:
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case 4:
        return IcoWriter::standardPalette16();
    default:
        break;
    }
    QList<QRgb> colours;
    for (int i = 0; i < 40; ++i) {
        const int red = i * 41 & 0xFF;
        const int green = i * 23 & 0xFF;
        const int blue = i * 67 & 0xFF;
        // Its top bit set, so that even a 1-bit alpha channel keeps the pixel visible.
        const int alpha = i % 3 == 0 ? 255 : (i * 29 & 0xFF) | 0x80;
        if (bitsPerPixel == 8 || bitsPerPixel == 24)
            colours.append(qRgb(red, green, blue));
        else
            colours.append(
                qRgba(representable(red, masks[0], false), representable(green, masks[1], false),
                      representable(blue, masks[2], false), representable(alpha, masks[3], true)));
    }
    return colours;
}

// Stretches of one colour with single pixels between them, transparent gaps inside rows and at
// their ends, and a whole transparent row: work for every kind of run-length escape.
QImage runsAndGaps(int width, int height, const QList<QRgb> &colours)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool transparent = y == 2 || (x + y) % 9 == 4 || (y % 3 == 1 && x >= width - 3);
            const qsizetype index = x % 6 == 5 ? (x + 5 * y) : (x / 6 + y);
            image.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : colours[index % colours.size()]);
        }
    }
    return image;
}

IcoWriter::Entry form(int bitsPerPixel, int headerSize, Compression compression,
                      const Masks &masks = {}, bool mask = true, QSize size = QSize(37, 11))
{
    IcoWriter::Entry e =
        entry(runsAndGaps(size.width(), size.height(), coloursFor(bitsPerPixel, masks)),
              bitsPerPixel, mask);
    if (bitsPerPixel == 4)
        e.palette = IcoWriter::standardPalette16();
    e.headerSize = headerSize;
    e.bitfields =
        compression == Compression::Bitfields || compression == Compression::AlphaBitfields;
    e.alphaBitfields = compression == Compression::AlphaBitfields;
    e.runLength = compression == Compression::RunLength;
    if (e.bitfields)
        e.masks = masks;
    return e;
}

// `e` with two colours of an optimal palette between its header (and masks) and its pixels;
// read as pixels, their bytes would show.
IcoWriter::Entry withOptimalPalette(IcoWriter::Entry e)
{
    e.optimalPalette = {qRgb(0x12, 0x34, 0x56), qRgb(0xAB, 0xCD, 0xEF)};
    return e;
}

// `e` with a header that counts `colours` of an optimal palette that the file does not hold.
IcoWriter::Entry withColoursCounted(IcoWriter::Entry e, quint32 colours)
{
    e.coloursUsed = colours;
    return e;
}

// What a form without an alpha channel shows of `image`: every colour opaque, and each
// transparent pixel transparent where the AND mask or the run-length stream can say so,
// black (as written) elsewhere.
QImage withoutAlpha(const QImage &image, bool showsTransparency)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                line[x] = showsTransparency ? 0 : qRgb(0, 0, 0);
            else
                line[x] |= 0xFF000000;
        }
    }
    return result;
}

// Sixteen colours apart, for pictures written as a character a pixel: '.' is transparent,
// '0'-'9' and 'a'-'f' the colour table's entries, 'k' black.
const QList<QRgb> &gridPalette()
{
    static const QList<QRgb> palette = [] {
        QList<QRgb> colours;
        for (int i = 0; i < 16; ++i)
            colours.append(qRgb(16 * i + 15, 255 - 16 * i, i * 90 % 256));
        return colours;
    }();
    return palette;
}

// Rows top to bottom.
QImage grid(const QList<QByteArray> &rows)
{
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[y][x];
            QRgb colour = 0;
            if (c == 'k')
                colour = qRgb(0, 0, 0);
            else if (c != '.')
                colour = gridPalette()[QByteArray(1, c).toInt(nullptr, 16)];
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

// An icon whose one image is `width` x `height` run-length pixels made of `stream`, with no
// AND mask, and gridPalette() for its colour table.
QByteArray runLengthIcon(int bitsPerIndex, int width, int height, const QByteArray &stream)
{
    IcoWriter::Entry e = entry(filled(width, height, 0), bitsPerIndex, false);
    e.palette = gridPalette();
    e.runLength = true;
    e.pixels = stream;
    return withColoursUsed(icon(e), bitsPerIndex, quint32(gridPalette().size()));
}

using Stream = IcoWriter::RunLengthStream;

// How many pixels of `part` show, or -1 when one of them is neither the pixel of `whole` nor
// transparent.
qsizetype pixelsShownOf(const QImage &part, const QImage &whole)
{
    if (part.size() != whole.size())
        return -1;
    qsizetype shown = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb pixel = part.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            if (pixel != whole.pixel(x, y))
                return -1;
            ++shown;
        }
    }
    return shown;
}

QByteArray repeated(const QByteArray &bytes, int times)
{
    QByteArray result;
    for (int i = 0; i < times; ++i)
        result += bytes;
    return result;
}

} // namespace

class TestBitmapForms : public QObject
{
    Q_OBJECT

private slots:
    void decodesToTheWrittenPixels_data();
    void decodesToTheWrittenPixels();
    void runLengthStreams_data();
    void runLengthStreams();
    void streamCutShortShowsWhatItHolds_data();
    void streamCutShortShowsWhatItHolds();
    void runLengthImageWithAMask();
    void largeImageFromATinyStream();
    void coreHeaderColourTable();
};

void TestBitmapForms::decodesToTheWrittenPixels_data()
{
    QTest::addColumn<IcoWriter::Entry>("entry");
    QTest::addColumn<bool>("bitmapFile");
    QTest::addColumn<bool>("keepsAlpha"); // the form has an alpha channel

    using enum Compression;
    for (const bool bitmapFile : {false, true}) {
        const char *where = bitmapFile ? "BMP file" : "icon";
        const auto row = [&](const QByteArray &name, const IcoWriter::Entry &e, bool keepsAlpha) {
            QTest::addRow("%s, %s", where, name.constData()) << e << bitmapFile << keepsAlpha;
        };
        // 32-bit pixels with no alpha mask keep alpha in their fourth byte in an icon; in a BMP
        // file that byte is unused, whatever our encoder wrote there, and the picture opaque.
        const bool fourthByteIsAlpha = !bitmapFile;
        for (const int depth : {1, 4, 8, 24}) {
            const QByteArray bits = QByteArray::number(depth) + " bits";
            row("core header, " + bits, form(depth, 12, None), false);
            row("16-byte OS/2 header, " + bits, form(depth, 16, None), false);
            row("64-byte OS/2 header, " + bits, form(depth, 64, None), false);
        }
        row("64-byte OS/2 header, RLE8", form(8, 64, RunLength), false);
        row("64-byte OS/2 header, RLE4", form(4, 64, RunLength), false);
        row("core header, 16 bits: 5-5-5", form(16, 12, None, Rgb555), false);

        for (const int headerSize : {40, 52, 56, 108, 124}) {
            const QByteArray size = QByteArray::number(headerSize);
            row("RLE8, " + size + "-byte header", form(8, headerSize, RunLength), false);
            row("RLE4, " + size + "-byte header", form(4, headerSize, RunLength), false);
            row("RLE8, no mask, " + size + "-byte header",
                form(8, headerSize, RunLength, {}, false), false);
            row("RLE4, no mask, " + size + "-byte header",
                form(4, headerSize, RunLength, {}, false), false);
        }
        // Rows ending at every place within the pixels the decoder writes in one step, and
        // within a mask byte.
        for (const int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 33}) {
            const QSize size(width, 3);
            const QByteArray wide = ", " + QByteArray::number(width) + " wide";
            for (const int depth : {1, 4, 8, 24})
                row(QByteArray::number(depth) + " bits" + wide,
                    form(depth, 40, None, {}, true, size), false);
            row("16 bits" + wide, form(16, 40, None, Rgb555, true, size), false);
            row("32 bits" + wide, form(32, 40, None, Argb8888, true, size), fourthByteIsAlpha);
        }
        row("RLE8, 300 wide: runs and gaps longer than a count",
            form(8, 40, RunLength, {}, false, QSize(300, 5)), false);
        row("RLE4, 300 wide", form(4, 40, RunLength, {}, false, QSize(300, 5)), false);

        for (const int headerSize : {40, 52, 56, 108, 124}) {
            row("32 bits, " + QByteArray::number(headerSize) + "-byte header",
                form(32, headerSize, None, Argb8888), fourthByteIsAlpha);
        }
        for (const int headerSize : {52, 56}) {
            const QByteArray size = QByteArray::number(headerSize);
            row("16 bits, " + size + "-byte header, 5-5-5", form(16, headerSize, None, Rgb555),
                false);
            row("16 bits, bit fields in a " + size + "-byte header, 5-6-5",
                form(16, headerSize, Bitfields, Rgb565), false);
            row("32 bits, bit fields in a " + size + "-byte header, 10-10-10-2",
                form(32, headerSize, Bitfields, Abgr2101010), headerSize == 56);
        }
        row("32 bits, bit fields in a 52-byte header, alpha in the top byte",
            form(32, 52, Bitfields, Argb8888), fourthByteIsAlpha);
        row("16 bits, bit fields in a 56-byte header, 4-4-4-4", form(16, 56, Bitfields, Argb4444),
            true);
        row("16 bits, bit fields in a 56-byte header, 1-5-5-5", form(16, 56, Bitfields, Argb1555),
            true);

        for (const int headerSize : {40, 52, 56, 108, 124}) {
            const QByteArray size = QByteArray::number(headerSize);
            row("16 bits, alpha bit fields, " + size + "-byte header, 4-4-4-4",
                form(16, headerSize, AlphaBitfields, Argb4444), true);
            row("32 bits, alpha bit fields, " + size + "-byte header, 10-10-10-2",
                form(32, headerSize, AlphaBitfields, Abgr2101010), true);
        }
        row("16 bits, alpha bit fields, no mask, 1-5-5-5",
            form(16, 40, AlphaBitfields, Argb1555, false), true);
        row("16 bits, alpha bit fields without an alpha mask", form(16, 40, AlphaBitfields, Rgb565),
            false);

        // Colours used above 8 bits: a palette the pixels follow but do not index.
        row("24 bits, 2 colours used", withOptimalPalette(form(24, 40, None)), false);
        row("32 bits, 2 colours used", withOptimalPalette(form(32, 40, None)), fourthByteIsAlpha);
        row("32 bits, 2 colours used, no mask", withOptimalPalette(form(32, 40, None, {}, false)),
            fourthByteIsAlpha);
        row("16 bits, 2 colours used after the bit-field masks",
            withOptimalPalette(form(16, 40, Bitfields, Rgb565)), false);
        row("32 bits, 2 colours used after the alpha bit-field masks",
            withOptimalPalette(form(32, 40, AlphaBitfields, Abgr2101010)), true);
        row("32 bits, 2 colours used, 124-byte header", withOptimalPalette(form(32, 124, None)),
            fourthByteIsAlpha);
        row("24 bits, 2 colours used, 64-byte OS/2 header", withOptimalPalette(form(24, 64, None)),
            false);
        // Colours used counting a palette the image does not hold: a BMP file's pixel offset
        // says where the pixels are, an icon's follow the header. The image would hold a table
        // of 23 colours, but not its pixels after it: its AND mask takes 22 words.
        for (const quint32 colours : {23u, 0x40000000u, 0xFFFFFFFFu})
            row("32 bits, " + QByteArray::number(colours) + " colours used, none written",
                withColoursCounted(form(32, 40, None, Argb8888), colours), fourthByteIsAlpha);
        row("24 bits, 16777216 colours used, none written",
            withColoursCounted(form(24, 40, None), 1u << 24), false);
        row("16 bits, 1073741824 colours used after the bit-field masks, none written",
            withColoursCounted(form(16, 40, Bitfields, Rgb565), 0x40000000), false);
    }
}

void TestBitmapForms::decodesToTheWrittenPixels()
{
    QFETCH(IcoWriter::Entry, entry);
    QFETCH(bool, bitmapFile);
    QFETCH(bool, keepsAlpha);
    const QByteArray file = bitmapFile ? IcoWriter::bitmapFile(entry) : icon(entry);
    const IconBytes icons(file);
    QVERIFY2(icons.file.isValid(), icons.file.failure().errorText.c_str());
    QCOMPARE(icons.file.imageCount(), 1);
    const Picture decoded = icons.file.decodeImage(0);
    QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
    QCOMPARE(decoded.format.bitsPerPixel, entry.bitsPerPixel);
    QCOMPARE(decoded.format.kind, ImageKind::Bitmap);
    // Run-length images skip their transparent pixels. Other forms without an alpha channel
    // show transparency only through the AND mask, which BMP files do not have.
    const QImage expected =
        keepsAlpha ? entry.image
                   : withoutAlpha(entry.image, entry.runLength || (entry.mask && !bitmapFile));
    COMPARE_PIXELS(imageOf(decoded), expected);
    QCOMPARE(forCell(file).errorNumber(), 0);
}

void TestBitmapForms::runLengthStreams_data()
{
    QTest::addColumn<int>("bitsPerIndex");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("expected"); // rows top to bottom, 4 x 3

    const auto rle8 = [] { return Stream(8); };
    const auto rle4 = [] { return Stream(4); };
    const auto row = [](const char *name, int bits, const QByteArray &stream,
                        const QList<QByteArray> &expected) {
        QTest::newRow(name) << bits << stream << expected;
    };

    // Sound streams: every escape.
    row("encoded runs, end of line, end of bitmap", 8,
        rle8()
            .run(4, 1)
            .endOfLine()
            .run(2, 2)
            .run(2, 3)
            .endOfLine()
            .run(4, 4)
            .endOfBitmap()
            .bytes(),
        {"4444", "2233", "1111"});
    row("absolute run of odd length, then its padding", 8,
        rle8().absolute({5, 6, 7}).run(1, 8).endOfLine().absolute({1, 2, 3, 4}).bytes(),
        {"....", "1234", "5678"});
    row("early end of line: the rest of the row is transparent", 8,
        rle8().run(1, 1).endOfLine().endOfLine().run(3, 2).endOfBitmap().bytes(),
        {"222.", "....", "1..."});
    row("delta within a row", 8, rle8().run(1, 1).delta(2, 0).run(1, 2).endOfBitmap().bytes(),
        {"....", "....", "1..2"});
    row("delta up and across", 8, rle8().run(1, 1).delta(1, 2).run(2, 3).endOfBitmap().bytes(),
        {"..33", "....", "1..."});
    row("early end of bitmap: the rest is transparent", 8,
        rle8().run(4, 1).endOfLine().run(2, 2).endOfBitmap().run(4, 3).bytes(),
        {"....", "22..", "1111"});
    row("stream without an end of bitmap", 8, rle8().run(4, 1).endOfLine().run(1, 2).bytes(),
        {"....", "2...", "1111"});
    row("index beyond the colour table: black", 8, rle8().run(2, 200).run(2, 1).bytes(),
        {"....", "....", "kk11"});
    row("only the end of the bitmap: all transparent", 8, rle8().endOfBitmap().bytes(),
        {"....", "....", "...."});
    row("RLE4: a run alternates the halves of its byte", 4,
        rle4().run(3, 0x12).endOfLine().run(4, 0x34).endOfLine().run(1, 0x56).bytes(),
        {"5...", "3434", "121."});
    row("RLE4: absolute runs padded by their bytes, not their count", 4,
        rle4()
            .absolute({1, 2, 3})
            .run(1, 0xF0)
            .endOfLine()
            .absolute({4, 5, 6, 7})
            .endOfLine()
            .absolute({8, 9, 0xA})
            .bytes(),
        {"89a.", "4567", "123f"});

    // Hostile streams: whatever they say, nothing lands outside the image, and what they do
    // hold inside it is shown.
    row("run past the row's end: the rest is dropped, not wrapped", 8,
        rle8().run(200, 1).run(3, 2).endOfLine().run(2, 3).bytes(), {"....", "33..", "1111"});
    row("RLE4 run past the row's end", 4, rle4().run(255, 0x12).endOfLine().run(5, 0x34).bytes(),
        {"....", "3434", "1212"});
    row("absolute run past the row's end: the stream stays in step", 8,
        rle8().absolute({1, 2, 3, 4, 5, 6, 7}).run(2, 8).endOfLine().run(1, 9).bytes(),
        {"....", "9...", "1234"});
    row("RLE4 absolute run past the row's end", 4,
        rle4().absolute({1, 2, 3, 4, 5}).endOfLine().run(1, 0x60).bytes(),
        {"....", "6...", "1234"});
    row("delta past the right edge", 8,
        rle8().delta(250, 0).run(2, 1).endOfLine().run(1, 2).bytes(), {"....", "2...", "...."});
    row("delta past the top ends the image", 8,
        rle8().run(1, 1).delta(0, 200).run(4, 2).endOfLine().run(4, 3).bytes(),
        {"....", "....", "1..."});
    row("deltas far past the edge, many times over", 8,
        repeated(rle8().delta(255, 0).bytes(), 5000) +
            rle8().run(1, 1).endOfLine().run(1, 2).bytes(),
        {"....", "2...", "...."});
    row("more ends of line than rows", 8,
        rle8().run(1, 1).bytes() + repeated(rle8().endOfLine().bytes(), 10) +
            rle8().run(4, 2).bytes(),
        {"....", "....", "1..."});
    row("delta up by 255 three times", 8,
        repeated(rle8().delta(0, 255).bytes(), 3) + rle8().run(4, 1).bytes(),
        {"....", "....", "...."});
    row("stream ends inside an escape", 8, rle8().run(2, 1).bytes() + QByteArray(1, '\0'),
        {"....", "....", "11.."});
    row("stream ends inside a delta", 8, rle8().run(2, 1).bytes() + QByteArray("\0\2\1", 3),
        {"....", "....", "11.."});
    row("stream ends inside a run's count", 8, rle8().run(2, 1).bytes() + QByteArray(1, '\4'),
        {"....", "....", "11.."});
    row("stream ends inside an absolute run", 8, QByteArray("\0\7\1\2", 4),
        {"....", "....", "12.."});
    row("absolute run of 255 with three indexes", 8, QByteArray("\0\xff\1\2\3", 5),
        {"....", "....", "123."});
    row("RLE4 stream ends inside an absolute run", 4, QByteArray("\0\7\x12", 3),
        {"....", "....", "12.."});
    row("absolute run's padding missing at the end", 8,
        rle8().absolute({1, 2, 3}).bytes().chopped(1), {"....", "....", "123."});
}

void TestBitmapForms::runLengthStreams()
{
    QFETCH(int, bitsPerIndex);
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, expected);
    const Picture decoded =
        IconBytes(runLengthIcon(bitsPerIndex, 4, 3, stream)).file.decodeImage(0);
    QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
    COMPARE_PIXELS(imageOf(decoded), grid(expected));
}

void TestBitmapForms::streamCutShortShowsWhatItHolds_data()
{
    QTest::addColumn<IcoWriter::Entry>("entry");
    QTest::addColumn<bool>("bitmapFile");
    for (const int depth : {8, 4}) {
        const IcoWriter::Entry e = form(depth, 40, Compression::RunLength, {}, false);
        QTest::addRow("RLE%d icon, its size cut", depth) << e << false;
        QTest::addRow("RLE%d BMP file, the file cut", depth) << e << true;
    }
}

// Cut short anywhere, a stream shows a part of its image, and in a BMP file a longer part never
// shows fewer pixels; only a stream without room for one escape is damaged.
void TestBitmapForms::streamCutShortShowsWhatItHolds()
{
    QFETCH(IcoWriter::Entry, entry);
    QFETCH(bool, bitmapFile);
    const qsizetype pixelStart = 40 + (qsizetype(4) << entry.bitsPerPixel);
    const QByteArray whole = bitmapFile ? IcoWriter::bitmapFile(entry) : icon(entry);
    const qsizetype streamStart = (bitmapFile ? 14 : ImageStart) + pixelStart;
    const QImage wholeImage = imageOf(IconBytes(whole).file.decodeImage(0));
    QCOMPARE(pixelsShownOf(wholeImage, entry.image), pixelsShownOf(entry.image, entry.image));

    qsizetype shownBefore = 0;
    for (qsizetype length = 0; length <= whole.size() - streamStart; ++length) {
        QByteArray file = whole;
        if (bitmapFile)
            file.truncate(streamStart + length);
        else
            putU32(file, ImageStart + 20, quint32(std::max<qsizetype>(length, 1)));
        const Picture decoded = IconBytes(file).file.decodeImage(0);
        if (length < 2) {
            QCOMPARE(decoded.errorNumber(), int(ErrorCode::DamagedIconFile));
            continue;
        }
        QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
        // In an icon, the bytes after a shorter stream are read as its AND mask, which can
        // hide pixels but never show others.
        const qsizetype shown = pixelsShownOf(imageOf(decoded), wholeImage);
        QVERIFY2(shown >= (bitmapFile ? shownBefore : 0), qPrintable(QString::number(length)));
        shownBefore = shown;
    }
    QCOMPARE(shownBefore, pixelsShownOf(wholeImage, wholeImage));
}

// The AND mask after a run-length stream can hide pixels the stream wrote; it cannot show
// pixels the stream skipped.
void TestBitmapForms::runLengthImageWithAMask()
{
    IcoWriter::Entry e = entry(filled(4, 1, 0), 8);
    e.palette = gridPalette();
    e.runLength = true;
    e.pixels = Stream(8).run(2, 1).delta(1, 0).run(1, 2).endOfBitmap().bytes();
    QByteArray file = icon(e);
    const qsizetype maskStart = file.size() - 4;
    file[maskStart] = char(0x40); // the second pixel
    COMPARE_PIXELS(imageOf(IconBytes(file).file.decodeImage(0)), grid({"1..2"}));
}

// A header may promise the largest image with only a few bytes behind it: the image is whole
// and transparent where the stream says nothing.
void TestBitmapForms::largeImageFromATinyStream()
{
    QByteArray file = runLengthIcon(8, 4, 3, Stream(8).run(255, 1).run(255, 1).bytes());
    putU32(file, ImageStart + DibWidth, 1024);
    putU32(file, ImageStart + DibHeight, 2 * 1024);
    putU32(file, ImageStart + 20, 0xFFFFFFFF); // the stream's size
    const Picture decoded = IconBytes(file).file.decodeImage(0);
    QVERIFY2(decoded.isValid(), decoded.errorText.c_str());
    QCOMPARE(imageOf(decoded).size(), QSize(1024, 1024));
    QCOMPARE(imageOf(decoded).pixel(509, 1023), gridPalette()[1]);
    QCOMPARE(imageOf(decoded).pixel(510, 1023), 0u);
    QCOMPARE(imageOf(decoded).pixel(0, 0), 0u);
}

// The core header's colours are three bytes each, with nothing between them and the pixels.
void TestBitmapForms::coreHeaderColourTable()
{
    IcoWriter::Entry e = entry(grid({"0123", "4567"}), 4);
    e.palette = gridPalette();
    e.headerSize = 12;
    const QByteArray data = IcoWriter::imageData(e);
    QCOMPARE(data.size(), 12 + 16 * 3 + 2 * 4 + 2 * 4);
    const QRgb third = gridPalette()[2];
    QCOMPARE(quint8(data[12 + 2 * 3]), quint8(qBlue(third)));
    QCOMPARE(quint8(data[12 + 2 * 3 + 2]), quint8(qRed(third)));
    COMPARE_PIXELS(imageOf(IconBytes(icon(e)).file.decodeImage(0)), e.image);
}

QTEST_MAIN(TestBitmapForms)
#include "tst_bitmapforms.moc"
