#include "viewer/viewerwindow.h"

#include "toolkit/toolkit.h"
#include "toolkit/visiblename.h"
#include "viewer/animationpane.h"
#include "viewer/animationplayer.h"
#include "viewer/countedtext.h"
#include "viewer/filechangewatcher.h"
#include "viewer/framepicture.h"
#include "viewer/iconimages.h"
#include "viewer/imagedelegate.h"
#include "viewer/imageexport.h"
#include "viewer/imagelistmodel.h"
#include "viewer/imagelistview.h"
#include "viewer/openfilelist.h"
#include "viewer/recentfiles.h"
#include "viewer/zoomsteps.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <limits>

namespace {
const QString ProgramTitle = QStringLiteral("Trovella Viewer");
// The file list's width beside the images.
constexpr int FileListWidth = 200;
// Room a tile keeps around its picture, as the delegate lays it out.
constexpr int TileMargin = 8;

const QString EmptyText =
    QStringLiteral("No file is open.\n\nOpen an icon, cursor, animated cursor or program with "
                   "File › Open… (Ctrl+O), or drop a file here.");

// Why the file shows no images: what is wrong, then the code, as in "Damaged icon file: the
// image data ends early (error 3718)", under the file's name.
QString failureMessage(const IconImages &images, const QString &name)
{
    return visibleName(name) + QLatin1Char('\n') + images.failureText() +
           QStringLiteral(" (error ") + QString::number(images.failureCode()) + QLatin1Char(')');
}

qsizetype countOf(const IconImages &images, IconSection::Kind kind)
{
    const QList<IconSection> &sections = images.sections();
    return std::count_if(sections.cbegin(), sections.cend(),
                         [kind](const IconSection &section) { return section.kind == kind; });
}

QString imageCountText(const IconImages &images)
{
    const bool program = images.kind() == IconImages::Kind::Program;
    const bool animation = images.kind() == IconImages::Kind::AnimatedCursor;
    QStringList counts;
    if (program) {
        if (const qsizetype groups = countOf(images, IconSection::Kind::IconGroup))
            counts << counted(groups, QStringLiteral("icon group"), QStringLiteral("icon groups"));
        if (const qsizetype groups = countOf(images, IconSection::Kind::CursorGroup))
            counts << counted(groups, QStringLiteral("cursor group"),
                              QStringLiteral("cursor groups"));
    }
    if (animation)
        counts << counted(images.sections().size(), QStringLiteral("frame"),
                          QStringLiteral("frames"));
    counts << counted(images.imageCount(), QStringLiteral("image"), QStringLiteral("images"));
    if (animation)
        counts << counted(images.steps().size(), QStringLiteral("step"), QStringLiteral("steps"));
    QString text = counts.join(QStringLiteral(", "));
    // A section says itself what it does not show; an icon file's one section has no heading.
    const IconSection &first = images.sections().constFirst();
    if (images.kind() == IconImages::Kind::IconFile && first.unreadCount > 0)
        text += QStringLiteral("; ") + QString::number(first.unreadCount) +
                QStringLiteral(" more not read: ") + first.unreadReason;
    // Only a program has more icons than the window lists.
    if (images.unlistedSections() > 0)
        text += QStringLiteral("; ") +
                counted(images.unlistedSections(), QStringLiteral("more group"),
                        QStringLiteral("more groups")) +
                QStringLiteral(" not listed: ") + images.unlistedReason();
    return text;
}
} // namespace

