#pragma once

#include "decoder/picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Device-independent bitmaps, as icon files hold them and as BMP files carry them.
namespace Dib {

enum class Layout
{
    // In an icon file: the header's height counts the colour rows and the AND mask rows, both
    // bottom-up; the mask may be missing.
    IconImage,
    // In a BMP file: the full height, no mask; a negative height means rows top-down. Alpha
    // only where an alpha mask says so: without one, the fourth byte of 32 bits is unused.
    Bitmap,
};

// Where a checked header says the image's parts lie: every offset lies inside its `imageSize`
// bytes.
struct Extent
{
    ImageFormat format;
    std::uint64_t imageSize = 0;
    bool topDown = false;
    // BI_RLE8 at 8 bits, BI_RLE4 at 4: the pixels are a stream of `pixelSize` bytes.
    bool runLength = false;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha for 16 and 32 bits
    std::size_t paletteOffset = 0;
    int paletteSize = 0;      // colours in the table that pixels can use
    int paletteEntrySize = 4; // bytes per colour: 3 in the core header's table
    std::size_t pixelOffset = 0;
    std::size_t pixelSize = 0;
    std::size_t stride = 0; // of rows that are not run-length encoded
    bool hasMask = false;   // without an AND mask the image is opaque
    std::size_t maskOffset = 0;
};

class Header;

// How many of an image's first bytes readHeader looks at.
constexpr std::size_t HeaderBytes = 56;

// Whether readHeader reads a header of this size: the core header (12), the short and the full
// OS/2 2.x header (16, 64), and the Windows headers (40, 52, 56, 108, 124).
bool isKnownHeaderSize(std::uint32_t headerSize);

// Reads and checks a DIB's header, and the extent of its colour table and pixels against the
// image's size. `start` holds the image's first bytes: all of them, or at least HeaderBytes.
// The pixels start after the colour table, or at `pixelOffset` when that lies beyond it (a BMP
// file says where). A header it cannot accept gives a damaged-file failure.
Checked<Header> readHeader(std::string_view start, std::uint64_t imageSize, Layout layout,
                           std::uint64_t pixelOffset = 0);

// Decodes the pixels of a DIB whose header readHeader accepted; `dib` holds the whole image.
Picture decode(std::string_view dib, const Header &header);

// What readHeader accepted. Only it makes one, so decode never trusts an extent it did not check.
class Header
{
public:
    const ImageFormat &format() const { return m_extent.format; }

private:
    explicit Header(const Extent &extent)
        : m_extent(extent)
    {
    }
    friend Checked<Header> readHeader(std::string_view, std::uint64_t, Layout, std::uint64_t);
    friend Picture decode(std::string_view, const Header &);

    Extent m_extent;
};

} // namespace Dib
