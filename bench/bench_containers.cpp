// What icons inside Windows programs cost, one process a run, as a script or a file manager runs
// the shipped programs:
// - icocheck's plain line on a 100 MB program against a 100 KB one of the same icons: the CPU
//   time, and the bytes the process reads;
// - icocheck's plain line against extracting the same icon group with `wrestool -x` and its
//   images with `icotool -x`, and `icocheck --all --png` (every image of every icon and cursor
//   group) against extracting every icon group and every image of them (the CPU time of all the
//   processes a job takes);
// - trovella-thumbnailer on a program against on the .ico that wrestool extracts of its main
//   icon.
// The programs are the program encoder's (PE32, PE32+ and NE), and wine's shell32.dll and
// user32.dll where libwine is installed.
//
//     bench_containers [RUNS]     20 runs a figure by default
//
// A figure is the least total of RUNS runs over three rounds, divided by RUNS; the jobs compared
// take their turns run by run, so that what other work the machine does weighs least.

#include "bench/artwork.h"
#include "bench/childprocess.h"
#include "decoder/iconcontainer.h"
#include "tools/icowriter.h"
#include "tools/programwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int Rounds = 3;
constexpr quint64 SmallProgram = 100 * 1024;
constexpr quint64 LargeProgram = 100 * 1024 * 1024;
constexpr int ThumbnailSize = 128;

[[noreturn]] void fail(const QByteArray &message)
{
    std::fprintf(stderr, "bench_containers: %s\n", message.constData());
    std::exit(1);
}

// Processes run one after another, whose costs add up: wrestool's extraction, then icotool's.
using Job = QList<Command>;

struct JobCost
{
    double cpu = 0;
    std::uint64_t bytesRead = 0;
};

// Where the jobs write, emptied before each run: the icon wrestool extracts, the folder of the
// groups it extracts, the folder of PNG files, the thumbnail.
struct Scratch
{
    explicit Scratch(const QByteArray &root)
        : folder(root + "/scratch")
    {
    }

    QByteArray folder;
    QByteArray icon = folder + "/main.ico";
    QByteArray groups = folder + "/groups";
    QByteArray pngs = folder + "/png";
    QByteArray thumbnail = folder + "/thumbnail.png";

    void empty() const
    {
        QDir(QFile::decodeName(folder)).removeRecursively();
        if (!QDir().mkpath(QFile::decodeName(groups)) || !QDir().mkpath(QFile::decodeName(pngs)))
            fail("cannot make " + folder);
    }
};

// What one run of each job costs: the least total of `runs` runs over the rounds, divided by
// `runs`. The jobs take their turns run by run, each run in an empty scratch folder.
std::vector<JobCost> costPerRun(const std::vector<Job> &jobs, const Scratch &scratch, int runs)
{
    std::vector<JobCost> least(jobs.size(), JobCost{1e300, 0});
    for (int round = 0; round < Rounds; ++round) {
        std::vector<JobCost> totals(jobs.size());
        for (int run = 0; run < runs; ++run) {
            for (size_t j = 0; j < jobs.size(); ++j) {
                scratch.empty();
                for (const Command &command : jobs[j]) {
                    const RunCost cost = runCost(command);
                    if (cost.exitStatus != 0)
                        fail(command.join(' ') + " failed");
                    totals[j].cpu += cost.cpu;
                    totals[j].bytesRead += cost.bytesRead;
                }
            }
        }
        for (size_t j = 0; j < jobs.size(); ++j) {
            if (totals[j].cpu < least[j].cpu)
                least[j] = totals[j];
        }
    }
    for (JobCost &cost : least) {
        cost.cpu /= runs;
        cost.bytesRead /= std::uint64_t(runs);
    }
    return least;
}

// A program to measure, and how wrestool extracts its main icon group.
struct Fixture
{
    QByteArray name;
    QByteArray path;
    QByteArray mainType; // wrestool's --type: 14 for an icon group, 12 for a cursor group
    QByteArray mainName; // wrestool's --name: the ID, or "+" and the name
    QByteArray mainIcon; // the .ico (or .cur) wrestool extracts of it, kept for the thumbnailer
    QList<QByteArray> groupFiles; // the names of the icon groups wrestool extracts
};

QByteArray wrestool()
{
    static const QByteArray path =
        QStandardPaths::findExecutable(QStringLiteral("wrestool")).toLocal8Bit();
    return path;
}

QByteArray icotool()
{
    static const QByteArray path =
        QStandardPaths::findExecutable(QStringLiteral("icotool")).toLocal8Bit();
    return path;
}

Command extractMain(const Fixture &program, const QByteArray &output)
{
    const QByteArray type = "--type=" + program.mainType;
    const QByteArray name = "--name=" + program.mainName;
    return {wrestool(), "-x", type, name, "-o", output, program.path};
}

