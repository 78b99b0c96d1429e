#include "decoder/dibdecoder.h"

#include "decoder/byteorder.h"
#include "decoder/pixelrows.h"
#include "decoder/rledecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Dib {
namespace {

using Byte = unsigned char;
using Pixel = Image::Pixel;

constexpr Pixel Opaque = 0xFF000000;

Pixel rgba(unsigned red, unsigned green, unsigned blue, unsigned alpha)
{
    return Pixel(alpha << 24 | red << 16 | green << 8 | blue);
}

Pixel rgb(unsigned red, unsigned green, unsigned blue)
{
    return rgba(red, green, blue, 255);
}

enum class Compression
{
    Rgb,
    Rle8,
    Rle4,
    Bitfields,      // red, green and blue masks; alpha too in headers of 56 bytes and more
    AlphaBitfields, // all four masks
    Unsupported,    // JPEG, PNG, Huffman, RLE24 and unknown values
};

// The compression field's values, as Windows headers number them.
Compression windowsCompression(std::uint32_t value)
{
    switch (value) {
    case 0:
        return Compression::Rgb;
    case 1:
        return Compression::Rle8;
    case 2:
        return Compression::Rle4;
    case 3:
        return Compression::Bitfields;
    case 6:
        return Compression::AlphaBitfields;
    default:
        return Compression::Unsupported;
    }
}

// OS/2 2.x headers share the first three; its 3 is Huffman coding and 4 is RLE24.
Compression os2Compression(std::uint32_t value)
{
    return value <= 2 ? windowsCompression(value) : Compression::Unsupported;
}

// The fields every header form has, read from whichever form this one is.
struct HeaderFields
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t depth = 0;
    Compression compression = Compression::Rgb;
    std::uint32_t pixelSize = 0;   // 0: not given
    std::uint32_t coloursUsed = 0; // 0: all the depth can index
    int paletteEntrySize = 4;
};

// `start` holds at least `headerSize` bytes, or HeaderBytes of a larger header.
HeaderFields readFields(std::string_view start, std::uint32_t headerSize)
{
    HeaderFields fields;
    if (headerSize == 12) {
        // The core header: 16-bit width and height, 3-byte colours, no compression.
        fields.width = u16(start, 4);
        fields.height = u16(start, 6);
        fields.depth = u16(start, 10);
        fields.paletteEntrySize = 3;
        return fields;
    }
    fields.width = std::int32_t(u32(start, 4));
    fields.height = std::int32_t(u32(start, 8));
    fields.depth = u16(start, 14);
    if (headerSize == 16) // the OS/2 2.x header cut short after the depth
        return fields;
    const std::uint32_t compression = u32(start, 16);
    fields.compression =
        headerSize == 64 ? os2Compression(compression) : windowsCompression(compression);
    fields.pixelSize = u32(start, 20);
    fields.coloursUsed = u32(start, 32);
    return fields;
}

bool fitsDepth(Compression compression, std::uint16_t depth)
{
    switch (compression) {
    case Compression::Rgb:
        return true;
    case Compression::Rle8:
        return depth == 8;
    case Compression::Rle4:
        return depth == 4;
    case Compression::Bitfields:
    case Compression::AlphaBitfields:
        return depth == 16 || depth == 32;
    case Compression::Unsupported:
        break;
    }
    return false;
}

