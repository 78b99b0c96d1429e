#pragma once

#include <QByteArray>
#include <QIcon>

// The program's icon, for the program's windows.
QIcon programIcon();

// The built-in copy of a placeholder icon file ("noticon.ico" or "badicon.ico"), for when the
// file beside the executable is missing; empty for any other name.
QByteArray builtinPlaceholder(const QString &fileName);
