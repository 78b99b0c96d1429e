#pragma once

class QAction;
class QMenu;
class QMenuBar;

// The main window's menu bar: headings with their submenus, and the two page commands that
// stand on the bar itself. Every item carries its design name as object name; a heading's
// menuAction() carries it too, and switching that action off makes the whole submenu
// unavailable. Items that belong to an indexed group carry the index as property "index".
struct MainMenu
{
    explicit MainMenu(QMenuBar &bar);

    QAction *loadIcons = nullptr;
    QAction *exit = nullptr;
    QMenu *print = nullptr;
    QAction *printAll = nullptr;
    QAction *printPage = nullptr;
    QAction *previousPage = nullptr;
    QAction *nextPage = nullptr;
    QMenu *goTo = nullptr;
    QAction *firstPage = nullptr;
    QAction *lastPage = nullptr;
    QAction *pageNumber = nullptr;
    QAction *about = nullptr;
};
