#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

#include <array>

// A small encoder for Windows icon (and cursor) files, for building the program's resources,
// test fixtures and fuzz seeds. It writes what it is told, including what a sound file would not
// hold, so tests can start from a valid file and break it on purpose.
namespace IcoWriter {

struct Entry
{
    // The picture, any format; pixels with alpha 0 are transparent. With `mask`, they are
    // written as set bits of the AND mask; depths below 32 keep no other alpha.
    QImage image;
    int bitsPerPixel = 32; // 1, 4, 8, 16, 24 or 32
    bool png = false;      // store the entry as a PNG stream instead of a DIB
    bool mask = true;      // write the AND mask after the colour bits
    // The colour table for 1, 4 and 8 bits; empty means the image's own colours, in order of
    // first appearance. Colours not in the table are written as the nearest entry.
    QList<QRgb> palette;
    // 16, 24 and 32 bits: colours written between the masks and the pixels and counted in the
    // header's colours used, a palette for paletted displays that the pixels do not index.
    // Headers without that field (12 and 16 bytes) write none.
    QList<QRgb> optimalPalette;
    // When not 0, the header's colours used, in place of the size of the table written: a count
    // no table in the file stands for.
    quint32 coloursUsed = 0;
    // 16 and 32 bits: BI_BITFIELDS with `masks`, or with alphaBitfields BI_ALPHABITFIELDS,
    // whose alpha mask follows a header too short to hold it.
    bool bitfields = false;
    bool alphaBitfields = false;
    // Red, green, blue and alpha; all 0 means 5-6-5 at 16 bits and 8-8-8-8 at 32. Channels
    // wider than 8 bits are widened by repeating their bits.
    std::array<quint32, 4> masks{};
    // 4 and 8 bits: BI_RLE4 or BI_RLE8, transparent pixels skipped rather than written.
    bool runLength = false;
    // 12 (the core header: 16-bit sizes, 3-byte colours), 16 or 64 (OS/2 2.x), 40, 52 or 56
    // (with room for bit-field masks), 108 or 124.
    int headerSize = 40;
    // When not empty, written in place of the colour bits or run-length stream the image would
    // give, or of the whole PNG stream: for data no sound encoder writes.
    QByteArray pixels;
    // The directory counts this many bytes fewer than the image has, as some writers of PNG
    // entries do; the image's bytes are all written, and the next image follows them.
    int countedShortBy = 0;
    QPoint hotSpot; // cursors: written where icons keep planes and bit count
};

// A run-length stream put together escape by escape: how the encoder writes BI_RLE8 and
// BI_RLE4, and how tests write streams no sound encoder would. Counts are written as given.
class RunLengthStream
{
public:
    explicit RunLengthStream(int bitsPerIndex); // 8 or 4

    // `count` pixels of `index`; at 4 bits, of its high and its low half in turn.
    RunLengthStream &run(int count, quint8 index);
    // The indexes as they are, packed at the stream's depth and padded to 16 bits; a count
    // below 3 would read as an escape.
    RunLengthStream &absolute(const QList<quint8> &indexes);
    RunLengthStream &endOfLine();
    RunLengthStream &endOfBitmap();
    RunLengthStream &delta(int right, int up);

    const QByteArray &bytes() const { return m_bytes; }

private:
    int m_bitsPerIndex;
    QByteArray m_bytes;
};

enum class Type : quint16
{
    Icon = 1,
    Cursor = 2
};

QByteArray write(const QList<Entry> &entries, Type type = Type::Icon);

enum class Layout
{
    OwnData,    // each directory entry has its own copy of the image, one after the other
    SharedData, // every directory entry points at the one copy, as hostile files do
};

// A file of `count` images alike (at most 65,535, what the directory can count), the entry's
// image data encoded once: how tests and benchmarks make files of many images quickly.
QByteArray writeRepeated(const Entry &entry, int count, Layout layout = Layout::OwnData);

// Just the image data of one entry (DIB header onward, or the PNG stream).
QByteArray imageData(const Entry &entry);

// A whole image file of another format ("PNG", "BMP"), as Qt writes it: PNG entries hold one,
// and some files under an .ico name are one.
QByteArray imageFile(const QImage &image, const char *format);

// A BMP file of the entry's image in any of the forms entries take; it has no AND mask, and
// with `topDown` a negative height and its rows top to bottom.
QByteArray bitmapFile(const Entry &entry, bool topDown = false);

// The standard 16-colour palette of 4-bit icons.
QList<QRgb> standardPalette16();

} // namespace IcoWriter
