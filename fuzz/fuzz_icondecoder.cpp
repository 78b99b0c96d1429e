// Feeds any bytes through the whole icon decoder: the container, every image (DIB or PNG) and
// the cells' choice of one.

#include "decoder/iconfile.h"
#include "fuzz/fuzzchecks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemorySource source(std::string_view(reinterpret_cast<const char *>(data), size));
    FuzzChecks::checkIcons(IconDecoder::IconFile(source));
    return 0;
}
