/*
 * Encodes pictures into icon, cursor and BMP files, byte by byte in little-endian order. write()
 * makes the data of the images first, through imageData(), because the directory in front of them
 * states their sizes and offsets. dibData() puts together header, masks, colour table, colour bits
 * and AND mask, and serves icon images and bitmapFile() alike. Its helpers read scan lines as
 * QRgb, so its callers convert the picture to Format_ARGB32 beforehand. For run-length data
 * encodeRow() chooses between runs, literals and skips, and RunLengthStream turns the choices into
 * bytes.
 */
#include "tools/icowriter.h"

#include <QBuffer>
#include <QtEndian>

#include <bit>
#include <limits>
#include <utility>

namespace IcoWriter {
namespace {

constexpr quint32 BiRgb = 0;
constexpr quint32 BiRle8 = 1;
constexpr quint32 BiRle4 = 2;
constexpr quint32 BiBitfields = 3;
constexpr quint32 BiAlphaBitfields = 6;
constexpr quint32 LcsSrgb = 0x73524742; // 'sRGB'
constexpr quint32 LcsGmImages = 4;
constexpr int BmpFileHeaderSize = 14;

using Masks = std::array<quint32, 4>; // red, green, blue, alpha

enum class Storage
{
    IconImage,  // colour rows and AND mask stacked, bottom-up
    BitmapFile, // colour rows only, the height the image's own
};

void appendU8(QByteArray &out, quint8 value)
{
    out.append(char(value));
}

void appendU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendZeros(QByteArray &out, int count)
{
    out.append(count, '\0');
}

// Rows of DIB bits, and of the AND mask, are padded to whole 32-bit words.
int rowStride(int width, int bitsPerPixel)
{
    // Three pixels at 24 bits are 72 bits: (72 + 31) / 32 gives 3 words, so 12 bytes. The product
    // is taken in 64 bits because a wide row's bits can exceed an int.
    return int((qint64(width) * bitsPerPixel + 31) / 32 * 4);
}

bool isPaletted(int bitsPerPixel)
{
    return bitsPerPixel <= 8;
}

bool isTransparent(QRgb pixel)
{
    return qAlpha(pixel) == 0;
}

// The colour the colour bits hold for a pixel: a masked pixel is black, so that drawing through
// the mask leaves the background untouched.
QRgb writtenColour(QRgb pixel, bool mask)
{
    return mask && isTransparent(pixel) ? qRgb(0, 0, 0)
                                        : qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

bool usesBitfields(const Entry &entry)
{
    return entry.bitfields && (entry.bitsPerPixel == 16 || entry.bitsPerPixel == 32);
}

bool usesRunLength(const Entry &entry)
{
    return entry.runLength && (entry.bitsPerPixel == 4 || entry.bitsPerPixel == 8);
}

quint32 compression(const Entry &entry)
{
    // The two cases cannot meet, since run lengths apply to 4 and 8 bits and bit fields to 16 and
    // 32. At other depths the flags have no effect and the data is plain BI_RGB.
    if (usesRunLength(entry))
        return entry.bitsPerPixel == 8 ? BiRle8 : BiRle4;
    if (usesBitfields(entry))
        return entry.alphaBitfields ? BiAlphaBitfields : BiBitfields;
    return BiRgb;
}

// How the pixels of 16 and 32 bits are packed.
Masks channelMasks(const Entry &entry)
{
    // Masks that are all 0 fall through to the defaults. At 16 bits these depend on the
    // compression: 5-6-5 with bit fields, 5-5-5 without.
    if (usesBitfields(entry) && entry.masks != Masks{})
        return entry.masks;
    if (entry.bitsPerPixel == 32)
        return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    if (usesBitfields(entry))
        return {0xF800, 0x07E0, 0x001F, 0};
    return {0x7C00, 0x03E0, 0x001F, 0};
}

// The top bits of an 8-bit channel, or for a wider channel the value widened by repeating it.
quint32 packChannel(int value, quint32 mask)
{
    if (mask == 0)
        return 0;
    const int width = std::popcount(mask);
    quint32 bits = 0;
    // For the 6-bit mask 0x07E0 the only shift is -2, so 0xFF becomes 0x3F. For a 10-bit mask the
    // shifts are 2 and -6: 0x3FC | 0x03 gives 0x3FF, so full intensity stays full at any width.
    for (int shift = width - 8; shift > -8; shift -= 8)
        bits |= shift >= 0 ? quint32(value) << shift : quint32(value) >> -shift;
    // The width comes from the number of set bits and the position from the lowest one, so a
    // mask's bits are expected to be contiguous.
    return (bits & (mask >> std::countr_zero(mask))) << std::countr_zero(mask);
}

quint32 packPixel(QRgb pixel, const Masks &masks, bool mask)
{
    // Without an alpha channel, a transparent pixel is the AND mask's business.
    const QRgb colour = masks[3] != 0 ? pixel : writtenColour(pixel, mask);
    return packChannel(qRed(colour), masks[0]) | packChannel(qGreen(colour), masks[1]) |
           packChannel(qBlue(colour), masks[2]) | packChannel(qAlpha(colour), masks[3]);
}

QList<QRgb> paletteFor(const QImage &image, const Entry &entry)
{
    const int capacity = 1 << entry.bitsPerPixel;
    QList<QRgb> palette = entry.palette;
    if (palette.isEmpty()) {
        // Collecting stops once the table is full; colours met later are written as their nearest
        // entry.
        for (int y = 0; y < image.height() && palette.size() < capacity; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width() && palette.size() < capacity; ++x) {
                const QRgb colour = writtenColour(line[x], entry.mask);
                if (!palette.contains(colour))
                    palette.append(colour);
            }
        }
    }
    // The table always gets the full size for the depth, 16 entries at 4 bits: a shorter one is
    // filled up with black, a longer one is cut. dibData() relies on this when it states 0 colours
    // used.
    palette.resize(capacity, qRgb(0, 0, 0));
    return palette;
}

// Nearness is the squared distance in red, green and blue; alpha plays no part. Of entries equally
// near the first wins, because only a smaller distance replaces the best.
int nearestIndex(const QList<QRgb> &palette, QRgb colour)
{
    int best = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < palette.size(); ++i) {
        const qint64 dr = qRed(palette[i]) - qRed(colour);
        const qint64 dg = qGreen(palette[i]) - qGreen(colour);
        const qint64 db = qBlue(palette[i]) - qBlue(colour);
        const qint64 distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

// One row of colour bits, left to right, padded.
QByteArray colourRow(const QRgb *line, int width, const Entry &entry, const QList<QRgb> &palette)
{
    QByteArray row;
    row.reserve(rowStride(width, entry.bitsPerPixel));
    const int bpp = entry.bitsPerPixel;
    if (isPaletted(bpp)) {
        const int perByte = 8 / bpp;
        for (int x = 0; x < width; x += perByte) {
            quint8 byte = 0;
            for (int i = 0; i < perByte; ++i) {
                const int index =
                    x + i < width ? nearestIndex(palette, writtenColour(line[x + i], entry.mask))
                                  : 0;
                // The leftmost pixel takes the highest bits: at 4 bits the indexes 0xA and 0x3
                // give 0xA3, at 1 bit the first pixel is bit 7. Places past the end of the row
                // hold index 0.
                byte |= quint8(index << (8 - bpp * (i + 1)));
            }
            appendU8(row, byte);
        }
    } else if (bpp == 24) {
        for (int x = 0; x < width; ++x) {
            const QRgb colour = writtenColour(line[x], entry.mask);
            appendU8(row, quint8(qBlue(colour)));
            appendU8(row, quint8(qGreen(colour)));
            appendU8(row, quint8(qRed(colour)));
        }
    } else {
        const Masks masks = channelMasks(entry);
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = packPixel(line[x], masks, entry.mask);
            if (bpp == 32)
                appendU32(row, pixel);
            else
                appendU16(row, quint16(pixel));
        }
    }
    row.resize(rowStride(width, bpp), '\0');
    return row;
}

// How many pixels from `x` on a single encoded run can give: one index at 8 bits, two in turn
// at 4.
int encodedRunLength(const QList<int> &indexes, int x, int end, int bitsPerIndex)
{
    // At 4 bits an index is compared with the one two places before, so 5 7 5 7 5 is a run of 5,
    // and two pixels are a run whatever they hold. The limit of 255 is what the count byte can
    // state.
    const int period = bitsPerIndex == 8 ? 1 : 2;
    int length = 1;
    while (x + length < end && length < 255 &&
           (length < period || indexes[x + length] == indexes[x + length - period]))
        ++length;
    return length;
}

// Transparent pixels are skipped: by a delta inside a row, by the end of the line after its
// last opaque pixel. Repeats become encoded runs, the rest absolute runs.
void encodeRow(RunLengthStream &stream, const QList<int> &indexes, const QList<bool> &skipped,
               int bitsPerIndex)
{
    const int width = int(indexes.size());
    int x = 0;
    while (x < width) {
        int gap = 0;
        while (x + gap < width && skipped[x + gap])
            ++gap;
        // Nothing is written for the transparent rest of the row; the escape that runLengthData()
        // adds after the row covers it.
        if (x + gap == width)
            return;
        while (gap > 0) {
            // A delta holds its distance in one byte, so a gap of 300 pixels becomes deltas of 255
            // and 45.
            const int step = std::min(gap, 255);
            stream.delta(step, 0);
            x += step;
            gap -= step;
        }
        int end = x; // the end of the opaque stretch, as far as one run reaches
        while (end < width && !skipped[end] && end - x < 255)
            ++end;
        const int run = encodedRunLength(indexes, x, end, bitsPerIndex);
        // Runs shorter than 3 are used only where fewer than 3 opaque pixels remain. An absolute
        // run cannot hold those: its count of 1 would read as the end of the bitmap and 2 as a
        // delta.
        if (run >= 3 || end - x < 3) {
            // At 4 bits the byte holds both alternating indexes: 5 7 5 becomes count 3 and byte
            // 0x57. A run of 1 has no second index, and reading one could pass the end of the row.
            const int low = run > 1 ? indexes[x + 1] : 0;
            stream.run(run, quint8(bitsPerIndex == 8 ? indexes[x] : indexes[x] << 4 | low));
            x += run;
            continue;
        }
        // At least 3 pixels remain and no run of 3 starts at x, so the first three can be taken
        // unseen. The literal then grows until a run worth encoding starts: at 8 bits 1 2 3 4 4 4
        // gives the literal 1 2 3 and a run of three 4s.
        int literal = 3;
        while (x + literal < end && encodedRunLength(indexes, x + literal, end, bitsPerIndex) < 3)
            ++literal;
        stream.absolute(QList<quint8>(indexes.begin() + x, indexes.begin() + x + literal));
        x += literal;
    }
}

// The colour rows as BI_RLE8 or BI_RLE4, in the order they are stored.
QByteArray runLengthData(const QImage &image, const Entry &entry, const QList<QRgb> &palette,
                         const QList<int> &rowOrder)
{
    RunLengthStream stream(entry.bitsPerPixel);
    QList<int> indexes(image.width());
    QList<bool> skipped(image.width());
    for (qsizetype row = 0; row < rowOrder.size(); ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(rowOrder[row]));
        for (int x = 0; x < image.width(); ++x) {
            skipped[x] = isTransparent(line[x]);
            // Transparent pixels get an index too, but encodeRow() does not read it, as its
            // stretches end at a skipped pixel.
            indexes[x] = nearestIndex(palette, writtenColour(line[x], entry.mask));
        }
        encodeRow(stream, indexes, skipped, entry.bitsPerPixel);
        if (row + 1 < rowOrder.size())
            stream.endOfLine();
    }
    // This escape stands in for the last row's end of line.
    stream.endOfBitmap();
    return stream.bytes();
}

QByteArray maskRow(const QRgb *line, int width)
{
    QByteArray row(rowStride(width, 1), '\0');
    for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the top bit of its byte: pixel 10 sets 0x20 in byte 1.
        if (isTransparent(line[x]))
            row[x / 8] = char(quint8(row[x / 8]) | (0x80 >> (x % 8)));
    }
    return row;
}

