#pragma once

#include <functional>

class QWidget;
class Toolkit;
struct BrowserState;

// The commands of the print menu. Each sheet carries a picture of the window's client area as it
// is drawn at that moment.
class PrintCommands
{
public:
    PrintCommands(Toolkit &toolkit, QWidget &clientArea, BrowserState &state,
                  std::function<void(int page)> displayPage);

    // Prints the page the window shows now.
    void printPage();
    // Shows every page in turn through `displayPage` and prints each one, from page 1 to the
    // last; stops at the first sheet that could not be printed.
    void printAll();

private:
    // Prints one sheet of the client area and tells the user when it was not printed; whether
    // it was.
    bool printSheet();

    Toolkit &m_toolkit;
    QWidget &m_clientArea;
    BrowserState &m_state;
    std::function<void(int page)> m_displayPage;
};
