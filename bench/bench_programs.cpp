// The shipped programs as a file manager and a script run them, one process an icon: CPU time of
// trovella-thumbnailer against gdk-pixbuf-thumbnailer's on the same icons, and what a run costs
// that fails at once, or that checks one small icon, beside /bin/true's. Then icocheck over ten
// times as many small icons in one process, against Qt's own icon reader in one process: the
// time from start to end, and the CPU time.
//
//     bench_programs [ICONS]     200 icons a set by default
//
// Each set is run three times, each icon by both programs in turn, and the least total of the
// three counts, so that what other work the machine does weighs least.

#include "bench/artwork.h"
#include "bench/childprocess.h"
#include "tools/icowriter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Rounds = 3;

// A command for one input: "IN" and "OUT" stand for the input and a fresh output path.
Command filledIn(Command command, const QByteArray &input, const QByteArray &output)
{
    for (QByteArray &word : command) {
        if (word == "IN")
            word = input;
        else if (word == "OUT")
            word = output;
    }
    return command;
}

// The least, over the rounds, of each command's total CPU seconds over all inputs; `inputs[c]`
// holds command c's inputs, and the commands take their turns icon by icon.
std::vector<double> leastTotals(const std::vector<Command> &commands,
                                const std::vector<QList<QByteArray>> &inputs,
                                const QByteArray &outputFolder)
{
    std::vector<double> least(commands.size(), 1e300);
    for (int round = 0; round < Rounds; ++round) {
        std::vector<double> totals(commands.size(), 0.0);
        for (qsizetype i = 0; i < inputs.front().size(); ++i) {
            for (size_t c = 0; c < commands.size(); ++c) {
                const QByteArray output = outputFolder + "/out" + QByteArray::number(c) + ".png";
                QFile::remove(QString::fromLocal8Bit(output)); // every run writes a new file
                totals[c] += runCost(filledIn(commands[c], inputs[c][i], output)).cpu;
            }
        }
        for (size_t c = 0; c < commands.size(); ++c)
            least[c] = std::min(least[c], totals[c]);
    }
    return least;
}

IcoWriter::Entry entry(const QImage &image, int bitsPerPixel, bool png = false)
{
    IcoWriter::Entry entry;
    entry.image = image;
    entry.bitsPerPixel = bitsPerPixel;
    entry.png = png;
    return entry;
}

