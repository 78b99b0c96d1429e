#pragma once

#include "decoder/picture.h"

#include <QByteArrayView>

// PNG images, as icon files hold them and as PNG files under an .ico name carry them.
namespace Png {

bool hasSignature(QByteArrayView data);

// How many of a stream's first bytes readHeader looks at.
constexpr qsizetype HeaderBytes = 8 + 8 + 13;

// What the image header says.
struct Header
{
    ImageFormat format;
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 0;   // of one sample
    bool interlaced = false;
};

// Reads and checks the image header, which must come first, from the stream's first bytes (all
// of them, or at least HeaderBytes). Nothing is allocated for a picture beyond MaxImageSide on
// either side.
Checked<Header> readHeader(QByteArrayView start, quint64 streamSize);

// Where a stream ends as its chunks' lengths tell: the end of its IEND chunk when `png` holds
// it. Where `png` stops before that, how far the stream reaches at least: to the end of the chunk
// that `png` cuts short, or of one more chunk's overhead after its last whole chunk. A stream
// whose chunk lengths make no sense ends where `png` does.
quint64 streamEnd(QByteArrayView png);

// Decodes a PNG stream whose header readHeader accepted. The image data is inflated once, into a
// buffer of exactly the size the header implies, so no stream can make it grow; ancillary chunks
// other than transparency are skipped unread, compressed text and colour profiles included. A
// corrupt or truncated stream is a damaged-file failure.
Picture decode(QByteArrayView png, const Header &header);

} // namespace Png
