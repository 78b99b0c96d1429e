/*
 * Checks the print commands by reading back the PDF files they leave. The first tests drive a
 * PrintCommands directly on a bare widget, with a callback that stands for showing a page; the
 * later ones start the whole browser and choose its menu items. In both, the scripted toolkit is
 * told beforehand which printers and messages to expect, so these calls come before the command,
 * in the order the sheets come out. A sheet goes to a PDF file of its own, which is then rendered
 * at a pixel per twip, so that design positions can be compared with pixels once the margin is
 * added.
 */
#include "frmicon/printcommands.h"

#include "frmicon/browserstate.h"
#include "tests/printing/pdfsheets.h"
#include "tests/printing/printmessages.h"
#include "tests/printing/runningbrowser.h"
#include "tests/support/gatedsource.h"
#include "toolkit/twips.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using PdfSheets::onPaper;
using PdfSheets::pdfPrinter;

namespace {

// Pages of a stand-in window, shown at once: it has no files to read.
PrintCommands::ShowPage shownAtOnce(std::function<void(int page)> show)
{
    // The page is changed first and reported second: a report made earlier could let the sheet be
    // painted with the previous page still in place.
    return [show = std::move(show)](int page, const std::function<void()> &shown) {
        show(page);
        shown();
    };
}

// Design positions in the client area, in twips.
QPoint cellTopLeft(int cell)
{
    // Cells run in rows of seven, 1440 twips apart across and 960 down. Cell 8 is the second of
    // the second row: 1440 + 1440 * 1 = 2880 and 720 + 960 * 1 = 1680.
    return {1440 + 1440 * (cell % 7), 720 + 960 * (cell / 7)};
}

QPoint cellCentre(int cell)
{
    // Half of an icon's 480 twips each way, so the point lies well inside the icon and rounding at
    // its edges does not matter. Cell 0 gives (1680, 960).
    return cellTopLeft(cell) + QPoint(240, 240);
}

// Left, top, width and height in twips. The folder line ends at 1320 + 5655 = 6975, short of the
// page line's start at 7080, so ink found in one part is not the other's.
constexpr QRect PageLine(7080, 120, 3615, 375);
constexpr QRect FolderLine(1320, 120, 5655, 375);

QRect nameRect(int cell)
{
    // The name starts 480 twips left of its icon and 600 below the icon's top, which leaves 120
    // under a 480-twip icon. Cell 0's name spans 960 to 2295 and cell 1's starts at 2400, so
    // neighbours do not overlap.
    return {960 + 1440 * (cell % 7), 1320 + 960 * (cell / 7), 1335, 255};
}

QRgb colourOnSheet(const QString &pdf, QPoint clientTwips)
{
    // Reads sheet 1, as the tests give a printed page a file of its own. The client point (300,
    // 300) is looked up at (1020, 1020) on the paper.
    return PdfSheets::colourAt(pdf, 1, onPaper(clientTwips));
}

QImage sheetPart(const QString &pdf, const QRect &clientTwips)
{
    // Moves the part by the margin, 720 twips each way, and keeps its size. Pixel (0, 0) of the
    // result is therefore the part's own top-left corner, not the paper's.
    return PdfSheets::render(pdf, 1, clientTwips.translated(onPaper({0, 0})));
}

// Whether anything but the background is drawn in the part.
bool hasInk(const QImage &part, QRgb background)
{
    // The tolerance of 40, against the usual 2, leaves faint differences out of account. An empty
    // image has no pixels to look at and so counts as having no ink.
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (!PdfSheets::sameColour(part.pixel(x, y), background, 40))
                return true;
    return false;
}

// A client area of the window's design size, empty but for one red block that a page can move
// to a column of its own, so that a sheet tells which page it carries.
struct MarkedArea
{
    static constexpr QRgb Red = 0xffff0000;

    QWidget area;
    // A child of the area, which deletes it. It has to be declared after the area, because members
    // are initialised in order of declaration and this one takes the area as its parent.
    QWidget *marker = new QWidget(&area);

    MarkedArea()
    {
        area.resize(twipsRect(0, 0, 10500, 7500).size());
        // The block starts in column 0, which no page uses: page 1 moves it to 1440. A sheet
        // printed before its page was shown would have the block at the wrong place.
        marker->setGeometry(twipsRect(0, 3600, 495, 495));
        QPalette palette = marker->palette();
        palette.setColor(QPalette::Window, Red);
        marker->setPalette(palette);
        // A plain child widget does not fill its own background unless told to; without this the
        // palette's red would not be painted.
        marker->setAutoFillBackground(true);
        area.show();
    }
};

} // namespace

