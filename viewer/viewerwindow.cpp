/*
 * Builds the viewer's window and steers what it shows: a message or the shown file's images, as
 * one of two stacked pages. Opening, the file list and the previous and next actions go through
 * showFile, which makes a row the shown one and hands over to showShownFile. That shows the images
 * already held, or asks the reader for them and runs again on the reader's signal. The reader's
 * shown row says which file is meant, and the list's current row follows it. The watcher's signals
 * start a reread or put up a message, and each change of page ends with the actions being enabled
 * anew.
 */
#include "viewer/viewerwindow.h"

#include "toolkit/toolkit.h"
#include "toolkit/visiblename.h"
#include "viewer/animationpane.h"
#include "viewer/exportcommands.h"
#include "viewer/filechangewatcher.h"
#include "viewer/filesummary.h"
#include "viewer/iconimages.h"
#include "viewer/imagelistmodel.h"
#include "viewer/imagelistview.h"
#include "viewer/imagespane.h"
#include "viewer/openfilelist.h"
#include "viewer/playbackcontrols.h"
#include "viewer/programtitle.h"
#include "viewer/recentfiles.h"
#include "viewer/recentfilesmenu.h"
#include "viewer/vieweractions.h"
#include "viewer/zoomsteps.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace {
// The file list's width beside the images.
constexpr int FileListWidth = 200;

const QString EmptyText =
    QStringLiteral("No file is open.\n\nOpen an icon, cursor, animated cursor or program with "
                   "File › Open… (Ctrl+O), or drop a file here.");
} // namespace

// Members are built in the order the header declares them, and later ones use earlier ones: the
// reader needs m_files, the actions need m_recent and m_images, and the playback controls need the
// actions. Keep that order when adding a member.
ViewerWindow::ViewerWindow(Toolkit &toolkit, ImageReader read, QWidget *parent)
    : QMainWindow(parent)
    , m_toolkit(toolkit)
    , m_files(new OpenFileList(this))
    , m_reader(new ShownFileReader(*m_files, std::move(read), this))
    , m_watcher(new FileChangeWatcher(this))
    , m_recent(new RecentFiles(this))
    , m_splitter(new QSplitter(this))
    , m_fileList(new QListView(m_splitter))
    , m_pages(new QStackedWidget(m_splitter))
    , m_message(new QLabel(m_pages))
    , m_images(new ImagesPane(m_pages))
    , m_actions(
          new ViewerActions(*this, *m_recent, m_images->backdrop(), m_images->hotSpotsShown()))
    , m_playback(new PlaybackControls(*m_actions))
    , m_export(new ExportCommands(toolkit, *this, *m_images))
{
    m_fileList->setObjectName(QStringLiteral("files"));
    m_fileList->setAccessibleName(QStringLiteral("Files"));
    m_fileList->setModel(m_files);
    m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileList->setUniformItemSizes(true);
    // Eliding in the middle keeps both the start of a long name and its extension readable.
    m_fileList->setTextElideMode(Qt::ElideMiddle);
    // showFile sets the reader's row before it moves the list's current index, so the change it
    // causes itself finds both rows equal and stops here instead of calling showFile again.
    connect(m_fileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_reader->shownRow())
                    showFile(current.row());
            });

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Messages contain file names, and plain text keeps a name with markup characters from being
    // rendered as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMargin(24);
    // The message is all the window has to say: the keyboard can reach it, so a screen reader
    // reads it out.
    m_message->setFocusPolicy(Qt::StrongFocus);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_pages->addWidget(m_message);
    m_pages->addWidget(m_images);
    m_splitter->addWidget(m_fileList);
    m_splitter->addWidget(m_pages);
    // Extra width goes to the pages, at index 1, and the file list keeps its own.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    setAcceptDrops(true);
    connectActions();
    statusBar();
    connect(m_images, &ImagesPane::imageInSightChanged, this, &ViewerWindow::updateActions);
    connect(m_images, &ImagesPane::zoomChanged, this, &ViewerWindow::updateActions);
    connect(m_images, &ImagesPane::animationChanged, m_playback, &PlaybackControls::setPane);
    connect(m_reader, &ShownFileReader::shownFileRead, this, &ViewerWindow::showShownFile);
    connect(m_watcher, &FileChangeWatcher::changed, this, &ViewerWindow::fileChanged);
    connect(m_watcher, &FileChangeWatcher::removed, this, &ViewerWindow::fileRemoved);
    // Comes after everything is built and connected, since it reaches the reader, both pages and,
    // through updateActions, the actions.
    showEmptyWindow();
    resize(640, 420);
}

