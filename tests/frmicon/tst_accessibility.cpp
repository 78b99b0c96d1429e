/*
 * Asks Qt's accessibility layer, inside the test process, for the roles, names, relations and
 * actions that the main window, the folder chooser and the About box offer, and measures the
 * contrast of their text under a dark palette. Small helpers fetch an object's accessible
 * interface or compute contrast; the Windows struct puts the three windows on screen together for
 * the tests that go through them all. The chooser fills its list on a thread of its own, so a test
 * waits for the listing before it looks at the controls. The contrast test changes the
 * application's palette, which the whole process shares, and puts it back when it ends.
 */
#include "core/filelist.h"
#include "frmdir/frmdir.h"
#include "frmicon/iconcell.h"
#include "icabout/icabout.h"
#include "tests/frmicon/browserfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// The interface belongs to Qt's accessibility cache, so callers must not delete it. A null object
// gives a null interface, which accessibleName() and hasRelation() use directly, so the object has
// to exist.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString accessibleName(QObject *object)
{
    return accessible(object)->text(QAccessible::Name);
}

bool hasRelation(QObject *from, QAccessible::Relation relation, QObject *to)
{
    // The argument filters by kind of relation. Each result pairs the interface at the other end
    // with the kind, so the comparison is made on the object behind that interface.
    const auto relations = accessible(from)->relations(relation);
    return std::any_of(relations.begin(), relations.end(),
                       [to](const auto &related) { return related.first->object() == to; });
}

// The three windows as a user meets them: the main window showing a page, the folder chooser
// and the About box, each shown.
struct Windows
{
    // This chooser is separate from the one browser.load() goes through: it is built on its own
    // file list and merely shown, so all three windows can be open at once. The helpers record
    // their own failures, so their results are not looked at here.
    Windows()
    {
        icons.addIcons(3);
        browser.load(icons.path());
        waitForListing(chooser); // its first folder is listed on a thread of its own
        browser.window.show();
        chooser.show();
        about->show();
    }

    // The pointers are borrowed and are good for as long as this struct lives.
    QList<QWidget *> all() { return {&browser.window, &chooser, about.get()}; }

    // The order of these members matters. The chooser is built on mainFileList and the About box
    // on browser.toolkit, so both of those are declared earlier, exist first and are destroyed
    // later.
    IconFolder icons;
    Browser browser;
    FileList mainFileList;
    FRMDir chooser{mainFileList};
    std::unique_ptr<icabout> about = std::make_unique<icabout>(browser.toolkit);
};

// A desktop's dark palette, as Adwaita-dark hands it to Qt: light text on dark grounds.
QPalette darkPalette()
{
    QPalette dark;
    // The first element spells out std::pair because the list's type is deduced from it; the
    // others convert to that type. setColor() without a colour group sets active, inactive and
    // disabled alike, so a window that lacks the focus is measured with the same colours.
    for (const auto &[role, colour] : {std::pair(QPalette::Window, QColor(0x35, 0x35, 0x35)),
                                       {QPalette::WindowText, Qt::white},
                                       {QPalette::Base, QColor(0x2d, 0x2d, 0x2d)},
                                       {QPalette::AlternateBase, QColor(0x3a, 0x3a, 0x3a)},
                                       {QPalette::Text, Qt::white},
                                       {QPalette::Button, QColor(0x3c, 0x3c, 0x3c)},
                                       {QPalette::ButtonText, Qt::white},
                                       {QPalette::Highlight, QColor(0x15, 0x53, 0x9e)},
                                       {QPalette::HighlightedText, Qt::white},
                                       {QPalette::Light, QColor(0x50, 0x50, 0x50)},
                                       {QPalette::Mid, QColor(0x28, 0x28, 0x28)},
                                       {QPalette::Dark, QColor(0x1e, 0x1e, 0x1e)}})
        dark.setColor(role, colour);
    return dark;
}

// Turns an sRGB colour into its linear brightness, from 0 for black to 1 for white; the three
// weights add up to 1. The grey 0x353535 of the dark palette has channels of about 0.208, which
// come out at about 0.036.
double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        // Very dark channels follow a straight line and the rest a power curve.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant, and the
    // added 0.05 keeps the division defined for black. White on 0x353535 gives 1.05 / 0.0856,
    // about 12.3.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a widget's text is drawn on: its own background where it fills it or the style