ViewerWindow::ViewerWindow(Toolkit &toolkit, ImageReader read, QWidget *parent)
    : QMainWindow(parent)
    , m_toolkit(toolkit)
    , m_read(read ? std::move(read) : ImageReader(&IconImages::read))
    , m_files(new OpenFileList(this))
    , m_watcher(new FileChangeWatcher(this))
    , m_recent(new RecentFiles(this))
    , m_splitter(new QSplitter(this))
    , m_fileList(new QListView(m_splitter))
    , m_pages(new QStackedWidget(m_splitter))
    , m_message(new QLabel(m_pages))
    , m_content(new QWidget(m_pages))
    , m_list(new ImageListView(m_content))
    , m_delegate(new ImageDelegate(m_list))
{
    m_fileList->setObjectName(QStringLiteral("files"));
    m_fileList->setAccessibleName(QStringLiteral("Files"));
    m_fileList->setModel(m_files);
    m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileList->setUniformItemSizes(true);
    m_fileList->setTextElideMode(Qt::ElideMiddle);
    connect(m_fileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != shownRow())
                    showFile(current.row());
            });

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMargin(24);
    // The message is all the window has to say: the keyboard can reach it, so a screen reader
    // reads it out.
    m_message->setFocusPolicy(Qt::StrongFocus);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_list->setObjectName(QStringLiteral("images"));
    m_list->setAccessibleName(QStringLiteral("Images"));
    m_list->setItemDelegate(m_delegate);
    m_list->setFlow(QListView::LeftToRight);
    // Rows as wide as the window: no image is out of sight to the side.
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_list, 1);

    m_pages->addWidget(m_message);
    m_pages->addWidget(m_content);
    m_splitter->addWidget(m_fileList);
    m_splitter->addWidget(m_pages);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    setAcceptDrops(true);
    buildMenus();
    statusBar();
    connect(m_watcher, &FileChangeWatcher::changed, this, &ViewerWindow::fileChanged);
    connect(m_watcher, &FileChangeWatcher::removed, this, &ViewerWindow::fileRemoved);
    connect(m_recent, &RecentFiles::changed, this, &ViewerWindow::updateRecentMenu);
    updateRecentMenu();
    showEmptyWindow();
    resize(640, 420);
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::open(const QByteArrayList &paths)
{
    const int first = m_files->add(paths);
    for (const QByteArray &path : paths)
        m_watcher->watch(QFile::decodeName(path));
    if (first >= 0)
        showFile(first);
}

void ViewerWindow::buildMenus()
{
    buildFileMenu(menuBar()->addMenu(QStringLiteral("&File")));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    m_copy = edit->addAction(QStringLiteral("&Copy"), this, &ViewerWindow::copyImage);
    m_copy->setObjectName(QStringLiteral("copyImage"));
    m_copy->setShortcut(QKeySequence::Copy);

    buildViewMenu(menuBar()->addMenu(QStringLiteral("&View")));

    QMenu *go = menuBar()->addMenu(QStringLiteral("&Go"));
    m_previousFile =
        go->addAction(QStringLiteral("&Previous File"), this, [this] { showFile(shownRow() - 1); });
    m_previousFile->setObjectName(QStringLiteral("previousFile"));
    m_previousFile->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_nextFile =
        go->addAction(QStringLiteral("&Next File"), this, [this] { showFile(shownRow() + 1); });
    m_nextFile->setObjectName(QStringLiteral("nextFile"));
    m_nextFile->setShortcut(QKeySequence(Qt::Key_PageDown));

    buildPlayback();
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About Trovella Viewer"), this, &ViewerWindow::showAbout)
        ->setObjectName(QStringLiteral("about"));
}

