/*
 * Serves byte ranges from memory or from an open file, and turns system errors into failed
 * pictures. A file source opens and checks its file once in the constructor; a failure there or in
 * a later read is kept in m_failure, and every read after it returns that failure. Reads clamp the
 * range to the known size, then lend a view of kept bytes or hand over a freshly filled buffer.
 */
#include "decoder/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Picture fileSystemFailure(int error)
{
    switch (error) {
    case ENOENT:
        return Picture::failure(ErrorCode::FileNotFound, "File not found");
    case ENOTDIR:
        return Picture::failure(ErrorCode::PathNotFound, "Path not found");
    case EACCES:
    case EPERM:
        return Picture::failure(ErrorCode::PermissionDenied, "Permission denied");
    case ELOOP:
        return Picture::failure(ErrorCode::PathFileAccessError,
                                "Path/File access error: too many levels of symbolic links");
    case EMFILE:
    case ENFILE:
        return Picture::failure(ErrorCode::TooManyFiles, "Too many files");
    case ENOMEM:
        return Picture::outOfMemory();
    default:
        return Picture::failure(ErrorCode::PathFileAccessError, "Path/File access error");
    }
}

Bytes Bytes::borrowed(std::string_view bytes)
{
    Bytes result;
    result.m_view = bytes;
    return result;
}

// The buffer starts uninitialised, so the caller must fill it and truncate the view to what was
// filled. The view survives a move because the heap block stays where it is.
std::optional<Bytes> Bytes::allocate(std::size_t count)
{
    Bytes result;
    result.m_owned.reset(new (std::nothrow) char[count]);
    if (!result.m_owned)
        return std::nullopt;
    result.m_view = std::string_view(result.m_owned.get(), count);
    return result;
}

Checked<Bytes> MemorySource::read(std::uint64_t offset, std::uint64_t count)
{
    // Clamping start first keeps the subtraction from wrapping: with size 100, offset 90 and count
    // 50 give 10 bytes, and offset 200 gives none.
    const std::uint64_t start = std::min(offset, size());
    const std::uint64_t length = std::min(count, size() - start);
    return Bytes::borrowed(m_data.substr(start, length));
}

FileSource::FileSource(const std::string &path, SizeLimit limit)
{
    // c_str() would end at the embedded null and open a different, shorter path.
    if (path.find('\0') != std::string::npos) {
        fail(Picture::failure(ErrorCode::BadFileName, "Bad file name"));
        return;
    }
    // Non-blocking, so that opening a pipe does not wait for a writer; no terminal is taken on.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        fail(fileSystemFailure(errno));
        return;
    }
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read. A refused file stays open until the destructor.
    struct stat status;
    if (::fstat(m_fd, &status) != 0)
        fail(Picture::failure(ErrorCode::DeviceError, "Device I/O error"));
    else if (!S_ISREG(status.st_mode))
        fail(Picture::failure(ErrorCode::PathFileAccessError,
                              "Path/File access error: not a regular file"));
    else if (limit == SizeLimit::IconFile && status.st_size > MaxSize)
        fail(Picture::notAnIconFile("File too large to be an icon file"));
    else
        m_size = std::uint64_t(status.st_size);
}

FileSource::~FileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Checked<Bytes> FileSource::read(std::uint64_t offset, std::uint64_t count)
{
    if (!m_failure.isValid())
        return m_failure;
    const std::uint64_t start = std::min(offset, m_size);
    const std::uint64_t length = std::min(count, m_size - start);
    if (!m_startSize && start < StartBytes) {
        // Fills from offset 0 wherever the request starts. An empty file stores 0, which still
        // counts as read.
        m_startSize = readInto(0, m_start.data(), std::size_t(std::min(m_size, StartBytes)));
        if (!m_startSize)
            return m_failure;
    }
    // The range must lie wholly inside: 1000 bytes at 16000 end past 16384, so all of them come
    // from the file.
    if (m_startSize && start + length <= *m_startSize)
        return Bytes::borrowed(std::string_view(m_start.data() + start, std::size_t(length)));
    std::optional<Bytes> bytes = Bytes::allocate(std::size_t(length));
    if (!bytes)
        return Picture::outOfMemory();
    const std::optional<std::size_t> got = readInto(start, bytes->writable(), bytes->size());
    if (!got)
        return m_failure;
    bytes->truncate(*got);
    return std::move(*bytes);
}

std::optional<std::size_t> FileSource::readInto(std::uint64_t offset, char *bytes,
                                                std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // pread may return less than asked, so the loop continues from `done`; an interrupted call
        // is simply retried.
        const ssize_t got = ::pread(m_fd, bytes + done, count - done, off_t(offset + done));
        if (got > 0) {
            done += std::size_t(got);
        } else if (got == 0) {
            break; // the file shrank since it was opened
        } else if (errno != EINTR) {
            fail(Picture::failure(ErrorCode::DeviceError, "Device I/O error"));
            return std::nullopt;
        }
    }
    return done;
}

void FileSource::fail(Picture failure)
{
    m_failure = std::move(failure);
}
