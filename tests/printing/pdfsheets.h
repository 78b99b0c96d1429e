#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

// Reads printed PDF files back with poppler's tools. Sheets are rendered at 1440 dots per inch,
// so one pixel of the picture is one twip of the paper, counted from the sheet's top-left corner.
namespace PdfSheets {

inline constexpr int TwipsPerInch = 1440;

// The number of sheets in the file, or -1 when it is no readable PDF.
int sheetCount(const QString &pdf);

// The part `twips` of sheet `sheet` (from 1), a pixel per twip.
QImage render(const QString &pdf, int sheet, const QRect &twips);

// Whether two colours agree within what rendering rounds off.
bool sameColour(QRgb a, QRgb b, int tolerance = 2);

// The first column at or after `from` in row `y` whose colour is `colour`, or -1.
int firstColumnOf(const QImage &image, int y, QRgb colour, int from = 0);
// The length of the run of `colour` starting at (x, y).
int runLength(const QImage &image, int x, int y, QRgb colour);

} // namespace PdfSheets
