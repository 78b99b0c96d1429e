#pragma once

#include <QString>

// The viewer's name, as its windows and messages are titled.
inline const QString ProgramTitle = QStringLiteral("Trovella Viewer");
