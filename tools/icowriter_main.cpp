// icowriter [--fill RRGGBB] OUT.ico ART...
// Builds one icon file from pixel-art drawings, one image per drawing, in the order given.

#include "tools/icowriter.h"
#include "tools/pixelart.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <optional>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void printError(const QString &message)
{
    std::fprintf(stderr, "icowriter: %s\n", message.toLocal8Bit().constData());
}

int usage()
{
    std::fputs("usage: icowriter [--fill RRGGBB] OUT.ico ART...\n", stderr);
    return ExitUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    std::optional<QRgb> fill;
    if (!args.isEmpty() && args.first() == QLatin1String("--fill")) {
        if (args.size() < 2)
            return usage();
        fill = PixelArt::parseColour(args[1].toLatin1());
        if (!fill) {
            printError(QStringLiteral("--fill takes RRGGBB, not \"%1\"").arg(args[1]));
            return ExitUsage;
        }
        // What is left is the output path and then the drawings: "--fill FF0000 a.ico b.art"
        // becomes "a.ico b.art".
        args.remove(0, 2);
    }
    // A leading '-' is refused so that a misspelt option ends in the usage line and does not
    // become the output's name.
    if (args.size() < 2 || args.first().startsWith(QLatin1Char('-')))
        return usage();

    QList<IcoWriter::Entry> entries;
    for (const QString &artPath : args.sliced(1)) {
        QFile artFile(artPath);
        if (!artFile.open(QIODevice::ReadOnly)) {
            printError(artPath + QStringLiteral(": ") + artFile.errorString());
            return ExitFailure;
        }
        const PixelArt::Result art = PixelArt::parse(artFile.readAll(), artPath, fill);
        // The first bad drawing ends the run before the output is opened. Its error already names
        // the file and line, so no path is put in front.
        if (!art.isValid()) {
            printError(art.error);
            return ExitFailure;
        }
        entries.append(art.entry);
    }

    // QSaveFile writes to a temporary file that commit() renames to the final name, so a failed
    // run leaves an existing icon as it was. The || chain stops at the first step that fails.
    QSaveFile out(args.first());
    if (!out.open(QIODevice::WriteOnly) || out.write(IcoWriter::write(entries)) < 0 ||
        !out.commit()) {
        printError(args.first() + QStringLiteral(": ") + out.errorString());
        return ExitFailure;
    }
    return 0;
}
