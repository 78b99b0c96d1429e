/*
 * Loads icon files from disk by path and checks the picture or the error code that comes back.
 * Each test makes its own temporary folder, so no state passes from one to the next: byte-level
 * helpers build a path, something is put there, and loadFile is called on it. The tests with many
 * cases get them from the slot of the same name ending in _data. FileSource is read directly in
 * the last test alone, since that file holds no icon.
 */
#include "icofixtures.h"

#include "decoder/bytesource.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace IcoFixtures;

namespace {

using Make = std::function<void(const QByteArray &path)>;

constexpr uid_t Nobody = 65534;

// Names may not be valid UTF-8, so files are written through the system calls.
void writeFile(const QByteArray &path, const QByteArray &content, mode_t mode = 0644)
{
    // A new file takes its mode from here, less the umask, but this descriptor may write whatever
    // the mode: a file made with mode 0 still gets its content. A failed check leaves this helper
    // only, not the test that called it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

QByteArray folderOf(const QTemporaryDir &dir)
{
    return QFile::encodeName(dir.path());
}

QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    return folder + '/' + name;
}

QByteArray redIcon()
{
    return icon(entry(filled(32, 32, qRgb(255, 0, 0)), 24));
}

struct TwoCodes
{
    int unreadable = -1;
    int readable = -1;
};

// Loads both files as an unprivileged user in a child process: the superuser reads any file.
std::optional<TwoCodes> loadAsNobody(const QByteArray &unreadable, const QByteArray &readable)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The order matters: once setuid has given up root, the process may no longer drop groups
        // or change its group id. _exit leaves without running the exit handlers that the child
        // inherited from the test program.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(1);
        const TwoCodes codes{loadFile(unreadable).errorNumber(), loadFile(readable).errorNumber()};
        const bool sent = ::write(channel[1], &codes, sizeof codes) == ssize_t(sizeof codes);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    TwoCodes codes;
    // The write end was closed above, so if the child ends without writing, or fork failed, read
    // meets the end of the pipe and returns 0 instead of waiting.
    const bool received = ::read(channel[0], &codes, sizeof codes) == ssize_t(sizeof codes);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A result counts only if the child sent both codes and ended with status 0; a child that
    // could not change its user comes out as no value, which the caller turns into a skip.
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return codes;
}

} // namespace

// Icon files read from disk: what the system says of a file that cannot be read, and a file read
// in pieces giving what its whole content gives.
class TestFileSource : public QObject
{
    Q_OBJECT

private slots:
    void loadsAnIcon();
    void loadsANameThatIsNotUtf8();
    void refusesWithItsCode_data();
    void refusesWithItsCode();
    void refusesAFileItMayNotRead();
    void fileDeletedAfterTheListWasTaken();
    void readsTheFileAgainEachTime();
    void largeFileGivesWhatItsWholeContentGives_data();
    void largeFileGivesWhatItsWholeContentGives();
    void programOfAnySizeIsRead();
};

void TestFileSource::loadsAnIcon()
{
    QTemporaryDir dir;
    const QByteArray path = joinPath(folderOf(dir), "red.ico");
    writeFile(path, redIcon());
    const Picture picture = loadFile(path);
    QVERIFY2(picture.isValid(), picture.errorText.c_str());
    QCOMPARE(imageOf(picture).size(), QSize(32, 32));
    QCOMPARE(imageOf(picture).pixel(5, 5), qRgb(255, 0, 0));
}

void TestFileSource::loadsANameThatIsNotUtf8()
{
    // Made before the guard, so destroyed after it: the file is gone by the time the folder is
    // removed.
    QTemporaryDir dir;
    // 0xE9 starts a three-byte sequence in UTF-8, which the space after it breaks off, and 0xFF
    // occurs in no UTF-8 text.
    const QByteArray path = joinPath(folderOf(dir), "caf\xe9 \xff.ico");
    // QTemporaryDir cannot see such names to remove them.
    const auto removeFile = qScopeGuard([&path] { ::unlink(path.constData()); });
    writeFile(path, redIcon());
    const Picture picture = loadFile(path);
    QVERIFY2(picture.isValid() && !picture.image.isNull(), picture.errorText.c_str());
}

