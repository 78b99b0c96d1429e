/*
 * Tests the installed thumbnailer from outside, as a child process judged by its exit status, its
 * error text and the files it leaves. Where the way a file manager calls it matters, the command
 * comes from the Exec line of the installed entry, with the field codes filled in; the tests of
 * input forms and bad usage pass their own arguments. Status 0 goes with a thumbnail, 1 with an
 * icon or output that fails, and 2 with a wrong call. The program, its entry and its manual page
 * must be installed under PREFIX before the tests run.
 */
#include "thumbnailfixtures.h"

#include "tests/support/permissionoverride.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ThumbnailFixtures;

namespace {

// PREFIX must be a string literal, since it is joined to the rest at compile time.
const QString EntryPath =
    QStringLiteral(PREFIX "/share/thumbnailers/org.trovella.trovella.thumbnailer");

using Group = QHash<QString, QString>;

// The entry's groups and their keys, read as a strict key file: a line that is neither a group,
// a key nor a comment, or a key given twice, fails the test.
QHash<QString, Group> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QHash<QString, Group> groups;
    // Null until the first group header, so that a key standing before any group is caught below.
    Group *group = nullptr;
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.sliced(1, line.size() - 2);
            if (groups.contains(name))
                qFatal("group %s twice", qPrintable(name));
            // The pointer into the hash holds only until the next insertion, which may move the
            // entries. Groups are inserted here alone, and the pointer is renewed at the same
            // time.
            group = &groups[name];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line without `=` gives -1 and one with an empty key gives 0; both are refused before
        // first() is called with that length.
        if (!group || equals <= 0 || group->contains(line.first(equals)))
            qFatal("unexpected line %s", qPrintable(line));
        // Only the first `=` separates, so a value may contain more of them.
        group->insert(line.first(equals), line.sliced(equals + 1));
    }
    return groups;
}

Group thumbnailerEntry()
{
    // A missing group gives an empty one, and a lookup in it an empty string.
    return readEntry(EntryPath).value(QStringLiteral("Thumbnailer Entry"));
}

// The Exec line made a command as a client makes it: split at blanks, each field code one
// argument however many blanks or escapes its value holds.
QStringList expandExec(const QString &exec, const QHash<QChar, QString> &fields)
{
    QStringList command;
    // Splitting comes before the codes are filled in; the other way round, a path such as `/tmp/my
    // icons/a.ico` would fall into two arguments.
    for (const QString &word : exec.split(u' ', Qt::SkipEmptyParts)) {
        // Quoted words are not supported here, so they stop the test instead of being split
        // wrongly.
        if (word.contains(u'"') || word.contains(u'\''))
            qFatal("quoting in the Exec line: %s", qPrintable(exec));
        QString argument;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A percent sign at the end of a word has no code after it and is kept. Otherwise the
            // next branch moves on to the code letter: `%%` gives one `%`, and `-s%s` with size
            // 128 gives `-s128`.
            if (word[i] != u'%' || i + 1 == word.size()) {
                argument += word[i];
            } else if (word[++i] == u'%') {
                argument += u'%';
            } else if (fields.contains(word[i])) {
                argument += fields.value(word[i]);
            } else {
                qFatal("unknown field code %%%c in the Exec line", char(word[i].unicode()));
            }
        }
        command.append(argument);
    }
    return command;
}

