#include "printing/printing.h"

#include "toolkit/browserstate.h"
#include "toolkit/toolkit.h"

#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QWidget>

namespace {

const QString PrintTitle = QStringLiteral("Print");

// Qt's device-independent pixels are 1/96 inch on every screen: at this many pixels per inch on
// paper, one twip of the window is one twip of the sheet.
constexpr qreal WidgetPixelsPerInch = 96.0;

void tellUser(Toolkit &toolkit, const QString &text)
{
    toolkit.messageBox(text, Toolkit::ExclamationStyle, PrintTitle);
}

// Icons are small pixel art: every pixel is kept as it is, without lossy compression, and is
// enlarged by the printer without smoothing.
void keepPixelsExact(QPainter &painter)
{
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Records the client area as it is now, drawn from its own content rather than copied from the
// screen, so a window covering it never shows; render() leaves hidden controls out.
// Rendering straight onto a printer would go through one bitmap at the printer's resolution (some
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
    keepPixelsExact(painter); // the replay leaves the lossless hint as the printer's painter has it
    // A recording replays itself scaled from its own resolution, the screens' logical one, to the
    // printer's; what is left is the step from the window's 96 pixels an inch to its own.
    painter.scale(picture.logicalDpiX() / WidgetPixelsPerInch,
                  picture.logicalDpiY() / WidgetPixelsPerInch);
    painter.drawPicture(0, 0, picture);
}

} // namespace

bool PrintWindowImage(Toolkit &toolkit, QWidget &clientArea)
{
    const std::unique_ptr<QPrinter> printer = toolkit.defaultPrinter();
    if (!printer) {
        tellUser(toolkit, QStringLiteral("No printer is set up. Set up a printer and try again."));
        return false;
    }
    // A painter's origin is the top-left corner of the printable area.
    QPainter painter;
    bool printed = painter.begin(printer.get());
    if (printed) {
        drawClientArea(painter, clientArea);
        printed = painter.end() && printer->printerState() != QPrinter::Error;
    }
    if (!printed)
        tellUser(toolkit,
                 QStringLiteral("The page could not be printed. Check the printer and try again."));
    return printed;
}

void PrintPage(Toolkit &toolkit, QWidget &clientArea)
{
    PrintWindowImage(toolkit, clientArea);
}

void PrintAll(Toolkit &toolkit, QWidget &clientArea, BrowserState &state,
              const std::function<void(int)> &displayPage)
{
    state.CurrentPage = 0;
    state.PageCount = BrowserState::pageCountFor(state.IconCount);
    const int pageCount = state.PageCount;
    for (int page = 1; page <= pageCount; ++page) {
        state.CurrentPage += 1;
        displayPage(state.CurrentPage);
        // A printer that failed one sheet would fail the next one too: one message is enough.
        if (!PrintWindowImage(toolkit, clientArea))
            return;
    }
}
