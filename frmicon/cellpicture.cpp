#include "frmicon/cellpicture.h"

#include "core/paths.h"
#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "decoder/scaling.h"
#include "frmicon/cellranking.h"
#include "frmicon/failuremessage.h"
#include "pictureimage/pictureimage.h"
#include "resources/resources.h"
#include "toolkit/toolkit.h"

#include <QFile>

#include <algorithm>

namespace {
QImage placeholder(const Toolkit &toolkit, const QString &fileName, qreal devicePixelRatio)
{
    const Picture loaded = loadPicture(
        joinPath(QFile::encodeName(toolkit.programFolder()), QFile::encodeName(fileName)),
        devicePixelRatio);
    if (loaded.isValid())
        return cellImage(loaded, devicePixelRatio);
    return cellImage(pictureFromData(builtinPlaceholder(fileName), devicePixelRatio),
                     devicePixelRatio);
}
} // namespace

std::unique_ptr<ByteSource> openIconFile(const QByteArray &path)
{
    return std::make_unique<FileSource>(path.toStdString());
}

Picture loadPicture(ByteSource &file, qreal devicePixelRatio)
{
    const int side = CellRanking::cellPixels(devicePixelRatio);
    Picture picture = CellRanking::decodeForCell(IconDecoder::IconFile(file), side);
    if (!picture.isValid())
        return picture;
    picture.image = scaledDownToFit(picture.image, side);
    if (picture.image.isNull())
        return Picture::outOfMemory();
    return picture;
}

Picture loadPicture(const QByteArray &path, qreal devicePixelRatio)
{
    FileSource file(path.toStdString());
    return loadPicture(file, devicePixelRatio);
}

Picture pictureFromData(const QByteArray &data, qreal devicePixelRatio)
{
    MemorySource memory(byteView(data));
    return loadPicture(memory, devicePixelRatio);
}

QImage cellImage(const Picture &loaded, qreal devicePixelRatio)
{
    QImage image = toQImage(loaded.image);
    // A picture that fills the cell's device pixels draws at the cell's size. A smaller one
    // keeps the size it has on an ordinary screen, as far as its pixels reach: a 32 x 32 image
    // on a 2x screen is drawn over the whole cell, not in a quarter of it.
    const qreal side = std::max(image.width(), image.height());
    image.setDevicePixelRatio(
        std::max(1.0, std::min(devicePixelRatio, side / CellRanking::CellSize)));
    return image;
}

std::optional<QImage> cellPicture(Toolkit &toolkit, const Picture &picture, const QString &name,
                                  qreal devicePixelRatio)
{
    switch (picture.errorCode) {
    case ErrorCode::None:
        return cellImage(picture, devicePixelRatio);
    case ErrorCode::NotAnIconFile:
        showFailure(toolkit, picture, name);
        return placeholder(toolkit, QStringLiteral("noticon.ico"), devicePixelRatio);
    case ErrorCode::DamagedIconFile:
        showFailure(toolkit, picture, name);
        return placeholder(toolkit, QStringLiteral("badicon.ico"), devicePixelRatio);
    default:
        // The page ends here, often before this cell's name was ever shown: the message names
        // the file.
        showFailure(toolkit, picture, name);
        return std::nullopt;
    }
}
