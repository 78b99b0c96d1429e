#include "viewer/vieweractions.h"

#include "viewer/recentfilesmenu.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

ViewerActions::ViewerActions(QMainWindow &window, RecentFiles &recent, Backdrop backdrop,
                             bool hotSpotsShown)
    : QObject(&window)
{
    QMenuBar &bar = *window.menuBar();
    buildFileMenu(*bar.addMenu(QStringLiteral("&File")), recent);

    QMenu *edit = bar.addMenu(QStringLiteral("&Edit"));
    copy = edit->addAction(QStringLiteral("&Copy"));
    copy->setObjectName(QStringLiteral("copyImage"));
    copy->setShortcut(QKeySequence::Copy);

    buildViewMenu(*bar.addMenu(QStringLiteral("&View")), backdrop, hotSpotsShown);

    QMenu *go = bar.addMenu(QStringLiteral("&Go"));
    previousFile = go->addAction(QStringLiteral("&Previous File"));
    previousFile->setObjectName(QStringLiteral("previousFile"));
    previousFile->setShortcut(QKeySequence(Qt::Key_PageUp));
    nextFile = go->addAction(QStringLiteral("&Next File"));
    nextFile->setObjectName(QStringLiteral("nextFile"));
    nextFile->setShortcut(QKeySequence(Qt::Key_PageDown));

    buildPlayback(window);
    QMenu *help = bar.addMenu(QStringLiteral("&Help"));
    about = help->addAction(QStringLiteral("&About Trovella Viewer"));
    about->setObjectName(QStringLiteral("about"));
}

void ViewerActions::buildFileMenu(QMenu &file, RecentFiles &recent)
{
    open = file.addAction(QStringLiteral("&Open…"));
    open->setObjectName(QStringLiteral("open"));
    open->setShortcut(QKeySequence::Open);
    openRecent = new RecentFilesMenu(QStringLiteral("Open &Recent"), recent, &file);
    openRecent->setObjectName(QStringLiteral("openRecent"));
    file.addMenu(openRecent);
    reload = file.addAction(QStringLiteral("R&eload"));
    reload->setObjectName(QStringLiteral("reload"));
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    file.addSeparator();
    save = file.addAction(QStringLiteral("&Save Image as PNG…"));
    save->setObjectName(QStringLiteral("saveImage"));
    save->setShortcut(QKeySequence::Save);
    saveAll = file.addAction(QStringLiteral("Save &All Images…"));
    saveAll->setObjectName(QStringLiteral("saveAllImages"));
    saveAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file.addSeparator();
    close = file.addAction(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("closeFile"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    quit = file.addAction(QStringLiteral("&Quit"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void ViewerActions::buildViewMenu(QMenu &view, Backdrop backdrop, bool hotSpotsShown)
{
    zoomIn = view.addAction(QStringLiteral("Zoom &In"));
    zoomIn->setObjectName(QStringLiteral("zoomIn"));
    zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOut = view.addAction(QStringLiteral("Zoom &Out"));
    zoomOut->setObjectName(QStringLiteral("zoomOut"));
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actualSize = view.addAction(QStringLiteral("&Actual Size"));
    actualSize->setObjectName(QStringLiteral("actualSize"));
    actualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    zoomToFit = view.addAction(QStringLiteral("Zoom to &Fit"));
    zoomToFit->setObjectName(QStringLiteral("zoomToFit"));
    view.addSeparator();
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
            view.addAction(QString::fromLatin1(choice.text), this,
                           [this, chosen = choice.backdrop] { emit backdropChosen(chosen); });
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setChecked(choice.backdrop == backdrop);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        backdrops->addAction(action);
    }
    view.addSeparator();
    hotSpots = view.addAction(QStringLiteral("Show &Hot Spot"));
    hotSpots->setObjectName(QStringLiteral("showHotSpot"));
    hotSpots->setCheckable(true);
    hotSpots->setChecked(hotSpotsShown);
    hotSpots->setShortcut(QKeySequence(Qt::Key_H));
}

void ViewerActions::buildPlayback(QMainWindow &window)
{
    playMenu = window.menuBar()->addMenu(QStringLiteral("&Play"));
    playMenu->menuAction()->setVisible(false);
    playBar = window.addToolBar(QStringLiteral("Play"));
    playBar->setObjectName(QStringLiteral("playBar"));
    playBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    playBar->setMovable(false);
    playBar->setVisible(false);
    const auto add = [this, &window](const QString &text, const char *name,
                                     QStyle::StandardPixmap icon, const QKeySequence &key) {
        QAction *action = playMenu->addAction(window.style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        playBar->addAction(action);
        return action;
    };
    playPause = add(QStringLiteral("&Play"), "playPause", QStyle::SP_MediaPlay, Qt::Key_Space);
    previousStep = add(QStringLiteral("Pre&vious Step"), "previousStep",
                       QStyle::SP_MediaSeekBackward, Qt::CTRL | Qt::Key_Left);
    nextStep = add(QStringLiteral("&Next Step"), "nextStep", QStyle::SP_MediaSeekForward,
                   Qt::CTRL | Qt::Key_Right);
}
