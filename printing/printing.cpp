#include "printing/printing.h"

bool PrintWindowImage(Toolkit &, QWidget &)
{
    return false;
}

void PrintPage(Toolkit &, QWidget &) {}

void PrintAll(Toolkit &, QWidget &, BrowserState &, const std::function<void(int)> &) {}
