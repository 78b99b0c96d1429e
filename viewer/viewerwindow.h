#pragma once

#include "viewer/backdrop.h"
#include "viewer/iconimages.h"

#include <QByteArray>
#include <QMainWindow>

#include <optional>

class AnimationPane;
class ImageDelegate;
class ImageListModel;
class ImageListView;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class Toolkit;

// The window of one file that holds icons: every image of it with its facts, the largest sound
// one of the file's main icon selected. An icon or cursor file's images stand side by side; a
// program's icon and cursor groups and an animated cursor's frames each stand under a heading
// of their own, and an animated cursor plays above them. The selected image can be saved as a
// PNG file, copied or dragged out, and every image saved into a folder at once. A file that
// holds no icons, or no sound image, shows why in the window instead.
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
    void buildPlayback();
    void showMessage(const QString &text);
    void showList(IconImages images);
    void showAnimation();
    void fitToImages();
    void updateActions();
    void updatePlayback();
    // The animation stops on the image it shows, which the list then selects: what is saved,
    // copied or dragged is the image in sight.
    void holdStill();
    void selectShownImage();
    void imageChosen();
    void dragShownImage();
    // The image an animated cursor shows, or the one selected; none when neither has one.
    std::optional<ImagePlace> imageInSight() const;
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
    QWidget *m_content; // the list, and an animated cursor's pane above it
    ImageListView *m_list;
    ImageDelegate *m_delegate;
    ImageListModel *m_model = nullptr;
    AnimationPane *m_animation = nullptr;
    // The list's selection follows the animation, and the animation the user's choice: a
    // change the window makes itself is no choice.
    bool m_selectingShown = false;
    QAction *m_save = nullptr;
    QAction *m_saveAll = nullptr;
    QAction *m_copy = nullptr;
    QMenu *m_playMenu = nullptr;
    QToolBar *m_playBar = nullptr;
    QAction *m_playPause = nullptr;
    QAction *m_previousStep = nullptr;
    QAction *m_nextStep = nullptr;
};
