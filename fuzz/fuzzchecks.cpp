/*
 * Checks what the icon decoder hands back and aborts the process at the first result that breaks a
 * rule. A failure is an acceptable result as long as it is a proper one: a decoder's error code
 * and no pixels. A container is checked as a whole first, then member by member, and each member
 * that opens as a valid icon file goes through the same image and cell checks as a lone one. One
 * count of remaining decodes is passed by reference along that path, so all members draw on it
 * together.
 */
#include "fuzz/fuzzchecks.h"

#include "frmicon/cellranking.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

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
    // Compares all rows in one go, which relies on them lying one after another from row 0 and on
    // both images having the same row length.
    return std::memcmp(a.row(0), b.row(0), a.bytesPerLine() * std::size_t(a.height())) == 0;
}

// A program's groups may all name the same few images, so a small file can list thousands of
// groups of 256 images each: a container's images are decoded up to this many in all, enough
// for every image of several members. Every member is still opened.
constexpr std::size_t MaxDecodedImages = 512;

void decodeImages(const IconDecoder::IconFile &file, std::size_t &decodesLeft)
{
    // A failed decode uses up the count as well. If the main member holds 300 images, 212 of the
    // 512 are left for the others.
    for (std::size_t i = 0; i < file.imageCount() && decodesLeft > 0; ++i, --decodesLeft)
        checkImage(file.decodeImage(i));
}

void checkMemberName(const IconDecoder::IconContainer &container, std::size_t member)
{
    using Kind = IconDecoder::MemberName::Kind;
    const IconDecoder::MemberName &name = container.memberName(member);
    const std::string number = name.id ? std::to_string(*name.id) : std::string();
    switch (name.kind) {
    case Kind::WholeFile:
        require(container.kind() == IconDecoder::ContainerKind::IconFile && name.label().empty());
        break;
    case Kind::IconGroup:
    case Kind::CursorGroup: {
        require(container.kind() == IconDecoder::ContainerKind::Program);
        // A hostile program may give a group an empty name, or one it cannot read.
        require(!name.id || name.name.empty());
        const std::string label = name.id ? "#" + number : name.name.empty() ? "\"\"" : name.name;
        const bool cursor = name.kind == Kind::CursorGroup;
        // ID 1 of an icon group gives "#1" and ID 32512 of a cursor group "cursor#32512"; a cursor
        // group named HAND gives "cursor:HAND".
        require(name.label() == (cursor ? (name.id ? "cursor" : "cursor:") + label : label));
        break;
    }
    case Kind::Frame:
        require(container.kind() == IconDecoder::ContainerKind::AnimatedCursor);
        // An absent ID compares unequal to any index, so a frame without one fails here too.
        require(name.id == member && name.label() == number);
        break;
    }
}

// Windows' order: icon groups before cursor groups, named ones before IDs, IDs from the lowest.
void checkGroupOrder(const IconDecoder::IconContainer &container)
{
    using Kind = IconDecoder::MemberName::Kind;
    const auto rank = [&](std::size_t member) {
        const IconDecoder::MemberName &name = container.memberName(member);
        // Tuples compare from left to right with false before true. Named groups all get 0 last,
        // so their order among themselves is not checked.
        return std::tuple(name.kind == Kind::CursorGroup, name.id.has_value(), name.id.value_or(0));
    };
    // Equal ranks pass, as one ID may occur more than once, for example in two languages.
    for (std::size_t member = 1; member < container.memberCount(); ++member)
        require(rank(member - 1) <= rank(member));
}

void checkMember(const IconDecoder::IconContainer &container, std::size_t member,
                 std::size_t &decodesLeft)
{
    checkMemberName(container, member);
    const std::unique_ptr<IconDecoder::MemberFile> opened = container.open(member);
    // Even a damaged member must yield an object; what is wrong with it is told by its icons'
    // failure.
    require(opened != nullptr);
    const IconDecoder::IconFile &icons = opened->icons();
    if (!icons.isValid()) {
        checkImage(icons.failure());
        return;
    }
    const auto kind = container.memberName(member).kind;
    // A whole file or a frame may hold either type, so only groups are held to theirs.
    if (kind == IconDecoder::MemberName::Kind::IconGroup ||
        kind == IconDecoder::MemberName::Kind::CursorGroup)
        require(icons.isCursor() == (kind == IconDecoder::MemberName::Kind::CursorGroup));
    for (const IconDecoder::Candidate &candidate : icons.candidates())
        require(candidate.index < icons.imageCount());
    // The cell checks decode images outside the count, so they too are skipped once it is used up.
    if (decodesLeft == 0)
        return;
    decodeImages(icons, decodesLeft);
    checkCells(icons);
}

} // namespace

void require(bool condition)
{
    // Unlike assert, this stays in force when NDEBUG is defined.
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
        // The picture for a cell must have the size of a listed candidate, so a scaled one would
        // fail.
        const auto candidates = file.candidates();
        require(std::any_of(candidates.begin(), candidates.end(), [&](const auto &candidate) {
            return candidate.format.width == cell.format.width &&
                   candidate.format.height == cell.format.height;
        }));
    }
}

void checkIcons(const IconDecoder::IconFile &file)
{
    // In effect no limit: a lone file has every image decoded.
    std::size_t decodesLeft = std::numeric_limits<std::size_t>::max();
    decodeImages(file, decodesLeft);
    checkCells(file);
}

void checkContainer(const IconDecoder::IconContainer &container)
{
    if (!container.isValid())
        checkImage(container.failure());
    else
        require(container.memberCount() >= 1 && container.mainMember() < container.memberCount());
    require((container.animation() != nullptr) ==
            (container.kind() == IconDecoder::ContainerKind::AnimatedCursor));
    if (container.kind() == IconDecoder::ContainerKind::Program) {
        require(container.memberCount() <= IconDecoder::IconContainer::MaxGroups);
        checkGroupOrder(container);
    }
    std::size_t decodesLeft = MaxDecodedImages;
    const bool hasMain = container.isValid();
    // The main member goes first, while the count is still full, and is passed over in the loop
    // below.
    if (hasMain)
        checkMember(container, container.mainMember(), decodesLeft);
    for (std::size_t member = 0; member < container.memberCount(); ++member) {
        if (!hasMain || member != container.mainMember())
            checkMember(container, member, decodesLeft);
    }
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
            // mkdtemp replaces the six X's in place, so path then holds the real folder name.
            require(::mkdtemp(path.data()) != nullptr);
        }
        ~Folder() { std::filesystem::remove_all(path); }
        std::string path;
    };
    // One folder serves the whole process. abort() runs no static destructors, so a failed check
    // leaves the folder and its files behind.
    static const Folder folder;
    return folder.path;
}

} // namespace FuzzChecks
