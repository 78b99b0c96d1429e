#pragma once

#include "decoder/picture.h"

#include <QByteArray>

#include <array>
#include <optional>

// The failure the system's error number `error` stands for, as the loader reports it for a file
// that cannot be opened; the windows report folders that cannot be read the same way.
Picture fileSystemFailure(int error);

// Where the decoder takes a file's bytes from: the file itself, or memory. The decoder reads the
// file's directory first and then only the images it tries.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // The file's size, as it was when it was opened.
    virtual quint64 size() const = 0;

    // The `count` bytes at `offset`, fewer when the file ends before them (it may have shrunk
    // since it was opened), or the failure of the file or of reading it.
    virtual Checked<QByteArray> read(quint64 offset, quint64 count) = 0;
};

// An icon file's content already in hand. Reads share the data; they do not copy it.
class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(const QByteArray &data)
        : m_data(data)
    {
    }

    quint64 size() const override { return quint64(m_data.size()); }
    Checked<QByteArray> read(quint64 offset, quint64 count) override;

private:
    QByteArray m_data;
};

// An icon file opened for reading. Opening never blocks and reading never goes without bound:
// only a regular file of at most MaxSize bytes is read, and a folder, a pipe or a device is
// refused before anything is read. Every read of a file that could not be opened gives the
// reason.
class FileSource final : public ByteSource
{
public:
    // No icon file comes near it.
    static constexpr qint64 MaxSize = 64 * 1024 * 1024;
    // A system call costs more than copying a few KiB, so the first read takes up to this much
    // of the file's start, which holds the directory and image headers, and often the small
    // images, of most icon files. Later reads inside it are served from memory.
    static constexpr quint64 StartBytes = 16 * 1024;

    explicit FileSource(const QByteArray &path);
    ~FileSource() override;
    Q_DISABLE_COPY_MOVE(FileSource)

    quint64 size() const override { return m_size; }
    Checked<QByteArray> read(quint64 offset, quint64 count) override;

private:
    void fail(Picture failure);
    // Reads up to `count` bytes at `offset` into `bytes`: how many were read, fewer when the
    // file ends before them, or nothing when reading fails.
    std::optional<qsizetype> readInto(quint64 offset, char *bytes, qsizetype count);

    int m_fd = -1;
    quint64 m_size = 0;
    Picture m_failure;
    // The file's first bytes, once read. A member rather than a heap buffer: most icon files
    // fit in it, and the allocation would cost more than the rest of reading them.
    std::array<char, StartBytes> m_start;
    std::optional<qsizetype> m_startSize; // how many bytes m_start holds, once read
};
