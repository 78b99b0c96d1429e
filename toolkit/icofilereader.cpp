/*
 * Opens a path, judges what was opened and then reads it piece by piece. Nothing is thrown: the
 * constructor and readTo record a problem in m_failure, and from then on readTo refuses to read.
 * The descriptor stays open until the destructor, even when the file was refused.
 */
#include "toolkit/icofilereader.h"

#include "toolkit/pictureloader.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Failure
{
    int code;
    const char *text;
};

Failure openFailure(int error)
{
    switch (error) {
    case ENOENT:
        return {Picture::FileNotFound, "File not found"};
    case ENOTDIR:
        return {Picture::PathNotFound, "Path not found"};
    case EACCES:
    case EPERM:
        return {Picture::PermissionDenied, "Permission denied"};
    case ELOOP:
        return {Picture::PathFileAccessError,
                "Path/File access error: too many levels of symbolic links"};
    case EMFILE:
    case ENFILE:
        return {Picture::TooManyFiles, "Too many files"};
    case ENOMEM:
        return {Picture::OutOfMemory, "Out of memory"};
    default:
        return {Picture::PathFileAccessError, "Path/File access error"};
    }
}

} // namespace

IconFileReader::IconFileReader(const QByteArray &path)
{
    // open() stops at the first NUL, so such a path would name a different file.
    if (path.contains('\0')) {
        fail(Picture::BadFileName, "Bad file name");
        return;
    }
    // Non-blocking, so that opening a pipe does not wait for a writer; no terminal is taken on.
    m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        const Failure failure = openFailure(errno);
        fail(failure.code, failure.text);
        return;
    }
    // The checks use the descriptor, not the path, so the file judged is the file read even if the
    // name is replaced meanwhile.
    struct stat status;
    if (::fstat(m_fd, &status) != 0)
        fail(Picture::DeviceError, "Device I/O error");
    else if (!S_ISREG(status.st_mode))
        fail(Picture::PathFileAccessError, "Path/File access error: not a regular file");
    else if (status.st_size > MaxSize)
        fail(Picture::OutOfMemory, "File too large to be an icon file");
    else
        m_size = status.st_size;
}

IconFileReader::~IconFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool IconFileReader::readTo(qint64 count, QByteArray &bytes)
{
    if (!m_failure.isValid())
        return false;
    // What `bytes` already holds must be the start of this file, since reading resumes after it:
    // with 100 bytes held and a count of 4096, the first pread asks for 3996 bytes at offset 100.
    qsizetype done = bytes.size();
    bytes.resize(qsizetype(count));
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(m_fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (got > 0) {
            done += got;
        } else if (got == 0) {
            break; // the file shrank since it was opened
        } else if (errno != EINTR) {
            fail(Picture::DeviceError, "Device I/O error");
            return false;
        }
    }
    bytes.truncate(done);
    return true;
}

void IconFileReader::fail(int code, const char *text)
{
    m_failure = {QImage(), code, QString::fromLatin1(text)};
}
