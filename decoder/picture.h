#pragma once

#include <QImage>
#include <QString>

#include <utility>
#include <variant>

// The largest width or height of an image we decode. Icons beyond 1024 pixels do not exist in
// practice (Windows itself stops at 256), and the limit keeps every image we allocate at 4 MiB
// or less, checked before anything is allocated.
constexpr int MaxImageSide = 1024;

// How an image is stored, as the image itself says (not the file's directory).
enum class ImageKind
{
    Bitmap, // a device-independent bitmap, in an icon entry or a BMP file
    Png,
};

struct ImageFormat
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    ImageKind kind = ImageKind::Bitmap;
};

// What decoding gives: an image, or a failure code with a text for the user. Every step of the
// decoder reports a failure this way.
struct Picture
{
    // The file is not an icon file at all.
    static constexpr int NotAnIconFile = 481;
    // The file is an icon file, but damaged.
    static constexpr int DamagedIconFile = 3718;

    // What the system says, each with its own code.
    static constexpr int OutOfMemory = 7;
    static constexpr int BadFileName = 52;
    static constexpr int FileNotFound = 53;
    static constexpr int DeviceError = 57;
    static constexpr int TooManyFiles = 67;
    static constexpr int PermissionDenied = 70;
    static constexpr int PathFileAccessError = 75; // not a regular file, a link loop
    static constexpr int PathNotFound = 76;

    QImage image;       // Format_ARGB32, not premultiplied; null on failure
    ImageFormat format; // how the image was stored
    int errorCode = 0;  // 0 on success
    QString errorText;

    bool isValid() const { return errorCode == 0; }

    static Picture failure(int code, QString text)
    {
        Picture picture;
        picture.errorCode = code;
        picture.errorText = std::move(text);
        return picture;
    }
    static Picture notAnIconFile(const char *reason = "Not an icon file")
    {
        return failure(NotAnIconFile, QString::fromLatin1(reason));
    }
    static Picture outOfMemory() { return failure(OutOfMemory, QStringLiteral("Out of memory")); }
    static Picture damaged(const char *reason)
    {
        return failure(DamagedIconFile,
                       QStringLiteral("Damaged icon file: ") + QLatin1StringView(reason));
    }
};

// A value that passed the decoder's checks, or the failed Picture that says why there is none.
// Only one of them is ever made: most checks pass, and a Picture costs an image to build.
template <typename T> class Checked
{
public:
    Checked(T value)
        : m_result(std::in_place_index<0>, std::move(value))
    {
    }
    Checked(Picture failure)
        : m_result(std::in_place_index<1>, std::move(failure))
    {
    }

    explicit operator bool() const { return m_result.index() == 0; }
    const T &operator*() const { return *std::get_if<0>(&m_result); }
    T &operator*() { return *std::get_if<0>(&m_result); }
    const T *operator->() const { return std::get_if<0>(&m_result); }
    const Picture &failure() const { return *std::get_if<1>(&m_result); }

private:
    std::variant<T, Picture> m_result;
};
