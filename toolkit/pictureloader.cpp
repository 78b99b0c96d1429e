#include "toolkit/pictureloader.h"

#include "toolkit/icofilereader.h"
#include "toolkit/icondecoder.h"

#include <algorithm>
#include <optional>

namespace {

// How much of a file is read first. Icon files keep their small images first, the large PNG
// ones last, so what a cell shows is nearly always in here; a file for which it is not is read
// whole.
constexpr qint64 FirstRead = 32 * 1024;

// The picture a cell shows, from a file's first bytes; nothing when it needs more of the file.
std::optional<Picture> cellPicture(const QByteArray &start, quint64 fileSize,
                                   qreal devicePixelRatio)
{
    const IconDecoder::IconFile file(start, fileSize);
    IconDecoder::DecodedImage decoded = file.decodeForCell(devicePixelRatio);
    if (decoded.needsWholeFile)
        return std::nullopt;
    if (!decoded.isValid())
        return decoded.picture;
    QImage &image = decoded.picture.image;
    const int cell = IconDecoder::cellPixels(devicePixelRatio);
    if (image.width() > cell || image.height() > cell) {
        image = image.scaled(cell, cell, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    }
    // A picture that fills the cell's device pixels draws at the cell's size. A smaller one
    // keeps the size it has on an ordinary screen, as far as its pixels reach: a 32 x 32 image
    // on a 2x screen is drawn over the whole cell, not in a quarter of it.
    const qreal side = std::max(image.width(), image.height());
    image.setDevicePixelRatio(
        std::max(1.0, std::min(devicePixelRatio, side / IconDecoder::CellSize)));
    return std::move(decoded.picture);
}

} // namespace

Picture loadPicture(const QByteArray &path, qreal devicePixelRatio)
{
    IconFileReader file(path);
    QByteArray bytes;
    const qint64 firstRead = std::min(file.size(), FirstRead);
    if (!file.readTo(firstRead, bytes))
        return file.failure();
    // A file that shrank meanwhile ends where reading did.
    const quint64 fileSize =
        bytes.size() < firstRead ? quint64(bytes.size()) : quint64(file.size());
    if (std::optional<Picture> picture = cellPicture(bytes, fileSize, devicePixelRatio))
        return std::move(*picture);
    if (!file.readTo(file.size(), bytes))
        return file.failure();
    return pictureFromData(bytes, devicePixelRatio);
}

Picture pictureFromData(const QByteArray &data, qreal devicePixelRatio)
{
    // The whole file always holds all an answer needs.
    return *cellPicture(data, quint64(data.size()), devicePixelRatio);
}
