#include "tests/printing/cupsscheduler.h"
#include "tests/printing/pdfsheets.h"
#include "tests/printing/printmessages.h"
#include "tests/printing/runningbrowser.h"
#include "toolkit/qttoolkit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPrinter>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <sys/types.h>

// Printing through a real CUPS scheduler of the test's own, on the program's own way to the
// default printer. The printing itself runs in a child process: the print system is looked up
// once per process, and the child is given the scheduler as CUPS_SERVER before it starts.

namespace {

const char *const ClientFlag = "--print-client";
const QString QueueName = QStringLiteral("trovella-test");

// Each sheet asks the program's own toolkit for the default printer.
void expectSystemPrinter(ScriptedToolkit &toolkit)
{
    toolkit.expectPrinter([] { return lookUpDefaultPrinter(); });
}

// Whether the scheduler has a default destination.
enum class SchedulerDefault
{
    TestQueue,
    None
};

// Where the test queue writes its sheets.
QString printedFile(const CupsScheduler &scheduler)
{
    return scheduler.folder() + QStringLiteral("/printed.pdf");
}

// Starts the scheduler with the test queue on it, writing to printedFile(); on failure `error`
// says why.
bool startWithTestQueue(CupsScheduler &scheduler, QString &error,
                        SchedulerDefault schedulerDefault = SchedulerDefault::TestQueue)
{
    return scheduler.start(error) &&
           scheduler.addHeldPdfQueue(QueueName, printedFile(scheduler), error) &&
           (schedulerDefault == SchedulerDefault::None || scheduler.makeDefault(QueueName, error));
}

// The first pixel of `colour`, scanning rows from the top.
QPoint find(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        const int x = PdfSheets::firstColumnOf(image, y, colour);
        if (x >= 0)
            return {x, y};
    }
    return {-1, -1};
}

} // namespace

// What the child process does, on the print system it was given.
class PrintClient : public QObject
{
    Q_OBJECT

private slots:
    void printAllOfTwoPages();
    void printPage();
    void printAllRefused();
    void printPageToAVanishedQueue();
    void printPageToAStoppedScheduler_data();
    void printPageToAStoppedScheduler();
    void noPrinter();
};

void PrintClient::printAllOfTwoPages()
{
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 57))
        return;
    expectSystemPrinter(browser.toolkit);
    expectSystemPrinter(browser.toolkit);

    browser.choose("MNUPrtAll");

    QCOMPARE(browser.window.state().CurrentPage, 2);
}

void PrintClient::printPage()
{
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 57))
        return;
    expectSystemPrinter(browser.toolkit);

    browser.choose("MNUPrtPg");
}

void PrintClient::printAllRefused()
{
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 113))
        return;
    expectSystemPrinter(browser.toolkit);
    browser.toolkit.expectMessage(PrintMessages::FailedSheet, MessageStyle::Exclamation,
                                  PrintMessages::Title);

    browser.choose("MNUPrtAll");

    // The first sheet is refused: Print All stops on page 1 of 3, asking for no second printer.
    QCOMPARE(browser.window.state().CurrentPage, 1);
    QCOMPARE(browser.pageLine().text(), pageLineText(1, 3));
}

void PrintClient::printPageToAVanishedQueue()
{
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 57))
        return;
    // The queue goes once the window has its printer, before the sheet reaches it.
    browser.toolkit.expectPrinter([] {
        std::unique_ptr<QPrinter> printer = lookUpDefaultPrinter();
        QString error;
        if (!CupsScheduler::deleteQueue(qEnvironmentVariable("CUPS_SERVER"), QueueName, error))
            qWarning().noquote() << "cannot delete the queue:" << error;
        return printer;
    });
    browser.toolkit.expectMessage(PrintMessages::FailedSheet, MessageStyle::Exclamation,
                                  PrintMessages::Title);

    browser.choose("MNUPrtPg");
}

namespace {
void stopScheduler()
{
    if (kill(pid_t(qEnvironmentVariableIntValue("TROVELLA_TEST_CUPSD")), SIGSTOP) != 0)
        qWarning("cannot stop the scheduler");
}
} // namespace

void PrintClient::printPageToAStoppedScheduler_data()
{
    QTest::addColumn<bool>("beforeTheLookup");
    // In this order: the scheduler is never started again.
    QTest::newRow("stopped once the window has its printer") << false;
    QTest::newRow("stopped before the printer is looked up") << true;
}

void PrintClient::printPageToAStoppedScheduler()
{
    QFETCH(bool, beforeTheLookup);
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 57))
        return;
    // A stopped scheduler takes the connection and never answers: the lookup of the printer, or
    // the sheet's submission, waits.
    if (beforeTheLookup)
        stopScheduler();
    browser.toolkit.expectPrinter([beforeTheLookup] {
        std::unique_ptr<QPrinter> printer = lookUpDefaultPrinter();
        if (!beforeTheLookup)
            stopScheduler();
        return printer;
    });
    QElapsedTimer waiting;
    qint64 told = 0;
    browser.toolkit.expectMessage(PrintMessages::FailedSheet, MessageStyle::Exclamation,
                                  PrintMessages::Title, [&] { told = waiting.elapsed(); });
    // The window handles its events while the sheet waits for an answer.
    qint64 longestPause = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, this,
            [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
    ticks.start(20);
    waiting.start();
    sinceTick.start();

    browser.choose("MNUPrtPg");

    QVERIFY2(told > 0 && told <= 15000, qPrintable(QString::number(told)));
    QVERIFY2(longestPause < 1000, qPrintable(QString::number(longestPause)));
}