bool isWindowsHeader(int headerSize)
{
    // The three sizes left out are the OS/2 forms, which get no bit-field masks, neither inside
    // the header nor after it.
    return headerSize != 12 && headerSize != 16 && headerSize != 64;
}

// Bit-field masks a header of this size holds, from byte 40 on.
int masksInHeader(int headerSize)
{
    if (!isWindowsHeader(headerSize) || headerSize < 52)
        return 0;
    // Three masks of 4 bytes after byte 40 end at 52, and the alpha mask ends at 56.
    return headerSize >= 56 ? 4 : 3;
}

// The masks BI_BITFIELDS and BI_ALPHABITFIELDS need that the header has no room for.
QList<quint32> masksAfterHeader(const Entry &entry)
{
    QList<quint32> after;
    if (!usesBitfields(entry) || !isWindowsHeader(entry.headerSize))
        return after;
    const Masks masks = channelMasks(entry);
    const int count = entry.alphaBitfields ? 4 : 3;
    // Continues where the header stops. With BI_ALPHABITFIELDS a 40-byte header is followed by all
    // four masks, a 52-byte one by alpha alone, and one of 56 bytes or more by none.
    for (int i = masksInHeader(entry.headerSize); i < count; ++i)
        after.append(masks[size_t(i)]);
    return after;
}

