#include "viewer/recentfiles.h"

#include <QSettings>

namespace {
const QString Key = QStringLiteral("recentFiles");
} // namespace

QStringList RecentFiles::paths() const
{
    return QSettings().value(Key).toStringList();
}

void RecentFiles::add(const QString &path)
{
    QStringList recent = paths();
    recent.removeAll(path);
    recent.prepend(path);
    store(recent.mid(0, MaxFiles));
}

void RecentFiles::clear()
{
    store({});
}

void RecentFiles::store(const QStringList &paths)
{
    QSettings settings;
    if (paths.isEmpty())
        settings.remove(Key);
    else
        settings.setValue(Key, paths);
    emit changed();
}
