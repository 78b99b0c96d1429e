#pragma once

#include "toolkit/pictureloader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Our own reader of Windows icon files: the ICO container (and CUR, which shares it), its DIB and
// PNG images, and PNG or BMP pictures that merely carry an .ico name.
namespace IconDecoder {

// The side of a picture cell in device-independent pixels.
constexpr int CellSize = 32;

// The largest width or height of an image we decode. Icons beyond 1024 pixels do not exist in
// practice (Windows itself stops at 256), and the limit keeps every image we allocate at 4 MiB
// or less, checked before anything is allocated.
constexpr int MaxDimension = 1024;

// The side of a picture cell in device pixels.
int cellPixels(qreal devicePixelRatio);

// How an image is stored, as the image itself says (not the file's directory).
struct ImageFormat
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool png = false;
};

// One decoded image, not scaled: `picture.image` is Format_ARGB32 (not premultiplied), or the
// picture carries the failure.
struct DecodedImage
{
    Picture picture;
    ImageFormat format;
    // An IconFile given only the start of a file stopped here: it needs the whole file.
    bool needsWholeFile = false;

    bool isValid() const { return picture.isValid() && !needsWholeFile; }
};

// The images of one file. The file's bytes are shared, not copied, and must not change.
class IconFile
{
public:
    explicit IconFile(const QByteArray &data)
        : IconFile(data, quint64(data.size()))
    {
    }
    // Only the first bytes of a file of `fileSize` bytes. Most icon files keep the images a cell
    // shows near their start; when an answer needs more, it says so (needsWholeFile).
    IconFile(const QByteArray &start, quint64 fileSize);

    // A failure of the file as a whole: not an icon file, or a damaged directory. Such a file
    // has no images.
    bool isValid() const { return m_failure.isValid(); }
    const Picture &failure() const { return m_failure; }

    // The directory's entries in file order; a plain PNG or BMP picture is one image.
    qsizetype imageCount() const { return m_images.size(); }
    DecodedImage decodeImage(qsizetype index) const;

    // The image a cell shows at the given device pixel ratio, before scaling: the sound image
    // whose size is nearest to the cell's, exact size first, then the one with more colours.
    DecodedImage decodeForCell(qreal devicePixelRatio) const;

private:
    enum class Storage
    {
        IconDib,
        BmpDib,
        Png
    };

    struct Image
    {
        quint64 offset = 0;
        quint64 size = 0;
        QByteArrayView data; // as much of the image as the IconFile holds
        Storage storage = Storage::IconDib;
        quint64 pixelOffset = 0; // BMP files say where their pixels start
        ImageFormat format;      // known when `damage` is empty
        QString damage;

        bool isWhole() const { return quint64(data.size()) == size; }
    };

    void readDirectory();
    void addImage(quint64 offset, quint64 size, Storage storage, quint64 pixelOffset = 0);
    void addDamagedImage(const char *damage);
    void markOverlappingImages();
    DecodedImage decode(const Image &image) const;
    QList<qsizetype> cellOrder(int cellPixels) const;

    QByteArray m_data;
    quint64 m_fileSize = 0;
    bool m_needsWholeFile = false; // the directory or an image's header lies beyond m_data
    Picture m_failure;
    QList<Image> m_images;
};

// The failure text of a damaged icon file.
QString damagedText(const QString &reason);

} // namespace IconDecoder
