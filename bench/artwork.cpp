/*
 * Paints a picture in layers, back to front: shadow, body, ring, star, gloss. Body, ring and star
 * take their colours and varying sizes from one generator seeded by the argument, so adding,
 * removing or moving a draw changes what later layers get.
 */
#include "bench/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

QImage artwork(int seed)
{
    // The product wraps modulo 2^32; the odd multiplier keeps different seeds apart, and seed 0
    // gives 1.
    QRandomGenerator random(quint32(seed) * 2654435761u + 1);
    const auto colour = [&random](int alpha = 255) {
        return QColor::fromHsv(int(random.bounded(360)), 120 + int(random.bounded(120)),
                               140 + int(random.bounded(110)), alpha);
    };
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before blending.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The shadow: soft, below and to the right.
    QRadialGradient shadow(QPointF(136, 232), 110);
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setBrush(shadow);
    painter.drawEllipse(QRectF(26, 200, 220, 56));

    // The offsets reach 11 at most, so the body ends by x = 235 and y = 227, inside the image.
    const QRectF body(24 + random.bounded(12), 20 + random.bounded(12), 200, 196);
    QLinearGradient fill(body.topLeft(), body.bottomRight());
    fill.setColorAt(0, colour());
    fill.setColorAt(0.55, colour());
    fill.setColorAt(1, colour());
    painter.setBrush(fill);
    painter.setPen(QPen(colour().darker(160), 3));
    painter.drawRoundedRect(body, 34, 34);

    // The emblem: a ring and a star-like path in the middle.
    painter.setPen(QPen(colour(230), 10, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(body.center(), 52 + random.bounded(14), 52 + random.bounded(14));
    QPainterPath star;
    const int points = 5 + int(random.bounded(4));
    for (int i = 0; i < 2 * points; ++i) {
        // Outer and inner corners alternate: 5 points give 10 corners 36 degrees apart, the first
        // straight up at radius 40.
        const qreal radius = i % 2 ? 18 : 40;
        const qreal angle = i * 3.14159265 / points;
        const QPointF at =
            body.center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
        i == 0 ? star.moveTo(at) : star.lineTo(at);
    }
    star.closeSubpath();
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    painter.setBrush(colour());
    painter.drawPath(star);

    // The gloss: a half-transparent white sheen over the top half.
    QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    // Of the body's height of 196, this keeps 92, ending at its centre, where the gradient has
    // faded out.
    painter.drawRoundedRect(body.adjusted(8, 6, -8, -body.height() / 2), 28, 28);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
