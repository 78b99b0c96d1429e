// How fast the cell's loader turns icon files into the images the cells show, against Qt's own
// icon reader and against merely reading the same files. Every iteration reads every file of a
// set from disk again, as every page does.
//
// Qt is given its best case: it is told the format and the index of the image the cell shows, so
// it never has to look at the others. The ratios are printed after the table.

#include "bench/artwork.h"
#include "frmicon/cellpicture.h"
#include "pictureimage/pictureimage.h"
#include "tools/icowriter.h"
#include "tools/imagehash.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FilesPerSet = 200;

struct IconSet
{
    QString name;
    QList<QByteArray> paths;
    QList<QString> qtPaths;
    int shownImage = 0; // the entry a cell shows at device pixel ratio 1: what Qt is asked for
    qint64 bytes = 0;
};

QImage argbPattern(QRandomGenerator &random, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    const QRgb base = random.generate() | 0xFF000000;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int alpha = (x + y) < side / 4 ? 0 : 255 * (x + 1) / side;
            image.setPixel(x, y,
                           qRgba(qRed(base) ^ (x * 8), qGreen(base) ^ (y * 8),
                                 qBlue(base) ^ ((x * y) & 0xFF), alpha));
        }
    }
    return image;
}

// Colours from a fixed table, so the image fits the depth's palette.
QImage palettedPattern(QRandomGenerator &random, int side, const QList<QRgb> &colours)
{
    QImage image(side, side, QImage::Format_ARGB32);
    const int shift = int(random.bounded(colours.size()));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool transparent = x < 2 || y < 2;
            image.setPixel(x, y,
                           transparent ? qRgba(0, 0, 0, 0)
                                       : colours[(x * 7 + y * 3 + shift) % colours.size()]);
        }
    }
    return image;
}

QList<QRgb> colourTable256()
{
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(qRgb(i, (i * 37) & 0xFF, (i * 91) & 0xFF));
    return colours;
}

IcoWriter::Entry dib(const QImage &image, int bitsPerPixel, const QList<QRgb> &palette = {})
{
    IcoWriter::Entry entry;
    entry.image = image;
    entry.bitsPerPixel = bitsPerPixel;
    entry.palette = palette;
    return entry;
}

// (a) one 32 x 32 32-bit image a file.
QList<IcoWriter::Entry> singleImage(QRandomGenerator &random, int)
{
    return {dib(argbPattern(random, 32), 32)};
}

// (b) what icons of today hold: 16, 32 and 48 as DIBs and 256 as PNG.
QList<IcoWriter::Entry> modernIcon(QRandomGenerator &random, int)
{
    IcoWriter::Entry large = dib(argbPattern(random, 256), 32);
    large.png = true;
    return {dib(argbPattern(random, 16), 32), dib(argbPattern(random, 32), 32),
            dib(argbPattern(random, 48), 32), large};
}

// (c) old icons: 16 and 32 at 4 bits in half the files, at 8 bits in the other half.
QList<IcoWriter::Entry> palettedIcon(QRandomGenerator &random, int index)
{
    static const QList<QRgb> standard = IcoWriter::standardPalette16();
    static const QList<QRgb> table = colourTable256();
    const int depth = index % 2 == 0 ? 4 : 8;
    const QList<QRgb> &colours = depth == 4 ? standard : table;
    return {dib(palettedPattern(random, 16, colours), depth, colours),
            dib(palettedPattern(random, 32, colours), depth, colours)};
}

// (d) the large image alone, as a PNG entry: what a cell scales down on an ordinary screen.
QList<IcoWriter::Entry> pngArtwork(QRandomGenerator &, int index)
{
    IcoWriter::Entry large = dib(artwork(index), 32);
    large.png = true;
    return {large};
}

