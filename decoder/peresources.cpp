/*
 * Finds the resource directory of a 32-bit or 64-bit program and walks its tree on demand, reading
 * each table from the file when it is needed. The constructor goes through the headers and the
 * section table first, because these give the bounds that directoryBytes enforces and the mapping
 * that fileRange uses. It then records where the table of each wanted type is and lists the
 * groups. groupData and imageData later descend from there through a language table to a data
 * entry, whose address becomes a range of the file. Offsets within the tree count from the start
 * of the directory, while data entries hold addresses relative to the image's base.
 */
#include "decoder/peresources.h"

#include "decoder/byteorder.h"
#include "decoder/utf8.h"

#include <algorithm>

namespace IconDecoder {
namespace {

constexpr std::uint64_t SignatureSize = 4;
constexpr std::uint64_t CoffHeaderSize = 20;
constexpr std::uint64_t SectionHeaderSize = 40;

// The optional header's fields read: where the count of data directories and the directories
// are, by its kind; the resource directory is the third.
constexpr std::uint16_t Pe32Magic = 0x10b;
constexpr std::uint16_t Pe32PlusMagic = 0x20b;
constexpr std::uint64_t Pe32DirectoryCount = 92;
constexpr std::uint64_t Pe32PlusDirectoryCount = 108;
constexpr std::uint32_t ResourceDirectory = 2;
constexpr std::uint64_t DataDirectorySize = 8;
// Enough for the larger kind of header: 108 + 4 + 24 = 136 bytes, up to the end of the third
// directory. The smaller kind needs 120 of them.
constexpr std::uint64_t OptionalHeaderRead = Pe32PlusDirectoryCount + 4 + 3 * DataDirectorySize;

constexpr std::uint64_t TableHeaderSize = 16;
constexpr std::uint64_t TableEntrySize = 8;
constexpr std::uint64_t DataEntrySize = 16;
// An entry's name is a string and its target a subdirectory when their high bit is set.
constexpr std::uint32_t HighBit = 0x80000000;

// The position of an ID here is its Type, and listGroups uses it directly as an index into
// m_types. A change to the enum's order must be made here too.
constexpr std::array<std::uint32_t, 4> TypeIds = {14, 12, 3, 1}; // by PeResources::Type

// No resource compiler writes longer names, and reading them costs their length.
constexpr std::uint64_t MaxNameLength = 256;

Picture outsideItsSection()
{
    return Picture::damaged("resource directory outside its section");
}

Picture loops()
{
    return Picture::damaged("resource directory that loops");
}

Picture deeperThanThreeLevels()
{
    return Picture::damaged("resource directory deeper than three levels");
}

Picture shallowerThanThreeLevels()
{
    return Picture::damaged("resource directory shallower than three levels");
}

// The subdirectory an entry leads to, which must be none of the tables that lead to it.
Checked<std::uint32_t> subdirectory(std::uint32_t target, std::uint32_t parent)
{
    if ((target & HighBit) == 0)
        return shallowerThanThreeLevels();
    const std::uint32_t offset = target & ~HighBit;
    // The root is at offset 0, so a target of 0 leads back to it. Together with the parent this
    // covers the tables above, as the tree has only three levels. A target of 0x80000010 gives the
    // offset 0x10.
    if (offset == 0 || offset == parent)
        return loops();
    return offset;
}

} // namespace

std::size_t PeResources::Table::count() const
{
    // Relies on the bytes holding at least the header, or the subtraction would wrap. table()
    // ensures this, and reads exactly as many entries as the header states.
    return std::size_t((bytes.size() - TableHeaderSize) / TableEntrySize);
}

std::uint32_t PeResources::Table::name(std::size_t entry) const
{
    return u32(bytes.view(), std::size_t(TableHeaderSize + entry * TableEntrySize));
}

std::uint32_t PeResources::Table::target(std::size_t entry) const
{
    return u32(bytes.view(), std::size_t(TableHeaderSize + entry * TableEntrySize + 4));
}

PeResources::PeResources(ByteSource &source, std::uint64_t header)
    : ProgramResources(source)
{
    const Checked<bool> hasDirectory = readHeaders(header);
    if (!hasDirectory)
        fail(hasDirectory.failure());
    else if (*hasDirectory)
        fail(listGroups());
}

Checked<bool> PeResources::readHeaders(std::uint64_t header)
{
    const std::uint64_t optionalHeader = header + SignatureSize + CoffHeaderSize;
    const Checked<Bytes> coff = m_source.read(header + SignatureSize, CoffHeaderSize);
    if (!coff)
        return coff.failure();
    if (coff->size() < CoffHeaderSize)
        return Picture::damaged("PE header truncated");
    const std::uint16_t sectionCount = u16(coff->view(), 2);
    const std::uint16_t optionalSize = u16(coff->view(), 16);

    const Checked<std::uint32_t> address = resourceAddress(optionalHeader, optionalSize);
    if (!address)
        return address.failure();
    // A program without resources is a valid result, so its section table is not even read.
    if (*address == 0)
        return false;

    // The section table follows the optional header at the size the file states, not at the size
    // read here. With the signature at 0x80 and a stated size of 0xe0, it starts at 0x80 + 24 +
    // 0xe0 = 0x178.
    const Picture sections = readSections(optionalHeader + optionalSize, sectionCount);
    if (!sections.isValid())
        return sections;
    // Section sizes are already cut to what the file holds, so a directory in a part of a section
    // that has no bytes in the file is not found.
    const auto holder = std::find_if(m_sections.begin(), m_sections.end(), [&](const Section &s) {
        return *address >= s.address && *address < s.address + s.size;
    });
    if (holder == m_sections.end())
        return Picture::damaged("resource directory outside the program's sections");
    // Turns the address into a file offset: 0x5100 in a section at address 0x5000 and file offset
    // 0x3200 gives 0x3300.
    m_directory = holder->offset + (*address - holder->address);
    m_directoryEnd = holder->offset + holder->size;
    return true;
}

Checked<std::uint32_t> PeResources::resourceAddress(std::uint64_t at, std::uint16_t size) const
{
    const Picture truncated = Picture::damaged("optional header truncated");
    // The header may be shorter than the largest part of interest, so no more than its stated size
    // is asked for. Getting less than that means that the file ends early.
    const std::uint64_t wanted = std::min<std::uint64_t>(size, OptionalHeaderRead);
    const Checked<Bytes> read = m_source.read(at, wanted);
    if (!read)
        return read.failure();
    const std::string_view fields = read->view();
    if (fields.size() < wanted || wanted < 2)
        return truncated;
    std::uint64_t countAt = 0;
    if (u16(fields, 0) == Pe32Magic)
        countAt = Pe32DirectoryCount;
    else if (u16(fields, 0) == Pe32PlusMagic)
        countAt = Pe32PlusDirectoryCount;
    else
        return Picture::damaged("optional header of an unknown kind");
    if (fields.size() < countAt + 4)
        return truncated;
    const std::uint64_t resourceAt = countAt + 4 + ResourceDirectory * DataDirectorySize;
    // The count has to be above 2 for the third directory to exist. A header that ends before that
    // entry is likewise taken to have no resources.
    if (u32(fields, countAt) <= ResourceDirectory || fields.size() < resourceAt + DataDirectorySize)
        return 0;
    return u32(fields, resourceAt);
}

Picture PeResources::readSections(std::uint64_t at, std::uint64_t count)
{
    const Picture pastTheEnd = Picture::damaged("section table past the end of the file");
    const std::uint64_t size = count * SectionHeaderSize;
    // Checked before reading, so that a large section count in a small file fails without a read
    // of that size.
    if (at + size > m_source.size())
        return pastTheEnd;
    const Checked<Bytes> read = m_source.read(at, size);
    if (!read)
        return read.failure();
    if (read->size() < size)
        return pastTheEnd;
    const std::string_view table = read->view();
    m_sections.reserve(std::size_t(count));
    for (std::size_t entry = 0; entry < table.size(); entry += SectionHeaderSize) {
        Section section;
        section.address = u32(table, entry + 12);
        section.offset = u32(table, entry + 20);
        // Raw data the file does not hold is no data.
        const std::uint64_t rawSize = u32(table, entry + 16);
        // The inner minimum keeps the subtraction from wrapping when the section starts past the
        // end of the file. In a file of 1000 bytes, 512 raw bytes at 800 leave a size of 200, and
        // at 1200 a size of 0, which no address can fall into.
        section.size =
            std::min(rawSize, m_source.size() - std::min(section.offset, m_source.size()));
        m_sections.push_back(section);
    }
    return {};
}

Picture PeResources::listGroups()
{
    const Checked<Table> root = table(0);
    if (!root)
        return root.failure();
    for (std::size_t entry = 0; entry < root->count(); ++entry) {
        // A named type has its high bit set and so cannot equal one of these small IDs.
        const auto type = std::find(TypeIds.begin(), TypeIds.end(), root->name(entry));
        const auto index = std::size_t(type - TypeIds.begin());
        if (type == TypeIds.end() || m_types[index])
            continue; // a named type, another type, or one met again
        const Checked<std::uint32_t> offset = subdirectory(root->target(entry), 0);
        if (!offset)
            return offset.failure();
        // Image types are recorded along with the groups, though their tables are read only when
        // an image is asked for.
        m_types[index] = *offset;
    }
    GroupOrder order;
    // The tables are listed only after the whole root has been scanned, so icon groups come before
    // cursor groups whatever their order in the file.
    for (const Type type : {GroupIcon, GroupCursor}) {
        const Picture listed = listType(type, order);
        if (!listed.isValid())
            return listed;
    }
    setGroups(order);
    return {};
}

Picture PeResources::listType(Type type, GroupOrder &order)
{
    // A program may well lack one of the kinds, which is no failure.
    if (!m_types[type])
        return {};
    const std::uint32_t offset = *m_types[type];
    const Checked<Table> groups = table(offset);
    if (!groups)
        return groups.failure();
    order.startKind(type == GroupIcon ? MemberName::Kind::IconGroup
                                      : MemberName::Kind::CursorGroup);
    for (std::size_t entry = 0; entry < groups->count(); ++entry) {
        const Checked<std::uint32_t> languages = subdirectory(groups->target(entry), offset);
        if (!languages)
            return languages.failure();
        const std::uint32_t name = groups->name(entry);
        if ((name & HighBit) == 0) {
            // The group's place is the offset of its language table, which groupData opens.
            order.addId(name, *languages);
        } else if (order.admitsNamed()) {
            // The local variable hides the method of the same name, hence the explicit this.
            // Without its high bit, the value is the string's offset in the directory.
            Checked<std::string> text = this->name(name & ~HighBit);
            if (!text)
                return text.failure();
            order.addNamed(std::move(*text), *languages);
        }
    }
    order.endKind();
    return {};
}

Checked<GroupData> PeResources::groupData(const ResourceGroup &group) const
{
    const Checked<Table> languages = table(group.place);
    if (!languages)
        return languages.failure();
    if (languages->count() == 0)
        return Picture::damaged("resource without data");
    // The first language listed is the one used for the group.
    const Checked<ByteRange> bytes = data(languages->target(0));
    if (!bytes)
        return bytes.failure();
    GroupData found{*bytes, std::nullopt};
    // The language is reported so that images can be looked up in the same one. An entry that has
    // a string instead of a number leaves it unset.
    if ((languages->name(0) & HighBit) == 0)
        found.language = languages->name(0);
    return found;
}

Checked<ByteRange> PeResources::imageData(MemberName::Kind group, std::uint16_t id,
                                          std::optional<std::uint32_t> language) const
{
    const Type type = group == MemberName::Kind::IconGroup ? Icon : Cursor;
    // The index is built at the first request for its kind and kept, with icons in slot 0 and
    // cursors in slot 1. A failure to build it is kept as well, so later calls return it without
    // reading again.
    std::optional<Checked<ImageIndex>> &index = m_images[type - Icon];
    if (!index)
        index = readIndex(type);
    if (!*index)
        return index->failure();
    const std::optional<std::uint64_t> target = (*index)->find(id);
    if (!target)
        return missingImage(group, id);
    // m_types[type] is set here: without a table for the type the index is empty, and the lookup
    // above has already returned.
    const Checked<std::uint32_t> offset = subdirectory(std::uint32_t(*target), *m_types[type]);
    if (!offset)
        return offset.failure();
    const Checked<Table> languages = table(*offset);
    if (!languages)
        return languages.failure();
    if (languages->count() == 0)
        return missingImage(group, id);
    // Falls back to the first language when none is given or the one wanted is absent. With
    // entries 1033 and 1031, a request for 1031 takes the second and a request for 1036 the first.
    std::size_t chosen = 0;
    for (std::size_t entry = 0; language && entry < languages->count(); ++entry) {
        if (languages->name(entry) == *language) {
            chosen = entry;
            break;
        }
    }
    return data(languages->target(chosen));
}

// The images by ID; the subdirectory each leads to is checked when an image is looked up.
Checked<ImageIndex> PeResources::readIndex(Type type) const
{
    ImageIndex index;
    // An empty index rather than a failure, so that imageData reports the image as missing.
    if (!m_types[type])
        return index;
    const Checked<Table> images = table(*m_types[type]);
    if (!images)
        return images.failure();
    for (std::size_t entry = 0; entry < images->count(); ++entry) {
        if ((images->name(entry) & HighBit) == 0)
            index.add(images->name(entry), images->target(entry));
    }
    index.sort();
    return index;
}

Checked<Bytes> PeResources::directoryBytes(std::uint64_t offset, std::uint64_t count) const
{
    // Offsets read from the tree come through here, so this one check keeps tables, names and data
    // entries within the section. The sums are in 64 bits, where 32-bit offsets cannot make them
    // wrap.
    const std::uint64_t start = m_directory + offset;
    if (start + count > m_directoryEnd)
        return outsideItsSection();
    Checked<Bytes> read = m_source.read(start, count);
    if (read && read->size() < count) // the file shrank since it was opened
        return outsideItsSection();
    return read;
}

Checked<PeResources::Table> PeResources::table(std::uint64_t offset) const
{
    const Checked<Bytes> header = directoryBytes(offset, TableHeaderSize);
    if (!header)
        return header.failure();
    // The header counts named entries and numbered ones separately, and they follow it as one run.
    // One named and two numbered entries make a table of 16 + 3 * 8 = 40 bytes, read again as a
    // whole with its header.
    const std::uint64_t entries = std::uint64_t(u16(header->view(), 12)) + u16(header->view(), 14);
    Checked<Bytes> read = directoryBytes(offset, TableHeaderSize + entries * TableEntrySize);
    if (!read)
        return read.failure();
    return Table{std::move(*read)};
}

Checked<std::string> PeResources::name(std::uint32_t offset) const
{
    const Checked<Bytes> length = directoryBytes(offset, 2);
    if (!length)
        return length.failure();
    // The string starts with its length in UTF-16 units, not bytes, so the text takes twice that
    // many. The limit is checked before the text is read.
    const std::uint64_t units = u16(length->view(), 0);
    if (units > MaxNameLength)
        return Picture::damaged("resource name longer than 256 characters");
    const Checked<Bytes> text = directoryBytes(std::uint64_t(offset) + 2, 2 * units);
    if (!text)
        return text.failure();
    return Utf8::fromUtf16Le(text->view());
}

Checked<ByteRange> PeResources::data(std::uint32_t target) const
{
    // This is the third level, where the tree must end. Refusing a subdirectory here also bounds
    // the depth of every descent.
    if ((target & HighBit) != 0)
        return deeperThanThreeLevels();
    const Checked<Bytes> entry = directoryBytes(target, DataEntrySize);
    if (!entry)
        return entry.failure();
    // The entry's first two fields are the data's address and size. The address is not relative to
    // the directory, so the data may lie in another section.
    return fileRange(u32(entry->view(), 0), u32(entry->view(), 4));
}

Checked<ByteRange> PeResources::fileRange(std::uint64_t address, std::uint64_t size) const
{
    for (const Section &section : m_sections) {
        // The whole range must fit in the part of one section that the file holds. For a section
        // of 0x200 bytes at address 0x1000 and file offset 0x400, 0x80 bytes at 0x1100 lie at
        // 0x500, while 0x100 bytes at 0x1180 would end beyond it and are refused.
        if (address >= section.address && address + size <= section.address + section.size)
            return ByteRange{section.offset + (address - section.address), size};
    }
    return Picture::damaged("resource data outside the program's sections");
}

} // namespace IconDecoder
