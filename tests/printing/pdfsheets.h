#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class QPrinter;

// Printing to PDF files and reading them back with poppler's tools. Sheets are rendered at 1440
// dots per inch, so one pixel of the picture is one twip of the paper, counted from the sheet's
// top-left corner.
namespace PdfSheets {

inline constexpr int TwipsPerInch = 1440;
// The sheets of pdfPrinter() have margins of half an inch: the printable area, where a picture
// starts, begins this far from the paper's top and left edges.
inline constexpr int MarginTwips = 720;

// A printer writing one Letter sheet to `file`, at `resolution` dots per inch.
std::unique_ptr<QPrinter> pdfPrinter(const QString &file, int resolution = 1200);

// Where a point of the printed picture, in twips from its top-left corner, lands on the paper of
// pdfPrinter().
constexpr QPoint onPaper(QPoint twips)
{
    return twips + QPoint(MarginTwips, MarginTwips);
}

// The number of sheets in the file, or -1 when it is no readable PDF.
int sheetCount(const QString &pdf);

// The part `twips` of sheet `sheet` (from 1), a pixel per twip.
QImage render(const QString &pdf, int sheet, const QRect &twips);

// The colour of sheet `sheet` at `twips` from the paper's top-left corner.
QRgb colourAt(const QString &pdf, int sheet, QPoint twips);

// The text of the file, sheets separated by form feeds.
QString text(const QString &pdf);

// Whether two colours agree within what rendering rounds off.
bool sameColour(QRgb a, QRgb b, int tolerance = 2);

// The first column at or after `from` in row `y` whose colour is `colour`, or -1.
int firstColumnOf(const QImage &image, int y, QRgb colour, int from = 0);
// The first row at or after `from` in column `x` whose colour is `colour`, or -1.
int firstRowOf(const QImage &image, int x, QRgb colour, int from = 0);
// The length of the run of `colour` starting at (x, y).
int runLength(const QImage &image, int x, int y, QRgb colour);

} // namespace PdfSheets
