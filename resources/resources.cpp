#include "resources/resources.h"

#include "decoder/pictureloader.h"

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
    // Decoded by the program's own loader, like every icon it shows.
    return QIcon(
        QPixmap::fromImage(pictureFromData(embeddedFile(QStringLiteral("trovella.ico"))).image));
}

QByteArray builtinPlaceholder(const QString &fileName)
{
    if (fileName != u"noticon.ico" && fileName != u"badicon.ico")
        return {};
    return embeddedFile(fileName);
}
