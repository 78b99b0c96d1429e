#pragma once

#include <QMenu>

class RecentFiles;

// Open Recent: the recent files by number and name, newest first, and Clear List. It follows
// the list as it changes, and is disabled while the list is empty.
class RecentFilesMenu : public QMenu
{
    Q_OBJECT

public:
    RecentFilesMenu(const QString &title, RecentFiles &recent, QWidget *parent = nullptr);

signals:
    void fileChosen(const QString &path);

private:
    void update();

    RecentFiles &m_recent;
};
