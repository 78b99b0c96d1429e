#pragma once

#include <QObject>

class ImagesPane;
class QFileDialog;
class QImage;
class QMainWindow;
class Toolkit;

// The commands that take images out of the window: Save Image as PNG and Copy for the image in
// sight, Save All Images for every sound one. What they saved, or why not, shows in the
// window's status line.
class ExportCommands : public QObject
{
    Q_OBJECT

public:
    ExportCommands(Toolkit &toolkit, QMainWindow &window, ImagesPane &images);

    // The images come from the file `fileName` in `folder`, where the dialogs start.
    void saveImage(const QString &folder, const QString &fileName);
    void saveAllImages(const QString &folder);
    void copyImage();

private:
    // Shows the dialog through the toolkit: the chosen path, or empty when the user cancels.
    QString choose(QFileDialog &dialog);
    // Writes the image; false, having told the user why, when that fails.
    bool write(const QImage &image, const QString &path, const QString &source);

    Toolkit &m_toolkit;
    QMainWindow &m_window;
    ImagesPane &m_images;
};
