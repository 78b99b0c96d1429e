#include "tools/thumbnailer/pngoutput.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Thumbnail {
namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString writeNewFile(const QByteArray &png, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(png) != png.size())
        return file.errorString(); // the temporary file goes with `file`
    if (!file.commit())
        return file.errorString();
    return {};
}

QString writeInPlace(int fd, const QByteArray &png)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return systemError(errno);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    if (::ftruncate(fd, 0) != 0)
        return systemError(errno);
    for (qsizetype done = 0; done < png.size();) {
        const ssize_t written = ::write(fd, png.constData() + done, size_t(png.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            // Back to empty, as it was made; should even that fail, the client finds no PNG.
            [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
            return systemError(error);
        }
        done += written;
    }
    return {};
}

} // namespace

QString writePng(const QImage &image, const QString &path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return writer.errorString();

    // Opening never waits on a FIFO, and a link is not followed out of the folder.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return error == ENOENT ? writeNewFile(png, path) : systemError(error);
    }
    const QString failure = writeInPlace(fd, png);
    ::close(fd);
    return failure;
}

} // namespace Thumbnail
