/*
 * Joins and takes apart paths as plain bytes, looking only at separators and never at the disk.
 */
#include "core/paths.h"

QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append(PathSeparator).append(name);
    return path;
}

QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    if (folder.endsWith(PathSeparator))
        return QByteArray(folder).append(name);
    return joinPath(folder, name);
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype separator = path.lastIndexOf(PathSeparator);
    // Position 0 is the root's own separator and -1 means there is none; both give the root, while
    // "/a/b" gives "/a".
    return separator > 0 ? path.first(separator) : QByteArray(RootFolder);
}

QByteArray lastName(const QByteArray &path)
{
    return path.sliced(path.lastIndexOf(PathSeparator) + 1);
}

bool isAtOrUnder(const QByteArray &path, const QByteArray &folder)
{
    // The size test comes before at(), which needs an index inside the path.
    return path.startsWith(folder) &&
           (path.size() == folder.size() || folder.endsWith(PathSeparator) ||
            path.at(folder.size()) == PathSeparator);
}
