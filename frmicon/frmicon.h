#pragma once

#include "core/filelist.h"
#include "frmicon/browserstate.h"
#include "frmicon/cellpicture.h"
#include "frmicon/pagecommands.h"
#include "frmicon/pagereader.h"
#include "frmicon/printcommands.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CommandBar;
class FRMDir;
class IconGrid;
class QAction;
class Toolkit;
struct Picture;
struct MainMenu;

// The main window: a fixed grid of 56 icon cells with their file names, two status lines and
// the menu bar through which every command is reached. The grid is the central widget, which
// is the window's client area (the menu bar is not part of it).
//
// A command runs on after its handler has returned while its files are read and its sheets
// handed over, the window painting all along; meanwhile the menu bar refuses input and the cursor
// is busy, so that no other command starts, and commandEnded() says when it is over.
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
    // Shows page `page` of the loaded folder, reading its files from disk, and then calls
    // `shown`. The cells fill in order as the files are read; failures are shown to the user at
    // their cell, and a file that cannot be read at all ends the page there.
    void DisplayPage(int page, std::function<void()> shown = {});

    const BrowserState &state() const { return m_state; }
    bool isRunningCommand() const { return m_commandRunning; }

signals:
    void commandEnded();

protected:
    // The chooser stays loaded while hidden, so closing this window must end the program.
    void closeEvent(QCloseEvent *event) override;

private:
    void connectMenu();
    // Runs `command` when the item is chosen (see runCommand).
    void onCommand(QAction *item, std::function<void()> command);
    // Runs the command's handler, the menu bar off until the command is over; none while another
    // one runs.
    void runCommand(const std::function<void()> &command);
    // Ends the command once its handler has returned and nothing of it is left in hand.
    void endCommandWhenIdle();
    // Drops whatever the command in hand is waiting for.
    void dropCommand();
    // The print menu, the two page commands on the bar and the Goto menu.
    void enablePageCommands(bool enabled);
    void pictureRead(int cell, Picture picture);
    // Fills the cells whose pictures have come, in order, as far as they have.
    void fillReadyCells();
    void endPage();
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
    CommandBar *m_bar;
    std::unique_ptr<MainMenu> m_menu;
    PageCommands m_pageCommands;
    PrintCommands m_printCommands;
    // The page being shown: its first file, the pictures read and not yet shown, the next cell
    // to fill and what to do once it is shown.
    struct PageInHand
    {
        qint64 firstFile = 0;
        int nextCell = 0;
        std::vector<std::optional<Picture>> pictures;
        std::function<void()> shown;
    };
    std::optional<PageInHand> m_page;
    PageReader m_reader;
    bool m_filling = false; // a failure's message is open while cells are filled
    bool m_commandRunning = false;
    bool m_inHandler = false;
    FRMDir *m_frmDir = nullptr; // created by the first Load Icons, hidden between uses
};