// draws it (buttons, boxes, lists), else that of the nearest ancestor that fills its own.
QColor groundOf(const QWidget &widget)
{
    const QWidget *ground = &widget;
    // A window ends the climb, so parentWidget() is not null inside the loop. A background role
    // other than Window also ends it: a push button has the role Button and is its own ground,
    // while a plain label climbs to the window.
    while (!ground->isWindow() && !ground->autoFillBackground() &&
           ground->backgroundRole() == QPalette::Window)
        ground = ground->parentWidget();
    return ground->palette().color(ground->backgroundRole());
}

// The widgets of a window that show text.
QList<QWidget *> textWidgets(QWidget &window)
{
    QList<QWidget *> found;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // Hidden widgets draw nothing. With the three icons that Windows loads, the name labels of
        // the unused cells drop out here.
        if (!widget->isVisible())
            continue;
        // An item view draws its rows on its viewport, whose palette and roles are the ones to
        // measure, so the viewport is listed in place of the view.
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QPushButton *>(widget) ||
            qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget) ||
            qobject_cast<QMenuBar *>(widget))
            found.append(widget);
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            found.append(view->viewport());
    }
    return found;
}

// The strongest contrast any drawn pixel of the label has against the label's ground: the
// core of its letters.
double strongestDrawnContrast(QLabel &label)
{
    const QColor ground = groundOf(label);
    // grab() renders the label as the style paints it, so this sees the colour really used, where
    // the palette tells only the colour intended.
    const QImage drawn = label.grab().toImage();
    // 1 is the lowest possible ratio and is what a label that draws nothing returns.
    double strongest = 1;
    // The maximum is taken because smoothed edges blend the letters into the ground; an average
    // would mostly measure the ground.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            strongest = std::max(strongest, contrast(drawn.pixelColor(x, y), ground));
    return strongest;
}
} // namespace

// What a screen reader and a user of a dark desktop meet in the three windows, asked of Qt's
// accessibility layer in-process.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void chooserControlsAreNamedAndRoled_data();
    void chooserControlsAreNamedAndRoled();
    void focusableControlsHaveNamesOfTheirOwn();
    void pathBoxIsLabelledByDirectory();
    void driveListTellsItsDriveAndDropsDown();
    void folderRowsAreNamedByTheirFolders();
    void cellsAreImagesNamedByTheirFiles();
    void statusLinesAreLabelsThatFollowThePage();
    void aboutPictureIsANamedImageThatCanBePressed();
    void textKeepsItsContrastUnderADarkPalette();
};

void TestAccessibility::chooserControlsAreNamedAndRoled_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("drive list") << "DRVDir" << int(QAccessible::ComboBox) << "Drive";
    QTest::newRow("directory list") << "FLEDir" << int(QAccessible::List) << "Folders";
    QTest::newRow("label") << "LBLDir" << int(QAccessible::StaticText) << "Directory";
    // The path box has no text of its own for a name: it carries the caption's, so both rows
    // expect "Directory".
    QTest::newRow("path box") << "TXTDir" << int(QAccessible::EditableText) << "Directory";
    QTest::newRow("OK") << "CMDOK" << int(QAccessible::Button) << "OK";
    QTest::newRow("Cancel") << "CMDCancel" << int(QAccessible::Button) << "Cancel";
}

void TestAccessibility::chooserControlsAreNamedAndRoled()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    FileList mainFileList;
    FRMDir chooser(mainFileList);
    QVERIFY(waitForListing(chooser)); // its first folder is listed on a thread of its own
    auto *widget = chooser.findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(int(accessible(widget)->role()), role);
    QCOMPARE(accessibleName(widget), name);
}

