#include "tools/icowriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// An icon whose PNG does not compress below several pages: noise.
QByteArray noisyIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(side);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    IcoWriter::Entry entry;
    entry.image = image;
    entry.bitsPerPixel = 32;
    return IcoWriter::write({entry});
}

constexpr int IconSide = 64;
constexpr rlim_t FileSizeLimit = 4096; // the PNG is about four times that

// A writer's command line for an input file and an output folder; `name` is the file it makes
// there, unless the command names its output (OUT) otherwise.
struct Writer
{
    QStringList command(const QString &input, const QString &folder,
                        const QString &output = {}) const
    {
        // Whole arguments only: a temporary folder's random name may hold the placeholders'
        // letters.
        const QString out = output.isEmpty() ? folder + u'/' + name : output;
        QStringList line;
        for (const QString &argument : arguments)
            line.append(argument == u"OUT"   ? out
                        : argument == u"IN"  ? input
                        : argument == u"DIR" ? folder
                                             : argument);
        return line;
    }
    bool takesOutput() const { return arguments.contains(QStringLiteral("OUT")); }
    QStringList arguments;
    QString name;
    bool writesInPlace = false; // into an empty file made for it, as the thumbnailer does
};

// Every program that writes PNG files, on the noisy icon.
QList<std::pair<const char *, Writer>> writers()
{
    const QString side = QString::number(IconSide);
    return {
        {"thumbnailer",
         {{QStringLiteral(THUMBNAILER), QStringLiteral("-s"), side, QStringLiteral("IN"),
           QStringLiteral("OUT")},
          QStringLiteral("thumbnail.png"),
          true}},
        {"icocheck --png",
         {{QStringLiteral(ICOCHECK), QStringLiteral("--png"), QStringLiteral("DIR"),
           QStringLiteral("IN")},
          QStringLiteral("noise.ico.png")}},
        {"ico2png",
         {{QStringLiteral(ICO2PNG), QStringLiteral("IN"), side, QStringLiteral("OUT")},
          QStringLiteral("icon.png")}},
    };
}

enum class Limit
{
    None,
    FileSize, // RLIMIT_FSIZE
    FullFileSystem,
};

struct Outcome
{
    int exitCode = -1;
    QByteArray errors;
    std::optional<QStringList> leftInFolder; // what the output folder holds afterwards
};

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Runs the command with its output folder on a file system of 8 KiB, mounted for the command
// alone in a user and mount namespace of its own, and lists the folder into a file before the
// mount goes with the namespace.
const char FullFileSystemScript[] =
    "folder=$1 listing=$2; shift 2; mount -t tmpfs -o size=8k tmpfs \"$folder\" || exit 125; "
    "\"$@\"; status=$?; ls -A \"$folder\" >\"$listing\" || exit 125; exit $status";

Outcome run(const QStringList &command, const QString &folder, Limit limit)
{
    QProcess process;
    QTemporaryDir listingFolder;
    const QString listing = listingFolder.filePath(QStringLiteral("listing"));
    if (limit == Limit::FullFileSystem) {
        process.setProgram(QStringLiteral("unshare"));
        process.setArguments(
            QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                        QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QString::fromLatin1(FullFileSystemScript), QStringLiteral("sh"), folder,
                        listing} +
            command);
    } else {
        process.setProgram(command.first());
        process.setArguments(command.sliced(1));
    }
    if (limit == Limit::FileSize) {
        process.setChildProcessModifier([] {
            const rlimit size{FileSizeLimit, FileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                ::_exit(125);
        });
    }
    process.start();
    Outcome outcome;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.errors = process.readAllStandardError();
    if (limit != Limit::FullFileSystem) {
        outcome.leftInFolder = entriesOf(folder);
    } else if (QFile file(listing); file.open(QIODevice::ReadOnly)) {
        outcome.leftInFolder =
            QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    return outcome;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

ino_t inodeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

bool isPng(const QString &path)
{
    return contentOf(path).startsWith("\x89PNG\r\n\x1a\n");
}

// The noisy icon in a temporary folder of its own, under `name`.
class InputIcon
{
public:
    explicit InputIcon(const QString &name = QStringLiteral("noise.ico"))
        : m_name(name)
    {
        writeFile(path(), noisyIcon(IconSide));
    }
    QString folder() const { return m_folder.path(); }
    QString path() const { return m_folder.filePath(m_name); }

private:
    QTemporaryDir m_folder;
    QString m_name;
};

} // namespace

// How a test makes the writer's output name reach its input.
enum class Spelling
{
    SamePath,
    DotInPath,  // DIR/./NAME
    InputAsUri, // the input given as a file: URI, the output as its path
    HardLink,
    SymbolicLink,
};

// What a test leaves at the output name before the writer runs.
enum class AtOutput
{
    LinkToAnotherFile,
    EmptyWithAnotherLink,
    EmptyMadeForIt, // as tumbler makes it
};

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Limit)
Q_DECLARE_METATYPE(Spelling)
Q_DECLARE_METATYPE(AtOutput)

