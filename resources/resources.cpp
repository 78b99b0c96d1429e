#include "resources/resources.h"

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "pictureimage/pictureimage.h"

#include <QFile>
#include <QPixmap>

namespace {

QByteArray embeddedFile(const QString &fileName)
{
    QFile file(QStringLiteral(":/icons/") + fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QIcon programIcon()
{
    // Every size the file holds, so the desktop shows a sharp one wherever it shows the window's
    // icon; decoded by the program's own decoder, like every icon the program shows.
    const QByteArray data = embeddedFile(QStringLiteral("trovella.ico"));
    MemorySource source(byteView(data));
    const IconDecoder::IconFile file(source);
    QIcon icon;
    for (std::size_t i = 0; i < file.imageCount(); ++i) {
        const Picture image = file.decodeImage(i);
        if (image.isValid())
            icon.addPixmap(QPixmap::fromImage(toQImage(image.image)));
    }
    return icon;
}

QByteArray builtinPlaceholder(const QString &fileName)
{
    if (fileName != u"noticon.ico" && fileName != u"badicon.ico")
        return {};
    return embeddedFile(fileName);
}