// Nothing is deleted by hand: the objects given this window or one of its children as parent go
// with it through Qt's parent tree.
ViewerWindow::~ViewerWindow() = default;

// Watching starts before the first file is shown, because showShownFile asks the watcher whether
// that file is missing. A negative row from add leaves the window showing what it did.
void ViewerWindow::open(const QByteArrayList &paths)
{
    const int first = m_files->add(paths);
    for (const QByteArray &path : paths)
        m_watcher->watch(QFile::decodeName(path));
    if (first >= 0)
        showFile(first);
}

void ViewerWindow::connectActions()
{
    connect(m_actions->open, &QAction::triggered, this, &ViewerWindow::openChosenFiles);
    connect(m_actions->openRecent, &RecentFilesMenu::fileChosen, this,
            [this](const QString &path) { open({QFile::encodeName(path)}); });
    connect(m_actions->reload, &QAction::triggered, this, &ViewerWindow::reload);
    // The folder and name are read when the action is triggered, so they are those of the file
    // shown then.
    connect(m_actions->save, &QAction::triggered, this,
            [this] { m_export->saveImage(m_folder, m_fileName); });
    // Enter on the selected image saves it, as it opens an item elsewhere; in the file list it
    // does not.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), &m_images->list());
        // With the widget context the key works only while the image list itself has the focus.
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, m_actions->save, &QAction::trigger);
    }
    connect(m_actions->saveAll, &QAction::triggered, this,
            [this] { m_export->saveAllImages(m_folder); });
    connect(m_actions->close, &QAction::triggered, this, &ViewerWindow::closeShownFile);
    connect(m_actions->quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    connect(m_actions->copy, &QAction::triggered, m_export, &ExportCommands::copyImage);
    connect(m_actions->zoomIn, &QAction::triggered, m_images, [this] { m_images->zoomBy(true); });
    connect(m_actions->zoomOut, &QAction::triggered, m_images, [this] { m_images->zoomBy(false); });
    connect(m_actions->actualSize, &QAction::triggered, m_images,
            [this] { m_images->zoomTo(ZoomSteps::Steps[0]); });
    connect(m_actions->zoomToFit, &QAction::triggered, m_images, &ImagesPane::zoomToFit);
    connect(m_actions, &ViewerActions::backdropChosen, m_images, &ImagesPane::setBackdrop);
    connect(m_actions->hotSpots, &QAction::triggered, m_images, &ImagesPane::setHotSpotsShown);
    // At row 0 this asks for row -1, which showFile ignores, as it ignores a row past the last.
    connect(m_actions->previousFile, &QAction::triggered, this,
            [this] { showFile(m_reader->shownRow() - 1); });
    connect(m_actions->nextFile, &QAction::triggered, this,
            [this] { showFile(m_reader->shownRow() + 1); });
    connect(m_actions->about, &QAction::triggered, this, &ViewerWindow::showAbout);
}

void ViewerWindow::showFile(int row)
{
    if (row < 0 || row >= m_files->rowCount())
        return;
    // A kept selection belongs to a reread of the same file. Rereads reach showShownFile without
    // passing here, so it survives them and is dropped when a file is chosen.
    m_kept.reset();
    m_reader->setShownRow(row);
    m_fileList->setCurrentIndex(m_files->index(row));
    m_files->touch(row);
    const QFileInfo file(QFile::decodeName(m_files->file(row).path));
    // The name and folder must be set before showShownFile, whose messages use the name.
    m_fileName = file.fileName();
    m_folder = file.absolutePath();
    setWindowTitle(visibleName(m_fileName) + QStringLiteral(" - ") + ProgramTitle);
    m_fileList->setVisible(true);
    showShownFile();
}

// Runs up to twice for one showing: first from showFile, where a file without images gets the
// reading message and a read, then from the reader's signal with the result. Needs a shown row, as
// it looks the file up without checking.
void ViewerWindow::showShownFile()
{
    const int row = m_reader->shownRow();
    const OpenFileList::File &file = m_files->file(row);
    // A file removed while it was read shows that it is gone, not what it held.
    if (file.images && m_watcher->isMissing(QFile::decodeName(file.path))) {
        showFileGone();
        return;
    }
    if (file.images) {
        // The images are passed as a copy, so the file list keeps its own. They may also stand for
        // a failed read, which showImages turns into a message; such a file still joins the recent
        // ones and is announced as shown.
        showImages(*file.images);
        m_recent->add(QFile::decodeName(file.path));
        emit fileShown();
        return;
    }
    showMessage(QStringLiteral("Reading ") + visibleName(m_fileName) + QStringLiteral("…"));
    // Asked for after the message is up, so that the result replaces the message and not the other
    // way round.
    m_reader->readShown();
}

