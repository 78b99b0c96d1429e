#pragma once

#include "decoder/picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ByteSource;
class Toolkit;

// How a page opens its icon files: the file itself, or in tests a source that is slow.
using IconFileOpener = std::function<std::unique_ptr<ByteSource>(const QByteArray &path)>;
std::unique_ptr<ByteSource> openIconFile(const QByteArray &path);

// Loads the picture a cell shows from an icon file, away from the window: the image nearest to
// 32 x 32 device pixels at the given device pixel ratio, scaled down smoothly when only larger
// ones exist. Nothing is cached: every call reads the file again.
Picture loadPicture(ByteSource &file, qreal devicePixelRatio = 1.0);

// The same for the file at `path`.
Picture loadPicture(const QByteArray &path, qreal devicePixelRatio = 1.0);

// The same for an icon file's content, such as a built-in copy of a file.
Picture pictureFromData(const QByteArray &data, qreal devicePixelRatio = 1.0);

// The loaded picture as a cell draws it: at 32 x 32 device-independent pixels at most, and a
// smaller image at the size it has on a screen of ratio 1.
QImage cellImage(const Picture &loaded, qreal devicePixelRatio);

// The picture a cell shows for an icon file the loader has read. A file that is not an icon
// file, or a damaged one, is reported to the user and replaced by the matching placeholder icon
// from the program's folder (or by its built-in copy when that file is missing or unreadable).
// Any other failure is reported with the loader's own text and the file's name, and gives no
// picture: the page stops there.
std::optional<QImage> cellPicture(Toolkit &toolkit, const Picture &loaded, const QString &name,
                                  qreal devicePixelRatio);