void TestAccessibility::focusableControlsHaveNamesOfTheirOwn()
{
    Windows windows;
    for (QWidget *window : windows.all()) {
        // Names need to be unique within one window only, so the list starts afresh for each; two
        // dialogs may both have an "OK".
        QStringList names;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // The direct children of an item view, such as its viewport, are parts of that view
            // and not controls with a name of their own.
            if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() ||
                qobject_cast<QAbstractItemView *>(widget->parentWidget()))
                continue;
            const QString name = accessibleName(widget);
            QVERIFY2(!name.isEmpty(),
                     qPrintable(widget->objectName() + QStringLiteral(" has no name")));
            QVERIFY2(!names.contains(name),
                     qPrintable(name + QStringLiteral(" names two controls")));
            names.append(name);
        }
        // The main window is worked through its menu bar alone; the dialogs have controls.
        QVERIFY2(!names.isEmpty() || window == &windows.browser.window,
                 qPrintable(window->objectName() + QStringLiteral(" has no focusable control")));
    }
}

void TestAccessibility::pathBoxIsLabelledByDirectory()
{
    FileList mainFileList;
    FRMDir chooser(mainFileList);
    QVERIFY(waitForListing(chooser)); // its first folder is listed on a thread of its own
    auto *label = chooser.findChild<QLabel *>(QStringLiteral("LBLDir"));
    auto *pathBox = chooser.findChild<QLineEdit *>(QStringLiteral("TXTDir"));
    // The relation is asked from both ends: the label must be what labels the box, and the box
    // what the label labels. A screen reader may start from either.
    QVERIFY(hasRelation(pathBox, QAccessible::Label, label));
    QVERIFY(hasRelation(label, QAccessible::Labelled, pathBox));
    // The caption has no access key, and the buddy must not give it one.
    QCOMPARE(label->text(), QStringLiteral("Directory"));
}

void TestAccessibility::driveListTellsItsDriveAndDropsDown()
{
    FileList mainFileList;
    FRMDir chooser(mainFileList);
    QVERIFY(waitForListing(chooser)); // its first folder is listed on a thread of its own
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *drives = chooser.findChild<QComboBox *>(QStringLiteral("DRVDir"));
    QAccessibleInterface *list = accessible(drives);
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("/"));
    // The closed list offers its item view as its one child, through which the drives are reached.
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->object(), drives->view());
    QVERIFY(list->state().collapsed);
    // Opens the list through the accessible action, as assistive software would, without a mouse
    // or key event.
    list->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(drives->view()->isVisible());
    QVERIFY(list->state().expanded);
    drives->hidePopup();
}

void TestAccessibility::folderRowsAreNamedByTheirFolders()
{
    IconFolder folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral(".icons")));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("alpha")));
    FileList mainFileList;
    FRMDir chooser(mainFileList);
    QVERIFY(waitForListing(chooser)); // its first folder is listed on a thread of its own
    auto *folders = chooser.findChild<QAbstractItemView *>(QStringLiteral("FLEDir"));
    // A new path starts another listing, so the rows are not to be read until "OK" is on again.
    folders->setProperty("path", folder.path());
    QVERIFY(waitForListing(chooser));
    QAccessibleTableInterface *rows = accessible(folders)->tableInterface();
    QVERIFY(rows);
    const int count = folders->model()->rowCount();
    QCOMPARE(rows->rowCount(), count);
    // Counted from the end, so whatever rows stand before the two subfolders do not matter.
    // ".icons" sorts ahead of "alpha".
    QCOMPARE(rows->cellAt(count - 2, 0)->text(QAccessible::Name), QStringLiteral(".icons"));
    QCOMPARE(rows->cellAt(count - 1, 0)->text(QAccessible::Name), QStringLiteral("alpha"));
}

void TestAccessibility::cellsAreImagesNamedByTheirFiles()
{
    Browser browser;
    IconFolder icons;
    // One icon more than a page holds gives a second page with a single icon, so the page turn
    // below leaves one named cell and the rest empty.
    QVERIFY(icons.addIcons(IconsPerPage + 1));
    browser.load(icons.path());
    browser.window.show();
    for (int i = 0; i < IconsPerPage; ++i) {
        QAccessibleInterface *cell = accessible(&browser.cell(i));
        QCOMPARE(cell->role(), QAccessible::Graphic);
        QCOMPARE(cell->text(QAccessible::Name), IconFolder::iconName(i));
    }
    browser.choose("MNUNxtPg");
    QCOMPARE(accessibleName(&browser.cell(0)), IconFolder::iconName(IconsPerPage));
    // The cells after the last icon are empty and have no name.
    QCOMPARE(accessibleName(&browser.cell(1)), QString());
    QCOMPARE(accessibleName(&browser.cell(IconsPerPage - 1)), QString());
}