// The print commands of the main window: on a stand-in with the page shown as the test says,
// then on the real window, printing to PDF sheets.
class TestPrintCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test takes a slot ending in _data as the table of the test with the same name, and runs
    // that test once for each row.
    void printAllSetsItsOwnPagesAndPrintsThemInOrder_data();
    void printAllSetsItsOwnPagesAndPrintsThemInOrder();
    void printAllStopsAtTheFirstFailedSheet();
    void sheetNotPrintedIsTold_data();
    void sheetNotPrintedIsTold();
    void printAllPrintsEveryPageInOrder_data();
    void printAllPrintsEveryPageInOrder();
    void sheetIsTwipForTwip();
    void printPageKeepsThePage();
    void printAllWithNothingLoadedPrintsNothing();
    void printPageWithNothingLoadedPrintsTheEmptyWindow();
    void invalidIconIsPrintedWithItsPlaceholder();
    void printAllShowsEveryPageAndDropsInput();

private:
    // Expects the next sheets, one PDF file each.
    QStringList expectSheets(ScriptedToolkit &toolkit, const QString &name, int count);
    // Left of the folder line, where the window shows only its background.
    QRgb background(const QString &pdf) { return colourOnSheet(pdf, {300, 300}); }

    // Shared by the tests of this class, so the file names carry a prefix per test, and the row's
    // file count where a test has several rows. The folder goes when the test object is destroyed.
    QTemporaryDir m_dir;
};

QStringList TestPrintCommands::expectSheets(ScriptedToolkit &toolkit, const QString &name,
                                            int count)
{
    // Sheet numbers start at 1 but the list at 0: sheet n of "all-57" is the file "all-57-n.pdf",
    // at index n - 1.
    QStringList sheets;
    for (int sheet = 1; sheet <= count; ++sheet) {
        const QString file = m_dir.filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(sheet));
        sheets.append(file);
        // The file name is captured by value because the printer is asked for later, when this
        // loop and its variables are gone.
        toolkit.expectPrinter([file] { return pdfPrinter(file); });
    }
    return sheets;
}

void TestPrintCommands::printAllSetsItsOwnPagesAndPrintsThemInOrder_data()
{
    // A page holds 56 files, seven across and eight down. The rows stand on both sides of that
    // limit: 56 files still fit on one page, the 57th opens a second and the 113th a third.
    QTest::addColumn<int>("iconCount");
    QTest::addColumn<int>("pages");
    QTest::newRow("nothing loaded") << 0 << 0;
    QTest::newRow("1 file") << 1 << 1;
    QTest::newRow("56 files") << 56 << 1;
    QTest::newRow("57 files") << 57 << 2;
    QTest::newRow("113 files") << 113 << 3;
}

void TestPrintCommands::printAllSetsItsOwnPagesAndPrintsThemInOrder()
{
    QFETCH(int, iconCount);
    QFETCH(int, pages);
    MarkedArea standIn;
    QWidget *marker = standIn.marker;
    QList<int> shown;
    // Records the page asked for and moves the block to the column of that number, so page 2 puts
    // it at 2880 twips. The list shows the order of the calls, the block shows what reached the
    // paper.
    const auto displayPage = [&](int page) {
        shown.append(page);
        marker->move(twipsRect(1440 * page, 3600, 0, 0).topLeft());
    };
    ScriptedToolkit toolkit;
    QStringList sheets;
    for (int page = 1; page <= pages; ++page) {
        sheets.append(m_dir.filePath(QStringLiteral("state-%1-%2.pdf").arg(iconCount).arg(page)));
        // The page number is captured by value, since the loop has moved on when the printer is
        // asked for. The list is captured by reference and read at that time, so it must outlive
        // the command.
        toolkit.expectPrinter([&, page] { return pdfPrinter(sheets.at(page - 1)); });
    }
    // Page count and current page as no load left them: Print All sets both itself.
    BrowserState state{QStringLiteral("/icons"), iconCount, 7, 5};

    PrintCommands commands(toolkit, standIn.area, state, shownAtOnce(displayPage), [] {});
    commands.printAll();
    // The command may go on after printAll() returns. This wait handles events until it has ended;
    // the state and the files can be checked only then.
    QTRY_VERIFY(!commands.isRunning());

    QList<int> inOrder;
    for (int page = 1; page <= pages; ++page)
        inOrder.append(page);
    QCOMPARE(shown, inOrder);
    // With nothing loaded both numbers must come down to 0, from the 5 and 7 they were given.
    QCOMPARE(state.CurrentPage, pages);
    QCOMPARE(state.PageCount, pages);
    QCOMPARE(state.IconCount, iconCount);
    for (int page = 1; page <= pages; ++page) {
        QCOMPARE(PdfSheets::sheetCount(sheets.at(page - 1)), 1);
        // A strip one twip high, 240 twips below the block's top and so through its middle. It
        // starts at the client area's left edge, so a column in it is a client position in twips.
        const QImage row = PdfSheets::render(sheets.at(page - 1), 1,
                                             QRect(onPaper({0, 3600 + 240}), QSize(7 * 1440, 1)));
        // Page 3's block is expected at 4320, give or take 2 for rounding. A sheet without the
        // block gives -1, which fails for any page.
        QVERIFY(qAbs(PdfSheets::firstColumnOf(row, 0, MarkedArea::Red) - 1440 * page) <= 2);
    }
}

