#include "toolkit/filelist.h"

#include <QFile>

#include <algorithm>
#include <string>

#include <dirent.h>
#include <fcntl.h>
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

// A key whose plain byte order is the natural, case-insensitive order of the names: letters are
// folded to lower case and each run of digits becomes a marker that sorts like a digit, the
// run's length without leading zeros, then its digits. A name has at most 255 bytes, so one byte
// holds any run's length. Sorting by keys costs little more than sorting the bare names.
std::string sortKey(const QByteArray &name)
{
    std::string key;
    key.reserve(size_t(name.size()) + 8);
    for (qsizetype i = 0; i < name.size();) {
        if (!isDigit(name[i])) {
            key.push_back(foldCase(name[i++]));
            continue;
        }
        while (i < name.size() && name[i] == '0')
            ++i;
        const qsizetype start = i;
        while (i < name.size() && isDigit(name[i]))
            ++i;
        key.push_back('0');
        key.push_back(char(std::min<qsizetype>(i - start, 255)));
        key.append(name.constData() + start, size_t(i - start));
    }
    return key;
}

struct SortEntry
{
    std::string key; // short keys need no allocation
    QByteArray name;

    // Names that differ only in case or leading zeros still get a fixed order.
    bool operator<(const SortEntry &other) const
    {
        const int order = key.compare(other.key);
        return order != 0 ? order < 0 : name < other.name;
    }
};

bool isRegularFile(int folderFd, const dirent &entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return fstatat(folderFd, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}
} // namespace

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
    return SortEntry{sortKey(a), a} < SortEntry{sortKey(b), b};
}

QString FileList::name(qsizetype index) const
{
    return QFile::decodeName(nameBytes(index));
}

FileList FileList::read(const QByteArray &folder)
{
    FileList list;
    if (folder.isEmpty())
        return list;
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return list;
    const int folderFd = dirfd(dir);
    std::vector<SortEntry> entries;
    while (const dirent *entry = readdir(dir)) {
        QByteArray name(entry->d_name);
        if (matchesPattern(name) && isRegularFile(folderFd, *entry))
            entries.push_back({sortKey(name), std::move(name)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    list.m_names.reserve(entries.size());
    for (SortEntry &entry : entries)
        list.m_names.push_back(std::move(entry.name));
    return list;
}
