#pragma once

#include <functional>

class QWidget;
class Toolkit;
struct BrowserState;

// Prints one sheet on the default printer carrying a picture of the window's client area, one
// twip on screen to one twip on paper. Tells the user when there is no printer or the sheet
// fails; returns whether the sheet was handed to the printing system.
bool PrintWindowImage(Toolkit &toolkit, QWidget &clientArea);

// Prints the page the window shows now.
void PrintPage(Toolkit &toolkit, QWidget &clientArea);

// Shows every page in turn through `displayPage` and prints each one, from page 1 to the last.
void PrintAll(Toolkit &toolkit, QWidget &clientArea, BrowserState &state,
              const std::function<void(int page)> &displayPage);
