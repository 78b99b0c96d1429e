// trovella-thumbnailer: makes a file manager's thumbnail of an icon file, a Windows program or
// an animated cursor with Trovella's own decoder, as a freedesktop thumbnailer:
//
//     trovella-thumbnailer -s SIZE INPUT OUTPUT
//
// INPUT is a path or a file: URI. OUTPUT becomes a PNG of at most SIZE x SIZE pixels. On any
// failure the exit status is 1 (2 for bad usage), one line on stderr says why and no OUTPUT is
// written; an OUTPUT that is INPUT, under any name, is refused. It links no toolkit and needs no
// display: a file manager runs it once for each file.

#include "cli/commandline.h"
#include "cli/visibletext.h"
#include "decoder/iconcontainer.h"
#include "pngfile/pngfile.h"
#include "thumbnailer/inputpath.h"
#include "thumbnailer/thumbnail.h"

#include <string>

namespace {

constexpr char Program[] = "trovella-thumbnailer";

int fail(std::string_view name, std::string_view reason)
{
    Cli::printError(Program, Cli::visibleText(name) + ": " + std::string(reason));
    return Cli::ExitFailure;
}

} // namespace

int main(int argc, char **argv)
{
    std::string sizeText;
    Cli::CommandLine commandLine(Program, "trovella-thumbnailer -s SIZE INPUT OUTPUT");
    commandLine.addValue("-s", sizeText);
    const std::optional<std::vector<std::string>> operands = commandLine.parse(argc, argv);
    if (!operands)
        return Cli::ExitBadUsage;
    const std::optional<int> size = Cli::positiveNumber(sizeText);
    if (!size)
        return commandLine.usageError(sizeText.empty() ? "no -s SIZE"
                                                       : "SIZE is not a number from 1 up");
    if (operands->size() != 2 || (*operands)[0].empty() || (*operands)[1].empty())
        return commandLine.usageError("give one INPUT and one OUTPUT");
    const std::string &input = (*operands)[0];
    const std::string &output = (*operands)[1];

    const Thumbnail::InputPath path = Thumbnail::inputPath(input);
    if (!path.path)
        return fail(input, path.refusal);
    const IconDecoder::ContainerFile file(*path.path);
    const Picture picture = Thumbnail::render(file.container(), *size);
    if (!picture.isValid())
        return fail(input,
                    "error " + std::to_string(picture.errorNumber()) + ' ' + picture.errorText);
    const std::string writeFailure = PngFile::write(pixelView(picture.image), output,
                                                    PngFile::Existing::WriteInPlace, *path.path);
    if (!writeFailure.empty())
        return fail(output, "cannot write: " + writeFailure);
    return Cli::ExitSuccess;
}
