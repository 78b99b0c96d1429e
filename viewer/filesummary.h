#pragma once

#include "viewer/iconimages.h"

#include <QString>

// What the file holds, for the status line: "3 frames, 3 images, 4 steps", and what was not
// read or listed.
QString imageCountText(const IconImages &images);

// Why the file shows no images: what is wrong, then the code, as in "Damaged icon file: the
// image data ends early (error 3718)", under the file's name.
QString failureMessage(const IconImages &images, const QString &name);