void TestPrintCommands::printAllStopsAtTheFirstFailedSheet()
{
    MarkedArea standIn;
    QList<int> shown;
    ScriptedToolkit toolkit;
    const QString first = m_dir.filePath(QStringLiteral("stop-1.pdf"));
    toolkit.expectPrinter([&] { return pdfPrinter(first); });
    // The folder "gone" is not created, so this printer exists but cannot write its file. No third
    // printer is expected, although 150 files make three pages.
    toolkit.expectPrinter(
        [&] { return pdfPrinter(m_dir.filePath(QStringLiteral("gone/stop-2.pdf"))); });
    toolkit.expectMessage(PrintMessages::FailedSheet, MessageStyle::Exclamation,
                          PrintMessages::Title);
    BrowserState state{QStringLiteral("/icons"), 150, 3, 3};

    PrintCommands commands(toolkit, standIn.area, state,
                           shownAtOnce([&](int page) { shown.append(page); }), [] {});
    commands.printAll();
    QTRY_VERIFY(!commands.isRunning());

    // Page 2 was shown before its sheet failed, so it stays the current page; page 3 is not
    // reached.
    QCOMPARE(shown, QList<int>({1, 2}));
    QCOMPARE(state.CurrentPage, 2);
    QCOMPARE(state.PageCount, 3);
    QCOMPARE(PdfSheets::sheetCount(first), 1);
}

void TestPrintCommands::sheetNotPrintedIsTold_data()
{
    QTest::addColumn<bool>("all");     // Print All, else Print Page
    QTest::addColumn<bool>("printer"); // a printer that cannot take the sheet, else none at all
    QTest::addColumn<QString>("message");
    QTest::newRow("Print Page, no printer") << false << false << PrintMessages::NoPrinter;
    QTest::newRow("Print Page, sheet not taken") << false << true << PrintMessages::FailedSheet;
    QTest::newRow("Print All, no printer") << true << false << PrintMessages::NoPrinter;
    QTest::newRow("Print All, sheet not taken") << true << true << PrintMessages::FailedSheet;
}

// Either command tells the user once why the sheet was not printed; Print All then stops.
void TestPrintCommands::sheetNotPrintedIsTold()
{
    QFETCH(bool, all);
    QFETCH(bool, printer);
    QFETCH(QString, message);
    MarkedArea standIn;
    QList<int> shown;
    ScriptedToolkit toolkit;
    const QString sheet = m_dir.filePath(QStringLiteral("missing/told.pdf"));
    // The two failures differ here: a null pointer means there is no printer, while a printer for
    // a file in a folder that does not exist cannot take the sheet.
    toolkit.expectPrinter(
        [&]() -> std::unique_ptr<QPrinter> { return printer ? pdfPrinter(sheet) : nullptr; });
    toolkit.expectMessage(message, MessageStyle::Exclamation, PrintMessages::Title);
    BrowserState state{QStringLiteral("/icons"), 150, 3, 2};
    PrintCommands commands(toolkit, standIn.area, state,
                           shownAtOnce([&](int page) { shown.append(page); }), [] {});

    if (all)
        commands.printAll();
    else
        commands.printPage();
    QTRY_VERIFY(!commands.isRunning());

    // Print Page prints what is already shown, so it asks for no page and stays on page 2. Print
    // All has gone to page 1 by the time its first sheet fails.
    QCOMPARE(shown, all ? QList<int>{1} : QList<int>{});
    QCOMPARE(state.CurrentPage, all ? 1 : 2);
    QVERIFY(!QFile::exists(sheet));
}

