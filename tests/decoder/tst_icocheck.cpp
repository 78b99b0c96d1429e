/*
 * Runs the icocheck program as a child process over files made for the purpose, and compares its
 * standard output, exit status and PNG files with what is expected. The fixtures and writers build
 * icons, programs and animated cursors as bytes, write puts them into a folder that the tests
 * share, and icocheck hands back a Run. Throughout, status 0 means that everything asked for was
 * read, 1 that a file, group or image failed, and 2 bad usage. Pictures go to a separate folder in
 * each test that asks for them, since some tests compare its whole listing.
 */
#include "icofixtures.h"

#include "tools/aniwriter.h"
#include "tools/programwriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace IcoFixtures;
using ProgramWriter::Format;
using ProgramWriter::Group;

namespace {

// exitCode stays -1 if the program could not be started or was ended by a signal, so neither
// passes for a status of its own. Only standard output is collected.
struct Run
{
    int exitCode = -1;
    QByteArray output;
};

// Runs icocheck with arguments given as bytes, as the shell would hand over any file name.
Run icocheck(const QList<QByteArray> &arguments)
{
    QList<QByteArray> words = {ICOCHECK};
    words += arguments;
    // argv points into the arrays held by words, so words must be complete before the pointers are
    // taken and must outlive the call. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These steps run in the child before the program starts: its standard output becomes the
    // pipe, and it drops the reading end that only this process uses.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Run run;
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block on
    // writing while this process waited for it to exit. The end comes only because the parent's
    // copy of the writing end is closed above.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// Returns the path as bytes, ready to be passed to icocheck and to be looked for in its output. A
// file of the same name is replaced. A failure aborts the whole test program and not just one
// test.
QByteArray write(const QTemporaryDir &dir, const QByteArray &name, const QByteArray &content)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", path.constData());
    return path;
}

// rgba must hold the pixels from the top row down, four bytes each in the order R, G, B, A,
// without padding; the result is in lower-case hex, as icocheck prints it.
QByteArray rgbaSha256(const QByteArray &rgba)
{
    return QCryptographicHash::hash(rgba, QCryptographicHash::Sha256).toHex();
}

// Random colours and alpha, a quarter of the pixels fully transparent.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const quint32 value = random.generate();
            // A multiple of 4 loses its alpha but keeps its colour: 0x80123454 becomes 0x00123454.
            // Colours hidden under alpha 0 let the tests see whether the hash drops them and the
            // PNG keeps them.
            image.setPixel(x, y, value % 4 == 0 ? value & 0x00ffffffu : value);
        }
    }
    return image;
}

QByteArray write(const QTemporaryDir &dir, const QByteArray &name,
                 const ProgramWriter::Program &program)
{
    return write(dir, name, ProgramWriter::write(program));
}

// Lines of one file's images, each the file's name followed by one of `ends`.
QByteArray linesOf(const QByteArray &path, std::initializer_list<const char *> ends)
{
    QByteArray lines;
    for (const char *end : ends)
        lines += path + end + '\n';
    return lines;
}

// What an ok line says after "ok ", the hash included.
QByteArray description(const QByteArray &line)
{
    // 5 is the length of ": ok ", so "app.exe[APP/0]: ok 16x16 8 bmp" gives "16x16 8 bmp". The
    // line must hold that text: without it the index is -1 and the cut starts at byte 4.
    return line.mid(line.indexOf(": ok ") + 5);
}

const IcoWriter::Type IconType = IcoWriter::Type::Icon;
const IcoWriter::Type CursorType = IcoWriter::Type::Cursor;

// A cursor's image, with its hot spot.
IcoWriter::Entry pointer()
{
    IcoWriter::Entry pointer = entry(pattern(32, 32, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, 3), 32);
    pointer.hotSpot = {4, 9};
    return pointer;
}

