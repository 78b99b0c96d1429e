#pragma once

#include "decoder/programresources.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace IconDecoder {

// The icon and cursor groups of a PE32 or PE32+ program, found through its headers, its section
// table and its resource directory: a tree of types, then names or IDs, then languages, whose
// leaves say where each resource's data lies.
class PeResources final : public ProgramResources
{
public:
    // `header`: where the "PE\0\0" signature is, as the DOS header says.
    PeResources(ByteSource &source, std::uint64_t header);

protected:
    Checked<GroupData> groupData(const ResourceGroup &group) const override;
    Checked<ByteRange> imageData(MemberName::Kind group, std::uint16_t id,
                                 std::optional<std::uint32_t> language) const override;

private:
    // Where a section's bytes lie in the file, as far as the file holds them.
    struct Section
    {
        std::uint64_t address = 0; // relative to the image's base
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    // A table of the resource directory: a 16-byte header, then 8-byte entries, each a name or
    // an ID, and a subdirectory or a data entry.
    struct Table
    {
        Bytes bytes;
        std::size_t count() const;
        std::uint32_t name(std::size_t entry) const;
        std::uint32_t target(std::size_t entry) const;
    };

    // The kinds of resource read: the groups, and the images they name.
    enum Type
    {
        GroupIcon,
        GroupCursor,
        Icon,
        Cursor,
        TypeCount,
    };

    // Finds the resource directory; false when the program has none.
    Checked<bool> readHeaders(std::uint64_t header);
    // The resource directory's address, from the optional header at `at`; 0 when there is none.
    Checked<std::uint32_t> resourceAddress(std::uint64_t at, std::uint16_t size) const;
    Picture readSections(std::uint64_t at, std::uint64_t count);
    Picture listGroups();
    Picture listType(Type type, GroupOrder &order);
    Checked<ImageIndex> readIndex(Type type) const;

    Checked<Bytes> directoryBytes(std::uint64_t offset, std::uint64_t count) const;
    Checked<Table> table(std::uint64_t offset) const;
    Checked<std::string> name(std::uint32_t offset) const;
    // The data that an entry of a language table leads to.
    Checked<ByteRange> data(std::uint32_t target) const;
    Checked<ByteRange> fileRange(std::uint64_t address, std::uint64_t size) const;

    std::vector<Section> m_sections;
    std::uint64_t m_directory = 0;    // where the resource directory starts in the file
    std::uint64_t m_directoryEnd = 0; // the end of the section that holds it
    std::array<std::optional<std::uint32_t>, TypeCount> m_types; // their tables in the directory
    mutable std::array<std::optional<Checked<ImageIndex>>, 2> m_images; // Icon, Cursor, once read
};

} // namespace IconDecoder
