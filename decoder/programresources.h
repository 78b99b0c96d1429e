#pragma once

#include "decoder/animatedcursor.h"
#include "decoder/bytesource.h"
#include "decoder/iconcontainer.h"
#include "decoder/picture.h"
#include "decoder/piecesource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The icon and cursor groups of Windows programs, read by the PE and NE readers alike, and the
// .ico or .cur each group makes.
namespace IconDecoder {

// One group as a program's reader lists it: the name it is known by, and where the reader
// finds it again.
struct ResourceGroup
{
    MemberName name;
    std::uint64_t place = 0;
};

// Lists a program's groups in the order Windows enumerates them: the icon groups, then the cursor
// groups; of each kind the named ones in directory order, then the IDs from the lowest. A name or
// ID met again is the first one's. At most IconContainer::MaxGroups are listed, and as many
// names read: the rest are counted as cut off.
class GroupOrder
{
public:
    void startKind(MemberName::Kind kind);
    // Whether the next named group is still listed; when not, it is counted as cut off, and its
    // name need not be read.
    bool admitsNamed();
    void addNamed(std::string name, std::uint64_t place);
    void addId(std::uint32_t id, std::uint64_t place);
    // Lists the kind's IDs, after its names.
    void endKind();

    std::vector<ResourceGroup> takeGroups() { return std::move(m_groups); }
    std::size_t cutOff() const { return m_cutOff; }

private:
    std::size_t room() const { return IconContainer::MaxGroups - m_groups.size(); }

    MemberName::Kind m_kind = MemberName::Kind::IconGroup;
    std::vector<ResourceGroup> m_groups;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> m_ids; // of the kind being listed
    std::set<std::string> m_names;                              // of the kind being listed
    std::size_t m_namesRead = 0;
    std::size_t m_cutOff = 0;
};

// Where the images a program's groups name lie, by ID: each ID's first entry in directory order.
class ImageIndex
{
public:
    void add(std::uint32_t id, std::uint64_t place) { m_entries.emplace_back(id, place); }
    // After the last add().
    void sort();
    std::optional<std::uint64_t> find(std::uint32_t id) const;

private:
    std::vector<std::pair<std::uint32_t, std::uint64_t>> m_entries;
};

// Where a group's own data lies, and the language its images are looked up in.
struct GroupData
{
    ByteRange bytes;
    std::optional<std::uint32_t> language;
};

// The groups of a PE or NE program. Reading one lists the groups; making a group's file reads
// its directory, and its images only when the icon file reads them.
class ProgramResources
{
public:
    // "MZ": a DOS header, which a Windows program starts with.
    static bool hasSignature(std::string_view start);
    // The reader of the program's kind, its groups listed; or why there are none: not a
    // Windows program, or one without icon or cursor groups (481), damaged headers or a
    // damaged resource directory (3718), or what the file system says. `source` must outlive it.
    static Checked<std::unique_ptr<ProgramResources>> read(ByteSource &source);

    virtual ~ProgramResources() = default;

    // In Windows' order, at most IconContainer::MaxGroups.
    const std::vector<ResourceGroup> &groups() const { return m_groups; }
    // How many groups were not listed past IconContainer::MaxGroups, and the words that say so.
    std::size_t groupsCutOff() const { return m_cutOff; }
    static const Picture &cutOffReason();

    // The .ico or .cur the group makes, read from the program's bytes; when the group as a whole
    // cannot be had, a file whose every read says why.
    std::unique_ptr<PieceSource> madeFile(std::size_t group) const;

protected:
    explicit ProgramResources(ByteSource &source);

    // The listed groups, once read; a failure of the program as a whole.
    void setGroups(GroupOrder &order);
    void fail(Picture failure) { m_failure = std::move(failure); }
    const Picture &failure() const { return m_failure; }

    virtual Checked<GroupData> groupData(const ResourceGroup &group) const = 0;
    // The RT_ICON or RT_CURSOR resource `id` that an icon or cursor group names.
    virtual Checked<ByteRange> imageData(MemberName::Kind group, std::uint16_t id,
                                         std::optional<std::uint32_t> language) const = 0;
    static Picture missingImage(MemberName::Kind group, std::uint16_t id);

    ByteSource &m_source;

private:
    // The image an entry of the group's directory names, and the start of its entry in the
    // file made.
    struct MadeImage
    {
        std::string entryStart;
        Checked<ByteRange> bytes;
    };

    Picture layOut(const ResourceGroup &group, PieceSource &made) const;
    MadeImage madeImage(MemberName::Kind group, std::string_view entry,
                        std::optional<std::uint32_t> language) const;
    // The 4 bytes a cursor resource starts with.
    Checked<std::string> readHotSpot(const ByteRange &cursor) const;

    Picture m_failure;
    std::vector<ResourceGroup> m_groups;
    std::size_t m_cutOff = 0;
};

} // namespace IconDecoder