// Rows of pixels and of the AND mask are padded to whole 32-bit words.
std::uint64_t rowStride(std::uint64_t width, std::uint64_t bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

bool isKnownDepth(std::uint16_t depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

bool isContiguous(std::uint32_t mask)
{
    if (mask == 0)
        return true;
    const std::uint32_t bits = mask >> std::countr_zero(mask);
    return (bits & (bits + 1)) == 0;
}

// 16 bits without bit fields are 5-5-5. At 32 bits the top byte is alpha in an icon, which uses
// it so; in a BMP file it is unused, and the picture opaque.
std::array<std::uint32_t, 4> standardMasks(std::uint16_t depth, Layout layout)
{
    if (depth == 16)
        return {0x7C00, 0x03E0, 0x001F, 0};
    return {0x00FF0000, 0x0000FF00, 0x000000FF, layout == Layout::IconImage ? 0xFF000000 : 0};
}

// Whether 32-bit pixels are laid out as ARGB32 is, with alpha in the top byte or without alpha.
bool isArgb32Layout(const std::array<std::uint32_t, 4> &masks)
{
    return masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF &&
           (masks[3] == 0xFF000000 || masks[3] == 0);
}

// How many bit-field masks an image has: red, green, blue, and alpha too where the header has
// room for it or BI_ALPHABITFIELDS says so.
int maskCount(std::uint32_t headerSize, Compression compression)
{
    return headerSize >= 56 || compression == Compression::AlphaBitfields ? 4 : 3;
}

// The masks lie from byte 40 on, in the header or, where it is too short for them, right after
// it. Three masks leave alpha unsaid: a 32-bit icon keeps it in the top byte, a BMP file has none.
std::array<std::uint32_t, 4> bitfieldMasks(std::string_view dib, int count, std::uint16_t depth,
                                           Layout layout)
{
    std::array<std::uint32_t, 4> masks = {u32(dib, 40), u32(dib, 44), u32(dib, 48), 0};
    if (count == 4)
        masks[3] = u32(dib, 52);
    else if (depth == 32 && layout == Layout::IconImage &&
             ((masks[0] | masks[1] | masks[2]) & 0xFF000000) == 0)
        masks[3] = 0xFF000000;
    return masks;
}

// One channel of a bit-field pixel, widened to 8 bits by repeating its bits, so that a 5-bit
// 31 becomes 255 and every step stays even.
class Channel
{
public:
    explicit Channel(std::uint32_t mask)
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
        for (std::uint32_t value = 0; value <= m_mask; ++value)
            m_widened[value] = widen(value, width);
    }

    Byte operator()(std::uint32_t pixel) const { return m_widened[(pixel >> m_shift) & m_mask]; }

private:
    static Byte widen(std::uint32_t value, int width)
    {
        std::uint32_t result = 0;
        for (int shift = 8 - width; shift > -width; shift -= width)
            result |= shift >= 0 ? value << shift : value >> -shift;
        return Byte(result);
    }

    int m_shift = 0;
    std::uint32_t m_mask = 0;
    std::array<Byte, 256> m_widened{};
};

const Byte *bytesAt(std::string_view dib, std::size_t offset)
{
    return reinterpret_cast<const Byte *>(dib.data()) + offset;
}

// Calls decodeRow(source row, image scanline) for each stored row, bottom-up unless top-down.
template <typename DecodeRow>
void forEachRow(const Byte *rows, std::size_t stride, const Extent &header, Image &image,
                DecodeRow decodeRow)
{
    const int height = header.format.height;
    for (int row = 0; row < height; ++row) {
        const int y = header.topDown ? row : height - 1 - row;
        decodeRow(rows + std::size_t(row) * stride, image.row(y));
    }
}

// The colours of the first `Size` indexes: the colour table's, opaque, and black past its end.
template <std::size_t Size>
std::array<Pixel, Size> colourTable(std::string_view dib, const Extent &header)
{
    std::array<Pixel, Size> table{};
    const auto count = std::min(std::size_t(header.paletteSize), Size);
    const Byte *entry = bytesAt(dib, header.paletteOffset);
    if (header.paletteEntrySize == 4 && std::endian::native == std::endian::little) {
        // B, G, R and a reserved byte: a pixel's order, the reserved byte made opaque below.
        std::memcpy(table.data(), entry, count * sizeof(Pixel));
    } else {
        for (std::size_t i = 0; i < count; ++i, entry += header.paletteEntrySize)
            table[i] = rgb(entry[2], entry[1], entry[0]);
    }
    for (Pixel &colour : table)
        colour |= Opaque;
    return table;
}

// What every chunk of a row's bits gives, the pixels of `Depth` bits it holds, leftmost in the
// high bits: a row is then a copy a chunk. Chunks are half-bytes below 8 bits, so that the table
// costs little to build for each image, and at 1 bit four pixels are copied at once.
template <int Depth> class ChunkColours
{
public:
    static constexpr int ChunkBits = Depth <= 4 ? 4 : 8;
    static constexpr int PixelsPerChunk = ChunkBits / Depth;
    static constexpr int ChunksPerByte = 8 / ChunkBits;

    ChunkColours(std::string_view dib, const Extent &header)
    {
        if constexpr (Depth == 8) {
            m_pixels = colourTable<256>(dib, header);
        } else {
            constexpr unsigned IndexMask = (1u << Depth) - 1;
            const std::array<Pixel, 1 << Depth> colours = colourTable<1 << Depth>(dib, header);
            for (unsigned chunk = 0; chunk < Chunks; ++chunk) {
                for (int p = 0; p < PixelsPerChunk; ++p) {
                    const unsigned index = chunk >> (ChunkBits - Depth * (p + 1)) & IndexMask;
                    m_pixels[chunk * PixelsPerChunk + p] = colours[index];
                }
            }
        }
    }

    // Writes the row of `width` pixels that `source` holds.
    void decodeRow(const Byte *source, Pixel *line, int width) const
    {
        constexpr int PixelsPerByte = 8 / Depth;
        const int wholeBytes = width / PixelsPerByte;
        int i = 0;
        if constexpr (Depth == 8) {
            // A pixel a byte: four a turn, so that the loop costs less than the lookups.
            for (; i + 4 <= wholeBytes; i += 4, line += 4) {
                for (int k = 0; k < 4; ++k)
                    decodeByte(source[i + k], line + k);
            }
        }
        for (; i < wholeBytes; ++i, line += PixelsPerByte)
            decodeByte(source[i], line);
        // The row's last byte, inside the stride, gives the pixels left.
        const int pixelsLeft = width % PixelsPerByte;
        if (pixelsLeft != 0) {
            std::array<Pixel, PixelsPerByte> last;
            decodeByte(source[wholeBytes], last.data());
            std::copy_n(last.begin(), pixelsLeft, line);
        }
    }

private:
    static constexpr unsigned Chunks = 1u << ChunkBits;

    void decodeByte(unsigned byte, Pixel *pixels) const
    {
        for (int c = 0; c < ChunksPerByte; ++c) {
            const unsigned chunk = byte >> (ChunkBits * (ChunksPerByte - 1 - c)) & (Chunks - 1);
            std::memcpy(pixels + c * PixelsPerChunk, &m_pixels[chunk * PixelsPerChunk],
                        PixelsPerChunk * sizeof(Pixel));
        }
    }

    std::array<Pixel, Chunks * PixelsPerChunk> m_pixels;
};

template <int Depth> void decodeIndexed(std::string_view dib, const Extent &header, Image &image)
{
    const ChunkColours<Depth> chunks(dib, header);
    const int width = header.format.width;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const Byte *source, Pixel *line) { chunks.decodeRow(source, line, width); });
}

