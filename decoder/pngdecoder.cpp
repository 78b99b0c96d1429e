#include "decoder/pngdecoder.h"

#include "decoder/byteorder.h"
#include "decoder/pixelrows.h"
#include "decoder/pngfilters.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>
#include <span>
#include <string>

namespace Png {
namespace {

using Byte = unsigned char;
using Pixel = Image::Pixel;

Pixel rgba(unsigned red, unsigned green, unsigned blue, unsigned alpha)
{
    return Pixel(alpha << 24 | red << 16 | green << 8 | blue);
}

Pixel rgb(unsigned red, unsigned green, unsigned blue)
{
    return rgba(red, green, blue, 255);
}

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr std::size_t SignatureSize = 8;
constexpr std::size_t HeaderChunkEnd = HeaderBytes; // signature; length, type, fields
constexpr std::size_t ChunkOverhead = 12;           // length, type, CRC
constexpr std::uint32_t LargestChunk = 0x7FFFFFFF;
constexpr Pixel OpaqueBlack = 0xFF000000;

// Channels per pixel of each PNG colour type, and the bit depths it allows as a bit set.
struct ColourType
{
    int channels = 0;
    unsigned depths = 0;
};

ColourType colourType(Byte type)
{
    constexpr unsigned Bits1To16 = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16;
    constexpr unsigned Bits1To8 = 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8;
    constexpr unsigned Bits8And16 = 1u << 8 | 1u << 16;
    switch (type) {
    case 0: // grey
        return {1, Bits1To16};
    case 2: // RGB
        return {3, Bits8And16};
    case 3: // palette
        return {1, Bits1To8};
    case 4: // grey and alpha
        return {2, Bits8And16};
    case 6: // RGBA
        return {4, Bits8And16};
    default:
        return {};
    }
}

// One pass of an image: all of it, or one of the seven passes of Adam7 interlacing.
struct Pass
{
    int x, y, dx, dy;
};
constexpr Pass Whole[] = {{0, 0, 1, 1}};
constexpr Pass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::span<const Pass> passes(const Fields &header)
{
    return header.interlaced ? std::span<const Pass>(Adam7) : std::span<const Pass>(Whole);
}

// A pass's size in pixels, and the bytes of one of its rows without the filter byte.
struct PassSize
{
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;

    bool isEmpty() const { return width == 0 || height == 0; }
};

PassSize passSize(const Fields &header, const Pass &pass)
{
    const ImageFormat &format = header.format;
    PassSize size;
    if (format.width > pass.x)
        size.width = (format.width - pass.x + pass.dx - 1) / pass.dx;
    if (format.height > pass.y)
        size.height = (format.height - pass.y + pass.dy - 1) / pass.dy;
    size.rowBytes = (std::size_t(size.width) * format.bitsPerPixel + 7) / 8;
    return size;
}

// The bytes of an image's rows before compression: a filter byte and the pixels of each row, for
// each pass.
std::size_t rawSize(const Fields &header)
{
    std::size_t total = 0;
    for (const Pass &pass : passes(header)) {
        const PassSize size = passSize(header, pass);
        if (!size.isEmpty())
            total += size.height * (1 + size.rowBytes);
    }
    return total;
}

// A 16-bit sample as 8 bits: the nearest of value × 255 / 65535, which never falls halfway.
Byte narrowed(std::uint16_t value)
{
    return Byte((value + 128) / 257);
}

// The IDAT chunks' data, in order. The inflater wants it in one piece: a lone chunk's data is used
// where it lies, several chunks' are joined as they come, so that many tiny chunks cost no more
// than their bytes.
class ImageData
{
public:
    bool hasChunks() const { return m_chunks > 0; }
    std::string_view bytes() const { return m_chunks > 1 ? std::string_view(m_joined) : m_first; }

