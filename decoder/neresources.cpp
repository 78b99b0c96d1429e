/*
 * Reads the resource table of a 16-bit program into memory once, then works from that copy. The
 * constructor's steps depend on each other: readTable sets m_table and m_shift, readBlocks walks
 * the table and bounds its entries, and listGroups and indexImages go through the blocks it found.
 * From then on a resource is known by the offset of its entry in m_table. groupData and imageData
 * hand that offset to resource(), which turns it into a byte range of the file.
 */
#include "decoder/neresources.h"

#include "decoder/byteorder.h"
#include "decoder/utf8.h"

#include <algorithm>

namespace IconDecoder {
namespace {

constexpr std::uint64_t NeHeaderSize = 0x40;
constexpr std::uint64_t ResourceTableAt = 0x24;
constexpr std::uint64_t ResidentNamesAt = 0x26;

constexpr std::uint64_t ShiftSize = 2;
constexpr std::uint64_t TypeBlockSize = 8;
constexpr std::uint64_t EntrySize = 12;
// Types and IDs with this bit set are integers; without it, offsets of names in the table.
constexpr std::uint16_t IntegerBit = 0x8000;
constexpr std::uint16_t IntegerValue = 0x7fff;
// Offsets in the table are 16-bit: nothing of it lies further from its start.
constexpr std::uint64_t MaxTableSize = 0x10000;
// Resources lie in units of 2 to this power of bytes; larger units would not leave 16-bit
// programs' files below 4 GiB by far.
constexpr unsigned MaxShift = 32;

constexpr std::uint16_t GroupIcon = 14;
constexpr std::uint16_t GroupCursor = 12;
constexpr std::uint16_t Icon = 3;
constexpr std::uint16_t Cursor = 1;

Picture tableTruncated()
{
    return Picture::damaged("resource table truncated");
}

} // namespace

NeResources::NeResources(ByteSource &source, std::uint64_t header)
    : ProgramResources(source)
{
    fail(readTable(header));
    // An empty table without a failure is a program that has no resources: no groups are listed,
    // and nothing is reported as damaged.
    if (m_table.size() == 0 || !failure().isValid())
        return;
    const Checked<std::vector<TypeBlock>> blocks = readBlocks();
    if (!blocks) {
        fail(blocks.failure());
        return;
    }
    fail(listGroups(*blocks));
    indexImages(*blocks);
}

// The table ends where the resident-name table starts, which follows it.
Picture NeResources::readTable(std::uint64_t header)
{
    const Checked<Bytes> read = m_source.read(header, NeHeaderSize);
    if (!read)
        return read.failure();
    if (read->size() < NeHeaderSize)
        return Picture::damaged("NE header truncated");
    const std::uint16_t tableAt = u16(read->view(), ResourceTableAt);
    const std::uint16_t residentNamesAt = u16(read->view(), ResidentNamesAt);
    if (tableAt == residentNamesAt)
        return {}; // no resources
    const std::uint64_t start = header + tableAt;
    // When the resident names do not lie after the table, their offset cannot serve as its end, so
    // as much is taken as 16-bit offsets can reach. With the table at 0x80 and the names at 0x40,
    // the end is start + 0x10000.
    const std::uint64_t end =
        residentNamesAt > tableAt ? header + residentNamesAt : start + MaxTableSize;
    if (start >= m_source.size())
        return Picture::damaged("resource table past the end of the file");
    // The start is known to be below the file's size here, so the subtraction cannot wrap. A table
    // cut off by the end of the file is read as far as it goes, and readBlocks finds out whether
    // its blocks are complete.
    Checked<Bytes> table = m_source.read(start, std::min(end, m_source.size()) - start);
    if (!table)
        return table.failure();
    if (table->size() < ShiftSize)
        return tableTruncated();
    m_shift = u16(table->view(), 0);
    if (m_shift > MaxShift)
        return Picture::damaged("resource table's alignment beyond 4 GiB");
    // Stored only after the checks, so that m_table stays empty whenever this method fails.
    m_table = std::move(*table);
    return {};
}

Checked<std::vector<NeResources::TypeBlock>> NeResources::readBlocks() const
{
    const std::string_view table = m_table.view();
    std::vector<TypeBlock> blocks;
    // The blocks follow the shift count, one directly after another, up to a type of 0. A block at
    // 2 with two entries has them at 10, and the next block is at 10 + 2 * 12 = 34. Each round
    // moves on by at least the block's header, so the walk ends even in a damaged table.
    std::uint64_t at = ShiftSize;
    while (true) {
        if (at + 2 > table.size())
            return tableTruncated();
        const std::uint16_t type = u16(table, std::size_t(at));
        if (type == 0)
            return blocks;
        if (at + TypeBlockSize > table.size())
            return tableTruncated();
        TypeBlock block{type, at + TypeBlockSize, u16(table, std::size_t(at + 2))};
        at = block.entries + block.count * EntrySize;
        // This bounds all the entries of the block, which is why the other methods read entry
        // fields without checking them.
        if (at > table.size())
            return tableTruncated();
        // Blocks whose type is a name are left out, but only after stepping over their entries to
        // reach the next block.
        if ((type & IntegerBit) != 0)
            blocks.push_back(block);
    }
}

Picture NeResources::listGroups(const std::vector<TypeBlock> &blocks)
{
    GroupOrder order;
    for (const MemberName::Kind kind :
         {MemberName::Kind::IconGroup, MemberName::Kind::CursorGroup}) {
        const std::uint16_t type =
            IntegerBit | (kind == MemberName::Kind::IconGroup ? GroupIcon : GroupCursor);
        order.startKind(kind);
        for (const TypeBlock &block : blocks) {
            // The type is tested in the loop's condition, so several blocks of the same type all
            // contribute their groups.
            for (std::uint64_t i = 0; block.type == type && i < block.count; ++i) {
                const std::uint64_t entry = block.entries + i * EntrySize;
                const std::uint16_t id = u16(m_table.view(), std::size_t(entry + 6));
                if ((id & IntegerBit) != 0) {
                    // The entry's offset is the group's place, which groupData later passes to
                    // resource().
                    order.addId(id & IntegerValue, entry);
                } else if (order.admitsNamed()) {
                    Checked<std::string> text = name(id);
                    if (!text)
                        return text.failure();
                    order.addNamed(std::move(*text), entry);
                }
            }
        }
        order.endKind();
    }
    setGroups(order);
    return {};
}

void NeResources::indexImages(const std::vector<TypeBlock> &blocks)
{
    for (const TypeBlock &block : blocks) {
        // Numbered types carry the integer bit in the table, so icons are looked for as 0x8003 and
        // cursors as 0x8001. Blocks of other types get no index and are skipped.
        ImageIndex *index = block.type == (IntegerBit | Icon)     ? &m_icons
                            : block.type == (IntegerBit | Cursor) ? &m_cursors
                                                                  : nullptr;
        for (std::uint64_t i = 0; index && i < block.count; ++i) {
            const std::uint64_t entry = block.entries + i * EntrySize;
            const std::uint16_t id = u16(m_table.view(), std::size_t(entry + 6));
            // Images are looked up by number alone, so those with a name are not indexed.
            if ((id & IntegerBit) != 0)
                index->add(id & IntegerValue, entry);
        }
    }
    m_icons.sort();
    m_cursors.sort();
}

Checked<std::string> NeResources::name(std::uint16_t offset) const
{
    const std::string_view table = m_table.view();
    // The first test keeps the length byte inside the table before the second one reads it. The
    // cast matters where char is signed: a length of 200 would otherwise turn negative. A name at
    // 100 with length 5 needs a table of at least 106 bytes.
    if (offset >= table.size() || offset + 1u + std::uint8_t(table[offset]) > table.size())
        return Picture::damaged("resource name outside the resource table");
    return Utf8::fromLatin1(table.substr(offset + 1u, std::uint8_t(table[offset])));
}

Checked<GroupData> NeResources::groupData(const ResourceGroup &group) const
{
    const Checked<ByteRange> bytes = resource(group.place);
    if (!bytes)
        return bytes.failure();
    // Entries here have no language, so none is passed on, and imageData ignores the one it is
    // given.
    return GroupData{*bytes, std::nullopt};
}

Checked<ByteRange> NeResources::imageData(MemberName::Kind group, std::uint16_t id,
                                          std::optional<std::uint32_t>) const
{
    const ImageIndex &index = group == MemberName::Kind::IconGroup ? m_icons : m_cursors;
    const std::optional<std::uint64_t> entry = index.find(id);
    if (!entry)
        return missingImage(group, id);
    return resource(*entry);
}

Checked<ByteRange> NeResources::resource(std::uint64_t entry) const
{
    const std::string_view table = m_table.view();
    // Both fields are widened before shifting, since a shift of up to 32 would overflow 16-bit
    // values; in 64 bits their sum cannot wrap either. With a shift of 4, an offset of 0x20 and a
    // length of 3 give 48 bytes at 0x200. The size is thus a whole number of units and can include
    // padding after the data.
    const ByteRange bytes{std::uint64_t(u16(table, std::size_t(entry))) << m_shift,
                          std::uint64_t(u16(table, std::size_t(entry + 2))) << m_shift};
    if (bytes.offset + bytes.size > m_source.size())
        return Picture::damaged("resource data past the end of the file");
    return bytes;
}

} // namespace IconDecoder
