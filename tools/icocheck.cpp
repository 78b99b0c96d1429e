// icocheck: runs the program's own icon loader on files and prints one line for each, so that
// icon files and the loader can be checked from the command line:
//
//     FILE: ok WIDTHxHEIGHT BPP bmp|png [rgba-sha256=HEX]
//     FILE: error CODE TEXT
//
// It starts no application object: the loader needs none, and many runs over many files should
// cost little more than the decoding itself.

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "frmicon/cellranking.h"
#include "pictureimage/pictureimage.h"
#include "tools/imagehash.h"
#include "tools/pngfile.h"

#include <QImage>
#include <QList>

#include <cstdio>
#include <optional>

namespace {

constexpr int ExitAllDecoded = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitBadUsage = 2;

constexpr char Usage[] = "usage: icocheck [--all] [--hash] [--png DIR] FILE...\n";

struct Options
{
    bool all = false;
    bool hash = false;
    QByteArray pngFolder; // empty: no pictures written
    QList<QByteArray> files;
};

// File names are bytes, taken as given; "--" ends the options.
std::optional<Options> parseArguments(int argc, char **argv)
{
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Only two dashes make an option, so "-" and "-x" are file names, and after "--" even
        // "--all" is one.
        if (optionsEnded || !argument.startsWith("--")) {
            options.files.append(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--all") {
            options.all = true;
        } else if (argument == "--hash") {
            options.hash = true;
        } else if (argument == "--png" && i + 1 < argc && argv[i + 1][0] != '\0') {
            // The next argument is the folder whatever it looks like, even "--all". A missing or
            // empty one falls through to the error below, because an empty pngFolder means that no
            // pictures are wanted.
            options.pngFolder = argv[++i];
        } else {
            std::fprintf(stderr, "icocheck: bad option %s\n", argv[i]);
            return std::nullopt;
        }
    }
    // Having no files counts as bad usage: main() answers it with the usage line and exit status
    // 2, as it does a bad option.
    if (options.files.isEmpty())
        return std::nullopt;
    return options;
}

QByteArray failureText(const Picture &failure)
{
    return "error " + QByteArray::number(failure.errorNumber()) + ' ' +
           QByteArray::fromStdString(failure.errorText);
}

QByteArray description(const Picture &decoded, bool withHash)
{
    if (!decoded.isValid())
        return failureText(decoded);
    // The size and the hash come from the converted picture, while depth and kind come from the
    // decoder's format, giving for instance "ok 32x32 8 bmp".
    const QImage image = toQImage(decoded.image);
    QByteArray text = "ok " + QByteArray::number(image.width()) + 'x' +
                      QByteArray::number(image.height()) + ' ' +
                      QByteArray::number(decoded.format.bitsPerPixel) +
                      (decoded.format.kind == ImageKind::Png ? " png" : " bmp");
    if (withHash)
        text += " rgba-sha256=" + rgbaSha256(image);
    return text;
}

void printLine(const QByteArray &name, const QByteArray &text)
{
    const QByteArray line = name + ": " + text + '\n';
    // The line is written by its length and not as a format, so a percent sign in a file name
    // stays plain text.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

class Checker
{
public:
    explicit Checker(const Options &options)
        : m_options(options)
    {
    }

    // Prints the file's lines; returns whether everything in them decoded.
    bool check(const QByteArray &path) const
    {
        FileSource source(path.toStdString());
        const IconDecoder::IconFile file(source);
        if (!file.isValid()) {
            printLine(path, failureText(file.failure()));
            return false;
        }
        // Pictures are named after the last part of the path: "a/x.ico" gives "x.ico.png". Without
        // a slash lastIndexOf() returns -1, and mid(0) keeps the whole name.
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (!m_options.all)
            return report(path, CellRanking::decodeForCell(file, CellRanking::cellPixels(1.0)),
                          name);
        bool allDecoded = true;
        for (std::size_t i = 0; i < file.imageCount(); ++i) {
            const QByteArray index = QByteArray::number(i);
            // Using &= keeps report() running after a failure, so later images still get their
            // lines. Image 1 of "a/x.ico" is labelled "a/x.ico[1]" and written as "x.ico.1.png".
            allDecoded &= report(path + '[' + index + ']', file.decodeImage(i), name + '.' + index);
        }
        return allDecoded;
    }

private:
    bool report(const QByteArray &label, const Picture &decoded, const QByteArray &pngName) const
    {
        // The line is printed before the PNG is tried, so a failed write shows on stderr and in
        // the return value while the line still says ok.
        printLine(label, description(decoded, m_options.hash));
        if (!decoded.isValid())
            return false;
        if (m_options.pngFolder.isEmpty())
            return true;
        const QByteArray pngPath = m_options.pngFolder + '/' + pngName + ".png";
        const QString failure = PngFile::write(toQImage(decoded.image), pngPath);
        if (failure.isEmpty())
            return true;
        std::fprintf(stderr, "icocheck: cannot write %s: %s\n", pngPath.constData(),
                     failure.toUtf8().constData());
        return false;
    }

    // Held by reference: the Options must outlive the Checker, as the ones in main() do.
    const Options &m_options;
};

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parseArguments(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return ExitBadUsage;
    }
    const Checker checker(*options);
    bool allDecoded = true;
    for (const QByteArray &file : options->files)
        allDecoded &= checker.check(file);
    // A file that fails does not stop the run, but one failure is enough for exit status 1.
    return allDecoded ? ExitAllDecoded : ExitSomeFailed;
}
