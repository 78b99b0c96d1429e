/*
 * Picks zoom steps by searching Steps, which must stay in ascending order for all three functions.
 */
#include "viewer/zoomsteps.h"

#include <algorithm>
#include <iterator>

namespace ZoomSteps {

int larger(int devicePixels)
{
    // For 5 this finds 6; for 16 it finds the end.
    const auto *found = std::upper_bound(std::begin(Steps), std::end(Steps), devicePixels);
    return found == std::end(Steps) ? Steps[std::size(Steps) - 1] : *found;
}

int smaller(int devicePixels)
{
    const auto *found = std::lower_bound(std::begin(Steps), std::end(Steps), devicePixels);
    return found == std::begin(Steps) ? Steps[0] : *std::prev(found);
}

int fitting(QSize imageSize, QSize room)
{
    int best = Steps[0];
    for (const int step : Steps) {
        // The 64-bit product cannot overflow, however large the image.
        if (qint64(imageSize.width()) * step <= room.width() &&
            qint64(imageSize.height()) * step <= room.height())
            best = step;
    }
    return best;
}

} // namespace ZoomSteps
