#pragma once

#include "decoder/picture.h"

#include <QByteArray>

namespace Thumbnail {

// The file an INPUT argument names: a path as it is, or a `file://` URI (host empty or
// "localhost") with its percent-escapes decoded to the path's bytes. Any other URI fails.
Checked<QByteArray> inputPath(const QByteArray &argument);

} // namespace Thumbnail