void PrintClient::noPrinter()
{
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 113))
        return;
    browser.choose("MNUNxtPg");
    const QString pageTwo = browser.pageLine().text();

    expectSystemPrinter(browser.toolkit);
    browser.toolkit.expectMessage(PrintMessages::NoPrinter, MessageStyle::Exclamation,
                                  PrintMessages::Title);
    browser.choose("MNUPrtPg");
    QCOMPARE(browser.window.state().CurrentPage, 2);
    QCOMPARE(browser.pageLine().text(), pageTwo);

    // Print All has shown page 1 when it finds no printer for it, and stops there.
    expectSystemPrinter(browser.toolkit);
    browser.toolkit.expectMessage(PrintMessages::NoPrinter, MessageStyle::Exclamation,
                                  PrintMessages::Title);
    browser.choose("MNUPrtAll");
    QCOMPARE(browser.window.state().CurrentPage, 1);
    QCOMPARE(browser.window.state().PageCount, 3);
    QCOMPARE(browser.pageLine().text(), pageLineText(1, 3));
}

class TestCupsPrinting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void printAllPrintsASheetAPage();
    void refusedSheetIsToldUntilTheQueueAcceptsAgain();
    void pausedQueueTakesTheSheet();
    void sheetGoesToTheUsersDefault();
    void queueGoneBeforeTheSheetIsTold();
    void firstQueueServesWithoutADefault();
    void schedulerWithoutPrinters();
    void stoppedSchedulerIsToldWithinItsTime();
    void noScheduler();

private:
    // Runs one of the client's tests with `server` as the print system, and `scheduler` (its
    // process id) as the scheduler the client may stop.
    void runClient(const char *test, const QString &server, qint64 scheduler = 0);

    QTemporaryDir m_home;
};

void TestCupsPrinting::init()
{
    if (CupsScheduler::program().isEmpty())
        QSKIP("cupsd is not installed (Debian package cups-daemon): nothing to print through");
    QDir(m_home.filePath(QStringLiteral(".cups"))).removeRecursively();
}

void TestCupsPrinting::runClient(const char *test, const QString &server, qint64 scheduler)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), server);
    environment.insert(QStringLiteral("TROVELLA_TEST_CUPSD"), QString::number(scheduler));
    // Nothing of the user's own printer choices: no lpoptions file, no PRINTER variables.
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.remove(QStringLiteral("PRINTER"));
    environment.remove(QStringLiteral("LPDEST"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(ClientFlag), QLatin1String(test)});
    const bool finished = child.waitForFinished(90000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
}

void TestCupsPrinting::printAllPrintsASheetAPage()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(startWithTestQueue(scheduler, error), qPrintable(error));
    const QString output = printedFile(scheduler);

    runClient("printAllOfTwoPages", scheduler.socket());

    const std::optional<QStringList> jobs = scheduler.pendingJobs(error);
    QVERIFY2(jobs.has_value(), qPrintable(error));
    QCOMPARE(jobs->size(), 2);
    QTemporaryDir sheets;
    for (int page = 1; page <= 2; ++page) {
        QVERIFY2(scheduler.release(jobs->at(page - 1), error), qPrintable(error));
        const QString sheet = sheets.filePath(QStringLiteral("sheet-%1.pdf").arg(page));
        QVERIFY(QFile::copy(output, sheet));
        QCOMPARE(PdfSheets::sheetCount(sheet), 1);
        QVERIFY(PdfSheets::text(sheet).contains(pageLineText(page, 2)));

        // The page's first file in cell 0, wherever the printer's margins put it; cell 1 beside
        // it a cell's pitch to the right, holding the next file on page 1 and nothing on page 2.
        const QImage corner = PdfSheets::render(sheet, 1, QRect(0, 0, 2880, 2160));
        const QPoint cell0 = find(corner, IconFolder::iconColour(56 * (page - 1)).rgb());
        QVERIFY(cell0.x() >= 0);
        const QImage row = PdfSheets::render(sheet, 1, QRect(0, cell0.y() + 240, 12000, 1));
        const int cell1 = PdfSheets::firstColumnOf(row, 0, IconFolder::iconColour(1).rgb());
        if (page == 1)
            QVERIFY2(qAbs(cell1 - cell0.x() - 1440) <= 2,
                     qPrintable(QString::number(cell1 - cell0.x())));
        else
            QCOMPARE(cell1, -1);
    }
    const std::optional<QStringList> remaining = scheduler.pendingJobs(error);
    QVERIFY2(remaining.has_value(), qPrintable(error));
    QVERIFY(remaining->isEmpty());
}

