#pragma once

#include "decoder/picture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The failure the system's error number `error` stands for, as the loader reports it for a file
// that cannot be opened; the windows report folders that cannot be read the same way.
Picture fileSystemFailure(int error);

// Bytes a source has read: a view of bytes the source keeps, or of a buffer of their own that
// moves with them.
class Bytes
{
public:
    Bytes() = default;
    // Bytes that stay where they are for as long as their source lives.
    static Bytes borrowed(std::string_view bytes);
    // Room for `count` bytes of their own, or nothing when memory runs out.
    static std::optional<Bytes> allocate(std::size_t count);

    std::string_view view() const { return m_view; }
    std::size_t size() const { return m_view.size(); }
    // Only in a buffer of their own.
    char *writable() { return m_owned.get(); }
    void truncate(std::size_t size) { m_view = m_view.substr(0, size); }

private:
    std::unique_ptr<char[]> m_owned;
    std::string_view m_view;
};

// Where the decoder takes a file's bytes from: the file itself, or memory. The decoder reads the
// file's directory first and then only the images it tries.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // The file's size, as it was when it was opened.
    virtual std::uint64_t size() const = 0;

    // The `count` bytes at `offset`, fewer when the file ends before them (it may have shrunk
    // since it was opened), or the failure of the file or of reading it.
    virtual Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) = 0;
};

// An icon file's content already in memory, which must outlive the source. Reads copy nothing.
class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::string_view data)
        : m_data(data)
    {
    }

    std::uint64_t size() const override { return m_data.size(); }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override;

private:
    std::string_view m_data;
};

// An icon file opened for reading, its path bytes as the system takes them. Opening never blocks
// and reading never goes without bound: only a regular file of at most MaxSize bytes is read, and
// a folder, a pipe or a device is refused before anything is read. Every read of a file that
// could not be opened gives the reason.
class FileSource final : public ByteSource
{
public:
    // No icon file comes near it.
    static constexpr std::int64_t MaxSize = 64 * 1024 * 1024;

    // A program may be of any size: its reader reads only where its headers point, and judges
    // by the kind of file whether MaxSize holds.
    enum class SizeLimit
    {
        IconFile, // larger than MaxSize is not an icon file
        None,
    };
    // A system call costs more than copying a few KiB, so the first read takes up to this much
    // of the file's start, which holds the directory and image headers, and often the small
    // images, of most icon files. Later reads inside it are served from memory.
    static constexpr std::uint64_t StartBytes = 16 * 1024;

    explicit FileSource(const std::string &path, SizeLimit limit = SizeLimit::IconFile);
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    std::uint64_t size() const override { return m_size; }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override;

private:
    void fail(Picture failure);
    // Reads up to `count` bytes at `offset` into `bytes`: how many were read, fewer when the
    // file ends before them, or nothing when reading fails.
    std::optional<std::size_t> readInto(std::uint64_t offset, char *bytes, std::size_t count);

    int m_fd = -1;
    std::uint64_t m_size = 0;
    Picture m_failure;
    // The file's first bytes, once read. A member rather than a heap buffer: most icon files
    // fit in it, and the allocation would cost more than the rest of reading them.
    std::array<char, StartBytes> m_start;
    std::optional<std::size_t> m_startSize; // how many bytes m_start holds, once read
};
