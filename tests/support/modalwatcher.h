#pragma once

#include <QWidget>

#include <functional>

// For tests of real modal dialogs: runs `act` on the next modal widget that becomes active, from
// the event loop the dialog's own exec() runs. Call it before the code that opens the dialog;
// it gives up after ten seconds.
void whenModalShown(std::function<void(QWidget &modal)> act);
