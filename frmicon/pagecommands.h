#pragma once

#include <functional>

class Toolkit;
struct BrowserState;

// The page commands of the menu: first, last, next and previous page, and the page-number
// prompt. Each sets the current page and shows it again through `displayPage`, even when the
// page did not change, so the page's files are read from disk again.
class PageCommands
{
public:
    PageCommands(Toolkit &toolkit, BrowserState &state, std::function<void(int page)> displayPage);

    void firstPage();
    void lastPage();
    // No lower bound: with no pages this gives page 0.
    void nextPage();
    // No upper bound: with no pages this gives page 1.
    void previousPage();
    // Asks for a page until the answer is a page from 1 to the last one, or empty.
    void askForPage();

private:
    void show(int page);

    Toolkit &m_toolkit;
    BrowserState &m_state;
    std::function<void(int page)> m_displayPage;
};
