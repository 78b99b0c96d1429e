#include "pngfile/pngfile.h"

#include <libdeflate.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PngFile {
namespace {

// libdeflate's fastest level. On 81 desktop icons at 256 x 256 it takes 5.8 M instructions an
// image against 9.4 M at level 2 and 10.3 M at 6 (zlib's default), for files 7 and 19 % larger:
// the reader's inflating costs by the pixels it makes, hardly by the bytes it reads, so what a
// higher level saves on disk is not worth its time on every thumbnail. Rows are left unfiltered,
// which on the same icons, mostly flat colour and transparency, gave the smaller files too.
constexpr int CompressionLevel = 1;

using Bytes = std::vector<unsigned char>;

void appendBigEndian(Bytes &bytes, std::uint32_t value)
{
    const unsigned char word[] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    bytes.insert(bytes.end(), std::begin(word), std::end(word));
}

// Appends a chunk whose data the caller has already appended after an 8-byte gap for its length
// and type: the data is written once, in place.
void closeChunk(Bytes &png, std::size_t start, const char (&type)[5])
{
    const std::size_t dataStart = start + 8;
    const std::uint32_t length = static_cast<std::uint32_t>(png.size() - dataStart);
    for (int i = 0; i < 4; ++i) {
        png[start + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
        png[start + 4 + i] = static_cast<unsigned char>(type[i]);
    }
    appendBigEndian(png, static_cast<std::uint32_t>(
                             libdeflate_crc32(0, png.data() + start + 4, png.size() - start - 4)));
}

std::size_t openChunk(Bytes &png)
{
    const std::size_t start = png.size();
    png.resize(start + 8);
    return start;
}

// The rows as PNG's filtered scanlines: a filter byte, then R, G, B, A for each pixel.
Bytes scanlines(const PixelView &image)
{
    const std::size_t lineBytes = 1 + std::size_t(image.width) * 4;
    Bytes lines(lineBytes * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        unsigned char *line = lines.data() + std::size_t(y) * lineBytes;
        line[0] = 0; // no filter
        const std::uint32_t *pixel = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t argb = pixel[x];
            unsigned char *out = line + 1 + 4 * std::size_t(x);
            out[0] = static_cast<unsigned char>(argb >> 16);
            out[1] = static_cast<unsigned char>(argb >> 8);
            out[2] = static_cast<unsigned char>(argb);
            out[3] = static_cast<unsigned char>(argb >> 24);
        }
    }
    return lines;
}

struct FreeCompressor
{
    void operator()(libdeflate_compressor *compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

std::string systemError(int error)
{
    return std::strerror(error);
}

// Writes all of `bytes`; gives errno's value on failure, 0 on success.
int writeAll(int fd, const Bytes &bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += std::size_t(written);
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

// Past a file size limit a write then fails with EFBIG, rather than the signal ending the
// program with its temporary file left behind.
void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

// The folder part of `path`, "/" included; empty for a name alone.
std::string folderOf(const std::string &path)
{
    return path.substr(0, path.rfind('/') + 1);
}

// Writes the PNG into a new file of its own in `folder` (ending in "/", or empty): its name,
// or nothing with errno's value in `error`. The name is short, so that it fits wherever the
// final name does, and says whose it is.
std::optional<std::string> writeTemporary(const std::string &folder, const Bytes &png, int &error)
{
    std::string temporary = folder + ".trovella-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    error = ::fchmod(fd, creationMode()) == 0 ? 0 : errno;
    if (!error)
        error = writeAll(fd, png);
    const int closeError = closeChecked(fd);
    if (!error)
        error = closeError;
    if (!error)
        return temporary;
    ::unlink(temporary.c_str());
    return std::nullopt;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` is a name of the file `input` is, or a symbolic link to it.
bool reaches(const std::string &path, const std::optional<struct stat> &input)
{
    struct stat status;
    return input && ((::lstat(path.c_str(), &status) == 0 && sameFile(status, *input)) ||
                     (::stat(path.c_str(), &status) == 0 && sameFile(status, *input)));
}

std::optional<struct stat> statusOf(const std::string &path)
{
    struct stat status;
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

std::string writeReplacing(const Bytes &png, const std::string &path,
                           const std::optional<struct stat> &input)
{
    if (reaches(path, input))
        return SameFileAsInput;
    int error = 0;
    const std::optional<std::string> temporary = writeTemporary(folderOf(path), png, error);
    if (!temporary)
        return systemError(error);
    if (::rename(temporary->c_str(), path.c_str()) == 0)
        return {};
    error = errno;
    ::unlink(temporary->c_str());
    return systemError(error);
}

std::string fillInPlace(int fd, const Bytes &png)
{
    if (::ftruncate(fd, 0) != 0)
        return systemError(errno);
    if (const int error = writeAll(fd, png)) {
        // Back to empty, as it was made; should even that fail, the client finds no PNG.
        [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
        return systemError(error);
    }
    return {};
}

std::string writeInPlace(int fd, const Bytes &png)
{
    const std::string failure = fillInPlace(fd, png);
    const int closeError = closeChecked(fd);
    if (!failure.empty())
        return failure;
    // An error that only the close reports may have cost the file its end: the client is told.
    return closeError ? systemError(closeError) : std::string();
}

// Writes the PNG over the file open at `fd`, the one at `path`: into it when it is a file made
// for the PNG, else by replacing it. The descriptor is closed either way.
std::string writeOver(int fd, const Bytes &png, const std::string &path,
                      const std::optional<struct stat> &input)
{
    struct stat status;
    std::string refusal;
    if (::fstat(fd, &status) != 0)
        refusal = systemError(errno);
    else if (input && sameFile(status, *input))
        refusal = SameFileAsInput;
    else if (!S_ISREG(status.st_mode))
        refusal = "not a regular file";
    // A file with another link, or one holding anything, is no file made for the PNG: writing
    // into it would change what another name shows.
    else if (status.st_nlink == 1 && status.st_size == 0)
        return writeInPlace(fd, png);
    ::close(fd);
    return refusal.empty() ? writeReplacing(png, path, input) : refusal;
}

} // namespace

Bytes encode(const PixelView &image)
{
    constexpr std::array<unsigned char, 8> Signature = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1a, '\n'};
    try {
        const Bytes lines = scanlines(image);
        const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
            libdeflate_alloc_compressor(CompressionLevel));
        if (!compressor)
            return {};
        const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), lines.size());
        Bytes png(Signature.begin(), Signature.end());
        png.reserve(png.size() + 25 + 12 + bound + 12);

        const std::size_t header = openChunk(png);
        appendBigEndian(png, std::uint32_t(image.width));
        appendBigEndian(png, std::uint32_t(image.height));
        // 8 bits a channel, RGBA, deflate, adaptive filtering, no interlace.
        png.insert(png.end(), {8, 6, 0, 0, 0});
        closeChunk(png, header, "IHDR");

        const std::size_t data = openChunk(png);
        png.resize(data + 8 + bound);
        const std::size_t compressed = libdeflate_zlib_compress(
            compressor.get(), lines.data(), lines.size(), png.data() + data + 8, bound);
        if (compressed == 0)
            return {};
        png.resize(data + 8 + compressed);
        closeChunk(png, data, "IDAT");

        closeChunk(png, openChunk(png), "IEND");
        return png;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

std::string write(const PixelView &image, const std::string &path, Existing existing,
                  const std::string &input)
{
    const Bytes png = encode(image);
    if (png.empty())
        return "out of memory";
    ignoreFileSizeSignal();
    const std::optional<struct stat> source = statusOf(input);
    if (existing == Existing::Replace)
        return writeReplacing(png, path, source);
    // Opening never waits on a FIFO, and a link is not followed out of the folder.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return error == ENOENT ? writeReplacing(png, path, source) : systemError(error);
    }
    return writeOver(fd, png, path, source);
}

NewFile::NewFile(const PixelView &image, const std::string &folder)
    : m_folder(folder.ends_with('/') ? folder : folder + '/')
    , m_png(encode(image))
{
    if (m_png.empty()) {
        m_failure = "out of memory";
        return;
    }
    ignoreFileSizeSignal();
    int error = 0;
    if (const std::optional<std::string> temporary = writeTemporary(m_folder, m_png, error))
        m_temporary = *temporary;
    else
        m_failure = systemError(error);
}

NewFile::~NewFile()
{
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

NewFile::Naming NewFile::fail(int error)
{
    m_failure = systemError(error);
    return Naming::Failed;
}

NewFile::Naming NewFile::nameWithoutReplacing(const std::string &name)
{
    if (!m_failure.empty())
        return Naming::Failed;
    const std::string path = m_folder + name;
    if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        m_temporary.clear();
        return Naming::Named;
    }
    if (errno == EEXIST)
        return Naming::NameTaken;
    // A file system without the flag (NFS) still makes a link only where there is no name.
    if (errno != EINVAL && errno != ENOSYS)
        return fail(errno);
    if (::link(m_temporary.c_str(), path.c_str()) == 0) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return Naming::Named;
    }
    if (errno == EEXIST)
        return Naming::NameTaken;
    // Nor links (FAT): the file is made anew where there is no name, and written there.
    if (errno != EPERM && errno != EOPNOTSUPP)
        return fail(errno);
    return createExclusively(path);
}

NewFile::Naming NewFile::createExclusively(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? Naming::NameTaken : fail(errno);
    int error = writeAll(fd, m_png);
    const int closeError = closeChecked(fd);
    if (!error)
        error = closeError;
    if (error) {
        ::unlink(path.c_str());
        return fail(error);
    }
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return Naming::Named;
}

} // namespace PngFile
