#include "decoder/pngdecoder.h"

#include "decoder/pixelrows.h"
#include "decoder/pngfilters.h"

#include <QByteArray>
#include <QSysInfo>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <span>

namespace Png {
namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype SignatureSize = 8;
constexpr qsizetype HeaderChunkEnd = HeaderBytes; // signature; length, type, fields
constexpr qsizetype ChunkOverhead = 12;           // length, type, CRC
constexpr quint32 LargestChunk = 0x7FFFFFFF;
constexpr QRgb OpaqueBlack = 0xFF000000;

// Channels per pixel of each PNG colour type, and the bit depths it allows as a bit set.
struct ColourType
{
    int channels = 0;
    unsigned depths = 0;
};

ColourType colourType(uchar type)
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

std::span<const Pass> passes(const Header &header)
{
    return header.interlaced ? std::span<const Pass>(Adam7) : std::span<const Pass>(Whole);
}

// A pass's size in pixels, and the bytes of one of its rows without the filter byte.
struct PassSize
{
    int width = 0;
    int height = 0;
    qsizetype rowBytes = 0;

    bool isEmpty() const { return width == 0 || height == 0; }
};

PassSize passSize(const Header &header, const Pass &pass)
{
    const ImageFormat &format = header.format;
    PassSize size;
    if (format.width > pass.x)
        size.width = (format.width - pass.x + pass.dx - 1) / pass.dx;
    if (format.height > pass.y)
        size.height = (format.height - pass.y + pass.dy - 1) / pass.dy;
    size.rowBytes = (qsizetype(size.width) * format.bitsPerPixel + 7) / 8;
    return size;
}

// The bytes of an image's rows before compression: a filter byte and the pixels of each row, for
// each pass.
qsizetype rawSize(const Header &header)
{
    qsizetype total = 0;
    for (const Pass &pass : passes(header)) {
        const PassSize size = passSize(header, pass);
        if (!size.isEmpty())
            total += size.height * (1 + size.rowBytes);
    }
    return total;
}

quint32 bigEndian32(const uchar *at)
{
    return qFromBigEndian<quint32>(at);
}

quint16 bigEndian16(const uchar *at)
{
    return qFromBigEndian<quint16>(at);
}

// A 16-bit sample as 8 bits: the nearest of value × 255 / 65535, which never falls halfway.
uchar narrowed(quint16 value)
{
    return uchar((value + 128) / 257);
}

// The IDAT chunks' data, in order. The inflater wants it in one piece: a lone chunk's data is used
// where it lies, several chunks' are joined as they come, so that many tiny chunks cost no more
// than their bytes.
class ImageData
{
public:
    bool hasChunks() const { return m_chunks > 0; }
    QByteArrayView bytes() const { return m_chunks > 1 ? QByteArrayView(m_joined) : m_first; }

    // `rest`: how many bytes the file holds after this chunk, so that the joined data, bounded by
    // the file's size, is allocated once.
    void append(QByteArrayView data, qsizetype rest)
    {
        if (++m_chunks == 1) {
            m_first = data;
            return;
        }
        if (m_chunks == 2) {
            m_joined.reserve(m_first.size() + data.size() + rest);
            m_joined.append(m_first);
        }
        m_joined.append(data);
    }

private:
    qsizetype m_chunks = 0;
    QByteArrayView m_first;
    QByteArray m_joined;
};

// What the chunks before the image data say, and where that data lies.
struct Chunks
{
    std::array<QRgb, 256> palette;
    int paletteSize = 0;
    // tRNS for grey and RGB: the one colour, as stored samples, that is transparent.
    bool hasTransparentColour = false;
    std::array<quint16, 3> transparentColour{};
    ImageData imageData;
};

bool isCritical(QByteArrayView type)
{
    return (type[0] & 0x20) == 0;
}

bool isChunkType(QByteArrayView type)
{
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool readPalette(Chunks &chunks, QByteArrayView data)
{
    if (data.size() % 3 != 0 || data.size() / 3 > 256 || data.isEmpty())
        return false;
    chunks.paletteSize = int(data.size() / 3);
    const auto *entry = reinterpret_cast<const uchar *>(data.data());
    for (int i = 0; i < chunks.paletteSize; ++i, entry += 3)
        chunks.palette[size_t(i)] = qRgb(entry[0], entry[1], entry[2]);
    return true;
}

// Transparency: an alpha for each palette entry, or the one transparent grey or RGB colour.
// Images with an alpha channel ignore it, as readers do.
void readTransparency(Chunks &chunks, QByteArrayView data, const Header &header)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.data());
    if (header.colourType == 3) {
        const int count = int(std::min<qsizetype>(data.size(), chunks.paletteSize));
        for (int i = 0; i < count; ++i) {
            const QRgb alpha = QRgb(bytes[i]) << 24;
            chunks.palette[size_t(i)] = (chunks.palette[size_t(i)] & 0xFFFFFF) | alpha;
        }
    } else if ((header.colourType == 0 && data.size() == 2) ||
               (header.colourType == 2 && data.size() == 6)) {
        chunks.hasTransparentColour = true;
        for (qsizetype i = 0; i < data.size() / 2; ++i)
            chunks.transparentColour[size_t(i)] = bigEndian16(bytes + 2 * i);
    }
}

