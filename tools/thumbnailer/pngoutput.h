#pragma once

#include <QImage>
#include <QString>

namespace Thumbnail {

// Writes the image as a PNG file at `path` in one step: into a temporary file in the same
// folder, renamed to `path` once complete, so no reader ever sees half a file and a failure
// leaves none. Gives why it failed, or nothing.
QString writePng(const QImage &image, const QString &path);

} // namespace Thumbnail
