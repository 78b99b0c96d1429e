// What opening a system library in trovella-view costs: reading every image of its icon groups,
// and the window from the images read to its first frame painted. The library is made like Wine's
// shell32.dll, 184 icon groups of ten images each (a 256 x 256 PNG entry of artwork, and 48, 32
// and 16 pixels at 32, 8 and 4 bits); Wine's own shell32.dll and user32.dll are measured too
// where they are installed.
//
// And what many large files cost the process: 500 files of 16 images of 1024 x 1024 pixels each
// (64 MiB decoded, as much as one file may decode to), opened at once as a command line opens
// them, then shown one after another. The counters are the peak resident memory, the time to
// show a file, and the longest the window went without handling its events. Runs headless.

#include "bench/artwork.h"
#include "bench/childprocess.h"
#include "bench/residentmemory.h"
#include "bench/widgetbenchmark.h"
#include "toolkit/toolkit.h"
#include "tools/icowriter.h"
#include "tools/programwriter.h"
#include "viewer/iconimages.h"
#include "viewer/openfilelist.h"
#include "viewer/viewerwindow.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int LibraryGroups = 184;
constexpr int LargeFiles = 500;
constexpr int LargeImages = 16;
constexpr int LargeSide = 1024;
// Files shown one after another: the budget holds four, so the first ones give way several times.
constexpr int FilesShown = 24;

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

// One large file, linked under LargeFiles names: each name is a file of its own to the viewer.
QByteArrayList writeLargeFiles(const QTemporaryDir &folder)
{
    QList<IcoWriter::Entry> entries;
    for (int image = 0; image < LargeImages; ++image) {
        IcoWriter::Entry entry;
        entry.image = artwork(image).scaled(LargeSide, LargeSide);
        entry.png = true;
        entry.mask = false;
        entries << entry;
    }
    const QByteArray first = folder.filePath(QStringLiteral("large0.ico")).toUtf8();
    writeFile(first, IcoWriter::write(entries));
    QByteArrayList paths{first};
    for (int file = 1; file < LargeFiles; ++file) {
        paths << folder.filePath(QStringLiteral("large%1.ico").arg(file)).toUtf8();
        if (::link(first.constData(), paths.constLast().constData()) != 0)
            qFatal("cannot link the large files");
    }
    return paths;
}

// Waits until the window shows the file it reads.
void waitUntilShown(ViewerWindow &window)
{
    QEventLoop shown;
    QObject::connect(&window, &ViewerWindow::fileShown, &shown, &QEventLoop::quit);
    shown.exec();
}

void manyLargeFiles(benchmark::State &state, const QByteArrayList &paths)
{
    SilentToolkit toolkit;
    long peakKiB = 0;
    qint64 longestStall = 0;
    qint64 heldBytes = 0;
    qint64 firstShown = 0;
    qint64 showingOthers = 0;
    for (auto _ : state) {
        ViewerWindow window(toolkit);
        // A clock that ticks while the window handles its events: a gap between ticks is a
        // time the window did not answer.
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
            peakKiB = std::max(peakKiB, residentKiB());
        });
        QElapsedTimer clock;
        clock.start();
        window.show();
        window.open(paths);
        sinceTick.start();
        tick.start();
        waitUntilShown(window);
        firstShown = clock.restart();
        QAction *next = window.findChild<QAction *>(QStringLiteral("nextFile"));
        for (int file = 1; file < FilesShown; ++file) {
            next->trigger();
            waitUntilShown(window);
            benchmark::DoNotOptimize(window.grab());
            peakKiB = std::max(peakKiB, residentKiB());
        }
        showingOthers = clock.elapsed();
        heldBytes = window.files().budget().bytesHeld();
    }
    state.counters["files_open"] = double(paths.size());
    state.counters["peak_RSS_MB"] = double(peakKiB) / 1024;
    state.counters["held_MiB"] = double(heldBytes) / (1024 * 1024);
    state.counters["longest_stall_ms"] = double(longestStall);
    state.counters["first_shown_ms"] = double(firstShown);
    state.counters["next_file_ms"] = double(showingOthers) / (FilesShown - 1);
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

// The window as it fills once the file is read: the images handed over, the window fitted to
// them and its first frame painted.
void showWindow(benchmark::State &state, const QByteArray &path)
{
    SilentToolkit toolkit;
    for (auto _ : state) {
        state.PauseTiming();
        const IconImages images = IconImages::read(path);
        state.ResumeTiming();
        ViewerWindow window(toolkit, [&images](const QByteArray &) { return images; });
        QEventLoop shown;
        QObject::connect(&window, &ViewerWindow::fileShown, &shown, &QEventLoop::quit);
        window.open({path});
        shown.exec();
        window.show();
        benchmark::DoNotOptimize(window.grab());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The files the windows open are recent files of a config folder of the benchmark's own,
    // not of the user's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const WidgetBenchmarkApplication app(argc, argv);
    if (!app.argumentsUnderstood())
        return 2;

    const QTemporaryDir folder;
    // First, while the process holds nothing else.
    const QByteArrayList largeFiles = writeLargeFiles(folder);
    benchmark::RegisterBenchmark(
        "many-large-files/500",
        [largeFiles](benchmark::State &state) { manyLargeFiles(state, largeFiles); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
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
