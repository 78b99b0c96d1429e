#pragma once

#include "decoder/picture.h"

#include <QByteArrayView>

#include <array>

// Device-independent bitmaps, as icon files hold them and as BMP files carry them.
namespace Dib {

enum class Layout
{
    // In an icon file: the header's height counts the colour rows and the AND mask rows, both
    // bottom-up; the mask may be missing.
    IconImage,
    // In a BMP file: the full height, no mask; a negative height means rows top-down. Alpha
    // only where an alpha mask says so: without one, the fourth byte of 32 bits is unused.
    Bitmap,
};

// What the header says, checked against the image's real size: every offset below lies inside
// the image's bytes.
struct Header
{
    ImageFormat format;
    bool topDown = false;
    // BI_RLE8 at 8 bits, BI_RLE4 at 4: the pixels are a stream of `pixelSize` bytes.
    bool runLength = false;
    std::array<quint32, 4> masks{}; // red, green, blue, alpha for 16 and 32 bits
    qsizetype paletteOffset = 0;
    int paletteSize = 0;      // colours in the table that pixels can use
    int paletteEntrySize = 4; // bytes per colour: 3 in the core header's table
    qsizetype pixelOffset = 0;
    qsizetype pixelSize = 0;
    qsizetype stride = 0;      // of rows that are not run-length encoded
    qsizetype maskOffset = -1; // -1: no AND mask, the image is opaque
};

// How many of an image's first bytes readHeader looks at.
constexpr qsizetype HeaderBytes = 56;

// Whether readHeader reads a header of this size: the core header (12), the short and the full
// OS/2 2.x header (16, 64), and the Windows headers (40, 52, 56, 108, 124).
bool isKnownHeaderSize(quint32 headerSize);

// Reads and checks a DIB's header, and the extent of its colour table and pixels against the
// image's size. `start` holds the image's first bytes: all of them, or at least HeaderBytes.
// The pixels start after the colour table, or at `pixelOffset` when that lies beyond it (a BMP
// file says where). A header it cannot accept gives a damaged-file failure.
Checked<Header> readHeader(QByteArrayView start, quint64 imageSize, Layout layout,
                           quint64 pixelOffset = 0);

// Decodes the pixels of a DIB whose header readHeader accepted; `dib` holds the whole image.
Picture decode(QByteArrayView dib, const Header &header);

} // namespace Dib
