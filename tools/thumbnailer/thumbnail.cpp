/*
 * Makes a thumbnail picture from an icon file. The images' formats and the wanted size give an
 * order of preference, the decoder works from that order, and a valid picture is scaled to fit.
 */
#include "tools/thumbnailer/thumbnail.h"

#include "pictureimage/scaling.h"
#include "tools/thumbnailer/thumbnailchoice.h"

#include <vector>

namespace Thumbnail {
namespace {

// Each image's format, or nothing for a damaged image.
QList<std::optional<ImageFormat>> formatsOf(const IconDecoder::IconFile &file)
{
    QList<std::optional<ImageFormat>> formats;
    formats.reserve(qsizetype(file.imageCount()));
    for (std::size_t i = 0; i < file.imageCount(); ++i) {
        const Checked<ImageFormat> format = file.imageFormat(i);
        // A damaged image still takes a place, so that positions in the list stay the file's image
        // indexes.
        formats.append(format ? std::optional(*format) : std::nullopt);
    }
    return formats;
}

} // namespace

Picture render(const IconDecoder::IconFile &file, int size)
{
    if (!file.isValid())
        return file.failure();
    const QList<qsizetype> order = preferenceOrder(formatsOf(file), size);
    const std::vector<std::size_t> preferred(order.begin(), order.end());
    Picture picture = file.decodeFirstSound(preferred);
    if (picture.isValid())
        picture.image = scaledDownToFit(picture.image, size);
    return picture;
}

} // namespace Thumbnail
