// Feeds any bytes through the whole icon decoder: the container, every image (DIB or PNG) and
// the choice and scaling of a cell's picture. Beyond what the sanitizers catch, it checks what
// callers rely on: a decoded image has the promised format and size, a failure one of our codes.

#include "decoder/iconfile.h"
#include "decoder/pictureloader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Qt's PNG reader warns about each corrupt stream; printing them would take most of the time.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isDecoderFailure(int code)
{
    return code == Picture::NotAnIconFile || code == Picture::DamagedIconFile ||
           code == Picture::OutOfMemory;
}

void checkImage(const Picture &decoded)
{
    if (!decoded.isValid()) {
        require(isDecoderFailure(decoded.errorCode) && decoded.image.isNull());
        return;
    }
    const QImage &image = decoded.image;
    require(image.format() == QImage::Format_ARGB32);
    require(image.width() == decoded.format.width && image.height() == decoded.format.height);
    require(image.width() <= MaxImageSide && image.height() <= MaxImageSide);
}

void checkCell(const Picture &picture, qreal devicePixelRatio)
{
    if (!picture.isValid()) {
        require(isDecoderFailure(picture.errorCode));
        return;
    }
    const int cell = IconDecoder::cellPixels(devicePixelRatio);
    require(picture.image.width() <= cell && picture.image.height() <= cell);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    MemorySource source(bytes);
    const IconDecoder::IconFile file(source);
    for (qsizetype i = 0; i < file.imageCount(); ++i)
        checkImage(file.decodeImage(i));
    for (const qreal ratio : {1.0, 2.0})
        checkCell(pictureFromData(bytes, ratio), ratio);
    return 0;
}
