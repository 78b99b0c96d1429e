// trovella-thumbnailer: makes a file manager's thumbnail of an icon file with Trovella's own
// decoder, as a freedesktop thumbnailer:
//
//     trovella-thumbnailer -s SIZE INPUT OUTPUT
//
// INPUT is a path or a file: URI. OUTPUT becomes a PNG of at most SIZE x SIZE pixels. On any
// failure the exit status is 1 (2 for bad usage), one line on stderr says why and no OUTPUT is
// written. It starts no application object and needs no display.

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "pictureimage/pictureimage.h"
#include "tools/pngfile.h"
#include "tools/thumbnailer/inputpath.h"
#include "tools/thumbnailer/thumbnail.h"

#include <cstdio>
#include <optional>

namespace {

constexpr int ExitWritten = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadUsage = 2;

constexpr char Usage[] = "usage: trovella-thumbnailer -s SIZE INPUT OUTPUT\n";

struct Options
{
    int size = 0;
    QByteArray input;
    QByteArray output;
};

std::optional<Options> parseArguments(int argc, char **argv)
{
    if (argc != 5 || qstrcmp(argv[1], "-s") != 0)
        return std::nullopt;
    Options options;
    bool isNumber = false;
    options.size = QByteArray(argv[2]).toInt(&isNumber);
    options.input = argv[3];
    options.output = argv[4];
    if (!isNumber || options.size < 1 || options.input.isEmpty() || options.output.isEmpty())
        return std::nullopt;
    return options;
}

// A file name on one line of the message, whatever bytes it holds.
QByteArray printable(QByteArray name)
{
    for (char &c : name) {
        if (uchar(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return name;
}

int fail(const QByteArray &name, const QString &reason)
{
    std::fprintf(stderr, "trovella-thumbnailer: %s: %s\n", printable(name).constData(),
                 reason.toUtf8().constData());
    return ExitFailed;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parseArguments(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return ExitBadUsage;
    }
    const Checked<QByteArray> path = Thumbnail::inputPath(options->input);
    if (!path)
        return fail(options->input, errorText(path.failure()));
    FileSource source(path->toStdString());
    const IconDecoder::IconFile file(source);
    const Picture picture = Thumbnail::render(file, options->size);
    if (!picture.isValid()) {
        return fail(
            options->input,
            QStringLiteral("error %1 %2").arg(picture.errorNumber()).arg(errorText(picture)));
    }
    const QString writeFailure =
        PngFile::write(toQImage(picture.image), options->output, PngFile::Existing::WriteInPlace);
    if (!writeFailure.isEmpty())
        return fail(options->output, QStringLiteral("cannot write: ") + writeFailure);
    return ExitWritten;
}
