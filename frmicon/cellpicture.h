#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ByteSource;
class Toolkit;
struct Picture;

// How a page opens its icon files: the file itself, or in tests a source that is slow.
using IconFileOpener = std::function<std::unique_ptr<ByteSource>(const QByteArray &path)>;
std::unique_ptr<ByteSource> openIconFile(const QByteArray &path);

// The picture a cell shows for an icon file the loader has read. A file that is not an icon
// file, or a damaged one, is reported to the user and replaced by the matching placeholder icon
// from the program's folder (or by its built-in copy when that file is missing or unreadable).
// Any other failure is reported with the loader's own text and the file's name, and gives no
// picture: the page stops there.
std::optional<QImage> cellPicture(Toolkit &toolkit, const Picture &loaded, const QString &name,
                                  qreal devicePixelRatio);
