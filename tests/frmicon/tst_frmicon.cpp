/*
 * Checks the main window as it stands before any icons are loaded: its settings, the pixel places
 * of its cells, labels and status lines, its menu tree, the start-up sequence and the ways the
 * program ends. Places are written in twips, at 15 to the pixel, and divided where they are
 * compared. Most tests use Browser, whose scripted toolkit plays the chooser, so expectations come
 * before the call that shows the dialog. The last test runs the real toolkit instead and cancels a
 * real modal chooser. The test of the program's end runs the application's event loop itself,
 * under a watchdog.
 */
#include "frmicon/frmicon.h"
#include "frmicon/iconcell.h"
#include "tests/frmicon/browserfixture.h"
#include "tests/support/modalwatcher.h"
#include "toolkit/qttoolkit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The main window's design, its menu bar, start-up and the ways the program ends.
class TestFrmIcon : public QObject
{
    Q_OBJECT

private slots:
    void windowSettings();
    void clientAreaWhenNotMaximised();
    void cellsAndLabelsStandAtTheirPlaces_data();
    void cellsAndLabelsStandAtTheirPlaces();
    void cellsAndLabelsStartHidden();
    void statusLines();
    void nothingMovesWhenTheWindowIsResized();
    void menuBar();
    void menuItemsStartEnabledWithoutShortcutsOrChecks();
    void startUpShowsTheMaximisedWindowBeforeTheChooser();
    void cancelAtStartUpLeavesAnEmptyWindow();
    void chooserIsCreatedOnceAndKept();
    void aboutShowsTheAboutBox();
    void programEnds_data();
    void programEnds();
    void startUpThroughTheRealChooser();
};

