#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// What loading a picture file gives: an image, or a failure code with a text for the user.
struct Picture
{
    // The file is not an icon file at all.
    static constexpr int NotAnIconFile = 481;
    // The file is an icon file, but damaged.
    static constexpr int DamagedIconFile = 3718;

    // What the system says, in the numbers users of such programs know.
    static constexpr int OutOfMemory = 7; // also: a file too large to be an icon file
    static constexpr int BadFileName = 52;
    static constexpr int FileNotFound = 53;
    static constexpr int DeviceError = 57;
    static constexpr int TooManyFiles = 67;
    static constexpr int PermissionDenied = 70;
    static constexpr int PathFileAccessError = 75; // not a regular file, a link loop
    static constexpr int PathNotFound = 76;

    QImage image;      // null on failure
    int errorCode = 0; // 0 on success
    QString errorText;

    bool isValid() const { return errorCode == 0; }
};

// Loads the picture a cell shows from an icon file: the image nearest to 32 x 32 device pixels
// at the given device pixel ratio, scaled down smoothly when only larger ones exist. The image
// carries the ratio it is drawn with: it draws at 32 x 32 device-independent pixels at most, and
// a smaller image at the size it has on a screen of ratio 1.
// Nothing is cached: every call reads the file again.
Picture loadPicture(const QByteArray &path, qreal devicePixelRatio = 1.0);

// The same for an icon file's content, such as a built-in copy of a file.
Picture pictureFromData(const QByteArray &data, qreal devicePixelRatio = 1.0);