void TestFileSource::refusesWithItsCode_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<int>("code");

    QTest::newRow("missing") << Make([](const QByteArray &) {}) << int(ErrorCode::FileNotFound);
    QTest::newRow("folder") << Make([](const QByteArray &path) {
        QCOMPARE(::mkdir(path.constData(), 0755), 0);
    }) << int(ErrorCode::PathFileAccessError);
    // Opening a pipe for reading would wait for a writer, reading it would wait for data.
    QTest::newRow("FIFO") << Make([](const QByteArray &path) {
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    }) << int(ErrorCode::PathFileAccessError);
    QTest::newRow("link to /dev/zero") << Make([](const QByteArray &path) {
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    }) << int(ErrorCode::PathFileAccessError);
    // A link to itself can never be resolved, which counts as an access error; the dangling link
    // below resolves to a name that does not exist and so counts as missing.
    QTest::newRow("link loop") << Make([](const QByteArray &path) {
        QCOMPARE(::symlink(path.constData(), path.constData()), 0);
    }) << int(ErrorCode::PathFileAccessError);
    QTest::newRow("dangling link") << Make([](const QByteArray &path) {
        QCOMPARE(::symlink(QByteArray(path + ".gone").constData(), path.constData()), 0);
    }) << int(ErrorCode::FileNotFound);
    // No icon is that large: such a file is no icon file, and none of it is read.
    QTest::newRow("10 GB sparse file") << Make([](const QByteArray &path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        // Sets the length without writing data, so the file takes next to no disk space. The shift
        // is done in off_t because 10 << 30 does not fit an int.
        QCOMPARE(::ftruncate(fd, off_t(10) << 30), 0);
        ::close(fd);
    }) << int(ErrorCode::NotAnIconFile);
    // The icon at the start would load by itself, so only the size, MaxSize plus the icon's own
    // bytes, can be the ground for refusing it.
    QTest::newRow("a sound icon, just too large") << Make([](const QByteArray &path) {
        writeFile(path, redIcon() + QByteArray(FileSource::MaxSize, '\0'));
    }) << int(ErrorCode::NotAnIconFile);
    QTest::newRow("empty file") << Make([](const QByteArray &path) { writeFile(path, {}); })
                                << int(ErrorCode::NotAnIconFile);
}

void TestFileSource::refusesWithItsCode()
{
    QFETCH(Make, make);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QByteArray path = joinPath(folderOf(dir), "x.ico");
    make(path);
    const Picture picture = loadFile(path);
    QCOMPARE(picture.errorNumber(), code);
    QVERIFY(!picture.errorText.empty());
    QVERIFY(picture.image.isNull());
}

void TestFileSource::refusesAFileItMayNotRead()
{
    QTemporaryDir dir;
    // QTemporaryDir lets only its owner in; without this the other user could reach neither file,
    // and the readable one would fail as well.
    QCOMPARE(::chmod(folderOf(dir).constData(), 0755), 0);
    const QByteArray unreadable = joinPath(folderOf(dir), "secret.ico");
    const QByteArray readable = joinPath(folderOf(dir), "open.ico");
    writeFile(unreadable, redIcon(), 0);
    writeFile(readable, redIcon());
    if (::geteuid() != 0) {
        QCOMPARE(loadFile(unreadable).errorNumber(), int(ErrorCode::PermissionDenied));
        return;
    }
    const std::optional<TwoCodes> codes = loadAsNobody(unreadable, readable);
    if (!codes)
        QSKIP("running as root, and no unprivileged user (65534) to run this case as");
    QCOMPARE(codes->unreadable, int(ErrorCode::PermissionDenied));
    // 0 means no error: the same user reads the file beside it, so the refusal comes from the
    // file's mode and not from the folder.
    QCOMPARE(codes->readable, 0);
}

void TestFileSource::fileDeletedAfterTheListWasTaken()
{
    QTemporaryDir dir;
    const QByteArray kept = joinPath(folderOf(dir), "a.ico");
    const QByteArray deleted = joinPath(folderOf(dir), "b.ico");
    writeFile(kept, redIcon());
    writeFile(deleted, redIcon());
    QCOMPARE(::unlink(deleted.constData()), 0);
    QVERIFY(loadFile(kept).isValid());
    QCOMPARE(loadFile(deleted).errorNumber(), int(ErrorCode::FileNotFound));
}

