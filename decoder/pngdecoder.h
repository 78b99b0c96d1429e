#pragma once

#include "decoder/picture.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// PNG images, as icon files hold them and as PNG files under an .ico name carry them.
namespace Png {

bool hasSignature(std::string_view data);

// How many of a stream's first bytes readHeader looks at.
constexpr std::size_t HeaderBytes = 8 + 8 + 13;

// What the image header says.
struct Fields
{
    ImageFormat format;
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 0;   // of one sample
    bool interlaced = false;
};

class Header;

// Reads and checks the image header, which must come first, from the stream's first bytes (all
// of them, or at least HeaderBytes). Nothing is allocated for a picture beyond MaxImageSide on
// either side.
Checked<Header> readHeader(std::string_view start, std::uint64_t streamSize);

// Where a stream ends as its chunks' lengths tell: the end of its IEND chunk when `png` holds
// it. Where `png` stops before that, how far the stream reaches at least: to the end of the chunk
// that `png` cuts short, or of one more chunk's overhead after its last whole chunk. A stream
// whose chunk lengths make no sense ends where `png` does.
std::uint64_t streamEnd(std::string_view png);

// Decodes a PNG stream whose header readHeader accepted. The image data is inflated once, into a
// buffer of exactly the size the header implies, so no stream can make it grow; ancillary chunks
// other than transparency are skipped unread, compressed text and colour profiles included. A
// corrupt or truncated stream is a damaged-file failure.
Picture decode(std::string_view png, const Header &header);

// What readHeader accepted. Only it makes one, so decode allocates only what it checked.
class Header
{
public:
    const ImageFormat &format() const { return m_fields.format; }

private:
    explicit Header(const Fields &fields)
        : m_fields(fields)
    {
    }
    friend Checked<Header> readHeader(std::string_view, std::uint64_t);
    friend Picture decode(std::string_view, const Header &);

    Fields m_fields;
};

} // namespace Png
