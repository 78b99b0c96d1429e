/*
 * Drives the viewer's main window as a user would, with keys, clicks and menu actions, and checks
 * what it shows, says to screen readers, saves, copies and plays. Most tests write a made-up icon,
 * cursor, program or animated cursor, open it through a Viewer and compare rows, pixels or texts
 * with the entries the file was built from. Dialogs are scripted on the toolkit before the action
 * that opens them, and the script is checked afterwards. Window activation is awaited before keys
 * are sent, as shortcuts depend on it. The one state shared between tests is the application's
 * palette, which is reset after each.
 */
#include "tests/support/samepixels.h"
#include "tests/support/scriptedtoolkit.h"
#include "tests/viewer/viewerharness.h"
#include "viewer/animationplayer.h"
#include "viewer/framepicture.h"
#include "viewer/iconimages.h"
#include "viewer/imagelistmodel.h"
#include "viewer/openfilelist.h"
#include "viewer/viewerwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ViewerFixtures;

namespace {
QImage readPng(const QString &path)
{
    // A file that is missing or does not load gives a null image, so a save that wrote nothing
    // shows up as a failed comparison of pixels in the calling test.
    QImage image;
    return image.load(path, "PNG") ? image : QImage();
}

// Each row as the tables write it: a heading's text after "## ", an image's first line.
QStringList rows(Viewer &viewer)
{
    QStringList rows;
    // Taking section 0 to 0 cuts the facts at the first line break: "48 × 48\n32 bits per pixel,
    // PNG\n..." becomes "48 × 48". A heading keeps its whole text, so any failure text added below
    // it would show here.
    for (int row = 0; row < viewer.list().model()->rowCount(); ++row)
        rows << (viewer.isHeading(row) ? u"## "_s + viewer.facts(row)
                                       : viewer.facts(row).section(u'\n', 0, 0));
    return rows;
}

// Looked up by type alone, which works while the window has a single player among its children.
// The reference is good only as long as the window is.
AnimationPlayer &player(Viewer &viewer)
{
    return *viewer.window.findChild<AnimationPlayer *>();
}

// The timer is looked up by its object name, since the type alone would not tell it from another
// QTimer below the window. Renaming the object breaks the tests of the animation's pace.
QTimer &clock(Viewer &viewer)
{
    return *viewer.window.findChild<QTimer *>(u"stepClock"_s);
}

// The picture is a widget of its own beside the image list: tests grab it for its pixels, send
// keys to it and ask for its accessible interface.
FramePicture &framePicture(Viewer &viewer)
{
    return *viewer.window.findChild<FramePicture *>(u"framePicture"_s);
}

// Reads the label afresh at each call, so it gives the step on show at that moment and not the one
// when the test began.
QString stepText(Viewer &viewer)
{
    return viewer.window.findChild<QLabel *>(u"stepText"_s)->text();
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot whose name ends in _data fills the table for the slot of the same name without the
// ending, which then runs once for each row.
class TestViewerWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows this name: it is no test, but runs after each test function and after each row
    // of one with data.
    void cleanup();
    void showsEveryImageWithItsFacts();
    void anImageThatFailsShowsWhy();
    void aCursorShowsItsHotSpots();
    void aFileWithoutImagesShowsOneMessage_data();
    void aFileWithoutImagesShowsOneMessage();
    void screenReadersHearEveryImage();
    void arrowKeysChooseTheImage();
    void savesTheSelectedImage_data();
    void savesTheSelectedImage();
    void cancellingTheSaveWritesNothing();
    void aSaveThatFailsSaysWhy();
    void savesEveryImageIntoAFolder();
    void copiesTheSelectedImage();
    void dragsOutAPngFile();
    void backdropsShowThroughTransparency_data();
    void backdropsShowThroughTransparency();
    void readableUnderADarkPalette();
    void manyFilesOpenWithoutHoldingTheWindow();
    void aProgramListsItsGroupsUnderHeadings();
    void theKeyboardPassesOverHeadings();
    void pageKeysMoveAPage();
    void screenReadersHearGroupsAndTheirImages();
    void savesAGroupsImagesUnderTheirGroupsNames();
    void aGroupOrFrameThatFailsSaysWhy_data();
    void aGroupOrFrameThatFailsSaysWhy();
    void anAnimatedCursorPlaysAtItsOwnPace();
    void playbackKeysPauseAndStep();
    void choosingAnImageShowsItAndPauses();
    void savesAndCopiesTheFrameShown();
    void theSizeChosenPlaysOn();
    void theHotSpotIsMarkedOnEveryBackdrop_data();
    void theHotSpotIsMarkedOnEveryBackdrop();
    void aCursorOfOneStepDoesNotPlay();
    void aboutNamesTheProgramAndItsVersion();
};

// A failed QCOMPARE returns from its test at once, so the dark palette has to be taken back here
// and not at the end of the test that sets it. Otherwise later windows would be drawn dark as
// well.
void TestViewerWindow::cleanup()
{
    QApplication::setPalette(QPalette());
}

void TestViewerWindow::showsEveryImageWithItsFacts()
{
    Viewer viewer(applicationIcon());
    QCOMPARE(viewer.window.windowTitle(), u"test.ico - Trovella Viewer"_s);
    QVERIFY(viewer.list().isVisible());
    QCOMPARE(viewer.list().model()->rowCount(), 4);
    const QList<IcoWriter::Entry> entries = applicationEntries();
    QCOMPARE(viewer.facts(0), u"16 × 16\n8 bits per pixel, bitmap\n"_s + byteCount(entries[0]));
    QCOMPARE(viewer.facts(1), u"32 × 32\n32 bits per pixel, bitmap\n"_s + byteCount(entries[1]));
    QCOMPARE(viewer.facts(2), u"48 × 48\n32 bits per pixel, bitmap\n"_s + byteCount(entries[2]));
    QCOMPARE(viewer.facts(3), u"256 × 256\n32 bits per pixel, PNG\n"_s + byteCount(entries[3]));
    // The start selection is the largest image, 256 × 256 in row 3, and not the first row. Several
    // tests below count their key presses from it.
    QCOMPARE(viewer.selected(), 3);
    QCOMPARE(viewer.window.statusBar()->currentMessage(), u"4 images"_s);
    // In file order, in rows as wide as the window, each at its own size and the small one at
    // twice its size.
    QListView &list = viewer.list();
    // No horizontal scroll range means that the tiles wrap at the window's width instead of
    // running on in one line.
    QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
    for (int row = 1; row < 4; ++row) {
        // A tile has to lie either to the right of the one before or wholly below it, which holds
        // for file order with wrapping. QRect::right() is left + width - 1, so the first
        // comparison lets neighbours touch.
        const QRect before = list.visualRect(viewer.item(row - 1));
        const QRect tile = list.visualRect(viewer.item(row));
        QVERIFY(tile.left() >= before.right() || tile.top() > before.bottom());
        QVERIFY(tile.right() < list.viewport()->width());
    }
    // The tile holds the 256 px image and its facts below, so a height of 256 or less would mean
    // that the image was shrunk.
    QVERIFY(viewer.list().visualRect(viewer.item(3)).height() > 256);
}

void TestViewerWindow::anImageThatFailsShowsWhy()
{
    Viewer viewer(IcoWriter::write({bitmap(16, 4), truncatedPng(48), bitmap(32, 32)}));
    // The damaged image keeps its row: three entries give three rows, so rows go on matching the
    // entries of the file.
    QCOMPARE(viewer.list().model()->rowCount(), 3);
    QVERIFY(viewer.image(1).isNull());
    // Size, depth and byte count are still shown for an image whose pixels cannot be read, and the
    // reason follows on the fourth line.
    QVERIFY2(viewer.facts(1).startsWith(
                 u"48 × 48\n32 bits per pixel, PNG\n60 bytes\nDamaged icon file: "_s),
             qPrintable(viewer.facts(1)));
    QVERIFY(samePixels(viewer.image(0), bitmap(16, 4).image));
    QVERIFY(samePixels(viewer.image(2), bitmap(32, 32).image));
    // The failed image is larger, but the largest sound one is selected.
    QCOMPARE(viewer.selected(), 2);
    // Row 1 is the damaged image, which can be chosen but has nothing to save or copy. Saving all
    // stays possible because rows 0 and 2 are sound.
    viewer.list().setCurrentIndex(viewer.item(1));
    QVERIFY(!viewer.action(u"saveImage"_s).isEnabled());
    QVERIFY(!viewer.action(u"copyImage"_s).isEnabled());
    QVERIFY(viewer.action(u"saveAllImages"_s).isEnabled());
}

void TestViewerWindow::aCursorShowsItsHotSpots()
{
    // The two hot spots differ, and each has x and y apart, so swapped coordinates or one hot spot
    // used for both images would be noticed.
    IcoWriter::Entry arrow = bitmap(32, 1);
    arrow.hotSpot = QPoint(3, 5);
    IcoWriter::Entry large = bitmap(48, 32);
    large.hotSpot = QPoint(4, 7);
    Viewer viewer(IcoWriter::write({arrow, large}, IcoWriter::Type::Cursor), u"arrow.cur"_s);
    QCOMPARE(viewer.facts(0),
             u"32 × 32\n1 bit per pixel, bitmap\n"_s + byteCount(arrow) + u"\nhot spot 3, 5"_s);
    QCOMPARE(viewer.facts(1),
             u"48 × 48\n32 bits per pixel, bitmap\n"_s + byteCount(large) + u"\nhot spot 4, 7"_s);
    // The accessible description takes the byte count and the hot spot, joined by a comma; size
    // and format belong to the accessible name, so nothing is read out twice.
    QCOMPARE(viewer.item(1).data(Qt::AccessibleDescriptionRole).toString(),
             byteCount(large) + u", hot spot 4, 7"_s);
    QCOMPARE(viewer.selected(), 1);
}

void TestViewerWindow::aFileWithoutImagesShowsOneMessage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // what is wrong, said first
    QTest::addColumn<int>("code");         // said last

