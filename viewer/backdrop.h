#pragma once

#include <QColor>

class QPainter;
class QRectF;

// What shows through an image's transparent pixels.
enum class Backdrop
{
    Checkerboard, // tells transparency from any colour
    Light,
    Dark,
};

// Fills `area` with the backdrop. The checkerboard's squares are 8 device-independent pixels,
// larger than an icon's pixels as the viewer shows them, so the pattern is not taken for the
// icon's own.
void paintBackdrop(QPainter &painter, const QRectF &area, Backdrop backdrop);
