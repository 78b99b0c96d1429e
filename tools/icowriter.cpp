#include "tools/icowriter.h"

#include <QBuffer>
#include <QtEndian>

#include <limits>
#include <utility>

namespace IcoWriter {
namespace {

constexpr quint32 BiRgb = 0;
constexpr quint32 BiBitfields = 3;
constexpr quint32 LcsSrgb = 0x73524742; // 'sRGB'
constexpr quint32 LcsGmImages = 4;

struct ChannelMasks
{
    quint32 red = 0;
    quint32 green = 0;
    quint32 blue = 0;
    quint32 alpha = 0;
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

ChannelMasks bitfieldMasks(int bitsPerPixel)
{
    if (bitsPerPixel == 16)
        return {0xF800, 0x07E0, 0x001F, 0};
    return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
}

bool usesBitfields(const Entry &entry)
{
    return entry.bitfields && (entry.bitsPerPixel == 16 || entry.bitsPerPixel == 32);
}

QList<QRgb> paletteFor(const QImage &image, const Entry &entry)
{
    const int capacity = 1 << entry.bitsPerPixel;
    QList<QRgb> palette = entry.palette;
    if (palette.isEmpty()) {
        for (int y = 0; y < image.height() && palette.size() < capacity; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width() && palette.size() < capacity; ++x) {
                const QRgb colour = writtenColour(line[x], entry.mask);
                if (!palette.contains(colour))
                    palette.append(colour);
            }
        }
    }
    palette.resize(capacity, qRgb(0, 0, 0));
    return palette;
}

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

quint16 pack16(QRgb colour, bool fiveSixFive)
{
    const quint16 r = quint16(qRed(colour) >> 3);
    const quint16 b = quint16(qBlue(colour) >> 3);
    if (fiveSixFive)
        return quint16(r << 11 | (qGreen(colour) >> 2) << 5 | b);
    return quint16(r << 10 | (qGreen(colour) >> 3) << 5 | b);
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
                byte |= quint8(index << (8 - bpp * (i + 1)));
            }
            appendU8(row, byte);
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            if (bpp == 32) {
                appendU32(row, pixel);
                continue;
            }
            const QRgb colour = writtenColour(pixel, entry.mask);
            if (bpp == 24) {
                appendU8(row, quint8(qBlue(colour)));
                appendU8(row, quint8(qGreen(colour)));
                appendU8(row, quint8(qRed(colour)));
            } else {
                appendU16(row, pack16(colour, usesBitfields(entry)));
            }
        }
    }
    row.resize(rowStride(width, bpp), '\0');
    return row;
}

QByteArray maskRow(const QRgb *line, int width)
{
    QByteArray row(rowStride(width, 1), '\0');
    for (int x = 0; x < width; ++x) {
        if (isTransparent(line[x]))
            row[x / 8] = char(quint8(row[x / 8]) | (0x80 >> (x % 8)));
    }
    return row;
}

void appendHeader(QByteArray &out, const QImage &image, const Entry &entry, quint32 sizeImage)
{
    const bool bitfields = usesBitfields(entry);
    const ChannelMasks masks = bitfields ? bitfieldMasks(entry.bitsPerPixel) : ChannelMasks{};
    appendU32(out, quint32(entry.headerSize));
    appendU32(out, quint32(image.width()));
    appendU32(out, quint32(2 * image.height())); // colour bits and AND mask, stacked
    appendU16(out, 1);
    appendU16(out, quint16(entry.bitsPerPixel));
    appendU32(out, bitfields ? BiBitfields : BiRgb);
    appendU32(out, sizeImage);
    appendZeros(out, 4 * 4); // resolution, colours used (all), colours important (all)
    if (entry.headerSize >= 108) {
        appendU32(out, masks.red);
        appendU32(out, masks.green);
        appendU32(out, masks.blue);
        appendU32(out, masks.alpha);
        appendU32(out, LcsSrgb);
        appendZeros(out, 36 + 3 * 4); // endpoints and gamma, unused with sRGB
    }
    if (entry.headerSize >= 124) {
        appendU32(out, LcsGmImages);
        appendZeros(out, 3 * 4); // no colour profile, reserved
    }
    if (bitfields && entry.headerSize == 40) {
        appendU32(out, masks.red);
        appendU32(out, masks.green);
        appendU32(out, masks.blue);
    }
}

QByteArray dibData(const QImage &image, const Entry &entry)
{
    const QList<QRgb> palette =
        isPaletted(entry.bitsPerPixel) ? paletteFor(image, entry) : QList<QRgb>();
    const int width = image.width();
    const int height = image.height();
    const qint64 colourBytes = qint64(rowStride(width, entry.bitsPerPixel)) * height;
    const qint64 maskBytes = entry.mask ? qint64(rowStride(width, 1)) * height : 0;

    QByteArray out;
    appendHeader(out, image, entry, quint32(colourBytes + maskBytes));
    for (const QRgb colour : palette)
        appendU32(out, colour & 0x00FFFFFF); // B, G, R, reserved
    for (int y = height - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        out += colourRow(line, width, entry, palette);
    }
    if (entry.mask) {
        for (int y = height - 1; y >= 0; --y)
            out += maskRow(reinterpret_cast<const QRgb *>(image.constScanLine(y)), width);
    }
    return out;
}

quint8 directorySize(int pixels)
{
    return pixels >= 256 ? 0 : quint8(pixels);
}

} // namespace

QByteArray imageData(const Entry &entry)
{
    const QImage image = entry.image.convertToFormat(QImage::Format_ARGB32);
    return entry.png ? imageFile(image, "PNG") : dibData(image, entry);
}

QByteArray write(const QList<Entry> &entries, Type type)
{
    constexpr int FileHeaderSize = 6;
    constexpr int DirectoryEntrySize = 16;

    QByteArray out;
    appendU16(out, 0);
    appendU16(out, quint16(type));
    appendU16(out, quint16(entries.size()));

    QList<QByteArray> images;
    images.reserve(entries.size());
    for (const Entry &entry : entries)
        images.append(imageData(entry));

    quint32 offset = quint32(FileHeaderSize + DirectoryEntrySize * entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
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
        appendU32(out, quint32(images[i].size()));
        appendU32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : std::as_const(images))
        out += image;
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

QList<QRgb> standardPalette16()
{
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
