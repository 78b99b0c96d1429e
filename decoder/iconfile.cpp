#include "decoder/iconfile.h"

#include "decoder/littleendian.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <tuple>

namespace IconDecoder {
namespace {

constexpr quint64 IconHeaderSize = 6;
constexpr quint64 DirectoryEntrySize = 16;
constexpr quint64 BmpFileHeaderSize = 14;
// Telling the kinds of file apart takes their first bytes, up to a BMP's header size.
constexpr quint64 KindBytes = BmpFileHeaderSize + 4;
// Judging an image takes its first bytes only; decoding it takes all of them.
constexpr auto ImageHeaderBytes = quint64(std::max(Dib::HeaderBytes, Png::HeaderBytes));
// No icon holds more images; a directory may count 65,535. Judging each of them costs a read,
// and a page of such files held the window for seconds, so the later ones are refused unread.
// This also bounds what all of a file's images decode to: 256 of at most 4 MiB each.
constexpr quint16 MaxImages = 256;

// Reserved 0, then type 1 (icon) or 2 (cursor).
bool isIconHeader(QByteArrayView data)
{
    if (data.size() < 4 || u16(data, 0) != 0)
        return false;
    const quint16 type = u16(data, 2);
    return type == 1 || type == 2;
}

// "BM", and after the 14-byte file header a DIB header of a size the decoder reads.
bool isBmpFile(QByteArrayView data)
{
    return data.size() >= qsizetype(KindBytes) && data.startsWith("BM") &&
           Dib::isKnownHeaderSize(u32(data, BmpFileHeaderSize));
}

template <typename Header> ImageHeader kept(const Checked<Header> &header)
{
    if (header)
        return *header;
    return header.failure();
}

} // namespace

int cellPixels(qreal devicePixelRatio)
{
    constexpr qreal LargestRatio = qreal(MaxImageSide) / CellSize;
    const qreal ratio = devicePixelRatio > 0 ? std::min(devicePixelRatio, LargestRatio) : 1.0;
    return std::max(1, qRound(CellSize * ratio));
}

IconFile::IconFile(ByteSource &source)
    : m_source(source)
{
    const Checked<QByteArray> start = m_source.read(0, KindBytes);
    if (!start) {
        m_failure = start.failure();
        return;
    }
    const quint64 fileSize = m_source.size();
    if (Png::hasSignature(*start))
        addImage(0, fileSize, Storage::IconEntry);
    else if (isBmpFile(*start))
        addImage(BmpFileHeaderSize, fileSize - BmpFileHeaderSize, Storage::BmpFile,
                 std::max<quint64>(u32(*start, 10), BmpFileHeaderSize) - BmpFileHeaderSize);
    else if (isIconHeader(*start))
        readDirectory(*start);
    else
        m_failure = Picture::notAnIconFile();
}

void IconFile::readDirectory(QByteArrayView start)
{
    if (quint64(start.size()) < IconHeaderSize) {
        m_failure = Picture::damaged("directory truncated");
        return;
    }
    const quint16 count = u16(start, 4);
    if (count == 0) {
        m_failure = Picture::notAnIconFile();
        return;
    }
    const quint64 fileSize = m_source.size();
    const quint64 directoryEnd = IconHeaderSize + quint64(count) * DirectoryEntrySize;
    if (directoryEnd > fileSize) {
        m_failure = Picture::damaged("directory truncated");
        return;
    }
    const quint64 readEntries = std::min(count, MaxImages);
    const quint64 wanted = readEntries * DirectoryEntrySize;
    const Checked<QByteArray> directory = m_source.read(IconHeaderSize, wanted);
    if (!directory) {
        m_failure = directory.failure();
        return;
    }
    if (quint64(directory->size()) < wanted) {
        m_failure = Picture::damaged("directory truncated");
        return;
    }
    m_imageCount = count;
    // Only the image's own header counts: the directory's sizes and depth are often wrong. An
    // image that is out of place is refused before its header is read, so that a directory of
    // entries all pointing at the same bytes costs no reads.
    m_images.reserve(qsizetype(readEntries));
    for (qsizetype entry = 0; entry < directory->size(); entry += DirectoryEntrySize) {
        const quint64 size = u32(*directory, entry + 8);
        const quint64 offset = u32(*directory, entry + 12);
        if (offset < directoryEnd)
            m_images.append({0, 0, Picture::damaged("image data inside the directory")});
        else if (offset + size > fileSize)
            m_images.append({0, 0, Picture::damaged("image data past the end of the file")});
        else if (size == 0)
            m_images.append({0, 0, Picture::damaged("empty image")});
        else
            m_images.append({offset, size, Picture()});
    }
    const auto byOffset = imagesByOffset();
    markOverlappingImages(byOffset);
    measureRooms(byOffset);
    for (const qsizetype i : byOffset) {
        Image &image = m_images[i];
        if (image.awaitsHeader())
            image.header = readImageHeader(image.offset, image.size, Storage::IconEntry);
    }
}

void IconFile::addImage(quint64 offset, quint64 size, Storage storage, quint64 pixelOffset)
{
    m_images.append({offset, size, readImageHeader(offset, size, storage, pixelOffset)});
    m_imageCount = 1;
}

ImageHeader IconFile::readImageHeader(quint64 offset, quint64 size, Storage storage,
                                      quint64 pixelOffset) const
{
    const quint64 wanted = std::min(size, ImageHeaderBytes);
    const Checked<QByteArray> start = m_source.read(offset, wanted);
    if (!start)
        return start.failure();
    if (quint64(start->size()) < wanted)
        return Picture::damaged("image data past the end of the file");
    if (storage == Storage::IconEntry && Png::hasSignature(*start))
        return kept(Png::readHeader(*start, size));
    const auto layout = storage == Storage::BmpFile ? Dib::Layout::Bitmap : Dib::Layout::IconImage;
    return kept(Dib::readHeader(*start, size, layout, pixelOffset));
}

QVarLengthArray<qsizetype, 16> IconFile::imagesByOffset() const
{
    QVarLengthArray<qsizetype, 16> byOffset; // no allocation for the images of most files
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        if (m_images[i].size != 0)
            byOffset.push_back(i);
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [this](qsizetype a, qsizetype b) { return m_images[a].offset < m_images[b].offset; });
    return byOffset;
}

