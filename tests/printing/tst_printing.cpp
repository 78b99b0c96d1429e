#include "printing/printing.h"

#include "printing/handover.h"

#include "frmicon/iconcell.h"
#include "tests/printing/pdfsheets.h"
#include "tests/support/scriptedtoolkit.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using PdfSheets::onPaper;
using PdfSheets::pdfPrinter;
using PdfSheets::TwipsPerInch;

namespace {

// One sheet printed as the print commands print it, its answer waited for.
SheetResult printedSheet(Toolkit &toolkit, QWidget &area)
{
    SheetPrinter printer(toolkit);
    std::optional<SheetResult> result;
    printer.print(area, [&result](SheetResult sheet) { result = sheet; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 20'000))
        qFatal("the sheet was never reported");
    return *result;
}

// The Window colour of a child widget is painted only with autoFillBackground on. The palette is
// copied first so that its other roles stay as they were.
void fill(QWidget &widget, QColor colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// A square picture of noise at a device pixel ratio of its own: a lossy encoder or a smoothing
// scaler cannot keep its pixels.
QImage noise(int size = 32, qreal devicePixelRatio = 1.0)
{
    QImage image(size, size, QImage::Format_RGB32);
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    QRandomGenerator random(1440);
    // bounded() excludes its limit, so the random part stays within the 24 colour bits and the
    // alpha byte stays full.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xff000000 | random.bounded(0x1000000));
    // The ratio changes only the size at which the picture is shown, not its pixels: 64 pixels at
    // ratio 2 take up 32 window pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// A client area in the main window's manner: blocks of distinctive colours at twip positions
// a cell's pitch apart, one of the window's picture cells, a line of text, one hidden block and an
// empty rest.
struct StandIn
{
    static constexpr QRgb Background = 0xffffffc0;
    static constexpr QRgb Red = 0xffff0000;
    static constexpr QRgb Blue = 0xff0000ff;
    static constexpr QRgb Magenta = 0xffff00ff;
    static constexpr QRgb Hidden = 0xff00ff00;
    static constexpr QRect Size{0, 0, 10500, 7500};
    // Blue stands one column pitch of 1440 to the right of red, and magenta one row pitch of 960
    // below it, so the distances between them on the sheet give the scale in both directions.
    static constexpr QRect RedCell{1440, 720, 495, 495};
    static constexpr QRect BlueCell{2880, 720, 495, 495};
    static constexpr QRect MagentaCell{1440, 1680, 495, 495};
    static constexpr QRect HiddenCell{4320, 720, 495, 495};
    static constexpr QRect PictureCell{5760, 720, 495, 495};
    // Ends at 120 + 375 = 495, above the blocks that start at 720, so no text crosses the rows
    // being measured.
    static constexpr QRect TextLine{1320, 120, 5655, 375};
    static inline const QString Text = QStringLiteral("Page number 2 of 3");

    QWidget area;

    explicit StandIn(const QImage &picture = noise())
    {
        area.resize(twipsRect(0, 0, Size.width(), Size.height()).size());
        fill(area, Background);
        block(RedCell, Red);
        block(BlueCell, Blue);
        block(MagentaCell, Magenta);
        // block() shows the widget, and the explicit hide() afterwards keeps it hidden when the
        // area is shown below.
        block(HiddenCell, Hidden)->hide();
        auto *cell = new IconCell(&area);
        cell->setPicture(picture);
        cell->setGeometry(
            twipsRect(PictureCell.x(), PictureCell.y(), PictureCell.width(), PictureCell.height()));
        auto *line = new QLabel(Text, &area);
        // Keeps the label from reading the text as markup, so the sheet must carry exactly these
        // characters.
        line->setTextFormat(Qt::PlainText);
        line->setGeometry(
            twipsRect(TextLine.x(), TextLine.y(), TextLine.width(), TextLine.height()));
        area.show();
    }

    // Adds a coloured child that the area owns and deletes; the pointer is returned so that the
    // caller can still change it.
    QWidget *block(const QRect &twips, QRgb colour)
    {
        auto *widget = new QWidget(&area);
        widget->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        fill(*widget, colour);
        widget->show();
        return widget;
    }
};

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void sheetCarriesTheClientAreaTwipForTwip_data();
    void sheetCarriesTheClientAreaTwipForTwip();
    void sheetShowsTheWholeClientAreaEvenWhereEmpty();
    void picturesKeepEveryPixel_data();
    void picturesKeepEveryPixel();
    void textStaysText();
    void windowsCoveringTheClientAreaNeverShow();
    void noPrinterIsReportedAndNothingPrinted();
    void failedSheetIsReported();
    void failedLookupIsASheetNotPrinted();
    void sheetIsReportedAsThePrintSystemTookIt_data();
    void sheetIsReportedAsThePrintSystemTookIt();
    void sheetsAroundTheDeadlineAreNeverMisreported();

private:
    QTemporaryDir m_dir;
    // All tests write to the one temporary folder, so the names passed in must differ between
    // tests and between data rows.
    QString sheetFile(const QString &name) const { return m_dir.filePath(name); }
};

void TestPrinting::sheetCarriesTheClientAreaTwipForTwip_data()
{
    QTest::addColumn<int>("resolution");
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("600 dpi") << 600;
    QTest::newRow("1200 dpi") << 1200;
}

void TestPrinting::sheetCarriesTheClientAreaTwipForTwip()
{
    QFETCH(int, resolution);
    StandIn standIn;
    ScriptedToolkit toolkit;
    const QString pdf = sheetFile(QStringLiteral("scale-%1.pdf").arg(resolution));
    toolkit.expectPrinter([&] { return pdfPrinter(pdf, resolution); });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::Printed);
    QCOMPARE(PdfSheets::sheetCount(pdf), 1);

    // The first two rows of blocks, from the paper's left edge.
    const int top = onPaper(StandIn::RedCell.topLeft()).y();
    const QRect rows(0, top, TwipsPerInch * 8,
                     StandIn::MagentaCell.bottom() + 1 - StandIn::RedCell.top());
    const QImage image = PdfSheets::render(pdf, 1, rows);
    QVERIFY(!image.isNull());
    const int firstRow = StandIn::RedCell.height() / 2;

    const int red = PdfSheets::firstColumnOf(image, firstRow, StandIn::Red);
    const int blue = PdfSheets::firstColumnOf(image, firstRow, StandIn::Blue);
    QVERIFY2(qAbs(red - onPaper(StandIn::RedCell.topLeft()).x()) <= 2,
             qPrintable(QString::number(red)));
    QVERIFY2(qAbs(blue - red - 1440) <= 2, qPrintable(QString::number(blue - red)));
    // Edges land on the printer's own pixels.
    const int devicePixel = TwipsPerInch / resolution;
    const int redWidth = PdfSheets::runLength(image, red, firstRow, StandIn::Red);
    QVERIFY2(qAbs(redWidth - 495) <= 2 + devicePixel, qPrintable(QString::number(redWidth)));

    // Down the column of the red and magenta blocks.
    const int column = red + StandIn::RedCell.width() / 2;
    const int redTop = PdfSheets::firstRowOf(image, column, StandIn::Red);
    const int magentaTop = PdfSheets::firstRowOf(image, column, StandIn::Magenta);
    QVERIFY2(qAbs(redTop) <= 2, qPrintable(QString::number(redTop)));
    QVERIFY2(qAbs(magentaTop - redTop - 960) <= 2,
             qPrintable(QString::number(magentaTop - redTop)));

    // The hidden block leaves the background where it stands.
    const int hidden = onPaper(StandIn::HiddenCell.center()).x();
    QVERIFY(PdfSheets::sameColour(image.pixel(hidden, firstRow), StandIn::Background));
    QCOMPARE(PdfSheets::firstColumnOf(image, firstRow, StandIn::Hidden), -1);
}

void TestPrinting::sheetShowsTheWholeClientAreaEvenWhereEmpty()
{
    StandIn standIn;
    ScriptedToolkit toolkit;
    const QString pdf = sheetFile(QStringLiteral("whole.pdf"));
    toolkit.expectPrinter([&] { return pdfPrinter(pdf); });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::Printed);

    // 20 twips around each corner of the client area: the background inside, bare paper outside.
    const QList<QPoint> corners{{0, 0},
                                {StandIn::Size.width(), 0},
                                {0, StandIn::Size.height()},
                                {StandIn::Size.width(), StandIn::Size.height()}};
    for (const QPoint &corner : corners) {
        const QPoint paper = onPaper(corner);
        const QImage image =
            PdfSheets::render(pdf, 1, QRect(paper - QPoint(20, 20), QSize(40, 40)));
        QVERIFY(!image.isNull());
        const int insideX = corner.x() == 0 ? 25 : 15;
        const int insideY = corner.y() == 0 ? 25 : 15;
        const int outsideX = corner.x() == 0 ? 15 : 25;
        const int outsideY = corner.y() == 0 ? 15 : 25;
        QVERIFY2(PdfSheets::sameColour(image.pixel(insideX, insideY), StandIn::Background),
                 qPrintable(QStringLiteral("inside %1,%2").arg(corner.x()).arg(corner.y())));
        QVERIFY2(PdfSheets::sameColour(image.pixel(outsideX, outsideY), 0xffffffff),
                 qPrintable(QStringLiteral("outside %1,%2").arg(corner.x()).arg(corner.y())));
    }
}

void TestPrinting::picturesKeepEveryPixel_data()
{
    QTest::addColumn<QImage>("picture");
    // Either way the picture is 32 window pixels, 480 twips, square.
    QTest::newRow("32 pixels at ratio 1") << noise(32, 1.0);
    QTest::newRow("64 pixels at ratio 2") << noise(64, 2.0);
}

void TestPrinting::picturesKeepEveryPixel()
{
    QFETCH(QImage, picture);
    StandIn standIn(picture);
    ScriptedToolkit toolkit;
    const QString pdf = sheetFile(QStringLiteral("picture-%1.pdf").arg(picture.width()));
    toolkit.expectPrinter([&] { return pdfPrinter(pdf); });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::Printed);

    // Each picture pixel keeps its own colour, at three points along its diagonal: a quarter,
    // half and three quarters in.
    const QRect onSheet(onPaper(StandIn::PictureCell.topLeft()), QSize(480, 480));
    const QImage image = PdfSheets::render(pdf, 1, onSheet);
    QVERIFY(!image.isNull());
    const qreal pixelTwips = 480.0 / picture.width();
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            for (const qreal in : {0.25, 0.5, 0.75}) {
                const QPoint sample = ((QPointF(x, y) + QPointF(in, in)) * pixelTwips).toPoint();
                if (!PdfSheets::sameColour(image.pixel(sample), picture.pixel(x, y)))
                    ++wrong;
            }
    QCOMPARE(wrong, 0);
}

void TestPrinting::textStaysText()
{
    StandIn standIn;
    ScriptedToolkit toolkit;
    const QString pdf = sheetFile(QStringLiteral("text.pdf"));
    toolkit.expectPrinter([&] { return pdfPrinter(pdf); });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::Printed);

