#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QMimeData;

// The PNG files and the clipboard data the viewer makes of an icon's images.
namespace ImageExport {

// The name proposed for an image of the icon file `iconFileName`: "NAME-WxH.png", NAME being the
// file's name without its last suffix; with `part` (the icon's within a file of many),
// "NAME-PART-WxH.png", the part's "/" and control characters made "_".
QString proposedName(const QString &iconFileName, const QImage &image, const QString &part = {});

// `name` in `folder`, or where a file has that name, the first of "BASE-2.png", "BASE-3.png" …
// that is free: saving a file's images never replaces a file, and two images of one size keep
// one each.
QString freePath(const QString &folder, const QString &name);

// Writes the image as a PNG file at `path`, whole or not at all; why it failed, or empty.
QString writePng(const QImage &image, const QString &path);

// The image as data for the clipboard or a drop: Qt's image and its PNG bytes for programs that
// take a picture, and with `file` (a PNG file of it) the file's URL for those that take files.
QMimeData *mimeData(const QImage &image, const QString &file = {});

} // namespace ImageExport
