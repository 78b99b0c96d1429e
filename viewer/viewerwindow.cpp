/*
 * The window for one icon file. It starts on a message page saying that the file is being read;
 * showImages() later replaces that text with the reason for a failure, or switches to the list of
 * images. The menu actions work on the list's current image or on the whole model, and
 * updateActions() must follow each change of page or current item to keep them enabled rightly.
 * Dialogs and error boxes go through the toolkit, PNG output through ImageExport.
 */
#include "viewer/viewerwindow.h"

#include "toolkit/failurewords.h"
#include "toolkit/toolkit.h"
#include "toolkit/visiblename.h"
#include "viewer/iconimages.h"
#include "viewer/imagedelegate.h"
#include "viewer/imageexport.h"
#include "viewer/imagelistmodel.h"

#include <QActionGroup>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>

#include <algorithm>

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

QString imageCountText(const IconImages &images)
{
    // A directory of 300 images, 256 of them read, gives "256 images; 44 more not read: " and the
    // decoder's reason.
    const qsizetype count = images.images().size();
    QString text =
        count == 1 ? QStringLiteral("1 image") : QString::number(count) + QStringLiteral(" images");
    if (images.unreadCount() > 0)
        text += QStringLiteral("; ") + QString::number(images.unreadCount()) +
                QStringLiteral(" more not read: ") + images.unreadReason();
    return text;
}
} // namespace

ViewerWindow::ViewerWindow(Toolkit &toolkit, const QByteArray &path, QWidget *parent)
    : QMainWindow(parent)
    , m_toolkit(toolkit)
    , m_pages(new QStackedWidget(this))
    , m_message(new QLabel(m_pages))
    , m_list(new QListView(m_pages))
    , m_delegate(new ImageDelegate(m_list))
{
    const QFileInfo file(QFile::decodeName(path));
    // The name is kept as it is for naming PNG files; what the window displays itself goes through
    // visibleName().
    m_fileName = file.fileName();
    m_folder = file.absolutePath();
    setWindowTitle(visibleName(m_fileName) + QStringLiteral(" - ") + ProgramTitle);

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Plain text keeps a file name that looks like markup from being rendered as such.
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
    // All tiles stand in one row, which is what fitToImages() reckons with.
    m_list->setWrapping(false);
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Images can be dragged out, but nothing can be dropped in or moved about.
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);

    m_pages->addWidget(m_message);
    m_pages->addWidget(m_list);
    setCentralWidget(m_pages);
    // The menus must exist before showMessage(), which ends in updateActions() and uses the
    // actions made here.
    buildMenus();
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
    // The shortcuts follow the order of the table: Ctrl+1, Ctrl+2 and Ctrl+3.
    int key = Qt::Key_1;
    for (const auto &choice : choices) {
        QAction *action =
            view->addAction(QString::fromLatin1(choice.text), this,
                            [this, backdrop = choice.backdrop] { setBackdrop(backdrop); });
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        // The mark starts at the delegate's own backdrop, so its default is set in one place. The
        // action group then keeps a single choice checked.
        action->setChecked(choice.backdrop == m_delegate->backdrop());
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        backdrops->addAction(action);
    }
    updateActions();
}

// Takes the result of reading the file. A file with one sound image counts as read, and its
// damaged images appear in the list with their reasons.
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
    // Both values are taken before the images are moved into the model, which leaves nothing to
    // ask here.
    const std::optional<qsizetype> largest = images.largestSound();
    const QString count = imageCountText(images);
    m_model = new ImageListModel(std::move(images), m_fileName, this);
    m_list->setModel(m_model);
    // setModel() gives the view a new selection model, so the connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ViewerWindow::updateActions);
    // The largest image is the one a user most likely wants to save or copy. This already runs
    // updateActions(), but with the message page still in front, so the actions stay disabled
    // until the call at the end.
    m_list->setCurrentIndex(m_model->index(int(largest.value_or(0))));
    m_pages->setCurrentWidget(m_list);
    m_list->setFocus();
    statusBar()->showMessage(count);
    fitToImages();
    updateActions();
}

