#include "viewer/imageexport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Image
{
    int side = 0;
    int bitsPerPixel = 0;
};

// The image Save All gets for an icon file "test.ico": its name as the window proposes it.
ImageExport::NamedImage named(const Image &image)
{
    QImage picture(image.side, image.side, QImage::Format_ARGB32);
    picture.fill(qRgba(image.side, image.bitsPerPixel, 7, 255));
    return {picture, ImageExport::proposedName(u"test.ico"_s, picture), image.bitsPerPixel};
}

// An image whose PNG does not compress below several pages: noise.
ImageExport::NamedImage noise(int side)
{
    ImageExport::NamedImage image = named({side, 32});
    QRandomGenerator random(side);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

// What another program leaves in a file of its own.
QByteArray theirs(const QString &name)
{
    return "theirs: " + name.toUtf8();
}

// Makes a file of another program's, failing rather than replacing: whether it did.
bool createTheirs(const QDir &folder, const QString &name)
{
    const QByteArray content = theirs(name);
    const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each file of the folder: another program's, untouched, or one of the images as a PNG. Gives
// how many are PNG files, or -1 when a file is neither.
int checkFolder(const QDir &folder, const QList<ImageExport::NamedImage> &images)
{
    int pngs = 0;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QByteArray content = contentOf(folder.filePath(name));
        if (content == theirs(name))
            continue;
        const QImage png = QImage::fromData(content, "PNG").convertToFormat(QImage::Format_ARGB32);
        const bool anImage = std::any_of(images.begin(), images.end(),
                                         [&](const auto &image) { return image.image == png; });
        if (!anImage)
            return -1;
        ++pngs;
    }
    return pngs;
}

} // namespace

class TestImageExport : public QObject
{
    Q_OBJECT

private slots:
    void namesAndNeverReplaces_data();
    void namesAndNeverReplaces();
    void stopsAtAFailureAndSaysWhy();
    void takesTheNextFreeNameWhileAnotherProgramCreatesThem();
    void savedImageNeverReplacesItsIconFile_data();
    void savedImageNeverReplacesItsIconFile();
};

void TestImageExport::namesAndNeverReplaces_data()
{
    QTest::addColumn<QList<Image>>("images");
    QTest::addColumn<QStringList>("there"); // files of another program's, already there
    QTest::addColumn<QStringList>("saved"); // in the order of the images
    QTest::newRow("sizes apart") << QList<Image>{{16, 8}, {32, 32}} << QStringList()
                                 << QStringList{u"test-16x16.png"_s, u"test-32x32.png"_s};
    QTest::newRow("one size, two depths")
        << QList<Image>{{32, 8}, {16, 4}, {32, 32}} << QStringList()
        << QStringList{u"test-32x32-8bit.png"_s, u"test-16x16.png"_s, u"test-32x32-32bit.png"_s};
    QTest::newRow("one size and depth twice")
        << QList<Image>{{32, 8}, {32, 8}} << QStringList()
        << QStringList{u"test-32x32-8bit.png"_s, u"test-32x32-8bit-2.png"_s};
    QTest::newRow("names taken") << QList<Image>{{16, 8}, {32, 32}}
                                 << QStringList{u"test-16x16.png"_s, u"test-16x16-2.png"_s,
                                                u"test-32x32.png"_s}
                                 << QStringList{u"test-16x16-3.png"_s, u"test-32x32-2.png"_s};
}

void TestImageExport::namesAndNeverReplaces()
{
    QFETCH(QList<Image>, images);
    QFETCH(QStringList, there);
    QFETCH(QStringList, saved);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    for (const QString &name : there)
        QVERIFY(createTheirs(dir, name));
    QList<ImageExport::NamedImage> toSave;
    for (const Image &image : images)
        toSave.append(named(image));

    const ImageExport::SavedImages result = ImageExport::saveAll(toSave, folder.path());
    QCOMPARE(result.text(), u"Saved %1 images into %2"_s.arg(images.size()).arg(folder.path()));
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const QImage png(dir.filePath(saved[i]), "PNG");
        QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), toSave[i].image);
    }
    QCOMPARE(checkFolder(dir, toSave), saved.size());
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden).size(), there.size() + saved.size());
}