// A program's groups as a linker writes them, not in the order Windows lists them: a named icon
// group, the main one, with images for a cell to choose from, a numbered one and a cursor.
QList<Group> programGroups()
{
    // The positions matter to the tests: 0 is the numbered icon, which the damage cases hit, 1 the
    // cursor and 2 the group APP. A changed order has to be carried into groupOf and into the
    // indexes used on this list.
    return {
        Group{IconType, 101, 0x0409, {entry(filled(24, 24, qRgb(9, 8, 7)), 4)}},
        Group{CursorType, 32512, 0x0409, {pointer()}},
        Group{IconType,
              QStringLiteral("APP"),
              0x0409,
              {entry(filled(16, 16, qRgb(1, 2, 3)), 8),
               entry(pattern(32, 32, {qRgb(200, 0, 0), qRgb(0, 90, 0)}, 5), 32),
               pngEntry(pattern(48, 48, {qRgb(0, 0, 250), qRgb(70, 70, 0)}, 4))}},
    };
}

ProgramWriter::Program program(Format format, QList<Group> groups)
{
    ProgramWriter::Program program;
    program.format = format;
    program.groups = std::move(groups);
    return program;
}

// Three frames, the first of two images, played from the last: 2, 0, 1, 0.
AniWriter::Animation animation()
{
    AniWriter::Animation animation;
    animation.frames = {
        IcoWriter::write({entry(filled(16, 16, qRgb(1, 2, 3)), 8),
                          entry(pattern(32, 32, {qRgb(200, 0, 0), qRgb(0, 90, 0)}, 5), 32)}),
        IcoWriter::write({pointer()}, CursorType),
        icon(pngEntry(pattern(24, 24, {qRgb(0, 0, 250), qRgb(70, 70, 0)}, 4))),
    };
    animation.sequence = {2, 0, 1, 0};
    return animation;
}

} // namespace

Q_DECLARE_METATYPE(ProgramWriter::Format)

class TestIcoCheck : public QObject
{
    Q_OBJECT

private slots:
    void badUsage_data();
    void badUsage();
    void linePerFile();
    void linesInOrderOverManyFiles();
    void linePerImage();
    void linePerImagePastTheImagesRead();
    void hashesRgbaWithTransparentPixelsAsZeros();
    void hashesAndWritesWholeImages_data();
    void hashesAndWritesWholeImages();
    void writesPngs();
    void takesFileNamesAsBytes();
    void programLines_data();
    void programLines();
    void programOfAnySize();
    void programFailures_data();
    void programFailures();
    void programImagesHashAsInIconFiles_data();
    void programImagesHashAsInIconFiles();
    void programPngs();
    void groupsPastTheGroupsListed();
    void groupNamesShownAndFileNamed();
    void animatedCursorLines();
    void animatedCursorFrameFailing();
    void animatedCursorPngs();

private:
    // Lives as long as the test object, so files stay from one test to the next and a name used
    // again, such as app.exe, is overwritten. missing.ico must never be written here.
    QTemporaryDir m_dir;
};

void TestIcoCheck::badUsage_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::newRow("no files") << QList<QByteArray>{};
    QTest::newRow("options only") << QList<QByteArray>{"--all", "--hash"};
    QTest::newRow("unknown option") << QList<QByteArray>{"--fast", "x.ico"};
    QTest::newRow("--png without a folder") << QList<QByteArray>{"x.ico", "--png"};
}

void TestIcoCheck::badUsage()
{
    QFETCH(QList<QByteArray>, arguments);
    const Run run = icocheck(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QByteArray());
}

void TestIcoCheck::linePerFile()
{
    const QByteArray sizes = write(m_dir, "sizes.ico",
                                   IcoWriter::write({entry(filled(16, 16, qRgb(1, 2, 3)), 8),
                                                     entry(filled(32, 32, qRgb(1, 2, 3)), 32),
                                                     entry(filled(48, 48, qRgb(1, 2, 3)), 24)}));
    const QByteArray png = write(m_dir, "png.ico", icon(pngEntry(filled(20, 10, qRgb(1, 2, 3)))));
    const QByteArray text = write(m_dir, "text.ico", "not an icon");
    const QByteArray missing = QFile::encodeName(m_dir.path()) + "/missing.ico";

    const Run sound = icocheck({sizes, png});
    QCOMPARE(sound.output, sizes + ": ok 32x32 32 bmp\n" + png + ": ok 20x10 32 png\n");
    QCOMPARE(sound.exitCode, 0);

    // The sound file stands between two failing ones: its line must still come, though the run as
    // a whole ends with 1.
    const Run mixed = icocheck({text, sizes, missing});
    QCOMPARE(mixed.output, text + ": error 481 Not an icon file\n" + sizes + ": ok 32x32 32 bmp\n" +
                               missing + ": error 53 File not found\n");
    QCOMPARE(mixed.exitCode, 1);
}