void ViewerWindow::showEmptyWindow()
{
    m_reader->showNone();
    m_fileName.clear();
    m_folder.clear();
    setWindowTitle(ProgramTitle);
    m_fileList->setVisible(m_files->rowCount() > 0);
    showMessage(EmptyText);
}

void ViewerWindow::showImages(IconImages images)
{
    if (images.failed()) {
        showMessage(failureMessage(images, m_fileName));
        return;
    }
    showList(std::move(images));
}

// The page is switched before updateActions runs, which looks at the current page and so disables
// saving, copying and zooming. The focus moves to the message unless the user is in the file list,
// where the arrow keys must go on working.
void ViewerWindow::showMessage(const QString &text)
{
    m_images->clear();
    m_message->setText(text);
    m_pages->setCurrentWidget(m_message);
    if (!m_fileList->hasFocus())
        m_message->setFocus();
    statusBar()->clearMessage();
    updateActions();
}

void ViewerWindow::showList(IconImages images)
{
    // The kept place and the count are worked out first, because show takes the images over by
    // move. If the kept image is not found in the new images, the file's own first choice is used.
    const std::optional<ImagePlace> kept = m_kept ? m_kept->placeIn(images) : std::nullopt;
    const std::optional<ImagePlace> first = kept ? kept : images.firstShown();
    const QString count = imageCountText(images);
    const std::optional<ImagePlace> shown = m_images->show(std::move(images), m_fileName, first);
    m_pages->setCurrentWidget(m_images);
    if (!m_fileList->hasFocus())
        m_images->list().setFocus();
    statusBar()->showMessage(count);
    // The window takes the size of the first file's images; later files leave it as the user
    // has it.
    if (!m_fitted)
        fitToImages();
    m_fitted = true;
    // Selecting the image scrolled the list as far as the window was small before; the
    // section's heading shows above it.
    if (shown)
        m_images->showSectionOf(*shown);
    updateActions();
    m_images->playAnimation();
}

void ViewerWindow::fitToImages()
{
    // Nine tenths of the free screen: 1920 by 1040 gives 1728 by 936. A fixed size stands in when
    // the window has no screen.
    const QSize largest = screen() ? screen()->availableSize() * 9 / 10 : QSize(1024, 768);
    // Around the images: the bars above and below them (the window has not laid out the tool
    // bar just shown), and the file list beside them.
    const QSize around(
        FileListWidth + m_splitter->handleWidth(),
        menuBar()->sizeHint().height() + statusBar()->sizeHint().height() +
            (m_actions->playBar->isVisibleTo(this) ? m_actions->playBar->sizeHint().height() : 0));
    const QSize images = m_images->fittingSize(largest.width() - around.width());
    // Room for the files to come too, which may be larger.
    resize((images + around).expandedTo(QSize(800, 560)).boundedTo(largest));
    // The two widths leave out the handle, and the splitter evens out the difference. In a window
    // 800 wide they are 200 and 600.
    m_splitter->setSizes({FileListWidth, width() - FileListWidth});
}

void ViewerWindow::updateActions()
{
    // Image actions need the images page in front, while reloading and closing need only a shown
    // row, so they also work for a file that shows a message.
    const bool listed = m_images->model() && m_pages->currentWidget() == m_images;
    m_actions->save->setEnabled(listed && m_images->soundImageInSight());
    m_actions->copy->setEnabled(m_actions->save->isEnabled());
    m_actions->saveAll->setEnabled(listed);
    const int row = m_reader->shownRow();
    m_actions->reload->setEnabled(row >= 0);
    m_actions->close->setEnabled(row >= 0);
    m_actions->previousFile->setEnabled(row > 0);
    // The test for a shown row is needed: with row -1, row + 1 is 0 and would pass whenever a file
    // is open. With three files, row 2 gives 3 < 3 and the action is off.
    m_actions->nextFile->setEnabled(row >= 0 && row + 1 < m_files->rowCount());
    // An empty zoom compares unequal to both end steps, so zooming in and out both stay enabled.
    // At 16 only zooming in is off, at 1 only zooming out.
    const std::optional<int> zoom = m_images->zoom();
    m_actions->zoomIn->setEnabled(listed &&
                                  zoom != ZoomSteps::Steps[std::size(ZoomSteps::Steps) - 1]);
    m_actions->zoomOut->setEnabled(listed && zoom != ZoomSteps::Steps[0]);
    m_actions->actualSize->setEnabled(listed);
    m_actions->zoomToFit->setEnabled(m_actions->save->isEnabled());
}

