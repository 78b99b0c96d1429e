#pragma once

#include "decoder/picture.h"

// An image larger than `side` x `side` scaled down smoothly until it fits, keeping its aspect
// ratio and transparency; a smaller image is given back as it is, never blown up.
Image scaledDownToFit(const Image &image, int side);
