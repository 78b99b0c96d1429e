#include "decoder/rledecoder.h"

#include <algorithm>

namespace Dib {
namespace {

using Byte = unsigned char;

// A run of length 0 is an escape; its second byte says which.
constexpr Byte EndOfLine = 0;
constexpr Byte EndOfBitmap = 1;
constexpr Byte Delta = 2; // two more bytes: columns right, rows up
// Larger values start an absolute run of that many indexes, padded to a 16-bit boundary.

// Where the next pixel goes, counted from the bottom row. The cursor never leaves the image by
// more than one row: columns stop at the right edge and rows at the one above the top, so no
// run, delta or count of them can overflow or reach memory outside the image.
class Canvas
{
public:
    Canvas(Image &image, const std::array<Image::Pixel, 256> &table)
        : m_image(image)
        , m_table(table)
        , m_width(image.width())
        , m_height(image.height())
    {
        selectRow();
    }

    bool isFull() const { return m_row == nullptr; }

    // Writes up to `count` pixels rightwards, the colour of index `indexAt(i)` for the i-th;
    // those past the row's end are dropped.
    template <typename IndexAt> void put(int count, IndexAt indexAt)
    {
        if (isFull())
            return;
        const int fits = std::min(count, m_width - m_x);
        for (int i = 0; i < fits; ++i)
            m_row[m_x + i] = m_table[indexAt(i)];
        m_x += fits;
    }

    void endLine() { move(-m_x, 1); }

    void move(int right, int up)
    {
        m_x = std::clamp(m_x + right, 0, m_width);
        m_y = std::min(m_y + up, m_height);
        selectRow();
    }

private:
    void selectRow() { m_row = m_y < m_height ? m_image.row(m_height - 1 - m_y) : nullptr; }

    Image &m_image;
    const std::array<Image::Pixel, 256> &m_table;
    const int m_width;
    const int m_height;
    int m_x = 0;
    int m_y = 0;
    Image::Pixel *m_row = nullptr; // the row at m_y, null once past the top
};

// The index of the i-th pixel in a run of indexes packed `Bits` to a byte, high bits first.
template <int Bits> Byte packedIndex(const Byte *indexes, int i)
{
    if constexpr (Bits == 8)
        return indexes[i];
    else
        return i & 1 ? indexes[i / 2] & 0x0F : indexes[i / 2] >> 4;
}

template <int Bits>
void decodeStream(std::string_view stream, const std::array<Image::Pixel, 256> &table, Image &image)
{
    Canvas canvas(image, table);
    const auto *data = reinterpret_cast<const Byte *>(stream.data());
    const std::size_t size = stream.size();
    std::size_t at = 0;
    while (!canvas.isFull() && size - at >= 2) {
        const Byte count = data[at];
        const Byte value = data[at + 1];
        at += 2;
        if (count > 0) {
            // An encoded run: `count` pixels of index `value`; at 4 bits, of its high and its
            // low half in turn.
            canvas.put(count, [value](int i) {
                return Byte(Bits == 8 ? value : i & 1 ? value & 0x0F : value >> 4);
            });
            continue;
        }
        switch (value) {
        case EndOfLine:
            canvas.endLine();
            break;
        case EndOfBitmap:
            return;
        case Delta:
            if (size - at < 2)
                return;
            canvas.move(data[at], data[at + 1]);
            at += 2;
            break;
        default: {
            // A stream that stops inside the run still gives the pixels it holds.
            const std::size_t bytes = (std::size_t(value) * Bits + 7) / 8;
            const std::size_t held = std::min(bytes, size - at);
            const int pixels = int(std::min<std::size_t>(value, held * 8 / Bits));
            const Byte *indexes = data + at;
            canvas.put(pixels, [indexes](int i) { return packedIndex<Bits>(indexes, i); });
            at = std::min(at + (bytes + 1) / 2 * 2, size);
            break;
        }
        }
    }
}

} // namespace

void decodeRunLength(std::string_view stream, int bitsPerIndex,
                     const std::array<Image::Pixel, 256> &table, Image &image)
{
    if (bitsPerIndex == 8)
        decodeStream<8>(stream, table, image);
    else
        decodeStream<4>(stream, table, image);
}

} // namespace Dib
