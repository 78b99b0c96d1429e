// What opening a system library in trovella-view costs: reading every image of its icon groups,
// and the window from the images read to its first frame painted. The library is made like Wine's
// shell32.dll, 184 icon groups of ten images each (a 256 x 256 PNG entry of artwork, and 48, 32
// and 16 pixels at 32, 8 and 4 bits); Wine's own shell32.dll and user32.dll are measured too
// where they are installed. Runs headless.

#include "bench/artwork.h"
#include "bench/widgetbenchmark.h"
#include "toolkit/toolkit.h"
#include "tools/icowriter.h"
#include "tools/programwriter.h"
#include "viewer/iconimages.h"
#include "viewer/viewerwindow.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

constexpr int LibraryGroups = 184;

// Showing a window asks nothing of the user.
class SilentToolkit final : public Toolkit
{
public:
    void messageBox(const QString &, MessageStyle, const QString &) override {}
    QString inputBox(const QString &, const QString &) override { return {}; }
    void showModal(QDialog &) override {}
    void beep() override {}
    QString programFolder() const override { return {}; }
    PrinterLookup printerLookup() override { return {}; }
};

const char *const WineLibraries[] = {
    "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll",
    "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/user32.dll",
};

ProgramWriter::Group iconGroup(int seed)
{
    const QImage picture = artwork(seed);
    ProgramWriter::Group group;
    group.id = quint16(1 + seed);
    IcoWriter::Entry large;
    large.image = picture;
    large.png = true;
    large.mask = false;
    group.entries << large;
    for (const int side : {48, 32, 16}) {
        for (const int bitsPerPixel : {32, 8, 4}) {
            IcoWriter::Entry entry;
            entry.image =
                picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            entry.bitsPerPixel = bitsPerPixel;
            group.entries << entry;
        }
    }
    return group;
}

QByteArray writeLibrary(const QTemporaryDir &folder)
{
    ProgramWriter::Program program;
    for (int seed = 0; seed < LibraryGroups; ++seed)
        program.groups << iconGroup(seed);
    const QString path = folder.filePath(QStringLiteral("library.dll"));
    QFile file(path);
    const QByteArray bytes = ProgramWriter::write(program);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the library");
    return QFile::encodeName(path);
}

// Every image read and decoded; the counters say how many, and the MiB their pixels hold.
void readImages(benchmark::State &state, const QByteArray &path)
{
    qsizetype images = 0;
    qint64 pixelBytes = 0;
    for (auto _ : state) {
        const IconImages read = IconImages::read(path);
        images = read.imageCount();
        pixelBytes = 0;
        for (const IconSection &section : read.sections()) {
            for (const IconImage &image : section.images)
                pixelBytes += image.image.sizeInBytes();
        }
    }
    state.counters["images"] = double(images);
    state.counters["MiB"] = double(pixelBytes) / (1024 * 1024);
}

// The window as the session fills it once the file is read: the images handed over, the window
// fitted to them and its first frame painted.
void showWindow(benchmark::State &state, const QByteArray &path)
{
    SilentToolkit toolkit;
    for (auto _ : state) {
        state.PauseTiming();
        IconImages images = IconImages::read(path);
        state.ResumeTiming();
        ViewerWindow window(toolkit, path);
        window.showImages(std::move(images));
        window.show();
        benchmark::DoNotOptimize(window.grab());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const WidgetBenchmarkApplication app(argc, argv);
    if (!app.argumentsUnderstood())
        return 2;

    const QTemporaryDir folder;
    QList<std::pair<QByteArray, QByteArray>> files{{"library-184-groups", writeLibrary(folder)}};
    for (const char *library : WineLibraries) {
        if (QFile::exists(QString::fromLatin1(library)))
            files.append({QByteArray(library).mid(QByteArray(library).lastIndexOf('/') + 1),
                          QByteArray(library)});
    }
    for (const auto &[name, path] : files) {
        benchmark::RegisterBenchmark(QByteArray(name + "/read").constData(),
                                     [path](benchmark::State &state) { readImages(state, path); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(QByteArray(name + "/window").constData(),
                                     [path](benchmark::State &state) { showWindow(state, path); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
