// Feeds any bytes to the decoder through a real file: what the window and icocheck read. The
// file source serves a file's start from one read and the rest from the file itself, so every
// image must come out as it does from the same bytes in memory, wherever the boundary falls.

#include "decoder/iconfile.h"
#include "decoder/pictureloader.h"
#include "fuzz/fuzzchecks.h"

#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray writtenFile(const QByteArray &bytes)
{
    static const QByteArray path = FuzzChecks::scratchFolder() + "/input.ico";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FuzzChecks::require(fd >= 0);
    FuzzChecks::require(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size());
    FuzzChecks::require(::close(fd) == 0);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzChecks::silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray path = writtenFile(bytes);
    FileSource fileSource(path);
    MemorySource memorySource(bytes);
    const IconDecoder::IconFile fromFile(fileSource);
    const IconDecoder::IconFile fromMemory(memorySource);
    FuzzChecks::requireSame(fromFile.failure(), fromMemory.failure());
    FuzzChecks::require(fromFile.imageCount() == fromMemory.imageCount());
    for (qsizetype i = 0; i < fromFile.imageCount(); ++i) {
        const Picture decoded = fromFile.decodeImage(i);
        FuzzChecks::checkImage(decoded);
        FuzzChecks::requireSame(decoded, fromMemory.decodeImage(i));
    }
    const Picture cell = loadPicture(path, 1.0);
    FuzzChecks::checkCell(cell, 1.0);
    FuzzChecks::requireSame(cell, pictureFromData(bytes, 1.0));
    return 0;
}
