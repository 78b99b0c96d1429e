#include "toolkit/pictureloader.h"

#include "toolkit/icofilereader.h"
#include "toolkit/icondecoder.h"

Picture loadPicture(const QByteArray &path, qreal devicePixelRatio)
{
    const IconFileContent content = readIconFile(path);
    if (!content.isValid())
        return {QImage(), content.errorCode, content.errorText};
    return pictureFromData(content.bytes, devicePixelRatio);
}

Picture pictureFromData(const QByteArray &data, qreal devicePixelRatio)
{
    const IconDecoder::IconFile file(data);
    IconDecoder::DecodedImage decoded = file.decodeForCell(devicePixelRatio);
    if (!decoded.isValid())
        return decoded.picture;
    QImage &image = decoded.picture.image;
    const int cell = IconDecoder::cellPixels(devicePixelRatio);
    if (image.width() > cell || image.height() > cell) {
        image = image.scaled(cell, cell, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return decoded.picture;
}
