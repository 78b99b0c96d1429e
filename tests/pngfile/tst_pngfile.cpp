#include "tools/icowriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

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

// A writer's command line for an input file and an output folder; `name` is the file it makes.
struct Writer
{
    QStringList command(const QString &input, const QString &folder) const
    {
        QStringList line = arguments;
        line.replaceInStrings(QStringLiteral("IN"), input);
        line.replaceInStrings(QStringLiteral("DIR"), folder);
        return line;
    }
    QStringList arguments;
    QString name;
};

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

// The noisy icon in a temporary folder of its own.
class InputIcon
{
public:
    InputIcon()
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(noisyIcon(IconSide)) <= 0)
            qFatal("cannot write %s", qPrintable(path()));
    }
    QString path() const { return m_folder.filePath(QStringLiteral("noise.ico")); }

private:
    QTemporaryDir m_folder;
};

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Limit)

class TestPngFile : public QObject
{
    Q_OBJECT

private slots:
    void failsWholeLeavingNoPartialFile_data();
    void failsWholeLeavingNoPartialFile();
    void thumbnailFileTheClientMadeIsLeftEmpty();
};

void TestPngFile::failsWholeLeavingNoPartialFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Limit>("limit");
    QTest::addColumn<QByteArray>("reason");
    const QString side = QString::number(IconSide);
    const QList<std::pair<const char *, Writer>> writers = {
        {"thumbnailer",
         {{QStringLiteral(THUMBNAILER), QStringLiteral("-s"), side, QStringLiteral("IN"),
           QStringLiteral("DIR/thumbnail.png")},
          QStringLiteral("thumbnail.png")}},
        {"icocheck --png",
         {{QStringLiteral(ICOCHECK), QStringLiteral("--png"), QStringLiteral("DIR"),
           QStringLiteral("IN")},
          QStringLiteral("noise.ico.png")}},
        {"ico2png",
         {{QStringLiteral(ICO2PNG), QStringLiteral("IN"), side, QStringLiteral("DIR/icon.png")},
          QStringLiteral("icon.png")}},
    };
    for (const auto &[name, writer] : writers) {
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

QTEST_GUILESS_MAIN(TestPngFile)
#include "tst_pngfile.moc"
