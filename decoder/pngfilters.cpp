#include "decoder/pngfilters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// A build can leave SSE2 out of the filters, so that the plain path is what every test runs.
#if defined(__SSE2__) && !defined(TROVELLA_SCALAR_PNG_FILTERS)
#define TROVELLA_VECTOR_PNG_FILTERS
#include <emmintrin.h>
#endif

namespace Png {
namespace {

using Byte = unsigned char;

int paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int toLeft = std::abs(p - left);
    const int toUp = std::abs(p - up);
    const int toUpLeft = std::abs(p - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

#ifdef TROVELLA_VECTOR_PNG_FILTERS
// One pixel of 3 or 4 bytes, in 16-bit lanes.
template <int Unit> __m128i loadPixel(const Byte *at)
{
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, at, Unit);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), _mm_setzero_si128());
}

template <int Unit> void storePixel(Byte *at, __m128i pixel)
{
    const auto bytes = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel)));
    std::memcpy(at, &bytes, Unit);
}

__m128i absolute(__m128i value)
{
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

__m128i select(__m128i condition, __m128i whenTrue, __m128i whenFalse)
{
    return _mm_or_si128(_mm_and_si128(condition, whenTrue), _mm_andnot_si128(condition, whenFalse));
}

// The pixel-by-pixel filters on pixels of 3 or 4 bytes; each pixel depends on the one before,
// but its bytes do not depend on each other.
template <int Unit> void paethRow(Byte *row, const Byte *previous, std::size_t length)
{
    __m128i left = _mm_setzero_si128();
    __m128i upLeft = _mm_setzero_si128();
    for (std::size_t i = 0; i + Unit <= length; i += Unit) {
        const __m128i up = loadPixel<Unit>(previous + i);
        const __m128i toLeftSigned = _mm_sub_epi16(up, upLeft);
        const __m128i toUpSigned = _mm_sub_epi16(left, upLeft);
        const __m128i toUpLeft = absolute(_mm_add_epi16(toLeftSigned, toUpSigned));
        const __m128i toLeft = absolute(toLeftSigned);
        const __m128i toUp = absolute(toUpSigned);
        const __m128i nearest = _mm_min_epi16(toUpLeft, _mm_min_epi16(toLeft, toUp));
        // Ties go to the left, then up, as the format says.
        const __m128i predicted = select(_mm_cmpeq_epi16(nearest, toLeft), left,
                                         select(_mm_cmpeq_epi16(nearest, toUp), up, upLeft));
        left =
            _mm_and_si128(_mm_add_epi16(loadPixel<Unit>(row + i), predicted), _mm_set1_epi16(0xFF));
        storePixel<Unit>(row + i, left);
        upLeft = up;
    }
}

template <int Unit> void subRow(Byte *row, std::size_t length)
{
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i + Unit <= length; i += Unit) {
        left = _mm_and_si128(_mm_add_epi16(loadPixel<Unit>(row + i), left), _mm_set1_epi16(0xFF));
        storePixel<Unit>(row + i, left);
    }
}

template <int Unit> void averageRow(Byte *row, const Byte *previous, std::size_t length)
{
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i + Unit <= length; i += Unit) {
        const __m128i up = previous ? loadPixel<Unit>(previous + i) : _mm_setzero_si128();
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(left, up), 1);
        left = _mm_and_si128(_mm_add_epi16(loadPixel<Unit>(row + i), mean), _mm_set1_epi16(0xFF));
        storePixel<Unit>(row + i, left);
    }
}

// Sixteen bytes at a time, then byte by byte: no load or store passes the end of either row.
void upRow(Byte *row, const Byte *previous, std::size_t length)
{
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i sum =
            _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(previous + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row + i), sum);
    }
    for (; i < length; ++i)
        row[i] = Byte(row[i] + previous[i]);
}

constexpr bool VectorFilters = true;
#else
constexpr bool VectorFilters = false;
#endif

// The filters for pixels of `Unit` bytes, or of any size when `Unit` is 0; with `Vector`, those
// that have an SSE2 form take it.
template <int Unit, bool Vector>
bool unfilterRow(Byte filter, Byte *row, const Byte *previous, std::size_t length, int unit)
{
    // Sub, average and Paeth go pixel by pixel in SSE2, for pixels of 3 and 4 bytes.
    [[maybe_unused]] constexpr bool PixelWise = Vector && (Unit == 3 || Unit == 4);
    const auto step = std::size_t(Unit > 0 ? Unit : unit);
    switch (filter) {
    case 0:
        return true;
    case 1: // sub
#ifdef TROVELLA_VECTOR_PNG_FILTERS
        if constexpr (PixelWise) {
            subRow<Unit>(row, length);
            return true;
        }
#endif
        for (std::size_t i = step; i < length; ++i)
            row[i] = Byte(row[i] + row[i - step]);
        return true;
    case 2: // up
        if (!previous)
            return true;
#ifdef TROVELLA_VECTOR_PNG_FILTERS
        if constexpr (Vector) {
            upRow(row, previous, length);
            return true;
        }
#endif
        for (std::size_t i = 0; i < length; ++i)
            row[i] = Byte(row[i] + previous[i]);
        return true;
    case 3: // average
#ifdef TROVELLA_VECTOR_PNG_FILTERS
        if constexpr (PixelWise) {
            averageRow<Unit>(row, previous, length);
            return true;
        }
#endif
        for (std::size_t i = 0; i < length; ++i) {
            const int left = i >= step ? row[i - step] : 0;
            const int up = previous ? previous[i] : 0;
            row[i] = Byte(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:              // Paeth
        if (!previous) { // with nothing above, Paeth is the left neighbour
            for (std::size_t i = step; i < length; ++i)
                row[i] = Byte(row[i] + row[i - step]);
            return true;
        }
#ifdef TROVELLA_VECTOR_PNG_FILTERS
        if constexpr (PixelWise) {
            paethRow<Unit>(row, previous, length);
            return true;
        }
#endif
        for (std::size_t i = 0; i < step && i < length; ++i)
            row[i] = Byte(row[i] + previous[i]);
        for (std::size_t i = step; i < length; ++i)
            row[i] = Byte(row[i] + paeth(row[i - step], previous[i], previous[i - step]));
        return true;
    default:
        return false;
    }
}

template <bool Vector>
bool unfilterRowOf(Byte filter, Byte *row, const Byte *previous, std::size_t length, int pixelBytes)
{
    switch (pixelBytes) {
    case 4:
        return unfilterRow<4, Vector>(filter, row, previous, length, pixelBytes);
    case 3:
        return unfilterRow<3, Vector>(filter, row, previous, length, pixelBytes);
    default:
        return unfilterRow<0, Vector>(filter, row, previous, length, pixelBytes);
    }
}

} // namespace

bool unfilterRow(Byte filter, Byte *row, const Byte *previous, std::size_t length, int pixelBytes)
{
    return unfilterRowOf<VectorFilters>(filter, row, previous, length, pixelBytes);
}

bool unfilterRowScalar(Byte filter, Byte *row, const Byte *previous, std::size_t length,
                       int pixelBytes)
{
    return unfilterRowOf<false>(filter, row, previous, length, pixelBytes);
}

bool hasVectorFilters()
{
    return VectorFilters;
}

} // namespace Png