void ViewerWindow::buildFileMenu(QMenu *file)
{
    QAction *open = file->addAction(QStringLiteral("&Open…"), this, &ViewerWindow::openChosenFiles);
    open->setObjectName(QStringLiteral("open"));
    open->setShortcut(QKeySequence::Open);
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("openRecent"));
    m_reload = file->addAction(QStringLiteral("R&eload"), this, &ViewerWindow::reload);
    m_reload->setObjectName(QStringLiteral("reload"));
    m_reload->setShortcut(QKeySequence(Qt::Key_F5));
    file->addSeparator();
    m_save = file->addAction(QStringLiteral("&Save Image as PNG…"), this, &ViewerWindow::saveImage);
    m_save->setObjectName(QStringLiteral("saveImage"));
    m_save->setShortcut(QKeySequence::Save);
    // Enter on the selected image saves it, as it opens an item elsewhere; in the file list it
    // does not.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), m_list);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, m_save, &QAction::trigger);
    }
    m_saveAll =
        file->addAction(QStringLiteral("Save &All Images…"), this, &ViewerWindow::saveAllImages);
    m_saveAll->setObjectName(QStringLiteral("saveAllImages"));
    m_saveAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    m_close = file->addAction(QStringLiteral("&Close"), this, &ViewerWindow::closeShownFile);
    m_close->setObjectName(QStringLiteral("closeFile"));
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction *quit = file->addAction(QStringLiteral("&Quit"), qApp, &QApplication::closeAllWindows);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void ViewerWindow::buildViewMenu(QMenu *view)
{
    m_zoomIn = view->addAction(QStringLiteral("Zoom &In"), this, [this] { zoomBy(true); });
    m_zoomIn->setObjectName(QStringLiteral("zoomIn"));
    m_zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomOut = view->addAction(QStringLiteral("Zoom &Out"), this, [this] { zoomBy(false); });
    m_zoomOut->setObjectName(QStringLiteral("zoomOut"));
    m_zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    m_actualSize = view->addAction(QStringLiteral("&Actual Size"), this,
                                   [this] { zoomTo(ZoomSteps::Steps[0]); });
    m_actualSize->setObjectName(QStringLiteral("actualSize"));
    m_actualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_zoomToFit = view->addAction(QStringLiteral("Zoom to &Fit"), this, &ViewerWindow::zoomToFit);
    m_zoomToFit->setObjectName(QStringLiteral("zoomToFit"));
    view->addSeparator();
    auto *backdrops = new QActionGroup(this);
    const struct
    {
        const char *text;
        const char *name;
        Backdrop backdrop;
    } choices[] = {
        {"&Checkerboard Background", "checkerboard", Backdrop::Checkerboard},
        {"&Light Background", "lightBackground", Backdrop::Light},
        {"&Dark Background", "darkBackground", Backdrop::Dark},
    };
    int key = Qt::Key_1;
    for (const auto &choice : choices) {
        QAction *action =
            view->addAction(QString::fromLatin1(choice.text), this,
                            [this, backdrop = choice.backdrop] { setBackdrop(backdrop); });
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setChecked(choice.backdrop == m_delegate->backdrop());
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        backdrops->addAction(action);
    }
    view->addSeparator();
    m_hotSpots =
        view->addAction(QStringLiteral("Show &Hot Spot"), this, &ViewerWindow::setHotSpotsShown);
    m_hotSpots->setObjectName(QStringLiteral("showHotSpot"));
    m_hotSpots->setCheckable(true);
    m_hotSpots->setChecked(m_delegate->hotSpotsShown());
    m_hotSpots->setShortcut(QKeySequence(Qt::Key_H));
}

void ViewerWindow::updateRecentMenu()
{
    m_recentMenu->clear();
    const QStringList paths = m_recent->paths();
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QString &path = paths[index];
        // The first nine are chosen by their number.
        const QString number =
            index < 9 ? QLatin1Char('&') + QString::number(index + 1) : QString::number(index + 1);
        QAction *action = m_recentMenu->addAction(
            number + QLatin1Char(' ') + visibleName(QFileInfo(path).fileName()), this,
            [this, path] { open({QFile::encodeName(path)}); });
        action->setToolTip(visibleName(path));
        action->setStatusTip(visibleName(path));
    }
    if (!paths.isEmpty()) {
        m_recentMenu->addSeparator();
        m_recentMenu->addAction(QStringLiteral("&Clear List"), m_recent, &RecentFiles::clear);
    }
    m_recentMenu->setEnabled(!paths.isEmpty());
}

void ViewerWindow::buildPlayback()
{
    // Only an animated cursor plays: the menu and the tool bar show for one alone.
    m_playMenu = menuBar()->addMenu(QStringLiteral("&Play"));
    m_playMenu->menuAction()->setVisible(false);
    m_playBar = addToolBar(QStringLiteral("Play"));
    m_playBar->setObjectName(QStringLiteral("playBar"));
    m_playBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_playBar->setMovable(false);
    m_playBar->setVisible(false);
    const auto add = [this](const QString &text, const char *name, QStyle::StandardPixmap icon,
                            const QKeySequence &key) {
        QAction *action = m_playMenu->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        m_playBar->addAction(action);
        return action;
    };
    m_playPause = add(QStringLiteral("&Play"), "playPause", QStyle::SP_MediaPlay, Qt::Key_Space);
    m_previousStep = add(QStringLiteral("Pre&vious Step"), "previousStep",
                         QStyle::SP_MediaSeekBackward, Qt::CTRL | Qt::Key_Left);
    m_nextStep = add(QStringLiteral("&Next Step"), "nextStep", QStyle::SP_MediaSeekForward,
                     Qt::CTRL | Qt::Key_Right);
    connect(m_playPause, &QAction::triggered, this,
            [this] { m_animation->player().setPlaying(!m_animation->player().isPlaying()); });
    connect(m_previousStep, &QAction::triggered, this, [this] {
        m_animation->player().pause();
        m_animation->player().showPreviousStep();
    });
    connect(m_nextStep, &QAction::triggered, this, [this] {
        m_animation->player().pause();
        m_animation->player().showNextStep();
    });
    updatePlayback();
}

