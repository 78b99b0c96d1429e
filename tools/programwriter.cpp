/*
 * Turns a Program into the bytes of a PE32, PE32+ or 16-bit NE executable. contents() first
 * gathers the groups and other resources into one sorted tree of type, name and language, and
 * notes which group and image any damage applies to. portableExecutable() or newExecutable() then
 * lays out that tree behind a DOS stub. Both build their resource table twice: once to learn its
 * size, which does not depend on positions, and again when the positions are known. The result is
 * a SparseFile, whose runs have to be placed in ascending order so that padding costs no memory;
 * write() expands it into one array.
 */
#include "tools/programwriter.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>

namespace ProgramWriter {
namespace {

// The type argument sets the width of the field, so callers spell it out: append<quint16>(out, 1)
// adds the two bytes 01 00, while a deduced int would add four and shift all that follows. The
// byte order is little-endian on any host.
template <typename T> void append(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Overwrites in place and does not grow the array: `at` plus the size of T must lie within `out`.
template <typename T> void put(QByteArray &out, qsizetype at, T value)
{
    qToLittleEndian(value, out.data() + at);
}

// The offset needs no alignment, but nothing checks it: the whole of T must lie within `data`.
template <typename T> T at(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<T>(data.constData() + offset);
}

// Works for any alignment but 0, not just powers of two. With 512, 513 becomes (513 + 511) / 512 *
// 512 = 1024, while 512 and 0 stay as they are.
constexpr quint64 alignUp(quint64 value, quint64 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Languages, then names, then types: the three levels of a resource directory.
using Languages = std::map<quint16, QByteArray>;
using Names = std::map<ResourceId, Languages>;
using Tree = std::map<ResourceId, Names>;

// Where the damage goes: the first group, and its first image.
struct Target
{
    ResourceId groupType;
    ResourceId group;
    ResourceId imageType;
    // The number that contents() gave the group's first image, which is also its resource ID.
    ResourceId image;

    // The language plays no part, so a group held in several languages is still one entry, at the
    // name level of the tree.
    bool isGroup(const ResourceId &type, const ResourceId &name) const
    {
        return type == groupType && name == group;
    }
    bool isImage(const ResourceId &type, const ResourceId &name) const
    {
        return type == imageType && name == image;
    }
};

// A group as resources: its directory, and its images from `firstImage` on. The icon file the
// group would make gives both, so that the two agree byte for byte.
struct GroupResources
{
    QByteArray directory;
    QList<QByteArray> images;
};

constexpr qsizetype IcoHeaderSize = 6;
constexpr qsizetype IcoEntrySize = 16;
// Offsets inside one 16-byte entry: the image's byte count is at 8, and its offset in the icon
// file at 12, the last field.
constexpr qsizetype IcoEntryCountedSize = 8;
constexpr qsizetype IcoEntryOffset = 12;

// Encodes the group as an icon file and cuts that file up: the header and entries become the
// directory, the rest the images. IDs run on from `firstImage` in entry order, and contents() has
// to store the images under the same numbers.
GroupResources groupResources(const Group &group, quint16 firstImage)
{
    const QByteArray file = IcoWriter::write(group.entries, group.type);
    GroupResources resources;
    resources.directory = file.left(IcoHeaderSize); // the same header: reserved, type, count
    for (qsizetype i = 0; i < group.entries.size(); ++i) {
        const QByteArray entry = file.mid(IcoHeaderSize + IcoEntrySize * i, IcoEntrySize);
        const auto offset = at<quint32>(entry, IcoEntryOffset);
        // An image is taken to end where the next one starts, the last at the end of the file,
        // which relies on images lying in entry order. With two entries the first image starts at
        // 6 + 2 * 16 = 38; if the second starts at 1038, the first has 1000 bytes.
        const qsizetype end =
            i + 1 < group.entries.size()
                ? at<quint32>(file, IcoHeaderSize + IcoEntrySize * (i + 1) + IcoEntryOffset)
                : file.size();
        QByteArray image = file.mid(offset, end - offset);
        const auto id = quint16(firstImage + i);
        if (group.type == IcoWriter::Type::Icon) {
            // Size, colours, planes, depth and byte count as in the file; the ID for the offset.
            resources.directory += entry.left(IcoEntryOffset);
        } else {
            // Sizes of 16 bits, the height counting the AND mask; the hot spot moves into the
            // image's resource.
            const IcoWriter::Entry &source = group.entries[i];
            append<quint16>(resources.directory, quint16(source.image.width()));
            // A cursor 32 pixels high is recorded as 64.
            append<quint16>(resources.directory, quint16(2 * source.image.height()));
            append<quint16>(resources.directory, 1);
            append<quint16>(resources.directory, quint16(source.bitsPerPixel));
            // The four extra bytes are the hot spot put before the image below, so the count
            // matches the resource as stored.
            append<quint32>(resources.directory, at<quint32>(entry, IcoEntryCountedSize) + 4);
            // Bytes 4 to 7 of a cursor's file entry hold the hot spot's x and y, where an icon has
            // planes and depth.
            image.prepend(entry.mid(4, 4));
        }
        // Both branches have added 12 bytes, so the ID completes an entry of 14, two fewer than in
        // an icon file, where a 32-bit offset stands in its place.
        append<quint16>(resources.directory, id);
        resources.images.append(image);
    }
    return resources;
}

struct Contents
{
    Tree tree;
    std::optional<Target> target; // none without groups
};

// Builds the tree that both formats are written from. The maps keep it in the order a resource
// directory needs, whatever the order of the program's lists.
Contents contents(const Program &program)
{
    Contents result;
    // One count runs through icons and cursors alike: after an icon group of three images, a
    // cursor group starts at 4.
    quint16 nextImage = 1;
    for (const Group &group : program.groups) {
        const bool icon = group.type == IcoWriter::Type::Icon;
        const quint16 groupType = icon ? ResourceType::GroupIcon : ResourceType::GroupCursor;
        const quint16 imageType = icon ? ResourceType::Icon : ResourceType::Cursor;
        // Set by the first group and kept from then on. This comes before the images are stored,
        // so the target can be dereferenced below.
        if (!result.target)
            result.target = Target{groupType, group.id, imageType, nextImage};
        const GroupResources resources = groupResources(group, nextImage);
        result.tree[groupType][group.id][group.language] = resources.directory;
        for (const QByteArray &image : resources.images) {
            // The group's directory, already stored, still names the image; just the image itself
            // is left out.
            const bool missing = program.damage == Damage::MissingImage &&
                                 result.target->isImage(imageType, nextImage);
            if (!missing)
                result.tree[imageType][nextImage][group.language] = image;
            // Counts a left-out image too, otherwise later images would no longer match the IDs in
            // their directories.
            ++nextImage;
        }
    }
    // Stored last, so a resource with the same type, ID and language as a group's replaces it, and
    // the later of two duplicates wins.
    for (const Resource &resource : program.resources)
        result.tree[resource.type][resource.id][resource.language] = resource.data;
    return result;
}

// Names sort before numbers, so this is also how many leading entries of a directory have names.
template <typename Map> quint16 namedCount(const Map &map)
{
    return quint16(std::count_if(map.begin(), map.end(),
                                 [](const auto &item) { return item.first.isNamed(); }));
}

// The DOS program before the new header: says it needs Windows, and where the new header is.
QByteArray dosStub(const char *message, quint32 newHeader)
{
    QByteArray stub(0x40, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    put<quint16>(stub, 0x02, 0x90);   // bytes in the last page
    put<quint16>(stub, 0x04, 3);      // pages
    // In units of 16 bytes: 4 * 16 = 0x40, where the code begins.
    put<quint16>(stub, 0x08, 4);      // header paragraphs
    put<quint16>(stub, 0x0C, 0xFFFF); // most memory
    put<quint16>(stub, 0x10, 0xB8);   // stack pointer
    put<quint16>(stub, 0x18, 0x40);   // relocations at 0x40: a new header follows
    put<quint32>(stub, 0x3C, newHeader);
    // push cs; pop ds; mov dx, message; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
    stub += QByteArray("\x0E\x1F\xBA\x0E\x00\xB4\x09\xCD\x21\xB8\x01\x4C\xCD\x21", 14);
    // The message must directly follow the 14 bytes of code, which load its address as a constant,
    // and must end in "$", where the DOS print call stops.
    stub += message;
    // Pads up to the new header, but would also cut a longer stub. With the header at 0x80, the
    // message has 0x80 - 0x4E = 50 bytes, "$" included.
    stub.resize(qsizetype(newHeader), '\0');
    return stub;
}

constexpr quint32 NewHeader = 0x80;
// The explicit length keeps the two zero bytes, at which a plain C string would end.
constexpr QByteArrayView LeSignature("LE\0\0", 4);

// --- PE32 and PE32+ ---

constexpr quint32 FileAlignment = 0x200;
constexpr quint32 SectionAlignment = 0x1000;
constexpr qsizetype CoffHeaderSize = 20;
constexpr qsizetype SectionHeaderSize = 40;
// Set in an entry's second field when it leads to another directory rather than to a data entry.
// The next constant is the same bit in the first field, where it marks the offset of a name rather
// than an ID.
constexpr quint32 SubdirectoryBit = 0x80000000;
constexpr quint32 NameBit = 0x80000000;
constexpr int DataDirectories = 16;
constexpr int ResourceDirectory = 2;

// The serialised section, with the offsets in `bytes` that portableExecutable() overwrites to do
// damage. They stay -1 when the program has no groups.
struct ResourceSection
{
    QByteArray bytes;
    qsizetype groupEntry = -1; // the target group's entry in its type's directory
    qsizetype imageData = -1;  // the data entry of the target group's first image
};

// A header of 16 bytes and 8 for each entry: three entries take 40.
quint32 directorySize(std::size_t entries)
{
    return quint32(16 + 8 * entries);
}

void appendDirectoryHeader(QByteArray &out, quint16 named, quint16 total)
{
    append<quint32>(out, 0); // characteristics
    append<quint32>(out, 0); // time stamp
    append<quint32>(out, 0); // version
    append<quint16>(out, named);
    append<quint16>(out, quint16(total - named));
}

// The directories breadth first, then the data entries, the names and the data, each piece of
// data on 8 bytes, as linkers lay out .rsrc. Data entries hold addresses in the image.
ResourceSection resourceSection(const Contents &contents, quint32 sectionAddress)
{
    // A first walk over the tree measures the parts, so that each start is known before anything
    // is written; a second fills four buffers, joined at the end. One type with one ID in one
    // language gives three tables of 24 bytes, so its data entry is at 72 and the data at 88.
    const Tree &tree = contents.tree;
    quint32 tablesSize = directorySize(tree.size());
    quint32 leaves = 0;
    quint32 stringsSize = 0;
    // Has to agree with nameField below, byte for byte and in the IDs it is called for. A name
    // used twice is counted and written twice. Any difference would move the data away from the
    // addresses in the entries.
    auto countName = [&](const ResourceId &id) {
        if (id.isNamed())
            stringsSize += quint32(2 + 2 * id.name().size());
    };
    for (const auto &[type, names] : tree) {
        countName(type);
        tablesSize += directorySize(names.size());
        for (const auto &[name, languages] : names) {
            countName(name);
            tablesSize += directorySize(languages.size());
            leaves += quint32(languages.size());
        }
    }
    const quint32 entriesStart = tablesSize;
    const quint32 stringsStart = entriesStart + 16 * leaves;
    const auto dataStart = quint32(alignUp(stringsStart + stringsSize, 8));

    QByteArray tables;
    QByteArray entries;
    QByteArray strings;
    QByteArray data;
    // Returns the first field of an entry and, for a name, also adds the string, so it must be
    // called once per entry. The string is a 16-bit count of UTF-16 units and the units
    // themselves, with no terminator.
    auto nameField = [&](const ResourceId &id) -> quint32 {
        if (!id.isNamed())
            return id.number();
        const quint32 offset = stringsStart + quint32(strings.size());
        append<quint16>(strings, quint16(id.name().size()));
        for (const QChar c : id.name())
            append<quint16>(strings, c.unicode());
        return NameBit | offset;
    };

    ResourceSection section;
    // The offset of the next table not yet pointed to. It runs on through the type and name levels
    // without a reset, which is right just because the loops below write the tables in the same
    // order as they point to them. With a single type, its table is at 24 and the first language
    // table at 48.
    quint32 nextTable = directorySize(tree.size());
    appendDirectoryHeader(tables, namedCount(tree), quint16(tree.size()));
    for (const auto &[type, names] : tree) {
        append<quint32>(tables, nameField(type));
        append<quint32>(tables, SubdirectoryBit | nextTable);
        nextTable += directorySize(names.size());
    }
    for (const auto &[type, names] : tree) {
        appendDirectoryHeader(tables, namedCount(names), quint16(names.size()));
        for (const auto &[name, languages] : names) {
            // Noted before the entry's two fields are added, so the subdirectory offset that
            // damage replaces is 4 bytes further on.
            if (contents.target && contents.target->isGroup(type, name))
                section.groupEntry = tables.size();
            append<quint32>(tables, nameField(name));
            append<quint32>(tables, SubdirectoryBit | nextTable);
            nextTable += directorySize(languages.size());
        }
    }
    for (const auto &[type, names] : tree) {
        for (const auto &[name, languages] : names) {
            // Languages are always numbers, so no entry here is named.
            appendDirectoryHeader(tables, 0, quint16(languages.size()));
            for (const auto &[language, bytes] : languages) {
                // Noted before the data entry is written: the address is at this offset and the
                // size 4 bytes after it.
                if (contents.target && contents.target->isImage(type, name))
                    section.imageData = entriesStart + entries.size();
                append<quint32>(tables, language);
                append<quint32>(tables, entriesStart + quint32(entries.size()));
                // Counted from the start of the image, not of the section, unlike the other
                // offsets here. This is why the section is built again once its address is known.
                append<quint32>(entries, sectionAddress + dataStart + quint32(data.size()));
                append<quint32>(entries, quint32(bytes.size()));
                append<quint32>(entries, 0); // code page
                append<quint32>(entries, 0); // reserved
                data += bytes;
                // The entry above keeps the unpadded size: 13 bytes are declared as 13, and the
                // next data starts 16 after this one.
                data.resize(qsizetype(alignUp(data.size(), 8)), '\0');
            }
        }
    }
    section.bytes = tables + entries + strings;
    // Fills the gap after the strings, so that the data starts exactly where the entries say.
    section.bytes.resize(dataStart, '\0');
    section.bytes += data;
    return section;
}

struct Section
{
    const char *name;
    quint32 virtualSize;
    quint32 address;
    quint32 rawSize;
    quint32 rawOffset;
    quint32 characteristics;
};

void appendSectionHeader(QByteArray &out, const Section &section)
{
    // The field is 8 bytes, filled with zeros; a longer name would be cut.
    QByteArray name(section.name);
    name.resize(8, '\0');
    out += name;
    append<quint32>(out, section.virtualSize);
    append<quint32>(out, section.address);
    append<quint32>(out, section.rawSize);
    append<quint32>(out, section.rawOffset);
    append<quint32>(out, 0); // relocations
    append<quint32>(out, 0); // line numbers
    append<quint16>(out, 0);
    append<quint16>(out, 0);
    append<quint32>(out, section.characteristics);
}

// PE32 keeps addresses and sizes of the image in 32 bits, PE32+ in 64.
void appendImageWord(QByteArray &out, bool wide, quint64 value)
{
    if (wide)
        append<quint64>(out, value);
    else
        append<quint32>(out, quint32(value));
}

// `resources` may carry damaged sizes, while `resourceSize` is the real one, so the resource data
// directory stays right when the section header does not.
QByteArray optionalHeader(bool wide, const Section &text, const Section &resources,
                          quint32 resourceSize, quint32 headersSize)
{
    QByteArray out;
    append<quint16>(out, wide ? 0x20B : 0x10B);
    append<quint8>(out, 14); // linker version
    append<quint8>(out, 0);
    append<quint32>(out, text.rawSize);      // code
    append<quint32>(out, resources.rawSize); // initialised data
    append<quint32>(out, 0);                 // uninitialised data
    append<quint32>(out, text.address);      // entry point
    append<quint32>(out, text.address);      // base of code
    // PE32+ has no such field. Its five wider words add 20 bytes and this absence takes 4 away,
    // hence the 112 and 96 in portableExecutable().
    if (!wide)
        append<quint32>(out, resources.address); // base of data
    appendImageWord(out, wide, wide ? 0x140000000 : 0x400000);
    append<quint32>(out, SectionAlignment);
    append<quint32>(out, FileAlignment);
    append<quint16>(out, 6); // operating system 6.0
    append<quint16>(out, 0);
    append<quint32>(out, 0); // image version
    append<quint16>(out, 6); // subsystem 6.0
    append<quint16>(out, 0);
    append<quint32>(out, 0); // Win32 version
    // Added in 64 bits, so that a huge virtual size does not wrap before the rounding; the result
    // is then cut to 32. Resources of 0x150 bytes at 0x2000 give an image of 0x3000.
    append<quint32>(out, quint32(alignUp(quint64(resources.address) + resources.virtualSize,
                                         SectionAlignment)));
    append<quint32>(out, headersSize);
    append<quint32>(out, 0);              // checksum
    append<quint16>(out, 2);              // Windows GUI
    append<quint16>(out, 0x0140);         // relocatable, no-execute compatible
    appendImageWord(out, wide, 0x100000); // stack reserve and commit, heap reserve and commit
    appendImageWord(out, wide, 0x1000);
    appendImageWord(out, wide, 0x100000);
    appendImageWord(out, wide, 0x1000);
    append<quint32>(out, 0); // loader flags
    append<quint32>(out, DataDirectories);
    for (int i = 0; i < DataDirectories; ++i) {
        append<quint32>(out, i == ResourceDirectory ? resources.address : 0);
        append<quint32>(out, i == ResourceDirectory ? resourceSize : 0);
    }
    return out;
}

// Lays out the headers, .text and .rsrc in that order. Sizes come first, then the section's bytes,
// then damage to them, and the headers last, since they record the section values that damage may
// have changed.
SparseFile portableExecutable(const Program &program, const Contents &contents)
{
    const bool wide = program.format == Format::Pe32Plus;
    const QByteArray code("\x31\xC0\xC3", 3); // xor eax, eax; ret
    const qsizetype optionalSize = (wide ? 112 : 96) + 8 * DataDirectories;
    const qsizetype sectionTable = NewHeader + 4 + CoffHeaderSize + optionalSize;
    // For PE32 the table starts at 128 + 4 + 20 + 224 = 376 and two headers end at 456, so the
    // headers take 512 bytes. PE32+ ends at 472 and takes 512 too.
    const auto headersSize = quint32(alignUp(sectionTable + 2 * SectionHeaderSize, FileAlignment));

    // The section's size does not depend on where it lies.
    const auto resourceSize = quint32(resourceSection(contents, 0).bytes.size());
    const auto resourceRaw = quint32(alignUp(resourceSize, FileAlignment));
    const quint64 wanted = alignUp(program.fileSize, FileAlignment);
    // All the growth towards the wanted size goes into .text, and the comparison keeps the
    // unsigned subtraction from wrapping. A size of 1,000,000 is rounded to 1,000,448; less 512
    // for headers and 1,024 for resources, .text gets 998,912.
    const auto textRaw = quint32(std::max<quint64>(
        alignUp(quint64(code.size()), FileAlignment),
        wanted > quint64(headersSize) + resourceRaw ? wanted - headersSize - resourceRaw : 0));
    const Section text{".text", textRaw, SectionAlignment, textRaw, headersSize, 0x60000020};
    // In memory the section starts on the next page boundary after .text, in the file right after
    // its raw bytes. A .text of 0x200 bytes at 0x1000 puts it at address 0x2000.
    Section resources{".rsrc",
                      resourceSize,
                      quint32(alignUp(quint64(text.address) + text.virtualSize, SectionAlignment)),
                      resourceRaw,
                      headersSize + textRaw,
                      0x40000040};
    ResourceSection section = resourceSection(contents, resources.address);
    // Padded before the damage, so `bytes` is as long as the raw size in the header, while
    // `resourceSize` keeps the length without padding.
    section.bytes.resize(resourceRaw, '\0');

    // The first four cases overwrite fields in the section's bytes, through offsets that exist
    // only when there is a target.
    switch (program.damage) {
    case Damage::DirectoryLoop:
        put<quint32>(section.bytes, section.groupEntry + 4, SubdirectoryBit); // the root
        break;
    case Damage::EntryOutsideSection:
        // An offset equal to the raw size is the first one past the section's end.
        put<quint32>(section.bytes, section.groupEntry + 4, SubdirectoryBit | resourceRaw);
        break;
    case Damage::DataOutsideSection:
        put<quint32>(section.bytes, section.imageData, resources.address + resourceRaw);
        break;
    case Damage::HugeImageSize:
        put<quint32>(section.bytes, section.imageData + 4, 0xFFFFFFF0);
        break;
    case Damage::HugeSectionSize:
        // Changes just what the headers will declare. The bytes and their place in the file are
        // already settled, so the file stays as small as before.
        resources.virtualSize = 0xFFFFF000;
        resources.rawSize = 0xFFFFFE00;
        break;
    // MissingImage was dealt with in contents(); NotPeOrNe and SectionTablePastEnd follow below.
    default:
        break;
    }

    QByteArray headers = dosStub("This program cannot be run in DOS mode.\r\r\n$", NewHeader);
    headers.append(program.damage == Damage::NotPeOrNe ? LeSignature : QByteArrayView("PE\0\0", 4));
    append<quint16>(headers, wide ? 0x8664 : 0x014C); // x86-64 or i386
    append<quint16>(headers, 2);                      // sections
    append<quint32>(headers, 0);                      // time stamp
    append<quint32>(headers, 0);                      // symbols
    append<quint32>(headers, 0);
    append<quint16>(headers, quint16(optionalSize));
    append<quint16>(headers, wide ? 0x0022 : 0x0102); // executable, large addresses or 32-bit
    headers += optionalHeader(wide, text, resources, resourceSize, headersSize);
    appendSectionHeader(headers, text);
    appendSectionHeader(headers, resources);
    // Brings the headers up to .text's raw offset, so the code appended to them lands there.
    headers.resize(headersSize, '\0');

    SparseFile file;
    // Just the three bytes of code are stored; the rest of .text is the gap before the next run.
    file.place(0, headers + code);
    file.place(resources.rawOffset, section.bytes);
    // Keeps the first section header and 20 of the second one's 40 bytes.
    if (program.damage == Damage::SectionTablePastEnd)
        file.resize(sectionTable + SectionHeaderSize + 20);
    return file;
}

// --- NE ---

constexpr quint16 NeIntegerId = 0x8000;
constexpr int NeHeaderSize = 0x40;
constexpr int NeSegmentShift = 4;

// Pascal strings, as NE tables keep names.
void appendPascal(QByteArray &out, const QString &text)
{
    // Latin-1 makes one byte of each character. The length has one byte too, so names must stay
    // within 255 characters.
    const QByteArray bytes = text.toLatin1();
    append<quint8>(out, quint8(bytes.size()));
    out += bytes;
}

struct NeResource
{
    ResourceId name;
    QByteArray bytes;
};

struct NeType
{
    ResourceId type;
    QList<NeResource> resources;
};

// A 16-bit program has no languages: each resource in its first.
QList<NeType> neTypes(const Tree &tree)
{
    // Keeps the order of the tree. The languages are never empty, since contents() creates a name
    // only by storing data under it, and the one taken is the lowest number.
    QList<NeType> types;
    for (const auto &[type, names] : tree) {
        types.append({type, {}});
        for (const auto &[name, languages] : names)
            types.back().resources.append({name, languages.begin()->second});
    }
    return types;
}

// Offsets and lengths are in units of 2^shift bytes in 16 bits: the smallest shift from 16 bytes
// on that reaches the end of the file.
struct NeDataLayout
{
    quint16 shift = 4;
    quint64 start = 0;
    quint64 end = 0;
};

NeDataLayout neDataLayout(const QList<NeType> &types, quint64 after, quint64 fileSize)
{
    // The padding grows with the unit, so size and start are worked out anew for each shift. A
    // file of 10 MiB is 81,920 units at shift 7, over the limit of 65,535, but 40,960 at shift 8,
    // which is chosen if the resources fit in that size.
    for (quint16 shift = 4;; ++shift) {
        const quint64 unit = quint64(1) << shift;
        quint64 size = 0;
        for (const NeType &type : types) {
            for (const NeResource &resource : type.resources)
                size += alignUp(quint64(resource.bytes.size()), unit);
        }
        // Puts the resources at the end of the wanted size, but never before `after`. Rounding up
        // may make the file a little larger than asked.
        const quint64 start = alignUp(std::max(after, fileSize > size ? fileSize - size : 0), unit);
        if ((start + size) >> shift <= 0xFFFF)
            return {shift, start, start + size};
    }
}

// The resource table: its shift, each type with its resources, then the names.
QByteArray neResourceTable(const QList<NeType> &types, const NeDataLayout &data,
                           const Contents &contents, Damage damage)
{
    // Two bytes for the shift and two for the zero that ends the types, then 8 for each type and
    // 12 for each resource. One type with one resource puts the first name at 24.
    qsizetype namesAt = 2 + 2;
    for (const NeType &type : types)
        namesAt += 8 + 12 * type.resources.size();
    QByteArray names;
    // Adds the name as it returns its offset, counted from the start of the table, so it is to be
    // called once for each field.
    auto idField = [&](const ResourceId &id) -> quint16 {
        if (!id.isNamed())
            return NeIntegerId | id.number();
        const auto offset = quint16(namesAt + names.size());
        appendPascal(names, id.name());
        return offset;
    };

    QByteArray table;
    append<quint16>(table, data.shift);
    const quint64 unit = quint64(1) << data.shift;
    // Advances by the same padded sizes, in the same order, as neResourceData() writes them; the
    // two must change together.
    quint64 offset = data.start;
    for (const auto &[type, resources] : types) {
        append<quint16>(table, idField(type));
        append<quint16>(table, quint16(resources.size()));
        append<quint32>(table, 0);
        for (const NeResource &resource : resources) {
            const quint64 size = alignUp(quint64(resource.bytes.size()), unit);
            const bool target =
                contents.target && !type.isNamed() && type.number() == contents.target->imageType &&
                !resource.name.isNamed() && resource.name.number() == contents.target->image;
            // `end` is already on a unit, so this is one unit past it: with units of 16, an end of
            // 0x500 gives 0x510.
            const quint64 written = target && damage == Damage::DataOutsideSection
                                        ? alignUp(data.end + 1, unit)
                                        : offset;
            append<quint16>(table, quint16(written >> data.shift));
            append<quint16>(table, target && damage == Damage::HugeImageSize
                                       ? 0xFFFF
                                       : quint16(size >> data.shift));
            append<quint16>(table, 0x1030); // movable, pure, discardable
            append<quint16>(table, idField(resource.name));
            append<quint32>(table, 0); // handle and usage, the loader's
            // Uses the real size even for a damaged entry, so that the resources after it keep
            // their right offsets.
            offset += size;
        }
    }
    // A type of 0 ends the types; the zero length after the names ends those.
    append<quint16>(table, 0);
    table += names;
    append<quint8>(table, 0);
    return table;
}

// The resources' bytes in table order, each on the layout's unit.
QByteArray neResourceData(const QList<NeType> &types, const NeDataLayout &data)
{
    QByteArray out;
    for (const NeType &type : types) {
        for (const NeResource &resource : type.resources) {
            out += resource.bytes;
            // Pads relative to `out`, which holds in the file as well because the layout's start
            // is itself on a unit.
            out.resize(qsizetype(alignUp(quint64(out.size()), quint64(1) << data.shift)), '\0');
        }
    }
    return out;
}

// Works out the offset of each table first, then writes the tables in the same order. A change to
// one half needs the same change in the other.
SparseFile newExecutable(const Program &program, const Contents &contents)
{
    const QList<NeType> types = neTypes(contents.tree);
    const QByteArray code("\x31\xC0\xCB", 3); // xor ax, ax; retf

    // The table's size does not depend on where the resources lie.
    const auto tableSize = quint32(neResourceTable(types, {}, contents, Damage::None).size());
    // This and the table offsets after it count from the new header, not from the start of the
    // file.
    const quint32 segmentTable = NeHeaderSize;
    const quint32 resourceTable = segmentTable + 8;
    QByteArray resident;
    appendPascal(resident, QStringLiteral("PROGRAM"));
    append<quint16>(resident, 0);
    append<quint8>(resident, 0);
    const quint32 residentNames = resourceTable + tableSize;
    const quint32 moduleReferences = residentNames + quint32(resident.size());
    // With no module references that table takes no space, so both offsets are the same.
    const quint32 importedNames = moduleReferences; // none
    const quint32 entryTable = importedNames + 1;
    const quint32 entryTableSize = 1;
    // Counted from the start of the file, unlike the tables before it, hence the added NewHeader.
    const quint32 nonResidentNames = NewHeader + entryTable + entryTableSize;
    QByteArray nonResident;
    appendPascal(nonResident, QStringLiteral("A program with icons"));
    append<quint16>(nonResident, 0);
    append<quint8>(nonResident, 0);
    const auto segmentOffset =
        quint32(alignUp(nonResidentNames + nonResident.size(), 1 << NeSegmentShift));
    const NeDataLayout data =
        neDataLayout(types, segmentOffset + quint64(code.size()), program.fileSize);

    QByteArray header(NeHeaderSize, '\0');
    header.replace(0, 2, program.damage == Damage::NotPeOrNe ? "LE" : "NE");
    put<quint8>(header, 0x02, 5); // linker version
    put<quint16>(header, 0x04, quint16(entryTable));
    put<quint16>(header, 0x06, quint16(entryTableSize));
    put<quint16>(header, 0x0C, 0x0300);     // a Windows program, no data segment
    put<quint32>(header, 0x14, 0x00010000); // starts at segment 1, offset 0
    put<quint16>(header, 0x1C, 1);          // segments
    put<quint16>(header, 0x20, quint16(nonResident.size()));
    put<quint16>(header, 0x22, quint16(segmentTable));
    put<quint16>(header, 0x24, quint16(resourceTable));
    put<quint16>(header, 0x26, quint16(residentNames));
    put<quint16>(header, 0x28, quint16(moduleReferences));
    put<quint16>(header, 0x2A, quint16(importedNames));
    put<quint32>(header, 0x2C, nonResidentNames);
    put<quint16>(header, 0x32, NeSegmentShift);
    put<quint8>(header, 0x36, 2);       // Windows
    put<quint16>(header, 0x3E, 0x030A); // Windows 3.10

    QByteArray segments;
    // In units of 16 bytes, which is why segmentOffset was rounded up to one.
    append<quint16>(segments, quint16(segmentOffset >> NeSegmentShift));
    append<quint16>(segments, quint16(code.size()));
    append<quint16>(segments, 0x1050); // code: movable, preloaded, discardable
    append<quint16>(segments, quint16(code.size()));

    QByteArray head = dosStub("This program requires Microsoft Windows.\r\n$", NewHeader);
    head += header + segments + neResourceTable(types, data, contents, program.damage);
    head += resident;
    append<quint8>(head, 0); // no imported names
    append<quint8>(head, 0); // no entry points
    head += nonResident;
    // Pads to the offset the segment entry declares, so the code starts there.
    head.resize(segmentOffset, '\0');
    head += code;

    SparseFile file;
    file.place(0, head);
    file.place(data.start, neResourceData(types, data));
    // Leaves the shift, the first type's 8 bytes and half of its first resource's 12.
    if (program.damage == Damage::SectionTablePastEnd)
        file.resize(NewHeader + resourceTable + 2 + 8 + 6);
    return file;
}

} // namespace

void SparseFile::place(quint64 offset, const QByteArray &bytes)
{
    // Keeps the runs sorted and apart, as resize() relies on when it looks at the last run alone.
    // Starting right at the current end is allowed.
    Q_ASSERT(offset >= m_size);
    m_runs.append({offset, bytes});
    m_size = offset + quint64(bytes.size());
}

void SparseFile::resize(quint64 size)
{
    // Drops the runs that start at or past the new end. The last one left starts before it, so the
    // subtraction below cannot wrap, and truncate() leaves a shorter run as it is. Growing just
    // moves the end, and the added part reads as zeros.
    while (!m_runs.isEmpty() && m_runs.back().first >= size)
        m_runs.removeLast();
    if (!m_runs.isEmpty()) {
        auto &[offset, bytes] = m_runs.back();
        bytes.truncate(qsizetype(std::min<quint64>(quint64(bytes.size()), size - offset)));
    }
    m_size = size;
}

QByteArray SparseFile::read(quint64 offset, quint64 count) const
{
    // The count is limited to what the file still holds before it is added, so a huge count cannot
    // wrap; an offset at or past the end gives an empty array.
    const quint64 end = offset + std::min(count, m_size > offset ? m_size - offset : 0);
    QByteArray out(qsizetype(end > offset ? end - offset : 0), '\0');
    // Copies the overlap of each run over the zeros. Reading 50 bytes from 500 with a run of 100
    // bytes at 512 takes 512 to 550 and puts it at index 12.
    for (const auto &[start, bytes] : m_runs) {
        const quint64 from = std::max(start, offset);
        const quint64 to = std::min(start + quint64(bytes.size()), end);
        if (from < to)
            out.replace(qsizetype(from - offset), qsizetype(to - from),
                        bytes.constData() + (from - start), qsizetype(to - from));
    }
    return out;
}

bool SparseFile::save(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const auto &[offset, bytes] : m_runs) {
        // Seeking past the end and writing there leaves a gap that reads as zeros. A failure
        // returns at once and leaves the partly written file in place.
        if (!file.seek(qint64(offset)) || file.write(bytes) != bytes.size())
            return false;
    }
    // Needed when the file ends in zeros that belong to no run.
    return file.resize(qint64(m_size));
}

SparseFile layOut(const Program &program)
{
    const Contents resources = contents(program);
    return program.format == Format::Ne ? newExecutable(program, resources)
                                        : portableExecutable(program, resources);
}

QByteArray write(const Program &program)
{
    // Holds the whole file in memory, padding included; for a large program, layOut() with save()
    // or read() avoids that.
    return layOut(program).bytes();
}

} // namespace ProgramWriter
