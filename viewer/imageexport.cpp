/*
 * Names images as PNG files and hands them on: to a path the caller chose, as a numbered batch
 * into a folder, or as data for the clipboard or a drag. Each route converts to ARGB32 first,
 * because pixelView() reads the buffer as 32-bit pixels without checking the format. writePng()
 * replaces an existing file, while saveAll() moves on to the next number when a name is taken.
 */
#include "viewer/imageexport.h"

#include "pngfile/pngfile.h"
#include "toolkit/visiblename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QUrl>

namespace ImageExport {
namespace {

using Naming = PngFile::NewFile::Naming;

// A folder that keeps gaining files still has a free name among these many.
constexpr int MaxNumber = 100000;

// The name a file takes when `name` and the numbers before `number` are taken: `name` itself
// for 1, else "BASE-NUMBER.png".
QString numberedName(const QString &name, int number)
{
    // Only the last suffix is dropped, so "a.b-16x16.png" with number 2 becomes "a.b-16x16-2.png".
    return number == 1 ? name
                       : QFileInfo(name).completeBaseName() + QLatin1Char('-') +
                             QString::number(number) + QStringLiteral(".png");
}

// Names that several images would share carry each one's depth.
QStringList namesOf(const QList<NamedImage> &images)
{
    // Counting comes first, so that the first of several equal names gets its depth too: two
    // "app-32x32.png" become "app-32x32-8bit.png" and "app-32x32-32bit.png". Images of equal depth
    // still share a name, which saveAll() settles by numbers. Names must end in ".png", as four
    // characters are cut off, and the result keeps the order of the images.
    QHash<QString, int> uses;
    for (const NamedImage &image : images)
        ++uses[image.name];
    QStringList names;
    for (const NamedImage &image : images) {
        names.append(uses.value(image.name) == 1
                         ? image.name
                         : image.name.chopped(4) + QLatin1Char('-') +
                               QString::number(image.bitsPerPixel) + QStringLiteral("bit.png"));
    }
    return names;
}

QString imagesCounted(qsizetype count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" image") : QStringLiteral(" images"));
}

// The PNG writer takes the decoder's pixel layout, which is QImage's ARGB32.
PixelView pixelView(const QImage &argb32)
{
    // The view points into the image's own buffer, so the image must outlive it; callers keep it
    // in a local variable. The last value is the step between rows in pixels, not bytes.
    return {reinterpret_cast<const std::uint32_t *>(argb32.constBits()), argb32.width(),
            argb32.height(), std::ptrdiff_t(argb32.bytesPerLine() / sizeof(std::uint32_t))};
}

} // namespace

QString proposedName(const QString &iconFileName, const QImage &image, const QString &part)
{
    const qsizetype dot = iconFileName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place begins a hidden file's name rather than a suffix, so ".icon" is kept
    // whole.
    QString name = dot > 0 ? iconFileName.left(dot) : iconFileName;
    if (!part.isEmpty()) {
        QString safePart = part;
        for (QChar &character : safePart) {
            // A slash would be taken for a folder. With "app.ico", part "A/1" and a 32 x 32 image
            // the name is "app-A_1-32x32.png".
            if (character == QLatin1Char('/') || character.category() == QChar::Other_Control)
                character = QLatin1Char('_');
        }
        name += QLatin1Char('-') + safePart;
    }
    return name + QLatin1Char('-') + QString::number(image.width()) + QLatin1Char('x') +
           QString::number(image.height()) + QStringLiteral(".png");
}

QString freePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    // exists() follows links and is false for one whose target is gone, so links are asked for
    // separately. Numbers start at 2, the plain name counting as the first. No file is created, so
    // the path is free only as of this check.
    for (int number = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++number)
        candidate = dir.filePath(numberedName(name, number));
    return candidate;
}

QString writePng(const QImage &image, const QString &path, const QByteArray &source)
{
    const QImage argb32 = image.convertToFormat(QImage::Format_ARGB32);
    return QString::fromStdString(PngFile::write(pixelView(argb32),
                                                 QFile::encodeName(path).toStdString(),
                                                 PngFile::Existing::Replace, source.toStdString()));
}

QString SavedImages::text() const
{
    const QString into = QStringLiteral(" into ") + visibleName(folder);
    // An empty stoppedAt is the sign that every image was saved; failure is read only when it is
    // set.
    if (stoppedAt.isEmpty())
        return QStringLiteral("Saved ") + imagesCounted(saved) + into;
    return QStringLiteral("Saved ") + QString::number(saved) + QStringLiteral(" of ") +
           imagesCounted(total) + into + QStringLiteral("; stopped at ") + visibleName(stoppedAt) +
           QStringLiteral(": ") + failure;
}

SavedImages saveAll(const QList<NamedImage> &images, const QString &folder)
{
    SavedImages result{0, images.size(), folder, {}, {}};
    const std::string folderPath = QFile::encodeName(folder).toStdString();
    const QStringList names = namesOf(images);
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage argb32 = images[i].image.convertToFormat(QImage::Format_ARGB32);
        // Made once for each image and then offered one name after another. It is declared after
        // argb32, so the pixels outlive it.
        PngFile::NewFile file(pixelView(argb32), folderPath);
        Naming naming = Naming::NameTaken;
        for (int number = 1; number <= MaxNumber && naming == Naming::NameTaken; ++number)
            naming = file.nameWithoutReplacing(
                QFile::encodeName(numberedName(names[i], number)).toStdString());
        // Still NameTaken here means that all 100000 names were in use. The first failure ends the
        // batch, and the images saved before it stay in the folder.
        if (naming != Naming::Named) {
            result.stoppedAt = names[i];
            result.failure = naming == Naming::Failed ? QString::fromStdString(file.failure())
                                                      : QStringLiteral("no free name");
            return result;
        }
        ++result.saved;
    }
    return result;
}

QMimeData *mimeData(const QImage &image, const QString &file)
{
    // The caller takes over the object. It carries the image in Qt's own form, as PNG bytes for
    // other programs and, when a file is given, as that file's URL.
    auto *data = new QMimeData;
    data->setImageData(image);
    const QImage argb32 = image.convertToFormat(QImage::Format_ARGB32);
    const std::vector<unsigned char> png = PngFile::encode(pixelView(argb32));
    data->setData(QStringLiteral("image/png"),
                  QByteArray(reinterpret_cast<const char *>(png.data()), qsizetype(png.size())));
    if (!file.isEmpty())
        data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

} // namespace ImageExport
