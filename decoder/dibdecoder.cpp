#include "decoder/dibdecoder.h"

#include "decoder/littleendian.h"

#include <QtEndian>

#include <algorithm>
#include <bit>

namespace Dib {
namespace {

constexpr quint32 CompressionRgb = 0;
constexpr quint32 CompressionBitfields = 3;
constexpr QRgb Opaque = 0xFF000000;

// Rows of pixels and of the AND mask are padded to whole 32-bit words.
quint64 rowStride(quint64 width, quint64 bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

bool isKnownDepth(quint16 depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

bool isContiguous(quint32 mask)
{
    if (mask == 0)
        return true;
    const quint32 bits = mask >> std::countr_zero(mask);
    return (bits & (bits + 1)) == 0;
}

// 16 bits without bit fields are 5-5-5; 32 bits carry alpha in the top byte, as icons use it.
std::array<quint32, 4> standardMasks(quint16 depth)
{
    if (depth == 16)
        return {0x7C00, 0x03E0, 0x001F, 0};
    return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

// The masks of BI_BITFIELDS: inside a 108- or 124-byte header, or as three words after a
// 40-byte one. Those three leave alpha unsaid; a 32-bit icon keeps it in the top byte.
std::array<quint32, 4> bitfieldMasks(QByteArrayView dib, quint32 headerSize, quint16 depth)
{
    std::array<quint32, 4> masks = {u32(dib, 40), u32(dib, 44), u32(dib, 48), 0};
    if (headerSize > 40)
        masks[3] = u32(dib, 52);
    else if (depth == 32 && ((masks[0] | masks[1] | masks[2]) & 0xFF000000) == 0)
        masks[3] = 0xFF000000;
    return masks;
}

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits, so that a 5-bit
// 31 becomes 255 and every step stays even.
class Channel
{
public:
    explicit Channel(quint32 mask)
    {
        if (mask == 0)
            return;
        int width = std::popcount(mask);
        m_shift = std::countr_zero(mask);
        if (width > 8) {
            m_shift += width - 8;
            width = 8;
        }
        m_mask = (1u << width) - 1;
        for (quint32 value = 0; value <= m_mask; ++value)
            m_widened[value] = widen(value, width);
    }

    uchar operator()(quint32 pixel) const { return m_widened[(pixel >> m_shift) & m_mask]; }

private:
    static uchar widen(quint32 value, int width)
    {
        quint32 result = 0;
        for (int shift = 8 - width; shift > -width; shift -= width)
            result |= shift >= 0 ? value << shift : value >> -shift;
        return uchar(result);
    }

    int m_shift = 0;
    quint32 m_mask = 0;
    std::array<uchar, 256> m_widened{};
};

const uchar *bytesAt(QByteArrayView dib, qsizetype offset)
{
    return reinterpret_cast<const uchar *>(dib.data()) + offset;
}

// Calls decodeRow(source row, image scanline) for each stored row, bottom-up unless top-down.
template <typename DecodeRow>
void forEachRow(const uchar *rows, qsizetype stride, const Header &header, QImage &image,
                DecodeRow decodeRow)
{
    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int height = header.format.height;
    for (int row = 0; row < height; ++row) {
        const int y = header.topDown ? row : height - 1 - row;
        decodeRow(rows + row * stride, reinterpret_cast<QRgb *>(bits + y * bytesPerLine));
    }
}

// Indexes beyond the colour table give black.
std::array<QRgb, 256> colourTable(QByteArrayView dib, const Header &header)
{
    std::array<QRgb, 256> table;
    table.fill(Opaque);
    const uchar *entry = bytesAt(dib, header.paletteOffset);
    for (int i = 0; i < header.paletteSize; ++i, entry += 4)
        table[size_t(i)] = qRgb(entry[2], entry[1], entry[0]);
    return table;
}

template <int Depth> void decodeIndexed(QByteArrayView dib, const Header &header, QImage &image)
{
    const std::array<QRgb, 256> table = colourTable(dib, header);
    const int width = header.format.width;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const uchar *source, QRgb *line) {
                   for (int x = 0; x < width; ++x) {
                       const int bit = x * Depth;
                       const int index =
                           (source[bit >> 3] >> (8 - Depth - (bit & 7))) & ((1 << Depth) - 1);
                       line[x] = table[size_t(index)];
                   }
               });
}

void decodeRgb24(QByteArrayView dib, const Header &header, QImage &image)
{
    const int width = header.format.width;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const uchar *source, QRgb *line) {
                   for (int x = 0; x < width; ++x, source += 3)
                       line[x] = qRgb(source[2], source[1], source[0]);
               });
}

// The common 32-bit layout is already ARGB32's: B, G, R, A, so rows are copied whole.
// Returns whether any alpha is set.
bool decodeArgb32(QByteArrayView dib, const Header &header, QImage &image)
{
    const int width = header.format.width;
    QRgb alphaSeen = 0;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const uchar *source, QRgb *line) {
                   qFromLittleEndian<quint32>(source, width, line);
                   const QRgb *pixels = line;
                   for (int x = 0; x < width; ++x)
                       alphaSeen |= pixels[x];
               });
    return (alphaSeen & Opaque) != 0;
}