// A long list is checked on several threads; its lines still come in the order given, each
// as a run over its file alone prints it.
void TestIcoCheck::linesInOrderOverManyFiles()
{
    const QList<QByteArray> kinds = {
        write(m_dir, "one.ico", icon(entry(filled(16, 16, qRgb(1, 2, 3)), 32))),
        write(m_dir, "two.ico", icon(pngEntry(filled(20, 10, qRgb(1, 2, 3))))),
        write(m_dir, "text.ico", "not an icon"),
        QFile::encodeName(m_dir.path()) + "/missing.ico",
    };
    QList<QByteArray> files;
    // Built from runs over one file each, so that the long run is measured against the program's
    // own lines and not against wording repeated here.
    QByteArray expected;
    for (int i = 0; i < 200; ++i) {
        // Every file is named apart, so that a line out of place shows.
        const QByteArray link = QFile::encodeName(m_dir.path()) + "/link" + QByteArray::number(i);
        // 7 leaves 3 when divided by 4, so i = 0, 1, 2, 3 picks the kinds 0, 3, 2, 1 and so on:
        // neighbours differ and each kind comes up 50 times. QFile::link makes symbolic links,
        // which may point at the file that is missing.
        QVERIFY(
            QFile::link(QFile::decodeName(kinds[(i * 7) % kinds.size()]), QFile::decodeName(link)));
        files.append(link);
        expected += icocheck({link}).output;
    }
    const Run all = icocheck(files);
    QCOMPARE(all.output, expected);
    QCOMPARE(all.exitCode, 1);

    // One path given 100 times gets 100 lines, as repeats are not merged; the PNG icon adds the
    // last.
    const Run sound = icocheck(QList<QByteArray>(100, kinds[0]) + QList<QByteArray>{kinds[1]});
    QCOMPARE(sound.exitCode, 0);
    QCOMPARE(sound.output.count('\n'), 101);
}

void TestIcoCheck::linePerImage()
{
    QByteArray file = IcoWriter::write(
        {entry(filled(16, 16, qRgb(1, 2, 3)), 8), entry(filled(32, 32, qRgb(1, 2, 3)), 32)});
    // A directory entry has 16 bytes with the image's offset at byte 12, so FirstEntry + 16 + 12
    // is where the second entry keeps it. The depth in that image's header becomes 7, which no
    // bitmap uses, while the first image stays as it was.
    putU16(file, qsizetype(u32At(file, FirstEntry + 16 + 12)) + DibDepth, 7);
    const QByteArray path = write(m_dir, "two.ico", file);
    const Run run = icocheck({"--all", path});
    QCOMPARE(run.output, path + "[0]: ok 16x16 8 bmp\n" + path +
                             "[1]: error 3718 Damaged icon file: unknown bit depth\n");
    QCOMPARE(run.exitCode, 1);
}

// A directory's entries past the 256 that are read get a line each, saying why.
void TestIcoCheck::linePerImagePastTheImagesRead()
{
    const QByteArray path = write(
        m_dir, "many.ico", IcoWriter::writeRepeated(entry(filled(2, 2, qRgb(1, 2, 3)), 8), 258));
    const Run run = icocheck({"--all", path});
    const QList<QByteArray> lines = run.output.split('\n');
    QCOMPARE(lines.size(), 258 + 1);
    // Entries count from 0, so 255 is the last of the 256 that are read, and 256 and 257 are the
    // two refused.
    QCOMPARE(lines[255], path + "[255]: ok 2x2 8 bmp");
    for (const qsizetype i : {256, 257}) {
        QCOMPARE(lines[i], path + '[' + QByteArray::number(i) +
                               "]: error 3718 Damaged icon file: more than 256 images; no icon "
                               "holds more, and the rest are not read");
    }
    QCOMPARE(run.exitCode, 1);
}

