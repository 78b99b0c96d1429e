#pragma once

#include <QByteArray>
#include <QIcon>

// The program's reverse-DNS name: the desktop entry, the AppStream metainfo and the themed icon
// are installed under it, and the windowing system matches windows to the entry by it.
inline constexpr char ApplicationId[] = "org.trovella.trovella";

// The program's icon in every size it is drawn in, for the program's windows.
QIcon programIcon();

// The built-in copy of a placeholder icon file ("noticon.ico" or "badicon.ico"), for when the
// file beside the executable is missing; empty for any other name.
QByteArray builtinPlaceholder(const QString &fileName);