void ViewerWindow::openChosenFiles()
{
    // Where the file shown is, else where the file opened last is, else at home.
    const QStringList recent = m_recent->paths();
    const QString folder = !m_folder.isEmpty() ? m_folder
                           : !recent.isEmpty() ? QFileInfo(recent.constFirst()).absolutePath()
                                               : QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Open"), folder,
                       QStringLiteral("Icons, cursors and programs (*.ico *.cur *.ani *.exe *.dll "
                                      "*.icl *.ocx *.cpl *.scr *.sys *.mui);;All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The dialog lives on the stack and its result is read on the next line, so showModal has to
    // return only once the dialog is finished.
    m_toolkit.showModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    QByteArrayList paths;
    for (const QString &path : dialog.selectedFiles())
        paths << QFile::encodeName(path);
    open(paths);
}

void ViewerWindow::reload()
{
    if (m_reader->shownRow() < 0)
        return;
    // Remembers the image in sight by section and form, for showList to find in the new images.
    // With no image in sight, or one without a form, m_kept stays as it was.
    if (const std::optional<ImagePlace> place = m_images->imageInSight();
        place && m_images->model()->image(*place).form)
        m_kept = KeptSelection{place->section, *m_images->model()->image(*place).form};
    // The window goes on showing the file as it was until it has been read again.
    m_reader->rereadShown();
}

// One path may stand in several rows. A row not shown just loses its images, which makes
// showShownFile read it afresh when it is chosen.
void ViewerWindow::fileChanged(const QString &path)
{
    for (const int row : m_files->rowsOf(path)) {
        if (row == m_reader->shownRow())
            reload();
        else
            m_files->dropImages(row);
    }
}

void ViewerWindow::fileRemoved(const QString &path)
{
    for (const int row : m_files->rowsOf(path)) {
        // Dropped for the shown row too, so the old images cannot come back when the file is
        // chosen again.
        m_files->dropImages(row);
        if (row == m_reader->shownRow())
            showFileGone();
    }
}

void ViewerWindow::showFileGone()
{
    showMessage(visibleName(m_fileName) +
                QStringLiteral("\nThe file is no longer there: it has been deleted, moved or "
                               "renamed. It shows again when it is back."));
}

void ViewerWindow::closeShownFile()
{
    const int row = m_reader->shownRow();
    if (row < 0)
        return;
    // The path is looked up while the row still exists, and the reader lets go of the row before
    // it is removed.
    m_watcher->unwatch(QFile::decodeName(m_files->file(row).path));
    m_reader->showNone();
    {
        // The list's current file moves with the removal; the window chooses what it shows.
        const QSignalBlocker quiet(m_fileList->selectionModel());
        // With signals on, the list's new current row would differ from the reader's and start
        // showFile in the middle of the removal. The block ends before showFile below, whose
        // change of index the view has to hear.
        m_files->remove(row);
    }
    if (m_files->rowCount() == 0)
        showEmptyWindow();
    else
        showFile(std::min(row, m_files->rowCount() - 1));
}

void ViewerWindow::showAbout()
{
    QMessageBox about(QMessageBox::NoIcon, QStringLiteral("About Trovella Viewer"),
                      QStringLiteral("Trovella Viewer ") + QStringLiteral(TROVELLA_VERSION) +
                          QStringLiteral("\n\nEvery image inside Windows icons, cursors, "
                                         "animated cursors and programs, each with its facts, "
                                         "saved as PNG files."),
                      QMessageBox::Close, this);
    about.setIconPixmap(windowIcon().pixmap(64));
    m_toolkit.showModal(about);
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // An image dragged out of the window is no file to open.
    if (!event->source() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent *event)
{
    QByteArrayList paths;
    // Only local files are taken: two files dropped along with a web address open as two, and a
    // drop without local files changes nothing.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << QFile::encodeName(url.toLocalFile());
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    open(paths);
}
