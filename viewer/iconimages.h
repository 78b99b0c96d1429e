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

    friend bool operator==(const StoredForm &, const StoredForm &) = default;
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

// One icon of a file, each the icon file it would make: the icon file itself, a program's icon
// or cursor group, or an animated cursor's frame.
struct IconSection
{
    enum class Kind
    {
        WholeFile,
        IconGroup,
        CursorGroup,
        Frame,
    };

    Kind kind = Kind::WholeFile;
    // A group's integer ID or a frame's index among the file's frames; none for a named group.
    std::optional<quint32> id;
    QString name; // a named group's name

    // The images in file order, as far as the decoder reads them: the first MaxImages.
    QList<IconImage> images;
    // How many images the directory counts beyond those, and the decoder's reason for not
    // reading them.
    qsizetype unreadCount = 0;
    QString unreadReason;
    // Why the icon has no images at all, when it failed as a whole.
    QString failure;

    // The largest sound image (the most pixels, then the most bits per pixel, then the first),
    // or none.
    std::optional<qsizetype> largestSound() const;
};

// Where an image is among a file's sections.
struct ImagePlace
{
    qsizetype section = 0;
    qsizetype image = 0;

    friend bool operator==(const ImagePlace &, const ImagePlace &) = default;
};

// One step of an animated cursor's play order: the frame shown (its section), and for how long,
// in jiffies of 1/60 s; never 0, which the decoder makes one jiffy so that playing moves on.
struct PlayStep
{
    qsizetype frame = 0;
    quint32 jiffies = 0;

    friend bool operator==(const PlayStep &, const PlayStep &) = default;
};

// Every image of one file that holds icons, read once: an icon or cursor file, a Windows
// program's icon and cursor groups, an animated cursor's frames. This is the viewer's one way
// into the decoder: the windows see only what it holds.
class IconImages
{
public:
    enum class Kind
    {
        IconFile,
        Program,
        AnimatedCursor,
    };

    // Decoded images hold at most this many pixels together (64 MiB), a few of the largest
    // images there are, whatever the file's sections: a small file whose directory repeats one
    // large image, or a program of hundreds of groups, cannot make the viewer hold gigabytes.
    // Later images show why they are not decoded.
    static constexpr qint64 PixelBudget = 16 * 1024 * 1024;
    // The decoder reads no more images of one icon; a directory may count up to 65,535.
    static constexpr qsizetype MaxImages = 256;
    // Sections are listed while the images listed stay under this many, some thousands more
    // than the largest system libraries hold: each is a tile of the window, and a hostile
    // program's thousands of groups would make one list too long to lay out.
    static constexpr qsizetype MaxListedImages = 8192;

    // Reads the file at `path` (bytes, opened as given).
    static IconImages read(const QByteArray &path);

    // Whether the file as a whole failed: it holds no icons, no image of it decodes, or the file
    // system refused it. Such a file has no sections.
    bool failed() const { return m_failureCode != 0; }
    // The decoder's code: not an icon file, damaged, or what the file system said.
    int failureCode() const { return m_failureCode; }
    const QString &failureText() const { return m_failureText; }

    Kind kind() const { return m_kind; }
    // The icons in the order a user meets them; an icon file is one section.
    const QList<IconSection> &sections() const { return m_sections; }
    // How many sections the file holds beyond those listed, and why they are not.
    qsizetype unlistedSections() const { return m_unlistedSections; }
    const QString &unlistedReason() const { return m_unlistedReason; }
    qsizetype imageCount() const;
    // The bytes the decoded images hold.
    qint64 pixelBytes() const;

    // The image a window shows first: the largest sound image of the icon shown for the file
    // alone (a program's first icon group, the first frame an animated cursor plays), or the
    // first sound one of another section; none when no image is sound.
    std::optional<ImagePlace> firstShown() const;

    // An animated cursor's play order, never empty for one; empty for any other file.
    const QList<PlayStep> &steps() const { return m_steps; }
    // An animated cursor's title and artist, as it names them; empty when it does not.
    const QString &title() const { return m_title; }
    const QString &artist() const { return m_artist; }

private:
    void setFailure(const Picture &failure);

    Kind m_kind = Kind::IconFile;
    QList<IconSection> m_sections;
    qsizetype m_unlistedSections = 0;
    QString m_unlistedReason;
    qsizetype m_mainSection = 0;
    QList<PlayStep> m_steps;
    QString m_title;
    QString m_artist;
    int m_failureCode = 0;
    QString m_failureText;
};
