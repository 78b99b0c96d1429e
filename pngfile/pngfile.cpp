#include "tools/pngfile.h"

#include <QBuffer>
#include <QImageWriter>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PngFile {
namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `bytes`; gives errno's value on failure, 0 on success.
int writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += written;
    }
    return 0;
}

// Gives errno's value on failure, 0 on success. The descriptor is closed either way.
int closeChecked(int fd)
{
    // EINTR leaves the descriptor closed on Linux, but what was written may not have arrived.
    return ::close(fd) == 0 ? 0 : errno;
}

mode_t creationMode()
{
    // A new file gets the permissions open() would give it; mkstemp makes it 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QString writeReplacing(const QByteArray &png, const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray temporary =
        path.first(slash + 1) + '.' + path.sliced(slash + 1) + QByteArrayLiteral(".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    int error = ::fchmod(fd, creationMode()) == 0 ? 0 : errno;
    if (!error)
        error = writeAll(fd, png);
    const int closeError = closeChecked(fd);
    if (!error)
        error = closeError;
    if (!error && ::rename(temporary.constData(), path.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error ? systemError(error) : QString();
}

QString fillInPlace(int fd, const QByteArray &png)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return systemError(errno);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    if (::ftruncate(fd, 0) != 0)
        return systemError(errno);
    if (const int error = writeAll(fd, png)) {
        // Back to empty, as it was made; should even that fail, the client finds no PNG.
        [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
        return systemError(error);
    }
    return {};
}

QString writeInPlace(int fd, const QByteArray &png)
{
    const QString failure = fillInPlace(fd, png);
    const int closeError = closeChecked(fd);
    if (!failure.isEmpty())
        return failure;
    // An error that only the close reports may have cost the file its end: the client is told.
    return closeError ? systemError(closeError) : QString();
}

} // namespace

QString write(const QImage &image, const QByteArray &path, Existing existing)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return writer.errorString();

    // Past a file size limit a write then fails with EFBIG, rather than the signal ending the
    // program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);

    if (existing == Existing::Replace)
        return writeReplacing(png, path);
    // Opening never waits on a FIFO, and a link is not followed out of the folder.
    const int fd =
        ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return error == ENOENT ? writeReplacing(png, path) : systemError(error);
    }
    return writeInPlace(fd, png);
}

} // namespace PngFile
