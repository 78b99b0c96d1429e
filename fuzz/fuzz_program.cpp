// Feeds any bytes as a Windows program through the icon container: the headers, section table
// and resource directory of PE32, PE32+ and NE files, their icon and cursor groups, each group
// opened as the .ico or .cur it makes, its images decoded and the cells' choice of one.

#include "decoder/bytesource.h"
#include "decoder/iconcontainer.h"
#include "fuzz/fuzzchecks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemorySource source(std::string_view(reinterpret_cast<const char *>(data), size));
    FuzzChecks::checkContainer(IconDecoder::IconContainer(source));
    return 0;
}
