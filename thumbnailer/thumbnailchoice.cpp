/*
 * Ranks an icon's images for a thumbnail size by sorting tuples, best first, and returns their
 * indexes.
 */
#include "thumbnailer/thumbnailchoice.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace Thumbnail {

std::vector<std::size_t> preferenceOrder(std::span<const IconDecoder::Candidate> candidates,
                                         int size)
{
    // Sorting by (smaller than the thumbnail, distance from it, more colours, file order).
    using Rank = std::tuple<bool, int, int, std::size_t>;
    std::vector<Rank> ranks;
    ranks.reserve(candidates.size());
    for (const IconDecoder::Candidate &candidate : candidates) {
        const int side = std::max(candidate.format.width, candidate.format.height);
        // False sorts before true, so images large enough come first; the negated depth puts
        // deeper ones ahead. For size 128, sides 48, 256 and 128 come out as 128, 256, 48.
        ranks.emplace_back(side < size, std::abs(side - size), -candidate.format.bitsPerPixel,
                           candidate.index);
    }
    std::sort(ranks.begin(), ranks.end());
    std::vector<std::size_t> order;
    order.reserve(ranks.size());
    for (const Rank &rank : ranks)
        order.push_back(std::get<3>(rank));
    return order;
}

} // namespace Thumbnail
