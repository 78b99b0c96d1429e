// Feeds any bytes through the thumbnailer's path: the choice of an image for a size, its
// scaling and the PNG file written of it. The first two bytes, little-endian, give the size
// (1 to 2048); the rest is the icon file. The PNG file written must decode back to the very
// pixels of the thumbnail.

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "fuzz/fuzzchecks.h"
#include "icocheck/imagehash.h"
#include "pngfile/pngfile.h"
#include "thumbnailer/thumbnail.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int LargestSize = 2048;
constexpr size_t SizeBytes = 2;

PixelView pixelsOf(const QImage &image)
{
    return {reinterpret_cast<const std::uint32_t *>(image.constBits()), image.width(),
            image.height(), image.bytesPerLine() / 4};
}

void checkWrittenBack(const QImage &thumbnail)
{
    static const QByteArray path = FuzzChecks::scratchFolder() + "/thumbnail.png";
    FuzzChecks::require(
        PngFile::write(pixelsOf(thumbnail), path.toStdString(), PngFile::Existing::WriteInPlace)
            .empty());
    QFile written(QString::fromLocal8Bit(path));
    FuzzChecks::require(written.open(QIODevice::ReadOnly));
    MemorySource source(written.readAll());
    const Picture readBack = IconDecoder::IconFile(source).decodeImage(0);
    FuzzChecks::require(readBack.isValid() &&
                        rgbaSha256(pixelsOf(readBack.image)) == rgbaSha256(pixelsOf(thumbnail)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzChecks::silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < SizeBytes)
        return 0;
    const int side = 1 + (data[0] | data[1] << 8) % LargestSize;
    const QByteArray bytes = QByteArray::fromRawData(
        reinterpret_cast<const char *>(data) + SizeBytes, qsizetype(size - SizeBytes));
    MemorySource source(bytes);
    const IconDecoder::IconFile file(source);
    const Picture thumbnail = Thumbnail::render(file, side);
    if (!thumbnail.isValid()) {
        FuzzChecks::checkImage(thumbnail);
        return 0;
    }
    const QImage &image = thumbnail.image;
    FuzzChecks::require(image.format() == QImage::Format_ARGB32);
    FuzzChecks::require(image.width() >= 1 && image.width() <= side);
    FuzzChecks::require(image.height() >= 1 && image.height() <= side);
    checkWrittenBack(image);
    return 0;
}
