// What the main window costs beyond decoding: showing a page of 56 icons, painting included,
// against decoding the same files alone (small icons, and 256 x 256 PNG-entry artwork), loading a
// folder of 100,000 icon files against a bare readdir and sort, the memory that paging back and
// forth leaves behind, and how long the window goes without handling its events while a slow
// disk answers and a slow folder is listed. Runs headless.

#include "bench/artwork.h"
#include "bench/residentmemory.h"
#include "bench/widgetbenchmark.h"
#include "decoder/bytesource.h"
#include "frmicon/cellpicture.h"
#include "frmicon/frmicon.h"
#include "toolkit/toolkit.h"
#include "tools/icowriter.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

namespace {
// The folder whose listings take half a second, as on a slow network share; none when empty.
QByteArray slowListing;
} // namespace

// Every folder the windows list, in the chooser and for the main window's file list, is opened
// with opendir(): this one, which is slow for the folder named.
extern "C" DIR *opendir(const char *folder)
{
    using Opendir = DIR *(*)(const char *);
    static const auto systemOpendir = reinterpret_cast<Opendir>(dlsym(RTLD_NEXT, "opendir"));
    if (!slowListing.isEmpty() && slowListing == folder)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return systemOpendir(folder);
}

namespace {

constexpr int LargeFolderFiles = 100'000;

// Answers the folder chooser with one folder and takes every message silently.
class ChoosingToolkit final : public Toolkit
{
public:
    explicit ChoosingToolkit(QString folder)
        : m_folder(std::move(folder))
    {
    }

