/*
 * Finds the icon and cursor groups of a Windows program and presents a chosen group as an .ico or
 * .cur file. ProgramResources::read() goes from the DOS header to the PE or NE signature and
 * constructs the matching reader, whose groups and failure it checks at once. For each kind,
 * GroupOrder expects startKind(), then names, each admitted by admitsNamed(), and IDs in directory
 * order, then endKind(); setGroups() takes the result. madeFile() later rewrites one group's
 * directory and places the images behind it as ranges of the program, so that of their bytes only
 * cursor hot spots are read here.
 */
#include "decoder/programresources.h"

#include "decoder/byteorder.h"
#include "decoder/iconfile.h"
#include "decoder/neresources.h"
#include "decoder/peresources.h"

#include <algorithm>
#include <cassert>

namespace IconDecoder {
namespace {

// Just long enough to hold the 4-byte field at 0x3c, so one length check covers that read.
constexpr std::uint64_t DosHeaderSize = 0x40;
constexpr std::uint64_t NewHeaderAt = 0x3c; // e_lfanew

// A group's directory: reserved, type, count, then 14-byte entries that name their images.
constexpr std::uint64_t GroupHeaderSize = 6;
constexpr std::uint64_t GroupEntrySize = 14;
// The 8 bytes at an entry's start can be copied into an icon's entry; the ID here has to be
// replaced by a file offset.
constexpr std::uint64_t GroupEntryId = 12;
// The .ico or .cur it makes: the same header, then 16-byte entries that say where each image is.
constexpr std::uint64_t MadeEntrySize = 16;
// A cursor resource starts with its hot spot, which the .cur keeps in its directory.
constexpr std::uint64_t HotSpotSize = 4;

// Low byte first, whatever the host's byte order: 0x0102 becomes 02 01.
void appendU16(std::string &bytes, std::uint16_t value)
{
    bytes += char(value & 0xff);
    bytes += char(value >> 8);
}

void appendU32(std::string &bytes, std::uint32_t value)
{
    appendU16(bytes, std::uint16_t(value & 0xffff));
    appendU16(bytes, std::uint16_t(value >> 16));
}

// A width or height in a directory's byte: 0 stands for 256 and more.
char directorySide(std::uint32_t side)
{
    // A side of 255 is stored as it is; 256 and 300 both become 0.
    return char(side < 256 ? side : 0);
}

Picture withoutIcons()
{
    return Picture::notAnIconFile("Not an icon file: a program without icons");
}

} // namespace

void GroupOrder::startKind(MemberName::Kind kind)
{
    // Names and IDs are unique only within a kind, so an icon group and a cursor group may share
    // one. The counts of names read and groups cut off carry on from kind to kind.
    m_kind = kind;
    m_ids.clear();
    m_names.clear();
}

bool GroupOrder::admitsNamed()
{
    // Repeated names use up this allowance too, though they add no group, so a directory full of
    // duplicates still ends the reading of names. addNamed() does not check for room itself:
    // without this call first, the list could pass MaxGroups and room() would wrap round.
    if (m_namesRead == IconContainer::MaxGroups || room() == 0) {
        ++m_cutOff;
        return false;
    }
    ++m_namesRead;
    return true;
}

void GroupOrder::addNamed(std::string name, std::uint64_t place)
{
    if (!m_names.insert(name).second)
        return;
    MemberName member;
    member.kind = m_kind;
    member.name = std::move(name);
    m_groups.push_back({std::move(member), place});
}

void GroupOrder::addId(std::uint32_t id, std::uint64_t place)
{
    m_ids.emplace_back(id, place);
}

void GroupOrder::endKind()
{
    // The sort must be stable: equal IDs stay in directory order, and unique() keeps the first of
    // each. IDs 5, 2, 5 at places a, b, c are listed as 2 at b, then 5 at a.
    std::stable_sort(m_ids.begin(), m_ids.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    const auto end = std::unique(m_ids.begin(), m_ids.end(),
                                 [](const auto &a, const auto &b) { return a.first == b.first; });
    const auto ids = std::size_t(end - m_ids.begin());
    const std::size_t listed = std::min(ids, room());
    for (std::size_t i = 0; i < listed; ++i) {
        MemberName member;
        member.kind = m_kind;
        member.id = m_ids[i].first;
        m_groups.push_back({std::move(member), m_ids[i].second});
    }
    // Counted after duplicates are gone: with room for 10 and 12 distinct IDs, 2 are cut off,
    // however often each was repeated.
    m_cutOff += ids - listed;
}

void ImageIndex::sort()
{
    // Stable, so that the lower bound find() takes is the first entry added for an ID. Before this
    // sort, the binary search would have no order to rely on.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
}

std::optional<std::uint64_t> ImageIndex::find(std::uint32_t id) const
{
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                        [](const std::pair<std::uint32_t, std::uint64_t> &entry,
                                           std::uint32_t wanted) { return entry.first < wanted; });
    if (found == m_entries.end() || found->first != id)
        return std::nullopt;
    return found->second;
}

bool ProgramResources::hasSignature(std::string_view start)
{
    return start.starts_with("MZ");
}

Checked<std::unique_ptr<ProgramResources>> ProgramResources::read(ByteSource &source)
{
    const Checked<Bytes> dosHeader = source.read(0, DosHeaderSize);
    if (!dosHeader)
        return dosHeader.failure();
    const Picture notWindows =
        Picture::notAnIconFile("Not an icon file: a program of a kind that holds no icons");
    if (dosHeader->size() < DosHeaderSize)
        return notWindows;
    const std::uint64_t header = u32(dosHeader->view(), NewHeaderAt);
    const Checked<Bytes> signature = source.read(header, 4);
    if (!signature)
        return signature.failure();
    std::unique_ptr<ProgramResources> program;
    // The length is given because the literal holds zero bytes; without it the view would end
    // after "PE".
    if (signature->view() == std::string_view("PE\0\0", 4))
        program = std::make_unique<PeResources>(source, header);
    else if (signature->view().starts_with("NE"))
        program = std::make_unique<NeResources>(source, header);
    else
        return notWindows; // a DOS program, or one for another system
    // A default Picture is valid and means no failure. This comes before the test for an empty
    // list, or a program that failed before listing any group would be reported as one without
    // icons.
    if (!program->m_failure.isValid())
        return program->m_failure;
    if (program->m_groups.empty())
        return withoutIcons();
    return program;
}

const Picture &ProgramResources::cutOffReason()
{
    static_assert(IconContainer::MaxGroups == 4096, "the text names the bound");
    static const Picture reason = Picture::damaged(
        "more than 4096 icon and cursor groups; no program holds more, and the rest are not read");
    return reason;
}

ProgramResources::ProgramResources(ByteSource &source)
    : m_source(source)
{
}

void ProgramResources::setGroups(GroupOrder &order)
{
    // Moves the list out of the order, so this belongs after the last endKind(); IDs not yet
    // listed by it would be lost.
    m_groups = order.takeGroups();
    m_cutOff = order.cutOff();
}

Picture ProgramResources::missingImage(MemberName::Kind group, std::uint16_t id)
{
    const std::string words =
        std::string(group == MemberName::Kind::CursorGroup ? "cursor" : "icon") + " image #" +
        std::to_string(id) + " missing from the program";
    return Picture::damaged(words.c_str());
}

std::unique_ptr<PieceSource> ProgramResources::madeFile(std::size_t group) const
{
    // The caller passes an index into groups(); only a build with assertions checks it.
    assert(group < m_groups.size());
    auto made = std::make_unique<PieceSource>(m_source);
    Picture failure = layOut(m_groups[group], *made);
    if (!failure.isValid()) {
        // Starts afresh so that the failure is the file's only piece and lies at its first byte.
        made = std::make_unique<PieceSource>(m_source);
        made->appendFailure(1, std::move(failure));
    }
    return made;
}

// The group's directory turned into the .ico's or .cur's, then its images one after another.
// Only the first IconFile::MaxImages entries are read, as an icon file's are.
Picture ProgramResources::layOut(const ResourceGroup &group, PieceSource &made) const
{
    const MemberName::Kind kind = group.name.kind;
    const bool cursor = kind == MemberName::Kind::CursorGroup;
    const Picture truncated =
        Picture::damaged(cursor ? "cursor group truncated" : "icon group truncated");
    const Checked<GroupData> data = groupData(group);
    if (!data)
        return data.failure();
    const ByteRange place = data->bytes;
    if (place.size < GroupHeaderSize)
        return truncated;
    const Checked<Bytes> header = m_source.read(place.offset, GroupHeaderSize);
    if (!header)
        return header.failure();
    if (header->size() < GroupHeaderSize)
        return truncated;
    const std::uint16_t count = u16(header->view(), 4);
    if (count == 0)
        return Picture::damaged(cursor ? "cursor group without images"
                                       : "icon group without images");
    // The whole directory must fit, even the entries past MaxImages that are never read: a count
    // of 3 needs 6 + 3 * 14 = 48 bytes.
    if (GroupHeaderSize + count * GroupEntrySize > place.size)
        return truncated;
    const std::uint64_t listed = std::min<std::uint64_t>(count, IconFile::MaxImages);
    const Checked<Bytes> entries =
        m_source.read(place.offset + GroupHeaderSize, listed * GroupEntrySize);
    if (!entries)
        return entries.failure();
    if (entries->size() < listed * GroupEntrySize)
        return truncated;

    std::string directory;
    directory.reserve(std::size_t(GroupHeaderSize + listed * MadeEntrySize));
    appendU16(directory, 0);
    appendU16(directory, cursor ? 2 : 1);
    appendU16(directory, count);
    std::vector<Checked<ByteRange>> images;
    images.reserve(std::size_t(listed));
    // Offsets start behind a directory of the full count, not just the entries read, since the
    // header states that count. Two icons of 100 and 50 bytes get a directory of 6 + 2 * 16 = 38
    // bytes and lie at offsets 38 and 138.
    std::uint64_t end = GroupHeaderSize + count * MadeEntrySize;
    for (std::uint64_t i = 0; i < listed; ++i) {
        const std::string_view entry = entries->view().substr(std::size_t(i * GroupEntrySize));
        MadeImage image = madeImage(kind, entry, data->language);
        // Keeping the end within this bound also lets the sizes and offsets below fit their 32-bit
        // fields. An image turned down here takes up one byte, so a smaller one after it can still
        // fit.
        if (image.bytes && end + image.bytes->size > std::uint64_t(FileSource::MaxSize))
            image.bytes = Picture::damaged("image data beyond the 64 MiB an icon file can hold");
        // A damaged image is one byte that fails to read: the icon file, reading it, says why.
        const std::uint64_t size = image.bytes ? image.bytes->size : 1;
        directory += image.entryStart;
        // The size comes from the range found, not from bytes 8 to 11 of the group's entry, so it
        // agrees with the piece appended below.
        appendU32(directory, std::uint32_t(size));
        appendU32(directory, std::uint32_t(end));
        end += size;
        images.push_back(std::move(image.bytes));
    }
    made.appendBytes(std::move(directory));
    // The icon file reads no entry past its first MaxImages.
    made.appendFailure((count - listed) * MadeEntrySize,
                       Picture::damaged("directory entry not read"));
    // The pieces must follow in the order and sizes the offsets were computed from, including the
    // single byte of each failed image; skipping one would shift every image after it.
    for (const Checked<ByteRange> &image : images) {
        if (image)
            made.appendRange(image->offset, image->size);
        else
            made.appendFailure(1, image.failure());
    }
    return {};
}

ProgramResources::MadeImage ProgramResources::madeImage(MemberName::Kind kind,
                                                        std::string_view entry,
                                                        std::optional<std::uint32_t> language) const
{
    const std::uint16_t id = u16(entry, GroupEntryId);
    Checked<ByteRange> bytes = imageData(kind, id, language);
    if (kind == MemberName::Kind::IconGroup)
        return {std::string(entry.substr(0, 8)), std::move(bytes)};
    // A cursor's entry counts the mask in its height; the .cur's keeps the hot spot where an
    // icon's keeps planes and bit count.
    std::string entryStart;
    // A cursor's entry has 16-bit sides where an icon's has bytes: a width of 32 and a height of
    // 64 become 32 and 32.
    entryStart += directorySide(u16(entry, 0));
    entryStart += directorySide(u16(entry, 2) / 2u);
    entryStart += std::string(2, '\0');
    const Checked<std::string> hotSpot = bytes ? readHotSpot(*bytes) : bytes.failure();
    // The zeros in place of the hot spot keep the entry's start at 8 bytes, so the size and offset
    // appended after it stay in their fields.
    if (!hotSpot)
        return {entryStart + std::string(HotSpotSize, '\0'), hotSpot.failure()};
    // The image proper begins after the hot spot. The subtraction cannot wrap, since readHotSpot()
    // has turned down anything shorter than 4 bytes.
    return {entryStart + *hotSpot,
            ByteRange{bytes->offset + HotSpotSize, bytes->size - HotSpotSize}};
}

Checked<std::string> ProgramResources::readHotSpot(const ByteRange &cursor) const
{
    const Picture truncated = Picture::damaged("cursor image truncated");
    if (cursor.size < HotSpotSize)
        return truncated;
    const Checked<Bytes> hotSpot = m_source.read(cursor.offset, HotSpotSize);
    if (!hotSpot)
        return hotSpot.failure();
    // The range may claim more bytes than the source can give, so the length read is checked as
    // well as the length stated.
    if (hotSpot->size() < HotSpotSize)
        return truncated;
    return std::string(hotSpot->view());
}

} // namespace IconDecoder
