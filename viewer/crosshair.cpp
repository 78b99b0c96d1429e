/*
 * Draws the same four arms twice, with a white pen 3 wide and then a black one 1 wide, so a white
 * edge stays visible around the black.
 */
#include "viewer/crosshair.h"

#include <QLineF>
#include <QPainter>

namespace {
// The arms reach this far from the centre, and leave this gap around it.
constexpr qreal ArmEnd = 9;
// Square caps reach half a pen's width past each end, so white comes within 1 of the centre and
// black within 2.
constexpr qreal ArmGap = 2.5;
} // namespace

void paintCrosshair(QPainter &painter, QPointF centre)
{
    const QLineF arms[] = {
        {centre - QPointF(ArmEnd, 0), centre - QPointF(ArmGap, 0)},
        {centre + QPointF(ArmGap, 0), centre + QPointF(ArmEnd, 0)},
        {centre - QPointF(0, ArmEnd), centre - QPointF(0, ArmGap)},
        {centre + QPointF(0, ArmGap), centre + QPointF(0, ArmEnd)},
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(arms, 4);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(arms, 4);
    painter.restore();
}
