#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

struct Picture;

// How one image of an icon file is stored, as its own header says.
struct StoredForm
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool png = false; // a PNG stream, else a bitmap
};

// One image of an icon file as the viewer shows it: the picture, or the decoder's reason why
// there is none.
struct IconImage
{
    std::optional<StoredForm> form; // unknown when the image's header itself is damaged
    // What the file's directory says: the image's size in bytes, and a cursor's hot spot. A
    // PNG or BMP picture under an icon's name has no directory.
    std::optional<quint32> byteSize;
    std::optional<QPoint> hotSpot;
    QImage image;    // not premultiplied; null when the image failed
    QString failure; // the decoder's reason, when the image failed

    bool isSound() const { return !image.isNull(); }
};

// Every image of one icon or cursor file, read once. This is the viewer's one way into the
// decoder: the windows see only what it holds.
class IconImages
{
public:
    // Decoded images hold at most this many pixels together (64 MiB), a few of the largest
    // images there are: a small file whose directory repeats one large image cannot make the
    // viewer hold gigabytes. Later images show why they are not decoded.
    static constexpr qint64 PixelBudget = 16 * 1024 * 1024;

    // Reads the file at `path` (bytes, opened as given).
    static IconImages read(const QByteArray &path);

    // Whether the file as a whole failed: it is not an icon file, no image of it decodes, or the
    // file system refused it. Such a file has no images to show.
    bool failed() const { return m_failureCode != 0; }
    // The decoder's code: not an icon file, damaged, or what the file system said.
    int failureCode() const { return m_failureCode; }
    const QString &failureText() const { return m_failureText; }

    // The images in file order, as far as the decoder reads them: the first MaxImages.
    const QList<IconImage> &images() const { return m_images; }
    // The decoder reads no more images of a file; a directory may count up to 65,535.
    static constexpr qsizetype MaxImages = 256;
    // How many images the directory counts beyond those, and the decoder's reason for not
    // reading them.
    qsizetype unreadCount() const { return m_unreadCount; }
    const QString &unreadReason() const { return m_unreadReason; }

    // The largest sound image (the most pixels, then the most bits per pixel, then the first),
    // or none.
    std::optional<qsizetype> largestSound() const;

private:
    void setFailure(const Picture &failure);

    QList<IconImage> m_images;
    qsizetype m_unreadCount = 0;
    QString m_unreadReason;
    int m_failureCode = 0;
    QString m_failureText;
};
