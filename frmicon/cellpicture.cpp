#include "frmicon/cellpicture.h"

#include "core/paths.h"
#include "decoder/bytesource.h"
#include "decoder/pictureloader.h"
#include "frmicon/failuremessage.h"
#include "resources/resources.h"
#include "toolkit/toolkit.h"
#include "toolkit/visiblename.h"

#include <QFile>

namespace {
QImage placeholder(const Toolkit &toolkit, const QString &fileName, qreal devicePixelRatio)
{
    const Picture beside = loadPicture(
        joinPath(QFile::encodeName(toolkit.programFolder()), QFile::encodeName(fileName)),
        devicePixelRatio);
    if (beside.isValid())
        return beside.image;
    return pictureFromData(builtinPlaceholder(fileName), devicePixelRatio).image;
}
} // namespace

std::unique_ptr<ByteSource> openIconFile(const QByteArray &path)
{
    return std::make_unique<FileSource>(path);
}

std::optional<QImage> cellPicture(Toolkit &toolkit, const Picture &picture, const QString &name,
                                  qreal devicePixelRatio)
{
    switch (picture.errorCode) {
    case 0:
        return picture.image;
    case Picture::NotAnIconFile:
        toolkit.messageBox(QStringLiteral("Invalid icon file - ") + visibleName(name),
                           MessageStyle::Stop, errorTitle(picture.errorCode));
        return placeholder(toolkit, QStringLiteral("noticon.ico"), devicePixelRatio);
    case Picture::DamagedIconFile:
        toolkit.messageBox(QStringLiteral("Icon file error - ") + visibleName(name),
                           MessageStyle::Stop, errorTitle(picture.errorCode));
        return placeholder(toolkit, QStringLiteral("badicon.ico"), devicePixelRatio);
    default:
        // The page ends here, often before this cell's name was ever shown: the message names
        // the file, in the form of the two above.
        showFailure(toolkit, picture, name);
        return std::nullopt;
    }
}
