#pragma once

#include "pngfile/pixelview.h"

#include <string>
#include <vector>

// Writing an image as a PNG file so that the file is either whole or not there: what icocheck,
// the thumbnailer and the build's ico2png write with. Every write, the close and the rename are
// checked, so a full disk, a file size limit or an error that a network file system reports only
// at close is a failure, and nothing partial is left behind.
namespace PngFile {

enum class Existing
{
    // A file already at the path is replaced in one step, and kept as it was on failure.
    Replace,
    // A regular file already at the path is written in place, and left empty on failure: a
    // client that made the file may read it through the descriptor it keeps open (tumbler does).
    WriteInPlace,
};

// The image as a PNG stream of 8-bit RGBA, or nothing when memory runs out.
std::vector<unsigned char> encode(const PixelView &image);

// Writes the image at `path`, encoded in full before any file is touched. A new file goes into
// a temporary file in the same folder first, renamed to `path` once complete and closed. Gives
// why it failed, or an empty string.
std::string write(const PixelView &image, const std::string &path,
                  Existing existing = Existing::Replace);

} // namespace PngFile
