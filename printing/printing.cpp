#include "printing/printing.h"

#include "printing/cupsjob.h"
#include "printing/sheetdrawing.h"
#include "toolkit/toolkit.h"
#include "toolkit/workerthread.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

// How long a sheet waits for the print system, from looking up its printer to the answer to its
// submission, before it counts as not printed; the window paints meanwhile.
constexpr std::chrono::seconds SheetPatience(14);

std::chrono::milliseconds timeLeft(SubmissionDeadline deadline)
{
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - SubmissionDeadline::clock::now()));
}

// Looking up the printer asks the print system too, which may never answer: nothing when it
// has not within the time left. The toolkit lives as long as the program, so a lookup given up
// may go on using it.
std::optional<std::shared_ptr<QPrinter>> lookUpPrinter(Toolkit &toolkit,
                                                       SubmissionDeadline deadline)
{
    WorkerThread lookup;
    return lookup.callWithin(timeLeft(deadline), [&toolkit] {
        return std::shared_ptr<QPrinter>(toolkit.defaultPrinter());
    });
}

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
bool handOver(const QPrinter &printer, const QString &title, const QByteArray &sheet,
              SubmissionDeadline deadline)
{
    WorkerThread sender;
    return sender
        .callWithin(timeLeft(deadline),
                    [destination = SheetDestination(printer), title, sheet, deadline] {
                        return destination.handOver(title, sheet, deadline);
                    })
        .value_or(false);
}

bool printSheet(const QPrinter &printer, QWidget &clientArea, SubmissionDeadline deadline)
{
    const QByteArray sheet = drawSheet(clientArea, printer.pageLayout(), printer.resolution());
    return !sheet.isEmpty() &&
           handOver(printer, clientArea.window()->windowTitle(), sheet, deadline);
}

} // namespace

SheetResult PrintWindowImage(Toolkit &toolkit, QWidget &clientArea)
{
    const SubmissionDeadline deadline = SubmissionDeadline::clock::now() + SheetPatience;
    const std::optional<std::shared_ptr<QPrinter>> printer = lookUpPrinter(toolkit, deadline);
    if (printer && !*printer)
        return SheetResult::NoPrinter;
    if (!printer || !printSheet(**printer, clientArea, deadline))
        return SheetResult::NotPrinted;
    return SheetResult::Printed;
}