    // The text has to begin with the file's name on a line of its own, then the reason. The rows
    // for an empty file and for a program without icons fix only the name and the code, leaving
    // the wording between them open.
    QTest::newRow("not an icon") << QByteArray("GIF89a, or so it says\n")
                                 << u"test.ico\nNot an icon file"_s << 481;
    QTest::newRow("damaged throughout")
        << IcoWriter::write({truncatedPng(32)}) << u"test.ico\nDamaged icon file: "_s << 3718;
    QTest::newRow("empty") << QByteArray() << u"test.ico\n"_s << 481;
    // The sample program with its groups taken out is still written as a program, so this row
    // covers a file that has no icons to offer rather than one that fails as an icon.
    ProgramWriter::Program withoutIcons = sampleProgram();
    withoutIcons.groups.clear();
    QTest::newRow("a program without icons")
        << ProgramWriter::write(withoutIcons) << u"test.ico\n"_s << 481;
}

void TestViewerWindow::aFileWithoutImagesShowsOneMessage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(int, code);
    Viewer viewer(content);
    QVERIFY(viewer.message().isVisible());
    QVERIFY(!viewer.list().isVisible());
    const QString text = viewer.message().text();
    QVERIFY2(text.startsWith(expected), qPrintable(text));
    // The code belongs in brackets at the very end. Together with the count below, which must be
    // 1, this rules out a reason that already carries the number and has it added once more.
    QVERIFY2(text.endsWith(u" (error "_s + QString::number(code) + u')'), qPrintable(text));
    QCOMPARE(text.count(QString::number(code)), 1);
    // The list is hidden, so the focus has to be on the message: the keyboard has a place to be
    // and a screen reader reads the text out.
    QCOMPARE(viewer.window.focusWidget(), &viewer.message());
    QCOMPARE(accessibleName(QAccessible::queryAccessibleInterface(&viewer.message())),
             viewer.message().text());
    for (const char *name : {"saveImage", "copyImage", "saveAllImages"})
        QVERIFY(!viewer.action(QString::fromLatin1(name)).isEnabled());
}

void TestViewerWindow::screenReadersHearEveryImage()
{
    Viewer viewer(IcoWriter::write({bitmap(16, 4), truncatedPng(48), png(64)}));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&viewer.list());
    QCOMPARE(accessibleName(list), u"Images"_s);
    QStringList names;
    // Children with another role are passed over, so the names collected line up with the image
    // rows whatever else the list exposes.
    for (int child = 0; child < list->childCount(); ++child) {
        if (list->child(child)->role() == QAccessible::ListItem)
            names << accessibleName(list->child(child));
    }
    QCOMPARE(names.size(), 3);
    // The name is the visible facts with commas in place of line breaks and without the byte
    // count. For a damaged image the reason is part of the name too, so it is heard without asking
    // for the description.
    QCOMPARE(names[0], u"16 × 16, 4 bits per pixel, bitmap"_s);
    QVERIFY2(names[1].startsWith(u"48 × 48, 32 bits per pixel, PNG, Damaged icon file: "_s),
             qPrintable(names[1]));
    QCOMPARE(names[2], u"64 × 64, 32 bits per pixel, PNG"_s);
    QCOMPARE(viewer.window.focusWidget(), &viewer.list());
}

