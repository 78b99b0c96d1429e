// icocheck: runs the program's own icon loader on files (icon files, the icons inside Windows
// programs, animated cursors) and prints one line for each, so that such files and the loader
// can be checked from the command line:
//
//     FILE: ok WIDTHxHEIGHT BPP bmp|png [rgba-sha256=HEX]
//     FILE: error CODE TEXT
//
// FILE is shown as Cli::visibleText shows it, so that no name can forge a line or reach the
// terminal as anything but text.
//
// It links no toolkit: many runs over many files should cost little more than the decoding.

#include "cli/commandline.h"
#include "cli/orderedwork.h"
#include "cli/visibletext.h"
#include "decoder/iconcontainer.h"
#include "frmicon/cellranking.h"
#include "icocheck/imagehash.h"
#include "pngfile/pngfile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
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

// What checking one file gives: its lines for standard output and its messages for standard
// error, kept until it is the file's turn to be printed.
struct Report
{
    std::string lines;
    std::string errors;
    bool allDecoded = true;

    void addLine(const std::string &label, const std::string &text)
    {
        lines.append(label).append(": ").append(text).push_back('\n');
    }

    void addFailure(const std::string &label, const Picture &failure)
    {
        addLine(label, failureText(failure));
        allDecoded = false;
    }

    void print() const
    {
        std::fwrite(lines.data(), 1, lines.size(), stdout);
        std::fwrite(errors.data(), 1, errors.size(), stderr);
    }
};

// A member's label as part of a picture's file name: '/' and the ASCII control characters,
// which no file name should hold, become '_'.
std::string fileNamePart(std::string label)
{
    for (char &c : label) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    }
    return label;
}

// The file being checked: its path as given, as its lines show it, and its name without the
// folder, which its pictures' names start with.
struct CheckedFile
{
    explicit CheckedFile(const std::string &path)
        : path(path)
        , shown(Cli::visibleText(path))
        , name(path.substr(path.rfind('/') + 1))
    {
    }

    const std::string &path;
    const std::string shown;
    const std::string name;
};

class Checker
{
public:
    explicit Checker(const Options &options)
        : m_options(options)
    {
    }

    // The file's lines and messages, and whether everything in it decoded.
    Report check(const std::string &path) const
    {
        Report report;
        const CheckedFile checked(path);
        const IconDecoder::ContainerFile file(path);
        const IconDecoder::IconContainer &container = file.container();
        if (!container.isValid()) {
            report.addFailure(checked.shown, container.failure());
            return report;
        }
        if (!m_options.all) {
            const std::unique_ptr<IconDecoder::MemberFile> member =
                container.open(container.mainMember());
            add(report, checked.shown,
                CellRanking::decodeForCell(member->icons(), CellRanking::cellPixels(1.0)), checked,
                checked.name);
            return report;
        }
        for (std::size_t i = 0; i < container.memberCount(); ++i)
            checkMember(report, container, i, checked);
        // The groups past the ones listed have no names read to label them by: one line for the
        // file says that they are there.
        if (container.membersCutOff() > 0)
            report.addFailure(checked.shown, container.cutOffReason());
        return report;
    }

private:
    // A line for every image of one member, FILE[G/N], or one line, FILE[G], when the member
    // fails as a whole. An icon file's one member has no label: FILE[N], or FILE.
    void checkMember(Report &report, const IconDecoder::IconContainer &container,
                     std::size_t member, const CheckedFile &checked) const
    {
        const std::string label = container.memberName(member).label();
        const std::string shownLabel = Cli::visibleText(label);
        const std::unique_ptr<IconDecoder::MemberFile> opened = container.open(member);
        const IconDecoder::IconFile &icons = opened->icons();
        if (!icons.isValid()) {
            report.addFailure(label.empty() ? checked.shown
                                            : checked.shown + '[' + shownLabel + ']',
                              icons.failure());
            return;
        }
        const std::string lineStart = checked.shown + '[' + (label.empty() ? "" : shownLabel + '/');
        const std::string pngStart =
            checked.name + '.' + (label.empty() ? "" : fileNamePart(label) + '.');
        for (std::size_t i = 0; i < icons.imageCount(); ++i) {
            const std::string index = std::to_string(i);
            add(report, lineStart + index + ']', icons.decodeImage(i), checked, pngStart + index);
        }
    }

    // The line of an image of the file checked, and its picture, named `pngName`, which never
    // replaces the file itself.
    void add(Report &report, const std::string &label, const Picture &decoded,
             const CheckedFile &checked, const std::string &pngName) const
    {
        report.addLine(label, description(decoded, m_options.hash));
        if (!decoded.isValid()) {
            report.allDecoded = false;
            return;
        }
        if (m_options.pngFolder.empty())
            return;
        const std::string pngPath = m_options.pngFolder + '/' + pngName + ".png";
        const std::string failure = PngFile::write(pixelView(decoded.image), pngPath,
                                                   PngFile::Existing::Replace, checked.path);
        if (failure.empty())
            return;
        report.errors +=
            Cli::errorLine(Program, "cannot write " + Cli::visibleText(pngPath) + ": " + failure);
        report.allDecoded = false;
    }

    const Options &m_options;
};

// Files are checked on several threads, their reports printed in the order given. Checking a
// small icon is mostly the kernel's opening and reading of it: four threads halve the time a
// long list takes, and more shorten it little for more CPU time. Pictures are written one file
// at a time, so that of two files with the same name the later one's picture is the one left,
// as the order given says.
unsigned checkingThreads(const Options &options)
{
    if (!options.pngFolder.empty())
        return 1;
    return std::min(Cli::availableProcessors(), 4u);
}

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
    Cli::forEachInOrder(
        options.files.size(), checkingThreads(options),
        [&](std::size_t i) { return checker.check(options.files[i]); },
        [&](std::size_t, const Report &report) {
            report.print();
            allDecoded &= report.allDecoded;
        });
    return allDecoded ? Cli::ExitSuccess : Cli::ExitFailure;
}
