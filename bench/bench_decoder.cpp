// How fast the cell's loader turns icon files into the images the cells show, against Qt's own
// icon reader and against merely reading the same files. Every iteration reads every file of a
// set from disk again, as every page does.
//
// Qt is given its best case: it is told the format and the index of the image the cell shows, so
// it never has to look at the others. The ratios are printed after the table.
//
// Then the bitmap decoder alone, on one image in memory, beside a memcpy of the pixels it gives:
// the floor of any decode.

#include "bench/artwork.h"
#include "decoder/dibdecoder.h"
#include "frmicon/cellpicture.h"
#include "icocheck/imagehash.h"
#include "pictureimage/pictureimage.h"
#include "tools/icowriter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    QList<Image> pictures;
    for (const QByteArray &path : set.paths)
        pictures.append(loadPicture(path).image);
    for (auto _ : state) {
        for (const Image &picture : pictures)
            benchmark::DoNotOptimize(rgbaSha256(pixelView(picture)));
    }
}

// One image as the bitmap decoder is handed it: an icon entry's DIB, or a BMP file's after its
// file header, with the pixel offset that header gives. The bytes lie in a plain buffer, as the
// loader reads a file's: from a QByteArray's, 24-bit rows decoded a third slower.
struct Bitmap
{
    QString name;
    int side = 0;
    std::vector<char> dib;
    Dib::Layout layout = Dib::Layout::IconImage;
    std::uint64_t pixelOffset = 0;
};

struct BitmapForm
{
    const char *name;
    int side;
    int bitsPerPixel;
    Dib::Layout layout;
    bool runLength = false;
};

// Icons at 32 x 32 with transparent edges in their masks, in every depth; then pictures of the
// sizes artwork and photos come in, whose pixels are plain.
constexpr BitmapForm BitmapForms[] = {
    {"icon-1bit-32", 32, 1, Dib::Layout::IconImage},
    {"icon-4bit-32", 32, 4, Dib::Layout::IconImage},
    {"icon-8bit-32", 32, 8, Dib::Layout::IconImage},
    {"icon-32bit-32", 32, 32, Dib::Layout::IconImage},
    {"icon-16bit-32", 32, 16, Dib::Layout::IconImage},
    {"icon-24bit-32", 32, 24, Dib::Layout::IconImage},
    {"icon-4bit-rle-32", 32, 4, Dib::Layout::IconImage, true},
    {"icon-8bit-rle-32", 32, 8, Dib::Layout::IconImage, true},
    {"bmp-8bit-512", 512, 8, Dib::Layout::Bitmap},
    {"bmp-24bit-512", 512, 24, Dib::Layout::Bitmap},
    {"bmp-24bit-1024", 1024, 24, Dib::Layout::Bitmap},
    {"bmp-32bit-512", 512, 32, Dib::Layout::Bitmap},
};

// The 32 x 32 icons set against each other: the pixels they give are the same.
constexpr const char *IconDepths[] = {"icon-1bit-32", "icon-4bit-32", "icon-8bit-32",
                                      "icon-32bit-32"};

Bitmap encodeBitmap(const BitmapForm &form)
{
    static const QList<QRgb> twoColours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    static const QList<QRgb> standard = IcoWriter::standardPalette16();
    static const QList<QRgb> table = colourTable256();
    QRandomGenerator random(42);
    IcoWriter::Entry entry;
    if (form.bitsPerPixel <= 8) {
        const QList<QRgb> &colours = form.bitsPerPixel == 1   ? twoColours
                                     : form.bitsPerPixel == 4 ? standard
                                                              : table;
        entry = dib(palettedPattern(random, form.side, colours), form.bitsPerPixel, colours);
    } else {
        entry = dib(argbPattern(random, form.side), form.bitsPerPixel);
    }
    entry.runLength = form.runLength;
    Bitmap bitmap{QLatin1String(form.name), form.side, {}, form.layout, 0};
    if (form.layout == Dib::Layout::IconImage) {
        const QByteArray image = IcoWriter::imageData(entry);
        bitmap.dib.assign(image.begin(), image.end());
        return bitmap;
    }
    constexpr int FileHeaderSize = 14;
    const QByteArray file = IcoWriter::bitmapFile(entry);
    bitmap.dib.assign(file.begin() + FileHeaderSize, file.end());
    bitmap.pixelOffset = qFromLittleEndian<quint32>(file.constData() + 10) - FileHeaderSize;
    return bitmap;
}

// What a cell's loader does with a bitmap once it has its bytes: check the header, decode.
void decodeBitmap(benchmark::State &state, const Bitmap &bitmap)
{
    const std::string_view dib(bitmap.dib.data(), bitmap.dib.size());
    for (auto _ : state) {
        const Checked<Dib::Header> header =
            Dib::readHeader(dib, dib.size(), bitmap.layout, bitmap.pixelOffset);
        if (!header) {
            state.SkipWithError(header.failure().errorText.c_str());
            return;
        }
        const Picture picture = Dib::decode(dib, *header);
        if (!picture.isValid()) {
            state.SkipWithError(picture.errorText.c_str());
            return;
        }
        benchmark::DoNotOptimize(picture.image.row(0));
    }
}

// The floor: the decoded pixels copied from one buffer to another.
void copyPixels(benchmark::State &state, int side)
{
    const std::size_t bytes = std::size_t(side) * std::size_t(side) * sizeof(Image::Pixel);
    const std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

QString memcpyName(int side)
{
    return QStringLiteral("memcpy-%1").arg(side);
}

// Keeps the rate of each run (its one counter: icons or images a second) while printing the usual
// table, for the ratios after it. With --benchmark_repetitions the ratios use the median of the
// repetitions.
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
            const auto rate = run.counters.begin();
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
        return rate(set + QLatin1Char('/') + QLatin1String(reader));
    }

    double rate(const QString &name) const
    {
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
        std::printf("  %-16s %6.2f\n", label, numerator / denominator);
    else
        std::printf("  %-16s    n/a\n", label);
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

    std::vector<Bitmap> bitmaps;
    for (const BitmapForm &form : BitmapForms)
        bitmaps.push_back(encodeBitmap(form));
    // One table: each memcpy row before the first bitmap of its size.
    QList<int> sides;
    const auto registerRow = [](const QString &name, auto run) {
        benchmark::RegisterBenchmark(name.toStdString().c_str(), [run](benchmark::State &state) {
            run(state);
            if (!state.error_occurred())
                state.counters["images/s"] =
                    benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
        });
    };
    for (const Bitmap &bitmap : bitmaps) {
        if (!sides.contains(bitmap.side)) {
            sides.append(bitmap.side);
            registerRow(memcpyName(bitmap.side),
                        [side = bitmap.side](benchmark::State &state) { copyPixels(state, side); });
        }
        registerRow(bitmap.name,
                    [&bitmap](benchmark::State &state) { decodeBitmap(state, bitmap); });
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

    std::printf("\nBitmaps in memory: the time of a decode over a memcpy of the pixels it gives\n");
    for (const Bitmap &bitmap : bitmaps) {
        printRatio(qPrintable(bitmap.name), reporter.rate(memcpyName(bitmap.side)),
                   reporter.rate(bitmap.name));
    }
    double fastest = 0;
    for (const char *icon : IconDepths)
        fastest = std::max(fastest, reporter.rate(QLatin1String(icon)));
    std::printf("32 x 32 icons: the time of a decode over the fastest of these depths\n");
    for (const char *icon : IconDepths)
        printRatio(icon, fastest, reporter.rate(QLatin1String(icon)));
    return 0;
}
