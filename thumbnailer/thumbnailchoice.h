#pragma once

#include "decoder/iconfile.h"

#include <cstddef>
#include <span>
#include <vector>

namespace Thumbnail {

// The images of an icon file in the order they serve a thumbnail of at most `size` x `size`
// pixels, best first: those at least as large as the thumbnail, smallest first, since scaling
// down loses the least from the image nearest in size; then the smaller ones, largest first,
// which are shown at their own size rather than blown up. Of two images of the same size, the
// one with more colours comes first, then the earlier in the file. An image's size is its longer
// side.
std::vector<std::size_t> preferenceOrder(std::span<const IconDecoder::Candidate> candidates,
                                         int size);

} // namespace Thumbnail