int ViewerWindow::shownRow() const
{
    return m_files->rowOf(*m_shownKey);
}

void ViewerWindow::showFile(int row)
{
    if (row < 0 || row >= m_files->rowCount())
        return;
    m_chosen.reset();
    *m_shownKey = m_files->file(row).key;
    m_fileList->setCurrentIndex(m_files->index(row));
    m_files->touch(row);
    const QFileInfo file(QFile::decodeName(m_files->file(row).path));
    m_fileName = file.fileName();
    m_folder = file.absolutePath();
    setWindowTitle(visibleName(m_fileName) + QStringLiteral(" - ") + ProgramTitle);
    m_fileList->setVisible(true);
    showShownFile();
}

void ViewerWindow::showShownFile()
{
    const int row = shownRow();
    const OpenFileList::File &file = m_files->file(row);
    if (file.images) {
        showImages(*file.images);
        m_recent->add(QFile::decodeName(file.path));
        emit fileShown();
        return;
    }
    showMessage(QStringLiteral("Reading ") + visibleName(m_fileName) + QStringLiteral("…"));
    if (file.reading == OpenFileList::Reading::None)
        read(row);
}

void ViewerWindow::read(int row)
{
    m_files->setReading(row, OpenFileList::Reading::UnderWay);
    const OpenFileList::File &file = m_files->file(row);
    auto *reading = new QFutureWatcher<std::optional<IconImages>>(this);
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, key = file.key] {
        // A read the window drops as it closes gives none.
        if (reading->future().resultCount() > 0)
            fileRead(key, reading->result());
        reading->deleteLater();
    });
    // Holding Page Down passes over files: those left before their turn are not read.
    reading->setFuture(m_reader
                           .start([read = m_read, path = file.path, key = file.key,
                                   shown = m_shownKey]() -> std::optional<IconImages> {
                               if (*shown != key)
                                   return std::nullopt;
                               return read(path);
                           })
                           .future);
}

void ViewerWindow::fileRead(quint64 key, std::optional<IconImages> images)
{
    const int row = m_files->rowOf(key);
    if (row < 0)
        return; // closed meanwhile
    const OpenFileList::Reading reading = m_files->file(row).reading;
    m_files->setReading(row, OpenFileList::Reading::None);
    // A file left before it was read is read again when shown: it keeps no pixels unseen.
    if (key != *m_shownKey)
        return;
    if (!images || reading == OpenFileList::Reading::Stale) {
        read(row);
        return;
    }
    m_files->setImages(row, std::move(*images));
    showShownFile();
}

void ViewerWindow::showEmptyWindow()
{
    *m_shownKey = 0;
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

void ViewerWindow::showMessage(const QString &text)
{
    clearImages();
    m_message->setText(text);
    m_pages->setCurrentWidget(m_message);
    if (!m_fileList->hasFocus())
        m_message->setFocus();
    statusBar()->clearMessage();
    updateActions();
}

void ViewerWindow::clearImages()
{
    delete m_animation;
    m_animation = nullptr;
    m_playMenu->menuAction()->setVisible(false);
    m_playBar->setVisible(false);
    QItemSelectionModel *selection = m_list->selectionModel();
    m_list->setModel(nullptr);
    delete selection;
    delete m_model;
    m_model = nullptr;
    updatePlayback();
}

std::optional<ImagePlace> ViewerWindow::placeToChoose(const IconImages &images) const
{
    if (m_chosen) {
        const QList<IconSection> &sections = images.sections();
        const auto sameForm = [this](const IconImage &image) {
            return image.isSound() && image.form == m_chosen->form;
        };
        // Its own section first, then any other.
        QList<qsizetype> order{m_chosen->section};
        for (qsizetype section = 0; section < sections.size(); ++section)
            order << section;
        for (const qsizetype section : order) {
            if (section >= sections.size())
                continue;
            const QList<IconImage> &candidates = sections[section].images;
            const auto found = std::find_if(candidates.cbegin(), candidates.cend(), sameForm);
            if (found != candidates.cend())
                return ImagePlace{section, found - candidates.cbegin()};
        }
    }
    return images.firstShown();
}

void ViewerWindow::showList(IconImages images)
{
    const std::optional<ImagePlace> first = placeToChoose(images);
    const QString count = imageCountText(images);
    const IconImages::Kind kind = images.kind();
    clearImages();
    m_model = new ImageListModel(std::move(images), m_fileName, this);
    m_list->setModel(m_model);
    if (kind == IconImages::Kind::AnimatedCursor)
        showAnimation();
    const std::optional<ImagePlace> shown =
        m_animation && m_animation->shownImage() ? m_animation->shownImage() : first;
    m_list->setCurrentIndex(m_model->indexOf(shown.value_or(ImagePlace())));
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ViewerWindow::imageChosen);
    m_pages->setCurrentWidget(m_content);
    if (!m_fileList->hasFocus())
        m_list->setFocus();
    statusBar()->showMessage(count);
    // The window takes the size of the first file's images; later files leave it as the user
    // has it.
    if (!m_fitted)
        fitToImages();
    m_fitted = true;
    // Selecting the image scrolled the list as far as the window was small before; the
    // section's heading shows above it.
    if (shown)
        m_list->scrollTo(m_model->sectionStart(shown->section), QAbstractItemView::PositionAtTop);
    updateActions();
    if (m_animation && m_animation->player().steps().size() > 1)
        m_animation->player().play();
}