void TestAccessibility::statusLinesAreLabelsThatFollowThePage()
{
    Browser browser;
    IconFolder icons;
    QVERIFY(icons.addIcons(IconsPerPage + 1));
    browser.load(icons.path());
    // Both interfaces are fetched once and kept across the page turn, so the last check also shows
    // that a reader holding on to one gets the new text.
    QAccessibleInterface *folderLine = accessible(&browser.folderLine());
    QAccessibleInterface *pageLine = accessible(&browser.pageLine());
    QCOMPARE(folderLine->role(), QAccessible::StaticText);
    QCOMPARE(pageLine->role(), QAccessible::StaticText);
    QCOMPARE(folderLine->text(QAccessible::Name), QStringLiteral("Icons found in ") + icons.path());
    QCOMPARE(pageLine->text(QAccessible::Name), pageLineText(1, 2));
    // Both lines have the same role, and their descriptions are what tells a user which is which.
    QVERIFY(folderLine->text(QAccessible::Description) != pageLine->text(QAccessible::Description));
    browser.choose("MNUNxtPg");
    QCOMPARE(pageLine->text(QAccessible::Name), pageLineText(2, 2));
}

void TestAccessibility::aboutPictureIsANamedImageThatCanBePressed()
{
    ScriptedToolkit toolkit;
    icabout box(toolkit);
    box.show();
    QAccessibleInterface *picture = accessible(box.findChild<QLabel *>(QStringLiteral("PctIcon")));
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QVERIFY(!picture->text(QAccessible::Name).isEmpty());
    QVERIFY(picture->state().focusable);
    QVERIFY(picture->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // The beep and the message come while doAction() runs, so they are expected beforehand;
    // verifyDone() then asks the toolkit whether they came.
    toolkit.expectBeep();
    toolkit.expectMessage(QStringLiteral("Chicken-Chow-Mein-ey!"), MessageStyle::Exclamation,
                          QStringLiteral("Wakko"));
    picture->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    toolkit.verifyDone();
    QCOMPARE(accessibleName(box.findChild<QPushButton *>(QStringLiteral("CmdOK"))),
             QStringLiteral("Otay!"));
}

void TestAccessibility::textKeepsItsContrastUnderADarkPalette()
{
    const QPalette desktop = QApplication::palette();
    QApplication::setPalette(darkPalette());
    // A failing QVERIFY2 returns early, so a guard restores the palette. It is declared before the
    // windows, which are therefore destroyed while the dark palette still applies.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });
    // Built after the palette is set, so that the windows start up under it, colours chosen in
    // their constructors included.
    Windows windows;
    for (QWidget *window : windows.all()) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (QWidget *widget : textWidgets(*window)) {
            const QString where =
                window->objectName() + QLatin1Char('/') +
                (widget->objectName().isEmpty() ? QLatin1String(widget->metaObject()->className())
                                                : widget->objectName());
            // The palette's colours are checked for every listed widget. Labels with text are then
            // measured again as drawn, which also catches a colour that does not come from the
            // palette.
            const double ratio =
                contrast(widget->palette().color(widget->foregroundRole()), groundOf(*widget));
            QVERIFY2(ratio >= 4.5, qPrintable(where + QStringLiteral(": %1:1").arg(ratio)));
            auto *label = qobject_cast<QLabel *>(widget);
            // A label without text, such as an empty status line, draws no letters and would
            // measure 1:1, so it is left out.
            if (label && !label->text().isEmpty()) {
                const double drawn = strongestDrawnContrast(*label);
                QVERIFY2(drawn >= 4.5,
                         qPrintable(where + QStringLiteral(" drawn at %1:1").arg(drawn)));
            }
        }
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