QString uriOf(const QString &path)
{
    // The encoded form is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

// The installed Exec line run on one icon, the way a file manager asks for a thumbnail.
QStringList thumbnailCommand(const QString &inputUri, const QString &output, int size)
{
    // Undoes the percent escapes, so that `%i` gets the plain path. Both forms are supplied, and
    // the Exec line decides which is used.
    const QString inputPath = QUrl(inputUri).toLocalFile();
    return expandExec(
        thumbnailerEntry().value(QStringLiteral("Exec")),
        {{u's', QString::number(size)}, {u'u', inputUri}, {u'i', inputPath}, {u'o', output}});
}

// What came of one call. An exit code of -1 stands for a program that did not start, crashed or
// ran out of time, and `errors` is then empty; no test expects that value.
struct Run
{
    bool started = false;
    int exitCode = -1;
    QByteArray errors;
};

// Without the superuser's power to read any file, where asked.
Run run(const QStringList &command, bool asUnprivileged = false)
{
    QProcess process;
    // The command needs at least the program's name: first() and sliced(1) do not allow an empty
    // list.
    process.setProgram(command.first());
    process.setArguments(command.sliced(1));
    if (asUnprivileged) {
        // Runs in the child between fork and exec, so the test process keeps its own power to read
        // and clean up its files.
        process.setChildProcessModifier([] {
            // _exit() skips the exit handlers and buffers copied from the parent. No test expects
            // status 125, so a power that could not be dropped shows up as a failure.
            if (!dropPermissionOverrideForExec())
                ::_exit(125);
        });
    }
    process.start();
    if (!process.waitForStarted())
        return {};
    // A program still running after 30 seconds is killed when `process` is destroyed, so a hang
    // fails one row and does not stop the rest.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {true, -1, {}};
    return {true, process.exitCode(), process.readAllStandardError()};
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as a failure too, since a cut file would test something else than the
    // row says.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList filesIn(const QString &folder)
{
    // Hidden and special files are listed as well, so that a temporary file left behind is
    // noticed. The names come sorted, which the comparisons with fixed lists rely on.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

using Make = std::function<void(const QString &path)>;

Make content(const QByteArray &bytes)
{
    // The bytes are captured by value, because the function runs after the data slot that made
    // them has returned.
    return [bytes](const QString &path) { writeFile(path, bytes); };
}

// Overwrites the four bytes from `at` on, which must lie within the data. The array is passed by
// value, so the caller's sound file stays unchanged for the next row.
QByteArray patched(QByteArray bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

} // namespace

// QTest fills a table from each slot ending in `_data` and runs the slot of the same name without
// the ending once per row; the slots without a table run once. Each run makes its own temporary
// folders, so the rows do not depend on one another.
class TestThumbnailer : public QObject
{
    Q_OBJECT

private slots:
    void installedEntry();
    void thumbnails_data();
    void thumbnails();
    void inputForms_data();
    void inputForms();
    void hostileFiles_data();
    void hostileFiles();
    void outputFileTheClientMade_data();
    void outputFileTheClientMade();
    void outputThatCannotBeWritten();
    void badUsage_data();
    void badUsage();
};

void TestThumbnailer::installedEntry()
{
    const QHash<QString, Group> groups = readEntry(EntryPath);
    const Group entry = groups.value(QStringLiteral("Thumbnailer Entry"));
    const QString program = QStringLiteral(PREFIX "/bin/trovella-thumbnailer");
    QCOMPARE(entry.value(QStringLiteral("TryExec")), program);
    QVERIFY(QFileInfo(program).isExecutable());
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(u' ');
    // The full path is demanded here as for TryExec, so that a program of the same name elsewhere
    // on the search path cannot be run instead.
    QCOMPARE(exec.first(), program);
    QVERIFY(exec.contains(u"%s"));
    QVERIFY(exec.contains(u"%o"));
    // Either form of the input will do, because thumbnailCommand() supplies both.
    QVERIFY(exec.contains(u"%u") || exec.contains(u"%i"));
    const QString mimeTypes = entry.value(QStringLiteral("MimeType"));
    QVERIFY2(mimeTypes.endsWith(u';'), qPrintable(mimeTypes));
    const QStringList types = mimeTypes.split(u';', Qt::SkipEmptyParts);
    // Icons and cursors; animated cursors; programs, as Debian 12 and then 13 on name them.
    for (const char *type :
         {"image/vnd.microsoft.icon", "image/x-icon", "image/x-win-bitmap",
          "application/x-navi-animation", "application/x-ms-dos-executable",
          "application/vnd.microsoft.portable-executable", "application/x-ms-ne-executable",
          "application/x-msdownload", "application/x-dosexec"}) {
        QVERIFY2(types.contains(QLatin1StringView(type)), type);
    }
    // tumbler ranks its own gdk-pixbuf plugin at 2 and entries at 0 unless they say otherwise.
    const QString tumblerPriority =
        groups.value(QStringLiteral("X-Tumbler Settings")).value(QStringLiteral("Priority"));
    // A missing or unreadable number becomes 0 and fails here as well.
    QVERIFY2(tumblerPriority.toInt() > 2, qPrintable(tumblerPriority));
    QVERIFY(QFileInfo::exists(QStringLiteral(PREFIX "/share/man/man1/trovella-thumbnailer.1")));
}

void TestThumbnailer::thumbnails_data()
{
    QTest::addColumn<int>("index");
    const QList<Case> all = cases();
    // A row holds only the position, and thumbnails() builds the list anew, so cases() must return
    // the same order each time.
    for (qsizetype i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << int(i);
}

// Through the installed Exec line, from a folder and a file name with blanks, which the URI
// carries percent-escaped. A program shows its main icon, an animated cursor the frame it
// plays first.
void TestThumbnailer::thumbnails()
{
    QFETCH(int, index);
    const Case wanted = cases().at(index);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("my icons")));
    // The output has a folder of its own, so that anything beside the thumbnail in it was left by
    // the program.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString name = QString::fromLatin1(wanted.fileName);
    const QString input = dir.filePath(QStringLiteral("my icons/") + name);
    writeFile(input, wanted.icon);
    const QString output = dir.filePath(QStringLiteral("out/thumbnail.png"));
    // Makes sure the blanks really reach the program escaped: `the icon.ico` has to appear as
    // `my%20icons/the%20icon.ico`.
    QVERIFY(uriOf(input).contains(QStringLiteral("my%20icons/") +
                                  QString(name).replace(u' ', QStringLiteral("%20"))));

    const Run result = run(thumbnailCommand(uriOf(input), output, wanted.size));
    QVERIFY2(result.exitCode == 0, result.errors.constData());
    // A success must also be silent; a warning beside a good thumbnail fails the row.
    QCOMPARE(result.errors, QByteArray());
    QCOMPARE(filesIn(dir.filePath(QStringLiteral("out"))),
             QStringList{QStringLiteral("thumbnail.png")});
    QImage thumbnail;
    QVERIFY(thumbnail.load(output, "PNG"));
    const QByteArray wrong = mismatch(thumbnail, wanted);
    QVERIFY2(wrong.isEmpty(), wrong.constData());
}

void TestThumbnailer::inputForms_data()
{
    QTest::addColumn<bool>("asUri");
    QTest::addColumn<QString>("host");
    QTest::newRow("path") << false << QString();
    QTest::newRow("file URI") << true << QString();
    QTest::newRow("file URI of localhost") << true << QStringLiteral("localhost");
}

// A name with blanks, a percent sign, a hash and a letter beyond ASCII, which a URI escapes.
void TestThumbnailer::inputForms()
{
    QFETCH(bool, asUri);
    QFETCH(QString, host);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a b%20 \u00e9t\u00e9 #1.ico"));
    const Case wanted = cases().first();
    writeFile(input, wanted.icon);
    QString argument = input;
    if (asUri) {
        QUrl uri = QUrl::fromLocalFile(input);
        uri.setHost(host);
        argument = QString::fromLatin1(uri.toEncoded());
        // The name holds a literal `%20`, which is escaped to `%2520`. Decoding once gives the
        // name back, while decoding twice would turn it into a blank and miss the file. A bare
        // hash would start the URI's fragment and cut the name short.
        QVERIFY2(argument.contains(u"%2520") && argument.contains(u"%C3%A9") &&
                     argument.contains(u"%23"),
                 qPrintable(argument));
    }
    const QString output = dir.filePath(QStringLiteral("thumbnail.png"));
    // Called directly, since the Exec line would settle which form of the input is passed.
    const Run result = run({QStringLiteral(PREFIX "/bin/trovella-thumbnailer"),
                            QStringLiteral("-s"), QString::number(wanted.size), argument, output});
    QVERIFY2(result.exitCode == 0, result.errors.constData());
    QImage thumbnail;
    QVERIFY(thumbnail.load(output, "PNG"));
    QCOMPARE(mismatch(thumbnail, wanted), QByteArray());
}

void TestThumbnailer::hostileFiles_data()
{
    // The table holds functions instead of bytes, because some rows need a FIFO, a folder, a link
    // or special permissions at the path.
    QTest::addColumn<Make>("make");
    QTest::addColumn<QByteArray>("reason"); // in the message
    QTest::addColumn<bool>("asUnprivileged");

    const QByteArray sound = IcoWriter::write({bitmap(32, Red, 32)});
    // Positions in a file with a single image: 6 bytes of header, then a 16-byte entry with its
    // size field at 8 and its offset field at 12, so 14 and 18. The image follows at 22, and its
    // width stands 4 bytes into the DIB header, at 26.
    constexpr qsizetype EntrySize = 6 + 8, EntryOffset = 6 + 12, DibWidth = 6 + 16 + 4;
    QTest::newRow("not an icon") << content("hello, world\n") << QByteArray("481") << false;
    QTest::newRow("empty") << content({}) << QByteArray("481") << false;
    // Ten bytes hold the header and only 4 of the entry's 16 bytes.
    QTest::newRow("directory cut short") << content(sound.first(10)) << QByteArray("3718") << false;
    // The image starts at 22 and now claims the length of the whole file, so it ends 22 bytes too
    // late.
    QTest::newRow("image past the end")
        << content(patched(sound, EntrySize, quint32(sound.size()))) << QByteArray("3718") << false;
    // Offset 6 is where the directory's own entry begins.
    QTest::newRow("image inside the directory")
        << content(patched(sound, EntryOffset, 6)) << QByteArray("3718") << false;
    QTest::newRow("image wider than the decoder reads")
        << content(patched(sound, DibWidth, 50000)) << QByteArray("3718") << false;
    ProgramWriter::Program program;
    program.resources = {{ProgramWriter::ResourceType::Version, 1, 0x0409, QByteArray(40, 'v')}};
    QTest::newRow("program without icons")
        << content(ProgramWriter::write(program)) << QByteArray("481") << false;
    // The same program goes on with an icon group added, so the version resource is still in it.
    program.groups = {{IcoWriter::Type::Icon, 1, 0x0409, {bitmap(32, Red, 32)}}};
    program.damage = ProgramWriter::Damage::EntryOutsideSection;
    QTest::newRow("program whose main icon lies outside its resources")
        << content(ProgramWriter::write(program)) << QByteArray("3718") << false;
    QTest::newRow("animated cursor without frames")
        << content(AniWriter::write(AniWriter::Animation{})) << QByteArray("3718") << false;
    // Opening a FIFO that nobody writes to blocks by default. A program that waited on it would
    // run into the time limit of run() and fail the status check.
    QTest::newRow("FIFO") << Make([](const QString &path) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    }) << QByteArray("not a regular file")
                          << false;
    QTest::newRow("folder") << Make([](const QString &path) { QVERIFY(QDir().mkdir(path)); })
                            << QByteArray("not a regular file") << false;
    // One byte more than 64 MiB, or 67108865 bytes.
    QTest::newRow("too large") << Make([](const QString &path) {
        QFile file(path); // sparse: nothing of it is read
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(64) * 1024 * 1024 + 1));
    }) << QByteArray("481") << false;
    QTest::newRow("missing") << Make([](const QString &) {}) << QByteArray("not found") << false;
    // The link points to itself, so following it never reaches a file.
    QTest::newRow("link loop") << Make(
                                      [](const QString &path) { QVERIFY(QFile::link(path, path)); })
                               << QByteArray("symbolic links") << false;
    QTest::newRow("unreadable") << Make([sound](const QString &path) {
        writeFile(path, sound);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Everyone may search the folder, so the refusal comes from the permission bits of the
        // file itself.
        QVERIFY(QFile::setPermissions(QFileInfo(path).path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                          QFileDevice::ExeOther));
    }) << QByteArray("Permission denied")
                                << true;
}

