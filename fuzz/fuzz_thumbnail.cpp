// Feeds any bytes through the thumbnailer's path: the icon a file shows as a whole, the choice
// of an image for a size, its scaling and the PNG file written of it. The first two bytes,
// little-endian, give the size (1 to 2048); the rest is the file: an icon file, a program or an
// animated cursor. The PNG file written must decode back to the very
// pixels of the thumbnail.

#include "decoder/bytesource.h"
#include "decoder/iconcontainer.h"
#include "decoder/iconfile.h"
#include "fuzz/fuzzchecks.h"
#include "icocheck/imagehash.h"
#include "pngfile/pngfile.h"
#include "thumbnailer/thumbnail.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr int LargestSize = 2048;
constexpr size_t SizeBytes = 2;

void checkWrittenBack(const Image &thumbnail)
{
    static const std::string path = FuzzChecks::scratchFolder() + "/thumbnail.png";
    FuzzChecks::require(
        PngFile::write(pixelView(thumbnail), path, PngFile::Existing::WriteInPlace).empty());
    FileSource written(path);
    const Picture readBack = IconDecoder::IconFile(written).decodeImage(0);
    FuzzChecks::require(readBack.isValid() &&
                        rgbaSha256(pixelView(readBack.image)) == rgbaSha256(pixelView(thumbnail)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < SizeBytes)
        return 0;
    const int side = 1 + (data[0] | data[1] << 8) % LargestSize;
    MemorySource source(
        std::string_view(reinterpret_cast<const char *>(data) + SizeBytes, size - SizeBytes));
    const IconDecoder::IconContainer container(source);
    const Picture thumbnail = Thumbnail::render(container, side);
    if (!thumbnail.isValid()) {
        FuzzChecks::checkImage(thumbnail);
        return 0;
    }
    const Image &image = thumbnail.image;
    FuzzChecks::require(image.width() >= 1 && image.width() <= side);
    FuzzChecks::require(image.height() >= 1 && image.height() <= side);
    checkWrittenBack(image);
    return 0;
}
