// Feeds any bytes as an animated cursor through the icon container: its chunks, frames and play
// order, each frame opened as the .ico or .cur it holds, its images decoded and the cells'
// choice of one. The container's animation must be the one the cursor's reader finds alone.

#include "decoder/animatedcursor.h"
#include "decoder/bytesource.h"
#include "decoder/iconcontainer.h"
#include "fuzz/fuzzchecks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

bool sameRanges(const std::vector<IconDecoder::ByteRange> &a,
                const std::vector<IconDecoder::ByteRange> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.offset == y.offset && x.size == y.size;
    });
}

bool sameSteps(const std::vector<IconDecoder::AnimationStep> &a,
               const std::vector<IconDecoder::AnimationStep> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.frame == y.frame && x.jiffies == y.jiffies;
    });
}

// A valid cursor's frames lie in the file, and its play order names them alone.
void checkAnimation(const IconDecoder::AnimatedCursor &cursor, std::uint64_t fileSize)
{
    if (!cursor.isValid()) {
        FuzzChecks::checkImage(cursor.failure());
        return;
    }
    FuzzChecks::require(!cursor.frames().empty() && !cursor.steps().empty());
    for (const IconDecoder::ByteRange &frame : cursor.frames())
        FuzzChecks::require(frame.offset <= fileSize && frame.size <= fileSize - frame.offset);
    for (const IconDecoder::AnimationStep &step : cursor.steps())
        FuzzChecks::require(step.frame < cursor.frames().size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    MemorySource source(bytes);
    const IconDecoder::AnimatedCursor alone(source);
    checkAnimation(alone, size);
    const IconDecoder::IconContainer container(source);
    FuzzChecks::checkContainer(container);
    const IconDecoder::AnimatedCursor *animation = container.animation();
    FuzzChecks::require((animation != nullptr) == IconDecoder::AnimatedCursor::hasSignature(bytes));
    if (animation) {
        checkAnimation(*animation, size);
        FuzzChecks::require(animation->isValid() == container.isValid() &&
                            animation->isValid() == alone.isValid() &&
                            sameRanges(animation->frames(), alone.frames()) &&
                            sameSteps(animation->steps(), alone.steps()));
        if (container.isValid())
            FuzzChecks::require(container.memberCount() == animation->frames().size() &&
                                container.mainMember() == animation->steps().front().frame);
    }
    return 0;
}