    void messageBox(const QString &, MessageStyle, const QString &) override {}
    QString inputBox(const QString &, const QString &) override { return {}; }
    void showModal(QDialog &dialog) override
    {
        // Like a user, opens the folder once and later finds it open; "OK" waits for the
        // listing, as the user would, and hides the chooser once the files are listed.
        QObject *folders = dialog.findChild<QObject *>(QStringLiteral("FLEDir"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("CMDOK"));
        if (folders->property("path").toString() != m_folder)
            folders->setProperty("path", m_folder);
        dialog.setVisible(true);
        while (!ok->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ok->click();
        while (dialog.isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void beep() override {}
    QString programFolder() const override { return QCoreApplication::applicationDirPath(); }
    PrinterLookup printerLookup() override { return {}; }

private:
    QString m_folder;
};

// Icon files on a disk that takes half a second to answer each read, as a network or FUSE file
// system may.
class SlowDiskSource final : public ByteSource
{
public:
    explicit SlowDiskSource(const QByteArray &path)
        : m_file(path.toStdString())
    {
    }

    std::uint64_t size() const override { return m_file.size(); }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return m_file.read(offset, count);
    }

private:
    FileSource m_file;
};

// Chooses the window's menu item and handles events until the command has ended.
void runCommand(FrmIcon &window, const char *item)
{
    QEventLoop untilEnded;
    QObject::connect(&window, &FrmIcon::commandEnded, &untilEnded, &QEventLoop::quit);
    window.findChild<QAction *>(QLatin1String(item))->trigger();
    if (window.isRunningCommand())
        untilEnded.exec();
}

// Shows the page and handles events until it is shown whole.
void showPage(FrmIcon &window, int page)
{
    QEventLoop untilShown;
    bool shown = false;
    window.DisplayPage(page, [&] {
        shown = true;
        untilShown.quit();
    });
    if (!shown)
        untilShown.exec();
}

// The longest time the window's thread went without handling a timer that wants it every
// few milliseconds.
class EventGaps : public QObject
{
public:
    EventGaps()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        connect(&m_ticks, &QTimer::timeout, this,
                [this] { longestMs = std::max(longestMs, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_ticks.start(2);
    }

    qint64 longestMs = 0;

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
};

// The longest time between two paintings of a widget.
class FrameGaps : public QObject
{
public:
    explicit FrameGaps(QWidget &widget)
    {
        widget.installEventFilter(this);
        m_sinceFrame.start();
    }

    int frames = 0;
    qint64 longestMs = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++frames;
            longestMs = std::max(longestMs, m_sinceFrame.restart());
        }
        return false;
    }

private:
    QElapsedTimer m_sinceFrame;
};

QImage pattern(int seed)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgba(x * 8 ^ seed, y * 8, (x * y + seed) & 0xFF, 64 + x * 6));
    }
    return image;
}

QByteArray icon(int seed)
{
    IcoWriter::Entry small;
    small.image = pattern(seed).scaled(16, 16);
    IcoWriter::Entry normal;
    normal.image = pattern(seed);
    return IcoWriter::write({small, normal});
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Two pages of distinct icons.
QStringList writePages(const QDir &folder)
{
    QStringList paths;
    for (int i = 0; i < 2 * IconsPerPage; ++i) {
        paths.append(folder.filePath(QStringLiteral("icon%1.ico").arg(i)));
        writeFile(paths.last(), icon(i));
    }
    return paths;
}

// One page of icons whose only image is a 256 x 256 PNG entry, which every cell scales down.
QStringList writePngPage(const QDir &folder)
{
    QStringList paths;
    for (int i = 0; i < IconsPerPage; ++i) {
        IcoWriter::Entry large;
        large.image = artwork(i);
        large.png = true;
        paths.append(folder.filePath(QStringLiteral("art%1.ico").arg(i)));
        writeFile(paths.last(), IcoWriter::write({large}));
    }
    return paths;
}

// A few icons under 100,000 names: hard links cost no space and are regular files. A file
// system allows only so many links to one file, hence a new original every LinksPerFile names.
void writeLargeFolder(const QDir &folder)
{
    constexpr int LinksPerFile = 50'000;
    QByteArray original;
    for (int i = 0; i < LargeFolderFiles; ++i) {
        const QString path = folder.filePath(QStringLiteral("icon%1.ico").arg(i));
        if (i % LinksPerFile == 0) {
            writeFile(path, icon(i));
            original = QFile::encodeName(path);
        } else if (link(original.constData(), QFile::encodeName(path).constData()) != 0) {
            qFatal("cannot link %s", qPrintable(path));
        }
    }
}

struct Folders
{
    QTemporaryDir pages;
    QStringList pagePaths;
    QTemporaryDir slowPage;
    QTemporaryDir pngPage;
    QStringList pngPagePaths;
    QTemporaryDir large;
};

// Shows page 1 of the folder and paints the window, as the screen would see it.
void displayPage(benchmark::State &state, const QString &folder)
{
    ChoosingToolkit toolkit(folder);
    FrmIcon window(toolkit);
    runCommand(window, "MNUView");
    window.show();
    for (auto _ : state) {
        showPage(window, 1);
        window.repaint();
    }
    state.counters["icons/s"] =
        benchmark::Counter(IconsPerPage, benchmark::Counter::kIsIterationInvariantRate);
}

// Puts the pointer on the window's client area, as a user's pointer is after clicking "OK" in
// the chooser that stood over it, and lets the window learn of it: Qt asks the window system
// where the pointer is whenever a widget appears under a window that has the pointer.
void pointAt(QMainWindow &window)
{
    QWidget &client = *window.centralWidget();
    QCursor::setPos(client.mapToGlobal(client.rect().center()));
    QDeadlineTimer patience(1000);
    while (!client.underMouse() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// From "OK" in the chooser to page 1 painted, in a window that has shown no page yet: its cells
// and names are still hidden, as after start-up, and the pointer is on it. Under X each call
// that waits for the window system's answer costs a round trip too, so this is worth running
// on a real or virtual X display as well.
void firstPageAfterOk(benchmark::State &state, const QString &folder)
{
    ChoosingToolkit toolkit(folder);
    for (auto _ : state) {
        state.PauseTiming();
        {
            FrmIcon window(toolkit);
            window.show();
            QCoreApplication::processEvents();
            pointAt(window);
            if (!window.centralWidget()->underMouse()) {
                state.SkipWithError("the pointer could not be put on the window");
                break;
            }
            state.ResumeTiming();
            runCommand(window, "MNUView");
            window.repaint();
            state.PauseTiming();
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Load Icons of a folder that takes half a second to list (the chooser's listing, then OK's),
// then a page of a few icons, each read of their files taking half a second too, with the window
// asked for a frame every 5 ms all along, as when a window is dragged over it: how long it went
// without a frame, and without handling its events, at worst.
void slowDiskFrames(benchmark::State &state, const QString &folder)
{
    ChoosingToolkit toolkit(folder);
    slowListing = QFile::encodeName(folder);
    for (auto _ : state) {
        FrmIcon window(
            toolkit, [](const QByteArray &path) { return std::make_unique<SlowDiskSource>(path); });
        window.show();
        QCoreApplication::processEvents();
        QTimer exposing;
        QObject::connect(&exposing, &QTimer::timeout, window.centralWidget(),
                         qOverload<>(&QWidget::update));
        exposing.start(5);
        const FrameGaps gaps(*window.centralWidget());
        const EventGaps events;
        runCommand(window, "MNUView");
        state.counters["frames"] = gaps.frames;
        state.counters["longest gap ms"] = double(gaps.longestMs);
        state.counters["longest event wait ms"] = double(events.longestMs);
        if (window.state().IconCount != 3)
            state.SkipWithError("the folder was not listed");
    }
    slowListing.clear();
}

void decodePageAlone(benchmark::State &state, const QStringList &files)
{
    std::vector<QByteArray> paths;
    for (int i = 0; i < IconsPerPage; ++i)
        paths.push_back(QFile::encodeName(files[i]));
    for (auto _ : state) {
        for (const QByteArray &path : paths)
            benchmark::DoNotOptimize(loadPicture(path).image.row(0));
    }
    state.counters["icons/s"] =
        benchmark::Counter(IconsPerPage, benchmark::Counter::kIsIterationInvariantRate);
}

void loadLargeFolder(benchmark::State &state, Folders &folders)
{
    ChoosingToolkit toolkit(folders.large.path());
    FrmIcon window(toolkit);
    // The first choice opens the folder in the chooser, which lists its subfolders.
    runCommand(window, "MNUView");
    for (auto _ : state)
        runCommand(window, "MNUView");
    if (window.state().IconCount != LargeFolderFiles)
        state.SkipWithError("the folder was not listed whole");
    else
        state.counters["files/s"] =
            benchmark::Counter(LargeFolderFiles, benchmark::Counter::kIsIterationInvariantRate);
}

void readdirAndSort(benchmark::State &state, Folders &folders)
{
    const QByteArray folder = QFile::encodeName(folders.large.path());
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR *dir = opendir(folder.constData());
        while (const dirent *entry = readdir(dir))
            names.emplace_back(entry->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["files/s"] =
        benchmark::Counter(LargeFolderFiles, benchmark::Counter::kIsIterationInvariantRate);
}

// Real time of each benchmark, for the ratios after the table. Every benchmark here reports a
// rate, and a run that failed reports none.
class TimeCollector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.counters.empty())
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double ratio(const std::string &slow, const std::string &fast) const
    {
        const auto a = m_times.find(slow);
        const auto b = m_times.find(fast);
        return a != m_times.end() && b != m_times.end() && b->second > 0 ? a->second / b->second
                                                                         : 0.0;
    }

private:
    std::map<std::string, double> m_times;
};

// Memory that 1,000 trips between two pages leave behind, after a first trip has warmed up
// every cache that is meant to stay (fonts, image buffers of the cells). Between two commands
// the program's event loop runs, and deletes what a page left to it, such as its reader thread.
long pagingGrowthKiB(Folders &folders)
{
    ChoosingToolkit toolkit(folders.pages.path());
    FrmIcon window(toolkit);
    runCommand(window, "MNUView");
    const auto trip = [&window] {
        for (const int page : {2, 1}) {
            showPage(window, page);
            QCoreApplication::processEvents();
        }
    };
    trip();
    const long before = residentKiB();
    for (int i = 0; i < 1000; ++i)
        trip();
    return residentKiB() - before;
}

} // namespace

int main(int argc, char *argv[])
{
    const WidgetBenchmarkApplication app(argc, argv);
    if (!app.argumentsUnderstood())
        return 2;

    Folders folders;
    folders.pagePaths = writePages(QDir(folders.pages.path()));
    folders.pngPagePaths = writePngPage(QDir(folders.pngPage.path()));
    for (int i = 0; i < 3; ++i)
        writeFile(QDir(folders.slowPage.path()).filePath(QStringLiteral("icon%1.ico").arg(i)),
                  icon(i));
    writeLargeFolder(QDir(folders.large.path()));

    using Bench = void (*)(benchmark::State &, Folders &);
    const std::pair<const char *, Bench> benches[] = {
        {"page/display", [](benchmark::State &state,
                            Folders &folders) { displayPage(state, folders.pages.path()); }},
        {"page/first-after-ok",
         [](benchmark::State &state, Folders &folders) {
             firstPageAfterOk(state, folders.pages.path());
         }},
        {"page/decode-alone", [](benchmark::State &state,
                                 Folders &folders) { decodePageAlone(state, folders.pagePaths); }},
        {"png-page/display", [](benchmark::State &state,
                                Folders &folders) { displayPage(state, folders.pngPage.path()); }},
        {"png-page/decode-alone",
         [](benchmark::State &state, Folders &folders) {
             decodePageAlone(state, folders.pngPagePaths);
         }},
        {"folder-100000/LoadIcons", loadLargeFolder},
        {"folder-100000/readdir-sort", readdirAndSort},
    };
    for (const auto &[name, bench] : benches) {
        benchmark::RegisterBenchmark(name, [&folders, bench](benchmark::State &state) {
            bench(state, folders);
        })->Unit(benchmark::kMillisecond);
    }
    // Seconds of waiting for the disk: once is enough.
    benchmark::RegisterBenchmark(
        "slow-disk/frames",
        [&folders](benchmark::State &state) { slowDiskFrames(state, folders.slowPage.path()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();

    TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nShowing a page / decoding its files alone:      %5.2f (goal <= 2)\n",
                reporter.ratio("page/display", "page/decode-alone"));
    std::printf("The same for 256 x 256 PNG-entry icons:         %5.2f (goal <= 1.3)\n",
                reporter.ratio("png-page/display", "png-page/decode-alone"));
    std::printf("LoadIcons of 100,000 files / readdir + sort:    %5.2f (goal <= 1.5)\n",
                reporter.ratio("folder-100000/LoadIcons", "folder-100000/readdir-sort"));
    std::printf("Memory growth over 1,000 trips between pages:   %ld KiB (goal < 1024)\n",
                pagingGrowthKiB(folders));
    return 0;
}
