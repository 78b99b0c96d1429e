/*
 * Allocates and fills the pixel buffer that copies of an image share.
 */
#include "decoder/picture.h"

#include <algorithm>
#include <new>

Image Image::allocate(int width, int height)
{
    const std::size_t count = std::size_t(width) * std::size_t(height);
    Pixel *pixels = new (std::nothrow) Pixel[count];
    if (!pixels)
        return {};
    Image image;
    image.m_width = width;
    image.m_height = height;
    image.m_pixels.reset(pixels);
    return image;
}

void Image::fill(Pixel value)
{
    // On a default-constructed image both sides are 0, so nothing is written.
    std::fill_n(m_pixels.get(), std::size_t(m_width) * std::size_t(m_height), value);
}