void TestFrmIcon::windowSettings()
{
    Browser browser;
    const FrmIcon &window = browser.window;
    QCOMPARE(window.objectName(), QStringLiteral("FrmIcon"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Trovella v1.0"));
    QCOMPARE(window.font().family(), QStringLiteral("Arial"));
    QCOMPARE(window.font().pointSizeF(), 8.25);
    // Asked separately from the window's font, since a menu bar could otherwise inherit the bold
    // Arial set there.
    QVERIFY(window.font().bold());
    // The menu bar is not one of the window's controls: it keeps the desktop's menu font.
    QCOMPARE(window.menuBar()->font(), QApplication::font(window.menuBar()));
    QVERIFY(!window.menuBar()->font().bold());
    QVERIFY(!window.windowIcon().isNull());
    // Sizable: the frame offers maximising, and nothing fixes the size.
    QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // These are Qt's defaults for a widget without limits, so any fixed or minimum size set on the
    // window would show here.
    QCOMPARE(window.minimumSize(), QSize(0, 0));
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TestFrmIcon::clientAreaWhenNotMaximised()
{
    Browser browser;
    browser.window.showNormal();
    // The position on the screen is settled once the window is exposed, and mapToGlobal() below
    // depends on it.
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    const QWidget &client = *browser.window.centralWidget();
    // 10500 / 15 by 7185 / 15 is 700 x 479 pixels, with the client area's top left corner at (64,
    // 124) on the screen.
    QCOMPARE(client.size(), QSize(10500 / 15, 7185 / 15));
    QCOMPARE(client.mapToGlobal(QPoint(0, 0)), QPoint(960 / 15, 1860 / 15));
    // The menu bar stands above the client area, not in it.
    QCOMPARE(browser.window.menuBar()->geometry().bottom() + 1, client.geometry().top());
}

void TestFrmIcon::cellsAndLabelsStandAtTheirPlaces_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("cellTwips");
    QTest::addColumn<QPoint>("labelTwips");
    // Cells run row by row, seven to a row, 1440 twips apart across and 960 down, starting at
    // (1440, 720). Index 30 is 4 * 7 + 2, so its cell stands at 1440 + 2 * 1440 = 4320 and 720 + 4
    // * 960 = 4560. Its label is 480 twips further left and 600 lower, at (3840, 5160).
    QTest::newRow("0: row 0, column 0") << 0 << QPoint(1440, 720) << QPoint(960, 1320);
    QTest::newRow("6: row 0, column 6") << 6 << QPoint(10080, 720) << QPoint(9600, 1320);
    QTest::newRow("7: row 1, column 0") << 7 << QPoint(1440, 1680) << QPoint(960, 2280);
    QTest::newRow("30: row 4, column 2") << 30 << QPoint(4320, 4560) << QPoint(3840, 5160);
    QTest::newRow("55: row 7, column 6") << 55 << QPoint(10080, 7440) << QPoint(9600, 8040);
}

void TestFrmIcon::cellsAndLabelsStandAtTheirPlaces()
{
    QFETCH(int, index);
    QFETCH(QPoint, cellTwips);
    QFETCH(QPoint, labelTwips);
    Browser browser;
    const QWidget &client = *browser.window.centralWidget();
    // mapTo() measures from the client area however deeply a widget is nested, so the test does
    // not depend on which parent a cell has.
    const auto placeInClient = [&client](const QWidget &widget) {
        return QRect(widget.mapTo(&client, QPoint(0, 0)), widget.size());
    };
    // The twips in the table are multiples of 15, so the division is exact: cell 30 lands on pixel
    // (288, 304).
    QCOMPARE(placeInClient(browser.cell(index)), QRect(cellTwips / 15, QSize(33, 33)));
    QCOMPARE(placeInClient(browser.nameLabel(index)), QRect(labelTwips / 15, QSize(89, 17)));
}

void TestFrmIcon::cellsAndLabelsStartHidden()
{
    Browser browser;
    browser.window.show();
    QCOMPARE(browser.window.findChildren<IconCell *>(QStringLiteral("Picture1")).size(),
             IconsPerPage);
    QCOMPARE(browser.window.findChildren<QLabel *>(QStringLiteral("Label1")).size(), IconsPerPage);
    // The window is on the screen here, so 0 means that the cells themselves are hidden and not
    // merely waiting for their window.
    QCOMPARE(browser.visibleCells(), 0);
    for (int i = 0; i < IconsPerPage; ++i) {
        QVERIFY(browser.cell(i).picture().isNull());
        const QLabel &label = browser.nameLabel(i);
        QCOMPARE(label.text(), QStringLiteral("mmmmmmmm.mmm"));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        // The mask drops the vertical flags, which this test leaves open.
        QCOMPARE(label.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(label.font().family(), QStringLiteral("MS Serif"));
        QCOMPARE(label.font().pointSizeF(), 8.25);
        QVERIFY(!label.font().bold());
        QVERIFY(!label.wordWrap());
    }
}

void TestFrmIcon::statusLines()
{
    Browser browser;
    browser.window.show();
    const QLabel &folder = browser.folderLine();
    const QLabel &page = browser.pageLine();
    // geometry() is relative to the parent widget, so these numbers mean client coordinates only
    // because the loop below also requires the central widget as parent. The folder line comes out
    // at (88, 8), 377 x 25 pixels.
    QCOMPARE(folder.geometry(), QRect(1320 / 15, 120 / 15, 5655 / 15, 375 / 15));
    QCOMPARE(page.geometry(), QRect(7080 / 15, 120 / 15, 3615 / 15, 375 / 15));
    QCOMPARE(folder.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(page.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    for (const QLabel *line : {&folder, &page}) {
        QCOMPARE(line->parentWidget(), browser.window.centralWidget());
        QCOMPARE(line->text(), QString());
        QCOMPARE(line->textFormat(), Qt::PlainText);
        QVERIFY(line->isVisible());
        QCOMPARE(line->font(), browser.window.font());
    }
}

void TestFrmIcon::nothingMovesWhenTheWindowIsResized()
{
    Browser browser;
    browser.window.showNormal();
    const QRect cell55 = browser.cell(55).geometry();
    const QRect label55 = browser.nameLabel(55).geometry();
    const QRect pageLine = browser.pageLine().geometry();
    // One size is smaller than the 700 x 479 client area and one is larger, so both shrinking and
    // growing would show a layout that moves or stretches its widgets.
    for (const QSize size : {QSize(300, 200), QSize(1200, 900)}) {
        browser.window.resize(size);
        QCOMPARE(browser.cell(55).geometry(), cell55);
        QCOMPARE(browser.nameLabel(55).geometry(), label55);
        QCOMPARE(browser.pageLine().geometry(), pageLine);
    }
    // Cells beyond the edge are cut off and not scrolled to. Even at the normal size the last row
    // starts at 7440 / 15 = 496, below the client area's 479 pixels.
    QVERIFY(!browser.window.findChild<QAbstractScrollArea *>());
}

namespace {
// One expected menu entry. An empty caption stands for a separator.
struct Item
{
    const char *name;
    QString caption;
    int index; // -1: none
};

QString caption(const char *text)
{
    return QString::fromLatin1(text);
}
} // namespace

void TestFrmIcon::menuBar()
{
    Browser browser;
    // The order of this list is the order on the bar. Captions include the "&" that marks the
    // access key, so a moved access key fails the test too.
    const QList<Item> bar = {{"MNUFile", caption("&File"), 1},
                             {"MNUPrint", caption("&Print"), 5},
                             {"MNUPrvPg", caption("Pre&vious Page"), 10},
                             {"MNUNxtPg", caption("&Next page"), 9},
                             {"MNUGoto", caption("&Goto"), -1},
                             {"MNUHelp", caption("&Help"), 12}};
    const QMap<QString, QList<Item>> submenus = {
        {QStringLiteral("MNUFile"),
         {{"MNUView", caption("&Load Icons..."), 2},
          {"MNUSpc2", QString(), 3},
          {"MNUExit", caption("E&xit"), 4}}},
        {QStringLiteral("MNUPrint"),
         {{"MNUPrtAll", caption("Print &All"), 6}, {"MNUPrtPg", caption("Print Pa&ge"), 7}}},
        {QStringLiteral("MNUGoto"),
         {{"MNUFirst", caption("&First Page"), -1},
          {"MNULast", caption("&Last Page"), -1},
          {"MNUPage", caption("Page &Number..."), -1}}},
        {QStringLiteral("MNUHelp"), {{"MNUAbout", caption("&About"), 13}}},
    };
    // QCOMPARE returns from this lambda only, so after a failure in one menu the others are still
    // checked. The sizes are compared first, which keeps actions[i] within range.
    const auto check = [](const QList<QAction *> &actions, const QList<Item> &items) {
        QCOMPARE(actions.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QAction &action = *actions[i];
            QCOMPARE(action.objectName(), QLatin1String(items[i].name));
            QCOMPARE(action.text(), items[i].caption);
            QCOMPARE(action.isSeparator(), items[i].caption.isEmpty());
            // An entry without a number must lack the property altogether; a property holding -1
            // would fail.
            QCOMPARE(action.property("index").isValid(), items[i].index != -1);
            if (items[i].index != -1)
                QCOMPARE(action.property("index").toInt(), items[i].index);
        }
    };
    const QList<QAction *> headings = browser.window.menuBar()->actions();
    check(headings, bar);
    for (const QAction *heading : headings) {
        // value() returns an empty list for a heading that is not in the map, and that is how
        // "MNUPrvPg" and "MNUNxtPg" are expected to have no submenu.
        const QList<Item> expected = submenus.value(heading->objectName());
        // The page commands on the bar act on one click: they open no submenu.
        QCOMPARE(heading->menu() != nullptr, !expected.isEmpty());
        if (heading->menu()) {
            QCOMPARE(heading->menu()->objectName(), heading->objectName());
            check(heading->menu()->actions(), expected);
        }
    }
}

void TestFrmIcon::menuItemsStartEnabledWithoutShortcutsOrChecks()
{
    Browser browser;
    const QList<QAction *> actions = browser.window.menuBar()->findChildren<QAction *>();
    // Guards against a search that finds too little and lets the loop pass on nothing. The menus
    // listed in menuBar() have 6 + 3 + 2 + 3 + 1 = 15 entries, the separator included.
    QVERIFY(actions.size() >= 15);
    for (const QAction *action : actions) {
        // Actions without an object name are not among the designed items, each of which has one.
        if (action->objectName().isEmpty())
            continue;
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        QVERIFY2(action->isVisible(), qPrintable(action->objectName()));
        QVERIFY2(!action->isCheckable(), qPrintable(action->objectName()));
        QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->objectName()));
    }
}

void TestFrmIcon::startUpShowsTheMaximisedWindowBeforeTheChooser()
{
    Browser browser;
    bool shownMaximised = false;
    QString chooserName;
    // Runs while the chooser is up, in the middle of start(), the one moment at which the order of
    // window and chooser can be seen. If no chooser came, both variables would keep their initial
    // values and the checks below would fail.
    browser.expectChooserCancelled([&](QDialog &chooser) {
        shownMaximised = browser.window.isVisible() && browser.window.isMaximized();
        chooserName = chooser.objectName();
    });
    browser.start();
    QVERIFY(shownMaximised);
    QCOMPARE(chooserName, QStringLiteral("FRMDir"));
}

void TestFrmIcon::cancelAtStartUpLeavesAnEmptyWindow()
{
    Browser browser;
    browser.expectChooserCancelled();
    browser.start();
    QVERIFY(browser.window.isVisible());
    QVERIFY(browser.window.isMaximized());
    QCOMPARE(browser.visibleCells(), 0);
    QCOMPARE(browser.folderLine().text(), QString());
    QCOMPARE(browser.pageLine().text(), QString());
    // The print and page commands stay enabled although there is nothing to print or turn to.
    for (const char *name : {"MNUPrint", "MNUPrvPg", "MNUNxtPg", "MNUGoto"})
        QVERIFY2(browser.action(name).isEnabled(), name);
    const BrowserState &state = browser.window.state();
    QCOMPARE(state.FolderPath, QString());
    QCOMPARE(state.IconCount, 0);
    QCOMPARE(state.PageCount, 0);
    // The current page is 1 even when there are no pages, so it can be greater than PageCount.
    QCOMPARE(state.CurrentPage, 1);
}

void TestFrmIcon::chooserIsCreatedOnceAndKept()
{
    Browser browser;
    QList<QDialog *> shown;
    // Two choosers are expected up front: start() uses up the first and "MNUView" the second.
    for (int i = 0; i < 2; ++i) {
        browser.expectChooserCancelled([&](QDialog &chooser) { shown.append(&chooser); });
    }
    browser.start();
    browser.choose("MNUView");
    QCOMPARE(shown.size(), 2);
    // The same address twice means the same dialog was shown again.
    QCOMPARE(shown[0], shown[1]);
    QCOMPARE(shown[0]->parentWidget(), &browser.window);
}

void TestFrmIcon::aboutShowsTheAboutBox()
{
    Browser browser;
    QString shown;
    browser.toolkit.expectModal([&](QDialog &dialog) {
        shown = dialog.objectName();
        // The box has to be closed from inside the script, since the command that shows it ends
        // only after it.
        dialog.close();
    });
    browser.choose("MNUAbout");
    QCOMPARE(shown, QStringLiteral("icabout"));
}

void TestFrmIcon::programEnds_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Exit") << false;
    QTest::newRow("the window's close box") << true;
}

void TestFrmIcon::programEnds()
{
    QFETCH(bool, closeBox);
    Browser browser;
    // A QPointer turns null if the chooser is deleted, so the checks at the end can tell a chooser
    // that was kept from one that is gone without touching a dead object.
    QPointer<QDialog> chooser;
    browser.expectChooserCancelled([&](QDialog &dialog) { chooser = &dialog; });
    browser.start();
    // Nothing may stand between the command and the end: no question, no message.
    QTimer::singleShot(0, &browser.window, [&] {
        if (closeBox)
            browser.window.close();
        else
            browser.choose("MNUExit");
    });
    // Ends the loop if the program does not; it dies with this row, so it cannot end a loop
    // another test runs later.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Exit code 1 tells a timeout from the program's own end, which gives 0.
    watchdog.callOnTimeout([] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    // The zero timer above fires once this loop runs, so the command is given inside the loop it
    // is meant to end. Given earlier, it would find no running loop to quit.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!browser.window.isVisible());
    QVERIFY(chooser);
    QVERIFY(!chooser->isVisible());
    // The chooser still belongs to the window, which will delete it; ending the program hides it
    // but does not destroy it.
    QCOMPARE(chooser->parentWidget(), &browser.window);
}

void TestFrmIcon::startUpThroughTheRealChooser()
{
    QtToolkit toolkit;
    FrmIcon window(toolkit);
    QString chooserName;
    // Registered before formLoad(), because a real modal dialog holds up its caller while it is
    // open and the test could not reach it afterwards.
    whenModalShown([&](QWidget &modal) {
        chooserName = modal.objectName();
        // If the button is missing the modal is hidden instead, so that the test fails on its
        // checks and does not hang.
        if (auto *cancel = modal.findChild<QPushButton *>(QStringLiteral("CMDCancel")))
            cancel->click();
        else
            modal.hide();
    });
    window.formLoad();
    // The start-up counts as a command, so its end is awaited before the window's state is read.
    QVERIFY(waitForCommand(window));
    QCOMPARE(chooserName, QStringLiteral("FRMDir"));
    QVERIFY(window.isMaximized());
    QCOMPARE(window.state().FolderPath, QString());
    QCOMPARE(window.state().CurrentPage, 1);
}

QTEST_MAIN(TestFrmIcon)
#include "tst_frmicon.moc"