// `coloursUsed` 0 means all the depth can index.
void appendHeader(QByteArray &out, const Entry &entry, int width, int height, quint32 sizeImage,
                  quint32 coloursUsed)
{
    const int headerSize = entry.headerSize;
    appendU32(out, quint32(headerSize));
    if (headerSize == 12) {
        appendU16(out, quint16(width));
        appendU16(out, quint16(height));
        appendU16(out, 1);
        appendU16(out, quint16(entry.bitsPerPixel));
        return;
    }
    appendU32(out, quint32(width));
    appendU32(out, quint32(height));
    appendU16(out, 1);
    appendU16(out, quint16(entry.bitsPerPixel));
    // The 16-byte header ends with the bit count, so it states neither compression nor colours
    // used.
    if (headerSize == 16)
        return;
    appendU32(out, compression(entry));
    appendU32(out, sizeImage);
    appendZeros(out, 2 * 4); // resolution
    appendU32(out, coloursUsed);
    appendZeros(out, 4); // colours important: all
    if (headerSize == 64) {
        appendZeros(out, 24); // OS/2 units, orientation, halftoning, colour encoding
        return;
    }
    // Headers of 52 bytes and more have the mask fields even without bit fields; zeros then fill
    // them, so that the fields behind keep their places.
    const Masks masks = usesBitfields(entry) ? channelMasks(entry) : Masks{};
    for (int i = 0; i < masksInHeader(headerSize); ++i)
        appendU32(out, masks[size_t(i)]);
    // The parts must add up to the size stated first: 56 bytes so far, 4 and 48 here make 108, and
    // the 16 of the next block make 124.
    if (headerSize >= 108) {
        appendU32(out, LcsSrgb);
        appendZeros(out, 36 + 3 * 4); // endpoints and gamma, unused with sRGB
    }
    if (headerSize >= 124) {
        appendU32(out, LcsGmImages);
        appendZeros(out, 3 * 4); // no colour profile, reserved
    }
}

