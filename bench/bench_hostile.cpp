// What files made to be costly cost: a cell's picture and every image decoded (what
// `icocheck --all` does, without printing), against a file of their image alone. The files are
// those that once held the window or icocheck: a 1 MB directory of 65,535 entries all pointing at
// one image, 65,535 small PNG entries, 65,535 PNG entries of 1024 x 1024 1-bit pixels (4 MiB each
// once decoded) and 7,652 of 1024 x 1024 16-bit pixels. Each entry has its own copy of the image
// at its own offset; the decoder shares nothing by content, so copies cost what distinct images
// would.

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "frmicon/cellpicture.h"
#include "tools/icowriter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct HostileFile
{
    QByteArray name;
    QByteArray content;
    QByteArray path;
};

// At the strongest compression: what a file made to be costly uses.
QByteArray pngStream(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", 0))
        qFatal("cannot encode a PNG");
    return png;
}

IcoWriter::Entry pngEntry(const QImage &image)
{
    IcoWriter::Entry entry;
    entry.image = image;
    entry.png = true;
    entry.pixels = pngStream(image); // written as it is: 1 or 16 bits, as the image has
    return entry;
}

QImage smallPicture()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgba(x * 16, y * 16, 128, (x + y) % 5 ? 255 : 0));
    }
    return image;
}

QImage oneBitPicture()
{
    QImage image(1024, 1024, QImage::Format_Mono);
    image.fill(0);
    return image;
}

// One opaque colour, 16-bit RGB: deflate's best ratio, about 1,000 to 1, as a file made to be
// costly has it.
QImage sixteenBitPicture()
{
    QImage image(1024, 1024, QImage::Format_RGBX64);
    image.fill(QColor::fromRgba64(0x1234, 0x5678, 0x9ABC, 0xFFFF));
    return image;
}

struct Kind
{
    const char *name;
    IcoWriter::Entry entry;
    int count;
    IcoWriter::Layout layout = IcoWriter::Layout::OwnData;
};

// Each hostile file, and beside it a file of its image alone: what it should cost.
QList<HostileFile> hostileFiles()
{
    IcoWriter::Entry mono;
    mono.image = QImage(16, 16, QImage::Format_ARGB32);
    mono.image.fill(qRgb(0, 0, 0));
    mono.bitsPerPixel = 1;
    const Kind kinds[] = {
        {"entries-one-image", mono, 65535, IcoWriter::Layout::SharedData},
        {"small-png", pngEntry(smallPicture()), 65535},
        {"png-1024-1bit", pngEntry(oneBitPicture()), 65535},
        {"png-1024-16bit", pngEntry(sixteenBitPicture()), 7652},
    };
    QList<HostileFile> files;
    for (const Kind &kind : kinds) {
        for (const int count : {1, kind.count}) {
            files.append({kind.name + ('-' + QByteArray::number(count)),
                          IcoWriter::writeRepeated(kind.entry, count, kind.layout),
                          {}});
        }
    }
    return files;
}

void cell(benchmark::State &state, const HostileFile &file)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPicture(file.path).errorCode);
}

void everyImage(benchmark::State &state, const HostileFile &file)
{
    qint64 decoded = 0;
    for (auto _ : state) {
        FileSource source(file.path.toStdString());
        const IconDecoder::IconFile icons(source);
        for (std::size_t i = 0; i < icons.imageCount(); ++i)
            decoded += icons.decodeImage(i).isValid();
    }
    state.counters["decoded"] =
        benchmark::Counter(double(decoded), benchmark::Counter::kAvgIterations);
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
    QList<HostileFile> files = hostileFiles();
    for (HostileFile &file : files) {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(file.name + ".ico"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.content) != file.content.size())
            qFatal("cannot write %s", qPrintable(path));
        file.path = QFile::encodeName(path);
        std::printf("%-24s %9.1f KiB\n", file.name.constData(), double(file.content.size()) / 1024);
    }

    for (const HostileFile &file : std::as_const(files)) {
        benchmark::RegisterBenchmark((file.name.toStdString() + "/cell").c_str(), cell, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((file.name.toStdString() + "/all").c_str(), everyImage, file)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
