// What opening a folder of 100,000 subfolders costs in the folder chooser: the time from setting
// the directory list's path to the list being painted, and the memory the open list holds.
// Runs headless.

#include "bench/residentmemory.h"
#include "bench/widgetbenchmark.h"
#include "core/filelist.h"
#include "frmdir/frmdir.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>

namespace {

constexpr int LargeFolderSubfolders = 100'000;

void writeLargeFolder(const QString &folder)
{
    for (int i = 0; i < LargeFolderSubfolders; ++i) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/folder%1").arg(i));
        if (mkdir(path.constData(), 0755) != 0)
            qFatal("cannot make %s", path.constData());
    }
}

// The chooser on the screen, as the user sees it.
struct ShownChooser
{
    ShownChooser()
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            qFatal("the chooser was not shown");
    }

    QAbstractItemView &folders() const
    {
        return *dialog.findChild<QAbstractItemView *>(QStringLiteral("FLEDir"));
    }

    // Opens the folder and returns once the list has been laid out and painted.
    void open(const QString &path)
    {
        folders().setProperty("path", path);
        QCoreApplication::processEvents(); // the view's delayed layout
        folders().viewport()->repaint();
    }

    FileList mainFileList;
    FRMDir dialog{mainFileList};
};

void openLargeFolder(benchmark::State &state, const QString &folder)
{
    ShownChooser chooser;
    const QString parent = QFileInfo(folder).path();
    for (auto _ : state) {
        chooser.open(folder);
        state.PauseTiming();
        chooser.open(parent);
        state.ResumeTiming();
    }
}

struct FirstOpening
{
    double milliseconds;
    long residentGrowthKiB;
};

// The first opening in a fresh chooser, with the memory it keeps while the folder stays open.
FirstOpening firstOpening(const QString &folder)
{
    ShownChooser chooser;
    chooser.open(QFileInfo(folder).path());
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    chooser.open(folder);
    const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
    return {milliseconds, residentKiB() - before};
}

} // namespace

int main(int argc, char *argv[])
{
    const WidgetBenchmarkApplication app(argc, argv);
    if (!app.argumentsUnderstood())
        return 2;

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("large"));
    QDir(root.path()).mkdir(QStringLiteral("large"));
    writeLargeFolder(folder);

    // Measured before the timed runs, so that their caches do not hide what the first costs.
    const FirstOpening first = firstOpening(folder);

    benchmark::RegisterBenchmark("dirlist-100000/open-and-paint", [&folder](
                                                                      benchmark::State &state) {
        openLargeFolder(state, folder);
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nFirst opening of 100,000 subfolders, shown:     %7.1f ms (goal < 500)\n",
                first.milliseconds);
    std::printf("Resident growth while they are listed:          %7ld KiB (goal < 10240)\n",
                first.residentGrowthKiB);
    return 0;
}
