#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

// Tells when watched files change on disk: rewritten in place, replaced by a rename (as editors
// save), removed, or there again after that. An editor's save is several steps; the file is
// looked at once they have settled.
class FileChangeWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int SettleMilliseconds = 150;

    explicit FileChangeWatcher(QObject *parent = nullptr);

    void watch(const QString &path);
    void unwatch(const QString &path);
    // The watched file was not there when last looked at.
    bool isMissing(const QString &path) const { return m_missing.contains(path); }

signals:
    // The file has other content, or is there again.
    void changed(const QString &path);
    // The file is no longer there.
    void removed(const QString &path);

private:
    void unsettle(const QString &path);
    void settle();
    // Watches the folders of the files that are not there, for them to come back.
    void watchFoldersOfMissing();

    QFileSystemWatcher m_watcher;
    QSet<QString> m_files;
    QSet<QString> m_missing;
    QSet<QString> m_unsettled;
    QTimer m_settling;
};
