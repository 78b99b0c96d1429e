// ico2png IN.ico SIZE OUT.png
// Writes the SIZE x SIZE image of an icon file as PNG, decoded by the program's own loader, for
// the desktop's icon theme. A build tool: users' machines need nothing else to draw the icons.
// File names are bytes, opened as given; OUT.png never replaces IN.ico, under any name.
#include "cli/commandline.h"
#include "cli/visibletext.h"
#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "frmicon/cellranking.h"
#include "pngfile/pngfile.h"

#include <optional>
#include <string>

namespace {

constexpr char Program[] = "ico2png";

int fail(const std::string &name, const std::string &reason)
{
    Cli::printError(Program, Cli::visibleText(name) + ": " + reason);
    return Cli::ExitFailure;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::optional<int> size = argc == 4 ? Cli::positiveNumber(argv[2]) : std::nullopt;
    if (!size) {
        Cli::printError(Program, "usage: ico2png IN.ico SIZE OUT.png");
        return Cli::ExitBadUsage;
    }
    const std::string input = argv[1];
    const std::string output = argv[3];

    // The image a cell of SIZE x SIZE device pixels would pick: that size itself, if the file
    // holds it.
    FileSource source(input);
    const Picture picture = CellRanking::decodeForCell(IconDecoder::IconFile(source), *size);
    if (!picture.isValid())
        return fail(input, picture.errorText);
    if (picture.image.width() != *size || picture.image.height() != *size) {
        const std::string side = std::to_string(*size);
        return fail(input, "holds no " + side + " x " + side + " image");
    }
    const std::string failure =
        PngFile::write(pixelView(picture.image), output, PngFile::Existing::Replace, input);
    if (!failure.empty())
        return fail(output, "cannot be written: " + failure);
    return Cli::ExitSuccess;
}
