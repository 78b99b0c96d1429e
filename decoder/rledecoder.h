#pragma once

#include "decoder/picture.h"

#include <array>
#include <string_view>

namespace Dib {

// Decodes a run-length stream of colour-table indexes, BI_RLE8 (`bitsPerIndex` 8) or BI_RLE4
// (4), into `image`, bottom row first, with the colours of `table`. Pixels the stream skips
// (delta, an early end of line or of bitmap, a stream that stops short) keep what `image` held.
// Nothing is written outside the image, whatever the stream says.
void decodeRunLength(std::string_view stream, int bitsPerIndex,
                     const std::array<Image::Pixel, 256> &table, Image &image);

} // namespace Dib
