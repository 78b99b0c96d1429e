#pragma once

#include "decoder/picture.h"

// The size an image of `width` x `height` takes when scaled to fit `side` x `side` with its
// aspect ratio kept; never below 1 x 1.
struct FittedSize
{
    int width = 0;
    int height = 0;
};
FittedSize fittedSize(int width, int height, int side);

// An image larger than `side` x `side` scaled down until it fits, keeping its aspect ratio and
// transparency: each new pixel is the average of the source area it covers, weighted by alpha so
// that the colour of transparent pixels does not bleed into the edges. A smaller image is given
// back as it is, never blown up. A null image when memory runs out.
Image scaledDownToFit(const Image &image, int side);