struct DibBytes
{
    QByteArray bytes;
    // Counted from the start of the DIB; bitmapFile() adds the 14 bytes of the file header.
    int pixelOffset = 0; // where the colour bits start
};

// The colour table: what the pixels index, or the optimal palette where the header can count it.
QList<QRgb> colourTable(const QImage &image, const Entry &entry)
{
    if (isPaletted(entry.bitsPerPixel))
        return paletteFor(image, entry);
    return entry.headerSize == 12 || entry.headerSize == 16 ? QList<QRgb>() : entry.optimalPalette;
}

DibBytes dibData(const QImage &image, const Entry &entry, Storage storage, bool topDown = false)
{
    const QList<QRgb> palette = colourTable(image, entry);
    const int width = image.width();
    const int height = image.height();
    // The image's rows in the order they are stored: 2, 1, 0 for a bottom-up image of height 3.
    // Colour bits and AND mask both follow it, so their rows correspond.
    QList<int> rowOrder;
    for (int row = 0; row < height; ++row)
        rowOrder.append(topDown ? row : height - 1 - row);

    // Given pixels replace the colour bits alone; header, colour table and AND mask are still made
    // from the entry and its image.
    QByteArray colours = entry.pixels;
    if (colours.isEmpty() && usesRunLength(entry)) {
        colours = runLengthData(image, entry, palette, rowOrder);
    } else if (colours.isEmpty()) {
        for (const int y : std::as_const(rowOrder))
            colours += colourRow(reinterpret_cast<const QRgb *>(image.constScanLine(y)), width,
                                 entry, palette);
    }
    QByteArray mask;
    if (storage == Storage::IconImage && entry.mask) {
        for (const int y : std::as_const(rowOrder))
            mask += maskRow(reinterpret_cast<const QRgb *>(image.constScanLine(y)), width);
    }
    // A run-length stream's size is what says where it ends.
    const auto sizeImage = quint32(colours.size() + (usesRunLength(entry) ? 0 : mask.size()));
    // An icon's header counts colour and mask rows together, so a picture 32 pixels high states
    // 64, even when `mask` is off and no mask rows follow.
    const int storedHeight = storage == Storage::IconImage ? 2 * height : height;

    DibBytes dib;
    // For paletted depths 0 stands for the full table, which paletteFor() always makes. An optimal
    // palette has to be counted, since the depth does not tell a reader how many colours to pass
    // over before the pixels.
    const auto tableColours = quint32(isPaletted(entry.bitsPerPixel) ? 0 : palette.size());
    const quint32 coloursUsed = entry.coloursUsed != 0 ? entry.coloursUsed : tableColours;
    appendHeader(dib.bytes, entry, width, topDown ? -storedHeight : storedHeight, sizeImage,
                 coloursUsed);
    for (const quint32 word : masksAfterHeader(entry))
        appendU32(dib.bytes, word);
    for (const QRgb colour : palette) {
        appendU8(dib.bytes, quint8(qBlue(colour)));
        appendU8(dib.bytes, quint8(qGreen(colour)));
        appendU8(dib.bytes, quint8(qRed(colour)));
        if (entry.headerSize != 12) // the core header's colours have no reserved byte
            appendU8(dib.bytes, 0);
    }
    dib.pixelOffset = int(dib.bytes.size());
    dib.bytes += colours + mask;
    return dib;
}