void ViewerWindow::showAnimation()
{
    m_animation = new AnimationPane(*m_model, m_content);
    m_animation->setObjectName(QStringLiteral("animation"));
    // The list takes the room the picture leaves.
    qobject_cast<QBoxLayout *>(m_content->layout())->insertWidget(0, m_animation, 0);
    FramePicture &picture = m_animation->picture();
    picture.setBackdrop(m_delegate->backdrop());
    picture.setHotSpotShown(m_delegate->hotSpotsShown());
    connect(&picture, &FramePicture::dragRequested, this, &ViewerWindow::dragShownImage);
    // On the picture itself, the arrow keys step as well.
    for (QAction *action : {m_previousStep, m_nextStep}) {
        const Qt::Key key = action == m_nextStep ? Qt::Key_Right : Qt::Key_Left;
        auto *shortcut = new QShortcut(QKeySequence(key), &picture);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
    }
    AnimationPlayer &player = m_animation->player();
    connect(m_animation, &AnimationPane::shownImageChanged, this, [this] {
        if (m_animation->player().isPlaying())
            updateActions();
        else
            selectShownImage();
    });
    connect(&player, &AnimationPlayer::playingChanged, this, [this](bool playing) {
        if (!playing)
            selectShownImage();
        updatePlayback();
    });
    m_playMenu->menuAction()->setVisible(true);
    m_playBar->setVisible(true);
    updatePlayback();
}

void ViewerWindow::fitToImages()
{
    const QSize largest = screen() ? screen()->availableSize() * 9 / 10 : QSize(1024, 768);
    const int frame = 2 * m_list->frameWidth();
    // Around the list: its frame, the bars above and below it (the window has not laid out the
    // tool bar just shown), and its scroll bar. The list keeps room for its scroll bar, and
    // wraps a row that fills it exactly; the file list stands beside it.
    QSize around(frame, frame + menuBar()->sizeHint().height() + statusBar()->sizeHint().height() +
                            (m_playBar->isVisibleTo(this) ? m_playBar->sizeHint().height() : 0));
    around.rwidth() += m_list->verticalScrollBar()->sizeHint().width() + 1;
    if (m_animation)
        around.rheight() += m_animation->sizeHint().height() + m_content->layout()->spacing();
    around.rwidth() += FileListWidth + m_splitter->handleWidth();
    // The tiles as the list lays them out in the largest window: a row each heading, the
    // images in rows below it, as many as fit when the list wraps.
    const int rowWidth = largest.width() - around.width();
    QSize content(0, 0);
    QSize row(0, 0);
    const auto endRow = [&] {
        content = QSize(std::max(content.width(), row.width()), content.height() + row.height());
        row = QSize(0, 0);
    };
    for (int index = 0; index < m_model->rowCount(); ++index) {
        const QModelIndex item = m_model->index(index);
        const QSize tile = m_list->sizeHintForIndex(item);
        if (item.data(ImageListModel::HeadingRole).toBool()) {
            endRow();
            content.rheight() += tile.height();
            continue;
        }
        if (row.width() > 0 && row.width() + tile.width() > rowWidth)
            endRow();
        row = QSize(row.width() + tile.width(), std::max(row.height(), tile.height()));
    }
    endRow();
    // Room for the files to come too, which may be larger.
    resize((content + around).expandedTo(QSize(800, 560)).boundedTo(largest));
    m_splitter->setSizes({FileListWidth, width() - FileListWidth});
}

