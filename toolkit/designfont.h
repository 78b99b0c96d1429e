#pragma once

#include <QFont>

// A font as the windows' designs name it ("Arial", "MS Serif"), resolved to the nearest faces
// this system has: Liberation Sans is metric-compatible with Arial; MS Serif has no twin, so any
// serif face serves.
QFont designFont(const QString &family, qreal pointSize, bool bold);