    QVERIFY2(PdfSheets::text(pdf).contains(StandIn::Text), qPrintable(PdfSheets::text(pdf)));
}

void TestPrinting::windowsCoveringTheClientAreaNeverShow()
{
    StandIn standIn;
    QWidget cover;
    constexpr QRgb Cover = 0xff00ffff;
    fill(cover, Cover);
    cover.setGeometry(standIn.area.geometry());
    cover.show();
    cover.raise();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    ScriptedToolkit toolkit;
    const QString pdf = sheetFile(QStringLiteral("covered.pdf"));
    toolkit.expectPrinter([&] { return pdfPrinter(pdf); });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::Printed);

    QCOMPARE(PdfSheets::colourAt(pdf, 1, onPaper(StandIn::RedCell.center())), StandIn::Red);
    QVERIFY(PdfSheets::sameColour(PdfSheets::colourAt(pdf, 1, onPaper({300, 300})),
                                  StandIn::Background));
}

// The print commands tell the user; printing itself shows no message box, which the scripted
// toolkit would fail as unexpected.
void TestPrinting::noPrinterIsReportedAndNothingPrinted()
{
    StandIn standIn;
    ScriptedToolkit toolkit;
    toolkit.expectPrinter([] { return nullptr; });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::NoPrinter);
}

