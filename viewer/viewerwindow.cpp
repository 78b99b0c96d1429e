#include "viewer/viewerwindow.h"

#include "toolkit/failurewords.h"
#include "toolkit/toolkit.h"
#include "toolkit/visiblename.h"
#include "viewer/animationpane.h"
#include "viewer/animationplayer.h"
#include "viewer/countedtext.h"
#include "viewer/framepicture.h"
#include "viewer/iconimages.h"
#include "viewer/imagedelegate.h"
#include "viewer/imageexport.h"
#include "viewer/imagelistmodel.h"
#include "viewer/imagelistview.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <limits>

namespace {
const QString ProgramTitle = QStringLiteral("Trovella Viewer");

// Why the file shows no images, in the grid's words under the grid's title; the loader's own text
// follows where those words do not already give it.
QString failureMessage(const IconImages &images, const QString &name)
{
    const int code = images.failureCode();
    QString words = failureWords(code, images.failureText(), name);
    if (hasOwnFailureWords(code))
        words += QLatin1Char('\n') + images.failureText();
    return errorTitle(code) + QLatin1Char('\n') + words;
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

ViewerWindow::ViewerWindow(Toolkit &toolkit, const QByteArray &path, QWidget *parent)
    : QMainWindow(parent)
    , m_toolkit(toolkit)
    , m_pages(new QStackedWidget(this))
    , m_message(new QLabel(m_pages))
    , m_content(new QWidget(m_pages))
    , m_list(new ImageListView(m_content))
    , m_delegate(new ImageDelegate(m_list))
{
    const QFileInfo file(QFile::decodeName(path));
    m_fileName = file.fileName();
    m_folder = file.absolutePath();
    setWindowTitle(visibleName(m_fileName) + QStringLiteral(" - ") + ProgramTitle);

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
    m_list->setAccessibleName(QStringLiteral("Images of ") + visibleName(m_fileName));
    m_list->setItemDelegate(m_delegate);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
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
    setCentralWidget(m_pages);
    buildMenus();
    buildPlayback();
    statusBar();
    showMessage(QStringLiteral("Reading ") + visibleName(m_fileName) + QStringLiteral("…"));
    resize(480, 320);
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    m_save = file->addAction(QStringLiteral("&Save Image as PNG…"), this, &ViewerWindow::saveImage);
    m_save->setObjectName(QStringLiteral("saveImage"));
    // Enter on the selected image saves it, as it opens an item elsewhere.
    m_save->setShortcuts(
        {QKeySequence::Save, QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_saveAll = file->addAction(QStringLiteral("Save &All Images into a Folder…"), this,
                                &ViewerWindow::saveAllImages);
    m_saveAll->setObjectName(QStringLiteral("saveAllImages"));
    m_saveAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    QAction *close = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    close->setObjectName(QStringLiteral("closeWindow"));
    close->setShortcut(QKeySequence::Close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    m_copy = edit->addAction(QStringLiteral("&Copy Image"), this, &ViewerWindow::copyImage);
    m_copy->setObjectName(QStringLiteral("copyImage"));
    m_copy->setShortcut(QKeySequence::Copy);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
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
    updateActions();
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
    m_message->setText(text);
    m_pages->setCurrentWidget(m_message);
    m_message->setFocus();
    statusBar()->clearMessage();
    updateActions();
}

void ViewerWindow::showList(IconImages images)
{
    const std::optional<ImagePlace> first = images.firstShown();
    const QString count = imageCountText(images);
    const IconImages::Kind kind = images.kind();
    m_model = new ImageListModel(std::move(images), m_fileName, this);
    m_list->setModel(m_model);
    // An icon file's few images stand in one row; a program's groups and an animated cursor's
    // frames, hundreds of images, wrap into rows.
    if (kind != IconImages::Kind::IconFile) {
        m_list->setWrapping(true);
        m_list->setResizeMode(QListView::Adjust);
    }
    if (kind == IconImages::Kind::AnimatedCursor)
        showAnimation();
    const std::optional<ImagePlace> shown =
        m_animation && m_animation->shownImage() ? m_animation->shownImage() : first;
    m_list->setCurrentIndex(m_model->indexOf(shown.value_or(ImagePlace())));
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ViewerWindow::imageChosen);
    m_pages->setCurrentWidget(m_content);
    m_list->setFocus();
    statusBar()->showMessage(count);
    fitToImages();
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
    // tool bar just shown), and its scroll bar. A wrapping list keeps room for its scroll bar,
    // and wraps a row that fills it exactly.
    QSize around(frame, frame + menuBar()->sizeHint().height() + statusBar()->sizeHint().height() +
                            (m_playBar->isVisibleTo(this) ? m_playBar->sizeHint().height() : 0));
    if (m_list->isWrapping())
        around.rwidth() += m_list->verticalScrollBar()->sizeHint().width() + 1;
    else
        around.rheight() += m_list->horizontalScrollBar()->sizeHint().height();
    if (m_animation)
        around.rheight() += m_animation->sizeHint().height() + m_content->layout()->spacing();
    // The tiles as the list lays them out in the largest window: a row each heading, the
    // images in rows below it, as many as fit when the list wraps.
    const int rowWidth =
        m_list->isWrapping() ? largest.width() - around.width() : std::numeric_limits<int>::max();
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
    resize((content + around).boundedTo(largest).expandedTo(QSize(360, 240)));
}

void ViewerWindow::updateActions()
{
    const bool listed = m_model && m_pages->currentWidget() == m_content;
    const std::optional<ImagePlace> place = listed ? imageInSight() : std::nullopt;
    m_save->setEnabled(place && m_model->image(*place).isSound());
    m_copy->setEnabled(m_save->isEnabled());
    m_saveAll->setEnabled(listed);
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

QString ViewerWindow::choose(QFileDialog &dialog)
{
    m_toolkit.showModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ViewerWindow::write(const QImage &image, const QString &path)
{
    const QString failure =
        ImageExport::writePng(image, path, QFile::encodeName(QDir(m_folder).filePath(m_fileName)));
    if (failure.isEmpty())
        return true;
    const QString message = failure + QStringLiteral(" - ") + visibleName(path);
    statusBar()->showMessage(QStringLiteral("Not saved: ") + message);
    m_toolkit.messageBox(message, MessageStyle::Stop, ProgramTitle);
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
    QList<ImageExport::NamedImage> images;
    const QList<IconSection> &sections = m_model->images().sections();
    for (qsizetype section = 0; section < sections.size(); ++section) {
        for (qsizetype image = 0; image < sections[section].images.size(); ++image) {
            const IconImage &icon = sections[section].images[image];
            if (icon.isSound())
                images.append({icon.image, m_model->proposedName({section, image}),
                               icon.form ? icon.form->bitsPerPixel : 0});
        }
    }
    statusBar()->showMessage(ImageExport::saveAll(images, folder).text());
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