// Small icons as older programs ship them: 16, 32 and 48 pixels at 32 bits, and 32 at 8 bits.
QList<QByteArray> bitmapIcons(const QByteArray &folder, int count)
{
    QList<QByteArray> paths;
    for (int i = 0; i < count; ++i) {
        const QImage art = artwork(i);
        const auto scaled = [&](int side) {
            return art.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        const QByteArray icon = IcoWriter::write({entry(scaled(16), 32), entry(scaled(32), 8),
                                                  entry(scaled(32), 32), entry(scaled(48), 32)});
        paths.append(writeFile(folder + "/bitmap" + QByteArray::number(i) + ".ico", icon));
    }
    return paths;
}

// Icons of one 256-pixel PNG entry, and the same PNG streams as files of their own.
std::pair<QList<QByteArray>, QList<QByteArray>> pngIcons(const QByteArray &folder, int count)
{
    QList<QByteArray> icons;
    QList<QByteArray> pngs;
    for (int i = 0; i < count; ++i) {
        const IcoWriter::Entry png = entry(artwork(i), 32, true);
        const QByteArray name = folder + "/png" + QByteArray::number(i);
        icons.append(writeFile(name + ".ico", IcoWriter::write({png})));
        pngs.append(writeFile(name + ".png", IcoWriter::imageData(png)));
    }
    return {icons, pngs};
}

void printRatio(const char *what, double ours, double theirs, double goal)
{
    std::printf("  %-46s %7.2f ms  %7.2f ms  %5.2f  (goal <= %.1f)\n", what, ours * 1e3,
                theirs * 1e3, ours / theirs, goal);
}

void printRunCost(const char *what, double seconds, double baseline)
{
    std::printf("  %-46s %7.2f ms  %7.2f ms  %+5.2f ms\n", what, seconds * 1e3, baseline * 1e3,
                (seconds - baseline) * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    if (count < 1) {
        std::fputs("usage: bench_programs [ICONS]\n", stderr);
        return 2;
    }
    const QByteArray gdkPixbuf =
        QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer")).toLocal8Bit();
    if (gdkPixbuf.isEmpty()) {
        std::fputs("bench_programs: gdk-pixbuf-thumbnailer is missing (Debian package "
                   "libgdk-pixbuf2.0-bin)\n",
                   stderr);
        return 1;
    }
    const QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path());
    const QList<QByteArray> bitmaps = bitmapIcons(root, count);
    const auto [pngIconFiles, pngFiles] = pngIcons(root, count);
    const QByteArray missing = root + "/missing.ico";

    std::printf("CPU time of %d runs, one process an icon, least of %d rounds; ratios are ours "
                "over theirs, lower is better\n",
                count, Rounds);
    std::printf("  %-46s %10s  %10s  %5s\n", "", "ours", "gdk-pixbuf", "ratio");
    for (const int size : {128, 256}) {
        const QByteArray side = QByteArray::number(size);
        const std::vector<double> totals = leastTotals(
            {{THUMBNAILER, "-s", side, "IN", "OUT"}, {gdkPixbuf, "-s", side, "IN", "OUT"}},
            {bitmaps, bitmaps}, root);
        printRatio(QByteArray("small bitmap icons, -s " + side).constData(), totals[0], totals[1],
                   0.5);
    }
    const std::vector<double> png = leastTotals(
        {{THUMBNAILER, "-s", "256", "IN", "OUT"}, {gdkPixbuf, "-s", "256", "IN", "OUT"}},
        {pngIconFiles, pngFiles}, root);
    printRatio("256 px PNG entries (theirs: as .png), -s 256", png[0], png[1], 0.7);

    std::printf("\nCPU time of one run, against /bin/true's (goal: the difference <= 3 ms)\n");
    std::printf("  %-46s %10s  %10s  %8s\n", "", "ours", "/bin/true", "more");
    const QList<QByteArray> missingFiles(count, missing);
    const QList<QByteArray> smallIcons = bitmaps.first(std::min<qsizetype>(count, bitmaps.size()));
    const std::vector<double> runs =
        leastTotals({{THUMBNAILER, "-s", "128", "IN", "OUT"},
                     {ICOCHECK, "IN"},
                     {ICOCHECK, "IN"},
                     {"/bin/true"}},
                    {missingFiles, missingFiles, smallIcons, missingFiles}, root);
    printRunCost("trovella-thumbnailer, a missing file", runs[0] / count, runs[3] / count);
    printRunCost("icocheck, a missing file", runs[1] / count, runs[3] / count);
    printRunCost("icocheck, a small icon", runs[2] / count, runs[3] / count);

    const QList<QByteArray> manyIcons = bitmapIcons(root, 10 * count);
    RunCost icocheck{1e300, 1e300};
    RunCost qtReader{1e300, 1e300};
    const auto keepLeast = [](RunCost &least, const RunCost &run) {
        least = {std::min(least.cpu, run.cpu), std::min(least.elapsed, run.elapsed)};
    };
    for (int round = 0; round < Rounds; ++round) {
        keepLeast(icocheck, runCost(Command{ICOCHECK} + manyIcons));
        keepLeast(qtReader, runCost(Command{QT_ICON_READER} + manyIcons));
    }
    std::printf("\nOne process over %lld small icons, least of %d rounds; the ratio is Qt's over "
                "ours, higher is better\n",
                static_cast<long long>(manyIcons.size()), Rounds);
    std::printf("  %-46s %10s  %10s  %5s\n", "", "icocheck", "Qt reader", "ratio");
    std::printf("  %-46s %7.2f ms  %7.2f ms  %5.2f  (goal >= 3)\n", "start to end, one line each",
                icocheck.elapsed * 1e3, qtReader.elapsed * 1e3,
                qtReader.elapsed / icocheck.elapsed);
    std::printf("  %-46s %7.2f ms  %7.2f ms  %5.2f\n", "CPU time", icocheck.cpu * 1e3,
                qtReader.cpu * 1e3, qtReader.cpu / icocheck.cpu);
    return 0;
}
