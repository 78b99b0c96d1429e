#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class Toolkit;

// Loads the picture a cell shows for one icon file. A file that is not an icon file, or a
// damaged one, is reported to the user and replaced by the matching placeholder icon from the
// program's folder (or by its built-in copy when that file is missing or unreadable). Any other
// failure is reported with the loader's own text and the file's name, and gives no picture: the
// page stops there.
std::optional<QImage> loadCellPicture(Toolkit &toolkit, const QByteArray &path, const QString &name,
                                      qreal devicePixelRatio);
