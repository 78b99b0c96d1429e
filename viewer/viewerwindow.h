#pragma once

#include "viewer/backdrop.h"

#include <QByteArray>
#include <QMainWindow>

class IconImages;
class ImageDelegate;
class ImageListModel;
class QAction;
class QFileDialog;
class QLabel;
class QListView;
class QStackedWidget;
class Toolkit;

// The window of one icon or cursor file: every image of it side by side with its facts, the
// largest sound one selected. The selected image can be saved as a PNG file, copied or dragged
// out, and every image saved into a folder at once. A file that is not an icon, or has no sound
// image, shows why in the window instead.
class ViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `path` is the file's path as given, bytes and all. Until showImages() the window says
    // that it is reading the file.
    ViewerWindow(Toolkit &toolkit, const QByteArray &path, QWidget *parent = nullptr);
    ~ViewerWindow() override;

    void showImages(IconImages images);

    // The file's name as the window shows it.
    const QString &fileName() const { return m_fileName; }

private:
    void buildMenus();
    void showMessage(const QString &text);
    void showList(IconImages images);
    void fitToImages();
    void updateActions();
    // The selected image, or a null one when the selection has none.
    QImage selectedImage() const;
    // Shows the dialog through the toolkit: the chosen path, or empty when the user cancels.
    QString choose(QFileDialog &dialog);
    // Writes the image; false, having told the user why, when that fails.
    bool write(const QImage &image, const QString &path);
    void saveImage();
    void saveAllImages();
    void copyImage();
    void setBackdrop(Backdrop backdrop);

    Toolkit &m_toolkit;
    QString m_fileName;
    QString m_folder; // the file's folder, where saving starts
    QStackedWidget *m_pages;
    QLabel *m_message;
    QListView *m_list;
    ImageDelegate *m_delegate;
    ImageListModel *m_model = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAll = nullptr;
    QAction *m_copy = nullptr;
};
