#include "tools/thumbnailer/thumbnail.h"

#include "tools/thumbnailer/thumbnailchoice.h"

#include <algorithm>

namespace Thumbnail {
namespace {

// Images that look sound can still fail deep in their data; a file of thousands of them must
// not hold the file manager, so only the best few are tried.
constexpr qsizetype MaxTries = 4;

Picture bestImage(const IconDecoder::IconFile &file, int size)
{
    QList<std::optional<ImageFormat>> formats;
    formats.reserve(file.imageCount());
    for (qsizetype i = 0; i < file.imageCount(); ++i) {
        const Checked<ImageFormat> format = file.imageFormat(i);
        formats.append(format ? std::optional(*format) : std::nullopt);
    }
    const QList<qsizetype> order = preferenceOrder(formats, size);
    if (order.isEmpty()) // every image damaged: the first one says how
        return file.decodeImage(0);
    std::optional<Picture> firstFailure;
    for (const qsizetype index : order.first(std::min(order.size(), MaxTries))) {
        Picture decoded = file.decodeImage(index);
        if (decoded.isValid())
            return decoded;
        if (!firstFailure)
            firstFailure = std::move(decoded);
    }
    return *firstFailure;
}

} // namespace

Picture render(const IconDecoder::IconFile &file, int size)
{
    if (!file.isValid())
        return file.failure();
    Picture picture = bestImage(file, size);
    QImage &image = picture.image;
    if (picture.isValid() && (image.width() > size || image.height() > size)) {
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    }
    return picture;
}

} // namespace Thumbnail
