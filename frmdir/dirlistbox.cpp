#include "frmdir/dirlistbox.h"

#include "core/mounts.h"
#include "core/paths.h"
#include "frmdir/folderlistmodel.h"
#include "toolkit/workerthread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int IndentPerDepth = 8; // pixels, half a folder icon

// Shifts each folder right by its depth, so the list reads as a path from the root down. The
// indentation takes at most a third of the list's width, however deep the open folder lies:
// beyond that the steps get smaller, and the open folder and its subfolders stay in view.
class IndentingDelegate : public QStyledItemDelegate
{
public:
    explicit IndentingDelegate(QListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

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
    int indent(const QModelIndex &index) const
    {
        const auto *model = static_cast<const FolderListModel *>(index.model());
        const int depth = index.data(FolderListModel::DepthRole).toInt();
        const int deepest = model->openRow() + 1; // the open folder's subfolders
        const int widest = m_view->viewport()->width() / 3;
        if (deepest * IndentPerDepth <= widest)
            return depth * IndentPerDepth;
        return depth * widest / deepest;
    }

    const QListView *m_view;
};

// Asked with the effective user and capabilities, the ones the listing itself opens the folder
// with; plain access() asks for the real user's.
bool canList(const QByteArray &folder)
{
    struct stat status;
    return stat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           faccessat(AT_FDCWD, folder.constData(), R_OK | X_OK, AT_EACCESS) == 0;
}

// The folder itself, or the nearest ancestor of it that can be listed.
QByteArray listableFolder(QByteArray folder)
{
    while (!canList(folder) && folder != RootFolder)
        folder = parentOf(folder);
    return folder;
}

// What setting the path opens: nothing for empty text, the root for "c:\", else the folder.
QByteArray folderToOpen(const QString &path)
{
    if (path.isEmpty())
        return {};
    if (path.compare(QLatin1String("c:\\"), Qt::CaseInsensitive) == 0)
        return RootFolder;
    return QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

// What opening a folder shows: the folder itself or its nearest ancestor that can be listed,
// the drive that holds it and its subfolders. No folder for empty bytes.
struct FolderListing
{
    QByteArray folder;
    QByteArray drive;
    FileList subfolders;
};

namespace {
FolderListing listingOf(const QByteArray &folder)
{
    if (folder.isEmpty())
        return {};
    const QByteArray opened = listableFolder(folder);
    return {opened, driveOf(opened, mountedDrives()), FileList::subfolders(opened)};
}
} // namespace

DirListBox::DirListBox(WorkerThread &listings, QWidget *parent)
    : QListView(parent)
    , m_listings(listings)
    , m_model(new FolderListModel(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                  style()->standardIcon(QStyle::SP_DirClosedIcon), this))
{
    setModel(m_model);
    setItemDelegate(new IndentingDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line high: the view lays out 100,000 folders without asking each its size.
    setUniformItemSizes(true);
    // The list is narrow: a long name is cut short rather than costing a row to a scroll bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString DirListBox::path() const
{
    return QFile::decodeName(m_folder);
}

void DirListBox::setPath(const QString &path)
{
    openFolder(folderToOpen(path));
}

void DirListBox::openFolder(const QByteArray &folder)
{
    const int asked = ++m_asked;
    if (folder.isEmpty()) {
        showListing({});
        return;
    }
    setListing(true);
    m_listings.run([folder] { return listingOf(folder); },
                   // A listing that failed, running out of memory say, opens nothing.
                   [](std::exception_ptr) { return FolderListing(); },
                   [this, asked](FolderListing listed) {
                       if (asked == m_asked)
                           showListing(std::move(listed));
                   });
}

void DirListBox::setListing(bool listing)
{
    if (listing == m_listing)
        return;
    m_listing = listing;
    emit listingChanged(listing);
}

void DirListBox::showListing(FolderListing listed)
{
    setListing(false);
    const bool changed = listed.folder != m_folder;
    m_folder = listed.folder;
    if (m_folder.isEmpty()) {
        m_model->clear();
    } else {
        m_model->showFolder(listed.drive, m_folder, std::move(listed.subfolders));
        const QModelIndex openFolder = m_model->index(m_model->openRow());
        setCurrentIndex(openFolder);
        // The open folder and its subfolders are what the user looks at; the way up stays a
        // scroll away.
        scrollTo(openFolder, QAbstractItemView::PositionAtTop);
    }
    if (changed)
        emit pathChanged(path());
}

void DirListBox::open(const QModelIndex &index)
{
    // A click beside the rows, or on a row that is gone, opens nothing: an empty folder would
    // close the list.
    if (const QByteArray folder = m_model->folderAt(index.row()); !folder.isEmpty())
        openFolder(folder);
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the list: it opens the highlighted folder and never reaches the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Handled here rather than through the view's signals, because opening resets the list
    // under the row that was clicked.
    if (event->button() == Qt::LeftButton)
        open(indexAt(event->position().toPoint()));
    event->accept();
}
