#pragma once

#include <QByteArrayView>
#include <QImage>

#include <array>

namespace Dib {

// Decodes a run-length stream of colour-table indexes, BI_RLE8 (`bitsPerIndex` 8) or BI_RLE4
// (4), into `image`, bottom row first, with the colours of `table`. Pixels the stream skips
// (delta, an early end of line or of bitmap, a stream that stops short) keep what `image` held.
// Nothing is written outside the image, whatever the stream says.
void decodeRunLength(QByteArrayView stream, int bitsPerIndex, const std::array<QRgb, 256> &table,
                     QImage &image);

} // namespace Dib