void TestPrinting::failedSheetIsReported()
{
    StandIn standIn;
    ScriptedToolkit toolkit;
    const QString pdf = sheetFile(QStringLiteral("no-such-folder/sheet.pdf"));
    toolkit.expectPrinter([&] { return pdfPrinter(pdf); });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::NotPrinted);
    QVERIFY(!QFile::exists(pdf));
}

void TestPrinting::failedLookupIsASheetNotPrinted()
{
    StandIn standIn;
    ScriptedToolkit toolkit;
    toolkit.expectPrinter([]() -> std::unique_ptr<QPrinter> { throw std::bad_alloc(); });
    QCOMPARE(printedSheet(toolkit, standIn.area), SheetResult::NotPrinted);
}

namespace {
// A print system that takes a sheet at a moment the test chooses, counted from the command, and
// answers a while later; it knows what it took.
struct ScriptedPrintSystem
{
    std::chrono::milliseconds handOverAt{0};
    std::chrono::milliseconds answerAfter{0};
    std::chrono::steady_clock::time_point commanded = std::chrono::steady_clock::now();
    std::atomic<bool> taken = false;

    SheetSubmission submission()
    {
        return [this](const QPrinter &, const QString &, const QByteArray &,
                      HandoverDecision &decision) {
            std::this_thread::sleep_until(commanded + handOverAt);
            if (!decision.claimHandover())
                return false;
            taken = true;
            std::this_thread::sleep_for(answerAfter);
            return true;
        };
    }
};

// A short patience stands for the 14 seconds: the deadline's logic is the same.
constexpr std::chrono::milliseconds Patience{150};

// Prints one sheet through the print system; what the window was told.
SheetResult printedThrough(ScriptedPrintSystem &system, QWidget &area, const QString &pdf,
                           std::chrono::milliseconds patience = Patience)
{
    ScriptedToolkit toolkit;
    toolkit.expectPrinter([pdf] { return pdfPrinter(pdf); });
    SheetPrinter printer(toolkit, patience, system.submission());
    std::optional<SheetResult> result;
    // An event loop as the program's, which serves the window's timer when it is due.
    QEventLoop untilReported;
    system.commanded = std::chrono::steady_clock::now();
    printer.print(area, [&](SheetResult sheet) {
        result = sheet;
        untilReported.quit();
    });
    QTimer::singleShot(20'000, &untilReported, &QEventLoop::quit);
    untilReported.exec();
    if (!result)
        qFatal("the sheet was never reported");
    // An answer that comes after the sheet was given up finds nothing to tell.
    QTest::qWait(int(system.answerAfter.count()) + 20);
    return *result;
}
} // namespace

void TestPrinting::sheetIsReportedAsThePrintSystemTookIt_data()
{
    QTest::addColumn<int>("patience");   // milliseconds
    QTest::addColumn<int>("handOverAt"); // milliseconds from the command
    QTest::addColumn<int>("answerAfter");
    // Whether the sheet must be taken; close to the deadline either side may come first, as the
    // window's timer fires when its thread comes round to it.
    QTest::addColumn<QString>("taken");
    const int deadline = int(Patience.count());
    // Seconds between the handover and the deadline, where the outcome is fixed: the lookup and
    // the drawing take what they take on a slow or loaded machine.
    const int margin = 5'000;
    const QString yes = QStringLiteral("yes"), no = QStringLiteral("no"),
                  either = QStringLiteral("either");
    QTest::newRow("well before") << deadline + margin << deadline / 3 << 0 << yes;
    QTest::newRow("just before") << deadline << deadline - 5 << 0 << either;
    QTest::newRow("just before, answered late") << deadline << deadline - 5 << deadline << either;
    QTest::newRow("at the deadline") << deadline << deadline << 0 << either;
    QTest::newRow("just after") << deadline << deadline + 5 << 0 << either;
    QTest::newRow("long after") << deadline << deadline + margin << 0 << no;
}

// One side decides: a sheet the print system took is never told as not printed, and one told as
// not printed was never taken, however late the print system answers.
void TestPrinting::sheetIsReportedAsThePrintSystemTookIt()
{
    QFETCH(int, patience);
    QFETCH(int, handOverAt);
    QFETCH(int, answerAfter);
    QFETCH(QString, taken);
    StandIn standIn;
    ScriptedPrintSystem system;
    system.handOverAt = std::chrono::milliseconds(handOverAt);
    system.answerAfter = std::chrono::milliseconds(answerAfter);
    const SheetResult result =
        printedThrough(system, standIn.area, sheetFile(QStringLiteral("scripted.pdf")),
                       std::chrono::milliseconds(patience));
    QCOMPARE(result == SheetResult::Printed, system.taken.load());
    if (taken != QLatin1String("either"))
        QCOMPARE(system.taken.load(), taken == QLatin1String("yes"));
}

void TestPrinting::sheetsAroundTheDeadlineAreNeverMisreported()
{
    StandIn standIn;
    QRandomGenerator random(14);
    int taken = 0;
    constexpr int Trials = 50;
    for (int trial = 0; trial < Trials; ++trial) {
        ScriptedPrintSystem system;
        system.handOverAt = Patience + std::chrono::milliseconds(random.bounded(-20, 21));
        system.answerAfter = std::chrono::milliseconds(random.bounded(0, 30));
        const SheetResult result =
            printedThrough(system, standIn.area, sheetFile(QStringLiteral("trial.pdf")));
        QCOMPARE(result == SheetResult::Printed, system.taken.load());
        taken += system.taken;
    }
    qInfo("%d of %d sheets taken within the deadline", taken, Trials);
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