void TestIcoCheck::hashesRgbaWithTransparentPixelsAsZeros()
{
    // Two pixels, (2, 0) and (1, 1), have alpha 0 over a colour that is not black, and (0, 1) has
    // an alpha of just 4: only the first two may turn into zeros.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(40, 50, 60, 128));
    image.setPixel(2, 0, qRgba(70, 80, 90, 0));
    image.setPixel(0, 1, qRgba(1, 2, 3, 4));
    image.setPixel(1, 1, qRgba(255, 255, 255, 0));
    image.setPixel(2, 1, qRgba(0, 0, 0, 255));
    // The upper row comes first and (1, 0) keeps 40, 50, 60 as 28 32 3c, not multiplied by its
    // alpha of 128. The length, 3 x 2 x 4 = 24, has to be given because the text holds zero bytes.
    const QByteArray rgba("\x0a\x14\x1e\xff\x28\x32\x3c\x80\0\0\0\0"
                          "\x01\x02\x03\x04\0\0\0\0\0\0\0\xff",
                          24);
    const QByteArray path = write(m_dir, "hash.ico", icon(entry(image, 32)));
    const Run run = icocheck({"--hash", path});
    QCOMPARE(run.output, path + ": ok 3x2 32 bmp rgba-sha256=" + rgbaSha256(rgba) + '\n');
}

void TestIcoCheck::hashesAndWritesWholeImages_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("a row shorter than a block of the hash") << 37;
    QTest::newRow("rows across blocks") << 253;
}

void TestIcoCheck::hashesAndWritesWholeImages()
{
    QFETCH(int, side);
    const QImage image = noise(side, side);
    // Works out the expected bytes apart from icocheck: Format_RGBA8888 puts R, G, B, A in memory
    // in that order on any machine, so pixel[3] is the alpha.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y) {
        uchar *pixel = rgba.scanLine(y);
        for (int x = 0; x < side; ++x, pixel += 4) {
            if (pixel[3] == 0)
                std::fill_n(pixel, 4, 0);
        }
    }
    const QByteArray expected(reinterpret_cast<const char *>(rgba.constBits()), rgba.sizeInBytes());
    const QByteArray path = write(m_dir, "noise.ico", icon(entry(image, 32)));
    QTemporaryDir pngs;
    const Run run = icocheck({"--hash", "--png", QFile::encodeName(pngs.path()), path});
    QCOMPARE(run.output, path + ": ok " + QByteArray::number(side) + 'x' +
                             QByteArray::number(side) +
                             " 32 bmp rgba-sha256=" + rgbaSha256(expected) + '\n');
    QCOMPARE(run.exitCode, 0);
    // Compared with the image as made, not with rgba: unlike the hash, the PNG keeps the colour of
    // fully transparent pixels.
    QCOMPARE(QImage(pngs.filePath(QStringLiteral("noise.ico.png")))
                 .convertToFormat(QImage::Format_ARGB32),
             image);
}

void TestIcoCheck::writesPngs()
{
    QTemporaryDir pngs;
    const QImage red = filled(16, 16, qRgb(255, 0, 0));
    const QImage blue = filled(24, 24, qRgb(0, 0, 255));
    const QByteArray path =
        write(m_dir, "pair.ico", IcoWriter::write({entry(red, 24), entry(blue, 8)}));
    const QByteArray folder = QFile::encodeName(pngs.path());

    // Without --all only the chosen image is written, the blue 24 x 24 one, under the file's name
    // plus .png; with --all the image's number comes in between, counted from 0.
    QCOMPARE(icocheck({"--png", folder, path}).exitCode, 0);
    QCOMPARE(QImage(pngs.filePath(QStringLiteral("pair.ico.png")))
                 .convertToFormat(QImage::Format_ARGB32),
             blue);

    QCOMPARE(icocheck({"--all", "--png", folder, path}).exitCode, 0);
    QCOMPARE(QImage(pngs.filePath(QStringLiteral("pair.ico.0.png")))
                 .convertToFormat(QImage::Format_ARGB32),
             red);
    QCOMPARE(QImage(pngs.filePath(QStringLiteral("pair.ico.1.png")))
                 .convertToFormat(QImage::Format_ARGB32),
             blue);
}

