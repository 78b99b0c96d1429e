#pragma once

#include "tools/icowriter.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The text format the program's images are drawn in: a size, a depth, a character for each
// colour and the rows of pixel characters. Parsing is strict, so a slip in a drawing fails the
// build with the file and line instead of producing a wrong icon.
namespace PixelArt {

struct Result
{
    IcoWriter::Entry entry; // valid when `error` is empty
    QString error;          // "FILE:LINE: what is wrong"

    bool isValid() const { return error.isEmpty(); }
};

// `fileName` is only used in error messages. With `fill`, transparent pixels are painted with
// that colour and the image has no transparency.
Result parse(const QByteArray &text, const QString &fileName,
             std::optional<QRgb> fill = std::nullopt);

// "RRGGBB" (six hexadecimal digits) as an opaque colour.
std::optional<QRgb> parseColour(QByteArrayView text);

} // namespace PixelArt