// Each fails with one line that says why, and leaves nothing in the output's folder.
void TestThumbnailer::hostileFiles()
{
    QFETCH(Make, make);
    QFETCH(QByteArray, reason);
    QFETCH(bool, asUnprivileged);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("hostile.ico"));
    make(input);
    // A failed check inside `make` returns only from that function, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir out;
    // The owner and others may create files here, so an empty folder at the end does not merely
    // show that writing was refused.
    QVERIFY(QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                  QFileDevice::ExeOther));
    const QString output = out.filePath(QStringLiteral("thumbnail.png"));

    const Run result = run(thumbnailCommand(uriOf(input), output, 128), asUnprivileged);
    // Exactly 1: a crash or a timeout gives -1, and neither counts as a proper refusal.
    QVERIFY2(result.exitCode == 1, result.errors.constData());
    // One newline, and that at the very end, means one complete line.
    QVERIFY2(result.errors.startsWith("trovella-thumbnailer: ") && result.errors.count('\n') == 1 &&
                 result.errors.endsWith('\n'),
             result.errors.constData());
    QVERIFY2(result.errors.contains(reason), result.errors.constData());
    QCOMPARE(filesIn(out.path()), QStringList());
}

void TestThumbnailer::outputFileTheClientMade_data()
{
    QTest::addColumn<bool>("sound");
    QTest::newRow("sound icon") << true;
    QTest::newRow("not an icon") << false;
}

