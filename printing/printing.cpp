#include "printing/printing.h"

#include "printing/cupsjob.h"
#include "printing/handover.h"
#include "printing/sheetdrawing.h"
#include "toolkit/toolkit.h"

#include <QFile>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include <new>
#include <optional>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

// What the lookup found: a printer, none at all (null), or nothing it could tell, when it failed
// (running out of memory, say).
using FoundPrinter = std::optional<std::shared_ptr<QPrinter>>;

FoundPrinter lookupFailed(std::exception_ptr)
{
    return std::nullopt;
}

} // namespace

bool submitSheet(const QPrinter &printer, const QString &title, const QByteArray &sheet,
                 HandoverDecision &decision)
{
    if (!printer.outputFileName().isEmpty())
        return decision.claimHandover() && writeFile(printer.outputFileName(), sheet);
    return submitToCups(printer.printerName(), title, sheet, printer.pageLayout(), decision);
}

SheetPrinter::SheetPrinter(Toolkit &toolkit, QObject *parent)
    : SheetPrinter(toolkit, Patience, submitSheet, parent)
{
}

SheetPrinter::SheetPrinter(Toolkit &toolkit, std::chrono::milliseconds patience,
                           SheetSubmission submit, QObject *parent)
    : QObject(parent)
    , m_toolkit(toolkit)
    , m_patience(patience)
    , m_submit(std::move(submit))
{
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &SheetPrinter::timeIsUp);
}

SheetPrinter::~SheetPrinter()
{
    drop();
}

void SheetPrinter::print(QWidget &clientArea, Done done)
{
    drop();
    // The window's side alone keeps the time: the sending side only asks the decision.
    m_deadline = QDeadlineTimer(m_patience, Qt::PreciseTimer);
    m_deadlineTimer.start(m_patience);
    m_decision = std::make_shared<HandoverDecision>();
    m_done = std::move(done);
    const int sheet = ++m_sheet;
    m_sender.run(
        [lookUp = m_toolkit.printerLookup()]() -> FoundPrinter {
            return lookUp ? std::shared_ptr<QPrinter>(lookUp()) : nullptr;
        },
        lookupFailed,
        [this, sheet, area = QPointer<QWidget>(&clientArea)](FoundPrinter printer) {
            if (sheet != m_sheet || !m_done)
                return;
            if (printer && !*printer)
                finish(SheetResult::NoPrinter);
            else if (!printer || !area)
                finish(SheetResult::NotPrinted);
            else
                draw(*area, std::move(*printer));
        });
}

void SheetPrinter::draw(QWidget &clientArea, std::shared_ptr<QPrinter> printer)
{
    QByteArray sheet;
    try {
        sheet = drawSheet(clientArea, printer->pageLayout(), printer->resolution());
    } catch (const std::bad_alloc &) {
        sheet.clear();
    }
    if (sheet.isEmpty()) {
        finish(SheetResult::NotPrinted);
        return;
    }
    // The submission owns what it sends: it may outlive the window and this object.
    m_sender.run([submit = m_submit, printer = std::move(printer),
                  title = clientArea.window()->windowTitle(), sheet = std::move(sheet),
                  decision = m_decision] { return submit(*printer, title, sheet, *decision); },
                 [](std::exception_ptr) { return false; },
                 [this, sheetNumber = m_sheet](bool handedOver) {
                     if (sheetNumber == m_sheet && m_done)
                         finish(handedOver ? SheetResult::Printed : SheetResult::NotPrinted);
                 });
}

void SheetPrinter::timeIsUp()
{
    // A timer may end a little before its time; the deadline's own clock has the last word.
    if (!m_deadline.hasExpired()) {
        const qint64 left = m_deadline.remainingTimeNSecs();
        m_deadlineTimer.start(std::chrono::milliseconds((left + 999'999) / 1'000'000));
        return;
    }
    // A sheet being handed over is reported as the print system answers.
    if (m_done && m_decision->giveUp())
        finish(SheetResult::NotPrinted);
}

void SheetPrinter::finish(SheetResult result)
{
    m_deadlineTimer.stop();
    const Done done = std::exchange(m_done, nullptr);
    done(result);
}

void SheetPrinter::drop()
{
    if (!m_done)
        return;
    m_deadlineTimer.stop();
    m_decision->giveUp();
    m_done = nullptr;
    ++m_sheet;
}
