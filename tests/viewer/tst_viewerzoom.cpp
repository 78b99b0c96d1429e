/*
 * Drives a real viewer window and checks its zoom steps, the mark on a cursor's hot spot and the
 * contrast of captions. The zoom tests never ask the window for its zoom: they measure a row at 1
 * x through actual size, then derive the zoom from how much taller the row is later. The caption
 * and contrast tests call the colour functions directly and open no window.
 */
#include "tests/viewer/viewerharness.h"
#include "viewer/contrast.h"
#include "viewer/imagedelegate.h"
#include "viewer/zoomsteps.h"

#include <QApplication>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace ViewerFixtures;

namespace {
constexpr int Margin = 8; // the tile's, around the picture

// How many device pixels an image pixel of the selected tile covers, from its height against
// the height it has at 1 x (the facts under the picture keep theirs).
int shownZoom(Viewer &viewer, int side, int heightAtOne)
{
    const int height = viewer.list().visualRect(viewer.item(viewer.selected())).height();
    // Margins and facts keep their height, so the row grows by `side` pixels for each further 1 x:
    // a 16-pixel image whose row is 32 pixels taller than at 1 x is shown at 32 / 16 + 1 = 3 x.
    return (height - heightAtOne) / side + 1;
}

int heightAtActualSize(Viewer &viewer)
{
    viewer.action(u"actualSize"_s).trigger();
    return viewer.list().visualRect(viewer.item(viewer.selected())).height();
}

// A palette whose selection text is dark grey on blue, 3.1:1.
QPalette dimSelection()
{
    QPalette palette = darkPalette();
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, QColor(0x33, 0x33, 0x33));
    return palette;
}
} // namespace

class TestViewerZoom : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void stepsAreWholeNumbers_data();
    void stepsAreWholeNumbers();
    void keysZoomInWholeSteps_data();
    void keysZoomInWholeSteps();
    void zoomToFitTakesTheLargestStepThatFits();
    void theHotSpotIsMarkedOnTheTileUnlessHidden();
    void captionsReadUnderEveryPalette_data();
    void captionsReadUnderEveryPalette();
    void contrastIsMeasuredAsTheGuidelinesDo();
};

void TestViewerZoom::cleanup()
{
    QApplication::setPalette(QPalette());
}

void TestViewerZoom::stepsAreWholeNumbers_data()
{
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("larger");
    QTest::addColumn<int>("smaller");
    // A zoom at an end of the scale stays there: 1 has no smaller step and 16 no larger. 5 is not
    // a step itself, so it goes to its neighbours 6 and 4.
    const struct
    {
        int now, larger, smaller;
    } rows[] = {{1, 2, 1}, {2, 3, 1},  {4, 6, 3},   {5, 6, 4},
                {6, 8, 4}, {8, 12, 6}, {12, 16, 8}, {16, 16, 12}};
    for (const auto &row : rows)
        QTest::addRow("%d", row.now) << row.now << row.larger << row.smaller;
}

void TestViewerZoom::stepsAreWholeNumbers()
{
    QFETCH(int, now);
    QFETCH(int, larger);
    QFETCH(int, smaller);
    QCOMPARE(ZoomSteps::larger(now), larger);
    QCOMPARE(ZoomSteps::smaller(now), smaller);
}

void TestViewerZoom::keysZoomInWholeSteps_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    // Has to be as long as `keys`, and not empty: the test reads one zoom for each key and the
    // last one again at the end.
    QTest::addColumn<QList<int>>("zooms"); // after each key
    const QKeyCombination in(Qt::ControlModifier, Qt::Key_Plus);
    // On many keyboard layouts plus is Shift with the equals key, so Ctrl with = has to zoom in as
    // well.
    const QKeyCombination equal(Qt::ControlModifier, Qt::Key_Equal);
    const QKeyCombination out(Qt::ControlModifier, Qt::Key_Minus);
    const QKeyCombination actual(Qt::ControlModifier, Qt::Key_0);
    // The 16-pixel image starts at 2 x.
    QTest::newRow("in from the start") << QList{in, equal, in} << QList{3, 4, 6};
    QTest::newRow("out from the start") << QList{out, out} << QList{1, 1};
    QTest::newRow("in to the largest")
        << QList{in, in, in, in, in, in, in, in} << QList{3, 4, 6, 8, 12, 16, 16, 16};
    QTest::newRow("actual size, then in") << QList{in, in, actual, in} << QList{3, 4, 1, 2};
}

