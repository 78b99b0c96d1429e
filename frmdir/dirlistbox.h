#pragma once

#include <QListWidget>
#include <QString>

// A directory list: the folders on the way from a drive's root down to the open folder, then the
// open folder's subfolders (hidden ones left out), each indented one step deeper than its parent.
// Double-clicking a folder, or pressing Enter on the highlighted one, opens it; a folder that is
// only highlighted is not the path. Typing a name's first letters moves the highlight.
class DirListBox : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)

public:
    explicit DirListBox(QWidget *parent = nullptr);

    // The open folder, or empty text when none is open.
    QString path() const { return m_path; }

    // Opens a folder; a drive's mount point is a folder too, and "c:\" stands for the root "/".
    // A folder that cannot be listed (vanished, no permission) opens its nearest ancestor that
    // can. Empty text closes the open folder and empties the list. Reopening the open folder
    // shows its current contents and is no change.
    void setPath(const QString &path);

signals:
    void pathChanged(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void open(const QListWidgetItem *item);
    void showFolders();
    void addFolder(const QString &name, const QString &path, int depth, const QIcon &icon);

    QString m_path;
};
