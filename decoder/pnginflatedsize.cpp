#include "decoder/pnginflatedsize.h"

#define ZLIB_CONST
#include <zlib.h>

#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <memory>

namespace Png {
namespace {

// Only the count of inflated bytes matters; they are written over each other here.
constexpr uInt ScratchSize = 64 * 1024;

// zlib's counts of input bytes are 32 bits wide.
constexpr qsizetype LargestInput = std::numeric_limits<uInt>::max();

// A stream shorter than its header is no zlib stream at all.
constexpr uLong ZlibHeaderSize = 2;

} // namespace

std::optional<quint64> inflatedSize(QByteArrayView zlibStream, quint64 limit)
{
    // One buffer for each thread that decodes PNG images, made when it first does.
    thread_local const std::unique_ptr<Bytef[]> scratch(new Bytef[ScratchSize]);

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    const auto end = qScopeGuard([&stream] { inflateEnd(&stream); });
    const auto *input = reinterpret_cast<const Bytef *>(zlibStream.data());
    qsizetype inputLeft = zlibStream.size();
    for (;;) {
        if (stream.avail_in == 0) {
            const qsizetype piece = std::min(inputLeft, LargestInput);
            stream.next_in = input;
            stream.avail_in = uInt(piece);
            input += piece;
            inputLeft -= piece;
        }
        stream.next_out = scratch.get();
        stream.avail_out = ScratchSize;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (stream.total_out > limit)
            return std::nullopt;
        switch (status) {
        case Z_OK:
            break;
        case Z_STREAM_END:
            return stream.total_out;
        case Z_BUF_ERROR: // with room for output: all input is used, the stream was cut short
            if (stream.total_in < ZlibHeaderSize)
                return std::nullopt;
            return stream.total_out;
        default: // corrupt data, a preset dictionary PNG does not allow, no memory
            return std::nullopt;
        }
    }
}

} // namespace Png
