#pragma once

#include <QtGlobal>

// The frame of the program's dialogs: a title bar with a close box and a window menu; the user
// cannot resize them, and they have no minimise or maximise button.
inline constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                    Qt::WindowCloseButtonHint;
