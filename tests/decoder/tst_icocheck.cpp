/*
 * Starts the icocheck program as a child process over files in a temporary folder and compares its
 * standard output, byte for byte, and its exit code: 0 when all is sound, 1 when a file or image
 * is refused, 2 for bad usage. Expected hashes are computed here from the source pixels, and the
 * PNGs the program writes are loaded back and compared with the source images.
 */
#include "icofixtures.h"

#include <QCryptographicHash>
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

namespace {

// The code stays -1 when the program could not be started or was ended by a signal, so it matches
// no expected code.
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
    std::vector<char *> argv;
    // argv points into words, which must therefore stay unchanged until the spawn. data() on a
    // non-const array gives the writable, nul-terminated text that argv needs.
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is caught; standard error stays the test's own.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Run run;
    char buffer[4096];
    // Output is drained before waitpid: a child that had filled the pipe would wait for a reader
    // and never exit. The parent's write end is closed first, or the end of file would not come.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// QVERIFY cannot be used in a function that returns a value, so a failed write ends the whole test
// program. The file is closed on return, so the child process finds all of it.
QByteArray write(const QTemporaryDir &dir, const QByteArray &name, const QByteArray &content)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", path.constData());
    return path;
}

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
            // For example, 0x80402010 divides by 4 and becomes 0x00402010: transparent, with its
            // colour left beneath. The hash has to count such a colour as zeros.
            const quint32 value = random.generate();
            image.setPixel(x, y, value % 4 == 0 ? value & 0x00ffffffu : value);
        }
    }
    return image;
}

} // namespace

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

private:
    // Shared by the tests, which reuse names: linesInOrderOverManyFiles and linePerImage both
    // write two.ico. Each writes its files anew before running icocheck on them.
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

// Without --all a file gets one line, for one chosen image: of 16, 32 and 48 pixels, the 32 one. A
// refused file does not stop the run, but it makes the exit code 1.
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
    QByteArray expected;
    for (int i = 0; i < 200; ++i) {
        // Every file is named apart, so that a line out of place shows.
        const QByteArray link = QFile::encodeName(m_dir.path()) + "/link" + QByteArray::number(i);
        // 7 leaves 3 when divided by 4, so the kinds come in the order 0, 3, 2, 1 and repeat, and
        // neighbours differ. The link to missing.ico can be made though its target does not exist.
        QVERIFY(
            QFile::link(QFile::decodeName(kinds[(i * 7) % kinds.size()]), QFile::decodeName(link)));
        files.append(link);
        expected += icocheck({link}).output;
    }
    const Run all = icocheck(files);
    QCOMPARE(all.output, expected);
    QCOMPARE(all.exitCode, 1);

    const Run sound = icocheck(QList<QByteArray>(100, kinds[0]) + QList<QByteArray>{kinds[1]});
    QCOMPARE(sound.exitCode, 0);
    QCOMPARE(sound.output.count('\n'), 101);
}

void TestIcoCheck::linePerImage()
{
    QByteArray file = IcoWriter::write(
        {entry(filled(16, 16, qRgb(1, 2, 3)), 8), entry(filled(32, 32, qRgb(1, 2, 3)), 32)});
    // 16 skips the first directory entry and 12 is where an entry keeps the offset of its image
    // data, so this overwrites the depth in the second image's own header. 7 is no valid depth;
    // the first image is untouched and still passes.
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
    // The output ends with a line break, so split gives one empty piece after the 258 lines.
    QCOMPARE(lines.size(), 258 + 1);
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
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(40, 50, 60, 128));
    image.setPixel(2, 0, qRgba(70, 80, 90, 0));
    image.setPixel(0, 1, qRgba(1, 2, 3, 4));
    image.setPixel(1, 1, qRgba(255, 255, 255, 0));
    image.setPixel(2, 1, qRgba(0, 0, 0, 255));
    // The length is given because the text would otherwise end at its first zero byte. 3 x 2
    // pixels of 4 bytes make 24, row by row as red, green, blue, alpha: (40, 50, 60, 128) is 28 32
    // 3c 80, not scaled by its alpha, and (70, 80, 90, 0) is four zeros.
    const QByteArray rgba("\x0a\x14\x1e\xff\x28\x32\x3c\x80\0\0\0\0"
                          "\x01\x02\x03\x04\0\0\0\0\0\0\0\xff",
                          24);
    const QByteArray path = write(m_dir, "hash.ico", icon(entry(image, 32)));
    const Run run = icocheck({"--hash", path});
    QCOMPARE(run.output, path + ": ok 3x2 32 bmp rgba-sha256=" + rgbaSha256(rgba) + '\n');
}

// Rows are 37 x 4 = 148 and 253 x 4 = 1012 bytes long. Neither is a multiple of the 64 bytes
// SHA-256 works in, so rows end inside a block.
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
    // RGBA8888 keeps its bytes in that order on any machine, while ARGB32 follows the machine's
    // byte order.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y) {
        uchar *pixel = rgba.scanLine(y);
        for (int x = 0; x < side; ++x, pixel += 4) {
            if (pixel[3] == 0)
                std::fill_n(pixel, 4, 0);
        }
    }
    // At 4 bytes a pixel the rows have no padding, so the buffer can be hashed in one piece.
    const QByteArray expected(reinterpret_cast<const char *>(rgba.constBits()), rgba.sizeInBytes());
    const QByteArray path = write(m_dir, "noise.ico", icon(entry(image, 32)));
    QTemporaryDir pngs;
    const Run run = icocheck({"--hash", "--png", QFile::encodeName(pngs.path()), path});
    QCOMPARE(run.output, path + ": ok " + QByteArray::number(side) + 'x' +
                             QByteArray::number(side) +
                             " 32 bmp rgba-sha256=" + rgbaSha256(expected) + '\n');
    QCOMPARE(run.exitCode, 0);
    // Compared with image, not with the zeroed rgba: the PNG must keep the colours under
    // transparent pixels that the hash leaves out.
    QCOMPARE(QImage(pngs.filePath(QStringLiteral("noise.ico.png")))
                 .convertToFormat(QImage::Format_ARGB32),
             image);
}

// Without --all the one chosen image, here the 24 x 24 one, goes to pair.ico.png; with --all the
// image's index comes before the ending. The names do not clash, so both runs can use one folder.
void TestIcoCheck::writesPngs()
{
    QTemporaryDir pngs;
    const QImage red = filled(16, 16, qRgb(255, 0, 0));
    const QImage blue = filled(24, 24, qRgb(0, 0, 255));
    const QByteArray path =
        write(m_dir, "pair.ico", IcoWriter::write({entry(red, 24), entry(blue, 8)}));
    const QByteArray folder = QFile::encodeName(pngs.path());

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
    // fopen takes the name as bytes; the write helper would pass it through a QString, which may
    // not carry bytes that are invalid in UTF-8.
    FILE *out = std::fopen(name.constData(), "wb");
    QVERIFY(out);
    std::fwrite(file.constData(), 1, size_t(file.size()), out);
    std::fclose(out);
    // "--" ends the options, so what follows is a file name, and the line printed must repeat it
    // byte for byte.
    const Run run = icocheck({"--", name});
    QCOMPARE(run.output, name + ": ok 8x8 4 bmp\n");
    QCOMPARE(run.exitCode, 0);
}

QTEST_MAIN(TestIcoCheck)
#include "tst_icocheck.moc"