void ViewerWindow::updateActions()
{
    const bool listed = m_model && m_pages->currentWidget() == m_content;
    const std::optional<ImagePlace> place = listed ? imageInSight() : std::nullopt;
    m_save->setEnabled(place && m_model->image(*place).isSound());
    m_copy->setEnabled(m_save->isEnabled());
    m_saveAll->setEnabled(listed);
    const int row = shownRow();
    m_reload->setEnabled(row >= 0);
    m_close->setEnabled(row >= 0);
    m_previousFile->setEnabled(row > 0);
    m_nextFile->setEnabled(row >= 0 && row + 1 < m_files->rowCount());
    const std::optional<int> zoom = m_delegate->zoom();
    m_zoomIn->setEnabled(listed && zoom != ZoomSteps::Steps[std::size(ZoomSteps::Steps) - 1]);
    m_zoomOut->setEnabled(listed && zoom != ZoomSteps::Steps[0]);
    m_actualSize->setEnabled(listed);
    m_zoomToFit->setEnabled(m_save->isEnabled());
}

void ViewerWindow::updatePlayback()
{
    const bool playing = m_animation && m_animation->player().isPlaying();
    m_playPause->setText(playing ? QStringLiteral("&Pause") : QStringLiteral("&Play"));
    m_playPause->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    // One step has nothing to play.
    const bool steps = m_animation && m_animation->player().steps().size() > 1;
    for (QAction *action : {m_playPause, m_previousStep, m_nextStep})
        action->setEnabled(steps);
}

std::optional<ImagePlace> ViewerWindow::imageInSight() const
{
    return m_animation ? m_animation->shownImage() : m_model->placeOf(m_list->currentIndex());
}

void ViewerWindow::holdStill()
{
    if (m_animation)
        m_animation->player().pause();
}

void ViewerWindow::selectShownImage()
{
    const std::optional<ImagePlace> shown = m_animation->shownImage();
    const QScopedValueRollback selecting(m_selectingShown, true);
    m_list->setCurrentIndex(shown ? m_model->indexOf(*shown)
                                  : m_model->sectionStart(m_animation->shownFrame()));
    updateActions();
}

void ViewerWindow::imageChosen()
{
    if (m_animation && !m_selectingShown) {
        // The image chosen shows in place of the animation, which stops there.
        const QModelIndex current = m_list->currentIndex();
        if (const std::optional<qsizetype> frame = m_model->sectionOf(current)) {
            const std::optional<ImagePlace> place = m_model->placeOf(current);
            m_animation->showChoice(*frame, place ? std::optional(place->image) : std::nullopt);
        }
        m_animation->player().pause();
    }
    updateActions();
}

void ViewerWindow::dragShownImage()
{
    holdStill();
    const std::optional<ImagePlace> shown = imageInSight();
    if (!shown)
        return;
    QMimeData *data = m_model->mimeData({m_model->indexOf(*shown)});
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(m_model->image(*shown).image));
    drag->exec(Qt::CopyAction);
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
    const int row = shownRow();
    if (row < 0)
        return;
    if (const std::optional<ImagePlace> place = m_model ? imageInSight() : std::nullopt;
        place && m_model->image(*place).form)
        m_chosen = ChosenImage{place->section, *m_model->image(*place).form};
    m_files->dropImages(row);
    // The window goes on showing the file as it was until it has been read again.
    if (m_files->file(row).reading == OpenFileList::Reading::None)
        read(row);
    else
        m_files->setReading(row, OpenFileList::Reading::Stale);
}

void ViewerWindow::fileChanged(const QString &path)
{
    for (const int row : m_files->rowsOf(path)) {
        if (row == shownRow())
            reload();
        else
            m_files->dropImages(row);
    }
}

void ViewerWindow::fileRemoved(const QString &path)
{
    for (const int row : m_files->rowsOf(path)) {
        m_files->dropImages(row);
        if (row == shownRow())
            showMessage(visibleName(m_fileName) +
                        QStringLiteral("\nThe file is no longer there: it has been deleted, "
                                       "moved or renamed. It shows again when it is back."));
    }
}