void TestIcoCheck::takesFileNamesAsBytes()
{
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/\xff\xfe-caf\xe9.ico";
    // QTemporaryDir cannot see such names to remove them.
    const auto removeFile = qScopeGuard([&name] { ::unlink(name.constData()); });
    const QByteArray file = icon(entry(filled(8, 8, qRgb(1, 2, 3)), 4));
    FILE *out = std::fopen(name.constData(), "wb");
    QVERIFY(out);
    std::fwrite(file.constData(), 1, size_t(file.size()), out);
    std::fclose(out);
    const Run run = icocheck({"--", name});
    // Opened as given, shown with the bytes that are not UTF-8 as codes.
    QCOMPARE(run.output,
             QFile::encodeName(m_dir.path()) + "/<0xFF><0xFE>-caf<0xE9>.ico: ok 8x8 4 bmp\n");
    QCOMPARE(run.exitCode, 0);
}

void TestIcoCheck::programLines_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("PE32") << Format::Pe32 << QByteArray("app.exe");
    QTest::newRow("PE32+") << Format::Pe32Plus << QByteArray("app64.dll");
    QTest::newRow("NE") << Format::Ne << QByteArray("icons.icl");
}

// The plain line is the cell's image of the main icon, the named group that Windows lists
// first; --all gives every image of every group in that order.
void TestIcoCheck::programLines()
{
    QFETCH(Format, format);
    QFETCH(QByteArray, name);
    const QByteArray path = write(m_dir, name, program(format, programGroups()));

    const Run plain = icocheck({path});
    // APP has images of 16, 32 and 48 pixels; the 24 x 24 one of group 101 is written first in the
    // file but is passed over.
    QCOMPARE(plain.output, path + ": ok 32x32 32 bmp\n");
    QCOMPARE(plain.exitCode, 0);

    const Run all = icocheck({"--all", path});
    // A named group appears by its name, a numbered one with #, a cursor group with cursor before
    // that, and the image's number in the group follows the slash.
    QCOMPARE(all.output, linesOf(path, {"[APP/0]: ok 16x16 8 bmp", "[APP/1]: ok 32x32 32 bmp",
                                        "[APP/2]: ok 48x48 32 png", "[#101/0]: ok 24x24 4 bmp",
                                        "[cursor#32512/0]: ok 32x32 32 bmp"}));
    QCOMPARE(all.exitCode, 0);
}

// The 64 MiB beyond which a file is no icon file holds for icon files, not for programs.
void TestIcoCheck::programOfAnySize()
{
    ProgramWriter::Program large = program(Format::Pe32, programGroups());
    // 100 << 20 is 104,857,600 bytes, more than the 67,108,864 of 64 MiB.
    large.fileSize = quint64(100) << 20;
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("large.exe")));
    QVERIFY(ProgramWriter::layOut(large).save(QFile::decodeName(path)));
    QCOMPARE(icocheck({path}).output, path + ": ok 32x32 32 bmp\n");
}

void TestIcoCheck::programFailures_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("plain");    // the plain line, after the file name
    QTest::addColumn<QByteArray>("allLines"); // with --all, @ standing for the file name

    ProgramWriter::Program noIcons = program(Format::Pe32, {});
    noIcons.resources = {{ProgramWriter::ResourceType::Version, 1, 0x0409, QByteArray(40, 'v')}};
    QTest::newRow("no icon or cursor group")
        << ProgramWriter::write(noIcons) << QByteArray(": error 481 ")
        << QByteArray("@: error 481 ");
    ProgramWriter::Program notPe = program(Format::Pe32, programGroups());
    notPe.damage = ProgramWriter::Damage::NotPeOrNe;
    QTest::newRow("neither PE nor NE")
        << ProgramWriter::write(notPe) << QByteArray(": error 481 ") << QByteArray("@: error 481 ");

    // The damaged group is the first one written, the numbered one: the main icon stays sound.
    const auto damaged = [](ProgramWriter::Damage damage) {
        ProgramWriter::Program damaged = program(Format::Pe32, programGroups());
        damaged.damage = damage;
        return ProgramWriter::write(damaged);
    };
    // Here the group itself can be read and its image 0 fails, so the line says #101/0; in the
    // next case the group cannot be read at all and the line says #101 without an image.
    QTest::newRow("a group names an image the program lacks")
        << damaged(ProgramWriter::Damage::MissingImage) << QByteArray(": ok 32x32 32 bmp\n")
        << QByteArray("@[APP/2]: ok 48x48 32 png\n@[#101/0]: error 3718 ");
    QTest::newRow("a group outside the resource section")
        << damaged(ProgramWriter::Damage::EntryOutsideSection) << QByteArray(": ok 32x32 32 bmp\n")
        << QByteArray("@[APP/2]: ok 48x48 32 png\n@[#101]: error 3718 ");
}