void TestPrintCommands::printAllPrintsEveryPageInOrder_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<int>("pages");
    QTest::newRow("56 files") << 56 << 1 << 1;
    QTest::newRow("57 files") << 57 << 1 << 2;
    QTest::newRow("113 files from page 2") << 113 << 2 << 3;
}

void TestPrintCommands::printAllPrintsEveryPageInOrder()
{
    QFETCH(int, files);
    QFETCH(int, shownBefore);
    QFETCH(int, pages);
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, files))
        return;
    // Pages are left by Next Page, one press for each page after the first: starting from page 2
    // takes one press.
    for (int page = 1; page < shownBefore; ++page)
        browser.choose("MNUNxtPg");
    const QStringList sheets =
        expectSheets(browser.toolkit, QStringLiteral("all-%1").arg(files), pages);

    browser.choose("MNUPrtAll");

    QCOMPARE(browser.window.state().CurrentPage, pages);
    QCOMPARE(browser.window.state().PageCount, pages);
    QCOMPARE(browser.pageLine().text(), pageLineText(pages, pages));
    QList<QImage> pageLines;
    for (int page = 1; page <= pages; ++page) {
        const QString &sheet = sheets.at(page - 1);
        QCOMPARE(PdfSheets::sheetCount(sheet), 1);
        QVERIFY(PdfSheets::text(sheet).contains(pageLineText(page, pages)));
        // Indexes of the page's first and last file. With 57 files, page 2 has first = 56 and last
        // = min(57, 112) - 1 = 56, so both checks look at cell 0 and the empty cell checked next
        // is cell 1.
        const int first = 56 * (page - 1);
        const int last = qMin(files, first + 56) - 1;
        // The first and the last file of the page in their cells, the cells after them empty.
        QVERIFY(PdfSheets::sameColour(colourOnSheet(sheet, cellCentre(0)),
                                      IconFolder::iconColour(first).rgb()));
        QVERIFY(PdfSheets::sameColour(colourOnSheet(sheet, cellCentre(last - first)),
                                      IconFolder::iconColour(last).rgb()));
        // A full page ends in cell 55 and has no cell after it to look at.
        if (last - first < 55)
            QVERIFY(PdfSheets::sameColour(colourOnSheet(sheet, cellCentre(last - first + 1)),
                                          background(sheet)));
        pageLines.append(sheetPart(sheet, PageLine));
        QVERIFY(hasInk(pageLines.last(), background(sheet)));
    }
    // Neighbouring sheets must differ in the picture of their page line; a line left over from the
    // page before would look the same on both.
    for (int page = 1; page < pages; ++page)
        QVERIFY(pageLines.at(page) != pageLines.at(page - 1));
}

void TestPrintCommands::sheetIsTwipForTwip()
{
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 56))
        return;
    const QString sheet = expectSheets(browser.toolkit, QStringLiteral("scale"), 1).constFirst();
    browser.choose("MNUPrtPg");

    // Along the first row of cells, then down the first column.
    const QRect row(0, cellCentre(0).y(), 11520, 1);
    // The strip starts at client position 0, so the columns found are twips from the client area's
    // left edge: 1440 for cell 0 and 2880 for cell 1.
    const QImage across = sheetPart(sheet, row);
    const int cell0 = PdfSheets::firstColumnOf(across, 0, IconFolder::iconColour(0).rgb());
    const int cell1 = PdfSheets::firstColumnOf(across, 0, IconFolder::iconColour(1).rgb());
    QVERIFY2(qAbs(cell0 - 1440) <= 2, qPrintable(QString::number(cell0)));
    QVERIFY2(qAbs(cell1 - cell0 - 1440) <= 2, qPrintable(QString::number(cell1 - cell0)));
    // A 32-pixel icon is 480 twips wide.
    const int width = PdfSheets::runLength(across, cell0, 0, IconFolder::iconColour(0).rgb());
    QVERIFY2(qAbs(width - 480) <= 2, qPrintable(QString::number(width)));

    const int column = cellCentre(0).x();
    const QImage down = sheetPart(sheet, QRect(column, 0, 1, 8400));
    // File 7 is the first of the second row, in the same column as file 0. Their tops are expected
    // at 720 and 1680, a row's pitch of 960 apart.
    const int row0 = PdfSheets::firstRowOf(down, 0, IconFolder::iconColour(0).rgb());
    const int row1 = PdfSheets::firstRowOf(down, 0, IconFolder::iconColour(7).rgb());
    QVERIFY2(qAbs(row0 - 720) <= 2, qPrintable(QString::number(row0)));
    QVERIFY2(qAbs(row1 - row0 - 960) <= 2, qPrintable(QString::number(row1 - row0)));
}