void TestCupsPrinting::refusedSheetIsToldUntilTheQueueAcceptsAgain()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(startWithTestQueue(scheduler, error), qPrintable(error));
    const QString output = printedFile(scheduler);
    QVERIFY2(scheduler.setAccepting(QueueName, false, error), qPrintable(error));

    runClient("printAllRefused", scheduler.socket());
    const std::optional<QStringList> refused = scheduler.pendingJobs(error);
    QVERIFY2(refused.has_value(), qPrintable(error));
    QVERIFY(refused->isEmpty());

    QVERIFY2(scheduler.setAccepting(QueueName, true, error), qPrintable(error));
    runClient("printPage", scheduler.socket());
    const std::optional<QStringList> jobs = scheduler.pendingJobs(error);
    QVERIFY2(jobs.has_value(), qPrintable(error));
    QCOMPARE(jobs->size(), 1);
    QVERIFY2(scheduler.release(jobs->constFirst(), error), qPrintable(error));
    QCOMPARE(PdfSheets::sheetCount(output), 1);
    QVERIFY(PdfSheets::text(output).contains(pageLineText(1, 2)));
}

void TestCupsPrinting::pausedQueueTakesTheSheet()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(startWithTestQueue(scheduler, error), qPrintable(error));
    const QString output = printedFile(scheduler);
    QVERIFY2(scheduler.pause(QueueName, error), qPrintable(error));

    // The sheet waits in the queue for the printer: handed over, so no message.
    runClient("printPage", scheduler.socket());

    const std::optional<QStringList> jobs = scheduler.pendingJobs(error);
    QVERIFY2(jobs.has_value(), qPrintable(error));
    QCOMPARE(jobs->size(), 1);
}

void TestCupsPrinting::sheetGoesToTheUsersDefault()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(startWithTestQueue(scheduler, error), qPrintable(error));
    // The test queue is the scheduler's default; the user's lpoptions name another one.
    const QString chosen = QStringLiteral("trovella-chosen");
    QVERIFY2(scheduler.addHeldPdfQueue(chosen, scheduler.folder() + QStringLiteral("/chosen.pdf"),
                                       error),
             qPrintable(error));
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral(".cups")));
    QFile lpoptions(m_home.filePath(QStringLiteral(".cups/lpoptions")));
    QVERIFY(lpoptions.open(QIODevice::WriteOnly));
    QVERIFY(lpoptions.write("Default " + chosen.toUtf8() + '\n') > 0);
    lpoptions.close();

    runClient("printPage", scheduler.socket());

    const std::optional<QStringList> jobs = scheduler.pendingJobs(error);
    QVERIFY2(jobs.has_value(), qPrintable(error));
    QCOMPARE(jobs->size(), 1);
    QVERIFY2(jobs->constFirst().startsWith(chosen + QLatin1Char('-')),
             qPrintable(jobs->constFirst()));
}

void TestCupsPrinting::queueGoneBeforeTheSheetIsTold()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(startWithTestQueue(scheduler, error), qPrintable(error));

    runClient("printPageToAVanishedQueue", scheduler.socket());

    const std::optional<QStringList> jobs = scheduler.pendingJobs(error);
    QVERIFY2(jobs.has_value(), qPrintable(error));
    QVERIFY(jobs->isEmpty());
}

void TestCupsPrinting::firstQueueServesWithoutADefault()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(startWithTestQueue(scheduler, error, SchedulerDefault::None), qPrintable(error));

    // A printer is set up, so the sheet goes to it rather than to a "no printer" message.
    runClient("printPage", scheduler.socket());

    const std::optional<QStringList> jobs = scheduler.pendingJobs(error);
    QVERIFY2(jobs.has_value(), qPrintable(error));
    QCOMPARE(jobs->size(), 1);
    QVERIFY2(jobs->constFirst().startsWith(QueueName + QLatin1Char('-')),
             qPrintable(jobs->constFirst()));
}

void TestCupsPrinting::schedulerWithoutPrinters()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(scheduler.start(error), qPrintable(error));

    runClient("noPrinter", scheduler.socket());

    const std::optional<QStringList> jobs = scheduler.pendingJobs(error);
    QVERIFY2(jobs.has_value(), qPrintable(error));
    QVERIFY(jobs->isEmpty());
}

void TestCupsPrinting::stoppedSchedulerIsToldWithinItsTime()
{
    CupsScheduler scheduler;
    QString error;
    QVERIFY2(startWithTestQueue(scheduler, error), qPrintable(error));
    // Going on lets the scheduler be stopped as ever at the end, and answer what it was sent.
    const auto goOn = qScopeGuard([&] { kill(pid_t(scheduler.processId()), SIGCONT); });

    runClient("printPageToAStoppedScheduler", scheduler.socket(), scheduler.processId());
}

void TestCupsPrinting::noScheduler()
{
    runClient("noPrinter", m_home.filePath(QStringLiteral("no-scheduler.sock")));
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], ClientFlag) == 0) {
        PrintClient client;
        argv[1] = argv[0];
        return QTest::qExec(&client, argc - 1, argv + 1);
    }
    TestCupsPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cupsprinting.moc"
