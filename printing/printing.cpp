#include "printing/printing.h"

#include "printing/cupsjob.h"
#include "printing/sheetdrawing.h"
#include "toolkit/toolkit.h"

#include <QFile>
#include <QPrinter>
#include <QWidget>

namespace {

void tellUser(Toolkit &toolkit, const QString &text)
{
    toolkit.messageBox(text, MessageStyle::Exclamation, QStringLiteral("Print"));
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

// A printer with an output file prints into that file, as Qt's own printers do; any other one is
// a destination of the print system.
bool handOver(const QPrinter &printer, const QString &title, const QByteArray &sheet)
{
    if (!printer.outputFileName().isEmpty())
        return writeFile(printer.outputFileName(), sheet);
    return submitToCups(printer.printerName(), title, sheet, printer.pageLayout());
}

} // namespace

bool PrintWindowImage(Toolkit &toolkit, QWidget &clientArea)
{
    const std::unique_ptr<QPrinter> printer = toolkit.defaultPrinter();
    if (!printer) {
        tellUser(toolkit, QStringLiteral("No printer is set up. Set up a printer and try again."));
        return false;
    }
    const QByteArray sheet = drawSheet(clientArea, printer->pageLayout(), printer->resolution());
    if (sheet.isEmpty() || !handOver(*printer, clientArea.window()->windowTitle(), sheet)) {
        tellUser(toolkit,
                 QStringLiteral("The page could not be printed. Check the printer and try again."));
        return false;
    }
    return true;
}
