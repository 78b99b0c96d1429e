#include "printing/sheetdrawing.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QWidget>

namespace {

// Qt's device-independent pixels are 1/96 inch on every screen: at this many pixels per inch on
// paper, one twip of the window is one twip of the sheet.
constexpr qreal WidgetPixelsPerInch = 96.0;

// Icons are small pixel art: every pixel is kept as it is, without lossy compression, and is
// enlarged by the printer without smoothing.
void keepPixelsExact(QPainter &painter)
{
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Records the client area as it is now, drawn from its own content rather than copied from the
// screen, so a window covering it never shows; render() leaves hidden controls out.
// Rendering straight onto the sheet would go through one bitmap at the printer's resolution (some
// hundred megabytes at 1200 dpi, with the text turned into pixels). Onto a recording at full
// opacity render() takes no bitmap at all, on any screen scale: each widget's own drawing is kept,
// text as text and every picture with its own pixels and device pixel ratio.
QPicture record(QWidget &clientArea)
{
    QPicture picture;
    QPainter painter(&picture);
    // The widgets' painters start from these hints, and the replay repeats their smoothing.
    keepPixelsExact(painter);
    clientArea.render(&painter, QPoint(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return picture;
}

void drawClientArea(QPainter &painter, QWidget &clientArea)
{
    const QPicture picture = record(clientArea);
    keepPixelsExact(painter); // the replay leaves the lossless hint as the sheet's painter has it
    // A recording replays itself scaled from its own resolution, the screens' logical one, to the
    // sheet's; what is left is the step from the window's 96 pixels an inch to its own.
    painter.scale(picture.logicalDpiX() / WidgetPixelsPerInch,
                  picture.logicalDpiY() / WidgetPixelsPerInch);
    painter.drawPicture(0, 0, picture);
}

} // namespace

QByteArray drawSheet(QWidget &clientArea, const QPageLayout &layout, int resolution)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        writer.setTitle(clientArea.window()->windowTitle());
        // A painter's origin is the top-left corner of the printable area.
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        drawClientArea(painter, clientArea);
        if (!painter.end())
            return {};
    }
    return pdf;
}