// Sizes the window so that the whole row of tiles shows if the screen has room. Widths add up and
// the tallest tile sets the height: tiles of 144 x 90 and 144 x 120 need 288 x 120.
void ViewerWindow::fitToImages()
{
    QSize content(0, 0);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QSize tile = m_list->sizeHintForIndex(m_model->index(row));
        content = QSize(content.width() + tile.width(), std::max(content.height(), tile.height()));
    }
    const int frame = 2 * m_list->frameWidth();
    // What the window needs beyond its pages, such as the menu bar and the status bar.
    const QSize around = size() - m_pages->size();
    // Room for the horizontal scroll bar is always included, so that it covers no text when the
    // row is cut short.
    QSize wanted =
        content + QSize(frame, frame + m_list->horizontalScrollBar()->sizeHint().height()) + around;
    // On an available area of 1920 x 1080 the window grows to 1728 x 972 at most, and the list
    // scrolls.
    if (const QScreen *screen = this->screen())
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    // The minimum is applied last, so it wins over the screen's limit.
    resize(wanted.expandedTo(QSize(360, 240)));
}

void ViewerWindow::updateActions()
{
    // There is no model before showList(), and saveAllImages() uses it unchecked, so its action
    // depends on this test.
    const bool listed = m_model && m_pages->currentWidget() == m_list;
    m_save->setEnabled(listed && !selectedImage().isNull());
    m_copy->setEnabled(m_save->isEnabled());
    m_saveAll->setEnabled(listed);
}

QImage ViewerWindow::selectedImage() const
{
    // With no model or no current item the index is invalid and its data empty, which gives a null
    // image, the same as for an image that failed.
    return m_list->currentIndex().data(ImageListModel::ImageRole).value<QImage>();
}

// Runs the dialog and returns the first path chosen, or an empty string if the user cancelled;
// callers take empty as "do nothing".
QString ViewerWindow::choose(QFileDialog &dialog)
{
    m_toolkit.showModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Reports a failure to the user itself, so callers need only stop when it returns false.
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
    // The image is held from before the dialog opens, so the file gets the image whose size its
    // proposed name states.
    const QImage image = selectedImage();
    if (image.isNull())
        return;
    QFileDialog dialog(this, QStringLiteral("Save Image as PNG"), m_folder,
                       QStringLiteral("PNG images (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix, such as "logo", becomes "logo.png".
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(ImageExport::proposedName(m_fileName, image));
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
    for (const IconImage &image : m_model->images().images()) {
        if (!image.isSound())
            continue;
        const QString name = ImageExport::proposedName(m_fileName, image.image);
        // The free path is looked up after the previous image was written, so two 32 x 32 images
        // of app.ico become "app-32x32.png" and "app-32x32-2.png". The first failure ends the run,
        // so a full disk brings one message rather than one for each image; files already written
        // stay.
        if (!write(image.image, ImageExport::freePath(folder, name)))
            return;
        ++saved;
    }
    statusBar()->showMessage(
        QStringLiteral("Saved ") + QString::number(saved) +
        (saved == 1 ? QStringLiteral(" image into ") : QStringLiteral(" images into ")) +
        visibleName(folder));
}

void ViewerWindow::copyImage()
{
    const QImage image = selectedImage();
    // No file is passed, so the clipboard gets the picture and its PNG bytes but no URL. The
    // clipboard takes ownership of the data.
    if (!image.isNull())
        QGuiApplication::clipboard()->setMimeData(ImageExport::mimeData(image));
}

void ViewerWindow::setBackdrop(Backdrop backdrop)
{
    m_delegate->setBackdrop(backdrop);
    // The delegate is not a widget and cannot repaint itself. A repaint is enough, as the backdrop
    // has no part in a tile's size.
    m_list->viewport()->update();
}