void decodeRgb24(std::string_view dib, const Extent &header, Image &image)
{
    const auto width = std::size_t(header.format.width);
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [width](const Byte *source, Pixel *line) { widenBgr(source, line, width); });
}

// The common 32-bit layout is already a pixel's: B, G, R, A, so rows are copied whole.
void decodeArgb32(std::string_view dib, const Extent &header, Image &image)
{
    const int width = header.format.width;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const Byte *source, Pixel *line) {
                   if constexpr (std::endian::native == std::endian::little) {
                       std::memcpy(line, source, std::size_t(width) * sizeof(Pixel));
                   } else {
                       for (int x = 0; x < width; ++x)
                           line[x] = u32(source + 4 * x);
                   }
               });
}

// The same layout with the fourth byte unused: set opaque on the way, four pixels at a time.
void decodeRgb32(std::string_view dib, const Extent &header, Image &image)
{
    const int width = header.format.width;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const Byte *source, Pixel *line) {
                   int x = 0;
                   if constexpr (std::endian::native == std::endian::little) {
                       for (; x + 4 <= width; x += 4) {
                           std::array<Pixel, 4> block;
                           std::memcpy(block.data(), source + 4 * x, sizeof block);
                           for (Pixel &pixel : block)
                               pixel |= Opaque;
                           std::memcpy(line + x, block.data(), sizeof block);
                       }
                   }
                   for (; x < width; ++x)
                       line[x] = u32(source + 4 * x) | Opaque;
               });
}