void TestViewerZoom::keysZoomInWholeSteps()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QList<int>, zooms);
    Viewer viewer(IcoWriter::write({bitmap(16, 8)}));
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    const int atOne = heightAtActualSize(viewer);
    QSignalSpy cleared(&viewer.window, &ViewerWindow::fileShown);
    viewer.action(u"reload"_s).trigger(); // the zoom the window has stays
    // wait() counts only signals that arrive after it is called, so the reload has to report the
    // file from the event loop, not from within trigger().
    QVERIFY(cleared.wait());
    QCOMPARE(shownZoom(viewer, 16, atOne), 1);
    // A second window, as the first was set to 1 x for measuring. It shows the same file, so
    // `atOne` holds for it too.
    Viewer fresh(IcoWriter::write({bitmap(16, 8)}));
    QVERIFY(QTest::qWaitForWindowActive(&fresh.window));
    QCOMPARE(shownZoom(fresh, 16, atOne), 2);
    for (qsizetype step = 0; step < keys.size(); ++step) {
        QTest::keyClick(&fresh.list(), keys[step].key(), keys[step].keyboardModifiers());
        QCOMPARE(shownZoom(fresh, 16, atOne), zooms[step]);
    }
    // Each action is disabled at its end of the scale: after the keys that end at 16, only zooming
    // out is left.
    QCOMPARE(fresh.action(u"zoomIn"_s).isEnabled(), zooms.constLast() < 16);
    QCOMPARE(fresh.action(u"zoomOut"_s).isEnabled(), zooms.constLast() > 1);
    // Rows still fit the window.
    QVERIFY(fresh.list().visualRect(fresh.item(0)).right() < fresh.list().viewport()->width() ||
            zooms.constLast() * 16 + 2 * Margin > fresh.list().viewport()->width());
}

void TestViewerZoom::zoomToFitTakesTheLargestStepThatFits()
{
    Viewer viewer(IcoWriter::write({bitmap(16, 8), bitmap(48, 32)}));
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    viewer.window.resize(900, 600);
    QTRY_COMPARE(viewer.window.width(), 900);
    const int atOne = heightAtActualSize(viewer);
    QCOMPARE(viewer.selected(), 1);
    viewer.action(u"zoomToFit"_s).trigger();
    const QSize room = viewer.list().viewport()->size() - QSize(2 * Margin, 2 * Margin);
    const int zoom = shownZoom(viewer, 48, atOne);
    QCOMPARE(zoom, ZoomSteps::fitting(QSize(48, 48), room));
    QVERIFY(48 * zoom <= room.height());
    // At 16 x this could not hold, as larger() returns 16 again, but a window 600 high never gets
    // there: 48 * 16 is 768.
    QVERIFY(48 * ZoomSteps::larger(zoom) > room.height());
    // The smaller image has the same zoom: every pixel the same size.
    const QRect small = viewer.list().visualRect(viewer.item(0));
    // Only a lower bound, as the row also holds margins and facts.
    QVERIFY(small.height() >= 16 * zoom);
}

