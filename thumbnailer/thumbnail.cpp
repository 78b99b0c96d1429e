/*
 * Makes a thumbnail by decoding the first sound image in preference order and shrinking it; a
 * container is first reduced to its main member's icons.
 */
#include "thumbnailer/thumbnail.h"

#include "decoder/scaling.h"
#include "thumbnailer/thumbnailchoice.h"

namespace Thumbnail {

Picture render(const IconDecoder::IconFile &file, int size)
{
    if (!file.isValid())
        return file.failure();
    Picture picture = file.decodeFirstSound(preferenceOrder(file.candidates(), size));
    if (!picture.isValid())
        return picture;
    picture.image = scaledDownToFit(picture.image, size);
    // A null result from scaling is reported as out of memory, not returned as a picture without
    // pixels.
    return picture.image.isNull() ? Picture::outOfMemory() : picture;
}

Picture render(const IconDecoder::IconContainer &container, int size)
{
    if (!container.isValid())
        return container.failure();
    return render(container.open(container.mainMember())->icons(), size);
}

} // namespace Thumbnail
