#pragma once

#include <QByteArray>
#include <QString>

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

    // 0 while all is well, else one of Picture's codes, with a text for the user.
    int errorCode() const { return m_errorCode; }
    const QString &errorText() const { return m_errorText; }

    // The size when the file was opened.
    qint64 size() const { return m_size; }

    // Reads on until `bytes` holds the file's first `count` bytes, or less when the file has
    // shrunk since. False after a read error.
    bool readTo(qint64 count, QByteArray &bytes);

private:
    void fail(int code, const char *text);

    int m_fd = -1;
    qint64 m_size = 0;
    int m_errorCode = 0;
    QString m_errorText;
};

// The whole content of an icon file, or what the system said when it could not be read.
struct IconFileContent
{
    QByteArray bytes;
    int errorCode = 0; // 0 on success, else one of Picture's codes
    QString errorText;

    bool isValid() const { return errorCode == 0; }
};

IconFileContent readIconFile(const QByteArray &path);
