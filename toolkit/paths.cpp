/*
 * Joins byte paths, reserving the exact length first so the appends need not reallocate.
 */
#include "toolkit/paths.h"

QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append(PathSeparator).append(name);
    return path;
}
