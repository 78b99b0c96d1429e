#include "toolkit/icofilereader.h"

#include "toolkit/pictureloader.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

IconFileContent failure(int code, const char *text)
{
    return {{}, code, QString::fromLatin1(text)};
}

IconFileContent openFailure(int error)
{
    switch (error) {
    case ENOENT:
        return failure(Picture::FileNotFound, "File not found");
    case ENOTDIR:
        return failure(Picture::PathNotFound, "Path not found");
    case EACCES:
    case EPERM:
        return failure(Picture::PermissionDenied, "Permission denied");
    case ELOOP:
        return failure(Picture::PathFileAccessError,
                       "Path/File access error: too many levels of symbolic links");
    case EMFILE:
    case ENFILE:
        return failure(Picture::TooManyFiles, "Too many files");
    case ENOMEM:
        return failure(Picture::OutOfMemory, "Out of memory");
    default:
        return failure(Picture::PathFileAccessError, "Path/File access error");
    }
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(FileDescriptor)

    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

IconFileContent readIconFile(const QByteArray &path)
{
    if (path.contains('\0'))
        return failure(Picture::BadFileName, "Bad file name");
    // Non-blocking, so that opening a pipe does not wait for a writer; no terminal is taken on.
    const FileDescriptor file(
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return openFailure(errno);
    struct stat status;
    if (::fstat(file.get(), &status) != 0)
        return failure(Picture::DeviceError, "Device I/O error");
    if (!S_ISREG(status.st_mode))
        return failure(Picture::PathFileAccessError, "Path/File access error: not a regular file");
    if (status.st_size > IconFileContent::MaxSize)
        return failure(Picture::OutOfMemory, "File too large to be an icon file");

    const auto size = qsizetype(status.st_size);
    IconFileContent content{QByteArray(size, Qt::Uninitialized), 0, {}};
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.get(), content.bytes.data() + done, size_t(size - done));
        if (got > 0)
            done += got;
        else if (got == 0)
            break; // the file shrank since fstat
        else if (errno != EINTR)
            return failure(Picture::DeviceError, "Device I/O error");
    }
    content.bytes.truncate(done);
    return content;
}