// tumbler makes the output file itself and reads the thumbnail through the descriptor it keeps
// open, so the PNG must land in that very file, and a failure leave it empty.
void TestThumbnailer::outputFileTheClientMade()
{
    QFETCH(bool, sound);
    const Case wanted = cases().first();
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("icon.ico"));
    writeFile(input, sound ? wanted.icon : QByteArray("not an icon"));
    const QString output = dir.filePath(QStringLiteral("tumbler-X1Y2Z3.png"));
    // O_EXCL makes sure the file is new, and O_CLOEXEC keeps the descriptor out of the program
    // under test, which has only the path to go by.
    const int fd =
        ::open(QFile::encodeName(output).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    // Closes the descriptor also when a check below returns early.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    const Run result = run(thumbnailCommand(uriOf(input), output, wanted.size));
    QCOMPARE(result.exitCode, sound ? 0 : 1);
    // The client's file must still be there after a failure, and nothing may stand beside it in
    // either case.
    QCOMPARE(filesIn(dir.path()),
             (QStringList{QStringLiteral("icon.ico"), QStringLiteral("tumbler-X1Y2Z3.png")}));
    QByteArray written;
    char chunk[4096];
    // Reads on from the bytes already collected, at 0, then 4096 and so on, until pread() returns
    // 0 or fails. The descriptor stays with the file opened above: had the program put another
    // file under that name, this would still read the old, empty one.
    for (ssize_t got; (got = ::pread(fd, chunk, sizeof chunk, off_t(written.size()))) > 0;)
        written.append(chunk, got);
    if (!sound) {
        QCOMPARE(written, QByteArray());
        return;
    }
    const QImage thumbnail = QImage::fromData(written, "PNG");
    QCOMPARE(mismatch(thumbnail, wanted), QByteArray());
}

