#pragma once

#include "pngfile/pixelview.h"

#include <string>

// The SHA-256 of an image as 8-bit RGBA rows, top to bottom, not premultiplied, in lowercase
// hex. Fully transparent pixels count as four zero bytes: what colour they hide differs between
// writers and means nothing.
std::string rgbaSha256(const PixelView &image);
