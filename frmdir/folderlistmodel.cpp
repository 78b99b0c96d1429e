/*
 * Presents two lists as one run of rows: numbers below m_wayDown.size() index the way down, and
 * the rest, less that size, index m_subfolders. Both lists change together inside a model reset,
 * so a view never sees one without the other. Subfolder rows need a filled m_wayDown, whose last
 * entry is their parent.
 */
#include "frmdir/folderlistmodel.h"

#include "core/paths.h"
#include "toolkit/visiblename.h"

#include <QFile>

#include <utility>

FolderListModel::FolderListModel(QIcon openFolder, QIcon closedFolder, QObject *parent)
    : QAbstractListModel(parent)
    , m_openFolder(std::move(openFolder))
    , m_closedFolder(std::move(closedFolder))
{
}

void FolderListModel::showFolder(const QByteArray &drive, const QByteArray &folder,
                                 FileList subfolders)
{
    beginResetModel();
    m_wayDown = {drive};
    // For drive "/mnt/usb" and folder "/mnt/usb/photos" the remainder "/photos" splits into an
    // empty piece, skipped here, and "photos". For the drive itself nothing remains, and it is the
    // only entry.
    for (const QByteArray &name : folder.mid(drive.size()).split(PathSeparator)) {
        if (!name.isEmpty())
            m_wayDown.append(childPath(m_wayDown.constLast(), name));
    }
    m_subfolders = std::move(subfolders);
    endResetModel();
}

void FolderListModel::clear()
{
    beginResetModel();
    m_wayDown.clear();
    m_subfolders = {};
    endResetModel();
}

QByteArray FolderListModel::folderAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (row < m_wayDown.size())
        return m_wayDown.at(row);
    return childPath(m_wayDown.constLast(), m_subfolders.nameBytes(row - m_wayDown.size()));
}

int FolderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_wayDown.size() + m_subfolders.count());
}

QVariant FolderListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const bool onTheWayDown = row < m_wayDown.size();
    switch (role) {
    case Qt::DisplayRole:
        if (row == 0)
            return visibleName(QFile::decodeName(m_wayDown.constFirst())); // the drive, in full
        if (onTheWayDown)
            return visibleName(QFile::decodeName(lastName(m_wayDown.at(row))));
        return visibleName(m_subfolders.name(row - m_wayDown.size()));
    case Qt::DecorationRole:
        return onTheWayDown ? m_openFolder : m_closedFolder;
    case DepthRole:
        // With three folders on the way down, their depths are 0 to 2 and every subfolder has
        // depth 3.
        return onTheWayDown ? row : openRow() + 1;
    default:
        return {};
    }
}
