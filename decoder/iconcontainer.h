#pragma once

#include "decoder/animatedcursor.h"
#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "decoder/picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BlockCache;

// Every file that holds icons, seen the same way: an icon or cursor file is one icon; a Windows
// program or library (PE32, PE32+ or NE) holds icon and cursor groups, each the .ico or .cur it
// would make; an animated cursor holds frames, each an .ico or .cur of its own.
namespace IconDecoder {

enum class ContainerKind
{
    IconFile, // .ico, .cur, or a PNG or BMP picture under such a name
    Program,
    AnimatedCursor,
};

// How one icon of a container is known.
struct MemberName
{
    enum class Kind
    {
        WholeFile, // the icon file itself
        IconGroup,
        CursorGroup,
        Frame,
    };

    Kind kind = Kind::WholeFile;
    // A group's integer ID, or a frame's index among the file's frames; none for a named group.
    std::optional<std::uint32_t> id;
    std::string name; // a named group's name, in UTF-8

    // "#101" or "NAME" for an icon group, "cursor#32512" or "cursor:NAME" for a cursor group
    // (an empty name as `""`), the index for a frame, empty for the whole file.
    std::string label() const;
};

// One icon of a container, opened: its bytes as the .ico or .cur they make, and the icon file
// read from them.
class MemberFile
{
public:
    virtual ~MemberFile() = default;
    virtual const IconFile &icons() const = 0;
};

class ProgramResources;

class IconContainer
{
public:
    // Reads what the kind of file needs to list its icons: the directory of an icon file; the
    // headers, section table and resource directory of a program; the chunks of an animated
    // cursor. A program may be of any size; any other file larger than FileSource::MaxSize is
    // not an icon file. The source must outlive the container and every member opened from it.
    explicit IconContainer(ByteSource &source);
    ~IconContainer();
    IconContainer(const IconContainer &) = delete;
    IconContainer &operator=(const IconContainer &) = delete;

    // The file as a whole failed: not a file that holds icons, a program without any icon or
    // cursor group (481), damaged throughout (3718), or what the file system says.
    bool isValid() const { return m_failure.isValid(); }
    const Picture &failure() const { return m_failure; }

    ContainerKind kind() const { return m_kind; }

    // The icons in the order a user meets them: a program's groups in the order Windows
    // enumerates them (named groups first, then IDs from the lowest; icon groups before cursor
    // groups), an animated cursor's frames in file order. At most MaxGroups groups are listed.
    static constexpr std::size_t MaxGroups = 4096;
    std::size_t memberCount() const;
    const MemberName &memberName(std::size_t member) const;
    // How many of a program's groups were left out past MaxGroups, and the words that say so.
    std::size_t membersCutOff() const;
    const Picture &cutOffReason() const;
    // The icon shown for the file alone: the icon file itself, a program's first icon group
    // (its first cursor group when it has no icon group), the first frame an animated cursor
    // plays.
    std::size_t mainMember() const;

    // One icon, read on demand; a member that fails as a whole says why through its
    // IconFile's failure(). An animated cursor's frames share the bound of an icon file's images:
    // once IconFile::MaxImages are read in the frames before one, that frame is refused unread.
    // A member may outlive the container, not its source; the container and its members are
    // used on one thread at a time, as their source is.
    // A program's groups share a bound too: once MaxProgramImages are listed in the groups before
    // one, that group is refused unread, so that a small program whose groups all name the same
    // images cannot make its reader decode millions of them.
    static constexpr std::size_t MaxProgramImages = 16384;
    std::unique_ptr<MemberFile> open(std::size_t member) const;

    // An animated cursor's chunks, play order and texts; null for any other kind.
    const AnimatedCursor *animation() const;

private:
    void readProgram();
    void readAnimation();
    std::unique_ptr<MemberFile> openFrame(std::size_t frame) const;
    // How many images the members before `member` list, as far as IconFile reads them.
    std::size_t imagesBefore(std::size_t member) const;
    std::size_t frameImages(std::size_t frame) const;

    ByteSource &m_source;
    Picture m_failure;
    ContainerKind m_kind = ContainerKind::IconFile;
    std::vector<MemberName> m_members; // of an icon file and an animated cursor
    // A program's groups, read through a cache that the members opened from it share.
    std::shared_ptr<BlockCache> m_cache;
    std::unique_ptr<ProgramResources> m_program;
    std::unique_ptr<AnimatedCursor> m_animation;
    mutable std::vector<std::size_t> m_imagesBefore; // of each member, as far as counted
};

// A file opened for IconContainer: a program of any size, any other file within
// FileSource::MaxSize. Holds the source and the container read from it.
class ContainerFile
{
public:
    explicit ContainerFile(const std::string &path);
    const IconContainer &container() const { return m_container; }

private:
    FileSource m_source;
    IconContainer m_container;
};

} // namespace IconDecoder
