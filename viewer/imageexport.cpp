#include "viewer/imageexport.h"

#include "tools/pngfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace ImageExport {

QString proposedName(const QString &iconFileName, const QImage &image)
{
    const qsizetype dot = iconFileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? iconFileName.left(dot) : iconFileName;
    return base + QLatin1Char('-') + QString::number(image.width()) + QLatin1Char('x') +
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

QString writePng(const QImage &image, const QString &path)
{
    return PngFile::write(image, QFile::encodeName(path));
}

QMimeData *mimeData(const QImage &image, const QString &file)
{
    auto *data = new QMimeData;
    data->setImageData(image);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    data->setData(QStringLiteral("image/png"), png);
    if (!file.isEmpty())
        data->setUrls({QUrl::fromLocalFile(file)});
    return data;
}

} // namespace ImageExport