void TestFileSource::readsTheFileAgainEachTime()
{
    QTemporaryDir dir;
    const QByteArray path = joinPath(folderOf(dir), "x.ico");
    writeFile(path, redIcon());
    QCOMPARE(imageOf(loadFile(path)).pixel(0, 0), qRgb(255, 0, 0));
    // Other size and colour than before, so a picture kept from the first load would show in both
    // checks.
    writeFile(path, icon(entry(filled(16, 16, qRgb(0, 0, 255)), 24)));
    const Picture again = loadFile(path);
    QCOMPARE(imageOf(again).size(), QSize(16, 16));
    QCOMPARE(imageOf(again).pixel(0, 0), qRgb(0, 0, 255));
}

void TestFileSource::largeFileGivesWhatItsWholeContentGives_data()
{
    QTest::addColumn<QList<IcoWriter::Entry>>("entries");
    QTest::addColumn<QSize>("size");

    const QList<QRgb> colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgba(10, 10, 200, 128)};
    const QImage large = noise(256); // does not compress: a large PNG
    const auto square = [&colours](int side, int depth) {
        return entry(pattern(side, side, colours, 5), depth);
    };
    QTest::newRow("small images first, a large PNG last")
        << QList<IcoWriter::Entry>{square(16, 32), square(32, 32), square(48, 32), pngEntry(large)}
        << QSize(32, 32);
    QTest::newRow("the cell's image after a large one")
        << QList<IcoWriter::Entry>{square(200, 32), square(16, 8), square(32, 24)} << QSize(32, 32);
    QTest::newRow("a large image alone")
        << QList<IcoWriter::Entry>{square(200, 32)} << QSize(200, 200);
    // 255 small images and the 32 x 32 one make 256. The small ones hold 8 x 8 x 4 = 256 bytes of
    // pixels each, 65,280 together, so the chosen image lies past the first 40 KiB.
    QList<IcoWriter::Entry> many(255, square(8, 32));
    many.append(square(32, 4));
    QTest::newRow("the most images read, the cell's last") << many << QSize(32, 32);
}

// A file is read in pieces, its start first; the picture must not differ for it.
void TestFileSource::largeFileGivesWhatItsWholeContentGives()
{
    QFETCH(QList<IcoWriter::Entry>, entries);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QByteArray path = joinPath(folderOf(dir), "large.ico");
    const QByteArray content = IcoWriter::write(entries);
    QVERIFY(content.size() > 40 * 1024); // more than is read first
    writeFile(path, content);
    const Picture loaded = loadFile(path);
    QVERIFY2(loaded.isValid(), loaded.errorText.c_str());
    QCOMPARE(imageOf(loaded).size(), size);
    QCOMPARE(imageOf(loaded), imageOf(forCell(content)));
}

// A program may be far larger than an icon file, and its resources lie past 4 GiB as well.
void TestFileSource::programOfAnySizeIsRead()
{
    QTemporaryDir dir;
    const QByteArray path = joinPath(folderOf(dir), "large.exe");
    const off_t size = off_t(10) << 30;
    // 8 << 30 is 2^33, whose low 32 bits are all 0: an offset cut to 32 bits would read the start
    // of the file, "MZ", and not "deep".
    const off_t deep = off_t(8) << 30;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::ftruncate(fd, size), 0);
    QCOMPARE(::pwrite(fd, "MZ", 2, 0), ssize_t(2));
    QCOMPARE(::pwrite(fd, "deep", 4, deep), ssize_t(4));
    ::close(fd);
    // SizeLimit::None lifts the limit; the last check opens the same file without it and expects
    // the read to fail.
    FileSource program(path.toStdString(), FileSource::SizeLimit::None);
    QCOMPARE(program.size(), std::uint64_t(size));
    const Checked<Bytes> start = program.read(0, 2);
    QVERIFY2(start, start ? "" : start.failure().errorText.c_str());
    QCOMPARE(start->view(), "MZ");
    const Checked<Bytes> far = program.read(std::uint64_t(deep), 4);
    QVERIFY(far);
    QCOMPARE(far->view(), "deep");
    QVERIFY(!FileSource(path.toStdString()).read(0, 2));
}

QTEST_MAIN(TestFileSource)
#include "tst_filesource.moc"