// Says how many it saved before what stopped it, and leaves no partial file.
void TestImageExport::stopsAtAFailureAndSaysWhy()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(u"missing"_s);
    QCOMPARE(
        ImageExport::saveAll({named({16, 8}), named({32, 8})}, missing).text(),
        u"Saved 0 of 2 images into %1; stopped at test-16x16.png: No such file or directory"_s.arg(
            missing));

    // The first PNG fits under the limit, the noise's does not.
    const QList<ImageExport::NamedImage> images{named({16, 8}), noise(64), named({32, 8})};
    rlimit unlimited;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const rlimit limited{4096, unlimited.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ImageExport::SavedImages result = ImageExport::saveAll(images, folder.path());
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    QCOMPARE(result.text(),
             u"Saved 1 of 3 images into %1; stopped at test-64x64.png: File too large"_s.arg(
                 folder.path()));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"test-16x16.png"_s});
}

// Makes another program's file under the first free name of "BASE.png", "BASE-2.png" … :
// whether it did.
bool createTheirsUnderFreeName(const QDir &folder, const QString &base)
{
    for (int number = 1; number < 100000; ++number) {
        const QString name =
            number == 1 ? QString(base + u".png"_s) : u"%1-%2.png"_s.arg(base).arg(number);
        if (createTheirs(folder, name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Another program watches the folder and, each time Save All starts a file there, creates the
// first free name Save All would take for it: nothing of the other's is replaced, and the count
// is what Save All made.
void TestImageExport::takesTheNextFreeNameWhileAnotherProgramCreatesThem()
{
    constexpr int Images = 6;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QList<ImageExport::NamedImage> images;
    // Two names, each taken again and again, "test-1024x1024-32bit.png" and the like; large
    // enough that writing one gives the other program time to act.
    for (int i = 0; i < Images; ++i)
        images.append(noise(1024 + i % 2));
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_CREATE) >=
            0);
    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    int created = 0;
    std::thread other([&] {
        started = true;
        alignas(inotify_event) char events[4096];
        while (!done) {
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0)
                continue;
            const ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                if (event->len > 0 && std::string_view(event->name).starts_with(".trovella-"))
                    for (const QString &base :
                         {u"test-1024x1024-32bit"_s, u"test-1025x1025-32bit"_s})
                        created += createTheirsUnderFreeName(dir, base) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    });
    while (!started)
        std::this_thread::yield();
    const ImageExport::SavedImages result = ImageExport::saveAll(images, folder.path());
    done = true;
    other.join();
    ::close(watch);

    QCOMPARE(result.text(), u"Saved %1 images into %2"_s.arg(Images).arg(folder.path()));
    QCOMPARE(checkFolder(dir, images), Images);
    QVERIFY(created > 0); // while Save All ran
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden).size(), created + Images);
}

void TestImageExport::savedImageNeverReplacesItsIconFile_data()
{
    QTest::addColumn<QString>("target"); // in the icon file's folder
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("the icon file") << u"test.ico"_s << false;
    QTest::newRow("DIR/./NAME") << u"./test.ico"_s << false;
    QTest::newRow("a hard link to it") << u"saved.png"_s << true;
}

void TestImageExport::savedImageNeverReplacesItsIconFile()
{
    QFETCH(QString, target);
    QFETCH(bool, hardLink);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString icon = dir.filePath(u"test.ico"_s);
    QVERIFY(createTheirs(dir, u"test.ico"_s));
    const QString path = dir.filePath(target);
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(icon).constData(), QFile::encodeName(path).constData()),
                 0);
    QCOMPARE(ImageExport::writePng(named({16, 8}).image, path, QFile::encodeName(icon)),
             u"Same file as the input"_s);
    QCOMPARE(contentOf(icon), theirs(u"test.ico"_s));
}

QTEST_MAIN(TestImageExport)
#include "tst_imageexport.moc"
