#pragma once

#include "toolkit/workerthread.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class HandoverDecision;
class QPrinter;
class QWidget;
class Toolkit;

// What became of one sheet.
enum class SheetResult
{
    Printed,    // the printing system has taken it
    NoPrinter,  // the system knows no printer: nothing was drawn
    NotPrinted, // not drawn, refused, lost on the way or not handed over in time
};

// Where a sheet goes, and how: a printer with an output file prints into that file, as Qt's own
// printers do; any other one is a destination of the print system. Called off the windows'
// thread; it hands the sheet over only once `decision` lets it claim the handover.
using SheetSubmission = std::function<bool(const QPrinter &printer, const QString &title,
                                           const QByteArray &sheet, HandoverDecision &decision)>;
bool submitSheet(const QPrinter &printer, const QString &title, const QByteArray &sheet,
                 HandoverDecision &decision);

// Prints one sheet at a time on the toolkit's default printer, carrying a picture of a window's
// client area, one twip on screen to one twip on paper. The printer is looked up and the sheet
// handed over on a thread of the printer's own, the sheet drawn on the window's thread between
// the two, so the window paints all along. A sheet not handed over within `patience` of print()
// counts as not printed, and then it never prints. It tells the user nothing: the command that
// printed decides what to say.
class SheetPrinter : public QObject
{
public:
    static constexpr std::chrono::milliseconds Patience{14'000};
    using Done = std::function<void(SheetResult)>;

    explicit SheetPrinter(Toolkit &toolkit, QObject *parent = nullptr);
    SheetPrinter(Toolkit &toolkit, std::chrono::milliseconds patience, SheetSubmission submit,
                 QObject *parent = nullptr);
    ~SheetPrinter() override;

    // Prints the client area as it is when its printer has been found; `done` is told what
    // became of the sheet, on this object's thread, unless the sheet is dropped first.
    void print(QWidget &clientArea, Done done);
    bool isPrinting() const { return bool(m_done); }
    // Forgets the sheet in hand: it is given up unless handed over already, and `done` is not
    // called.
    void drop();

private:
    void draw(QWidget &clientArea, std::shared_ptr<QPrinter> printer);
    void timeIsUp();
    void finish(SheetResult result);

    Toolkit &m_toolkit;
    std::chrono::milliseconds m_patience;
    SheetSubmission m_submit;
    WorkerThread m_sender{WorkerThread::Ending::LeaveWorkInHand};
    QTimer m_deadlineTimer;
    QDeadlineTimer m_deadline;
    std::shared_ptr<HandoverDecision> m_decision;
    Done m_done;
    int m_sheet = 0; // counts the sheets, so that what comes of one dropped is dropped too
};
