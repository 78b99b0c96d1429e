#pragma once

#include "decoder/programresources.h"

#include <cstdint>
#include <optional>
#include <string>

namespace IconDecoder {

// The icon and cursor groups of a 16-bit NE program, listed in its resource table: blocks of
// one type each, whose entries say where each resource lies, in units of the table's alignment.
class NeResources final : public ProgramResources
{
public:
    // `header`: where the "NE" signature is, as the DOS header says.
    NeResources(ByteSource &source, std::uint64_t header);

protected:
    Checked<GroupData> groupData(const ResourceGroup &group) const override;
    Checked<ByteRange> imageData(MemberName::Kind group, std::uint16_t id,
                                 std::optional<std::uint32_t> language) const override;

private:
    // A block of the table: the entries of one type.
    struct TypeBlock
    {
        std::uint16_t type = 0;
        std::uint64_t entries = 0; // where its first entry is in the table
        std::uint64_t count = 0;
    };

    Picture readTable(std::uint64_t header);
    Checked<std::vector<TypeBlock>> readBlocks() const;
    Picture listGroups(const std::vector<TypeBlock> &blocks);
    void indexImages(const std::vector<TypeBlock> &blocks);
    Checked<std::string> name(std::uint16_t offset) const;
    // Where the resource of the entry at `entry` in the table lies.
    Checked<ByteRange> resource(std::uint64_t entry) const;

    Bytes m_table; // the whole resource table, with the names it holds
    unsigned m_shift = 0;
    ImageIndex m_icons;
    ImageIndex m_cursors;
};

} // namespace IconDecoder