void TestPrintCommands::printPageKeepsThePage()
{
    Browser browser;
    IconFolder icons;
    if (!startOnIcons(browser, icons, 5 * 56))
        return;
    // The answer "3" has to be in place before the menu item is chosen, because choosing it is
    // what asks for the page number.
    browser.toolkit.expectInput(QStringLiteral("3"));
    browser.choose("MNUPage");
    const QString sheet = expectSheets(browser.toolkit, QStringLiteral("page"), 1).constFirst();

    browser.choose("MNUPrtPg");

    QCOMPARE(browser.window.state().CurrentPage, 3);
    QCOMPARE(browser.pageLine().text(), pageLineText(3, 5));
    QCOMPARE(PdfSheets::sheetCount(sheet), 1);
    QVERIFY(PdfSheets::text(sheet).contains(pageLineText(3, 5)));
    // Page 3 starts with file 2 * 56 = 112, counted from 0. A sheet of another page would have a
    // different file in cell 0.
    QVERIFY(PdfSheets::sameColour(colourOnSheet(sheet, cellCentre(0)),
                                  IconFolder::iconColour(112).rgb()));
}

void TestPrintCommands::printAllWithNothingLoadedPrintsNothing()
{
    Browser browser;
    browser.expectChooserCancelled();
    if (!startMaximised(browser))
        return;

    // The toolkit fails the test if a printer is asked for.
    browser.choose("MNUPrtAll");

    QCOMPARE(browser.window.state().CurrentPage, 0);
    QCOMPARE(browser.window.state().PageCount, 0);
    QCOMPARE(browser.visibleCells(), 0);
    QVERIFY(browser.pageLine().text().isEmpty());
    QVERIFY(browser.folderLine().text().isEmpty());
}

void TestPrintCommands::printPageWithNothingLoadedPrintsTheEmptyWindow()
{
    Browser browser;
    browser.expectChooserCancelled();
    if (!startMaximised(browser))
        return;
    const QString sheet = expectSheets(browser.toolkit, QStringLiteral("empty"), 1).constFirst();

    browser.choose("MNUPrtPg");

    QCOMPARE(PdfSheets::sheetCount(sheet), 1);
    // The background is taken from the sheet itself, so the checks do not depend on which colour
    // the window has.
    const QRgb paper = background(sheet);
    QVERIFY(!hasInk(sheetPart(sheet, FolderLine), paper));
    QVERIFY(!hasInk(sheetPart(sheet, PageLine), paper));
    // The four corners of the grid of seven by eight cells: top left, top right, bottom left and
    // bottom right.
    for (int cell : {0, 6, 49, 55}) {
        QVERIFY(PdfSheets::sameColour(colourOnSheet(sheet, cellCentre(cell)), paper));
        QVERIFY(!hasInk(sheetPart(sheet, nameRect(cell)), paper));
    }
}

void TestPrintCommands::invalidIconIsPrintedWithItsPlaceholder()
{
    Browser browser;
    IconFolder icons;
    // The bad file must be in the folder before the browser starts and reads it. The 57 good icons
    // have the indexes 0 to 56, so this one, index 57, falls in cell 57 - 56 = 1 of page 2.
    if (!icons.addFile(IconFolder::iconName(57), IconFolder::notAnIcon()) ||
        !startOnIcons(browser, icons, 57))
        return;
    QStringList sheets = expectSheets(browser.toolkit, QStringLiteral("invalid"), 1);
    // Page 2 waits on the message before its sheet is printed.
    browser.toolkit.expectMessage(QStringLiteral("Invalid icon file - ") + IconFolder::iconName(57),
                                  MessageStyle::Stop, QStringLiteral("Error 481"), [&] {
                                      // These checks run while the message is up: page 2 is
                                      // already the current page, and the sheet of page 1 is
                                      // already a complete file.
                                      QCOMPARE(browser.window.state().CurrentPage, 2);
                                      QCOMPARE(PdfSheets::sheetCount(sheets.constFirst()), 1);
                                  });
    // Expected apart from the first sheet, since expectSheets() with a count of 2 would queue this
    // printer ahead of the message, while the command asks for it afterwards.
    const QString second = m_dir.filePath(QStringLiteral("invalid-2.pdf"));
    browser.toolkit.expectPrinter([second] { return pdfPrinter(second); });

    browser.choose("MNUPrtAll");

    // The placeholder "noticon.ico" of the program folder is black; the name stands under it.
    QVERIFY(PdfSheets::sameColour(colourOnSheet(second, cellCentre(1)), qRgb(0, 0, 0)));
    // The good icon on the same page keeps its place and colour: one bad file does not disturb its
    // neighbour.
    QVERIFY(PdfSheets::sameColour(colourOnSheet(second, cellCentre(0)),
                                  IconFolder::iconColour(56).rgb()));
    QVERIFY(PdfSheets::text(second).contains(IconFolder::iconName(57)));
    QVERIFY(hasInk(sheetPart(second, nameRect(1)), background(second)));
}

