#pragma once

#include "core/filelist.h"
#include "frmicon/browserstate.h"
#include "frmicon/cellpicture.h"
#include "frmicon/pagecommands.h"
#include "frmicon/printcommands.h"

#include <QMainWindow>

#include <memory>

class FRMDir;
class IconGrid;
class QAction;
class Toolkit;
struct Picture;
struct MainMenu;

// The main window: a fixed grid of 56 icon cells with their file names, two status lines and
// the menu bar through which every command is reached. The grid is the central widget, which
// is the window's client area (the menu bar is not part of it).
class FrmIcon : public QMainWindow
{
    Q_OBJECT

public:
    explicit FrmIcon(Toolkit &toolkit, QWidget *parent = nullptr);
    // The same with the icon files opened through `openFile`.
    FrmIcon(Toolkit &toolkit, IconFileOpener openFile, QWidget *parent = nullptr);
    ~FrmIcon() override;

    // The start-up sequence: maximised, shown, then Load Icons.
    void formLoad();

    // Lets the user choose a folder and shows its first page. `index` is the index of the menu
    // item "&Load Icons..." (0 at start-up); the command does not depend on it.
    void LoadIcons(int index);
    // Shows page `page` of the loaded folder, reading its files from disk. Failures are shown
    // to the user; it always returns normally.
    void DisplayPage(int page);

    const BrowserState &state() const { return m_state; }

protected:
    // The chooser stays loaded while hidden, so closing this window must end the program.
    void closeEvent(QCloseEvent *event) override;

private:
    void connectMenu();
    // Runs `command` when the item is chosen, with the window's input held off while it runs.
    void onCommand(QAction *item, std::function<void()> command);
    // The print menu, the two page commands on the bar and the Goto menu.
    void enablePageCommands(bool enabled);
    // Fills cell `cell`, which shows `name` already, with what the loader read; false when the
    // page must stop there.
    bool showPicture(int cell, const Picture &loaded, const QString &name);
    void exitProgram();
    void about();

    Toolkit &m_toolkit;
    IconFileOpener m_openFile;
    BrowserState m_state;
    // The file list "fledir", never shown: the chosen folder's icon files, as the chooser listed
    // them.
    FileList m_fledir;
    IconGrid *m_grid;
    std::unique_ptr<MainMenu> m_menu;
    PageCommands m_pageCommands;
    PrintCommands m_printCommands;
    FRMDir *m_frmDir = nullptr; // created by the first Load Icons, hidden between uses
};