// Every icon group, each an .ico file in `folder`. Not the cursor groups: icotool refuses the
// .cur files wrestool makes of them, whose directory counts the hot spot RT_CURSOR starts with.
Command extractGroups(const QByteArray &path, const QByteArray &folder)
{
    return {wrestool(), "-x", "--type=14", "-o", folder, path};
}

Job extractAll(const Fixture &program, const Scratch &scratch)
{
    Command images{icotool(), "-x", "-o", scratch.pngs};
    for (const QByteArray &group : program.groupFiles)
        images.append(scratch.groups + '/' + group);
    return {extractGroups(program.path, scratch.groups), images};
}

void runOnce(const Command &command)
{
    if (runCost(command).exitStatus != 0)
        fail(command.join(' ') + " failed");
}

// Finds the program's main group as our reader does, and extracts it and every icon group once.
Fixture fixture(const QByteArray &name, const QByteArray &path, const QByteArray &root)
{
    const IconDecoder::ContainerFile file(path.toStdString());
    const IconDecoder::IconContainer &container = file.container();
    if (!container.isValid() || container.kind() != IconDecoder::ContainerKind::Program)
        fail(path + " is not a program with icons");
    const IconDecoder::MemberName &main = container.memberName(container.mainMember());
    Fixture program;
    program.name = name;
    program.path = path;
    program.mainType = main.kind == IconDecoder::MemberName::Kind::CursorGroup ? "12" : "14";
    program.mainName =
        main.id ? QByteArray::number(*main.id) : "+" + QByteArray::fromStdString(main.name);
    // Kept under the program's file name, which tells the programs apart.
    const QByteArray stem =
        root + '/' + QFile::encodeName(QFileInfo(QFile::decodeName(path)).fileName());
    program.mainIcon = stem + ".main.ico";
    runOnce(extractMain(program, program.mainIcon));
    const QByteArray groups = stem + ".groups";
    if (!QDir().mkpath(QFile::decodeName(groups)))
        fail("cannot make " + groups);
    runOnce(extractGroups(path, groups));
    for (const QString &group : QDir(QFile::decodeName(groups)).entryList(QDir::Files))
        program.groupFiles.append(QFile::encodeName(group));
    return program;
}

IcoWriter::Entry entry(const QImage &art, int side, int bitsPerPixel, bool png = false)
{
    IcoWriter::Entry result;
    result.image = art.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.bitsPerPixel = bitsPerPixel;
    result.png = png;
    return result;
}

// Icons as programs ship them: 16, 32 and 48 pixels at 8 and 32 bits, and (but in NE programs,
// which come from before it) 256 as PNG; and a cursor.
ProgramWriter::Program program(ProgramWriter::Format format, quint64 fileSize)
{
    ProgramWriter::Program program;
    program.format = format;
    program.fileSize = fileSize;
    for (const quint16 id : {1, 2}) {
        const QImage art = artwork(id);
        ProgramWriter::Group group;
        group.id = id;
        for (const int side : {16, 32, 48}) {
            group.entries.append(entry(art, side, 8));
            group.entries.append(entry(art, side, 32));
        }
        if (format != ProgramWriter::Format::Ne)
            group.entries.append(entry(art, 256, 32, true));
        program.groups.append(group);
    }
    IcoWriter::Entry pointer = entry(artwork(3), 32, 1);
    pointer.hotSpot = {3, 2};
    ProgramWriter::Group cursor;
    cursor.type = IcoWriter::Type::Cursor;
    cursor.entries = {pointer};
    program.groups.append(cursor);
    return program;
}

QByteArray saveProgram(const QByteArray &path, const ProgramWriter::Program &program)
{
    if (!ProgramWriter::layOut(program).save(QFile::decodeName(path)))
        fail("cannot write " + path);
    return path;
}

// wine's own, as dpkg knows where they are.
QList<std::pair<QByteArray, QByteArray>> wineLibraries()
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("-L"), QStringLiteral("libwine")});
    dpkg.waitForFinished();
    QList<std::pair<QByteArray, QByteArray>> libraries;
    for (const QByteArray &path : dpkg.readAllStandardOutput().split('\n')) {
        for (const char *library : {"/shell32.dll", "/user32.dll"}) {
            if (path.endsWith(library) && path.contains("-windows/"))
                libraries.append({"wine " + path.mid(path.lastIndexOf('/') + 1), path});
        }
    }
    return libraries;
}

QByteArray milliseconds(double seconds, bool sign = false)
{
    return (sign && seconds >= 0 ? "+" : "") + QByteArray::number(seconds * 1e3, 'f', 2) + " ms";
}

QByteArray kibibytes(std::uint64_t bytes)
{
    return QByteArray::number(double(bytes) / 1024, 'f', 1) + " KiB";
}

