#pragma once

#include "toolkit/pictureloader.h"

#include <QByteArray>

// An icon file opened for reading. Opening never blocks and reading never goes without bound:
// only a regular file of at most MaxSize bytes is taken, and a folder, a pipe or a device is
// refused before anything is read.
class IconFileReader
{
public:
    // No icon file comes near it.
    static constexpr qint64 MaxSize = 64 * 1024 * 1024;

    explicit IconFileReader(const QByteArray &path);
    ~IconFileReader();
    Q_DISABLE_COPY_MOVE(IconFileReader)

    // Valid while all is well, else one of Picture's codes with a text for the user.
    const Picture &failure() const { return m_failure; }

    // The size when the file was opened.
    qint64 size() const { return m_size; }

    // Reads on until `bytes` holds the file's first `count` bytes, or less when the file has
    // shrunk since. False when the file could not be opened or a read failed.
    bool readTo(qint64 count, QByteArray &bytes);

private:
    void fail(int code, const char *text);

    int m_fd = -1;
    qint64 m_size = 0;
    Picture m_failure;
};