class TestPngFile : public QObject
{
    Q_OBJECT

private slots:
    void failsWholeLeavingNoPartialFile_data();
    void failsWholeLeavingNoPartialFile();
    void thumbnailFileTheClientMadeIsLeftEmpty();
    void refusesToWriteOverItsInput_data();
    void refusesToWriteOverItsInput();
    void writesIntoNoOtherFile_data();
    void writesIntoNoOtherFile();
    void takesTheLongestNameAFolderAllows_data();
    void takesTheLongestNameAFolderAllows();
};

void TestPngFile::failsWholeLeavingNoPartialFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Limit>("limit");
    QTest::addColumn<QByteArray>("reason");
    for (const auto &[name, writer] : writers()) {
        QTest::addRow("%s, file size limit", name)
            << writer << Limit::FileSize << QByteArray(std::strerror(EFBIG));
        QTest::addRow("%s, full file system", name)
            << writer << Limit::FullFileSystem << QByteArray(std::strerror(ENOSPC));
    }
}

// Fails with its reason, and the folder holds neither the PNG nor a temporary file.
void TestPngFile::failsWholeLeavingNoPartialFile()
{
    QFETCH(Writer, writer);
    QFETCH(Limit, limit);
    QFETCH(QByteArray, reason);
    const InputIcon icon;
    QTemporaryDir output;
    const QStringList command = writer.command(icon.path(), output.path());

    // Without the limit the PNG is written, larger than the limit allows.
    const Outcome unlimited = run(command, output.path(), Limit::None);
    QVERIFY2(unlimited.exitCode == 0, unlimited.errors.constData());
    QCOMPARE(unlimited.leftInFolder, std::optional(QStringList{writer.name}));
    const QString png = output.filePath(writer.name);
    QVERIFY(QFileInfo(png).size() > 2 * qint64(FileSizeLimit));
    QVERIFY(QFile::remove(png));

    const Outcome limited = run(command, output.path(), limit);
    if (limit == Limit::FullFileSystem && limited.errors.startsWith("unshare:"))
        QSKIP(QByteArray("no user namespace to mount a small file system in: " + limited.errors)
                  .constData());
    QVERIFY2(limited.exitCode == 1, limited.errors.constData());
    QVERIFY2(limited.errors.contains(reason), limited.errors.constData());
    QCOMPARE(limited.errors.count('\n'), 1);
    QCOMPARE(limited.leftInFolder, std::optional(QStringList()));
}

// tumbler makes the output file and reads it through the descriptor it keeps: a write that
// fails there leaves the file as it was made, empty.
void TestPngFile::thumbnailFileTheClientMadeIsLeftEmpty()
{
    const InputIcon icon;
    QTemporaryDir output;
    const QString thumbnail = output.filePath(QStringLiteral("thumbnail.png"));
    QFile made(thumbnail);
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();

    const Outcome limited = run({QStringLiteral(THUMBNAILER), QStringLiteral("-s"),
                                 QString::number(IconSide), icon.path(), thumbnail},
                                output.path(), Limit::FileSize);
    QVERIFY2(limited.exitCode == 1, limited.errors.constData());
    QVERIFY2(limited.errors.contains(std::strerror(EFBIG)), limited.errors.constData());
    QCOMPARE(limited.leftInFolder, std::optional(QStringList{QStringLiteral("thumbnail.png")}));
    QCOMPARE(QFileInfo(thumbnail).size(), 0);
}

void TestPngFile::refusesToWriteOverItsInput_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Spelling>("spelling");
    const QList<std::pair<const char *, Spelling>> spellings = {
        {"same path", Spelling::SamePath},
        {"DIR/./NAME", Spelling::DotInPath},
        {"input as a file: URI", Spelling::InputAsUri},
        {"hard link", Spelling::HardLink},
        {"symbolic link", Spelling::SymbolicLink},
    };
    for (const auto &[name, writer] : writers()) {
        for (const auto &[spellingName, spelling] : spellings) {
            // icocheck names its outputs itself; only the thumbnailer takes URIs, and it
            // refuses a symbolic link as output whatever it leads to.
            const bool linked =
                spelling == Spelling::HardLink || spelling == Spelling::SymbolicLink;
            if ((!linked && !writer.takesOutput()) ||
                (spelling == Spelling::InputAsUri && !writer.writesInPlace) ||
                (spelling == Spelling::SymbolicLink && writer.writesInPlace))
                continue;
            QTest::addRow("%s, %s", name, spellingName) << writer << spelling;
        }
    }
}

