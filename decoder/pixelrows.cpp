/*
 * Swaps pixels in blocks of four where SSE2 is built in, then one by one from where the blocks
 * stopped.
 */
#include "decoder/pixelrows.h"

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
