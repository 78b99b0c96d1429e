#include "decoder/iconfile.h"

#include "decoder/byteorder.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <optional>

namespace IconDecoder {
namespace {

constexpr std::uint64_t IconHeaderSize = 6;
constexpr std::uint64_t DirectoryEntrySize = 16;
constexpr std::uint64_t BmpFileHeaderSize = 14;
static_assert(IconFile::KindBytes == BmpFileHeaderSize + 4, "a BMP's header and its size");
// Judging an image takes its first bytes only; decoding it takes all of them.
constexpr auto ImageHeaderBytes = std::uint64_t(std::max(Dib::HeaderBytes, Png::HeaderBytes));

constexpr std::uint16_t IconType = 1;
constexpr std::uint16_t CursorType = 2;

// Reserved 0, then the type: an icon or a cursor.
bool isIconHeader(std::string_view data)
{
    if (data.size() < 4 || u16(data, 0) != 0)
        return false;
    const std::uint16_t type = u16(data, 2);
    return type == IconType || type == CursorType;
}

// "BM", and after the 14-byte file header a DIB header of a size the decoder reads.
bool isBmpFile(std::string_view data)
{
    return data.size() >= IconFile::KindBytes && data.starts_with("BM") &&
           Dib::isKnownHeaderSize(u32(data, BmpFileHeaderSize));
}

template <typename Header> ImageHeader kept(const Checked<Header> &header)
{
    if (header)
        return *header;
    return header.failure();
}

} // namespace

bool IconFile::hasSignature(std::string_view start)
{
    return Png::hasSignature(start) || isBmpFile(start) || isIconHeader(start);
}

IconFile::IconFile(ByteSource &source)
    : m_source(source)
{
    // The lists of images grow with the directory, bounded: memory running out on the way is a
    // failure like any other, never an exception out of the decoder.
    try {
        readContainer();
    } catch (const std::bad_alloc &) {
        m_images.clear();
        m_candidates.clear();
        m_failure = Picture::outOfMemory();
    }
}

void IconFile::readContainer()
{
    const Checked<Bytes> read = m_source.read(0, KindBytes);
    if (!read) {
        m_failure = read.failure();
        return;
    }
    const std::string_view start = read->view();
    const std::uint64_t fileSize = m_source.size();
    if (Png::hasSignature(start))
        addImage(0, fileSize, Storage::IconEntry);
    else if (isBmpFile(start))
        addImage(BmpFileHeaderSize, fileSize - BmpFileHeaderSize, Storage::BmpFile,
                 std::max<std::uint64_t>(u32(start, 10), BmpFileHeaderSize) - BmpFileHeaderSize);
    else if (isIconHeader(start))
        readDirectory(start);
    else
        m_failure = Picture::notAnIconFile();
    listCandidates();
}

void IconFile::readDirectory(std::string_view start)
{
    if (start.size() < IconHeaderSize) {
        m_failure = Picture::damaged("directory truncated");
        return;
    }
    m_cursor = u16(start, 2) == CursorType;
    const std::uint16_t count = u16(start, 4);
    if (count == 0) {
        m_failure = Picture::notAnIconFile();
        return;
    }
    const std::uint64_t fileSize = m_source.size();
    const std::uint64_t directoryEnd = IconHeaderSize + std::uint64_t(count) * DirectoryEntrySize;
    if (directoryEnd > fileSize) {
        m_failure = Picture::damaged("directory truncated");
        return;
    }
    const std::uint64_t readEntries = std::min<std::uint64_t>(count, MaxImages);
    const std::uint64_t wanted = readEntries * DirectoryEntrySize;
    const Checked<Bytes> read = m_source.read(IconHeaderSize, wanted);
    if (!read) {
        m_failure = read.failure();
        return;
    }
    const std::string_view directory = read->view();
    if (directory.size() < wanted) {
        m_failure = Picture::damaged("directory truncated");
        return;
    }
    m_imageCount = count;
    // Only the image's own header counts: the directory's sizes and depth are often wrong. An
    // image that is out of place is refused before its header is read, so that a directory of
    // entries all pointing at the same bytes costs no reads.
    m_images.reserve(std::size_t(readEntries));
    for (std::size_t entry = 0; entry < directory.size(); entry += DirectoryEntrySize) {
        const std::uint64_t size = u32(directory, entry + 8);
        const std::uint64_t offset = u32(directory, entry + 12);
        StoredImage image;
        if (offset < directoryEnd)
            image.header = Picture::damaged("image data inside the directory");
        else if (offset + size > fileSize)
            image.header = Picture::damaged("image data past the end of the file");
        else if (size == 0)
            image.header = Picture::damaged("empty image");
        else {
            image.offset = offset;
            image.size = image.room = size;
        }
        // A cursor's entry keeps its hot spot where an icon's keeps planes and bit count.
        DirectoryEntry &facts = image.entry.emplace();
        facts.byteSize = std::uint32_t(size);
        if (m_cursor)
            facts.hotSpot = {u16(directory, entry + 4), u16(directory, entry + 6)};
        m_images.push_back(std::move(image));
    }
    const std::vector<std::size_t> byOffset = imagesByOffset();
    markOverlappingImages(byOffset);
    measureRooms(byOffset);
    for (const std::size_t i : byOffset) {
        StoredImage &image = m_images[i];
        if (image.awaitsHeader())
            image.header = readImageHeader(image.offset, image.size, Storage::IconEntry);
    }
}

void IconFile::addImage(std::uint64_t offset, std::uint64_t size, Storage storage,
                        std::uint64_t pixelOffset)
{
    StoredImage image;
    image.offset = offset;
    image.size = image.room = size;
    image.header = readImageHeader(offset, size, storage, pixelOffset);
    m_images.push_back(std::move(image));
    m_imageCount = 1;
}

ImageHeader IconFile::readImageHeader(std::uint64_t offset, std::uint64_t size, Storage storage,
                                      std::uint64_t pixelOffset) const
{
    const std::uint64_t wanted = std::min(size, ImageHeaderBytes);
    const Checked<Bytes> read = m_source.read(offset, wanted);
    if (!read)
        return read.failure();
    const std::string_view start = read->view();
    if (start.size() < wanted)
        return Picture::damaged("image data past the end of the file");
    if (storage == Storage::IconEntry && Png::hasSignature(start))
        return kept(Png::readHeader(start, size));
    const auto layout = storage == Storage::BmpFile ? Dib::Layout::Bitmap : Dib::Layout::IconImage;
    return kept(Dib::readHeader(start, size, layout, pixelOffset));
}

std::vector<std::size_t> IconFile::imagesByOffset() const
{
    std::vector<std::size_t> byOffset;
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].size != 0)
            byOffset.push_back(i);
    }
    std::sort(byOffset.begin(), byOffset.end(), [this](std::size_t a, std::size_t b) {
        return m_images[a].offset < m_images[b].offset;
    });
    return byOffset;
}

