// icocheck: runs the program's own icon loader on files and prints one line for each, so that
// icon files and the loader can be checked from the command line:
//
//     FILE: ok WIDTHxHEIGHT BPP bmp|png [rgba-sha256=HEX]
//     FILE: error CODE TEXT
//
// It links no toolkit: many runs over many files should cost little more than the decoding.

#include "cli/commandline.h"
#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "frmicon/cellranking.h"
#include "icocheck/imagehash.h"
#include "pngfile/pngfile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char Program[] = "icocheck";

struct Options
{
    bool all = false;
    bool hash = false;
    std::string pngFolder; // empty: no pictures written
    std::vector<std::string> files;
};

std::string failureText(const Picture &failure)
{
    return "error " + std::to_string(failure.errorNumber()) + ' ' + failure.errorText;
}

std::string description(const Picture &decoded, bool withHash)
{
    if (!decoded.isValid())
        return failureText(decoded);
    const PixelView pixels = pixelView(decoded.image);
    std::string text = "ok " + std::to_string(pixels.width) + 'x' + std::to_string(pixels.height) +
                       ' ' + std::to_string(decoded.format.bitsPerPixel) +
                       (decoded.format.kind == ImageKind::Png ? " png" : " bmp");
    if (withHash)
        text += " rgba-sha256=" + rgbaSha256(pixels);
    return text;
}

void printLine(const std::string &name, const std::string &text)
{
    std::string line;
    line.reserve(name.size() + text.size() + 3);
    line.append(name).append(": ").append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}

class Checker
{
public:
    explicit Checker(const Options &options)
        : m_options(options)
    {
    }

    // Prints the file's lines; returns whether everything in them decoded.
    bool check(const std::string &path) const
    {
        FileSource source(path);
        const IconDecoder::IconFile file(source);
        if (!file.isValid()) {
            printLine(path, failureText(file.failure()));
            return false;
        }
        const std::string name = path.substr(path.rfind('/') + 1);
        if (!m_options.all)
            return report(path, CellRanking::decodeForCell(file, CellRanking::cellPixels(1.0)),
                          name);
        bool allDecoded = true;
        for (std::size_t i = 0; i < file.imageCount(); ++i) {
            const std::string index = std::to_string(i);
            allDecoded &= report(path + '[' + index + ']', file.decodeImage(i), name + '.' + index);
        }
        return allDecoded;
    }

private:
    bool report(const std::string &label, const Picture &decoded, const std::string &pngName) const
    {
        printLine(label, description(decoded, m_options.hash));
        if (!decoded.isValid())
            return false;
        if (m_options.pngFolder.empty())
            return true;
        const std::string pngPath = m_options.pngFolder + '/' + pngName + ".png";
        const std::string failure = PngFile::write(pixelView(decoded.image), pngPath);
        if (failure.empty())
            return true;
        Cli::printError(Program, "cannot write " + pngPath + ": " + failure);
        return false;
    }

    const Options &m_options;
};

} // namespace

int main(int argc, char **argv)
{
    Options options;
    Cli::CommandLine commandLine(Program, "icocheck [--all] [--hash] [--png DIR] FILE...");
    commandLine.addFlag("--all", options.all);
    commandLine.addFlag("--hash", options.hash);
    commandLine.addValue("--png", options.pngFolder);
    std::optional<std::vector<std::string>> files = commandLine.parse(argc, argv);
    if (!files)
        return Cli::ExitBadUsage;
    if (files->empty())
        return commandLine.usageError("no file given");
    options.files = std::move(*files);

    const Checker checker(options);
    bool allDecoded = true;
    for (const std::string &file : options.files)
        allDecoded &= checker.check(file);
    return allDecoded ? Cli::ExitSuccess : Cli::ExitFailure;
}
