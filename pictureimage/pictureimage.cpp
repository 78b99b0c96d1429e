#include "pictureimage/pictureimage.h"

#include <bit>
#include <memory>

namespace {
using Buffer = std::shared_ptr<Image::Pixel[]>;

void releaseBuffer(void *buffer)
{
    delete static_cast<Buffer *>(buffer);
}
} // namespace

QImage toQImage(const Image &image)
{
    // The decoder's 0xAARRGGBB words are Format_ARGB32 in any byte order.
    if (image.isNull())
        return {};
    auto *kept = new Buffer(image.buffer());
    return QImage(reinterpret_cast<uchar *>(kept->get()), image.width(), image.height(),
                  qsizetype(image.bytesPerLine()), QImage::Format_ARGB32, releaseBuffer, kept);
}
