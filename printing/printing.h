#pragma once

class QWidget;
class Toolkit;

// Prints one sheet on the toolkit's default printer carrying a picture of the window's client
// area, one twip on screen to one twip on paper. Tells the user when there is no printer or the
// sheet was not taken; returns whether the sheet was handed to the printing system.
bool PrintWindowImage(Toolkit &toolkit, QWidget &clientArea);
