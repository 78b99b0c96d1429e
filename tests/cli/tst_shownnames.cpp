/*
 * Runs the icocheck and thumbnailer executables on files with awkward names and compares what they
 * print byte for byte. names() gives the three tests the same rows; each test creates the row's
 * file with fileNamed(), starts the program with runProgram() and checks the captured text, and
 * cleanup() deletes the file before the next row. Names stay byte arrays and go through POSIX
 * calls throughout, because a QString cannot carry bytes that are not UTF-8 unchanged.
 */
#include "tools/icowriter.h"

#include <QByteArray>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run
{
    // Stays -1 when the program could not be started or was ended by a signal, so it matches no
    // exit code a test expects.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

QByteArray contentOf(const QByteArray &path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    // The descriptor is tested first, so a file that cannot be opened gives empty content; a read
    // error ends the loop just as the end of the file does.
    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    if (fd >= 0)
        ::close(fd);
    return content;
}

// Runs a program with arguments given as bytes, as a shell hands over any file name; its
// output and messages go through files in `scratch`.
Run runProgram(QList<QByteArray> words, const QByteArray &scratch)
{
    // posix_spawn takes writable char pointers, ended by a null one. They point into words, which
    // is this function's own copy and outlives the call.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray out = scratch + "/stdout", err = scratch + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Every run in a folder reuses the same two files, so O_TRUNC is needed to keep an earlier
    // run's longer output from showing behind a shorter one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    int status = 0;
    // posix_spawn returns an error number, not -1, hence the test for 0. Waiting for the child
    // also makes sure that its output is complete before the files are read.
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.output = contentOf(out);
    run.errors = contentOf(err);
    return run;
}

bool writeFile(const QByteArray &path, const QByteArray &content)
{
    // O_EXCL makes a file left over from another row an error instead of silently reusing it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) ==
                                        ssize_t(content.size());
    // close comes first in the condition so that the descriptor is released even after a short
    // write; for a failed open it gets -1 and fails, which gives false as well.
    return ::close(fd) == 0 && written;
}

QByteArray icon()
{
    IcoWriter::Entry entry;
    entry.image = QImage(16, 16, QImage::Format_ARGB32);
    entry.image.fill(qRgb(10, 20, 30));
    return IcoWriter::write({entry});
}

} // namespace

// The names the programs print, in their output lines and their messages: a name shows as one
// piece of plain text, whatever bytes it holds.
class TestShownNames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void icocheckLines_data() { names(); }
    void icocheckLines();
    void icocheckMessages_data() { names(); }
    void icocheckMessages();
    void thumbnailerMessages_data() { names(); }
    void thumbnailerMessages();

private:
    void names();
    // A file of `content` named by the row's name in the test's folder, removed by cleanup()
    // (QTemporaryDir cannot see names that are not UTF-8); its path.
    QByteArray fileNamed(const QByteArray &name, const QByteArray &content);

    QTemporaryDir m_dir;
    QByteArray m_folder;
    QList<QByteArray> m_made;
};

// A character that must not reach the terminal is expected as its code point, a byte that is not
// part of valid UTF-8 as its value. The bytes E2 80 AE decode to U+202E and show as <U+202E>,
// while E9 before a full stop lacks its continuation bytes and shows as <0xE9>.
void TestShownNames::names()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("a line feed forging an ok line")
        << QByteArray("x.ico\nforged.ico: ok 256x256 32 png")
        << QByteArray("x.ico<U+000A>forged.ico: ok 256x256 32 png");
    QTest::newRow("escape sequences") << QByteArray("\x1b[2J\x1b]0;title\x07.ico")
                                      << QByteArray("<U+001B>[2J<U+001B>]0;title<U+0007>.ico");
    QTest::newRow("carriage return") << QByteArray("x\rok.ico") << QByteArray("x<U+000D>ok.ico");
    QTest::newRow("bidirectional override")
        << QByteArray("evil\xe2\x80\xaeocp.ico") << QByteArray("evil<U+202E>ocp.ico");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\xff\xfe-caf\xe9.ico") << QByteArray("<0xFF><0xFE>-caf<0xE9>.ico");
}

void TestShownNames::init()
{
    m_folder = QFile::encodeName(m_dir.path());
}

void TestShownNames::cleanup()
{
    for (const QByteArray &path : std::as_const(m_made))
        ::unlink(path.constData());
    m_made.clear();
}

QByteArray TestShownNames::fileNamed(const QByteArray &name, const QByteArray &content)
{
    const QByteArray path = m_folder + '/' + name;
    if (!writeFile(path, content))
        qFatal("cannot write %s", path.constData());
    // Recorded only once the file exists, so cleanup() unlinks just what this test made.
    m_made.append(path);
    return path;
}

void TestShownNames::icocheckLines()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    const QByteArray path = fileNamed(name, icon());
    const Run plain = runProgram({ICOCHECK, "--", path}, m_folder);
    QCOMPARE(plain.output, m_folder + '/' + shown + ": ok 16x16 32 bmp\n");
    QCOMPARE(plain.exitCode, 0);
    const Run all = runProgram({ICOCHECK, "--all", "--", path}, m_folder);
    QCOMPARE(all.output, m_folder + '/' + shown + "[0]: ok 16x16 32 bmp\n");
}

void TestShownNames::icocheckMessages()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    const QByteArray path = fileNamed(name, icon());
    // This folder is never created, so writing the PNG has to fail and the message has to quote a
    // path that ends in the awkward name.
    const QByteArray missing = m_folder + "/missing";
    const Run run = runProgram({ICOCHECK, "--png", missing, "--", path}, m_folder);
    QCOMPARE(run.errors, "icocheck: cannot write " + missing + '/' + shown +
                             ".png: No such file or directory\n");
    QCOMPARE(run.exitCode, 1);
}

void TestShownNames::thumbnailerMessages()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    const QByteArray path = fileNamed(name, "not an icon");
    const Run run =
        runProgram({THUMBNAILER, "-s", "64", path, m_folder + "/thumbnail.png"}, m_folder);
    QCOMPARE(run.errors,
             "trovella-thumbnailer: " + m_folder + '/' + shown + ": error 481 Not an icon file\n");
    QCOMPARE(run.exitCode, 1);
}

QTEST_GUILESS_MAIN(TestShownNames)
#include "tst_shownnames.moc"