void ViewerWindow::closeShownFile()
{
    const int row = shownRow();
    if (row < 0)
        return;
    m_watcher->unwatch(QFile::decodeName(m_files->file(row).path));
    *m_shownKey = 0;
    {
        // The list's current file moves with the removal; the window chooses what it shows.
        const QSignalBlocker quiet(m_fileList->selectionModel());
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

void ViewerWindow::zoomTo(int devicePixels)
{
    m_delegate->setZoom(devicePixels);
    m_list->doItemsLayout();
    if (m_list->currentIndex().isValid())
        m_list->scrollTo(m_list->currentIndex());
    updateActions();
}

void ViewerWindow::zoomBy(bool in)
{
    const std::optional<ImagePlace> place = m_model ? imageInSight() : std::nullopt;
    // From what the selected image is shown at.
    const int now = m_delegate->zoom().value_or(
        place ? ImageDelegate::devicePixelsPerPixel(m_model->image(*place).image.size(),
                                                    m_list->devicePixelRatioF())
              : ZoomSteps::Steps[0]);
    zoomTo(in ? ZoomSteps::larger(now) : ZoomSteps::smaller(now));
}

void ViewerWindow::zoomToFit()
{
    const std::optional<ImagePlace> place = m_model ? imageInSight() : std::nullopt;
    if (!place || !m_model->image(*place).isSound())
        return;
    const QSize room = m_list->viewport()->size() - QSize(2 * TileMargin, 2 * TileMargin);
    zoomTo(ZoomSteps::fitting(m_model->image(*place).image.size(),
                              (QSizeF(room) * m_list->devicePixelRatioF()).toSize()));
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
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << QFile::encodeName(url.toLocalFile());
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    open(paths);
}

void ViewerWindow::setHotSpotsShown(bool shown)
{
    m_delegate->setHotSpotsShown(shown);
    m_list->viewport()->update();
    if (m_animation)
        m_animation->picture().setHotSpotShown(shown);
}

QString ViewerWindow::choose(QFileDialog &dialog)
{
    m_toolkit.showModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ViewerWindow::write(const QImage &image, const QString &path)
{
    const QString failure = ImageExport::writePng(image, path);
    if (failure.isEmpty())
        return true;
    m_toolkit.messageBox(failure + QStringLiteral(" - ") + visibleName(path), MessageStyle::Stop,
                         ProgramTitle);
    return false;
}

void ViewerWindow::saveImage()
{
    holdStill();
    const std::optional<ImagePlace> place = imageInSight();
    if (!place || !m_model->image(*place).isSound())
        return;
    const QImage &image = m_model->image(*place).image;
    QFileDialog dialog(this, QStringLiteral("Save Image as PNG"), m_folder,
                       QStringLiteral("PNG images (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(m_model->proposedName(*place));
    const QString path = choose(dialog);
    if (!path.isEmpty() && write(image, path))
        statusBar()->showMessage(QStringLiteral("Saved ") + visibleName(path));
}

void ViewerWindow::saveAllImages()
{
    QFileDialog dialog(this, QStringLiteral("Save All Images into a Folder"), m_folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString folder = choose(dialog);
    if (folder.isEmpty())
        return;
    int saved = 0;
    const QList<IconSection> &sections = m_model->images().sections();
    for (qsizetype section = 0; section < sections.size(); ++section) {
        for (qsizetype image = 0; image < sections[section].images.size(); ++image) {
            const IconImage &icon = sections[section].images[image];
            if (!icon.isSound())
                continue;
            const QString name = m_model->proposedName({section, image});
            if (!write(icon.image, ImageExport::freePath(folder, name)))
                return;
            ++saved;
        }
    }
    statusBar()->showMessage(
        QStringLiteral("Saved ") + QString::number(saved) +
        (saved == 1 ? QStringLiteral(" image into ") : QStringLiteral(" images into ")) +
        visibleName(folder));
}

void ViewerWindow::copyImage()
{
    holdStill();
    const std::optional<ImagePlace> place = imageInSight();
    if (place && m_model->image(*place).isSound())
        QGuiApplication::clipboard()->setMimeData(
            ImageExport::mimeData(m_model->image(*place).image));
}

void ViewerWindow::setBackdrop(Backdrop backdrop)
{
    m_delegate->setBackdrop(backdrop);
    m_list->viewport()->update();
    if (m_animation)
        m_animation->picture().setBackdrop(backdrop);
}
