/*
 * Takes images out of the pane: one into a PNG file, every sound one into a folder, or one onto
 * the clipboard. The commands for one image hold the pane still, then ask which sound image is in
 * sight, and end quietly when there is none. Both saving commands get their target from choose,
 * where an empty path means the user cancelled.
 */
#include "viewer/exportcommands.h"

#include "toolkit/toolkit.h"
#include "toolkit/visiblename.h"
#include "viewer/imageexport.h"
#include "viewer/imagelistmodel.h"
#include "viewer/imagespane.h"
#include "viewer/programtitle.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStatusBar>

// The window becomes the parent and so deletes this object; the toolkit and the pane are only
// referred to and must live as long as the commands are used.
ExportCommands::ExportCommands(Toolkit &toolkit, QMainWindow &window, ImagesPane &images)
    : QObject(&window)
    , m_toolkit(toolkit)
    , m_window(window)
    , m_images(images)
{
}

QString ExportCommands::choose(QFileDialog &dialog)
{
    // The result is read straight afterwards, so this relies on showModal returning only once the
    // dialog has closed.
    m_toolkit.showModal(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ExportCommands::write(const QImage &image, const QString &path, const QString &source)
{
    // An empty text means success; otherwise the same message goes to the status line and to a
    // message box.
    const QString failure = ImageExport::writePng(image, path, QFile::encodeName(source));
    if (failure.isEmpty())
        return true;
    const QString message = failure + QStringLiteral(" - ") + visibleName(path);
    m_window.statusBar()->showMessage(QStringLiteral("Not saved: ") + message);
    m_toolkit.messageBox(message, MessageStyle::Stop, ProgramTitle);
    return false;
}

void ExportCommands::saveImage(const QString &folder, const QString &fileName)
{
    // Comes before the question of what is in sight, so that the place found belongs to the
    // picture held.
    m_images.holdStill();
    const std::optional<ImagePlace> place = m_images.soundImageInSight();
    if (!place)
        return;
    const ImageListModel &model = *m_images.model();
    const QImage &image = model.image(*place).image;
    QFileDialog dialog(&m_window, QStringLiteral("Save Image as PNG"), folder,
                       QStringLiteral("PNG images (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets this one.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(model.proposedName(*place));
    const QString path = choose(dialog);
    if (!path.isEmpty() && write(image, path, QDir(folder).filePath(fileName)))
        m_window.statusBar()->showMessage(QStringLiteral("Saved ") + visibleName(path));
}

void ExportCommands::saveAllImages(const QString &folder)
{
    QFileDialog dialog(&m_window, QStringLiteral("Save All Images into a Folder"), folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString target = choose(dialog);
    if (target.isEmpty())
        return;
    // The images are gathered only after a folder is chosen, so a cancelled dialog costs no
    // copying of the list.
    const ImageListModel &model = *m_images.model();
    QList<ImageExport::NamedImage> images;
    const QList<IconSection> &sections = model.images().sections();
    for (qsizetype section = 0; section < sections.size(); ++section) {
        for (qsizetype image = 0; image < sections[section].images.size(); ++image) {
            const IconImage &icon = sections[section].images[image];
            // Damaged images are left out, and an image without a form is passed on with a depth
            // of 0.
            if (icon.isSound())
                images.append({icon.image, model.proposedName({section, image}),
                               icon.form ? icon.form->bitsPerPixel : 0});
        }
    }
    m_window.statusBar()->showMessage(ImageExport::saveAll(images, target).text());
}

void ExportCommands::copyImage()
{
    m_images.holdStill();
    // The clipboard takes ownership of the mime data, so nothing is deleted here.
    if (const std::optional<ImagePlace> place = m_images.soundImageInSight())
        QGuiApplication::clipboard()->setMimeData(
            ImageExport::mimeData(m_images.model()->image(*place).image));
}
