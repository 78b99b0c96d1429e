#pragma once

class QWidget;
class Toolkit;

// What became of one sheet.
enum class SheetResult
{
    Printed,    // the printing system has taken it
    NoPrinter,  // the system knows no printer: nothing was drawn
    NotPrinted, // not drawn, refused, lost on the way or not answered for in time
};

// Prints one sheet on the toolkit's default printer carrying a picture of the window's client
// area, one twip on screen to one twip on paper, and says what became of it. It tells the user
// nothing: the command that printed decides what to say.
SheetResult PrintWindowImage(Toolkit &toolkit, QWidget &clientArea);
