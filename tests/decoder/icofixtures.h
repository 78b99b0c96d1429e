#pragma once

// Icons for the decoder's tests, written by our encoder and patched where a test needs a file
// that no sound writer makes.

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "frmicon/cellranking.h"
#include "pictureimage/pictureimage.h"
#include "tools/icowriter.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QtEndian>

#include <array>

namespace IcoFixtures {

// The images of an icon file's content in memory.
struct IconBytes
{
    explicit IconBytes(const QByteArray &content)
        : data(content)
        , source(byteView(data))
        , file(source)
    {
    }

    QByteArray data;
    MemorySource source;
    IconDecoder::IconFile file;
};

// Counts what the decoder asks of a file's content.
class CountingSource final : public ByteSource
{
public:
    explicit CountingSource(const QByteArray &data)
        : m_data(data)
        , m_memory(byteView(m_data))
    {
    }

    std::uint64_t size() const override { return m_memory.size(); }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override
    {
        ++reads;
        bytes += count;
        return m_memory.read(offset, count);
    }

    int reads = 0;
    quint64 bytes = 0;

private:
    QByteArray m_data;
    MemorySource m_memory;
};

inline QImage imageOf(const Picture &picture)
{
    return toQImage(picture.image);
}

// The image a picture cell would show of a file at the device pixel ratio, before scaling.
inline Picture forCell(const IconDecoder::IconFile &file, double devicePixelRatio = 1.0)
{
    return CellRanking::decodeForCell(file, CellRanking::cellPixels(devicePixelRatio));
}

inline Picture forCell(const QByteArray &content, double devicePixelRatio = 1.0)
{
    return forCell(IconBytes(content).file, devicePixelRatio);
}

// The same for the file at `path`, read through the file source.
inline Picture loadFile(const QByteArray &path)
{
    FileSource source(path.toStdString());
    return forCell(IconDecoder::IconFile(source));
}

// A file with one image: its directory entry, then its DIB or PNG stream.
constexpr qsizetype FirstEntry = 6;
constexpr qsizetype ImageStart = 6 + 16;
// Fields of a DIB header, from its start.
constexpr qsizetype DibWidth = 4;
constexpr qsizetype DibHeight = 8;
constexpr qsizetype DibDepth = 14;
constexpr qsizetype DibCompression = 16;
constexpr qsizetype DibColoursUsed = 32;
constexpr qsizetype DibMasks = 40;

inline void putU16(QByteArray &data, qsizetype at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

inline void putU32(QByteArray &data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

inline quint32 u32At(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Every pixel a colour of `colours` in turn, diagonal by diagonal, so that rows, columns and
// bit order all show; pixels on every `transparentEvery`-th diagonal are transparent.
inline QImage pattern(int width, int height, const QList<QRgb> &colours, int transparentEvery = 0)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool transparent = transparentEvery > 0 && (x + 2 * y) % transparentEvery == 0;
            line[x] = transparent ? qRgba(0, 0, 0, 0) : colours[(3 * x + 7 * y) % colours.size()];
        }
    }
    return image;
}

// Random colours and alphas, the same every run: an image that no compression makes small.
inline QImage noise(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate());
    }
    return image;
}

inline QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Our images compare as ARGB32 with every fully transparent pixel as 0: what colour a
// transparent pixel hides means nothing.
inline QImage normalised(const QImage &image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                line[x] = 0;
        }
    }
    return result;
}

inline QImage opaque(const QImage &image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] |= 0xFF000000;
    }
    return result;
}

// Where two images differ, for a readable failure.
inline QByteArray difference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size()) {
        return "size " + QByteArray::number(actual.width()) + 'x' +
               QByteArray::number(actual.height()) + ", expected " +
               QByteArray::number(expected.width()) + 'x' + QByteArray::number(expected.height());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return "pixel " + QByteArray::number(x) + ',' + QByteArray::number(y) + " is " +
                       QByteArray::number(actual.pixel(x, y), 16) + ", expected " +
                       QByteArray::number(expected.pixel(x, y), 16);
            }
        }
    }
    return {};
}

// In a test function: fails it at the first pixel that differs, transparent ones all alike.
#define COMPARE_PIXELS(actual, expected)                                                           \
    do {                                                                                           \
        const QByteArray diff = difference(normalised(actual), normalised(expected));              \
        QVERIFY2(diff.isEmpty(), diff.constData());                                                \
    } while (false)

inline IcoWriter::Entry entry(const QImage &image, int bitsPerPixel, bool mask = true)
{
    IcoWriter::Entry result;
    result.image = image;
    result.bitsPerPixel = bitsPerPixel;
    result.mask = mask;
    return result;
}

inline IcoWriter::Entry pngEntry(const QImage &image)
{
    IcoWriter::Entry result;
    result.image = image;
    result.png = true;
    return result;
}

inline QByteArray icon(const IcoWriter::Entry &entry)
{
    return IcoWriter::write({entry});
}

// A single-image icon whose colour table keeps only its first `colours` entries, as the DIB
// header's colours-used field then says.
inline QByteArray withColoursUsed(QByteArray file, int bitsPerPixel, quint32 colours)
{
    const qsizetype table = ImageStart + 40;
    file.remove(table + 4 * colours, 4 * ((1 << bitsPerPixel) - qsizetype(colours)));
    putU32(file, ImageStart + DibColoursUsed, colours);
    putU32(file, FirstEntry + 8, quint32(file.size() - ImageStart));
    return file;
}

// The CRC-32 of PNG chunks (the reflected polynomial 0xEDB88320).
inline quint32 crc32(QByteArrayView data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> result{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
            result[n] = c;
        }
        return result;
    }();
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : data)
        crc = table[(crc ^ uchar(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFF;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size())) + type + data +
           bigEndian(crc32(QByteArray(type + data)));
}

inline QByteArray pngHeader(quint32 width, quint32 height, char depth = 8, char colourType = 0,
                            bool interlaced = false)
{
    return pngChunk("IHDR", bigEndian(width) + bigEndian(height) + depth + colourType +
                                QByteArray(2, '\0') + char(interlaced ? 1 : 0));
}

inline const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

inline QByteArray png(const QByteArray &header, const QByteArray &imageData)
{
    return PngSignature + header + pngChunk("IDAT", imageData) + pngChunk("IEND", {});
}

} // namespace IcoFixtures
