// Feeds any bytes through the whole icon decoder: the container, every image (DIB or PNG) and
// the choice and scaling of a cell's picture.

#include "decoder/iconfile.h"
#include "decoder/pictureloader.h"
#include "fuzz/fuzzchecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzChecks::silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    MemorySource source(bytes);
    const IconDecoder::IconFile file(source);
    for (qsizetype i = 0; i < file.imageCount(); ++i)
        FuzzChecks::checkImage(file.decodeImage(i));
    for (const qreal ratio : {1.0, 2.0})
        FuzzChecks::checkCell(pictureFromData(bytes, ratio), ratio);
    return 0;
}