// Images that share bytes are both damaged: one of them at least was written over.
void IconFile::markOverlappingImages(std::span<const qsizetype> byOffset)
{
    quint64 reach = 0; // the furthest end of the images so far
    qsizetype reacher = -1;
    for (const qsizetype i : byOffset) {
        const Image &image = m_images[i];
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
void IconFile::measureRooms(std::span<const qsizetype> byOffset)
{
    quint64 next = m_source.size();
    for (auto i = byOffset.rbegin(); i != byOffset.rend(); ++i) {
        Image &image = m_images[*i];
        image.room = std::max(image.size, next - image.offset);
        next = image.offset;
    }
}

bool IconFile::Image::awaitsHeader() const
{
    const auto *picture = std::get_if<Picture>(&header);
    return picture && picture->isValid();
}

Picture IconFile::unreadImage()
{
    static_assert(MaxImages == 256, "the text names the bound");
    // Made once: a caller may ask for each of 65,535 images, and copies share the text.
    static const Picture unread =
        Picture::damaged("more than 256 images; no icon holds more, and the rest are not read");
    return unread;
}

ImageFormat IconFile::Image::format() const
{
    if (const auto *dib = std::get_if<Dib::Header>(&header))
        return dib->format;
    if (const auto *png = std::get_if<Png::Header>(&header))
        return png->format;
    return {};
}

Picture IconFile::decodeImage(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_imageCount);
    if (index >= m_images.size())
        return unreadImage();
    return decode(m_images[index]);
}

Checked<ImageFormat> IconFile::imageFormat(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_imageCount);
    if (index >= m_images.size())
        return unreadImage();
    const Image &image = m_images[index];
    if (const auto *damage = std::get_if<Picture>(&image.header))
        return *damage;
    return image.format();
}

Picture IconFile::decode(const Image &image) const
{
    if (const auto *damage = std::get_if<Picture>(&image.header))
        return *damage;
    const Checked<QByteArray> bytes = m_source.read(image.offset, image.size);
    if (!bytes)
        return bytes.failure();
    if (quint64(bytes->size()) < image.size) // the file shrank since its directory was read
        return Picture::damaged("image data past the end of the file");
    if (const auto *dib = std::get_if<Dib::Header>(&image.header))
        return Dib::decode(*bytes, *dib);
    const Checked<QByteArray> stream = readPngStream(image, *bytes);
    if (!stream)
        return stream.failure();
    return Png::decode(*stream, std::get<Png::Header>(image.header));
}

// The directory's byte count is no more to be trusted than its width: where it stops inside a
// PNG stream, the stream runs on to its own end as far as the image's room holds it. The reads
// grow twofold, so that a stream of many chunks costs few of them.
Checked<QByteArray> IconFile::readPngStream(const Image &image, QByteArray stream) const
{
    for (quint64 end = Png::streamEnd(stream); end > quint64(stream.size()) && end <= image.room;
         end = Png::streamEnd(stream)) {
        const quint64 wanted = std::min(image.room, std::max(end, 2 * quint64(stream.size())));
        const Checked<QByteArray> longer = m_source.read(image.offset, wanted);
        if (!longer)
            return longer.failure();
        if (quint64(longer->size()) < wanted) // the file shrank since its directory was read
            return Picture::damaged("image data past the end of the file");
        stream = *longer;
    }
    return stream;
}

Picture IconFile::decodeFirstSound(std::span<const qsizetype> preferred) const
{
    if (!isValid())
        return m_failure;
    if (preferred.empty())
        return decode(m_images.first());
    constexpr size_t MaxTries = 4;
    std::optional<Picture> bestFailure;
    for (size_t tried = 0; tried < std::min(preferred.size(), MaxTries); ++tried) {
        Picture decoded = decode(m_images[preferred[tried]]);
        if (decoded.isValid())
            return decoded;
        if (!bestFailure)
            bestFailure = std::move(decoded);
    }
    return *bestFailure;
}

Picture IconFile::decodeForCell(qreal devicePixelRatio) const
{
    return decodeFirstSound(cellOrder(cellPixels(devicePixelRatio)));
}

// The sound images, best for the cell first: exact size, then the nearest size, then more
// colours; of two sizes equally near, the larger, which is scaled down rather than shown small.
IconFile::ImageOrder IconFile::cellOrder(int cellPixels) const
{
    using Rank = std::tuple<bool, int, int, int, qsizetype>;
    QVarLengthArray<Rank, 16> ranks;
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        if (!m_images[i].isSound())
            continue;
        const ImageFormat format = m_images[i].format();
        const int side = std::max(format.width, format.height);
        const bool exact = format.width == cellPixels && format.height == cellPixels;
        ranks.emplace_back(!exact, std::abs(side - cellPixels), -format.bitsPerPixel, -side, i);
    }
    std::sort(ranks.begin(), ranks.end());
    ImageOrder order;
    for (const Rank &rank : ranks)
        order.append(std::get<4>(rank));
    return order;
}

} // namespace IconDecoder
