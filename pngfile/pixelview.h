#pragma once

#include <cstddef>
#include <cstdint>

// Decoded pixels as our programs hand them on: rows top to bottom of 32-bit values 0xAARRGGBB in
// the machine's byte order, not premultiplied. The pixels belong to whoever made the view.
struct PixelView
{
    const std::uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // from one row's first pixel to the next row's, in pixels

    const std::uint32_t *row(int y) const { return pixels + y * stride; }
};

// The view of an image that keeps 32-bit pixels of that kind row after row, as the decoder's
// Image does.
template <typename Image> PixelView pixelView(const Image &image)
{
    return {image.row(0), image.width(), image.height(),
            std::ptrdiff_t(image.bytesPerLine() / sizeof(std::uint32_t))};
}
