// Feeds any bytes through the thumbnailer's path: the choice of an image for a size, its
// scaling and the PNG file written of it. The first two bytes, little-endian, give the size
// (1 to 2048); the rest is the icon file. The PNG file written must decode back to the very
// pixels of the thumbnail.

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "fuzz/fuzzchecks.h"
#include "pictureimage/pictureimage.h"
#include "tools/imagehash.h"
#include "tools/pngfile.h"
#include "tools/thumbnailer/thumbnail.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr int LargestSize = 2048;
constexpr size_t SizeBytes = 2;

// Qt's PNG writer warns about odd images; printing each warning would take most of the time.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

void checkWrittenBack(const QImage &thumbnail)
{
    static const QByteArray path =
        QByteArray::fromStdString(FuzzChecks::scratchFolder()) + "/thumbnail.png";
    FuzzChecks::require(PngFile::write(thumbnail, path, PngFile::Existing::WriteInPlace).isEmpty());
    QFile written(QString::fromLocal8Bit(path));
    FuzzChecks::require(written.open(QIODevice::ReadOnly));
    const QByteArray png = written.readAll();
    MemorySource source(byteView(png));
    const Picture readBack = IconDecoder::IconFile(source).decodeImage(0);
    FuzzChecks::require(readBack.isValid() &&
                        rgbaSha256(toQImage(readBack.image)) == rgbaSha256(thumbnail));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < SizeBytes)
        return 0;
    const int side = 1 + (data[0] | data[1] << 8) % LargestSize;
    MemorySource source(
        std::string_view(reinterpret_cast<const char *>(data) + SizeBytes, size - SizeBytes));
    const IconDecoder::IconFile file(source);
    const Picture thumbnail = Thumbnail::render(file, side);
    if (!thumbnail.isValid()) {
        FuzzChecks::checkImage(thumbnail);
        return 0;
    }
    const QImage image = toQImage(thumbnail.image);
    FuzzChecks::require(image.width() >= 1 && image.width() <= side);
    FuzzChecks::require(image.height() >= 1 && image.height() <= side);
    checkWrittenBack(image);
    return 0;
}