namespace {
// The texts a label had whenever it was painted, each once.
class PaintedTexts : public QObject
{
public:
    explicit PaintedTexts(QLabel &label) { label.installEventFilter(this); }

    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds because the constructor installs this filter on a QLabel and nowhere
        // else.
        const QString text = static_cast<QLabel *>(watched)->text();
        // Compares with the last text only. Repaints of the same text make one entry, but a text
        // that comes back after another one is listed again.
        if (event->type() == QEvent::Paint && (texts.isEmpty() || texts.constLast() != text))
            texts.append(text);
        // Returning false passes the event on, so that the label still paints itself.
        return false;
    }
};
} // namespace

void TestPrintCommands::printAllShowsEveryPageAndDropsInput()
{
    // Declared before the browser, whose read function refers to it, so that the gate is destroyed
    // after the browser.
    ReadGate gate;
    Browser browser([&gate](const QByteArray &path) { return gate.open(path); });
    IconFolder icons;
    // A stock of permits large enough for the start and Next Page to read their files without
    // waiting. After withhold() the reads wait for the timer's grants.
    gate.grant(100000);
    if (!startOnIcons(browser, icons, 57))
        return;
    // Starting from page 2 gives Previous Page somewhere to go, so a click that got through would
    // matter, and makes Print All change the page twice.
    browser.choose("MNUNxtPg");
    gate.withhold();
    const QStringList sheets = expectSheets(browser.toolkit, QStringLiteral("watched"), 2);
    QMenuBar &bar = *browser.window.menuBar();
    QAction &previousPage = browser.action("MNUPrvPg");
    int previousPageChosen = 0;
    connect(&previousPage, &QAction::triggered, this, [&] { ++previousPageChosen; });
    // Created after Next Page, so what was painted until then is not in the list.
    const PaintedTexts pageLine(browser.pageLine());
    // Reads are answered one at a time, and each time Previous Page is clicked on the bar, as a
    // user might while the sheets come out.
    QTimer disk;
    connect(&disk, &QTimer::timeout, this, [&] {
        const QPoint centre = bar.actionGeometry(&previousPage).center();
        // The click comes before the grant, so it can arrive while a read of the command is still
        // waiting for its answer.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, centre);
        gate.grant();
    });
    disk.start(2);
    // The clicks are the user's while the command runs; the test's own wait for its end goes on
    // handling events a moment longer.
    connect(&browser.window, &FrmIcon::commandEnded, &disk, &QTimer::stop);

    browser.choose("MNUPrtAll");
    disk.stop();

    QCOMPARE(gate.unanswered(), 0);
    // The clicks were aimed at the action on the menu bar, yet none may trigger it while the
    // command runs.
    QCOMPARE(previousPageChosen, 0);
    QCOMPARE(browser.window.state().CurrentPage, 2);
    // From page 2 to page 1 and back to page 2 must leave exactly these two entries, in this
    // order. Painting the old page 2 line first, or a page twice with another between, would add
    // one.
    QCOMPARE(pageLine.texts, QStringList({pageLineText(1, 2), pageLineText(2, 2)}));
    for (int page = 1; page <= 2; ++page)
        QVERIFY(PdfSheets::text(sheets.at(page - 1)).contains(pageLineText(page, 2)));
}

// Supplies main() with the application object the widgets need. The include after it brings in the
// meta-object code, needed here because the Q_OBJECT class is defined in a source file and not in
// a header.
QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
