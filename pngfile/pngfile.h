#pragma once

#include "pngfile/pixelview.h"

#include <string>
#include <vector>

// Writing an image as a PNG file so that the file is either whole or not there: what icocheck,
// the thumbnailer, the viewer and the build's ico2png write with. Every write, the close and the
// rename are checked, so a full disk, a file size limit or an error that a network file system
// reports only at close is a failure, and nothing partial is left behind. No write goes through
// a link into another file: a new PNG is written under a temporary name of its own in the same
// folder, short enough for any name the folder takes, and then given its name.
namespace PngFile {

enum class Existing
{
    // A file already at the path is replaced in one step, and kept as it was on failure.
    Replace,
    // An empty regular file with no other link, already at the path, is written in place and
    // left empty on failure: a client that made the file may read it through the descriptor it
    // keeps open (tumbler does). Any other file at the path is replaced as with Replace.
    WriteInPlace,
};

// Why write() refused to write over the file the image was read from.
inline constexpr char SameFileAsInput[] = "Same file as the input";

// The image as a PNG stream of 8-bit RGBA, or nothing when memory runs out.
std::vector<unsigned char> encode(const PixelView &image);

// Writes the image at `path`, encoded in full before any file is touched. `input`, when given,
// is the file the image was read from: under whatever name, link or spelling `path` reaches it,
// it is neither written nor replaced. Gives why it failed, or an empty string.
std::string write(const PixelView &image, const std::string &path,
                  Existing existing = Existing::Replace, const std::string &input = {});

// A PNG file written in full under a temporary name in a folder, waiting for its name; removed
// unless it gets one.
class NewFile
{
public:
    // Writes the image into `folder`; failure() says why when that fails.
    NewFile(const PixelView &image, const std::string &folder);
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    enum class Naming
    {
        Named,
        NameTaken, // a file has the name: nothing was written, try another
        Failed,    // failure() says why
    };
    // Gives the file `name` in its folder, unless something has that name already: what is
    // there stays as it is, even when it appears during the call.
    Naming nameWithoutReplacing(const std::string &name);

    // Why the file could not be written or named; empty while nothing failed.
    const std::string &failure() const { return m_failure; }

private:
    Naming fail(int error);
    Naming createExclusively(const std::string &path);

    std::string m_folder;
    std::string m_temporary; // empty once named, or when nothing was written
    std::vector<unsigned char> m_png;
    std::string m_failure;
};

} // namespace PngFile
