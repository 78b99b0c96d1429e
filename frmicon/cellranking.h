#pragma once

#include "decoder/iconfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <span>
#include <tuple>
#include <vector>

// Which image of an icon file a picture cell shows. On the C++ library alone, so that icocheck
// describes the cell's image without a toolkit.
namespace CellRanking {

// The side of a picture cell in device-independent pixels.
constexpr int CellSize = 32;

// The side of a picture cell in device pixels.
inline int cellPixels(double devicePixelRatio)
{
    constexpr double LargestRatio = double(MaxImageSide) / CellSize;
    const double ratio = devicePixelRatio > 0 ? std::min(devicePixelRatio, LargestRatio) : 1.0;
    return std::max(1, int(std::lround(CellSize * ratio)));
}

// The images best for a cell of `cellPixels` first: exact size, then the nearest size, then more
// colours; of two sizes equally near, the larger, which is scaled down rather than shown small.
inline std::vector<std::size_t> cellOrder(std::span<const IconDecoder::Candidate> candidates,
                                          int cellPixels)
{
    using Rank = std::tuple<bool, int, int, int, std::size_t>;
    std::vector<Rank> ranks;
    ranks.reserve(candidates.size());
    for (const IconDecoder::Candidate &candidate : candidates) {
        const ImageFormat &format = candidate.format;
        const int side = std::max(format.width, format.height);
        const bool exact = format.width == cellPixels && format.height == cellPixels;
        ranks.emplace_back(!exact, std::abs(side - cellPixels), -format.bitsPerPixel, -side,
                           candidate.index);
    }
    std::sort(ranks.begin(), ranks.end());
    std::vector<std::size_t> order;
    order.reserve(ranks.size());
    for (const Rank &rank : ranks)
        order.push_back(std::get<4>(rank));
    return order;
}

// The image a cell of `cellPixels` shows, before scaling: the first sound one in the cell's order.
// Memory running out for the order is a failure like the decoder's own.
inline Picture decodeForCell(const IconDecoder::IconFile &file, int cellPixels)
{
    try {
        return file.decodeFirstSound(cellOrder(file.candidates(), cellPixels));
    } catch (const std::bad_alloc &) {
        return Picture::outOfMemory();
    }
}

} // namespace CellRanking
