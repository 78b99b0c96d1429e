// Feeds any bytes through the whole icon decoder: the container, every image (DIB or PNG) and
// the choice and scaling of a cell's picture. Beyond what the sanitizers catch, it checks what
// callers rely on: a decoded image has the promised format and size, a failure one of our codes,
// and the start of a file gives the whole file's answer or asks for the rest.

#include "toolkit/icondecoder.h"
#include "toolkit/pictureloader.h"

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

void checkImage(const IconDecoder::DecodedImage &decoded)
{
    if (!decoded.isValid()) {
        require(isDecoderFailure(decoded.picture.errorCode) && decoded.picture.image.isNull());
        return;
    }
    const QImage &image = decoded.picture.image;
    require(image.format() == QImage::Format_ARGB32);
    require(image.width() == decoded.format.width && image.height() == decoded.format.height);
    require(image.width() <= IconDecoder::MaxDimension &&
            image.height() <= IconDecoder::MaxDimension);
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

void checkStart(const QByteArray &bytes, const IconDecoder::DecodedImage &whole)
{
    const IconDecoder::DecodedImage fromStart =
        IconDecoder::IconFile(bytes.left(bytes.size() / 2), quint64(bytes.size()))
            .decodeForCell(1.0);
    if (fromStart.needsWholeFile)
        return;
    require(fromStart.picture.errorCode == whole.picture.errorCode);
    require(fromStart.picture.image == whole.picture.image);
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
    const IconDecoder::IconFile file(bytes);
    for (qsizetype i = 0; i < file.imageCount(); ++i)
        checkImage(file.decodeImage(i));
    checkStart(bytes, file.decodeForCell(1.0));
    for (const qreal ratio : {1.0, 2.0})
        checkCell(pictureFromData(bytes, ratio), ratio);
    return 0;
}
