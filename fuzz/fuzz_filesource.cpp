// Feeds any bytes to the decoder through a real file: what the window and icocheck read. The
// file source serves a file's start from one read and the rest from the file itself, so every
// image must come out as it does from the same bytes in memory, wherever the boundary falls.

#include "decoder/iconfile.h"
#include "fuzz/fuzzchecks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string writtenFile(std::string_view bytes)
{
    static const std::string path = FuzzChecks::scratchFolder() + "/input.ico";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FuzzChecks::require(fd >= 0);
    FuzzChecks::require(::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
    FuzzChecks::require(::close(fd) == 0);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    FileSource fileSource(writtenFile(bytes));
    MemorySource memorySource(bytes);
    const IconDecoder::IconFile fromFile(fileSource);
    const IconDecoder::IconFile fromMemory(memorySource);
    FuzzChecks::requireSame(fromFile.failure(), fromMemory.failure());
    FuzzChecks::require(fromFile.imageCount() == fromMemory.imageCount());
    FuzzChecks::require(fromFile.isCursor() == fromMemory.isCursor());
    for (std::size_t i = 0; i < fromFile.imageCount(); ++i) {
        const Picture decoded = fromFile.decodeImage(i);
        FuzzChecks::checkImage(decoded);
        FuzzChecks::requireSame(decoded, fromMemory.decodeImage(i));
    }
    FuzzChecks::checkCells(fromFile);
    return 0;
}
