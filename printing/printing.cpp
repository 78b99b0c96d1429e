#include "printing/printing.h"

#include "printing/cupsjob.h"
#include "printing/sheetdrawing.h"
#include "toolkit/toolkit.h"
#include "toolkit/workerthread.h"

#include <QFile>
#include <QPageLayout>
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

// How long a sheet waits for the print system's answer before the user is told it was not
// printed; the window paints meanwhile.
constexpr std::chrono::seconds SubmissionPatience(14);

// Where a sheet goes: a printer with an output file prints into that file, as Qt's own printers
// do; any other one is a destination of the print system.
struct SheetDestination
{
    QString file;
    QString queue;
    QPageLayout layout;

    explicit SheetDestination(const QPrinter &printer)
        : file(printer.outputFileName())
        , queue(printer.printerName())
        , layout(printer.pageLayout())
    {
    }

    bool handOver(const QString &title, const QByteArray &sheet, SubmissionDeadline deadline) const
    {
        if (!file.isEmpty())
            return writeFile(file, sheet);
        return submitToCups(queue, title, sheet, layout, deadline);
    }
};

// The print system may take its time to answer, or never answer: the sheet is handed over away
// from the window, which goes on painting, and is given up at the deadline whatever libcups
// does. The submission owns what it sends, since it may outlive the command.
bool handOver(const QPrinter &printer, const QString &title, const QByteArray &sheet)
{
    const SubmissionDeadline deadline = SubmissionDeadline::clock::now() + SubmissionPatience;
    WorkerThread sender;
    return sender
        .callWithin(SubmissionPatience,
                    [destination = SheetDestination(printer), title, sheet, deadline] {
                        return destination.handOver(title, sheet, deadline);
                    })
        .value_or(false);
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
