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

// Writes the image as a PNG file at `path`, whole or not at all, never over `source` (the icon
// file it comes from, under whatever name `path` reaches it); why it failed, or empty.
QString writePng(const QImage &image, const QString &path, const QByteArray &source = {});

// An image for saveAll(): the picture, its proposedName(), and its bits per pixel.
struct NamedImage
{
    QImage image;
    QString name;
    int bitsPerPixel = 0;
};

// What saveAll() did: how many of the images it saved, into which folder, and what stopped it.
struct SavedImages
{
    qsizetype saved = 0;
    qsizetype total = 0;
    QString folder;
    QString stoppedAt; // the name it could not save, empty when every image was saved
    QString failure;   // why

    // For the status line: "Saved 3 images into FOLDER", or, when something stopped it,
    // "Saved 1 of 3 images into FOLDER; stopped at NAME: WHY".
    QString text() const;
};

// Saves each image as a new file in `folder`, under its name; of images that would share a name
// (two of one size in one icon), each name carries the depth, "NAME-32x32-8bit.png". No file is
// ever replaced: where a name is taken, even by a file that appears while saving, the image takes
// the next free one, "BASE-2.png", "BASE-3.png" … Stops at the first image it cannot save.
SavedImages saveAll(const QList<NamedImage> &images, const QString &folder);

// The image as data for the clipboard or a drop: Qt's image and its PNG bytes for programs that
// take a picture, and with `file` (a PNG file of it) the file's URL for those that take files.
QMimeData *mimeData(const QImage &image, const QString &file = {});

} // namespace ImageExport
