#include "tools/imagehash.h"

#include <openssl/evp.h>

#include <memory>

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
    QByteArray rgba(qsizetype(argb.width()) * argb.height() * 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<quint32 *>(rgba.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            *out++ = rgbaBytes(line[x]);
    }
    thread_local const Sha256 sha256;
    return sha256.digest(rgba).toHex();
}
