#include "iconthumbnailcreator.h"

#include "decoder/iconcontainer.h"
#include "pictureimage/pictureimage.h"
#include "thumbnailer/thumbnail.h"

#include <KPluginFactory>

#include <QFile>
#include <QImage>

#include <algorithm>

K_PLUGIN_CLASS_WITH_JSON(IconThumbnailCreator, "trovellathumbnail.json")

IconThumbnailCreator::IconThumbnailCreator(QObject *parent, const QVariantList &args)
    : KIO::ThumbnailCreator(parent, args)
{
}

KIO::ThumbnailResult IconThumbnailCreator::create(const KIO::ThumbnailRequest &request)
{
    // KIO's thumbnail worker hands plug-ins local files only, remote ones copied first.
    const QString path = request.url().toLocalFile();
    // The target size counts device pixels already: 512 for a 256-pixel view at twice the scale.
    const int size = std::min(request.targetSize().width(), request.targetSize().height());
    if (path.isEmpty() || size < 1)
        return KIO::ThumbnailResult::fail();
    const IconDecoder::ContainerFile file(QFile::encodeName(path).toStdString());
    const Picture picture = Thumbnail::render(file.container(), size);
    if (!picture.isValid())
        return KIO::ThumbnailResult::fail();
    return KIO::ThumbnailResult::pass(toQImage(picture.image));
}

#include "iconthumbnailcreator.moc"
