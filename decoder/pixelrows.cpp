#include "decoder/pixelrows.h"

#include "decoder/byteorder.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void swapRedBlue(const unsigned char *in, unsigned char *out, std::size_t pixels)
{
    std::size_t i = 0;
#ifdef __SSE2__
    // As little-endian words the pixels are 0xAABBGGRR; the same mask serves either way round.
    const __m128i alphaGreen = _mm_set1_epi32(int(0xFF00FF00));
    for (; i + 4 <= pixels; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * i));
        // Leaves 0x00BB00RR, which the two 16-bit shifts turn into 0x00RR0000 and 0x000000BB.
        const __m128i redBlue = _mm_andnot_si128(alphaGreen, four);
        const __m128i swapped =
            _mm_or_si128(_mm_srli_epi32(redBlue, 16), _mm_slli_epi32(redBlue, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i),
                         _mm_or_si128(_mm_and_si128(four, alphaGreen), swapped));
    }
#endif
    // Of 10 pixels, the SSE2 loop leaves two for here; without SSE2, all come here.
    for (; i < pixels; ++i) {
        const unsigned char *from = in + 4 * i;
        unsigned char *to = out + 4 * i;
        // Kept because writing to[0] overwrites from[0] when both buffers are the same.
        const unsigned char first = from[0];
        to[0] = from[2];
        to[1] = from[1];
        to[2] = first;
        to[3] = from[3];
    }
}

void widenBgr(const unsigned char *in, std::uint32_t *out, std::size_t pixels)
{
    constexpr std::uint32_t Opaque = 0xFF000000;
    std::size_t i = 0;
#ifdef __SSE2__
    // Two pixels in each 64-bit half: the first in its low three bytes, the second moved up one
    // byte into the high word; the alpha bytes then set over whatever they held. The second
    // half's eight bytes end two bytes short of pixel i + 5.
    const __m128i firstPixel = _mm_set1_epi64x(0x0000000000FFFFFF);
    const __m128i secondPixel = _mm_set1_epi64x(0x00FFFFFF00000000);
    const __m128i alpha = _mm_set1_epi32(int(Opaque));
    for (; i + 5 <= pixels; i += 4) {
        const unsigned char *from = in + 3 * i;
        const __m128i four =
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + 6)));
        const __m128i moved = _mm_and_si128(_mm_slli_epi64(four, 8), secondPixel);
        const __m128i widened = _mm_or_si128(_mm_and_si128(four, firstPixel), moved);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_or_si128(widened, alpha));
    }
#endif
    // Four pixels from three little-endian words.
    for (; i + 4 <= pixels; i += 4) {
        const unsigned char *from = in + 3 * i;
        const std::uint32_t first = u32(from);
        const std::uint32_t second = u32(from + 4);
        const std::uint32_t third = u32(from + 8);
        out[i] = first | Opaque;
        out[i + 1] = (first >> 24 | second << 8) | Opaque;
        out[i + 2] = (second >> 16 | third << 16) | Opaque;
        out[i + 3] = third >> 8 | Opaque;
    }
    for (; i < pixels; ++i) {
        const unsigned char *from = in + 3 * i;
        out[i] = Opaque | std::uint32_t(from[2]) << 16 | std::uint32_t(from[1]) << 8 | from[0];
    }
}
