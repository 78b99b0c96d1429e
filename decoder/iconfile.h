#pragma once

#include "decoder/bytesource.h"
#include "decoder/dibdecoder.h"
#include "decoder/picture.h"
#include "decoder/pngdecoder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

// Our own reader of Windows icon files: the ICO container (and CUR, which shares it), its DIB and
// PNG images, and PNG or BMP pictures that merely carry an .ico name.
namespace IconDecoder {

// What an image's own header says, or why the image is damaged.
using ImageHeader = std::variant<Picture, Dib::Header, Png::Header>;

// The point of a cursor's image that is the pointer's tip, from its top left corner.
struct HotSpot
{
    int x = 0;
    int y = 0;
};

// What a directory entry says of its image, apart from what the image says of itself.
struct DirectoryEntry
{
    std::uint32_t byteSize = 0; // the image's bytes, as the directory counts them
    HotSpot hotSpot;            // in a cursor's directory; 0, 0 in an icon's
};

// A sound image, as a ranking sees it: its place in the file and what its header says.
struct Candidate
{
    std::size_t index = 0;
    ImageFormat format;
};

// The images of one file. Making it reads the file's directory and each image's header, which
// are kept; decoding an image reads that image's bytes. The source must outlive it.
class IconFile
{
public:
    // Images that look sound can still fail late, deep in their data, and a file made of
    // thousands of them must not hold its caller: decodeFirstSound tries this many at most.
    static constexpr std::size_t MaxTries = 4;
    // No icon holds more images; a directory may count 65,535. Judging each of them costs a
    // read, and a page of such files held the window for seconds, so the later ones are refused
    // unread. This also bounds what all of a file's images decode to: 256 of at most 4 MiB each.
    static constexpr std::size_t MaxImages = 256;

    // Telling an icon file from other files takes its first bytes, up to a BMP's header size.
    static constexpr std::size_t KindBytes = 18;
    // An icon or cursor directory, a PNG or a BMP picture: the files IconFile reads.
    static bool hasSignature(std::string_view start);

    explicit IconFile(ByteSource &source);

    // A failure of the file as a whole: not an icon file, a damaged directory, or what the file
    // system says. Such a file has no images.
    bool isValid() const { return m_failure.isValid(); }
    const Picture &failure() const { return m_failure; }

    // Whether the directory is a cursor's (type 2), whose entries carry hot spots.
    bool isCursor() const { return m_cursor; }

    // The directory's entries in file order; a plain PNG or BMP picture is one image. Only the
    // first 256 are read: the later ones are refused as damaged, and no choice considers them.
    std::size_t imageCount() const { return m_imageCount; }
    // One image, not scaled, or why it cannot be had.
    Picture decodeImage(std::size_t index) const;
    // What one image's own header says of it, known without decoding it, or why it is damaged.
    Checked<ImageFormat> imageFormat(std::size_t index) const;
    // What the directory says of one image; nothing for a plain PNG or BMP picture, which has
    // no directory, and for the images past the first 256, which are not read.
    std::optional<DirectoryEntry> directoryEntry(std::size_t index) const;

    // The images whose headers are sound, in file order, for a caller to rank.
    std::span<const Candidate> candidates() const { return m_candidates; }

    // The first of the `preferred` images, best first, that decodes; when none does, why the
    // first one failed. Only the first MaxTries are tried. With none preferred (every image
    // damaged), the first image says how.
    Picture decodeFirstSound(std::span<const std::size_t> preferred) const;

private:
    // The container's kind and its images' headers, as the constructor reads them.
    void readContainer();
    Picture tryDecoding(std::span<const std::size_t> preferred) const;
    struct StoredImage
    {
        std::uint64_t offset = 0;
        std::uint64_t size = 0; // as the directory counts it; 0 when out of place
        // Until the directory is checked, a Picture without failure: the header is still to be
        // read.
        ImageHeader header;
        // The bytes from `offset` on that no other image claims: up to the next image or the
        // file's end. A PNG stream the directory counts short can run on into them.
        std::uint64_t room = size;
        std::optional<DirectoryEntry> entry;

        bool isSound() const { return !std::holds_alternative<Picture>(header); }
        bool awaitsHeader() const;
        ImageFormat format() const;
    };

    enum class Storage
    {
        IconEntry, // a DIB or a PNG stream
        BmpFile,
    };

    void readDirectory(std::string_view start);
    void addImage(std::uint64_t offset, std::uint64_t size, Storage storage,
                  std::uint64_t pixelOffset = 0);
    ImageHeader readImageHeader(std::uint64_t offset, std::uint64_t size, Storage storage,
                                std::uint64_t pixelOffset = 0) const;
    static Picture unreadImage();
    // The images that have bytes, in the order of their offsets.
    std::vector<std::size_t> imagesByOffset() const;
    void markOverlappingImages(std::span<const std::size_t> byOffset);
    void measureRooms(std::span<const std::size_t> byOffset);
    void listCandidates();
    Picture decode(const StoredImage &image) const;
    // The image's PNG stream, from the bytes the directory counts on.
    Checked<Bytes> readPngStream(const StoredImage &image, Bytes stream) const;

    ByteSource &m_source;
    Picture m_failure;
    bool m_cursor = false;
    std::size_t m_imageCount = 0;
    std::vector<StoredImage> m_images; // the images read, the first of m_imageCount
    std::vector<Candidate> m_candidates;
};

} // namespace IconDecoder