void TestViewerWindow::arrowKeysChooseTheImage()
{
    Viewer viewer(applicationIcon());
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    // The steps build on each other from row 3, the largest image. Left pressed on row 0 stays
    // there: the selection neither wraps round to the end nor gets lost.
    const struct
    {
        Qt::Key key;
        int selected;
    } steps[] = {{Qt::Key_Left, 2}, {Qt::Key_Left, 1}, {Qt::Key_Right, 2},
                 {Qt::Key_Home, 0}, {Qt::Key_Left, 0}, {Qt::Key_End, 3}};
    for (const auto &step : steps) {
        QTest::keyClick(&viewer.list(), step.key);
        QCOMPARE(viewer.selected(), step.selected);
    }
}

void TestViewerWindow::savesTheSelectedImage_data()
{
    QTest::addColumn<QKeyCombination>("key");
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter with the
    // keypad modifier, so a shortcut for one does not cover the other.
    QTest::newRow("Enter") << QKeyCombination(Qt::Key_Return);
    QTest::newRow("keypad Enter") << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter);
    QTest::newRow("Ctrl+S") << QKeyCombination(Qt::ControlModifier, Qt::Key_S);
}

void TestViewerWindow::savesTheSelectedImage()
{
    QFETCH(QKeyCombination, key);
    // The largest image is in the middle, at row 1, so the start selection is neither the first
    // nor the last row and one press of Right reaches row 2.
    Viewer viewer(IcoWriter::write({bitmap(16, 8), bitmap(48, 32), bitmap(24, 4)}), u"app.ico"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QTest::keyClick(&viewer.list(), Qt::Key_Right); // the 24 x 24 image, after the largest
    const QString target = viewer.folder.filePath(u"saved.png"_s);
    viewer.expectFileDialog(
        [&](QFileDialog &dialog) {
            // The checks run on the dialog that the key press opens. The name offered is the
            // opened file's base name with the image's size, in the file's own folder: app.ico and
            // 24 × 24 give app-24x24.png.
            QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog.selectedFiles(),
                     QStringList{viewer.folder.filePath(u"app-24x24.png"_s)});
        },
        target);
    // The dialog has to be scripted before this press, since it is opened and answered while the
    // key is being handled.
    QTest::keyClick(&viewer.list(), key.key(), key.keyboardModifiers());
    viewer.toolkit.verifyDone();
    // The saved file is compared with the image in the list and then with the source entry. The
    // first alone would pass if both had gone wrong in the same way.
    QVERIFY(samePixels(readPng(target), viewer.image(2)));
    QVERIFY(samePixels(readPng(target), bitmap(24, 4).image));
    QCOMPARE(viewer.window.statusBar()->currentMessage(), u"Saved "_s + target);
}

void TestViewerWindow::cancellingTheSaveWritesNothing()
{
    Viewer viewer(applicationIcon());
    // An empty answer stands for a dialog that was cancelled.
    viewer.expectFileDialog([](QFileDialog &) {}, {});
    viewer.action(u"saveImage"_s).trigger();
    viewer.toolkit.verifyDone();
    // The opened file is the only one in the folder, so neither a picture nor an empty leftover
    // was written.
    QCOMPARE(QDir(viewer.folder.path()).entryList(QDir::Files), QStringList{u"test.ico"_s});
}

void TestViewerWindow::aSaveThatFailsSaysWhy()
{
    Viewer viewer(applicationIcon());
    // A folder that is a file.
    const QString target = QFile::decodeName(viewer.path) + u"/saved.png"_s;
    viewer.expectFileDialog([](QFileDialog &) {}, target);
    // The target is a path below test.ico, a plain file, so the system refuses to open it with
    // "Not a directory". The message gives that reason first and the full path after it.
    viewer.toolkit.expectMessage(u"Not a directory - "_s + target, MessageStyle::Stop,
                                 u"Trovella Viewer"_s);
    viewer.action(u"saveImage"_s).trigger();
    viewer.toolkit.verifyDone();
    // The status bar keeps the count it had before, so a failed save does not also claim "Saved".
    QCOMPARE(viewer.window.statusBar()->currentMessage(), u"4 images"_s);
}