// Walks the chunks after the header up to the image's end. Chunks the image does not need are
// skipped unread; those it needs are checked against their CRC.
Checked<Chunks> readChunks(QByteArrayView png, const Header &header)
{
    Chunks chunks;
    chunks.palette.fill(OpaqueBlack); // indexes beyond the palette give black
    qsizetype at = HeaderChunkEnd + 4;
    while (png.size() - at >= ChunkOverhead) {
        const auto *start = reinterpret_cast<const uchar *>(png.data()) + at;
        const quint32 length = bigEndian32(start);
        if (length > LargestChunk || length > quint64(png.size() - at - ChunkOverhead))
            break; // cut short: what came before may still hold the whole image
        const QByteArrayView type = png.sliced(at + 4, 4);
        const QByteArrayView data = png.sliced(at + 8, length);
        at += ChunkOverhead + length;
        if (!isChunkType(type))
            return Picture::damaged("PNG chunk of an unknown kind");
        const bool needed = type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "IEND";
        if (!needed) {
            if (isCritical(type))
                return Picture::damaged("PNG chunk of an unknown kind");
            continue;
        }
        const quint32 crc = libdeflate_crc32(0, start + 4, 4 + size_t(length));
        if (crc != bigEndian32(start + 8 + length))
            return Picture::damaged("corrupt PNG stream");
        if (type == "IEND")
            break;
        if (type == "IDAT")
            chunks.imageData.append(data, png.size() - at);
        else if (chunks.imageData.hasChunks())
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
    explicit RawRows(qsizetype size)
    {
        constexpr qsizetype KeptBytes = 1024 * 1024;
        thread_local std::unique_ptr<uchar[]> kept;
        thread_local qsizetype keptSize = 0;
        if (size > KeptBytes) {
            m_own.reset(new (std::nothrow) uchar[size_t(size)]);
            m_rows = m_own.get();
            return;
        }
        if (keptSize < size) {
            kept.reset(new (std::nothrow) uchar[size_t(size)]);
            keptSize = kept ? size : 0;
        }
        m_rows = kept.get();
    }
    Q_DISABLE_COPY_MOVE(RawRows)

    uchar *data() const { return m_rows; }

private:
    std::unique_ptr<uchar[]> m_own;
    uchar *m_rows = nullptr;
};

// Inflates the image data into `rows`, exactly `size` bytes: a stream that would give more
// or fewer bytes, or whose checksum is wrong, is corrupt.
bool inflate(QByteArrayView stream, uchar *rows, qsizetype size)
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
    RowConverter(const Header &header, const Chunks &chunks)
        : m_header(header)
        , m_chunks(chunks)
    {
    }

    void convert(const uchar *row, int width, QRgb *line, int dx) const
    {
        const int depth = m_header.bitDepth;
        switch (m_header.colourType) {
        case 6:
            if (depth == 8 && dx == 1 && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                // R, G, B, A in memory to ARGB32's B, G, R, A.
                swapRedBlue(row, reinterpret_cast<uchar *>(line), width);
            } else if (depth == 8) {
                for (int x = 0; x < width; ++x, row += 4, line += dx)
                    *line = qRgba(row[0], row[1], row[2], row[3]);
            } else {
                for (int x = 0; x < width; ++x, row += 8, line += dx)
                    *line = qRgba(narrowed(bigEndian16(row)), narrowed(bigEndian16(row + 2)),
                                  narrowed(bigEndian16(row + 4)), narrowed(bigEndian16(row + 6)));
            }
            return;
        case 2:
            for (int x = 0; x < width; ++x, line += dx) {
                const std::array<quint16, 3> rgb = {sample(row, 3 * x), sample(row, 3 * x + 1),
                                                    sample(row, 3 * x + 2)};
                const bool transparent =
                    m_chunks.hasTransparentColour && rgb == m_chunks.transparentColour;
                *line = qRgba(eightBits(rgb[0]), eightBits(rgb[1]), eightBits(rgb[2]),
                              transparent ? 0 : 255);
            }
            return;
        case 0:
            for (int x = 0; x < width; ++x, line += dx) {
                const quint16 grey = sample(row, x);
                const bool transparent =
                    m_chunks.hasTransparentColour && grey == m_chunks.transparentColour[0];
                const uchar value = eightBits(grey);
                *line = qRgba(value, value, value, transparent ? 0 : 255);
            }
            return;
        case 4:
            for (int x = 0; x < width; ++x, line += dx) {
                const uchar value = eightBits(sample(row, 2 * x));
                *line = qRgba(value, value, value, eightBits(sample(row, 2 * x + 1)));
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
    quint16 sample(const uchar *row, int index) const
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
    uchar eightBits(quint16 value) const
    {
        switch (m_header.bitDepth) {
        case 16:
            return narrowed(value);
        case 8:
            return uchar(value);
        default:
            return uchar(value * 255 / ((1 << m_header.bitDepth) - 1));
        }
    }

    const Header &m_header;
    const Chunks &m_chunks;
};

} // namespace

bool hasSignature(QByteArrayView data)
{
    return data.startsWith(QByteArrayView(Signature, SignatureSize));
}

Checked<Header> readHeader(QByteArrayView start, quint64 streamSize)
{
    if (streamSize < quint64(HeaderChunkEnd))
        return Picture::damaged("PNG header truncated");
    const auto *header = reinterpret_cast<const uchar *>(start.data()) + SignatureSize;
    if (bigEndian32(header) != 13 || start.sliced(SignatureSize + 4, 4) != "IHDR")
        return Picture::damaged("PNG stream without its header");
    const quint32 width = bigEndian32(header + 8);
    const quint32 height = bigEndian32(header + 12);
    const uchar depth = header[16];
    const ColourType type = colourType(header[17]);
    if (width == 0 || height == 0 || width > quint32(MaxImageSide) ||
        height > quint32(MaxImageSide))
        return Picture::damaged("PNG image size out of range");
    if (depth > 16 || (type.depths & (1u << depth)) == 0)
        return Picture::damaged("PNG colour type or bit depth unknown");
    if (header[18] != 0 || header[19] != 0 || header[20] > 1)
        return Picture::damaged("PNG compression, filter or interlace unknown");
    return Header{{int(width), int(height), type.channels * depth, ImageKind::Png},
                  header[17],
                  depth,
                  header[20] == 1};
}

quint64 streamEnd(QByteArrayView png)
{
    const auto size = quint64(png.size());
    const auto *bytes = reinterpret_cast<const uchar *>(png.data());
    quint64 at = SignatureSize;
    while (at + 8 <= size) {
        const quint32 length = bigEndian32(bytes + at);
        if (length > LargestChunk)
            return size;
        const quint64 end = at + ChunkOverhead + length;
        if (end > size || png.sliced(qsizetype(at) + 4, 4) == "IEND")
            return end;
        at = end;
    }
    return at + ChunkOverhead;
}

Picture decode(QByteArrayView png, const Header &header)
{
    if (png.size() < HeaderChunkEnd + 4 ||
        libdeflate_crc32(0, png.data() + SignatureSize + 4, 4 + 13) !=
            bigEndian32(reinterpret_cast<const uchar *>(png.data()) + HeaderChunkEnd))
        return Picture::damaged("corrupt PNG stream");
    const Checked<Chunks> chunks = readChunks(png, header);
    if (!chunks)
        return chunks.failure();
    const qsizetype size = rawSize(header);
    const RawRows raw(size);
    if (!raw.data())
        return Picture::outOfMemory();
    if (!inflate(chunks->imageData.bytes(), raw.data(), size))
        return Picture::damaged("corrupt PNG stream");

    QImage image(header.format.width, header.format.height, QImage::Format_ARGB32);
    if (image.isNull())
        return Picture::outOfMemory();
    const int unit = std::max(1, header.format.bitsPerPixel / 8);
    const RowConverter converter(header, *chunks);
    uchar *row = raw.data();
    for (const Pass &pass : passes(header)) {
        const PassSize passPixels = passSize(header, pass);
        if (passPixels.isEmpty())
            continue;
        const uchar *previous = nullptr;
        for (int y = 0; y < passPixels.height; ++y) {
            const uchar filter = row[0];
            uchar *pixels = row + 1;
            if (!unfilterRow(filter, pixels, previous, passPixels.rowBytes, unit))
                return Picture::damaged("PNG row filter unknown");
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(pass.y + y * pass.dy));
            converter.convert(pixels, passPixels.width, line + pass.x, pass.dx);
            previous = pixels;
            row = pixels + passPixels.rowBytes;
        }
    }
    Picture picture;
    picture.image = std::move(image);
    picture.format = header.format;
    return picture;
}

} // namespace Png
