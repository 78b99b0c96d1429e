#pragma once

#include "viewer/backdrop.h"

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class RecentFiles;
class RecentFilesMenu;

// The viewer window's menus and play tool bar, and the actions in them with their texts, keys
// and object names (which tests find them by). What the actions do is the window's to connect.
class ViewerActions : public QObject
{
    Q_OBJECT

public:
    // Builds the menus into the window's menu bar; the backdrop and the hot spot action start
    // checked as given.
    ViewerActions(QMainWindow &window, RecentFiles &recent, Backdrop backdrop, bool hotSpotsShown);

    // File
    QAction *open;
    RecentFilesMenu *openRecent;
    QAction *reload;
    QAction *save;
    QAction *saveAll;
    QAction *close;
    QAction *quit;
    // Edit
    QAction *copy;
    // View
    QAction *zoomIn;
    QAction *zoomOut;
    QAction *actualSize;
    QAction *zoomToFit;
    QAction *hotSpots;
    // Go
    QAction *previousFile;
    QAction *nextFile;
    // Play, and its tool bar: only an animated cursor plays, so they start hidden.
    QMenu *playMenu;
    QToolBar *playBar;
    QAction *playPause;
    QAction *previousStep;
    QAction *nextStep;
    // Help
    QAction *about;

signals:
    void backdropChosen(Backdrop backdrop);

private:
    void buildFileMenu(QMenu &menu, RecentFiles &recent);
    void buildViewMenu(QMenu &menu, Backdrop backdrop, bool hotSpotsShown);
    void buildPlayback(QMainWindow &window);
};
