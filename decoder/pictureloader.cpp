#include "decoder/pictureloader.h"

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "decoder/scaling.h"

#include <algorithm>

namespace {

Picture cellPicture(ByteSource &source, qreal devicePixelRatio)
{
    Picture picture = IconDecoder::IconFile(source).decodeForCell(devicePixelRatio);
    if (!picture.isValid())
        return picture;
    QImage &image = picture.image;
    scaleDownToFit(image, IconDecoder::cellPixels(devicePixelRatio));
    // A picture that fills the cell's device pixels draws at the cell's size. A smaller one
    // keeps the size it has on an ordinary screen, as far as its pixels reach: a 32 x 32 image
    // on a 2x screen is drawn over the whole cell, not in a quarter of it.
    const qreal side = std::max(image.width(), image.height());
    image.setDevicePixelRatio(
        std::max(1.0, std::min(devicePixelRatio, side / IconDecoder::CellSize)));
    return picture;
}

} // namespace

Picture loadPicture(const QByteArray &path, qreal devicePixelRatio)
{
    FileSource file(path);
    return cellPicture(file, devicePixelRatio);
}

Picture loadPicture(ByteSource &file, qreal devicePixelRatio)
{
    return cellPicture(file, devicePixelRatio);
}

Picture pictureFromData(const QByteArray &data, qreal devicePixelRatio)
{
    MemorySource memory(data);
    return cellPicture(memory, devicePixelRatio);
}