void TestThumbnailer::outputThatCannotBeWritten()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("icon.ico"));
    writeFile(input, cases().first().icon);
    // The folder `missing` does not exist, and the listing below shows that the program has not
    // created it either.
    const QString output = dir.filePath(QStringLiteral("missing/thumbnail.png"));
    const Run result = run(thumbnailCommand(uriOf(input), output, 128));
    // The call itself is well formed, so this is 1 and not the 2 of a usage error.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains("cannot write") && result.errors.count('\n') == 1,
             result.errors.constData());
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("icon.ico")});
}

void TestThumbnailer::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    // `in.ico` is not created for these rows, so a status of 2 also shows that the arguments are
    // judged before the input is opened.
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("no size") << QStringList{QStringLiteral("in.ico"), QStringLiteral("out.png")};
    QTest::newRow("size zero") << QStringList{QStringLiteral("-s"), QStringLiteral("0"),
                                              QStringLiteral("in.ico"), QStringLiteral("out.png")};
    QTest::newRow("size not a number")
        << QStringList{QStringLiteral("-s"), QStringLiteral("big"), QStringLiteral("in.ico"),
                       QStringLiteral("out.png")};
    QTest::newRow("no output") << QStringList{QStringLiteral("-s"), QStringLiteral("128"),
                                              QStringLiteral("in.ico")};
    QTest::newRow("one file too many")
        << QStringList{QStringLiteral("-s"), QStringLiteral("128"), QStringLiteral("in.ico"),
                       QStringLiteral("out.png"), QStringLiteral("more.png")};
    QTest::newRow("an unknown option")
        << QStringList{QStringLiteral("--size"), QStringLiteral("128"), QStringLiteral("in.ico"),
                       QStringLiteral("out.png")};
}

void TestThumbnailer::badUsage()
{
    QFETCH(QStringList, arguments);
    const Run result =
        run(QStringList{QStringLiteral(PREFIX "/bin/trovella-thumbnailer")} + arguments);
    QCOMPARE(result.exitCode, 2);
    // Why, then how to call it.
    const QList<QByteArray> lines = result.errors.split('\n');
    // Two lines that each end in a newline split into three parts, the last one empty; a third
    // line or a missing final newline would fail.
    QVERIFY2(lines.size() == 3 && lines[0].startsWith("trovella-thumbnailer: ") &&
                 lines[1].startsWith("usage: ") && lines[2].isEmpty(),
             result.errors.constData());
}

// Runs with a QCoreApplication, so the test needs no display; QImage works without one.
QTEST_GUILESS_MAIN(TestThumbnailer)
#include "tst_thumbnailer.moc"
