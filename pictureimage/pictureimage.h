#pragma once

#include "decoder/picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string_view>

// The decoder's image as a QImage of Format_ARGB32 over the same pixels, which it keeps alive:
// nothing is copied. A null image gives a null QImage.
QImage toQImage(const Image &image);

// A failure's text for the user.
inline QString errorText(const Picture &picture)
{
    return QString::fromStdString(picture.errorText);
}

// Bytes in Qt's hands as the decoder reads them, without a copy: for a MemorySource.
inline std::string_view byteView(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}
