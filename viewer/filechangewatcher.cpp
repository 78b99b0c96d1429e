/*
 * Collects file and folder notifications in a set and looks at the disk once 150 ms have passed
 * without another. Wanted paths stand in m_files; those that are absent or could not be watched
 * are also in m_missing and are waited for through their folders. Only settle emits signals, after
 * which the folder watches are matched to m_missing again.
 */
#include "viewer/filechangewatcher.h"

#include <QFileInfo>

FileChangeWatcher::FileChangeWatcher(QObject *parent)
    : QObject(parent)
{
    m_settling.setSingleShot(true);
    m_settling.setInterval(SettleMilliseconds);
    connect(&m_settling, &QTimer::timeout, this, &FileChangeWatcher::settle);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileChangeWatcher::unsettle);
    // A folder's notification does not say which file it concerns, so each missing path in it is
    // queued; settle passes silently over those still absent.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &folder) {
        for (const QString &path : std::as_const(m_missing)) {
            if (QFileInfo(path).absolutePath() == folder)
                unsettle(path);
        }
    });
}

void FileChangeWatcher::watch(const QString &path)
{
    if (m_files.contains(path))
        return;
    m_files.insert(path);
    if (!QFileInfo::exists(path) || !m_watcher.addPath(path)) {
        m_missing.insert(path);
        watchFoldersOfMissing();
    }
}

void FileChangeWatcher::unwatch(const QString &path)
{
    m_files.remove(path);
    m_missing.remove(path);
    m_unsettled.remove(path);
    m_watcher.removePath(path);
    watchFoldersOfMissing();
}

void FileChangeWatcher::unsettle(const QString &path)
{
    m_unsettled.insert(path);
    // Starting a running timer begins its interval anew: notices at 0 and 100 ms are settled at
    // 250 ms.
    m_settling.start();
}

void FileChangeWatcher::settle()
{
    // The set is emptied first, so slots called below can queue or drop paths without disturbing
    // this loop. The check against m_files then skips a path that such a slot has unwatched.
    const QSet<QString> unsettled = std::exchange(m_unsettled, {});
    for (const QString &path : unsettled) {
        if (!m_files.contains(path))
            continue;
        // A file replaced by a rename is another file: the old one's watch has gone with it.
        if (QFileInfo::exists(path) &&
            (m_watcher.files().contains(path) || m_watcher.addPath(path))) {
            m_missing.remove(path);
            emit changed(path);
        } else if (!m_missing.contains(path)) {
            // Recorded before the signal, so isMissing already agrees in the slot, and a later
            // look at a still absent file does not report it twice.
            m_missing.insert(path);
            emit removed(path);
        }
    }
    watchFoldersOfMissing();
}

void FileChangeWatcher::watchFoldersOfMissing()
{
    QSet<QString> folders;
    for (const QString &path : std::as_const(m_missing))
        folders.insert(QFileInfo(path).absolutePath());
    const QStringList watched = m_watcher.directories();
    for (const QString &folder : watched) {
        if (!folders.contains(folder))
            m_watcher.removePath(folder);
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!watched.contains(folder) && QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
    }
}