// Whether any pixel has alpha. Images that have it mostly show it early, so the search
// usually stops after a few pixels.
bool anyAlpha(const Image &image)
{
    const auto hasAlpha = [](Pixel pixel) { return (pixel & Opaque) != 0; };
    for (int y = 0; y < image.height(); ++y) {
        const Pixel *line = image.row(y);
        if (std::any_of(line, line + image.width(), hasAlpha))
            return true;
    }
    return false;
}

// Any bit fields in 16 or 32 bits. Returns whether any alpha is set.
template <typename Word>
bool decodeBitfields(std::string_view dib, const Extent &header, Image &image)
{
    const Channel red(header.masks[0]);
    const Channel green(header.masks[1]);
    const Channel blue(header.masks[2]);
    const Channel alpha(header.masks[3]);
    const int width = header.format.width;
    Byte alphaSeen = 0;
    forEachRow(bytesAt(dib, header.pixelOffset), header.stride, header, image,
               [&](const Byte *source, Pixel *line) {
                   Byte rowAlpha = 0; // a local of its own, so that it stays in a register
                   for (int x = 0; x < width; ++x, source += sizeof(Word)) {
                       const std::uint32_t pixel = sizeof(Word) == 2 ? u16(source) : u32(source);
                       const Byte a = alpha(pixel);
                       rowAlpha |= a;
                       line[x] = rgba(red(pixel), green(pixel), blue(pixel), a);
                   }
                   alphaSeen |= rowAlpha;
               });
    return alphaSeen != 0;
}

// Which of four pixels an AND mask's half-byte keeps: a set bit is transparent, the high bit the
// leftmost pixel.
constexpr std::array<std::array<Pixel, 4>, 16> KeptByHalfByte = [] {
    std::array<std::array<Pixel, 4>, 16> kept{};
    for (unsigned bits = 0; bits < 16; ++bits) {
        for (unsigned p = 0; p < 4; ++p)
            kept[bits][p] = (bits >> (3 - p) & 1) != 0 ? 0 : ~Pixel(0);
    }
    return kept;
}();

// Clears the four pixels at `line` that the half-byte `bits` marks; copied through a local
// block, the compiler does all four at once.
void applyHalfByte(Pixel *line, unsigned bits)
{
    std::array<Pixel, 4> block;
    std::memcpy(block.data(), line, sizeof block);
    for (std::size_t p = 0; p < 4; ++p)
        block[p] &= KeptByHalfByte[bits][p];
    std::memcpy(line, block.data(), sizeof block);
}

// Set bits of the AND mask are transparent; other pixels stay as they are. Mask bytes are
// mostly 0 and skipped.
void applyMask(std::string_view dib, const Extent &header, Image &image)
{
    const int width = header.format.width;
    const auto maskStride = std::size_t(rowStride(std::uint64_t(width), 1));
    forEachRow(bytesAt(dib, header.maskOffset), maskStride, header, image,
               [&](const Byte *mask, Pixel *line) {
                   int x = 0;
                   for (; x + 8 <= width; x += 8) {
                       const unsigned bits = mask[x >> 3];
                       if (bits != 0) {
                           applyHalfByte(line + x, bits >> 4);
                           applyHalfByte(line + x + 4, bits & 0x0F);
                       }
                   }
                   // Bit 7 is pixel x; bits for pixels past the row's end are dropped.
                   if (x < width) {
                       unsigned bits = mask[x >> 3] & (0xFFu << (x + 8 - width));
                       for (; bits != 0; bits &= bits - 1)
                           line[x + 7 - std::countr_zero(bits)] = 0;
                   }
               });
}

