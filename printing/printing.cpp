#include "printing/printing.h"

#include "toolkit/browserstate.h"
#include "toolkit/toolkit.h"

#include <QPainter>
#include <QPrinter>
#include <QWidget>

namespace {

const QString PrintTitle = QStringLiteral("Print");

// Qt's device-independent pixels are 1/96 inch on every screen: the window is drawn at this many
// pixels per inch, so scaling by the printer's resolution over it keeps twips as twips.
constexpr qreal WidgetPixelsPerInch = 96.0;

void tellUser(Toolkit &toolkit, const QString &text)
{
    toolkit.messageBox(text, Toolkit::ExclamationStyle, PrintTitle);
}

// Draws the client area as it is now, from its own content rather than from the screen, so a
// window that covers it never shows; render() leaves hidden children out by itself.
void drawClientArea(QPainter &painter, const QPrinter &printer, QWidget &clientArea)
{
    // Icons are small pixel art: keep every pixel as it is, sharp and without lossy compression.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal scale = printer.resolution() / WidgetPixelsPerInch;
    painter.scale(scale, scale);
    clientArea.render(&painter, QPoint(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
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
        drawClientArea(painter, *printer, clientArea);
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
