/*
 * Paints the sample pictures from vector designs laid out on a 32 x 32 canvas, then cuts finished
 * pictures down to what a shallow icon can store. motif() and letter() share one path: a
 * transparent image, a painter scaled to the asked size, then drawing in design units. motif()
 * picks its drawing from a table built at first use, the only state kept between calls. onTile()
 * and reduced() work on finished images at their own size and return new ones.
 */
#include "samples/motifs.h"

#include <QConicalGradient>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace Motifs {
namespace {

// Callers add offsets to a hue freely and the modulo wraps them: 300 + 180 gives 120. A negative
// sum would stay negative, so hues must start at 0 or above.
QColor shade(int hue, int saturation, int value)
{
    return QColor::fromHsv(hue % 360, saturation, value);
}

// The outline has two corners per point, alternately on the outer and the inner radius around the
// centre (16, 16). With 5 points that makes 10 corners, 36 degrees apart.
QPainterPath star(int points, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        // Starting a quarter turn back puts the first tip at the top, since y grows downwards: an
        // outer radius of 15 begins at (16, 1).
        const qreal angle = std::numbers::pi * i / points - std::numbers::pi / 2;
        const qreal radius = i % 2 ? inner : outer;
        const QPointF point(16 + radius * std::cos(angle), 16 + radius * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Starts and ends at the lower tip. The curves mirror each other about x = 16 (2 with 30, 10 with
// 22, 13 with 19), so a control point moved on one side needs its partner moved too.
QPainterPath heart()
{
    QPainterPath path(QPointF(16, 28));
    path.cubicTo(2, 18, 2, 6, 10, 6);
    path.cubicTo(13, 6, 15, 8, 16, 11);
    path.cubicTo(17, 8, 19, 6, 22, 6);
    path.cubicTo(30, 6, 30, 18, 16, 28);
    return path;
}

using Drawing = std::function<void(QPainter &, int hue)>;

// Each drawing works on a 32 x 32 canvas; the painter scales it to the icon's size.
const QList<Drawing> &drawings()
{
    // The position in this list is the drawing's number: inserting or reordering entries changes
    // the picture a given kind yields, and a longer list changes where kinds wrap.
    static const QList<Drawing> all = {
        [](QPainter &p, int hue) { // a shiny ball
            QRadialGradient g(11, 10, 18);
            g.setColorAt(0, Qt::white);
            g.setColorAt(0.25, shade(hue, 160, 255));
            g.setColorAt(1, shade(hue, 255, 110));
            p.setBrush(g);
            p.drawEllipse(QRectF(2, 2, 28, 28));
        },
        [](QPainter &p, int hue) { // a rounded tile with a window in it
            QLinearGradient g(0, 2, 0, 30);
            g.setColorAt(0, shade(hue, 120, 255));
            g.setColorAt(1, shade(hue, 255, 140));
            p.setBrush(g);
            p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
            p.setBrush(shade(hue + 180, 200, 255));
            p.drawRect(QRectF(9, 9, 14, 14));
        },
        [](QPainter &p, int hue) { // a star
            QLinearGradient g(4, 4, 28, 28);
            g.setColorAt(0, shade(hue + 40, 200, 255));
            g.setColorAt(1, shade(hue, 255, 200));
            p.setBrush(g);
            p.setPen(QPen(shade(hue, 255, 90), 1.2));
            p.drawPath(star(5, 15, 6.5));
        },
        [](QPainter &p, int hue) { // a rainbow ring
            // The seventh stop lies 360 degrees on from the first and wraps to the same hue, so
            // the ring closes without a seam.
            QConicalGradient g(16, 16, hue);
            for (int stop = 0; stop <= 6; ++stop)
                g.setColorAt(stop / 6.0, shade(hue + stop * 60, 255, 255));
            p.setBrush(g);
            // A path fills by the odd-even rule unless told otherwise, so the inner circle becomes
            // a transparent hole.
            QPainterPath ring;
            ring.addEllipse(QRectF(2, 2, 28, 28));
            ring.addEllipse(QRectF(10, 10, 12, 12));
            p.drawPath(ring);
        },
        [](QPainter &p, int hue) { // a gem
            // The whole outline goes down first; the two lighter triangles then cover the upper
            // right and lower left quarters, leaving the others in the base colour.
            const QPolygonF outline({{16, 2}, {30, 16}, {16, 30}, {2, 16}});
            p.setBrush(shade(hue, 255, 170));
            p.drawPolygon(outline);
            p.setBrush(shade(hue, 110, 255));
            p.drawPolygon(QPolygonF({{16, 2}, {30, 16}, {16, 16}}));
            p.setBrush(shade(hue, 200, 230));
            p.drawPolygon(QPolygonF({{2, 16}, {16, 30}, {16, 16}}));
        },
        [](QPainter &p, int hue) { // a heart
            QRadialGradient g(12, 11, 20);
            g.setColorAt(0, shade(hue, 80, 255));
            g.setColorAt(1, shade(hue, 255, 190));
            p.setBrush(g);
            p.drawPath(heart());
        },
        [](QPainter &p, int hue) { // a warning sign
            p.setBrush(shade(hue, 230, 255));
            p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolygon(QPolygonF({{16, 3}, {30, 28}, {2, 28}}));
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(14.8, 11, 2.4, 9));
            p.drawEllipse(QRectF(14.6, 22, 2.8, 2.8));
        },
        [](QPainter &p, int hue) { // a chequered disc
            QPainterPath disc;
            disc.addEllipse(QRectF(2, 2, 28, 28));
            // The squares cover the full canvas and the clip trims them to the disc. It stays set
            // on the painter, so anything drawn later would be trimmed as well.
            p.setClipPath(disc);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    p.fillRect(QRectF(x * 4, y * 4, 4, 4),
                               (x + y) % 2 ? shade(hue, 255, 230) : shade(hue + 180, 60, 255));
        },
        [](QPainter &p, int hue) { // nested squares
            for (int i = 0; i < 5; ++i) {
                // Runs from the outside in, each square over the last: the first is 28 wide with
                // value 155, the fifth 4 wide with value 255 and saturation 135.
                p.setBrush(shade(hue + i * 25, 255 - i * 30, 255 - (4 - i) * 25));
                p.drawRect(QRectF(2 + i * 3, 2 + i * 3, 28 - i * 6, 28 - i * 6));
            }
        },
        [](QPainter &p, int hue) { // a sun
            p.setPen(QPen(shade(hue, 255, 255), 2.2, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 12; ++i) {
                const qreal angle = std::numbers::pi * i / 6;
                // Rays start at radius 10, clear of the disc of radius 8. Their round caps add
                // 1.1, ending at 15.6, just inside the canvas edge at 16.
                p.drawLine(QPointF(16 + 10 * std::cos(angle), 16 + 10 * std::sin(angle)),
                           QPointF(16 + 14.5 * std::cos(angle), 16 + 14.5 * std::sin(angle)));
            }
            p.setPen(Qt::NoPen);
            QRadialGradient g(14, 14, 9);
            g.setColorAt(0, shade(hue + 30, 120, 255));
            g.setColorAt(1, shade(hue, 255, 240));
            p.setBrush(g);
            p.drawEllipse(QRectF(8, 8, 16, 16));
        },
        [](QPainter &p, int hue) { // stripes in every colour
            QPainterPath shield;
            shield.addRoundedRect(QRectF(3, 2, 26, 28), 8, 8);
            p.setClipPath(shield);
            // Seven bands of 4 fill y = 2 to 30, the shield's exact height. The last hue offset is
            // 306, so the first colour does not come back.
            for (int i = 0; i < 7; ++i)
                p.fillRect(QRectF(0, 2 + i * 4, 32, 4), shade(hue + i * 51, 230, 255));
        },
        [](QPainter &p, int hue) { // a flower
            p.setBrush(shade(hue, 150, 255));
            for (int i = 0; i < 6; ++i) {
                const qreal angle = std::numbers::pi * i / 3;
                p.drawEllipse(QPointF(16 + 8 * std::cos(angle), 16 + 8 * std::sin(angle)), 6, 6);
            }
            p.setBrush(shade(hue + 50, 255, 255));
            p.drawEllipse(QPointF(16, 16), 5.5, 5.5);
        },
    };
    return all;
}

// A new QImage holds undefined pixels, so it must be filled before anything is painted.
QImage canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Must run before any drawing. Pen widths and font sizes scale along with the shapes: at size 48
// each unit is 1.5 pixels. Outlines are off unless a drawing sets its own pen.
void prepare(QPainter &painter, int size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.scale(size / 32.0, size / 32.0);
}

} // namespace

int count()
{
    return int(drawings().size());
}

// The kind must not be negative, because the remainder would be negative too and no valid index.
// With twelve drawings, kind 13 gives number 1, the rounded tile.
QImage motif(int kind, int hue, int size)
{
    QImage image = canvas(size);
    QPainter painter(&image);
    prepare(painter, size);
    drawings().at(kind % count())(painter, hue);
    return image;
}

QImage letter(QChar character, int hue, int size)
{
    QImage image = canvas(size);
    QPainter painter(&image);
    prepare(painter, size);
    QLinearGradient g(0, 2, 32, 30);
    g.setColorAt(0, shade(hue, 170, 255));
    g.setColorAt(1, shade(hue + 30, 255, 150));
    painter.setBrush(g);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 7, 7);
    QFont font(QStringLiteral("DejaVu Sans"));
    // In design units: the letter is 44 pixels high in a 64-pixel image.
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    // Set only after the tile is drawn, which would otherwise get a white outline.
    painter.setPen(Qt::white);
    painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QString(character));
    return image;
}

QImage onTile(const QImage &image)
{
    QImage tile(image.size(), QImage::Format_ARGB32);
    tile.fill(QColor(0xe8, 0xe4, 0xd8));
    // Soft edges blend into the tile colour here, leaving every pixel opaque. The temporary
    // painter ends with this statement, before the tile is returned.
    QPainter(&tile).drawImage(0, 0, image);
    return tile;
}

// Colours come from the palette conversion but transparency from the untouched source, cut at
// half: alpha 127 becomes fully transparent, 128 fully opaque.
QImage reduced(const QImage &image, const QList<QRgb> &palette)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage result = palette.isEmpty() ? source
                                      : source.convertToFormat(QImage::Format_Indexed8, palette)
                                            .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        const auto *alpha = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *pixel = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            pixel[x] = qAlpha(alpha[x]) < 128 ? qRgba(0, 0, 0, 0) : (pixel[x] | 0xff000000);
    }
    return result;
}

QList<QRgb> monochromePalette()
{
    return {qRgb(0, 0, 0), qRgb(0xff, 0xff, 0xff)};
}

// The cube gives 6 x 6 x 6 = 216 colours in steps of 51 and the greys add 40, exactly 256 in all.
QList<QRgb> palette256()
{
    QList<QRgb> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.append(qRgb(r * 51, g * 51, b * 51));
    // Starts at 1 because the cube already holds black; the greys run from 6 to 240.
    for (int grey = 1; grey <= 40; ++grey)
        palette.append(qRgb(grey * 6, grey * 6, grey * 6));
    return palette;
}

} // namespace Motifs