// What the alpha of decoded pixels holds.
enum class Alpha
{
    Own,    // the image's own, set in some pixel
    Opaque, // none of the image's: every pixel opaque
    Unset,  // 0 throughout, read from a channel the image does not use
};

// Rows of uncompressed pixels, or bit fields.
Alpha decodePixels(std::string_view dib, const Extent &header, Image &image)
{
    const auto alphaOf = [](bool alphaSet) { return alphaSet ? Alpha::Own : Alpha::Unset; };
    switch (header.format.bitsPerPixel) {
    case 1:
        decodeIndexed<1>(dib, header, image);
        return Alpha::Opaque;
    case 4:
        decodeIndexed<4>(dib, header, image);
        return Alpha::Opaque;
    case 8:
        decodeIndexed<8>(dib, header, image);
        return Alpha::Opaque;
    case 16:
        return alphaOf(decodeBitfields<std::uint16_t>(dib, header, image));
    case 24:
        decodeRgb24(dib, header, image);
        return Alpha::Opaque;
    default:
        if (!isArgb32Layout(header.masks))
            return alphaOf(decodeBitfields<std::uint32_t>(dib, header, image));
        if (header.masks[3] == 0) {
            decodeRgb32(dib, header, image);
            return Alpha::Opaque;
        }
        decodeArgb32(dib, header, image);
        return alphaOf(anyAlpha(image));
    }
}

void makeOpaque(Image &image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        Pixel *line = image.row(y);
        for (int x = 0; x < width; ++x)
            line[x] |= Opaque;
    }
}

} // namespace

