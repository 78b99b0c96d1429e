#pragma once

#include <QByteArray>
#include <QString>

// The whole content of an icon file, or what the system said when it could not be read.
struct IconFileContent
{
    // Larger files are refused unread: no icon file comes near it.
    static constexpr qint64 MaxSize = 64 * 1024 * 1024;

    QByteArray bytes;
    int errorCode = 0; // 0 on success, else one of Picture's codes
    QString errorText;

    bool isValid() const { return errorCode == 0; }
};

// Reads a regular file of at most MaxSize bytes. It never blocks and never reads without bound:
// a folder, a pipe or a device is refused before anything is read.
IconFileContent readIconFile(const QByteArray &path);