    // `rest`: how many bytes the file holds after this chunk, so that the joined data, bounded by
    // the file's size, is allocated once. False when memory runs out.
    bool append(std::string_view data, std::size_t rest)
    {
        if (++m_chunks == 1) {
            m_first = data;
            return true;
        }
        try {
            if (m_chunks == 2) {
                m_joined.reserve(m_first.size() + data.size() + rest);
                m_joined.append(m_first);
            }
            m_joined.append(data);
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }

private:
    std::size_t m_chunks = 0;
    std::string_view m_first;
    std::string m_joined;
};

// What the chunks before the image data say, and where that data lies.
struct Chunks
{
    std::array<Pixel, 256> palette;
    int paletteSize = 0;
    // tRNS for grey and RGB: the one colour, as stored samples, that is transparent.
    bool hasTransparentColour = false;
    std::array<std::uint16_t, 3> transparentColour{};
    ImageData imageData;
};

bool isCritical(std::string_view type)
{
    return (type[0] & 0x20) == 0;
}

bool isChunkType(std::string_view type)
{
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool readPalette(Chunks &chunks, std::string_view data)
{
    if (data.size() % 3 != 0 || data.size() / 3 > 256 || data.empty())
        return false;
    chunks.paletteSize = int(data.size() / 3);
    const auto *entry = reinterpret_cast<const Byte *>(data.data());
    for (int i = 0; i < chunks.paletteSize; ++i, entry += 3)
        chunks.palette[size_t(i)] = rgb(entry[0], entry[1], entry[2]);
    return true;
}

// Transparency: an alpha for each palette entry, or the one transparent grey or RGB colour.
// Images with an alpha channel ignore it, as readers do.
void readTransparency(Chunks &chunks, std::string_view data, const Fields &header)
{
    const auto *bytes = reinterpret_cast<const Byte *>(data.data());
    if (header.colourType == 3) {
        const int count = int(std::min<std::size_t>(data.size(), chunks.paletteSize));
        for (int i = 0; i < count; ++i) {
            const Pixel alpha = Pixel(bytes[i]) << 24;
            chunks.palette[size_t(i)] = (chunks.palette[size_t(i)] & 0xFFFFFF) | alpha;
        }
    } else if ((header.colourType == 0 && data.size() == 2) ||
               (header.colourType == 2 && data.size() == 6)) {
        chunks.hasTransparentColour = true;
        for (std::size_t i = 0; i < data.size() / 2; ++i)
            chunks.transparentColour[size_t(i)] = bigEndian16(bytes + 2 * i);
    }
}

// Walks the chunks after the header up to the image's end. Chunks the image does not need are
// skipped unread; those it needs are checked against their CRC.
Checked<Chunks> readChunks(std::string_view png, const Fields &header)
{
    Chunks chunks;
    chunks.palette.fill(OpaqueBlack); // indexes beyond the palette give black
    std::size_t at = HeaderChunkEnd + 4;
    while (png.size() - at >= ChunkOverhead) {
        const auto *start = reinterpret_cast<const Byte *>(png.data()) + at;
        const std::uint32_t length = bigEndian32(start);
        if (length > LargestChunk || length > std::uint64_t(png.size() - at - ChunkOverhead))
            break; // cut short: what came before may still hold the whole image
        const std::string_view type = png.substr(at + 4, 4);
        const std::string_view data = png.substr(at + 8, length);
        at += ChunkOverhead + length;
        if (!isChunkType(type))
            return Picture::damaged("PNG chunk of an unknown kind");
        const bool needed = type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "IEND";
        if (!needed) {
            if (isCritical(type))
                return Picture::damaged("PNG chunk of an unknown kind");
            continue;
        }
        const std::uint32_t crc = libdeflate_crc32(0, start + 4, 4 + size_t(length));
        if (crc != bigEndian32(start + 8 + length))
            return Picture::damaged("corrupt PNG stream");
        if (type == "IEND")
            break;
        if (type == "IDAT") {
            if (!chunks.imageData.append(data, png.size() - at))
                return Picture::outOfMemory();
        } else if (chunks.imageData.hasChunks())
            continue; // a palette or transparency after the image data does not count
        else if (type == "PLTE" && !readPalette(chunks, data))
            return Picture::damaged("PNG palette of a wrong size");
        else if (type == "tRNS")
            readTransparency(chunks, data, header);
    }
    if (header.colourType == 3 && chunks.paletteSize == 0)
        return Picture::damaged("PNG palette image without its palette");
    return chunks;
}

// The inflated rows of one image; null when there is no memory for them. Up to KeptBytes, the
// buffer stays with the thread for the next image: a fresh one would cost a page fault every
// 4 KiB each time.
class RawRows
{
public:
    explicit RawRows(std::size_t size)
    {
        constexpr std::size_t KeptBytes = 1024 * 1024;
        thread_local std::unique_ptr<Byte[]> kept;
        thread_local std::size_t keptSize = 0;
        if (size > KeptBytes) {
            m_own.reset(new (std::nothrow) Byte[size_t(size)]);
            m_rows = m_own.get();
            return;
        }
        if (keptSize < size) {
            kept.reset(new (std::nothrow) Byte[size_t(size)]);
            keptSize = kept ? size : 0;
        }
        m_rows = kept.get();
    }
    RawRows(const RawRows &) = delete;
    RawRows &operator=(const RawRows &) = delete;

    Byte *data() const { return m_rows; }

private:
    std::unique_ptr<Byte[]> m_own;
    Byte *m_rows = nullptr;
};

// Inflates the image data into `rows`, exactly `size` bytes: a stream that would give more
// or fewer bytes, or whose checksum is wrong, is corrupt.
bool inflate(std::string_view stream, Byte *rows, std::size_t size)
{
    struct Free
    {
        void operator()(libdeflate_decompressor *decompressor) const
        {
            libdeflate_free_decompressor(decompressor);
        }
    };
    // One for each thread that decodes PNG images, made when it first does.
    thread_local const std::unique_ptr<libdeflate_decompressor, Free> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    return libdeflate_zlib_decompress(decompressor.get(), stream.data(), size_t(stream.size()),
                                      rows, size_t(size), nullptr) == LIBDEFLATE_SUCCESS;
}

// Turns one unfiltered row of a pass into pixels, `dx` apart from `line`.
class RowConverter
{
public:
    RowConverter(const Fields &header, const Chunks &chunks)
        : m_header(header)
        , m_chunks(chunks)
    {
    }

    void convert(const Byte *row, int width, Pixel *line, int dx) const
    {
        const int depth = m_header.bitDepth;
        switch (m_header.colourType) {
        case 6:
            if (depth == 8 && dx == 1 && std::endian::native == std::endian::little) {
                // R, G, B, A in memory to ARGB32's B, G, R, A.
                swapRedBlue(row, reinterpret_cast<Byte *>(line), width);
            } else if (depth == 8) {
                for (int x = 0; x < width; ++x, row += 4, line += dx)
                    *line = rgba(row[0], row[1], row[2], row[3]);
            } else {
                for (int x = 0; x < width; ++x, row += 8, line += dx)
                    *line = rgba(narrowed(bigEndian16(row)), narrowed(bigEndian16(row + 2)),
                                 narrowed(bigEndian16(row + 4)), narrowed(bigEndian16(row + 6)));
            }
            return;
        case 2:
            for (int x = 0; x < width; ++x, line += dx) {
                const std::array<std::uint16_t, 3> rgb = {
                    sample(row, 3 * x), sample(row, 3 * x + 1), sample(row, 3 * x + 2)};
                const bool transparent =
                    m_chunks.hasTransparentColour && rgb == m_chunks.transparentColour;
                *line = rgba(eightBits(rgb[0]), eightBits(rgb[1]), eightBits(rgb[2]),
                             transparent ? 0 : 255);
            }
            return;
        case 0:
            for (int x = 0; x < width; ++x, line += dx) {
                const std::uint16_t grey = sample(row, x);
                const bool transparent =
                    m_chunks.hasTransparentColour && grey == m_chunks.transparentColour[0];
                const Byte value = eightBits(grey);
                *line = rgba(value, value, value, transparent ? 0 : 255);
            }
            return;
        case 4:
            for (int x = 0; x < width; ++x, line += dx) {
                const Byte value = eightBits(sample(row, 2 * x));
                *line = rgba(value, value, value, eightBits(sample(row, 2 * x + 1)));
            }
            return;
        default: // 3, palette
            for (int x = 0; x < width; ++x, line += dx)
                *line = m_chunks.palette[sample(row, x)];
            return;
        }
    }

private:
    // The `index`th sample of a row, as stored.
    std::uint16_t sample(const Byte *row, int index) const
    {
        const int depth = m_header.bitDepth;
        if (depth == 8)
            return row[index];
        if (depth == 16)
            return bigEndian16(row + 2 * index);
        const int bit = index * depth;
        return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
    }

    // A stored sample widened or narrowed to 8 bits. Palette images never come here.
    Byte eightBits(std::uint16_t value) const
    {
        switch (m_header.bitDepth) {
        case 16:
            return narrowed(value);
        case 8:
            return Byte(value);
        default:
            return Byte(value * 255 / ((1 << m_header.bitDepth) - 1));
        }
    }

    const Fields &m_header;
    const Chunks &m_chunks;
};

} // namespace

bool hasSignature(std::string_view data)
{
    return data.starts_with(std::string_view(Signature, SignatureSize));
}

Checked<Header> readHeader(std::string_view start, std::uint64_t streamSize)
{
    if (streamSize < std::uint64_t(HeaderChunkEnd))
        return Picture::damaged("PNG header truncated");
    const auto *header = reinterpret_cast<const Byte *>(start.data()) + SignatureSize;
    if (bigEndian32(header) != 13 || start.substr(SignatureSize + 4, 4) != "IHDR")
        return Picture::damaged("PNG stream without its header");
    const std::uint32_t width = bigEndian32(header + 8);
    const std::uint32_t height = bigEndian32(header + 12);
    const Byte depth = header[16];
    const ColourType type = colourType(header[17]);
    if (width == 0 || height == 0 || width > std::uint32_t(MaxImageSide) ||
        height > std::uint32_t(MaxImageSide))
        return Picture::damaged("PNG image size out of range");
    if (depth > 16 || (type.depths & (1u << depth)) == 0)
        return Picture::damaged("PNG colour type or bit depth unknown");
    if (header[18] != 0 || header[19] != 0 || header[20] > 1)
        return Picture::damaged("PNG compression, filter or interlace unknown");
    return Header(Fields{{int(width), int(height), type.channels * depth, ImageKind::Png},
                         header[17],
                         depth,
                         header[20] == 1});
}

std::uint64_t streamEnd(std::string_view png)
{
    const auto size = std::uint64_t(png.size());
    const auto *bytes = reinterpret_cast<const Byte *>(png.data());
    std::uint64_t at = SignatureSize;
    while (at + 8 <= size) {
        const std::uint32_t length = bigEndian32(bytes + at);
        if (length > LargestChunk)
            return size;
        const std::uint64_t end = at + ChunkOverhead + length;
        if (end > size || png.substr(std::size_t(at) + 4, 4) == "IEND")
            return end;
        at = end;
    }
    return at + ChunkOverhead;
}

Picture decode(std::string_view png, const Header &checked)
{
    const Fields &header = checked.m_fields;
    if (png.size() < HeaderChunkEnd + 4 ||
        libdeflate_crc32(0, png.data() + SignatureSize + 4, 4 + 13) !=
            bigEndian32(reinterpret_cast<const Byte *>(png.data()) + HeaderChunkEnd))
        return Picture::damaged("corrupt PNG stream");
    const Checked<Chunks> chunks = readChunks(png, header);
    if (!chunks)
        return chunks.failure();
    const std::size_t size = rawSize(header);
    const RawRows raw(size);
    if (!raw.data())
        return Picture::outOfMemory();
    if (!inflate(chunks->imageData.bytes(), raw.data(), size))
        return Picture::damaged("corrupt PNG stream");

    Image image = Image::allocate(header.format.width, header.format.height);
    if (image.isNull())
        return Picture::outOfMemory();
    const int unit = std::max(1, header.format.bitsPerPixel / 8);
    const RowConverter converter(header, *chunks);
    Byte *row = raw.data();
    for (const Pass &pass : passes(header)) {
        const PassSize passPixels = passSize(header, pass);
        if (passPixels.isEmpty())
            continue;
        const Byte *previous = nullptr;
        for (int y = 0; y < passPixels.height; ++y) {
            const Byte filter = row[0];
            Byte *pixels = row + 1;
            if (!unfilterRow(filter, pixels, previous, passPixels.rowBytes, unit))
                return Picture::damaged("PNG row filter unknown");
            Pixel *line = image.row(pass.y + y * pass.dy);
            converter.convert(pixels, passPixels.width, line + pass.x, pass.dx);
            previous = pixels;
            row = pixels + passPixels.rowBytes;
        }
    }
    return Picture::decoded(std::move(image), header.format);
}

} // namespace Png
