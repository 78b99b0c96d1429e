#include "tools/imagehash.h"

#include "decoder/pixelrows.h"

#include <openssl/evp.h>

#include <QSysInfo>

#include <cstring>
#include <memory>

namespace {

// Fully transparent pixels of R, G, B, A rows become four zero bytes.
void clearHidden(uchar *rgba, qsizetype pixels)
{
    // Without a branch, which the icons' alpha patterns would keep mispredicting.
    for (qsizetype i = 0; i < pixels; ++i, rgba += 4) {
        quint32 pixel;
        std::memcpy(&pixel, rgba, 4);
        pixel &= 0u - quint32(rgba[3] != 0);
        std::memcpy(rgba, &pixel, 4);
    }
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
    // Format_ARGB32 is B, G, R, A in memory on a little-endian machine: one swap gives R, G, B, A.
    constexpr bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const QImage::Format format = littleEndian ? QImage::Format_ARGB32 : QImage::Format_RGBA8888;
    const QImage source = image.format() == format ? image : image.convertToFormat(format);
    // The whole image at once: libcrypto hashes large blocks fastest.
    const int width = source.width();
    const int height = source.height();
    const qsizetype rowBytes = qsizetype(width) * 4;
    QByteArray rgba(rowBytes * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<uchar *>(rgba.data()) + y * rowBytes;
        if constexpr (littleEndian)
            swapRedBlue(source.constScanLine(y), row, width);
        else
            std::memcpy(row, source.constScanLine(y), rowBytes);
    }
    clearHidden(reinterpret_cast<uchar *>(rgba.data()), qsizetype(width) * height);
    thread_local const Sha256 sha256;
    return sha256.digest(rgba).toHex();
}
