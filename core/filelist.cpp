#include "core/filelist.h"

#include "core/paths.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace {
char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Appends a key whose plain byte order is the natural, case-insensitive order of the names:
// letters are folded to lower case and each run of digits becomes a marker that sorts like a
// digit, the run's length without leading zeros, then its digits. A name has at most 255 bytes,
// so one byte holds any run's length.
void appendSortKey(std::string_view name, std::string &keys)
{
    for (size_t i = 0; i < name.size();) {
        if (!isDigit(name[i])) {
            keys.push_back(foldCase(name[i++]));
            continue;
        }
        while (i < name.size() && name[i] == '0')
            ++i;
        const size_t start = i;
        while (i < name.size() && isDigit(name[i]))
            ++i;
        keys.push_back('0');
        keys.push_back(char(std::min<size_t>(i - start, 255)));
        keys.append(name.substr(start, i - start));
    }
}

// Names that differ only in case or leading zeros still get a fixed order.
bool lessByKey(std::string_view keyA, std::string_view nameA, std::string_view keyB,
               std::string_view nameB)
{
    const int order = keyA.compare(keyB);
    return order != 0 ? order < 0 : nameA < nameB;
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// Whether an entry is of the file type (S_IFREG, S_IFDIR), following links. The type the folder
// itself records spares a look at every entry of a large folder.
bool isOfType(int folderFd, const dirent &entry, mode_t type)
{
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return mode_t(DTTOIF(entry.d_type)) == type;
    struct stat status;
    return fstatat(folderFd, entry.d_name, &status, 0) == 0 && (status.st_mode & S_IFMT) == type;
}

bool isSubfolderName(const QByteArray &name)
{
    return name != "." && name != "..";
}

// Where one name and its key stand in their buffers.
struct Entry
{
    quint32 nameStart, nameLength, keyStart, keyLength;
};

} // namespace

// Reads the wanted names of the kind. Names and keys go into one buffer each, and the sort
// moves only small entries: a folder of 100,000 files sorts nearly as fast as its bare names.
FileList FileList::readSorted(const QByteArray &folder, bool (*wanted)(const QByteArray &),
                              Kind kind)
{
    FileList list;
    list.m_folder = folder;
    if (folder.isEmpty())
        return list;
    DIR *dir = opendir(folder.constData());
    if (!dir) {
        list.m_error = errno;
        return list;
    }
    const int folderFd = dirfd(dir);
    const mode_t type = kind == Kind::Folders ? S_IFDIR : S_IFREG;
    std::vector<Entry> entries;
    std::string keys;
    for (;;) {
        // readdir() gives null both at the end and on a failure; only a failure sets errno.
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry)
            break;
        const QByteArray name =
            QByteArray::fromRawData(entry->d_name, qsizetype(strlen(entry->d_name)));
        if (!wanted(name) || !isOfType(folderFd, *entry, type))
            continue;
        const auto keyStart = quint32(keys.size());
        appendSortKey(view(name), keys);
        entries.push_back({quint32(list.m_names.size()), quint32(name.size()), keyStart,
                           quint32(keys.size()) - keyStart});
        list.m_names.append(name);
    }
    const int readError = errno;
    closedir(dir);
    // Half a listing would pass for the whole folder.
    if (readError != 0) {
        FileList failed;
        failed.m_folder = folder;
        failed.m_error = readError;
        return failed;
    }

    const std::string_view names = view(list.m_names);
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        return lessByKey(std::string_view(keys).substr(a.keyStart, a.keyLength),
                         names.substr(a.nameStart, a.nameLength),
                         std::string_view(keys).substr(b.keyStart, b.keyLength),
                         names.substr(b.nameStart, b.nameLength));
    });
    list.m_spans.reserve(entries.size());
    for (const Entry &entry : entries)
        list.m_spans.push_back({entry.nameStart, entry.nameLength});
    return list;
}

bool FileList::matchesPattern(const QByteArray &name)
{
    static constexpr char extension[] = ".ico";
    constexpr qsizetype length = sizeof(extension) - 1;
    if (name.size() < length)
        return false;
    for (qsizetype k = 0; k < length; ++k) {
        if (foldCase(name[name.size() - length + k]) != extension[k])
            return false;
    }
    return true;
}

bool FileList::naturalLess(const QByteArray &a, const QByteArray &b)
{
    std::string keyA, keyB;
    appendSortKey(view(a), keyA);
    appendSortKey(view(b), keyB);
    return lessByKey(keyA, view(a), keyB, view(b));
}

QByteArray FileList::nameBytes(qsizetype index) const
{
    const Span &span = m_spans[size_t(index)];
    return m_names.mid(span.start, span.length);
}

QString FileList::name(qsizetype index) const
{
    return QFile::decodeName(nameBytes(index));
}

QByteArray FileList::filePath(qsizetype index) const
{
    return joinPath(m_folder, nameBytes(index));
}

FileList FileList::read(const QByteArray &folder)
{
    return readSorted(folder, &FileList::matchesPattern, Kind::RegularFiles);
}

FileList FileList::subfolders(const QByteArray &folder)
{
    return readSorted(folder, &isSubfolderName, Kind::Folders);
}
