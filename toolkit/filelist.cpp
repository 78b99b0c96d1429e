#include "toolkit/filelist.h"

#include <QFile>

#include <algorithm>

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

// Compares the runs of digits starting at a[i] and b[j] by value and moves past them.
int compareNumbers(const QByteArray &a, qsizetype &i, const QByteArray &b, qsizetype &j)
{
    while (i < a.size() && a[i] == '0')
        ++i;
    while (j < b.size() && b[j] == '0')
        ++j;
    const qsizetype startA = i;
    const qsizetype startB = j;
    while (i < a.size() && isDigit(a[i]))
        ++i;
    while (j < b.size() && isDigit(b[j]))
        ++j;
    const qsizetype lengthA = i - startA;
    const qsizetype lengthB = j - startB;
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    for (qsizetype k = 0; k < lengthA; ++k) {
        if (a[startA + k] != b[startB + k])
            return a[startA + k] < b[startB + k] ? -1 : 1;
    }
    return 0;
}

int naturalCompare(const QByteArray &a, const QByteArray &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int order = compareNumbers(a, i, b, j))
                return order;
            continue;
        }
        const auto ca = static_cast<unsigned char>(foldCase(a[i]));
        const auto cb = static_cast<unsigned char>(foldCase(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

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
    // Names that differ only in case or leading zeros still get a fixed order.
    const int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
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
    while (const dirent *entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (matchesPattern(name) && isRegularFile(folderFd, *entry))
            list.m_names.push_back(name);
    }
    closedir(dir);
    std::sort(list.m_names.begin(), list.m_names.end(), &FileList::naturalLess);
    return list;
}