void TestViewerWindow::savesEveryImageIntoAFolder()
{
    // Two images of one size, a third that fails, and a file of the first name already there.
    const QList<IcoWriter::Entry> entries{bitmap(32, 4), bitmap(16, 8), truncatedPng(64),
                                          bitmap(32, 32)};
    Viewer viewer(IcoWriter::write(entries));
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QVERIFY(QDir(viewer.folder.path()).mkdir(u"out"_s));
    const QDir out(viewer.folder.filePath(u"out"_s));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind. Its
    // size of 0 is what later proves that it was not overwritten.
    QVERIFY(QFile(out.filePath(u"test-32x32.png"_s)).open(QIODevice::WriteOnly));
    viewer.expectFileDialog(
        [](QFileDialog &dialog) { QCOMPARE(dialog.fileMode(), QFileDialog::Directory); },
        out.path());
    QTest::keyClick(&viewer.list(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    viewer.toolkit.verifyDone();
    // How the names come about: the first 32 × 32 image finds test-32x32.png taken and becomes -2,
    // the 16 × 16 one gets its plain name, the damaged 64 × 64 one writes nothing, and the second
    // 32 × 32 one finds both names taken and becomes -3.
    QCOMPARE(out.entryList(QDir::Files), (QStringList{u"test-16x16.png"_s, u"test-32x32-2.png"_s,
                                                      u"test-32x32-3.png"_s, u"test-32x32.png"_s}));
    QCOMPARE(QFileInfo(out.filePath(u"test-32x32.png"_s)).size(), 0); // not replaced
    QVERIFY(samePixels(readPng(out.filePath(u"test-32x32-2.png"_s)), entries[0].image));
    QVERIFY(samePixels(readPng(out.filePath(u"test-16x16.png"_s)), entries[1].image));
    QVERIFY(samePixels(readPng(out.filePath(u"test-32x32-3.png"_s)), entries[3].image));
    // The count is of files written, 3, and not of the 4 images in the file.
    QCOMPARE(viewer.window.statusBar()->currentMessage(), u"Saved 3 images into "_s + out.path());
}

void TestViewerWindow::copiesTheSelectedImage()
{
    Viewer viewer(applicationIcon());
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    // One step left from the start selection in row 3 is the 48 × 48 image.
    QTest::keyClick(&viewer.list(), Qt::Key_Left);
    QTest::keyClick(&viewer.list(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    // The clipboard carries the image twice, as Qt's own image data and as PNG bytes for programs
    // that ask for image/png. Both have to keep the pixels, transparency included where there is
    // any.
    QVERIFY(samePixels(copied->imageData().value<QImage>(), bitmap(48, 32).image));
    QVERIFY(
        samePixels(QImage::fromData(copied->data(u"image/png"_s), "PNG"), bitmap(48, 32).image));
}

void TestViewerWindow::dragsOutAPngFile()
{
    Viewer viewer(applicationIcon());
    QAbstractItemModel &model = *viewer.list().model();
    QVERIFY(model.flags(viewer.item(3)) & Qt::ItemIsDragEnabled);
    // mimeData() hands its object to the caller, in a real drag to the QDrag; here the unique_ptr
    // has to delete it.
    const std::unique_ptr<QMimeData> dragged(model.mimeData({viewer.item(3)}));
    QVERIFY(dragged);
    QCOMPARE(dragged->urls().size(), 1);
    // The URL has to lead to a file that already exists when the data is made, since the target of
    // a drop reads it from there. It bears the name that a save would offer.
    const QString file = dragged->urls().constFirst().toLocalFile();
    QCOMPARE(QFileInfo(file).fileName(), u"test-256x256.png"_s);
    QVERIFY(samePixels(readPng(file), png(256).image));
    QVERIFY(samePixels(QImage::fromData(dragged->data(u"image/png"_s), "PNG"), png(256).image));
}

void TestViewerWindow::backdropsShowThroughTransparency_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeyCombination>("key");
    // The full set of colours that may appear: two for the checkerboard's squares, one for each
    // plain background.
    QTest::addColumn<QList<QColor>>("colours");
    QTest::newRow("checkerboard") << u"checkerboard"_s
                                  << QKeyCombination(Qt::ControlModifier, Qt::Key_1)
                                  << QList<QColor>{QColor(0xff, 0xff, 0xff),
                                                   QColor(0xcc, 0xcc, 0xcc)};
    QTest::newRow("light") << u"lightBackground"_s
                           << QKeyCombination(Qt::ControlModifier, Qt::Key_2)
                           << QList<QColor>{QColor(0xf6, 0xf6, 0xf6)};
    QTest::newRow("dark") << u"darkBackground"_s << QKeyCombination(Qt::ControlModifier, Qt::Key_3)
                          << QList<QColor>{QColor(0x20, 0x20, 0x20)};
}

void TestViewerWindow::backdropsShowThroughTransparency()
{
    QFETCH(QString, action);
    QFETCH(QKeyCombination, key);
    QFETCH(QList<QColor>, colours);
    // A wholly transparent image: whatever is seen in its place has to come from the backdrop. The
    // pixels of a new QImage are undefined, so the fill is needed.
    IcoWriter::Entry clear;
    clear.image = QImage(64, 64, QImage::Format_ARGB32);
    clear.image.fill(Qt::transparent);
    Viewer viewer(IcoWriter::write({clear}));
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    if (action != u"checkerboard"_s)
        QTest::keyClick(&viewer.list(), Qt::Key_3, Qt::ControlModifier); // from another one
    QTest::keyClick(&viewer.list(), key.key(), key.keyboardModifiers());
    QVERIFY(viewer.action(action).isChecked());
    // grab() gives device pixels while the rectangles below count in logical ones. The test reads
    // one with the other, which relies on a device pixel ratio of 1.
    const QImage shown = viewer.list().viewport()->grab().toImage();
    // The image is drawn 64 px wide, 8 px below the tile's top. Its middle half therefore begins
    // 16 px left of the tile's centre line and 8 + 16 = 24 px down, and is 32 px each way.
    const QRect tile = viewer.list().visualRect(viewer.item(0));
    // The image lies centred in the tile's top; its middle half shows only the backdrop.
    const QRect picture(tile.left() + tile.width() / 2 - 16, tile.top() + 8 + 16, 32, 32);
    // Sets are compared, so both checkerboard colours have to turn up and no third one may, such
    // as a blend or the list's base colour.
    QSet<QRgb> seen;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x)
            seen.insert(shown.pixel(x, y));
    QSet<QRgb> expected;
    for (const QColor &colour : colours)
        expected.insert(colour.rgb());
    QCOMPARE(seen, expected);
}

void TestViewerWindow::readableUnderADarkPalette()
{
    // Set before the window is built, so the window starts out with these colours and the test
    // does not depend on how it follows a later change.
    QApplication::setPalette(darkPalette());
    Viewer viewer(IcoWriter::write({bitmap(32, 32), bitmap(48, 32)}));
    const QImage shown = viewer.list().viewport()->grab().toImage();
    // The facts of the unselected image: light text on the dark base.
    const QRect tile = viewer.list().visualRect(viewer.item(0));
    // The strip of text below the image in row 0: 8 px of margin, the 32 px image and a gap of 6
    // px put its top 46 px into the tile. Row 0 is not selected, because the 48 × 48 image is.
    const QRect facts(tile.left(), tile.top() + 8 + 32 + 6, tile.width(), 30);
    // Both start at the opposite end of the range, so the first pixel read replaces them.
    int lightest = 0;
    int darkest = 255;
    for (int y = facts.top(); y <= facts.bottom(); ++y) {
        for (int x = facts.left(); x <= facts.right(); ++x) {
            lightest = std::max(lightest, qGray(shown.pixel(x, y)));
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
        }
    }
    // Nothing in the strip may be darker than the palette's base. Text left black would fail here
    // even if some other pixel were light enough for the next check.
    QCOMPARE(darkest, qGray(darkPalette().color(QPalette::Base).rgb()));
    QVERIFY2(lightest > 200, qPrintable(QString::number(lightest)));
}

void TestViewerWindow::manyFilesOpenWithoutHoldingTheWindow()
{
    // The folder, and the toolkit below, are declared before the window and so are destroyed after
    // it. The window never outlives the files or the toolkit it works with.
    const IconFolder folder;
    QByteArrayList paths;
    for (int file = 0; file < 100; ++file)
        paths << folder.write(QString::number(file) + u".ico"_s, applicationIcon());
    // The reads wait until the test lets them go, as on a disk that is slow to answer.
    auto released = std::make_shared<QSemaphore>();
    // Shared pointers, captured by value: a reader that is still running when the test's own
    // variables go keeps the semaphore and the counter alive.
    auto reads = std::make_shared<QAtomicInt>(0);
    ScriptedToolkit toolkit;
    ViewerWindow window(toolkit, [released, reads](const QByteArray &path) {
        // The count goes up before the wait, so it tells how many reads have begun and not how
        // many have ended.
        reads->ref();
        released->acquire();
        return IconImages::read(path);
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.open(paths);
    // One window lists every file, and shows the first while it is read.
    QCOMPARE(window.files().rowCount(), 100);
    QCOMPARE(window.findChild<QLabel *>(u"message"_s)->text(), u"Reading 0.ico…"_s);
    QCOMPARE(window.windowTitle(), u"0.ico - Trovella Viewer"_s);
    // Going on past files while the first is read reads only the one the keys stop at.
    QTRY_COMPARE(reads->loadRelaxed(), 1);
    for (int file = 0; file < 5; ++file)
        QTest::keyClick(&window, Qt::Key_PageDown);
    // Five presses lead from file 0 to file 5. The window moves on at once, though the read of
    // file 0 is still held up at the semaphore.
    QCOMPARE(window.findChild<QLabel *>(u"message"_s)->text(), u"Reading 5.ico…"_s);
    QSignalSpy shown(&window, &ViewerWindow::fileShown);
    // Two permits: one lets the read of 0.ico finish, whose result is no longer wanted, the other
    // is for 5.ico.
    released->release(2);
    QVERIFY(shown.wait());
    // A single signal, although two reads ended: the file that was left is not announced as shown.
    QCOMPARE(shown.count(), 1);
    QVERIFY(window.findChild<QListView *>(u"images"_s)->isVisible());
    QCOMPARE(window.fileName(), u"5.ico"_s);
    QCOMPARE(reads->loadRelaxed(), 2);
    // The file left before it was read holds no pixels.
    QVERIFY(!window.files().file(0).images);
    // The budget holds exactly the pixels of the file on show, so those of 0.ico were not merely
    // hidden but given back.
    QCOMPARE(window.files().budget().bytesHeld(), window.files().file(5).images->pixelBytes());
    // Back at a file passed over, it is read.
    QTest::keyClick(&window, Qt::Key_PageUp);
    released->release(1);
    QVERIFY(shown.wait());
    QCOMPARE(window.fileName(), u"4.ico"_s);
    // The third read is 4.ico. It was passed over on the way to 5.ico without being read, and no
    // file was read twice.
    QCOMPARE(reads->loadRelaxed(), 3);
    // The window closes while a file is read, its images dropped.
    QTest::keyClick(&window, Qt::Key_PageUp);
    // The last read gets its permit too, otherwise it would wait at the semaphore for good while
    // the window is being closed.
    released->release(1);
}

namespace {
// The interfaces belong to Qt's accessibility cache: callers must not delete them, and should not
// keep them beyond the list and its rows.
QList<QAccessibleInterface *> accessibleItems(QAccessibleInterface *list)
{
    QList<QAccessibleInterface *> items;
    for (int child = 0; child < list->childCount(); ++child) {
        if (list->child(child)->role() == QAccessible::ListItem)
            items << list->child(child);
    }
    return items;
}
} // namespace

void TestViewerWindow::aProgramListsItsGroupsUnderHeadings()
{
    // The rows that the tests of this program count with: headings at 0, 2, 5 and 8, images at 1,
    // 3, 4, 6, 7 and 9.
    Viewer viewer(ProgramWriter::write(sampleProgram()), u"sample.dll"_s);
    QCOMPARE(viewer.window.windowTitle(), u"sample.dll - Trovella Viewer"_s);
    QCOMPARE(rows(viewer),
             (QStringList{u"## Icon group MAINICON"_s, u"48 × 48"_s, u"## Icon group #101"_s,
                          u"16 × 16"_s, u"32 × 32"_s, u"## Cursor group HAND"_s, u"32 × 32"_s,
                          u"48 × 48"_s, u"## Cursor group #32512"_s, u"32 × 32"_s}));
    QCOMPARE(viewer.facts(6), u"32 × 32\n1 bit per pixel, bitmap\n"_s +
                                  byteCount(pointer(32, 1, {9, 1})) + u"\nhot spot 9, 1"_s);
    // Section -1 is the last line of the facts, where the hot spot stands.
    QCOMPARE(viewer.facts(7).section(u'\n', -1), u"hot spot 20, 3"_s);
    QCOMPARE(viewer.facts(9).section(u'\n', -1), u"hot spot 5, 7"_s);
    QVERIFY(samePixels(viewer.image(4), bitmap(32, 32).image));
    // The program's own icon is selected.
    QCOMPARE(viewer.selected(), 1);
    QCOMPARE(viewer.window.statusBar()->currentMessage(),
             u"2 icon groups, 2 cursor groups, 6 images"_s);
    // A heading takes a row of its own, its images in the row below.
    QListView &list = viewer.list();
    for (const int heading : {0, 2, 5, 8}) {
        // Not being selectable is what keeps a heading out of reach of a click and of the
        // selection.
        QVERIFY(!(viewer.item(heading).flags() & Qt::ItemIsSelectable));
        const QRect rect = list.visualRect(viewer.item(heading));
        // One pixel of slack is left on each measure, so the heading has to span the viewport
        // without matching it to the pixel.
        QVERIFY2(rect.left() <= 1 && rect.width() >= list.viewport()->width() - 1,
                 qPrintable(QString::number(heading)));
        QVERIFY(list.visualRect(viewer.item(heading + 1)).top() >= rect.bottom());
    }
    // Rows 3 and 4 are the 16 × 16 and 32 × 32 images of one group. They share a line, so only
    // headings force a new one.
    QCOMPARE(list.visualRect(viewer.item(4)).top(), list.visualRect(viewer.item(3)).top());
}

void TestViewerWindow::theKeyboardPassesOverHeadings()
{
    Viewer viewer(ProgramWriter::write(sampleProgram()), u"sample.dll"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    // Starting at row 1, each press builds on the one before. Right goes from 1 to 3 over the
    // heading at 2, and Home stops at 1 because row 0 is a heading. Up from 9 passes the heading
    // at 8 and lands on 6, the first tile of the line above.
    const struct
    {
        Qt::Key key;
        int selected;
    } steps[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 4}, {Qt::Key_Right, 6}, {Qt::Key_Left, 4},
                 {Qt::Key_Home, 1},  {Qt::Key_Left, 1},  {Qt::Key_End, 9},   {Qt::Key_Up, 6}};
    for (const auto &step : steps) {
        QTest::keyClick(&viewer.list(), step.key);
        QCOMPARE(viewer.selected(), step.selected);
    }
    // A click on a heading leaves the selection where it is.
    QTest::mouseClick(viewer.list().viewport(), Qt::LeftButton, {},
                      viewer.list().visualRect(viewer.item(2)).center());
    // Still row 6, where the last key press left it; the heading clicked was row 2.
    QCOMPARE(viewer.selected(), 6);
}

void TestViewerWindow::pageKeysMoveAPage()
{
    // Groups as system libraries hold them, their largest tile taller than half the page.
    ProgramWriter::Program program;
    // Each group takes five rows, a heading and four images, so row 4 is the 256 × 256 image of
    // the first group. The eight groups have equally large ones, and the first of them is
    // selected.
    for (quint16 group = 1; group <= 8; ++group)
        program.groups << ProgramWriter::Group{IcoWriter::Type::Icon, group, 0x0409,
                                               applicationEntries()};
    Viewer viewer(ProgramWriter::write(program), u"tall.dll"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QListView &list = viewer.list();
    const int page = list.viewport()->height();
    // Guards the setup: the tallest tile has to take more than a quarter of the page, or the
    // layout would no longer be the uneven one this test is about.
    QVERIFY(page < 4 * list.visualRect(viewer.item(4)).height());
    QCOMPARE(viewer.selected(), 4);
    QTest::keyClick(&list, Qt::Key_PageDown);
    const int down = viewer.selected();
    // Both rectangles are taken after the key press and relative to the same viewport, so any
    // scrolling cancels out and the distance in the content remains.
    const int moved = list.visualRect(viewer.item(down)).center().y() -
                      list.visualRect(viewer.item(4)).center().y();
    // Tiles differ in height, so a page cannot be exact: with a page of 400 px, a move of 201 to
    // 599 px passes.
    QVERIFY2(moved > page / 2 && moved < page * 3 / 2, qPrintable(QString::number(moved)));
    QTest::keyClick(&list, Qt::Key_PageDown);
    QVERIFY(viewer.selected() > down);
    QTest::keyClick(&list, Qt::Key_PageUp);
    // Going up has to retrace the way down, tile by tile, rather than settle on a neighbour at
    // about the same distance.
    QCOMPARE(viewer.selected(), down);
    QTest::keyClick(&list, Qt::Key_PageUp);
    QCOMPARE(viewer.selected(), 4);
}

void TestViewerWindow::screenReadersHearGroupsAndTheirImages()
{
    ProgramWriter::Program program = sampleProgram();
    // The damage shows in row 9, the image below "Cursor group #32512": the groups are listed in
    // another order than they are written in.
    program.damage = ProgramWriter::Damage::DataOutsideSection; // the first group's first image
    Viewer viewer(ProgramWriter::write(program), u"sample.dll"_s);
    const QList<QAccessibleInterface *> items =
        accessibleItems(QAccessible::queryAccessibleInterface(&viewer.list()));
    QCOMPARE(items.size(), 10);
    QCOMPARE(accessibleName(items[0]), u"Icon group MAINICON"_s);
    QCOMPARE(accessibleName(items[1]), u"48 × 48, 32 bits per pixel, PNG"_s);
    // Images of different groups can have the same name, so the description begins with the group
    // to tell them apart.
    QCOMPARE(items[1]->text(QAccessible::Description),
             u"Icon group MAINICON, "_s + byteCount(png(48)));
    QCOMPARE(accessibleName(items[8]), u"Cursor group #32512"_s);
    // Either form is accepted: the reason alone when nothing is known of the image, or the reason
    // after its size and format.
    QVERIFY2(accessibleName(items[9]).startsWith(u"Damaged icon file"_s) ||
                 accessibleName(items[9]).contains(u", Damaged icon file: "_s),
             qPrintable(accessibleName(items[9])));
    QCOMPARE(items[9]->text(QAccessible::Description).section(u", "_s, 0, 0),
             u"Cursor group #32512"_s);
    // A heading is read out, but not offered as an item to choose.
    QVERIFY(!items[0]->state().focusable);
    // Disabled would be the wrong way to keep a heading from being chosen, as a screen reader
    // would then announce it as unavailable.
    QVERIFY(!items[0]->state().disabled);
    QVERIFY(items[1]->state().focusable);
}

void TestViewerWindow::savesAGroupsImagesUnderTheirGroupsNames()
{
    Viewer viewer(ProgramWriter::write(sampleProgram()), u"sample.dll"_s);
    QVERIFY(QDir(viewer.folder.path()).mkdir(u"out"_s));
    const QDir out(viewer.folder.filePath(u"out"_s));
    viewer.expectFileDialog([](QFileDialog &) {}, out.path());
    viewer.action(u"saveAllImages"_s).trigger();
    viewer.toolkit.verifyDone();
    QStringList saved = out.entryList(QDir::Files);
    // QDir lists names without regard to case, while sort() goes by character code: "101" comes
    // before "MAINICON", which comes before "cursor", and "cursor-" before "cursor3". The expected
    // list is in that second order.
    saved.sort();
    // The group's name or number goes between the program's name and the size, so the two 32 × 32
    // cursors and the 32 × 32 icon get three different names and need no counter.
    QCOMPARE(saved,
             (QStringList{u"sample-101-16x16.png"_s, u"sample-101-32x32.png"_s,
                          u"sample-MAINICON-48x48.png"_s, u"sample-cursor-HAND-32x32.png"_s,
                          u"sample-cursor-HAND-48x48.png"_s, u"sample-cursor32512-32x32.png"_s}));
    QVERIFY(samePixels(readPng(out.filePath(u"sample-cursor-HAND-48x48.png"_s)),
                       pointer(48, 32, {20, 3}).image));
}

void TestViewerWindow::aGroupOrFrameThatFailsSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected"); // the start of the row's text

    ProgramWriter::Program program = sampleProgram();
    // The group written first, its directory out of place: it has no images to show.
    program.damage = ProgramWriter::Damage::EntryOutsideSection;
    QTest::newRow("a group") << ProgramWriter::write(program) << u"sample.dll"_s << 8
                             << u"Cursor group #32512\nDamaged icon file: "_s;
    // Index 2 is the third frame, shown in row 2 and named "Frame 3", since names count from 1.
    // The other frames stay sound, so the file still opens with its list.
    AniWriter::Animation animation = sampleAnimation();
    animation.frames[2] = "not an icon at all";
    QTest::newRow("a frame")
        << AniWriter::write(animation) << u"busy.ani"_s << 2
        << u"Frame 3\nDamaged animated cursor: a frame that is no icon or cursor"_s;
}

void TestViewerWindow::aGroupOrFrameThatFailsSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(QString, expected);
    Viewer viewer(content, name);
    // One bad group or frame is told in its own row; the message that replaces the list is for
    // files with nothing to show.
    QVERIFY(viewer.list().isVisible());
    QVERIFY2(viewer.facts(row).startsWith(expected), qPrintable(viewer.facts(row)));
    QVERIFY(viewer.image(row).isNull());
}

void TestViewerWindow::anAnimatedCursorPlaysAtItsOwnPace()
{
    Viewer viewer(AniWriter::write(sampleAnimation()), u"busy.ani"_s);
    QCOMPARE(viewer.window.windowTitle(), u"busy.ani - Trovella Viewer"_s);
    QCOMPARE(rows(viewer), (QStringList{u"Frame 1"_s, u"Frame 2"_s, u"Frame 3"_s}));
    // For an animation the frame's name comes first, before the size, and pushes the usual facts
    // down by a line.
    QCOMPARE(viewer.facts(1), u"Frame 2\n32 × 32\n8 bits per pixel, bitmap\n"_s +
                                  byteCount(animationFrames()[1]) + u"\nhot spot 10, 20"_s);
    // There are more steps than frames because the play order, frames 2, 1, 3, 1, shows the first
    // frame twice.
    QCOMPARE(viewer.window.statusBar()->currentMessage(), u"3 frames, 3 images, 4 steps"_s);
    QCOMPARE(viewer.window.findChild<QLabel *>(u"credit"_s)->text(), u"“Busy” by Trovella"_s);
    QVERIFY(player(viewer).isPlaying());
    QCOMPARE(viewer.action(u"playPause"_s).text(), u"&Pause"_s);
    // The play order from its start, and round again; the clock set to each step's time. The
    // clock's timeout shows the next step, as the test does here.
    const QList<IcoWriter::Entry> frames = animationFrames();
    const struct
    {
        const char16_t *text;
        int frame;
        int milliseconds;
    } steps[] = {{u"Step 1 of 4 · frame 2", 1, 100},
                 {u"Step 2 of 4 · frame 1", 0, 200},
                 {u"Step 3 of 4 · frame 3", 2, 50},
                 {u"Step 4 of 4 · frame 1", 0, 500},
                 {u"Step 1 of 4 · frame 2", 1, 100}};
    // The loop does not wait for events, so the running clock gets no chance to move on a step
    // between the checks. The fifth entry is step 1 again, after the wrap from step 4.
    for (const auto &step : steps) {
        QCOMPARE(stepText(viewer), QString::fromUtf16(step.text));
        QVERIFY(clock(viewer).isActive());
        QCOMPARE(clock(viewer).interval(), step.milliseconds);
        QVERIFY(samePixels(framePicture(viewer).image(), frames[step.frame].image));
        player(viewer).showNextStep();
    }
    // While it plays, the list's selection stays where it is.
    QCOMPARE(viewer.selected(), 1);
}

void TestViewerWindow::playbackKeysPauseAndStep()
{
    Viewer viewer(AniWriter::write(sampleAnimation()), u"busy.ani"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    player(viewer).showStep(0); // wherever waiting for the window took it
    QWidget &list = viewer.list();
    // Each entry starts from the state the one before it left. Stepping back from step 1 wraps to
    // step 4, and a step taken while playing also pauses. The list needs Ctrl with the arrows, as
    // plain ones choose images there; the picture takes the plain arrows.
    const struct
    {
        QWidget *widget;
        QKeyCombination key;
        bool playing;
        const char16_t *text;
        int selected; // once paused, the image shown
    } steps[] = {
        {&list, Qt::Key_Space, false, u"Step 1 of 4 · frame 2", 1},
        {&list, Qt::ControlModifier | Qt::Key_Right, false, u"Step 2 of 4 · frame 1", 0},
        {&list, Qt::ControlModifier | Qt::Key_Right, false, u"Step 3 of 4 · frame 3", 2},
        {&list, Qt::ControlModifier | Qt::Key_Left, false, u"Step 2 of 4 · frame 1", 0},
        {&list, Qt::Key_Space, true, u"Step 2 of 4 · frame 1", 0},
        {&list, Qt::ControlModifier | Qt::Key_Left, false, u"Step 1 of 4 · frame 2", 1},
        {&list, Qt::ControlModifier | Qt::Key_Left, false, u"Step 4 of 4 · frame 1", 0},
        {&framePicture(viewer), Qt::Key_Right, false, u"Step 1 of 4 · frame 2", 1},
        {&framePicture(viewer), Qt::Key_Left, false, u"Step 4 of 4 · frame 1", 0},
        {&framePicture(viewer), Qt::Key_Space, true, u"Step 4 of 4 · frame 1", 0},
    };
    for (const auto &step : steps) {
        // The same key can mean different things in the list and in the picture, so the focus is
        // put where the key is meant to go.
        step.widget->setFocus();
        QTest::keyClick(step.widget, step.key.key(), step.key.keyboardModifiers());
        QCOMPARE(player(viewer).isPlaying(), step.playing);
        // The action is named for what it will do next: "Pause" while playing, "Play" while
        // paused.
        QCOMPARE(viewer.action(u"playPause"_s).text(), step.playing ? u"&Pause"_s : u"&Play"_s);
        QCOMPARE(stepText(viewer), QString::fromUtf16(step.text));
        QCOMPARE(viewer.selected(), step.selected);
    }
}

void TestViewerWindow::choosingAnImageShowsItAndPauses()
{
    Viewer viewer(AniWriter::write(sampleAnimation()), u"busy.ani"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    player(viewer).showStep(1); // frame 1
    // End selects row 2, the image of frame 3. The player has to go to a step that shows it, and
    // step 3 is the only one.
    QTest::keyClick(&viewer.list(), Qt::Key_End);
    QVERIFY(!player(viewer).isPlaying());
    QCOMPARE(stepText(viewer), u"Step 3 of 4 · frame 3"_s);
    QVERIFY(samePixels(framePicture(viewer).image(), animationFrames()[2].image));
    QCOMPARE(viewer.selected(), 2);
    // The picture's accessible name follows the frame on show, with the frame's name first and the
    // facts joined by commas.
    QCOMPARE(accessibleName(QAccessible::queryAccessibleInterface(&framePicture(viewer))),
             u"Frame 3, 32 × 32, 4 bits per pixel, bitmap"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(&framePicture(viewer))->role(),
             QAccessible::Graphic);
}

void TestViewerWindow::savesAndCopiesTheFrameShown()
{
    Viewer viewer(AniWriter::write(sampleAnimation()), u"busy.ani"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    player(viewer).showStep(2); // frame 3, while the list still selects frame 2's image
    QTest::keyClick(&viewer.list(), Qt::Key_C, Qt::ControlModifier);
    // Copying pauses, so the frame copied stays on show and the save below is of the same one.
    QVERIFY(!player(viewer).isPlaying());
    QVERIFY(samePixels(QApplication::clipboard()->mimeData()->imageData().value<QImage>(),
                       animationFrames()[2].image));
    const QString target = viewer.folder.filePath(u"saved.png"_s);
    viewer.expectFileDialog(
        [&](QFileDialog &dialog) {
            // The frame's number takes the place that a group's name has for a program, counted
            // from 1 like the rows.
            QCOMPARE(dialog.selectedFiles(),
                     QStringList{viewer.folder.filePath(u"busy-frame3-32x32.png"_s)});
        },
        target);
    QTest::keyClick(&viewer.list(), Qt::Key_S, Qt::ControlModifier);
    viewer.toolkit.verifyDone();
    QVERIFY(samePixels(readPng(target), animationFrames()[2].image));
}

void TestViewerWindow::theSizeChosenPlaysOn()
{
    // Frames of two sizes each, the small one of the second frame damaged.
    AniWriter::Animation animation;
    // Entry n of both lists goes into frame n. Depths and hot spots vary, so that images of equal
    // size can be told apart in the comparisons.
    const QList<IcoWriter::Entry> small{pointer(16, 32, {1, 1}), truncatedBitmap(16),
                                        pointer(16, 8, {2, 2})};
    const QList<IcoWriter::Entry> large{pointer(32, 32, {3, 3}), pointer(32, 8, {4, 4}),
                                        pointer(32, 4, {5, 5})};
    for (int frame = 0; frame < 3; ++frame)
        animation.frames << IcoWriter::write({small[frame], large[frame]}, IcoWriter::Type::Cursor);
    Viewer viewer(AniWriter::write(animation), u"sizes.ani"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    player(viewer).showStep(0);
    QVERIFY(samePixels(framePicture(viewer).image(), large[0].image)); // the largest, at first
    QTest::keyClick(&viewer.list(), Qt::Key_Home);                     // frame 1's small image
    QVERIFY(samePixels(framePicture(viewer).image(), small[0].image));
    // Choosing the image had paused the player. Space plays on from there, and the size chosen has
    // to outlast the pause.
    QTest::keyClick(&viewer.list(), Qt::Key_Space);
    QVERIFY(player(viewer).isPlaying());
    player(viewer).showNextStep();
    QVERIFY(samePixels(framePicture(viewer).image(), large[1].image)); // its small one is damaged
    // Frame 2 had to fall back to its large image. Frame 3 is small again, so the fallback applies
    // to that frame alone and does not replace the size chosen.
    player(viewer).showNextStep();
    QVERIFY(samePixels(framePicture(viewer).image(), small[2].image));
}

void TestViewerWindow::theHotSpotIsMarkedOnEveryBackdrop_data()
{
    QTest::addColumn<QKeyCombination>("backdrop");
    QTest::newRow("checkerboard") << QKeyCombination(Qt::ControlModifier, Qt::Key_1);
    QTest::newRow("light") << QKeyCombination(Qt::ControlModifier, Qt::Key_2);
    QTest::newRow("dark") << QKeyCombination(Qt::ControlModifier, Qt::Key_3);
}

void TestViewerWindow::theHotSpotIsMarkedOnEveryBackdrop()
{
    QFETCH(QKeyCombination, backdrop);
    // An empty frame, so that nothing but the marker and the backdrop shows.
    IcoWriter::Entry clear = pointer(32, 32, {20, 6});
    clear.image.fill(Qt::transparent);
    AniWriter::Animation animation;
    animation.frames = {IcoWriter::write({clear}, IcoWriter::Type::Cursor)};
    Viewer viewer(AniWriter::write(animation), u"clear.ani"_s);
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QTest::keyClick(&viewer.list(), backdrop.key(), backdrop.keyboardModifiers());
    FramePicture &picture = framePicture(viewer);
    const QImage shown = picture.grab().toImage();
    // Four times its size, centred: the hot spot's pixel is the 4 x 4 square at 80, 24 of the
    // picture.
    const int zoom = FramePicture::zoom(QSize(32, 32));
    QCOMPARE(zoom, 4);
    // The picture widget may be larger than the 128 px that the frame takes at this zoom; half of
    // the rest on each side gives the frame's top left corner.
    const QPoint origin((picture.width() - 32 * zoom) / 2, (picture.height() - 32 * zoom) / 2);
    // The middle of the hot spot's square: 20 × 4 + 2 = 82 across and 6 × 4 + 2 = 26 down from the
    // frame's corner.
    const QPoint centre = origin + QPoint(20 * zoom + zoom / 2, 6 * zoom + zoom / 2);
    // Both start as null rectangles, which uniting with a pixel replaces. They end as the bounds
    // of the black and of the white pixels in the 25 × 25 square around the centre.
    QRect black;
    QRect white;
    for (int y = centre.y() - 12; y <= centre.y() + 12; ++y) {
        for (int x = centre.x() - 12; x <= centre.x() + 12; ++x) {
            if (shown.pixel(x, y) == qRgb(0, 0, 0))
                black |= QRect(x, y, 1, 1);
            else if (shown.pixel(x, y) == qRgb(0xff, 0xff, 0xff))
                white |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!black.isEmpty());
    // One pixel of difference is allowed in all, since the centre of a rectangle with an even side
    // is rounded.
    QVERIFY2((black.center() - centre).manhattanLength() <= 1,
             qPrintable(u"%1,%2"_s.arg(black.center().x()).arg(black.center().y())));
    QVERIFY(black.width() >= 12 && black.height() >= 12);
    // Wrapped in white, on the lightest backdrop too.
    QVERIFY(white.contains(black));
    QVERIFY(shown.pixel(centre + QPoint(6, 1)) == qRgb(0xff, 0xff, 0xff));
}

void TestViewerWindow::aCursorOfOneStepDoesNotPlay()
{
    // With one frame and no play order there is a single step, here with a time of 0. A clock
    // started for it would fire without end and show the same frame again.
    AniWriter::Animation animation;
    animation.frames = {IcoWriter::write({pointer(32, 32, {1, 1})}, IcoWriter::Type::Cursor)};
    animation.jiffies = 0;
    Viewer viewer(AniWriter::write(animation), u"still.ani"_s);
    QVERIFY(!player(viewer).isPlaying());
    QCOMPARE(stepText(viewer), u"Step 1 of 1 · frame 1"_s);
    for (const char *name : {"playPause", "previousStep", "nextStep"})
        QVERIFY(!viewer.action(QString::fromLatin1(name)).isEnabled());
    // Playback is off, but the frame itself is sound, so saving it is still offered.
    QVERIFY(viewer.action(u"saveImage"_s).isEnabled());
}

void TestViewerWindow::aboutNamesTheProgramAndItsVersion()
{
    Viewer viewer(applicationIcon());
    // Scripted before the trigger below, because the modal dialog holds that call until it is
    // closed.
    viewer.toolkit.expectModal([](QDialog &dialog) {
        auto *about = qobject_cast<QMessageBox *>(&dialog);
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), u"About Trovella Viewer"_s);
        QVERIFY2(about->text().startsWith(u"Trovella Viewer "_s + QStringLiteral(TROVELLA_VERSION)),
                 qPrintable(about->text()));
        // Closes the dialog, so that trigger() returns and the test can go on.
        dialog.reject();
    });
    viewer.action(u"about"_s).trigger();
    viewer.toolkit.verifyDone();
}

// Supplies main() with a QApplication, which the widgets need before any window is built.
QTEST_MAIN(TestViewerWindow)
#include "tst_viewerwindow.moc"
