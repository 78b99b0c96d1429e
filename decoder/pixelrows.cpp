#include "decoder/pixelrows.h"

#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void swapRedBlue(const uchar *in, uchar *out, qsizetype pixels)
{
    qsizetype i = 0;
#ifdef __SSE2__
    // As little-endian words the pixels are 0xAABBGGRR; the same mask serves either way round.
    const __m128i alphaGreen = _mm_set1_epi32(int(0xFF00FF00));
    for (; i + 4 <= pixels; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * i));
        const __m128i redBlue = _mm_andnot_si128(alphaGreen, four);
        const __m128i swapped =
            _mm_or_si128(_mm_srli_epi32(redBlue, 16), _mm_slli_epi32(redBlue, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i),
                         _mm_or_si128(_mm_and_si128(four, alphaGreen), swapped));
    }
#endif
    for (; i < pixels; ++i) {
        const quint32 pixel = qFromLittleEndian<quint32>(in + 4 * i);
        qToLittleEndian<quint32>(
            (pixel & 0xFF00FF00) | ((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 16), out + 4 * i);
    }
}