// Images that share bytes are both damaged: one of them at least was written over.
void IconFile::markOverlappingImages(std::span<const std::size_t> byOffset)
{
    std::uint64_t reach = 0; // the furthest end of the images so far
    std::size_t reacher = 0;
    for (const std::size_t i : byOffset) {
        const StoredImage &image = m_images[i];
        if (image.offset < reach) {
            const Picture overlap = Picture::damaged("image data overlapping another image");
            m_images[i].header = overlap;
            m_images[reacher].header = overlap;
        }
        if (image.offset + image.size > reach) {
            reach = image.offset + image.size;
            reacher = i;
        }
    }
}

// Each image's room reaches to the start of the next one.
void IconFile::measureRooms(std::span<const std::size_t> byOffset)
{
    std::uint64_t next = m_source.size();
    for (auto i = byOffset.rbegin(); i != byOffset.rend(); ++i) {
        StoredImage &image = m_images[*i];
        image.room = std::max(image.size, next - image.offset);
        next = image.offset;
    }
}

void IconFile::listCandidates()
{
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].isSound())
            m_candidates.push_back({i, m_images[i].format()});
    }
}

bool IconFile::StoredImage::awaitsHeader() const
{
    const auto *picture = std::get_if<Picture>(&header);
    return picture && picture->isValid();
}

