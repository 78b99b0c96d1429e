#pragma once

#include "decoder/iconcontainer.h"
#include "decoder/iconfile.h"
#include "decoder/picture.h"

namespace Thumbnail {

// The picture a thumbnail of at most `size` x `size` pixels shows of an icon file: the image
// the preference order puts first, scaled down smoothly to fit when it is larger, its aspect
// ratio and transparency kept; a smaller image keeps its own size. When that image turns out
// damaged the next sound one serves. Gives the reason when no image can be had.
Picture render(const IconDecoder::IconFile &file, int size);

// The same of the icon a file shows as a whole: an icon file's, a program's main icon group's,
// the first frame an animated cursor plays.
Picture render(const IconDecoder::IconContainer &container, int size);

} // namespace Thumbnail
