#include "fuzz/fuzzchecks.h"

#include "frmicon/cellranking.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <unistd.h>

namespace FuzzChecks {
namespace {

bool isDecoderFailure(ErrorCode code)
{
    return code == ErrorCode::NotAnIconFile || code == ErrorCode::DamagedIconFile ||
           code == ErrorCode::OutOfMemory;
}

bool samePixels(const Image &a, const Image &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    return std::memcmp(a.row(0), b.row(0), a.bytesPerLine() * std::size_t(a.height())) == 0;
}

void decodeImages(const IconDecoder::IconFile &file, std::size_t &decodesLeft)
{
    for (std::size_t i = 0; i < file.imageCount() && decodesLeft > 0; ++i, --decodesLeft)
        checkImage(file.decodeImage(i));
}

} // namespace

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkImage(const Picture &decoded)
{
    if (!decoded.isValid()) {
        require(isDecoderFailure(decoded.errorCode) && decoded.image.isNull());
        return;
    }
    const Image &image = decoded.image;
    require(!image.isNull());
    require(image.width() == decoded.format.width && image.height() == decoded.format.height);
    require(image.width() <= MaxImageSide && image.height() <= MaxImageSide);
}

void checkCells(const IconDecoder::IconFile &file)
{
    for (const double ratio : {1.0, 2.0}) {
        const Picture cell = CellRanking::decodeForCell(file, CellRanking::cellPixels(ratio));
        checkImage(cell);
        if (!cell.isValid())
            continue;
        const auto candidates = file.candidates();
        require(std::any_of(candidates.begin(), candidates.end(), [&](const auto &candidate) {
            return candidate.format.width == cell.format.width &&
                   candidate.format.height == cell.format.height;
        }));
    }
}

void checkIcons(const IconDecoder::IconFile &file)
{
    std::size_t decodesLeft = std::numeric_limits<std::size_t>::max();
    decodeImages(file, decodesLeft);
    checkCells(file);
}

void requireSame(const Picture &a, const Picture &b)
{
    require(a.errorCode == b.errorCode && a.errorText == b.errorText &&
            samePixels(a.image, b.image));
}

std::string scratchFolder()
{
    // Made on first use, removed by exit(), which libFuzzer calls at the end of a run.
    struct Folder
    {
        Folder()
        {
            const char *temporary = std::getenv("TMPDIR");
            path =
                std::string(temporary && *temporary ? temporary : "/tmp") + "/trovella-fuzz.XXXXXX";
            require(::mkdtemp(path.data()) != nullptr);
        }
        ~Folder() { std::filesystem::remove_all(path); }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

} // namespace FuzzChecks
