#pragma once

#include "decoder/picture.h"

#include <QByteArray>

// Loads the picture a cell shows from an icon file: the image nearest to 32 x 32 device pixels
// at the given device pixel ratio, scaled down smoothly when only larger ones exist. The image
// carries the ratio it is drawn with: it draws at 32 x 32 device-independent pixels at most, and
// a smaller image at the size it has on a screen of ratio 1.
// Nothing is cached: every call reads the file again.
Picture loadPicture(const QByteArray &path, qreal devicePixelRatio = 1.0);

class ByteSource;
// The same for a file opened already.
Picture loadPicture(ByteSource &file, qreal devicePixelRatio = 1.0);

// The same for an icon file's content, such as a built-in copy of a file.
Picture pictureFromData(const QByteArray &data, qreal devicePixelRatio = 1.0);
