#pragma once

#include "toolkit/workerthread.h"
#include "viewer/backdrop.h"
#include "viewer/iconimages.h"

#include <QByteArrayList>
#include <QMainWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AnimationPane;
class FileChangeWatcher;
class ImageDelegate;
class ImageListModel;
class ImageListView;
class OpenFileList;
class QAction;
class QFileDialog;
class QLabel;
class QListView;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class RecentFiles;
class Toolkit;

// How the window reads a file: IconImages::read, or in tests a reader that waits.
using ImageReader = std::function<IconImages(const QByteArray &path)>;

// The viewer's window: the files opened together, listed beside the images of the one shown.
// Every image of that file stands with its facts, the largest sound one of the file's main icon
// selected. An icon or cursor file's images wrap into rows; a program's icon and cursor groups
// and an animated cursor's frames each stand under a heading of their own, and an animated
// cursor plays above them. The selected image can be saved as a PNG file, copied or dragged
// out, and every image saved into a folder at once. A file that holds no icons, or no sound
// image, shows why instead; with no file open, the window says how to open one.
//
// A file is read in the background when it is shown, and again when it changes on disk. The
// files' decoded pixels share one budget: a file not shown gives its pixels up when another
// needs the room, and is read again when shown.
class ViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ViewerWindow(Toolkit &toolkit, ImageReader read = nullptr, QWidget *parent = nullptr);
    ~ViewerWindow() override;

    // Opens the files (paths as given, bytes and all) after those open, and shows the first of
    // them.
    void open(const QByteArrayList &paths);

    // The files the window holds.
    const OpenFileList &files() const { return *m_files; }
    // The name of the file shown, as the window shows it; empty with none.
    const QString &fileName() const { return m_fileName; }

signals:
    // The file shown has been read and its images, or why it has none, are in the window.
    void fileShown();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // An image chosen before the file is read again, which is chosen again when the file still
    // holds one of its size and depth.
    struct ChosenImage
    {
        qsizetype section = 0;
        StoredForm form;
    };

    void buildMenus();
    void buildFileMenu(QMenu *menu);
    void buildViewMenu(QMenu *menu);
    void buildPlayback();
    void updateRecentMenu();
    void showFile(int row);
    void showShownFile();
    void read(int row);
    // The file's images, or none when the file was no longer shown when its turn came.
    void fileRead(quint64 key, std::optional<IconImages> images);
    void showEmptyWindow();
    void showImages(IconImages images);
    void showMessage(const QString &text);
    void showList(IconImages images);
    void clearImages();
    std::optional<ImagePlace> placeToChoose(const IconImages &images) const;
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
    int shownRow() const;
    void openChosenFiles();
    void reload();
    void fileChanged(const QString &path);
    void fileRemoved(const QString &path);
    void closeShownFile();
    void showAbout();
    void zoomTo(int devicePixels);
    void zoomBy(bool in);
    void zoomToFit();
    // Shows the dialog through the toolkit: the chosen path, or empty when the user cancels.
    QString choose(QFileDialog &dialog);
    // Writes the image; false, having told the user why, when that fails.
    bool write(const QImage &image, const QString &path);
    void saveImage();
    void saveAllImages();
    void copyImage();
    void setBackdrop(Backdrop backdrop);
    void setHotSpotsShown(bool shown);

    Toolkit &m_toolkit;
    ImageReader m_read;
    WorkerThread m_reader;
    OpenFileList *m_files;
    FileChangeWatcher *m_watcher;
    RecentFiles *m_recent;
    // The file shown, 0 for none; the reading thread passes over a file no longer shown.
    std::shared_ptr<std::atomic<quint64>> m_shownKey = std::make_shared<std::atomic<quint64>>(0);
    std::optional<ChosenImage> m_chosen;
    bool m_fitted = false; // the window has taken the size of the first file's images
    QString m_fileName;
    QString m_folder; // the shown file's folder, where saving starts
    QSplitter *m_splitter;
    QListView *m_fileList;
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
    QMenu *m_recentMenu = nullptr;
    QAction *m_reload = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAll = nullptr;
    QAction *m_close = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_actualSize = nullptr;
    QAction *m_zoomToFit = nullptr;
    QAction *m_hotSpots = nullptr;
    QAction *m_previousFile = nullptr;
    QAction *m_nextFile = nullptr;
    QMenu *m_playMenu = nullptr;
    QToolBar *m_playBar = nullptr;
    QAction *m_playPause = nullptr;
    QAction *m_previousStep = nullptr;
    QAction *m_nextStep = nullptr;
};
