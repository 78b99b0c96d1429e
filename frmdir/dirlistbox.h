#pragma once

#include <QByteArray>
#include <QListView>
#include <QString>

class FolderListModel;
class WorkerThread;
struct FolderListing;

// A directory list: the folders on the way from a drive's root down to the open folder, then
// every subfolder of the open folder, hidden ones included, each indented one step deeper than
// its parent. Double-clicking a folder, or pressing Enter on the highlighted one, opens it; a
// folder that is only highlighted is not the path. Typing a name's first letters moves the
// highlight.
//
// The path is text, with U+FFFD standing for bytes of a folder's name that are not valid
// UTF-8; the folder's own bytes are kept beside it, and opening goes by them.
//
// A folder is listed on the chooser's listing thread, as a slow disk may take seconds: the path
// changes once the listing is there. Opening another folder meanwhile drops the listing in hand.
class DirListBox : public QListView
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)

public:
    DirListBox(WorkerThread &listings, QWidget *parent = nullptr);

    // The open folder, or empty text when none is open.
    QString path() const;
    // The open folder as the file system names it; empty when none is open.
    QByteArray pathBytes() const { return m_folder; }

    // Opens a folder; a drive's mount point is a folder too, and "c:\" stands for the root "/".
    // A folder that cannot be listed (vanished, no permission) opens its nearest ancestor that
    // can. Empty text closes the open folder and empties the list at once. Reopening the open
    // folder shows its current contents and is no change.
    void setPath(const QString &path);
    // Whether a folder asked for is still being listed.
    bool isListing() const { return m_listing; }

signals:
    void pathChanged(const QString &path);
    void listingChanged(bool listing);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Opens a folder by its bytes, as setPath does; empty bytes close the open folder.
    void openFolder(const QByteArray &folder);
    void open(const QModelIndex &index);
    void showListing(FolderListing listed);
    void setListing(bool listing);

    WorkerThread &m_listings;
    FolderListModel *m_model;
    QByteArray m_folder;
    int m_asked = 0; // counts the folders asked for, so that only the last one's listing counts
    bool m_listing = false;
};