// A file that is no program of icons gives one line; a group that cannot be read, one line
// of its own among the others'. Either makes the exit status 1.
void TestIcoCheck::programFailures()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, allLines);
    const QByteArray path = write(m_dir, "damaged.exe", file);
    const Run run = icocheck({path});
    // The rows give error lines only as far as the number, so the start is compared; the count
    // then makes sure that no second line follows.
    QVERIFY2(run.output.startsWith(QByteArray(path + plain)), run.output.constData());
    QCOMPARE(run.output.count('\n'), 1);
    // The expected status is read off the expected line: the main icon may be sound and give 0
    // while --all, below, meets the damaged group and gives 1.
    QCOMPARE(run.exitCode, plain.contains(": ok ") ? 0 : 1);
    const Run all = icocheck({"--all", path});
    QVERIFY2(all.output.contains(QByteArray(allLines).replace('@', path)), all.output.constData());
    QCOMPARE(all.exitCode, 1);
}

void TestIcoCheck::programImagesHashAsInIconFiles_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("PE32") << Format::Pe32;
    QTest::newRow("PE32+") << Format::Pe32Plus;
    QTest::newRow("NE") << Format::Ne;
}

// Every image of a group is the image of the icon file the group would make: its lines, hash
// included, are the icon file's.
void TestIcoCheck::programImagesHashAsInIconFiles()
{
    QFETCH(Format, format);
    const QList<Group> groups = programGroups();
    const QByteArray path = write(m_dir, "app.exe", program(format, groups));
    const QList<QByteArray> lines = icocheck({"--all", "--hash", path}).output.split('\n');
    const QList<QByteArray> expectedOrder = {"APP", "#101", "cursor#32512"};
    // Places in programGroups for the labels above: APP is written last, at 2, group 101 at 0 and
    // the cursor at 1.
    const QList<int> groupOf = {2, 0, 1};
    qsizetype line = 0;
    for (qsizetype g = 0; g < expectedOrder.size(); ++g) {
        const Group &group = groups[groupOf[g]];
        const QByteArray ico =
            write(m_dir, "group.ico", IcoWriter::write(group.entries, group.type));
        const QList<QByteArray> icoLines = icocheck({"--all", "--hash", ico}).output.split('\n');
        for (qsizetype i = 0; i < group.entries.size(); ++i, ++line) {
            QVERIFY(lines[line].startsWith(QByteArray(path + '[' + expectedOrder[g] + '/' +
                                                      QByteArray::number(i) + "]: ok ")));
            QVERIFY(description(lines[line]).contains(" rgba-sha256="));
            QCOMPARE(description(lines[line]), description(icoLines[i]));
        }
    }
    QCOMPARE(lines[line], QByteArray());
}