void TestViewerZoom::theHotSpotIsMarkedOnTheTileUnlessHidden()
{
    // An empty cursor, so nothing but the backdrop and the mark shows.
    IcoWriter::Entry clear = pointer(32, 32, {16, 16});
    clear.image.fill(Qt::transparent);
    Viewer viewer(IcoWriter::write({clear}, IcoWriter::Type::Cursor), u"clear.cur"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QTest::keyClick(&viewer.list(), Qt::Key_3, Qt::ControlModifier); // the dark backdrop
    const QRect tile = viewer.list().visualRect(viewer.item(0));
    // The picture is centred across the tile and starts a margin below its top. The sums take the
    // 32-pixel image to be shown at 1 x.
    const int pictureLeft = tile.left() + (tile.width() - 32) / 2;
    const QPoint centre(pictureLeft + 16, tile.top() + Margin + 16);
    // Collects the distinct colours in the 21 by 21 pixels around the hot spot, so the test need
    // not know the mark's shape.
    const auto colours = [&] {
        const QImage shown = viewer.list().viewport()->grab().toImage();
        QSet<QRgb> seen;
        for (int y = centre.y() - 10; y <= centre.y() + 10; ++y)
            for (int x = centre.x() - 10; x <= centre.x() + 10; ++x)
                seen.insert(shown.pixel(x, y));
        return seen;
    };
    QVERIFY(viewer.action(u"showHotSpot"_s).isChecked());
    const QSet<QRgb> marked = colours();
    QVERIFY(marked.contains(qRgb(0, 0, 0)));
    QVERIFY(marked.contains(qRgb(0xff, 0xff, 0xff)));
    QTest::keyClick(&viewer.list(), Qt::Key_H);
    QVERIFY(!viewer.action(u"showHotSpot"_s).isChecked());
    // The sets are equal only if the backdrop's colour is the sole one left, so no trace of the
    // mark remains.
    QCOMPARE(colours(), QSet<QRgb>{qRgb(0x20, 0x20, 0x20)});
    QTest::keyClick(&viewer.list(), Qt::Key_H);
    QCOMPARE(colours(), marked);
}

void TestViewerZoom::captionsReadUnderEveryPalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("the style's light palette") << QApplication::style()->standardPalette();
    QTest::newRow("a dark palette") << darkPalette();
    QTest::newRow("grey on blue selected") << dimSelection();
}

void TestViewerZoom::captionsReadUnderEveryPalette()
{
    QFETCH(QPalette, palette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setCurrentColorGroup(group);
        for (const bool selected : {false, true}) {
            const ImageDelegate::CaptionColours colours =
                ImageDelegate::captionColours(palette, selected);
            // The background has to stay the palette's own, so a pair that is too dim can only be
            // mended through its text colour, as for the grey on blue.
            QCOMPARE(colours.background,
                     palette.color(selected ? QPalette::Highlight : QPalette::Base));
            const qreal ratio = contrastRatio(colours.background, colours.text);
            QVERIFY2(
                ratio >= 4.5,
                qPrintable(u"%1 on %2: %3:1"_s.arg(colours.text.name(), colours.background.name())
                               .arg(ratio)));
        }
    }
    // The palette's own text colour where it reads.
    QCOMPARE(ImageDelegate::captionColours(darkPalette(), true).text, QColor(Qt::white));
}

void TestViewerZoom::contrastIsMeasuredAsTheGuidelinesDo()
{
    // The lighter luminance goes on top whatever the order of the arguments: (1 + 0.05) / (0 +
    // 0.05) = 21.
    QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(contrastRatio(Qt::white, Qt::black), 21.0);
    QCOMPARE(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
    // The grey that just passes on white.
    QVERIFY(qAbs(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    // The dark grey reads poorly on both blues, so another colour replaces it. On this one black
    // has about 5.3:1 and white 4.0:1; on the next white has about 7.6:1 and black 2.8:1.
    QCOMPARE(readableOn(QColor(0x2a, 0x82, 0xda), QColor(0x33, 0x33, 0x33)), QColor(Qt::black));
    QCOMPARE(readableOn(QColor(0x15, 0x53, 0x9e), QColor(0x33, 0x33, 0x33)), QColor(Qt::white));
}

QTEST_MAIN(TestViewerZoom)
#include "tst_viewerzoom.moc"