Picture IconFile::unreadImage()
{
    static_assert(MaxImages == 256, "the text names the bound");
    // Made once: a caller may ask for each of 65,535 images.
    static const Picture unread =
        Picture::damaged("more than 256 images; no icon holds more, and the rest are not read");
    return unread;
}

ImageFormat IconFile::StoredImage::format() const
{
    if (const auto *dib = std::get_if<Dib::Header>(&header))
        return dib->format();
    if (const auto *png = std::get_if<Png::Header>(&header))
        return png->format();
    return {};
}

Picture IconFile::decodeImage(std::size_t index) const
{
    assert(index < m_imageCount);
    if (index >= m_images.size())
        return unreadImage();
    return decode(m_images[index]);
}

Checked<ImageFormat> IconFile::imageFormat(std::size_t index) const
{
    assert(index < m_imageCount);
    if (index >= m_images.size())
        return unreadImage();
    const StoredImage &image = m_images[index];
    if (const auto *damage = std::get_if<Picture>(&image.header))
        return *damage;
    return image.format();
}

std::optional<DirectoryEntry> IconFile::directoryEntry(std::size_t index) const
{
    assert(index < m_imageCount);
    if (index >= m_images.size())
        return std::nullopt;
    return m_images[index].entry;
}

Picture IconFile::decode(const StoredImage &image) const
{
    if (const auto *damage = std::get_if<Picture>(&image.header))
        return *damage;
    Checked<Bytes> bytes = m_source.read(image.offset, image.size);
    if (!bytes)
        return bytes.failure();
    if (bytes->size() < image.size) // the file shrank since its directory was read
        return Picture::damaged("image data past the end of the file");
    if (const auto *dib = std::get_if<Dib::Header>(&image.header))
        return Dib::decode(bytes->view(), *dib);
    const Checked<Bytes> stream = readPngStream(image, std::move(*bytes));
    if (!stream)
        return stream.failure();
    return Png::decode(stream->view(), std::get<Png::Header>(image.header));
}

// The directory's byte count is no more to be trusted than its width: where it stops inside a
// PNG stream, the stream runs on to its own end as far as the image's room holds it. The reads
// grow twofold, so that a stream of many chunks costs few of them.
Checked<Bytes> IconFile::readPngStream(const StoredImage &image, Bytes stream) const
{
    for (std::uint64_t end = Png::streamEnd(stream.view());
         end > stream.size() && end <= image.room; end = Png::streamEnd(stream.view())) {
        const std::uint64_t wanted =
            std::min(image.room, std::max(end, 2 * std::uint64_t(stream.size())));
        Checked<Bytes> longer = m_source.read(image.offset, wanted);
        if (!longer)
            return longer.failure();
        if (longer->size() < wanted) // the file shrank since its directory was read
            return Picture::damaged("image data past the end of the file");
        stream = std::move(*longer);
    }
    return stream;
}

Picture IconFile::decodeFirstSound(std::span<const std::size_t> preferred) const
{
    try {
        return tryDecoding(preferred);
    } catch (const std::bad_alloc &) {
        return Picture::outOfMemory();
    }
}

Picture IconFile::tryDecoding(std::span<const std::size_t> preferred) const
{
    if (!isValid())
        return m_failure;
    if (preferred.empty())
        return decode(m_images.front());
    std::optional<Picture> bestFailure;
    for (std::size_t tried = 0; tried < std::min(preferred.size(), MaxTries); ++tried) {
        Picture decoded = decode(m_images[preferred[tried]]);
        if (decoded.isValid())
            return decoded;
        if (!bestFailure)
            bestFailure = std::move(decoded);
    }
    return *bestFailure;
}

} // namespace IconDecoder