IconSet writeSet(const QDir &folder, const QString &name, int shownImage,
                 QList<IcoWriter::Entry> (*makeIcon)(QRandomGenerator &, int))
{
    QRandomGenerator random(42);
    IconSet set{name, {}, {}, shownImage, 0};
    for (int i = 0; i < FilesPerSet; ++i) {
        const QString path =
            folder.filePath(QStringLiteral("%1-%2.ico").arg(name).arg(i, 3, 10, QLatin1Char('0')));
        const QByteArray icon = IcoWriter::write(makeIcon(random, i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(icon) != icon.size())
            qFatal("cannot write %s", qPrintable(path));
        set.bytes += icon.size();
        set.paths.append(QFile::encodeName(path));
        set.qtPaths.append(path);
    }
    return set;
}

void ours(benchmark::State &state, const IconSet &set)
{
    for (auto _ : state) {
        for (const QByteArray &path : set.paths) {
            const Picture picture = loadPicture(path);
            if (!picture.isValid()) {
                state.SkipWithError(qPrintable(QString::fromUtf8(path) + QStringLiteral(": ") +
                                               errorText(picture)));
                return;
            }
            benchmark::DoNotOptimize(picture.image.row(0));
        }
    }
}

void qt(benchmark::State &state, const IconSet &set)
{
    for (auto _ : state) {
        for (const QString &path : set.qtPaths) {
            QImageReader reader(path, "ico");
            reader.jumpToImage(set.shownImage);
            const QImage image = reader.read();
            if (image.isNull()) {
                state.SkipWithError(qPrintable(path + QStringLiteral(": ") + reader.errorString()));
                return;
            }
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}

// The floor: open, look, read whole, close.
void bareRead(benchmark::State &state, const IconSet &set)
{
    QByteArray buffer;
    for (auto _ : state) {
        for (const QByteArray &path : set.paths) {
            const int fd = open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat info;
            if (fd < 0 || fstat(fd, &info) != 0) {
                state.SkipWithError(path.constData());
                return;
            }
            buffer.resize(info.st_size);
            benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
            close(fd);
        }
    }
}

// What icocheck --hash adds to each icon: the SHA-256 of the picture a cell shows, decoded once
// beforehand.
void hash(benchmark::State &state, const IconSet &set)
{
    QList<QImage> pictures;
    for (const QByteArray &path : set.paths)
        pictures.append(toQImage(loadPicture(path).image));
    for (auto _ : state) {
        for (const QImage &picture : pictures)
            benchmark::DoNotOptimize(rgbaSha256(picture).constData());
    }
}

// Keeps the icons-per-second figures while printing the usual table, for the ratios after it.
// With --benchmark_repetitions the ratios use the median of the repetitions.
class RateCollector : public benchmark::ConsoleReporter
{
public:
    // Colour only on a terminal, as the library's own reporter does by default.
    RateCollector()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto rate = run.counters.find("icons/s");
            if (rate == run.counters.end()) // a run that failed has no rate
                continue;
            const QString name = QString::fromStdString(run.run_name.function_name);
            if (run.run_type == Run::RT_Iteration)
                m_rates[name].append(rate->second.value);
            else if (run.aggregate_name == "median")
                m_medians[name] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double rate(const QString &set, const char *reader) const
    {
        const QString name = set + QLatin1Char('/') + QLatin1String(reader);
        if (m_medians.contains(name))
            return m_medians[name];
        QList<double> rates = m_rates.value(name);
        if (rates.isEmpty())
            return 0.0;
        std::sort(rates.begin(), rates.end());
        return rates[rates.size() / 2];
    }

private:
    QMap<QString, QList<double>> m_rates; // each repetition
    QMap<QString, double> m_medians;      // when only the aggregates are reported
};

void printRatio(const char *label, double numerator, double denominator)
{
    if (numerator > 0 && denominator > 0)
        std::printf("  %-10s %6.2f\n", label, numerator / denominator);
    else
        std::printf("  %-10s    n/a\n", label);
}

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("cannot make a temporary folder");
    const QDir dir(folder.path());
    const QList<IconSet> sets = {
        writeSet(dir, QStringLiteral("a-32x32-32bit"), 0, singleImage),
        writeSet(dir, QStringLiteral("b-16-32-48-bmp-256-png"), 1, modernIcon),
        writeSet(dir, QStringLiteral("c-4-and-8-bit"), 1, palettedIcon),
        writeSet(dir, QStringLiteral("d-256-png-artwork"), 0, pngArtwork),
    };

    using Reader = void (*)(benchmark::State &, const IconSet &);
    const std::pair<const char *, Reader> readers[] = {
        {"ours", ours}, {"qt", qt}, {"bare", bareRead}, {"hash", hash}};
    for (const IconSet &set : sets) {
        for (const auto &[readerName, reader] : readers) {
            const std::string name = set.name.toStdString() + '/' + readerName;
            benchmark::RegisterBenchmark(name.c_str(), [&set, reader](benchmark::State &state) {
                reader(state, set);
                if (!state.error_occurred())
                    state.counters["icons/s"] = benchmark::Counter(
                        double(set.paths.size()), benchmark::Counter::kIsIterationInvariantRate);
            })->Unit(benchmark::kMillisecond);
        }
    }

    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf(
        "\nSpeed ratios, icons per second of the first over the second (above 1: the first\n"
        "is faster): ours against Qt's reader, against a bare read, and against hashing\n"
        "the cell's picture\n");
    for (const IconSet &set : sets) {
        std::printf("%s (%lld bytes a file)\n", qPrintable(set.name),
                    static_cast<long long>(set.bytes / set.paths.size()));
        printRatio("ours/qt", reporter.rate(set.name, "ours"), reporter.rate(set.name, "qt"));
        printRatio("ours/bare", reporter.rate(set.name, "ours"), reporter.rate(set.name, "bare"));
        printRatio("ours/hash", reporter.rate(set.name, "ours"), reporter.rate(set.name, "hash"));
    }
    return 0;
}
