#include "decoder/bytesource.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Picture fileSystemFailure(int error)
{
    switch (error) {
    case ENOENT:
        return Picture::failure(Picture::FileNotFound, QStringLiteral("File not found"));
    case ENOTDIR:
        return Picture::failure(Picture::PathNotFound, QStringLiteral("Path not found"));
    case EACCES:
    case EPERM:
        return Picture::failure(Picture::PermissionDenied, QStringLiteral("Permission denied"));
    case ELOOP:
        return Picture::failure(
            Picture::PathFileAccessError,
            QStringLiteral("Path/File access error: too many levels of symbolic links"));
    case EMFILE:
    case ENFILE:
        return Picture::failure(Picture::TooManyFiles, QStringLiteral("Too many files"));
    case ENOMEM:
        return Picture::outOfMemory();
    default:
        return Picture::failure(Picture::PathFileAccessError,
                                QStringLiteral("Path/File access error"));
    }
}

Checked<QByteArray> MemorySource::read(quint64 offset, quint64 count)
{
    const quint64 start = std::min(offset, size());
    const quint64 length = std::min(count, size() - start);
    return QByteArray::fromRawData(m_data.constData() + start, qsizetype(length));
}

FileSource::FileSource(const QByteArray &path)
{
    if (path.contains('\0')) {
        fail(Picture::failure(Picture::BadFileName, QStringLiteral("Bad file name")));
        return;
    }
    // Non-blocking, so that opening a pipe does not wait for a writer; no terminal is taken on.
    m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        fail(fileSystemFailure(errno));
        return;
    }
    struct stat status;
    if (::fstat(m_fd, &status) != 0)
        fail(Picture::failure(Picture::DeviceError, QStringLiteral("Device I/O error")));
    else if (!S_ISREG(status.st_mode))
        fail(Picture::failure(Picture::PathFileAccessError,
                              QStringLiteral("Path/File access error: not a regular file")));
    else if (status.st_size > MaxSize)
        fail(Picture::notAnIconFile("File too large to be an icon file"));
    else
        m_size = quint64(status.st_size);
}

FileSource::~FileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Checked<QByteArray> FileSource::read(quint64 offset, quint64 count)
{
    if (!m_failure.isValid())
        return m_failure;
    const quint64 start = std::min(offset, m_size);
    const quint64 length = std::min(count, m_size - start);
    if (!m_startSize && start < StartBytes) {
        m_startSize = readInto(0, m_start.data(), qsizetype(std::min(m_size, StartBytes)));
        if (!m_startSize)
            return m_failure;
    }
    if (m_startSize && start + length <= quint64(*m_startSize))
        return QByteArray::fromRawData(m_start.data() + start, qsizetype(length));
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    const std::optional<qsizetype> got = readInto(start, bytes.data(), bytes.size());
    if (!got)
        return m_failure;
    bytes.truncate(*got);
    return bytes;
}

std::optional<qsizetype> FileSource::readInto(quint64 offset, char *bytes, qsizetype count)
{
    qsizetype done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(m_fd, bytes + done, size_t(count - done), off_t(offset + quint64(done)));
        if (got > 0) {
            done += got;
        } else if (got == 0) {
            break; // the file shrank since it was opened
        } else if (errno != EINTR) {
            fail(Picture::failure(Picture::DeviceError, QStringLiteral("Device I/O error")));
            return std::nullopt;
        }
    }
    return done;
}

void FileSource::fail(Picture failure)
{
    m_failure = std::move(failure);
}
