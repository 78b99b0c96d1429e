#pragma once

#include <QPointF>

class QPainter;

// Marks a cursor's hot spot at `centre`: black arms over white ones twice as wide, so the mark
// shows on any colour, with a gap that leaves the hot spot's pixel itself in sight.
void paintCrosshair(QPainter &painter, QPointF centre);