quint8 directorySize(int pixels)
{
    // The directory has one byte for a side, in which 0 means 256; larger sides are written as 0
    // too.
    return pixels >= 256 ? 0 : quint8(pixels);
}

constexpr int FileHeaderSize = 6;
constexpr int DirectoryEntrySize = 16;

QByteArray fileHeader(Type type, int count)
{
    QByteArray out;
    appendU16(out, 0);
    appendU16(out, quint16(type));
    appendU16(out, quint16(count));
    return out;
}

void appendDirectoryEntry(QByteArray &out, const Entry &entry, Type type, quint32 size,
                          quint32 offset)
{
    // The colour count is a byte as well: 4 bits give 16, but the 256 colours of 8 bits do not fit
    // and are written as 0, as for deeper and PNG entries.
    const bool paletted = !entry.png && entry.bitsPerPixel < 8;
    appendU8(out, directorySize(entry.image.width()));
    appendU8(out, directorySize(entry.image.height()));
    appendU8(out, paletted ? quint8(1 << entry.bitsPerPixel) : 0);
    appendU8(out, 0);
    if (type == Type::Cursor) {
        appendU16(out, quint16(entry.hotSpot.x()));
        appendU16(out, quint16(entry.hotSpot.y()));
    } else {
        appendU16(out, 1);
        appendU16(out, quint16(entry.bitsPerPixel));
    }
    appendU32(out, size - quint32(entry.countedShortBy));
    appendU32(out, offset);
}

} // namespace

QByteArray imageData(const Entry &entry)
{
    // Given pixels are the whole PNG stream here, so the image serves only for the size in the
    // directory.
    if (entry.png && !entry.pixels.isEmpty())
        return entry.pixels;
    const QImage image = entry.image.convertToFormat(QImage::Format_ARGB32);
    return entry.png ? imageFile(image, "PNG") : dibData(image, entry, Storage::IconImage).bytes;
}