// Fails with one line that says so, and leaves the input and its folder as they were.
void TestPngFile::refusesToWriteOverItsInput()
{
    QFETCH(Writer, writer);
    QFETCH(Spelling, spelling);
    const InputIcon icon;
    const QByteArray original = contentOf(icon.path());
    QString input = icon.path();
    QString output = icon.path();
    switch (spelling) {
    case Spelling::SamePath:
        break;
    case Spelling::DotInPath:
        output = icon.folder() + u"/./noise.ico"_s;
        break;
    case Spelling::InputAsUri:
        input = QString::fromLatin1(QUrl::fromLocalFile(icon.path()).toEncoded());
        break;
    case Spelling::HardLink:
        output = icon.folder() + u'/' + writer.name;
        QCOMPARE(::link(QFile::encodeName(icon.path()).constData(),
                        QFile::encodeName(output).constData()),
                 0);
        break;
    case Spelling::SymbolicLink:
        output = icon.folder() + u'/' + writer.name;
        QVERIFY(QFile::link(icon.path(), output));
        break;
    }
    const QStringList before = entriesOf(icon.folder());

    const Outcome outcome =
        run(writer.command(input, icon.folder(), output), icon.folder(), Limit::None);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.errors.contains(": Same file as the input\n") &&
                 outcome.errors.count('\n') == 1,
             outcome.errors.constData());
    QCOMPARE(contentOf(icon.path()), original);
    QCOMPARE(outcome.leftInFolder, std::optional(before));
}

void TestPngFile::writesIntoNoOtherFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<AtOutput>("atOutput");
    QTest::addColumn<bool>("inPlace");
    for (const auto &[name, writer] : writers()) {
        QTest::addRow("%s, a link to another file", name)
            << writer << AtOutput::LinkToAnotherFile << false;
        QTest::addRow("%s, an empty file with another link", name)
            << writer << AtOutput::EmptyWithAnotherLink << false;
        QTest::addRow("%s, an empty file made for it", name)
            << writer << AtOutput::EmptyMadeForIt << writer.writesInPlace;
    }
}

// The PNG replaces the name, and whatever another name of that file shows stays; only a file
// made for the PNG is written in place.
void TestPngFile::writesIntoNoOtherFile()
{
    QFETCH(Writer, writer);
    QFETCH(AtOutput, atOutput);
    QFETCH(bool, inPlace);
    const InputIcon icon;
    const QString output = icon.folder() + u'/' + writer.name;
    const QString other = icon.folder() + u"/other"_s;
    const QByteArray otherContent =
        atOutput == AtOutput::LinkToAnotherFile ? QByteArray("another file") : QByteArray();
    writeFile(atOutput == AtOutput::EmptyMadeForIt ? output : other, otherContent);
    if (atOutput != AtOutput::EmptyMadeForIt)
        QCOMPARE(
            ::link(QFile::encodeName(other).constData(), QFile::encodeName(output).constData()), 0);
    const ino_t made = inodeOf(output);

    const Outcome outcome =
        run(writer.command(icon.path(), icon.folder()), icon.folder(), Limit::None);
    QVERIFY2(outcome.exitCode == 0, outcome.errors.constData());
    QVERIFY(isPng(output));
    QCOMPARE(inodeOf(output) == made, inPlace);
    if (atOutput != AtOutput::EmptyMadeForIt)
        QCOMPARE(contentOf(other), otherContent);
}

void TestPngFile::takesTheLongestNameAFolderAllows_data()
{
    QTest::addColumn<Writer>("writer");
    for (const auto &[name, writer] : writers())
        QTest::newRow(name) << writer;
}

void TestPngFile::takesTheLongestNameAFolderAllows()
{
    QFETCH(Writer, writer);
    constexpr int LongestName = 255; // NAME_MAX, on every file system Linux mounts
    const QString stem(LongestName - 4, u'n');
    // icocheck's picture is named after its input.
    const InputIcon icon(writer.takesOutput() ? u"noise.ico"_s : stem);
    const QString png = stem + u".png"_s;
    const Outcome outcome =
        run(writer.command(icon.path(), icon.folder(), icon.folder() + u'/' + png), icon.folder(),
            Limit::None);
    QVERIFY2(outcome.exitCode == 0, outcome.errors.constData());
    QVERIFY(isPng(icon.folder() + u'/' + png));
    QCOMPARE(outcome.leftInFolder->size(), 2);
}

QTEST_GUILESS_MAIN(TestPngFile)
#include "tst_pngfile.moc"
