#pragma once

#include "viewer/iconimages.h"
#include "viewer/keptselection.h"
#include "viewer/shownfilereader.h"

#include <QByteArrayList>
#include <QMainWindow>

#include <optional>

class ExportCommands;
class FileChangeWatcher;
class ImagesPane;
class OpenFileList;
class PlaybackControls;
class QLabel;
class QListView;
class QSplitter;
class QStackedWidget;
class RecentFiles;
class Toolkit;
class ViewerActions;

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
    void connectActions();
    void showFile(int row);
    void showShownFile();
    void showEmptyWindow();
    void showImages(IconImages images);
    void showMessage(const QString &text);
    void showFileGone();
    void showList(IconImages images);
    void fitToImages();
    void updateActions();
    void openChosenFiles();
    void reload();
    void fileChanged(const QString &path);
    void fileRemoved(const QString &path);
    void closeShownFile();
    void showAbout();

    Toolkit &m_toolkit;
    OpenFileList *m_files;
    ShownFileReader *m_reader;
    FileChangeWatcher *m_watcher;
    RecentFiles *m_recent;
    std::optional<KeptSelection> m_kept; // chosen again when the file shown is read again
    bool m_fitted = false;               // the window has taken the size of the first file's images
    QString m_fileName;
    QString m_folder; // the shown file's folder, where saving starts
    QSplitter *m_splitter;
    QListView *m_fileList;
    QStackedWidget *m_pages;
    QLabel *m_message;
    ImagesPane *m_images;
    ViewerActions *m_actions;
    PlaybackControls *m_playback;
    ExportCommands *m_export;
};
