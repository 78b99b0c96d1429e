#pragma once

#include "toolkit/icondecoder.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <optional>

// PNG images, as icon files hold them and as PNG files under an .ico name carry them.
namespace Png {

bool hasSignature(QByteArrayView data);

// How many of a stream's first bytes readHeader looks at.
constexpr qsizetype HeaderBytes = 8 + 8 + 13;

// Reads and checks the image header, which must come first, from the stream's first bytes (all
// of them, or at least HeaderBytes). Nothing is allocated for a picture beyond
// IconDecoder::MaxDimension on either side.
std::optional<IconDecoder::ImageFormat> readHeader(QByteArrayView start, quint64 streamSize,
                                                   QString &damage);

// Decodes a PNG stream whose header readHeader accepted, through Qt's PNG reader, to
// Format_ARGB32. A corrupt or truncated stream gives a null image and says why in `damage`.
QImage decode(QByteArrayView png, const IconDecoder::ImageFormat &format, QString &damage);

} // namespace Png
