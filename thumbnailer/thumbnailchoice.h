#pragma once

#include "decoder/picture.h"

#include <QList>

#include <optional>

namespace Thumbnail {

// The images of an icon file in the order they serve a thumbnail of at most `size` x `size`
// pixels, best first: those at least as large as the thumbnail, smallest first, since scaling
// down loses the least from the image nearest in size; then the smaller ones, largest first,
// which are shown at their own size rather than blown up. Of two images of the same size, the
// one with more colours comes first. `formats` holds each image's format in file order, nothing
// for a damaged image, which is left out. An image's size is its longer side.
QList<qsizetype> preferenceOrder(const QList<std::optional<ImageFormat>> &formats, int size);

} // namespace Thumbnail
