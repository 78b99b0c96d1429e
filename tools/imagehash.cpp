#include "tools/imagehash.h"

#include <openssl/sha.h>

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
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(rgba.constData()), size_t(rgba.size()), digest);
    return QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex();
}