// Pictures are named after the file, the group and the image: NAME.G.N.png.
void TestIcoCheck::programPngs()
{
    QTemporaryDir pngs;
    const QList<Group> groups = programGroups();
    const QByteArray path = write(m_dir, "app.exe", program(Format::Pe32, groups));
    const QByteArray folder = QFile::encodeName(pngs.path());
    QCOMPARE(icocheck({"--png", folder, path}).exitCode, 0);
    QCOMPARE(icocheck({"--all", "--png", folder, path}).exitCode, 0);
    // The whole listing, sorted by name: app.exe.png comes from the first run, the other five from
    // --all, and no other file may be there.
    QCOMPARE(
        QDir(pngs.path()).entryList(QDir::Files),
        QStringList({QStringLiteral("app.exe.#101.0.png"), QStringLiteral("app.exe.APP.0.png"),
                     QStringLiteral("app.exe.APP.1.png"), QStringLiteral("app.exe.APP.2.png"),
                     QStringLiteral("app.exe.cursor#32512.0.png"), QStringLiteral("app.exe.png")}));
    COMPARE_PIXELS(QImage(pngs.filePath(QStringLiteral("app.exe.png"))),
                   groups[2].entries[1].image);
    COMPARE_PIXELS(QImage(pngs.filePath(QStringLiteral("app.exe.APP.2.png"))),
                   groups[2].entries[2].image);
    COMPARE_PIXELS(QImage(pngs.filePath(QStringLiteral("app.exe.cursor#32512.0.png"))),
                   groups[1].entries[0].image);
}

// Groups past the 4096 listed get one line for the file, saying why; the cell's choice is made
// among those listed.
void TestIcoCheck::groupsPastTheGroupsListed()
{
    QList<Group> groups;
    for (quint16 id = 1; id <= 4098; ++id)
        groups.append(Group{IconType, id, 0x0409, {entry(filled(1, 1, qRgb(1, 2, 3)), 1)}});
    const QByteArray path = write(m_dir, "many.dll", program(Format::Pe32, groups));
    const Run all = icocheck({"--all", path});
    const QList<QByteArray> lines = all.output.split('\n');
    // 4096 image lines, one line for the file and the empty piece after the last line feed. That
    // the sum equals the 4098 groups written is chance.
    QCOMPARE(lines.size(), 4096 + 1 + 1);
    QCOMPARE(lines[4095], path + "[#4096/0]: ok 1x1 1 bmp");
    QCOMPARE(lines[4096], path + ": error 3718 Damaged icon file: more than 4096 icon and cursor "
                                 "groups; no program holds more, and the rest are not read");
    QCOMPARE(all.exitCode, 1);
    // Without --all the groups left out do not count as a failure: the status is 0 and no line
    // speaks of them.
    const Run plain = icocheck({path});
    QCOMPARE(plain.output, path + ": ok 1x1 1 bmp\n");
    QCOMPARE(plain.exitCode, 0);
}

// A group's name is the program's own text: a line feed or a bidirectional control in it shows
// as its code and cannot start a line, and a slash cannot lead the picture into a folder.
void TestIcoCheck::groupNamesShownAndFileNamed()
{
    const QString name = QStringLiteral("A/B\nC\u202Ed\u00e9");
    const QByteArray path = write(
        m_dir, "names.exe",
        program(Format::Pe32,
                {Group{IconType, name, 0x0409, {entry(filled(16, 16, qRgb(1, 2, 3)), 8)}},
                 Group{CursorType, name, 0x0409, {entry(filled(16, 16, qRgb(1, 2, 3)), 8)}}}));
    QTemporaryDir pngs;
    const Run run = icocheck({"--all", "--png", QFile::encodeName(pngs.path()), path});
    // Both groups have the same name and are told apart by cursor:, with a colon where a numbered
    // group has #. The é is ordinary text and comes out as its UTF-8 bytes, c3 a9.
    QCOMPARE(run.output,
             linesOf(path, {"[A/B<U+000A>C<U+202E>d\xc3\xa9/0]: ok 16x16 8 bmp",
                            "[cursor:A/B<U+000A>C<U+202E>d\xc3\xa9/0]: ok 16x16 8 bmp"}));
    QCOMPARE(run.exitCode, 0);
    // In file names the slash and the line feed become _, while U+202E stays as it is, unlike in
    // the lines.
    QCOMPARE(QDir(pngs.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("names.exe.A_B_C\u202Ed\u00e9.0.png"),
                          QStringLiteral("names.exe.cursor:A_B_C\u202Ed\u00e9.0.png")}));
}

