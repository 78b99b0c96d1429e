#include "viewer/backdrop.h"

#include <QPainter>

namespace {
constexpr qreal Square = 8;
// Fixed colours, the same under any palette: an icon is drawn for whatever the desktop shows
// behind it, and these are the backgrounds to judge it against.
const QColor LightSquare(0xff, 0xff, 0xff);
const QColor DarkSquare(0xcc, 0xcc, 0xcc);
const QColor LightColour(0xf6, 0xf6, 0xf6);
const QColor DarkColour(0x20, 0x20, 0x20);
} // namespace

void paintBackdrop(QPainter &painter, const QRectF &area, Backdrop backdrop)
{
    switch (backdrop) {
    case Backdrop::Light:
        painter.fillRect(area, LightColour);
        return;
    case Backdrop::Dark:
        painter.fillRect(area, DarkColour);
        return;
    case Backdrop::Checkerboard:
        break;
    }
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, LightSquare);
    for (int row = 0; area.top() + row * Square < area.bottom(); ++row) {
        const qreal y = area.top() + row * Square;
        for (qreal x = area.left() + (row % 2) * Square; x < area.right(); x += 2 * Square)
            painter.fillRect(QRectF(x, y, Square, Square), DarkSquare);
    }
    painter.restore();
}