QByteArray write(const QList<Entry> &entries, Type type)
{
    QList<QByteArray> images;
    images.reserve(entries.size());
    for (const Entry &entry : entries)
        images.append(imageData(entry));
    QByteArray out = fileHeader(type, int(entries.size()));
    // The first image follows the directory directly: with two entries it starts at 6 + 2 * 16 =
    // 38. Offsets grow by the full sizes, in the order the images are appended below.
    quint32 offset = quint32(FileHeaderSize + DirectoryEntrySize * entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        appendDirectoryEntry(out, entries[i], type, quint32(images[i].size()), offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : std::as_const(images))
        out += image;
    return out;
}

QByteArray writeRepeated(const Entry &entry, int count, Layout layout)
{
    const QByteArray image = imageData(entry);
    const auto size = quint32(image.size());
    QByteArray out = fileHeader(Type::Icon, count);
    const auto directoryEnd = quint32(FileHeaderSize + DirectoryEntrySize * count);
    for (int i = 0; i < count; ++i) {
        // With 3 images of 100 bytes the directory ends at 54: separate copies start at 54, 154
        // and 254, while shared data puts 54 in all three entries.
        const quint32 offset =
            layout == Layout::SharedData ? directoryEnd : directoryEnd + i * size;
        appendDirectoryEntry(out, entry, Type::Icon, size, offset);
    }
    out += layout == Layout::SharedData ? image : image.repeated(count);
    return out;
}

QByteArray imageFile(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

QByteArray bitmapFile(const Entry &entry, bool topDown)
{
    const QImage image = entry.image.convertToFormat(QImage::Format_ARGB32);
    const DibBytes dib = dibData(image, entry, Storage::BitmapFile, topDown);
    QByteArray out("BM");
    appendU32(out, quint32(BmpFileHeaderSize + dib.bytes.size()));
    appendU32(out, 0); // reserved
    appendU32(out, quint32(BmpFileHeaderSize + dib.pixelOffset));
    return out + dib.bytes;
}

RunLengthStream::RunLengthStream(int bitsPerIndex)
    : m_bitsPerIndex(bitsPerIndex)
{
}

RunLengthStream &RunLengthStream::run(int count, quint8 index)
{
    // A count of 0 makes the pair an escape, which is how endOfLine(), endOfBitmap() and delta()
    // use this method. Only the low byte of a larger count is kept, so pixel runs must stay within
    // 1 to 255.
    appendU8(m_bytes, quint8(count));
    appendU8(m_bytes, index);
    return *this;
}

RunLengthStream &RunLengthStream::absolute(const QList<quint8> &indexes)
{
    appendU8(m_bytes, 0);
    appendU8(m_bytes, quint8(indexes.size()));
    QByteArray packed;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        if (m_bitsPerIndex == 8)
            appendU8(packed, indexes[i]);
        else if (i % 2 == 0)
            appendU8(packed, quint8(indexes[i] << 4));
        else
            packed.back() = char(quint8(packed.back()) | (indexes[i] & 0x0F));
    }
    // The count written above leaves the padding out: three 8-bit indexes state 3 and take 4
    // bytes. At 4 bits 5 7 9 packs to 0x57 0x90 and needs none.
    if (packed.size() % 2 != 0)
        appendU8(packed, 0);
    m_bytes += packed;
    return *this;
}

RunLengthStream &RunLengthStream::endOfLine()
{
    return run(0, 0);
}

RunLengthStream &RunLengthStream::endOfBitmap()
{
    return run(0, 1);
}

RunLengthStream &RunLengthStream::delta(int right, int up)
{
    run(0, 2);
    appendU8(m_bytes, quint8(right));
    appendU8(m_bytes, quint8(up));
    return *this;
}

QList<QRgb> standardPalette16()
{
    // The order matters, as pixels refer to colours by position. Entries 1 to 6 are the dark forms
    // of 9 to 14, with the two greys at 7 and 8 between them.
    return {
        qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00),
        qRgb(0x80, 0x80, 0x00), qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80),
        qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0), qRgb(0x80, 0x80, 0x80),
        qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
        qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF),
        qRgb(0xFF, 0xFF, 0xFF),
    };
}

} // namespace IcoWriter