// The plain line is the cell's image of the frame played first; --all gives every image of every
// frame in file order, FILE[F/N].
void TestIcoCheck::animatedCursorLines()
{
    const QByteArray path = write(m_dir, "busy.ani", AniWriter::write(animation()));
    const Run plain = icocheck({path});
    QCOMPARE(plain.output, path + ": ok 24x24 32 png\n");
    QCOMPARE(plain.exitCode, 0);
    const Run all = icocheck({"--all", path});
    QCOMPARE(all.output, linesOf(path, {"[0/0]: ok 16x16 8 bmp", "[0/1]: ok 32x32 32 bmp",
                                        "[1/0]: ok 32x32 32 bmp", "[2/0]: ok 24x24 32 png"}));
    QCOMPARE(all.exitCode, 0);

    AniWriter::Animation inFileOrder = animation();
    // With no sequence the frames are played as they lie in the file, so the line is frame 0's,
    // where 32 x 32 is chosen over 16 x 16.
    inFileOrder.sequence.clear();
    const QByteArray unordered = write(m_dir, "walk.ani", AniWriter::write(inFileOrder));
    QCOMPARE(icocheck({unordered}).output, unordered + ": ok 32x32 32 bmp\n");
}

// A frame that is no icon gives one line of its own; the file's other frames are still read.
void TestIcoCheck::animatedCursorFrameFailing()
{
    AniWriter::Animation broken = animation();
    broken.frames[1] = "not an icon";
    const QByteArray path = write(m_dir, "broken.ani", AniWriter::write(broken));
    const Run all = icocheck({"--all", path});
    const QList<QByteArray> lines = all.output.split('\n');
    // Frame 0 gives two lines, the broken frame one and frame 2 one; the fifth piece is the empty
    // one after the last line feed.
    QCOMPARE(lines.size(), 4 + 1);
    QCOMPARE(lines[1], path + "[0/1]: ok 32x32 32 bmp");
    QCOMPARE(lines[2],
             path + "[1]: error 3718 Damaged animated cursor: a frame that is no icon or cursor");
    QCOMPARE(lines[3], path + "[2/0]: ok 24x24 32 png");
    QCOMPARE(all.exitCode, 1);
    // The frame played first is sound.
    QCOMPARE(icocheck({path}).exitCode, 0);
    // Now the broken frame is played first. The plain line reports it and does not fall back on
    // frame 0, which is sound.
    broken.sequence = {1, 0};
    const QByteArray first = write(m_dir, "first.ani", AniWriter::write(broken));
    const Run plain = icocheck({first});
    QCOMPARE(plain.output,
             first + ": error 3718 Damaged animated cursor: a frame that is no icon or cursor\n");
    QCOMPARE(plain.exitCode, 1);
}

// Pictures are named after the file, the frame and the image: NAME.F.N.png.
void TestIcoCheck::animatedCursorPngs()
{
    QTemporaryDir pngs;
    const QByteArray path = write(m_dir, "busy.ani", AniWriter::write(animation()));
    const QByteArray folder = QFile::encodeName(pngs.path());
    QCOMPARE(icocheck({"--png", folder, path}).exitCode, 0);
    QCOMPARE(icocheck({"--all", "--png", folder, path}).exitCode, 0);
    QCOMPARE(QDir(pngs.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("busy.ani.0.0.png"), QStringLiteral("busy.ani.0.1.png"),
                          QStringLiteral("busy.ani.1.0.png"), QStringLiteral("busy.ani.2.0.png"),
                          QStringLiteral("busy.ani.png")}));
    // The reference is decoded straight from the frame's own bytes, without going through the .ani
    // file.
    const QImage played = imageOf(IconBytes(animation().frames[2]).file.decodeImage(0));
    COMPARE_PIXELS(QImage(pngs.filePath(QStringLiteral("busy.ani.png"))), played);
    COMPARE_PIXELS(QImage(pngs.filePath(QStringLiteral("busy.ani.2.0.png"))), played);
    COMPARE_PIXELS(QImage(pngs.filePath(QStringLiteral("busy.ani.0.1.png"))),
                   imageOf(IconBytes(animation().frames[0]).file.decodeImage(1)));
}

QTEST_MAIN(TestIcoCheck)
#include "tst_icocheck.moc"
