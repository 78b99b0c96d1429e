#pragma once

#include <QObject>
#include <QStringList>

// The files opened last, newest first, kept in the application's settings (the XDG config
// folder) so they are offered again after a restart.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxFiles = 10;

    using QObject::QObject;

    QStringList paths() const;
    // Puts the file first, once.
    void add(const QString &path);
    void clear();

signals:
    void changed();

private:
    void store(const QStringList &paths);
};
