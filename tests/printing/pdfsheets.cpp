/*
 * Sets up a printer that writes PDF, and examines PDF files with pdfinfo, pdftoppm and pdftotext.
 * run() hands back what a tool printed, or nothing when it failed, which the readers pass on as
 * -1, a null image or empty text. The search functions work on an image already rendered and
 * compare its pixels with sameColour().
 */
#include "tests/printing/pdfsheets.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace PdfSheets {

namespace {

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Covers a tool that is not installed as well as one that takes over a minute, crashes or
    // reports an error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' '))
                             << "failed:" << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

std::unique_ptr<QPrinter> pdfPrinter(const QString &file, int resolution)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setResolution(resolution);
    // 720 twips at 20 to the point make 36 points.
    const qreal margin = MarginTwips / 20.0; // points
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(margin, margin, margin, margin),
                                       QPageLayout::Point));
    return printer;
}

int sheetCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    // The multiline option lets ^ and $ match around a single line of pdfinfo's output: "Pages:
    // 2" gives 2.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

QImage render(const QString &pdf, int sheet, const QRect &twips)
{
    const QString page = QString::number(sheet);
    // At this resolution the crop, which pdftoppm counts in pixels, can be given in twips
    // unchanged. Without an output name the picture goes to standard output, where run() collects
    // it.
    const QByteArray png =
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(TwipsPerInch), QStringLiteral("-f"), page,
             QStringLiteral("-l"), page, QStringLiteral("-x"), QString::number(twips.x()),
             QStringLiteral("-y"), QString::number(twips.y()), QStringLiteral("-W"),
             QString::number(twips.width()), QStringLiteral("-H"), QString::number(twips.height()),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf});
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

QRgb colourAt(const QString &pdf, int sheet, QPoint twips)
{
    const QImage image = render(pdf, sheet, QRect(twips, QSize(1, 1)));
    // The 0 for a failed rendering has no alpha, unlike a rendered black, but sameColour() would
    // take it for black.
    return image.isNull() ? 0 : image.pixel(0, 0);
}

QString text(const QString &pdf)
{
    // The final "-" sends the text to standard output instead of a file.
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

bool sameColour(QRgb a, QRgb b, int tolerance)
{
    // Each channel is judged alone, and alpha is ignored: with a tolerance of 2, red 100 agrees
    // with 102 but not with 103.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

int firstColumnOf(const QImage &image, int y, QRgb colour, int from)
{
    // A negative `from` starts at the edge; `y` has to lie within the image.
    for (int x = qMax(from, 0); x < image.width(); ++x)
        if (sameColour(image.pixel(x, y), colour))
            return x;
    return -1;
}

int firstRowOf(const QImage &image, int x, QRgb colour, int from)
{
    for (int y = qMax(from, 0); y < image.height(); ++y)
        if (sameColour(image.pixel(x, y), colour))
            return y;
    return -1;
}

int runLength(const QImage &image, int x, int y, QRgb colour)
{
    // Gives 0 when the first pixel has another colour, and stops at the image's right edge. `x`
    // must not be negative.
    int end = x;
    while (end < image.width() && sameColour(image.pixel(end, y), colour))
        ++end;
    return end - x;
}

} // namespace PdfSheets
