#pragma once

#include "printing/printing.h"

#include <functional>

class QWidget;
class Toolkit;
struct BrowserState;

// The commands of the print menu. Each sheet carries a picture of the window's client area as it
// is drawn when its printer has been found. The commands run on as the pages are shown and the
// sheets handed over; `ended` is called once the last step of one is done.
class PrintCommands
{
public:
    // Shows a page, then calls its continuation.
    using ShowPage = std::function<void(int page, std::function<void()> shown)>;

    PrintCommands(Toolkit &toolkit, QWidget &clientArea, BrowserState &state, ShowPage showPage,
                  std::function<void()> ended);

    // Prints the page the window shows now.
    void printPage();
    // Shows every page in turn and prints each one, from page 1 to the last; stops at the first
    // sheet that could not be printed.
    void printAll();
    bool isRunning() const { return m_running; }
    // Ends the command in hand at once, reporting nothing more.
    void drop();

private:
    void printNextPage(int lastPage);
    // Prints one sheet of the client area and tells the user when it was not printed; then
    // `printed` is told whether it was.
    void printSheet(std::function<void(bool printed)> printed);
    void end();

    Toolkit &m_toolkit;
    QWidget &m_clientArea;
    BrowserState &m_state;
    ShowPage m_showPage;
    std::function<void()> m_ended;
    SheetPrinter m_printer;
    bool m_running = false;
};
