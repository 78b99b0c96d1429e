#pragma once

#include <QImage>
#include <QString>

namespace Thumbnail {

// Writes the image as a PNG file at `path`, encoded in full before the file is touched. A new
// file is written in one step: into a temporary file in the same folder, renamed to `path` once
// complete, so no reader ever sees half a file and a failure leaves none. A regular file already
// at `path` is one a client made for the thumbnail and may read through the descriptor it keeps
// (tumbler does), so it is written in place, and left empty on failure, as it was made.
// Gives why it failed, or nothing.
QString writePng(const QImage &image, const QString &path);

} // namespace Thumbnail
