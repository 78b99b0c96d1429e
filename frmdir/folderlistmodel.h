#pragma once

#include "core/filelist.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QIcon>
#include <QList>

// The rows of a directory list: the folders on the way from a drive's root down to the open
// folder, then the open folder's subfolders. Folders are kept as the bytes the file system
// gave, for opening; names are decoded only for showing, with U+FFFD for bytes that are not
// valid UTF-8. A subfolder's row is made when the view asks for it, so a folder of 100,000
// subfolders costs little more than their names.
class FolderListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // How far a row's folder stands below the drive's root, as an int.
    static constexpr int DepthRole = Qt::UserRole;

    FolderListModel(QIcon openFolder, QIcon closedFolder, QObject *parent = nullptr);

    // Shows `folder`, which lies on `drive` (its mount point, or "/"), and its subfolders.
    void showFolder(const QByteArray &drive, const QByteArray &folder, FileList subfolders);
    // Shows nothing.
    void clear();

    // The row of the open folder, -1 when the list is empty.
    int openRow() const { return int(m_wayDown.size()) - 1; }
    // The folder a row stands for; empty for a row the list does not have.
    QByteArray folderAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QIcon m_openFolder;
    QIcon m_closedFolder;
    QList<QByteArray> m_wayDown; // the drive's root first, the open folder last
    FileList m_subfolders;
};
