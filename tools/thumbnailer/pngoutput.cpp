#include "tools/thumbnailer/pngoutput.h"

#include <QImageWriter>
#include <QSaveFile>

namespace Thumbnail {

QString writePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, "png");
    if (!writer.write(image))
        return writer.errorString(); // the temporary file goes with `file`
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace Thumbnail
