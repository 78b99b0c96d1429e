#include "thumbnailer/thumbnailchoice.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace Thumbnail {

QList<qsizetype> preferenceOrder(const QList<std::optional<ImageFormat>> &formats, int size)
{
    // Sorting by (smaller than the thumbnail, distance from it, more colours, file order).
    using Rank = std::tuple<bool, int, int, qsizetype>;
    std::vector<Rank> ranks;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (!formats[i])
            continue;
        const int side = std::max(formats[i]->width, formats[i]->height);
        ranks.emplace_back(side < size, std::abs(side - size), -formats[i]->bitsPerPixel, i);
    }
    std::sort(ranks.begin(), ranks.end());
    QList<qsizetype> order;
    order.reserve(qsizetype(ranks.size()));
    for (const Rank &rank : ranks)
        order.append(std::get<3>(rank));
    return order;
}

} // namespace Thumbnail
