#include "tests/support/scriptedtoolkit.h"
#include "tests/viewer/viewerfixtures.h"
#include "viewer/imagedelegate.h"
#include "viewer/viewerwindow.h"
#include "viewer/zoomsteps.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ViewerFixtures;

// The images on a screen scaled by ScreenScale (this test is built once for each scale).
class TestViewerScale : public QObject
{
    Q_OBJECT

private slots:
    void pixelsCoverWholeDevicePixels_data();
    void pixelsCoverWholeDevicePixels();
    void imagesAreDrawnSharp_data();
    void imagesAreDrawnSharp();
};

void TestViewerScale::pixelsCoverWholeDevicePixels_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("expected");
    // The expected values follow one pattern: a side below 32 counts double, and the product with
    // the ratio is rounded. So 16 at 1.25 gives 2.5 and then 3, while 32 at 1.25 gives 1.
    const struct
    {
        int side;
        qreal ratio;
        int expected;
    } rows[] = {{16, 1, 2},    {31, 1, 2},   {32, 1, 1},   {256, 1, 1},  {16, 1.25, 3},
                {32, 1.25, 1}, {16, 1.5, 3}, {32, 1.5, 2}, {48, 1.5, 2}, {16, 2, 4},
                {32, 2, 2},    {1024, 2, 2}, {16, 3, 6},   {64, 3, 3}};
    for (const auto &row : rows)
        QTest::addRow("%d px at %g x", row.side, row.ratio)
            << row.side << row.ratio << row.expected;
}

void TestViewerScale::pixelsCoverWholeDevicePixels()
{
    QFETCH(int, side);
    QFETCH(qreal, ratio);
    QFETCH(int, expected);
    QCOMPARE(ImageDelegate::devicePixelsPerPixel(QSize(side, side), ratio), expected);
}

void TestViewerScale::imagesAreDrawnSharp_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("zoom");     // the action chosen, none for the size at start
    QTest::addColumn<int>("devicePixels"); // a side of an image pixel; 0 for the size at start
    for (int side : {16, 32, 48}) {
        QTest::addRow("%d px", side) << side << QString() << 0;
        QTest::addRow("%d px at actual size", side) << side << u"actualSize"_s << 1;
    }
    QTest::addRow("16 px zoomed in")
        << 16 << u"zoomIn"_s
        << ZoomSteps::larger(ImageDelegate::devicePixelsPerPixel(QSize(16, 16), ScreenScale));
}

void TestViewerScale::imagesAreDrawnSharp()
{
    QFETCH(int, side);
    QFETCH(QString, zoom);
    QFETCH(int, devicePixels);
    // Columns of red and blue in turn: on the screen each must be as many device pixels wide
    // as every other, with nothing blended between them.
    IcoWriter::Entry columns;
    columns.image = QImage(side, side, QImage::Format_ARGB32);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            columns.image.setPixel(x, y, x % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    const IconFolder folder;
    const QByteArray path = folder.write(u"columns.ico"_s, IcoWriter::write({columns}));
    ScriptedToolkit toolkit;
    ViewerWindow window(toolkit);
    QSignalSpy read(&window, &ViewerWindow::fileShown);
    window.open({path});
    QVERIFY(read.wait());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!zoom.isEmpty())
        window.findChild<QAction *>(zoom)->trigger();
    QListView &list = *window.findChild<QListView *>(u"images"_s);
    QCOMPARE(list.devicePixelRatioF(), ScreenScale);

    const QImage shown = list.viewport()->grab().toImage();
    const QRect tile = list.visualRect(list.model()->index(0, 0));
    const int y = int((tile.top() + 8 + 1) * ScreenScale);
    QList<int> runs;
    QRgb previous = 0;
    for (int x = int(tile.left() * ScreenScale); x < int((tile.right() + 1) * ScreenScale); ++x) {
        const QRgb pixel = shown.pixel(x, y);
        if (pixel != qRgb(255, 0, 0) && pixel != qRgb(0, 0, 255)) {
            previous = 0;
            continue;
        }
        if (pixel == previous)
            ++runs.last();
        else
            runs.append(1);
        previous = pixel;
    }
    const int expected = devicePixels > 0
                             ? devicePixels
                             : ImageDelegate::devicePixelsPerPixel(QSize(side, side), ScreenScale);
    QCOMPARE(runs, QList<int>(side, expected));
}

int main(int argc, char *argv[])
{
    // The scale is read when the application starts; a font DPI or a per-screen factor of the
    // desktop would scale the screen further.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(ScreenScale));
    qunsetenv("QT_FONT_DPI");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QApplication app(argc, argv);
    TestViewerScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewerscale.moc"
