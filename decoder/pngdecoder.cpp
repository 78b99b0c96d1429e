#include "decoder/pngdecoder.h"

#include "decoder/pnginflatedsize.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <span>

namespace Png {
namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype SignatureSize = 8;
constexpr qsizetype HeaderChunkEnd = HeaderBytes; // signature; length, type, fields
constexpr qsizetype ChunkOverhead = 12;           // length, type, CRC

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

// The bytes of an image's rows before compression: a filter byte and the pixels of each row, for
// each of the seven passes when interlaced.
quint64 rawSize(const ImageFormat &format, bool interlaced)
{
    struct Pass
    {
        int x, y, dx, dy;
    };
    static constexpr Pass Whole[] = {{0, 0, 1, 1}};
    static constexpr Pass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    quint64 total = 0;
    for (const Pass &pass :
         interlaced ? std::span<const Pass>(Adam7) : std::span<const Pass>(Whole)) {
        const quint64 width =
            format.width > pass.x ? (format.width - pass.x + pass.dx - 1) / pass.dx : 0;
        const quint64 height =
            format.height > pass.y ? (format.height - pass.y + pass.dy - 1) / pass.dy : 0;
        if (width > 0)
            total += height * (1 + (width * quint64(format.bitsPerPixel) + 7) / 8);
    }
    return total;
}

// The compressed image: the data of every IDAT chunk, in order, as far as the stream holds them.
QByteArray compressedImage(QByteArrayView png)
{
    QByteArray data;
    qsizetype chunk = SignatureSize;
    while (png.size() - chunk >= ChunkOverhead) {
        const quint64 length = qFromBigEndian<quint32>(png.data() + chunk);
        if (length > quint64(png.size() - chunk - ChunkOverhead))
            break;
        const QByteArrayView type = png.sliced(chunk + 4, 4);
        if (type == "IDAT")
            data += png.sliced(chunk + 8, qsizetype(length));
        else if (type == "IEND")
            break;
        chunk += ChunkOverhead + qsizetype(length);
    }
    return data;
}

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
    if (qFromBigEndian<quint32>(header) != 13 || start.sliced(SignatureSize + 4, 4) != "IHDR")
        return Picture::damaged("PNG stream without its header");
    const quint32 width = qFromBigEndian<quint32>(header + 8);
    const quint32 height = qFromBigEndian<quint32>(header + 12);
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
                  header[20] == 1};
}

Picture decode(QByteArrayView png, const Header &header)
{
    const ImageFormat &format = header.format;
    // A sound stream inflates to exactly its rows; twice that bounds the reader's work.
    if (!inflatedSize(compressedImage(png), 2 * rawSize(format, header.interlaced)))
        return Picture::damaged("PNG stream corrupt or longer than its image");
    QByteArray bytes = QByteArray::fromRawData(png.data(), png.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader allocates what the header readHeader checked says: 8 MiB at most (16 bits a
    // channel at the largest size), well within the allocation limit Qt keeps by default.
    QImageReader reader(&buffer, "png");
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(format.width, format.height))
        return Picture::damaged("corrupt PNG stream");
    Picture picture;
    picture.image = image.convertToFormat(QImage::Format_ARGB32);
    if (picture.image.isNull())
        return Picture::outOfMemory();
    picture.format = format;
    return picture;
}

} // namespace Png
