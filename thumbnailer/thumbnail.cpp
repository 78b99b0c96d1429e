#include "thumbnailer/thumbnail.h"

#include "decoder/scaling.h"
#include "thumbnailer/thumbnailchoice.h"

namespace Thumbnail {
namespace {

// Each image's format, or nothing for a damaged image.
QList<std::optional<ImageFormat>> formatsOf(const IconDecoder::IconFile &file)
{
    QList<std::optional<ImageFormat>> formats;
    formats.reserve(file.imageCount());
    for (qsizetype i = 0; i < file.imageCount(); ++i) {
        const Checked<ImageFormat> format = file.imageFormat(i);
        formats.append(format ? std::optional(*format) : std::nullopt);
    }
    return formats;
}

} // namespace

Picture render(const IconDecoder::IconFile &file, int size)
{
    if (!file.isValid())
        return file.failure();
    Picture picture = file.decodeFirstSound(preferenceOrder(formatsOf(file), size));
    if (picture.isValid())
        scaleDownToFit(picture.image, size);
    return picture;
}

} // namespace Thumbnail
