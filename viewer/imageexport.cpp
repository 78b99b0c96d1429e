#include "viewer/imageexport.h"

#include "pngfile/pngfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace ImageExport {

QString proposedName(const QString &iconFileName, const QImage &image, const QString &part)
{
    const qsizetype dot = iconFileName.lastIndexOf(QLatin1Char('.'));
    QString name = dot > 0 ? iconFileName.left(dot) : iconFileName;
    if (!part.isEmpty()) {
        QString safePart = part;
        for (QChar &character : safePart) {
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
    const QString base = QFileInfo(name).completeBaseName();
    QString candidate = dir.filePath(name);
    for (int number = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++number)
        candidate = dir.filePath(base + QLatin1Char('-') + QString::number(number) +
                                 QStringLiteral(".png"));
    return candidate;
}

namespace {

// The PNG writer takes the decoder's pixel layout, which is QImage's ARGB32.
PixelView pixelView(const QImage &argb32)
{
    return {reinterpret_cast<const std::uint32_t *>(argb32.constBits()), argb32.width(),
            argb32.height(), std::ptrdiff_t(argb32.bytesPerLine() / sizeof(std::uint32_t))};
}

} // namespace

QString writePng(const QImage &image, const QString &path)
{
    const QImage argb32 = image.convertToFormat(QImage::Format_ARGB32);
    return QString::fromStdString(
        PngFile::write(pixelView(argb32), QFile::encodeName(path).toStdString()));
}

QMimeData *mimeData(const QImage &image, const QString &file)
{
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
