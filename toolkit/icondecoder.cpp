/*
 * Tells the kind of file from its first bytes, lists its images with a format or a damage text
 * each, and decodes them only on request. A failure of the whole file goes to m_failure, while a
 * damaged image spoils only itself. When the bytes held are too few, m_needsWholeFile is set and
 * decoding answers with needsWholeFile; the flag is never cleared, so the caller must construct a
 * new IconFile from the whole file. All image views point into m_data.
 */
#include "toolkit/icondecoder.h"

#include "toolkit/dibdecoder.h"
#include "toolkit/littleendian.h"
#include "toolkit/pngdecoder.h"


#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace IconDecoder {
namespace {

constexpr qsizetype IconHeaderSize = 6;
constexpr qsizetype DirectoryEntrySize = 16;
constexpr qsizetype BmpFileHeaderSize = 14;

// Reserved 0, then type 1 (icon) or 2 (cursor).
bool isIconHeader(QByteArrayView data)
{
    if (data.size() < 4 || u16(data, 0) != 0)
        return false;
    const quint16 type = u16(data, 2);
    return type == 1 || type == 2;
}

// "BM", and after the 14-byte file header a DIB header of one of the sizes BMP files use.
bool isBmpFile(QByteArrayView data)
{
    if (data.size() < BmpFileHeaderSize + 4 || !data.startsWith("BM"))
        return false;
    switch (u32(data, BmpFileHeaderSize)) {
    case 12:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

Picture failedPicture(int code, const QString &text)
{
    return {QImage(), code, text};
}

Picture notAnIconFile()
{
    return failedPicture(Picture::NotAnIconFile, QStringLiteral("Not an icon file"));
}

Picture damaged(const QString &reason)
{
    return failedPicture(Picture::DamagedIconFile, damagedText(reason));
}

} // namespace

QString damagedText(const QString &reason)
{
    return QStringLiteral("Damaged icon file: ") + reason;
}

int cellPixels(qreal devicePixelRatio)
{
    // The ratio is capped at 1024 / 32 = 32. A ratio of 1.5 gives 48 pixels, zero or a negative
    // one counts as 1, and 0.01 would round to 0 but is raised to 1.
    constexpr qreal LargestRatio = qreal(MaxDimension) / CellSize;
    const qreal ratio = devicePixelRatio > 0 ? std::min(devicePixelRatio, LargestRatio) : 1.0;
    return std::max(1, qRound(CellSize * ratio));
}

// A BMP's image and pixel offset are both counted from the end of its file header: a stored offset
// of 54 becomes 40, and one below 14 becomes 0.
IconFile::IconFile(const QByteArray &start, quint64 fileSize)
    : m_data(start)
    , m_fileSize(fileSize)
{
    const QByteArrayView bytes(m_data);
    // Telling the kinds of file apart takes their first bytes, up to a BMP's header size.
    constexpr quint64 KindBytes = BmpFileHeaderSize + 4;
    // A file of 10 bytes needs just those 10, so a short file is judged rather than asked for
    // again.
    if (quint64(bytes.size()) < std::min(fileSize, KindBytes))
        m_needsWholeFile = true;
    else if (Png::hasSignature(bytes))
        addImage(0, fileSize, Storage::Png);
    else if (isBmpFile(bytes))
        addImage(BmpFileHeaderSize, fileSize - BmpFileHeaderSize, Storage::BmpDib,
                 std::max<quint64>(u32(bytes, 10), BmpFileHeaderSize) - BmpFileHeaderSize);
    else if (isIconHeader(bytes))
        readDirectory();
    else
        m_failure = notAnIconFile();
}

void IconFile::readDirectory()
{
    const QByteArrayView bytes(m_data);
    // Only 4 bytes are certain so far. Past this check the constructor's minimum guarantees the 6
    // that reading the count needs.
    if (m_fileSize < quint64(IconHeaderSize)) {
        m_failure = damaged(QStringLiteral("directory truncated"));
        return;
    }
    const quint16 count = u16(bytes, 4);
    if (count == 0) {
        m_failure = notAnIconFile();
        return;
    }
    const quint64 directoryEnd = IconHeaderSize + quint64(count) * DirectoryEntrySize;
    if (directoryEnd > m_fileSize) {
        m_failure = damaged(QStringLiteral("directory truncated"));
        return;
    }
    // Three images put the end at 6 + 3 * 16 = 54. If fewer bytes are held, no image is listed at
    // all; otherwise every entry can be read in bounds.
    if (directoryEnd > quint64(bytes.size())) {
        m_needsWholeFile = true;
        return;
    }
    // Only the image's own header counts: the directory's sizes and depth are often wrong.
    m_images.reserve(count);
    for (qsizetype entry = IconHeaderSize; entry < qsizetype(directoryEnd);
         entry += DirectoryEntrySize) {
        // Both fields are 32-bit values widened to 64 bits, so offset + size cannot wrap round.
        const quint64 size = u32(bytes, entry + 8);
        const quint64 offset = u32(bytes, entry + 12);
        if (offset < directoryEnd)
            addDamagedImage("image data inside the directory");
        else if (offset + size > m_fileSize)
            addDamagedImage("image data past the end of the file");
        else if (size == 0)
            addDamagedImage("empty image");
        else
            addImage(offset, size, Storage::IconDib);
    }
    markOverlappingImages();
}

void IconFile::addImage(quint64 offset, quint64 size, Storage storage, quint64 pixelOffset)
{
    // Judging an image takes its first bytes only; decoding it takes all of them.
    constexpr auto HeaderBytes = quint64(std::max(Dib::HeaderBytes, Png::HeaderBytes));
    // With 4096 bytes held, an image of 1000 bytes at offset 4000 gets a view of 96 bytes. An
    // offset beyond the held bytes is clamped below and gives an empty view, as sliced() must stay
    // in range.
    const quint64 held = offset < quint64(m_data.size()) ? quint64(m_data.size()) - offset : 0;
    if (held < std::min(size, HeaderBytes))
        m_needsWholeFile = true;
    const QByteArrayView data = QByteArrayView(m_data).sliced(
        qsizetype(std::min(offset, quint64(m_data.size()))), qsizetype(std::min(size, held)));
    Image image{offset, size, data, storage, pixelOffset, {}, {}};
    if (storage == Storage::IconDib && Png::hasSignature(data))
        image.storage = Storage::Png;
    // Once the flag is set, this image and those after it are listed unjudged, with format and
    // damage left empty.
    if (m_needsWholeFile) {
        m_images.append(image);
        return;
    }
    if (image.storage == Storage::Png) {
        if (const auto format = Png::readHeader(data, size, image.damage))
            image.format = *format;
    } else {
        const auto layout =
            storage == Storage::BmpDib ? Dib::Layout::Bitmap : Dib::Layout::IconImage;
        if (const auto header = Dib::readHeader(data, size, layout, image.damage, pixelOffset))
            image.format = header->format;
    }
    m_images.append(image);
}

// A damaged entry keeps its place, so indexes still follow the directory. Its size of 0 keeps it
// out of the overlap check.
void IconFile::addDamagedImage(const char *damage)
{
    m_images.append(Image{0, 0, {}, Storage::IconDib, 0, {}, QString::fromLatin1(damage)});
}

// Images that share bytes are both damaged: one of them at least was written over.
void IconFile::markOverlappingImages()
{
    // One pass in offset order is enough, provided each image is compared with the furthest end so
    // far and not just with its predecessor. With images at 100-500, 200-300 and 400-600, the
    // third clears the second but still overlaps the first, so all three are marked. `reacher` is
    // -1 only while `reach` is 0, when no offset can be below it.
    std::vector<qsizetype> byOffset;
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        if (m_images[i].size != 0)
            byOffset.push_back(i);
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [this](qsizetype a, qsizetype b) { return m_images[a].offset < m_images[b].offset; });
    const QString overlap = QStringLiteral("image data overlapping another image");
    quint64 reach = 0; // the furthest end of the images so far
    qsizetype reacher = -1;
    for (const qsizetype i : byOffset) {
        const Image &image = m_images[i];
        if (image.offset < reach) {
            m_images[i].damage = overlap;
            m_images[reacher].damage = overlap;
        }
        if (image.offset + image.size > reach) {
            reach = image.offset + image.size;
            reacher = i;
        }
    }
}

DecodedImage IconFile::decodeImage(qsizetype index) const
{
    return decode(m_images.at(index));
}

DecodedImage IconFile::decode(const Image &image) const
{
    // An image already known to be damaged does not need the rest of its bytes: more data would
    // not change the answer.
    if (m_needsWholeFile || (image.damage.isEmpty() && !image.isWhole()))
        return {{}, image.format, true};
    if (!image.damage.isEmpty())
        return {damaged(image.damage), image.format};
    QString damage;
    QImage decoded;
    if (image.storage == Storage::Png) {
        decoded = Png::decode(image.data, image.format, damage);
    } else {
        const auto layout =
            image.storage == Storage::BmpDib ? Dib::Layout::Bitmap : Dib::Layout::IconImage;
        // The list keeps only the format, so the header is read again for Dib::decode.
        if (const auto header =
                Dib::readHeader(image.data, image.size, layout, damage, image.pixelOffset))
            decoded = Dib::decode(image.data, *header);
    }
    // Damage is tested before the null image because a rejected header leaves both; a null image
    // without a damage text is reported as out of memory.
    if (!damage.isEmpty())
        return {damaged(damage), image.format};
    if (decoded.isNull())
        return {failedPicture(Picture::OutOfMemory, QStringLiteral("Out of memory")), image.format};
    return {{decoded, 0, {}}, image.format};
}

DecodedImage IconFile::decodeForCell(qreal devicePixelRatio) const
{
    if (!isValid())
        return {m_failure, {}};
    if (m_needsWholeFile)
        return {{}, {}, true};
    const QList<qsizetype> order = cellOrder(cellPixels(devicePixelRatio));
    // A valid file has at least one image here, so an empty order means that all are damaged, and
    // the first one's damage is reported.
    if (order.isEmpty())
        return decode(m_images.first());
    // Images that look sound can still fail late, deep in their data; a file made of thousands
    // of such images must not hold the page, so only the best few are tried.
    constexpr qsizetype MaxTries = 4;
    std::optional<DecodedImage> bestFailure;
    for (const qsizetype index : order.first(std::min(order.size(), MaxTries))) {
        DecodedImage decoded = decode(m_images[index]);
        // An image that needs more bytes ends the search too, so that a worse match is not shown
        // merely because it is already held.
        if (decoded.isValid() || decoded.needsWholeFile)
            return decoded;
        if (!bestFailure)
            bestFailure = std::move(decoded);
    }
    // The order was not empty, so at least one try has failed and set this.
    return *bestFailure;
}

// The sound images, best for the cell first: exact size, then the nearest size, then more
// colours; of two sizes equally near, the larger, which is scaled down rather than shown small.
QList<qsizetype> IconFile::cellOrder(int cellPixels) const
{
    using Rank = std::tuple<bool, int, int, int, qsizetype>;
    // Tuples compare from left to right and the smallest wins, hence the negated depth and side.
    // For a cell of 48, sides 32 and 64 are both 16 away: the deeper one wins, and at equal depth
    // the 64. The index comes last, so full ties keep file order.
    std::vector<Rank> ranks;
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        const Image &image = m_images[i];
        if (!image.damage.isEmpty())
            continue;
        const int side = std::max(image.format.width, image.format.height);
        // Both sides must match: for a cell of 32, a 32 x 16 image has distance 0 but still ranks
        // after a 32 x 32 one.
        const bool exact = image.format.width == cellPixels && image.format.height == cellPixels;
        ranks.emplace_back(!exact, std::abs(side - cellPixels), -image.format.bitsPerPixel, -side,
                           i);
    }
    std::sort(ranks.begin(), ranks.end());
    QList<qsizetype> order;
    order.reserve(qsizetype(ranks.size()));
    for (const Rank &rank : ranks)
        order.append(std::get<4>(rank));
    return order;
}

} // namespace IconDecoder
