#include "frmicon/iconcell.h"
#include "tests/frmicon/browserfixture.h"
#include "tools/icowriter.h"

#include <QApplication>
#include <QTest>

// On a screen of two device pixels to a pixel, a cell shows an icon's larger image at the cell's
// size, so it is as sharp as the screen allows.
class TestHiDpiCells : public QObject
{
    Q_OBJECT

private slots:
    void cellShowsTheImageForItsScreen();
};

namespace {
QImage filled(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}
} // namespace

void TestHiDpiCells::cellShowsTheImageForItsScreen()
{
    IconFolder folder;
    IcoWriter::Entry small, large;
    small.image = filled(32, Qt::red);
    large.image = filled(64, Qt::blue);
    QVERIFY(folder.addFile(QStringLiteral("two sizes.ico"), IcoWriter::write({small, large})));
    Browser browser;
    browser.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    QCOMPARE(browser.cell(0).devicePixelRatioF(), 2.0);
    browser.load(folder.path());

    const QImage &picture = browser.cell(0).picture();
    QCOMPARE(picture.size(), QSize(64, 64));
    QCOMPARE(picture.devicePixelRatio(), 2.0);

    // 33 x 33 pixels of cell are 66 x 66 on the screen; the picture covers 64 x 64 of them.
    const QImage shown = browser.cell(0).grab().toImage();
    QCOMPARE(shown.size(), QSize(66, 66));
    QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(63, 63), QColor(Qt::blue));
    QVERIFY(shown.pixelColor(65, 65) != QColor(Qt::blue));
}

int main(int argc, char *argv[])
{
    // The scale is read when the application starts, so it is set here: the test then shows the
    // same screen when run on its own as under ctest. A font DPI or a per-screen factor of the
    // desktop would scale the screen further.
    qputenv("QT_SCALE_FACTOR", "2");
    qunsetenv("QT_FONT_DPI");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QApplication app(argc, argv);
    TestHiDpiCells test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpicells.moc"