// A figure's name and its columns, lined up with the other rows'.
void printRow(const QByteArray &what, const QList<QByteArray> &columns, const char *goal = "")
{
    std::printf("  %-44s", what.constData());
    for (const QByteArray &column : columns)
        std::printf(" %16s", column.constData());
    std::printf("%s\n", goal);
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (runs < 1) {
        std::fputs("usage: bench_containers [RUNS]\n", stderr);
        return 2;
    }
    if (wrestool().isEmpty() || icotool().isEmpty())
        fail("wrestool or icotool is missing (Debian package icoutils)");
    const QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path());
    const Scratch scratch(root);

    using ProgramWriter::Format;
    const QByteArray small = saveProgram(root + "/small.exe", program(Format::Pe32, SmallProgram));
    const QByteArray large = saveProgram(root + "/large.exe", program(Format::Pe32, LargeProgram));
    QList<Fixture> programs = {
        fixture("PE32, 100 KB", small, root),
        fixture("PE32, 100 MB", large, root),
        fixture("PE32+", saveProgram(root + "/plus.dll", program(Format::Pe32Plus, 0)), root),
        fixture("NE", saveProgram(root + "/ne.exe", program(Format::Ne, 0)), root),
    };
    const auto wine = wineLibraries();
    for (const auto &[name, path] : wine)
        programs.append(fixture(name, path, root));

    std::printf("CPU time of a run, least of %d rounds of %d runs\n\n", Rounds, runs);
    std::printf("icocheck FILE on a 100 MB program and a 100 KB one of the same icons\n");
    printRow("", {"CPU time", "bytes read"});
    const QByteArray icon =
        writeFile(root + "/small.ico", IcoWriter::write({entry(artwork(0), 16, 32)}));
    const std::vector<JobCost> sizes =
        costPerRun({{{ICOCHECK, icon}}, {{ICOCHECK, small}}, {{ICOCHECK, large}}}, scratch, runs);
    printRow("a 16 x 16 icon file, for the start-up",
             {milliseconds(sizes[0].cpu), kibibytes(sizes[0].bytesRead)});
    printRow("100 KB program", {milliseconds(sizes[1].cpu), kibibytes(sizes[1].bytesRead)});
    printRow("100 MB program", {milliseconds(sizes[2].cpu), kibibytes(sizes[2].bytesRead)},
             "  (goal: reads < 2048 KiB)");
    printRow("more",
             {milliseconds(sizes[2].cpu - sizes[1].cpu, true),
              kibibytes(sizes[2].bytesRead - sizes[1].bytesRead)},
             "  (goal: <= +1 ms)");

    std::printf("\nicocheck against wrestool -x and icotool -x of the same icons; the ratio is "
                "ours over theirs, lower is better\n");
    printRow("", {"icocheck", "wrestool+icotool", "ratio"});
    const auto printRatio = [](const QByteArray &what, const std::vector<JobCost> &costs,
                               const char *goal) {
        printRow(what,
                 {milliseconds(costs[0].cpu), milliseconds(costs[1].cpu),
                  QByteArray::number(costs[0].cpu / costs[1].cpu, 'f', 3)},
                 goal);
    };
    for (const Fixture &program : programs) {
        printRatio(program.name + ", main icon",
                   costPerRun({{{ICOCHECK, program.path}},
                               {extractMain(program, scratch.icon),
                                {icotool(), "-x", "-o", scratch.pngs, scratch.icon}}},
                              scratch, runs),
                   "  (goal: <= 0.2)");
        printRatio(program.name + ", every group, --all --png",
                   costPerRun({{{ICOCHECK, "--all", "--png", scratch.pngs, program.path}},
                               extractAll(program, scratch)},
                              scratch, runs),
                   "");
    }

    std::printf("\ntrovella-thumbnailer -s %d on a program and on the .ico wrestool extracts of "
                "its main icon\n",
                ThumbnailSize);
    printRow("", {"program", ".ico", "more"});
    const QByteArray side = QByteArray::number(ThumbnailSize);
    for (const Fixture &program : programs) {
        const std::vector<JobCost> thumbnails =
            costPerRun({{{THUMBNAILER, "-s", side, program.path, scratch.thumbnail}},
                        {{THUMBNAILER, "-s", side, program.mainIcon, scratch.thumbnail}}},
                       scratch, runs);
        printRow(program.name,
                 {milliseconds(thumbnails[0].cpu), milliseconds(thumbnails[1].cpu),
                  milliseconds(thumbnails[0].cpu - thumbnails[1].cpu, true)},
                 "  (goal: <= +1 ms)");
    }
    if (wine.isEmpty())
        std::printf("\n(wine's shell32.dll and user32.dll are measured where libwine is "
                    "installed)\n");
    return 0;
}
