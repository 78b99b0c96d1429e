/*
 * Shrinks an image in two passes over float channels, first along the rows and then down the
 * columns. The spans of each axis are worked out once beforehand, so the loops only add up
 * weighted pixels. Colours are multiplied by their alpha before the sums and divided by the
 * averaged alpha at the end. The buffer between the passes is as wide as the result and as high as
 * the source.
 */
#include "decoder/scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace {

// The source pixels one new pixel covers along an axis, each with the share of it covered.
struct Span
{
    int first = 0;
    std::vector<float> weights; // summing to 1
};

// Gives one span per new pixel. From 5 pixels to 2 the step is 2.5: the first span starts at 0
// with weights 0.4, 0.4 and 0.2, the second at 2 with 0.2, 0.4 and 0.4, so both share pixel 2.
std::vector<Span> spans(int from, int to)
{
    std::vector<Span> result(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * step;
        // Rounding could carry the last product just past `from`; the loop below would then add a
        // pixel outside the image.
        const double end = std::min(double(from), (i + 1) * step);
        Span &span = result[std::size_t(i)];
        span.first = int(start);
        for (int source = span.first; source < end; ++source) {
            const double covered = std::min(end, source + 1.0) - std::max(start, double(source));
            span.weights.push_back(float(covered / step));
        }
    }
    return result;
}

// Premultiplied red, green, blue and alpha, from 0 to 255.
using Channels = std::array<float, 4>;

Channels premultiplied(Image::Pixel argb)
{
    const float alpha = float(argb >> 24);
    const float scale = alpha / 255.0f;
    return {float((argb >> 16) & 0xff) * scale, float((argb >> 8) & 0xff) * scale,
            float(argb & 0xff) * scale, alpha};
}

// Equal parts of opaque red and full transparency average to red 127.5 and alpha 127.5; the scale
// of 2 brings red back to 255, and alpha rounds to 128.
Image::Pixel unpremultiplied(const Channels &channels)
{
    const auto byte = [](float value) {
        return Image::Pixel(std::clamp(std::lround(value), 0L, 255L));
    };
    const Image::Pixel alpha = byte(channels[3]);
    // Also keeps the division below away from zero.
    if (alpha == 0)
        return 0;
    const float scale = 255.0f / channels[3];
    return alpha << 24 | byte(channels[0] * scale) << 16 | byte(channels[1] * scale) << 8 |
           byte(channels[2] * scale);
}

} // namespace

FittedSize fittedSize(int width, int height, int side)
{
    // The longer side becomes `side`. The product is 64 bits wide because it can exceed an int.
    // For 1000 x 3 into 100 the height divides down to 0 and is raised to 1.
    if (width >= height)
        return {side, std::max(1, int(std::int64_t(height) * side / width))};
    return {std::max(1, int(std::int64_t(width) * side / height)), side};
}

Image scaledDownToFit(const Image &image, int side)
{
    if (image.width() <= side && image.height() <= side)
        return image;
    const FittedSize size = fittedSize(image.width(), image.height(), side);
    Image result = Image::allocate(size.width, size.height);
    if (result.isNull())
        return result;
    try {
        const std::vector<Span> columns = spans(image.width(), size.width);
        const std::vector<Span> rows = spans(image.height(), size.height);
        // Across first, each source row once, then down.
        std::vector<Channels> across(std::size_t(image.height()) * std::size_t(size.width));
        for (int y = 0; y < image.height(); ++y) {
            const Image::Pixel *source = image.row(y);
            Channels *out = across.data() + std::size_t(y) * std::size_t(size.width);
            for (const Span &column : columns) {
                Channels sum{};
                for (std::size_t i = 0; i < column.weights.size(); ++i) {
                    const Channels pixel = premultiplied(source[column.first + int(i)]);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c] * column.weights[i];
                }
                *out++ = sum;
            }
        }
        for (int y = 0; y < size.height; ++y) {
            const Span &row = rows[std::size_t(y)];
            Image::Pixel *out = result.row(y);
            for (int x = 0; x < size.width; ++x) {
                Channels sum{};
                for (std::size_t i = 0; i < row.weights.size(); ++i) {
                    const Channels &pixel =
                        across[std::size_t(row.first + int(i)) * std::size_t(size.width) +
                               std::size_t(x)];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c] * row.weights[i];
                }
                out[x] = unpremultiplied(sum);
            }
        }
    } catch (const std::bad_alloc &) {
        // The spans and the buffer can run out of memory as the result can; either way the caller
        // gets a null image.
        return {};
    }
    return result;
}
