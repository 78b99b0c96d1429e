#include "frmdir/dirlistbox.h"

#include "frmdir/mounts.h"
#include "toolkit/filelist.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {
constexpr int PathRole = Qt::UserRole;
constexpr int DepthRole = Qt::UserRole + 1;
constexpr int IndentPerDepth = 8; // pixels, half a folder icon

// Shifts each folder right by its depth, so the list reads as a path from the root down.
class IndentingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    static int indent(const QModelIndex &index)
    {
        return index.data(DepthRole).toInt() * IndentPerDepth;
    }
};

bool canList(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// The folder a path names, or the nearest ancestor of it that can be listed.
QString listableFolder(const QString &path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!canList(folder) && !QDir(folder).isRoot())
        folder = QFileInfo(folder).path();
    return folder;
}

// What setting the path opens: nothing for empty text, the root for "c:\", else the folder.
QString folderToOpen(const QString &path)
{
    if (path.isEmpty())
        return {};
    if (path.compare(QLatin1String("c:\\"), Qt::CaseInsensitive) == 0)
        return QDir::rootPath();
    return listableFolder(path);
}

QString childPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Names that are not valid in the file-name encoding cannot be opened through a QString path.
QStringList subfolderNames(const QString &folder)
{
    const FileList folders = FileList::subfolders(QFile::encodeName(folder));
    QStringList names;
    for (qsizetype i = 0; i < folders.count(); ++i) {
        const QString name = folders.name(i);
        if (QFile::encodeName(name) == folders.nameBytes(i))
            names.append(name);
    }
    return names;
}
} // namespace

DirListBox::DirListBox(QWidget *parent)
    : QListWidget(parent)
{
    setItemDelegate(new IndentingDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is narrow: a long name is cut short rather than costing a row to a scroll bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void DirListBox::setPath(const QString &path)
{
    const QString newPath = folderToOpen(path);
    const bool changed = newPath != m_path;
    m_path = newPath;
    showFolders();
    if (changed)
        emit pathChanged(m_path);
}

void DirListBox::showFolders()
{
    clear();
    if (m_path.isEmpty())
        return;
    const QIcon openFolder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedFolder = style()->standardIcon(QStyle::SP_DirClosedIcon);

    QString folder = driveOf(m_path, mountedDrives());
    addFolder(folder, folder, 0, openFolder);
    int depth = 0;
    for (const QString &name : m_path.mid(folder.size()).split(u'/', Qt::SkipEmptyParts)) {
        folder = childPath(folder, name);
        addFolder(name, folder, ++depth, openFolder);
    }
    const int openRow = count() - 1;
    for (const QString &name : subfolderNames(m_path))
        addFolder(name, childPath(m_path, name), depth + 1, closedFolder);
    setCurrentRow(openRow);
    // The open folder and its subfolders are what the user looks at; the way up stays a scroll
    // away.
    scrollToItem(item(openRow), QAbstractItemView::PositionAtTop);
}

void DirListBox::addFolder(const QString &name, const QString &path, int depth, const QIcon &icon)
{
    auto *item = new QListWidgetItem(icon, name, this);
    item->setData(PathRole, path);
    item->setData(DepthRole, depth);
}

void DirListBox::open(const QListWidgetItem *item)
{
    if (item)
        setPath(item->data(PathRole).toString());
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the list: it opens the highlighted folder and never reaches the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Handled here rather than through the view's signals, because opening rebuilds the list
    // under the item that was clicked.
    if (event->button() == Qt::LeftButton)
        open(itemAt(event->position().toPoint()));
    event->accept();
}