// Any bit fields in 16 or 32 bits. Returns whether any alpha is set.
template <typename Pixel>
bool decodeBitfields(QByteArrayView dib, const Header &header, QImage &image)
{
    const Channel red(header.masks[0]);
    const Channel green(header.masks[1]);
    const Channel blue(header.masks[2]);
    const Channel alpha(header.masks[3]);
    const int width = header.format.width;
    uchar alphaSeen = 0;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const uchar *source, QRgb *line) {
                   for (int x = 0; x < width; ++x, source += sizeof(Pixel)) {
                       const quint32 pixel = qFromLittleEndian<Pixel>(source);
                       const uchar a = alpha(pixel);
                       alphaSeen |= a;
                       line[x] = qRgba(red(pixel), green(pixel), blue(pixel), a);
                   }
               });
    return alphaSeen != 0;
}

// Set bits of the AND mask are transparent; every other pixel is opaque.
void applyMask(QByteArrayView dib, const Header &header, QImage &image)
{
    const int width = header.format.width;
    const auto maskStride = qsizetype(rowStride(quint64(width), 1));
    forEachRow(bytesAt(dib, header.maskOffset), maskStride, header, image,
               [&](const uchar *mask, QRgb *line) {
                   for (int x = 0; x < width; ++x) {
                       const bool transparent = (mask[x >> 3] >> (7 - (x & 7))) & 1;
                       line[x] = transparent ? 0 : line[x] | Opaque;
                   }
               });
}

void makeOpaque(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= Opaque;
    }
}

} // namespace

Checked<Header> readHeader(QByteArrayView start, quint64 imageSize, Layout layout,
                           quint64 pixelOffset)
{
    if (imageSize < 4)
        return Picture::damaged("image header truncated");
    const quint32 headerSize = u32(start, 0);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        return Picture::damaged("image header of unknown size");
    if (imageSize < headerSize)
        return Picture::damaged("image header truncated");

    Header header;
    const qint64 width = qint32(u32(start, 4));
    qint64 height = qint32(u32(start, 8));
    const quint16 depth = u16(start, 14);
    const quint32 compression = u32(start, 16);
    const quint32 coloursUsed = u32(start, 32);

    if (layout == Layout::IconImage) {
        height = height > 0 ? height / 2 : 0; // top-down icon images do not exist
    } else if (height < 0) {
        header.topDown = true;
        height = -height;
    }
    if (width <= 0 || width > MaxImageSide || height <= 0 || height > MaxImageSide)
        return Picture::damaged("image size out of range");
    if (!isKnownDepth(depth))
        return Picture::damaged("unknown bit depth");
    const bool bitfields = compression == CompressionBitfields && (depth == 16 || depth == 32);
    if (compression != CompressionRgb && !bitfields)
        return Picture::damaged("unknown compression");

    quint64 tableOffset = headerSize;
    header.masks = standardMasks(depth);
    if (bitfields) {
        if (headerSize == 40)
            tableOffset += 3 * 4;
        if (imageSize < tableOffset)
            return Picture::damaged("bit field masks truncated");
        header.masks = bitfieldMasks(start, headerSize, depth);
        if (!std::all_of(header.masks.begin(), header.masks.end(), isContiguous))
            return Picture::damaged("bit field masks that are not contiguous");
    }

    quint64 tableEnd = tableOffset;
    if (depth <= 8) {
        const quint64 capacity = 1u << depth;
        const quint64 colours = coloursUsed != 0 ? coloursUsed : capacity;
        tableEnd += colours * 4;
        if (tableEnd > imageSize)
            return Picture::damaged("colour table truncated");
        header.paletteSize = int(std::min(colours, capacity));
    }

    const quint64 pixelStart = std::max(tableEnd, pixelOffset);
    const quint64 stride = rowStride(quint64(width), depth);
    const quint64 pixelEnd = pixelStart + stride * quint64(height);
    if (pixelEnd > imageSize)
        return Picture::damaged("image data truncated");
    if (layout == Layout::IconImage &&
        pixelEnd + rowStride(quint64(width), 1) * quint64(height) <= imageSize)
        header.maskOffset = qsizetype(pixelEnd);

    header.format = {int(width), int(height), depth, ImageKind::Bitmap};
    header.paletteOffset = qsizetype(tableOffset);
    header.pixelOffset = qsizetype(pixelStart);
    header.stride = qsizetype(stride);
    return header;
}

Picture decode(QByteArrayView dib, const Header &header)
{
    QImage image(header.format.width, header.format.height, QImage::Format_ARGB32);
    if (image.isNull())
        return Picture::outOfMemory();
    bool usesAlpha = false;
    switch (header.format.bitsPerPixel) {
    case 1:
        decodeIndexed<1>(dib, header, image);
        break;
    case 4:
        decodeIndexed<4>(dib, header, image);
        break;
    case 8:
        decodeIndexed<8>(dib, header, image);
        break;
    case 16:
        usesAlpha = decodeBitfields<quint16>(dib, header, image);
        break;
    case 24:
        decodeRgb24(dib, header, image);
        break;
    default:
        usesAlpha = header.masks == standardMasks(32)
                        ? decodeArgb32(dib, header, image)
                        : decodeBitfields<quint32>(dib, header, image);
        break;
    }
    // An image's own alpha wins. Where it has none, or every alpha value is 0 (as in many old
    // 32-bit icons), the AND mask says which pixels show; without a mask all of them do.
    if (!usesAlpha) {
        if (header.maskOffset >= 0)
            applyMask(dib, header, image);
        else if (header.format.bitsPerPixel == 16 || header.format.bitsPerPixel == 32)
            makeOpaque(image); // their alpha was read as 0
    }
    Picture picture;
    picture.image = std::move(image);
    picture.format = header.format;
    return picture;
}

} // namespace Dib
