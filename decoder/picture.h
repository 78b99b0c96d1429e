#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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

// Decoded pixels: 0xAARRGGBB words, not premultiplied, rows top to bottom with no padding. On a
// little-endian machine that is B, G, R, A in memory, the layout toolkits call ARGB32, so an image
// can be shown without a copy. Copies share the pixels, and whoever shows them keeps them alive
// by holding the buffer.
class Image
{
public:
    using Pixel = std::uint32_t;

    Image() = default;

    // A width x height image, its pixels not yet set; a null image when memory runs out.
    static Image allocate(int width, int height);

    bool isNull() const { return !m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t bytesPerLine() const { return std::size_t(m_width) * sizeof(Pixel); }

    Pixel *row(int y) { return m_pixels.get() + std::size_t(y) * std::size_t(m_width); }
    const Pixel *row(int y) const { return m_pixels.get() + std::size_t(y) * std::size_t(m_width); }

    void fill(Pixel value);

    const std::shared_ptr<Pixel[]> &buffer() const { return m_pixels; }

private:
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<Pixel[]> m_pixels;
};

// Why there is no picture. The numbers are the ones the user and icocheck see.
enum class ErrorCode
{
    None = 0,
    // The file is not an icon file at all.
    NotAnIconFile = 481,
    // The file is an icon file, but damaged.
    DamagedIconFile = 3718,
    // What the system says, each with its own code.
    OutOfMemory = 7,
    BadFileName = 52,
    FileNotFound = 53,
    DeviceError = 57,
    TooManyFiles = 67,
    PermissionDenied = 70,
    PathFileAccessError = 75, // not a regular file, a link loop
    PathNotFound = 76,
};

// What decoding gives: an image, or a failure code with a text for the user in UTF-8. Every step
// of the decoder reports a failure this way.
struct Picture
{
    Image image;        // null on failure
    ImageFormat format; // how the image was stored
    ErrorCode errorCode = ErrorCode::None;
    std::string errorText;

    bool isValid() const { return errorCode == ErrorCode::None; }
    // The failure's number as the user sees it; 0 on success.
    int errorNumber() const { return int(errorCode); }

    // The one way a decoder hands over its image.
    static Picture decoded(Image image, const ImageFormat &format)
    {
        Picture picture;
        picture.image = std::move(image);
        picture.format = format;
        return picture;
    }
    static Picture failure(ErrorCode code, std::string text)
    {
        Picture picture;
        picture.errorCode = code;
        picture.errorText = std::move(text);
        return picture;
    }
    static Picture notAnIconFile(const char *reason = "Not an icon file")
    {
        return failure(ErrorCode::NotAnIconFile, reason);
    }
    static Picture outOfMemory() { return failure(ErrorCode::OutOfMemory, "Out of memory"); }
    static Picture damaged(const char *reason)
    {
        return failure(ErrorCode::DamagedIconFile, std::string("Damaged icon file: ") + reason);
    }
};

// A value that passed the decoder's checks, or the failed Picture that says why there is none.
// Holding one or the other, it builds no Picture on the common path where the check passes.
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
    T *operator->() { return std::get_if<0>(&m_result); }
    const Picture &failure() const { return *std::get_if<1>(&m_result); }

private:
    std::variant<T, Picture> m_result;
};