bool isKnownHeaderSize(std::uint32_t headerSize)
{
    switch (headerSize) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

Checked<Header> readHeader(std::string_view start, std::uint64_t imageSize, Layout layout,
                           std::uint64_t pixelOffset)
{
    if (imageSize < 4)
        return Picture::damaged("image header truncated");
    const std::uint32_t headerSize = u32(start, 0);
    if (!isKnownHeaderSize(headerSize))
        return Picture::damaged("image header of unknown size");
    if (imageSize < headerSize)
        return Picture::damaged("image header truncated");

    Extent header;
    const HeaderFields fields = readFields(start, headerSize);
    std::int64_t height = fields.height;
    if (layout == Layout::IconImage) {
        height = height > 0 ? height / 2 : 0; // top-down icon images do not exist
    } else if (height < 0) {
        header.topDown = true;
        height = -height;
    }
    const std::int64_t width = fields.width;
    if (width <= 0 || width > MaxImageSide || height <= 0 || height > MaxImageSide)
        return Picture::damaged("image size out of range");
    const std::uint16_t depth = fields.depth;
    if (!isKnownDepth(depth))
        return Picture::damaged("unknown bit depth");
    const Compression compression = fields.compression;
    if (compression == Compression::Unsupported)
        return Picture::damaged("unknown compression");
    if (!fitsDepth(compression, depth))
        return Picture::damaged("compression that does not fit the bit depth");
    header.runLength = compression == Compression::Rle8 || compression == Compression::Rle4;
    if (header.runLength && header.topDown)
        return Picture::damaged("run-length encoded rows top-down");

    std::uint64_t tableOffset = headerSize;
    header.masks = standardMasks(depth, layout);
    if (compression == Compression::Bitfields || compression == Compression::AlphaBitfields) {
        const int masks = maskCount(headerSize, compression);
        tableOffset = std::max<std::uint64_t>(headerSize, 40 + 4 * masks);
        if (imageSize < tableOffset)
            return Picture::damaged("bit field masks truncated");
        header.masks = bitfieldMasks(start, masks, depth, layout);
        if (!std::all_of(header.masks.begin(), header.masks.end(), isContiguous))
            return Picture::damaged("bit field masks that are not contiguous");
    }

    // Pixels of 8 bits and fewer index the table and follow it, or lie further on where a BMP
    // file's pixel offset says. Above that, colours used counts an optional palette for paletted
    // displays: a BMP file's pixel offset past the header says where the pixels are; without
    // one, they follow the palette where the image holds both, and the header where it does not.
    const std::uint64_t capacity = depth <= 8 ? 1u << depth : 0;
    const std::uint64_t colours = fields.coloursUsed != 0 ? fields.coloursUsed : capacity;
    const std::uint64_t tableEnd = tableOffset + colours * std::uint64_t(fields.paletteEntrySize);
    header.paletteSize = int(std::min(colours, capacity));
    if (!header.runLength)
        header.stride = std::size_t(rowStride(std::uint64_t(width), depth));
    const std::uint64_t rowsSize = std::uint64_t(header.stride) * std::uint64_t(height);
    std::uint64_t pixelStart = std::max(tableEnd, pixelOffset);
    if (depth <= 8 && tableEnd > imageSize)
        return Picture::damaged("colour table truncated");
    if (depth > 8 && pixelOffset >= tableOffset)
        pixelStart = pixelOffset;
    else if (depth > 8 && tableEnd + rowsSize > imageSize)
        pixelStart = tableOffset;

    std::uint64_t pixelEnd = 0;
    if (header.runLength) {
        // A stream that stops short gives what it holds; one with no room for an escape is
        // not there at all.
        const std::uint64_t held = imageSize - std::min(pixelStart, imageSize);
        const std::uint64_t size =
            fields.pixelSize != 0 ? std::min<std::uint64_t>(fields.pixelSize, held) : held;
        if (size < 2)
            return Picture::damaged("image data truncated");
        pixelEnd = pixelStart + size;
    } else {
        pixelEnd = pixelStart + rowsSize;
        if (pixelEnd > imageSize)
            return Picture::damaged("image data truncated");
    }
    if (layout == Layout::IconImage &&
        pixelEnd + rowStride(std::uint64_t(width), 1) * std::uint64_t(height) <= imageSize) {
        header.hasMask = true;
        header.maskOffset = std::size_t(pixelEnd);
    }

    header.format = {int(width), int(height), depth, ImageKind::Bitmap};
    header.paletteOffset = std::size_t(tableOffset);
    header.paletteEntrySize = fields.paletteEntrySize;
    header.pixelOffset = std::size_t(pixelStart);
    header.pixelSize = std::size_t(pixelEnd - pixelStart);
    header.imageSize = imageSize;
    return Header(header);
}

Picture decode(std::string_view dib, const Header &checked)
{
    const Extent &header = checked.m_extent;
    if (dib.size() < header.imageSize)
        return Picture::damaged("image data truncated");
    Image image = Image::allocate(header.format.width, header.format.height);
    if (image.isNull())
        return Picture::outOfMemory();
    Alpha alpha = Alpha::Opaque;
    if (header.runLength) {
        image.fill(0); // what the stream skips is transparent
        decodeRunLength(dib.substr(header.pixelOffset, header.pixelSize),
                        header.format.bitsPerPixel, colourTable<256>(dib, header), image);
    } else {
        alpha = decodePixels(dib, header, image);
    }
    // An image's own alpha wins. Where it has none, or every alpha value is 0 (as in many old
    // 32-bit icons), the AND mask says which pixels show; without a mask all of them do.
    if (alpha == Alpha::Unset)
        makeOpaque(image);
    if (alpha != Alpha::Own && header.hasMask)
        applyMask(dib, header, image);
    return Picture::decoded(std::move(image), header.format);
}

} // namespace Dib
