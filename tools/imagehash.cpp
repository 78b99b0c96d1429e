/*
 * Hashes an image by its pixels. They are brought to ARGB32, packed without row padding as R, G,
 * B, A bytes and given to SHA-256 in one call. Four pixels at a time go through SSE2 where the
 * build has it, the rest through rgbaBytes(); both must give the same bytes, or the hash would
 * depend on the build.
 */
#include "tools/imagehash.h"

#include <openssl/evp.h>

#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <QtEndian>

namespace {

// One pixel of Format_ARGB32 as R, G, B, A in memory, transparent ones as zeros.
quint32 rgbaBytes(QRgb pixel)
{
    if (qAlpha(pixel) == 0)
        return 0;
    // 0xAARRGGBB to the bytes R, G, B, A: a little-endian 0xAABBGGRR.
    const quint32 redBlueSwapped =
        (pixel & 0xFF00FF00) | ((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 16);
    // For example 0x80112233 becomes 0x80332211, stored as the bytes 11 22 33 80.
    return qToLittleEndian(redBlueSwapped);
}

// libcrypto's SHA-256, looked up once: a lookup costs as much as hashing a small image.
class Sha256
{
public:
    Sha256()
        : m_algorithm(EVP_MD_fetch(nullptr, "SHA256", nullptr))
        , m_context(EVP_MD_CTX_new())
    {
    }

    QByteArray digest(QByteArrayView data) const
    {
        // EVP_DigestInit_ex starts the context afresh, so one object serves any number of calls,
        // one after another.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_algorithm || !m_context ||
            !EVP_DigestInit_ex(m_context.get(), m_algorithm.get(), nullptr) ||
            !EVP_DigestUpdate(m_context.get(), data.data(), size_t(data.size())) ||
            !EVP_DigestFinal_ex(m_context.get(), digest, &length))
            qFatal("SHA-256 is not available");
        return QByteArray(reinterpret_cast<const char *>(digest), length);
    }

private:
    struct Free
    {
        void operator()(EVP_MD *algorithm) const { EVP_MD_free(algorithm); }
        void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD, Free> m_algorithm;
    std::unique_ptr<EVP_MD_CTX, Free> m_context;
};

} // namespace

QByteArray rgbaSha256(const QImage &image)
{
    const QImage argb = image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    // The whole image at once: libcrypto hashes large blocks fastest.
    const int width = argb.width();
    const int height = argb.height();
    // Widened before multiplying, so a large image does not overflow int. The loops below write
    // every byte, so none needs clearing first.
    QByteArray rgba(qsizetype(width) * height * 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<quint32 *>(rgba.data());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        int x = 0;
#ifdef __SSE2__
        const __m128i alphaGreen = _mm_set1_epi32(int(0xFF00FF00));
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000));
        for (; x + 4 <= width; x += 4, out += 4) {
            const __m128i argb4 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + x));
            // Leaves 0x00RR00BB. Shifting by 16 each way moves red to the bottom and blue up to
            // bits 16 to 23, and what falls off the ends is dropped.
            const __m128i redBlue = _mm_andnot_si128(alphaGreen, argb4);
            const __m128i rgba4 = _mm_or_si128(
                _mm_and_si128(argb4, alphaGreen),
                _mm_or_si128(_mm_srli_epi32(redBlue, 16), _mm_slli_epi32(redBlue, 16)));
            // All ones in each pixel whose alpha is 0, so the and-not at the store zeroes it as
            // rgbaBytes() does.
            const __m128i hidden =
                _mm_cmpeq_epi32(_mm_and_si128(argb4, alpha), _mm_setzero_si128());
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_andnot_si128(hidden, rgba4));
        }
#endif
        // Takes the last width % 4 pixels of the row, or the whole row without SSE2.
        for (; x < width; ++x)
            *out++ = rgbaBytes(line[x]);
    }
    // digest() changes the shared context although it is const, so each thread keeps its own
    // object.
    thread_local const Sha256 sha256;
    return sha256.digest(rgba).toHex();
}
