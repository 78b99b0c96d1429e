#pragma once

#include "decoder/bytesource.h"
#include "decoder/dibdecoder.h"
#include "decoder/picture.h"
#include "decoder/pngdecoder.h"

#include <QVarLengthArray>

#include <span>

#include <variant>

// Our own reader of Windows icon files: the ICO container (and CUR, which shares it), its DIB and
// PNG images, and PNG or BMP pictures that merely carry an .ico name.
namespace IconDecoder {

// The side of a picture cell in device-independent pixels.
constexpr int CellSize = 32;

// The side of a picture cell in device pixels.
int cellPixels(qreal devicePixelRatio);

// What an image's own header says, or why the image is damaged.
using ImageHeader = std::variant<Picture, Dib::Header, Png::Header>;

// The images of one file. Making it reads the file's directory and each image's header, which
// are kept; decoding an image reads that image's bytes. The source must outlive it.
class IconFile
{
public:
    explicit IconFile(ByteSource &source);

    // A failure of the file as a whole: not an icon file, a damaged directory, or what the file
    // system says. Such a file has no images.
    bool isValid() const { return m_failure.isValid(); }
    const Picture &failure() const { return m_failure; }

    // The directory's entries in file order; a plain PNG or BMP picture is one image. Only the
    // first 256 are read: the later ones are refused as damaged, and no choice considers them.
    qsizetype imageCount() const { return m_imageCount; }
    // One image, not scaled, or why it cannot be had.
    Picture decodeImage(qsizetype index) const;
    // What one image's own header says of it, known without decoding it, or why it is damaged.
    Checked<ImageFormat> imageFormat(qsizetype index) const;

    // The first of the `preferred` images, best first, that decodes; when none does, why the
    // first one failed. Images that look sound can still fail late, deep in their data, and a
    // file made of thousands of them must not hold its caller, so only the first few are tried.
    // With none preferred (every image damaged), the first image says how.
    Picture decodeFirstSound(std::span<const qsizetype> preferred) const;

    // The image a cell shows at the given device pixel ratio, before scaling: the sound image
    // whose size is nearest to the cell's, exact size first, then the one with more colours.
    Picture decodeForCell(qreal devicePixelRatio) const;

private:
    struct Image
    {
        quint64 offset = 0;
        quint64 size = 0; // as the directory counts it
        // Until the directory is checked, a Picture without failure: the header is still to be
        // read.
        ImageHeader header;
        // The bytes from `offset` on that no other image claims: up to the next image or the
        // file's end. A PNG stream the directory counts short can run on into them.
        quint64 room = size;

        bool isSound() const { return !std::holds_alternative<Picture>(header); }
        bool awaitsHeader() const;
        ImageFormat format() const;
    };

    enum class Storage
    {
        IconEntry, // a DIB or a PNG stream
        BmpFile,
    };

    void readDirectory(QByteArrayView start);
    void addImage(quint64 offset, quint64 size, Storage storage, quint64 pixelOffset = 0);
    ImageHeader readImageHeader(quint64 offset, quint64 size, Storage storage,
                                quint64 pixelOffset = 0) const;
    static Picture unreadImage();
    // The images that have bytes, in the order of their offsets.
    QVarLengthArray<qsizetype, 16> imagesByOffset() const;
    void markOverlappingImages(std::span<const qsizetype> byOffset);
    void measureRooms(std::span<const qsizetype> byOffset);
    Picture decode(const Image &image) const;
    // The image's PNG stream, from the bytes the directory counts on.
    Checked<QByteArray> readPngStream(const Image &image, QByteArray stream) const;
    // Most files hold a few images: neither they nor their order take an allocation.
    using ImageOrder = QVarLengthArray<qsizetype, 16>;
    ImageOrder cellOrder(int cellPixels) const;

    ByteSource &m_source;
    Picture m_failure;
    qsizetype m_imageCount = 0;
    QVarLengthArray<Image, 4> m_images; // the images read, the first of m_imageCount
};

} // namespace IconDecoder
