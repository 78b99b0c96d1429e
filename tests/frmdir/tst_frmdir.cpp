#include "core/filelist.h"
#include "frmdir/dirlistbox.h"
#include "frmdir/drivelistbox.h"
#include "frmdir/frmdir.h"
#include "toolkit/designfont.h"
#include "toolkit/qttoolkit.h"
#include "toolkit/twips.h"

#include "tests/support/modalwatcher.h"
#include "tests/support/permissionoverride.h"
#include "tests/support/scriptedtoolkit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An empty file: the file list goes by names alone.
void touch(const QString &path)
{
    // Opening for writing creates the file, and the destructor closes it. A missing fixture stops
    // the whole run, since later checks would then fail for the wrong reason.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the fixture");
}

// A folder of subfolders and one icon file, which the directory list must not show and the
// main window's file list lists when the folder is chosen.
class FolderFixture
{
public:
    // The names are relative to the temporary folder and one level deep, as mkdir() makes no
    // parents. Deeper folders are made by the tests themselves.
    explicit FolderFixture(const QStringList &subfolders)
    {
        for (const QString &name : subfolders)
            QDir(m_dir.path()).mkdir(name);
        // With one file in every fixture, a chosen folder can be told from none: listedFolder()
        // gives its path instead of an empty string.
        touch(sub(QStringLiteral("icon.ico")));
    }

    QString path() const { return m_dir.path(); }
    // Joins text and touches no disk, so the name may span levels, as in "alpha/icon.ico", and
    // need not exist yet.
    QString sub(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    // Removes the folder and its contents when destroyed. Tests declare their fixtures before the
    // Chooser, so the chooser goes first and its folders are still there until then.
    QTemporaryDir m_dir;
};

// The chooser as the main window holds it, with handles on its controls.
struct Chooser
{
    // The chooser as it opens, its first folder listed.
    Chooser() { settle(); }

    // Must stay above the dialog: members are built in this order and destroyed in reverse, and
    // the dialog works on this very list for as long as it lives.
    FileList mainFileList;
    FRMDir dialog{mainFileList, nullptr};

    // Folders are listed on the chooser's own thread: waits until the listings asked for are in.
    void settle()
    {
        // qWaitFor() runs the event loop while it polls, which lets results from the other thread
        // be delivered; with nothing pending it returns at once. QFAIL records the failure but
        // leaves only this function, so the calling test goes on to its own checks.
        if (!QTest::qWaitFor([this] { return !dialog.isListing(); }, 30'000))
            QFAIL("the chooser's listing never came");
    }

    // The controls are found by object name and type. findChild() gives null when either does not
    // match, and these accessors dereference at once, so a renamed control has to be renamed here
    // and in the tests' data tables too.
    DriveListBox &drives() { return *dialog.findChild<DriveListBox *>(QStringLiteral("DRVDir")); }
    DirListBox &folders() { return *dialog.findChild<DirListBox *>(QStringLiteral("FLEDir")); }
    QLineEdit &pathText() { return *dialog.findChild<QLineEdit *>(QStringLiteral("TXTDir")); }
    QPushButton &ok() { return *dialog.findChild<QPushButton *>(QStringLiteral("CMDOK")); }
    QPushButton &cancel() { return *dialog.findChild<QPushButton *>(QStringLiteral("CMDCancel")); }

    // Sets the path the way the other windows' tests script the chooser.
    void openFolder(const QString &path)
    {
        // Goes through the property on a plain QObject, so a caller needs the object name but not
        // the class. It works on a hidden chooser as well as a shown one.
        dialog.findChild<QObject *>(QStringLiteral("FLEDir"))->setProperty("path", path);
        settle();
    }

    // Shows the chooser through the seam as the main window does.
    void showModal(std::function<void(QDialog &)> script)
    {
        // A new toolkit for each showing keeps expectations from carrying over to the next. The
        // script has to be registered before showModal(), as it is what acts on the dialog while
        // that call runs. Scripts may capture the test's locals by reference, since they are used
        // up before this returns.
        ScriptedToolkit toolkit;
        toolkit.expectModal(std::move(script));
        toolkit.showModal(dialog);
        toolkit.verifyDone();
    }

    // Needed before sending keys or asking for the focus widget: QApplication::focusWidget() is
    // null while no window of the program is active. Gives false if the window does not become
    // active in time.
    bool showActive()
    {
        dialog.show();
        return QTest::qWaitForWindowActive(&dialog);
    }

    // The row showing this name, invalid unless exactly one does.
    QModelIndex row(const QString &text)
    {
        // Two hits are enough to tell a unique name from a repeated one, so the search stops
        // there. The search covers the way down as well as the subfolders: a subfolder named like
        // one of the folders above it gives two hits and thus an invalid index.
        const QModelIndexList found = folders().model()->match(
            folders().model()->index(0, 0), Qt::DisplayRole, text, 2, Qt::MatchExactly);
        return found.size() == 1 ? found.constFirst() : QModelIndex();
    }

    int count() { return folders().model()->rowCount(); }
    QString text(int row) { return folders().model()->index(row, 0).data().toString(); }
    // Empty when no row is current, because an invalid index has no data.
    QString currentText() { return folders().currentIndex().data().toString(); }

    // Takes the rows from "from" up to but not including "to". With the open folder in row 3 and 6
    // rows in all, texts(4, 6) gives its two subfolders, and equal bounds give an empty list.
    QStringList texts(int from, int to)
    {
        QStringList result;
        for (int row = from; row < to; ++row)
            result.append(text(row));
        return result;
    }

    void doubleClick(const QModelIndex &row)
    {
        // visualRect() is in viewport coordinates, so a row scrolled out of view would put the
        // click outside the viewport. The mouse events go to the viewport because that is the
        // widget in which an item view receives them.
        folders().scrollTo(row);
        QTest::mouseDClick(folders().viewport(), Qt::LeftButton, {},
                           folders().visualRect(row).center());
        // The rows may have been listed anew by now, so take indexes afresh after this call.
        settle();
    }

    // Highlights the row and presses the key in the list, as a keyboard user does.
    void press(const QModelIndex &row, Qt::Key key)
    {
        folders().setFocus();
        // Moving the highlight opens nothing by itself; the key that follows does.
        folders().setCurrentIndex(row);
        QTest::keyClick(&folders(), key);
        settle();
    }
};

// The folder whose icon files the main window's file list holds, from the first of them; empty
// when it holds none.
QString listedFolder(const FileList &list)
{
    if (list.count() == 0)
        return {};
    // Takes the directory part of the first file's path: "/tmp/x/icon.ico" gives "/tmp/x". The
    // stored path is bytes and is decoded first, so a name that is not valid UTF-8 would not
    // survive this; the test for such names compares bytes instead.
    return QFileInfo(QFile::decodeName(list.filePath(0))).path();
}
} // namespace

// Qt Test runs the private slots one by one, and a slot with the suffix _data fills the table for
// its namesake, which then runs once per row. Every test builds its own Chooser, so none relies on
// the state another has left. A new test has to be declared here as a private slot to be run.
class TestFRMDir : public QObject
{
    Q_OBJECT

private slots:
    void firstOpeningShowsTheRootWithFocusInTheTextBox();
    void layoutFollowsTheDesign_data();
    void layoutFollowsTheDesign();
    void dialogIsFixedAtItsPlace();
    void tabOrderFollowsTheDesign();
    void listShowsTheWayDownThenTheSubfolders();
    void namesAreShownWithEveryCharacter();
    void deepFolderStaysInView_data();
    void deepFolderStaysInView();
    void openingAFolderPutsItsPathInTheTextBox_data();
    void openingAFolderPutsItsPathInTheTextBox();
    void openingAFolderOnTheWayDownGoesUp();
    void folderNamedInBytesThatAreNotUtf8OpensByItsBytes();
    void enterOnAFocusedButtonPressesIt_data();
    void enterOnAFocusedButtonPressesIt();
    void enterElsewhereChoosesNothing_data();
    void enterElsewhereChoosesNothing();
    void typingMovesOnlyTheHighlight();
    void settingTheOpenFolderAgainIsNoChange();
    void pickingADriveMovesTheList();
    void pickingTheSelectedDriveAfterCancelOpensIt();
    void pickingAVanishedDriveOpensTheNearestFolder();
    void selectedDriveStaysWhileItIsOffered();
    void openingTheDriveListDropsUnmountedDrives();
    void unopenableFolderLeavesTheListUsable_data();
    void unopenableFolderLeavesTheListUsable();
    void okSetsTheMainFileListAndHides();
    void onlyCancelTakesInputWhileOkLists();
    void typedTextIsIgnored();
    void cancelEmptiesThePathAndLeavesTheMainFileList_data();
    void cancelEmptiesThePathAndLeavesTheMainFileList();
    void reopeningAfterOkKeepsEverything();
    void okAfterCancelReportsNoFolder();
    void realModalShowReturnsOnOk();
};

// The first checks need no showing, since creating the chooser is enough to open the root. The
// modal run after them finds out which control gets the focus.
void TestFRMDir::firstOpeningShowsTheRootWithFocusInTheTextBox()
{
    Chooser chooser;
    // The load handler ran at creation: "c:\" stands for the root.
    QCOMPARE(chooser.dialog.chosenPath(), QStringLiteral("/"));
    QCOMPARE(chooser.pathText().text(), QStringLiteral("/"));
    QCOMPARE(chooser.drives().drive(), QStringLiteral("/"));
    QCOMPARE(chooser.text(0), QStringLiteral("/"));
    QVERIFY(chooser.count() > 1); // the root's subfolders

    // Read while the dialog is up, because the focus is gone once it hides. It stays null if the
    // window never becomes active, and the comparison after the run then fails.
    QWidget *focus = nullptr;
    chooser.showModal([&](QDialog &dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        focus = QApplication::focusWidget();
        chooser.cancel().click();
    });
    QCOMPARE(focus, &chooser.pathText());
}

// One row per control: its object name, its place and size in twips as x, y, width and height, and
// whether its font is bold.
void TestFRMDir::layoutFollowsTheDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("bold");
    // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips: 120, 2175 and 330 come to 8, 145
    // and 22 pixels.
    QTest::newRow("DRVDir") << "DRVDir" << QRect(120, 120, 2175, 330) << true;
    QTest::newRow("FLEDir") << "FLEDir" << QRect(120, 480, 2175, 1710) << false;
    QTest::newRow("LBLDir") << "LBLDir" << QRect(2520, 480, 2535, 255) << true;
    QTest::newRow("TXTDir") << "TXTDir" << QRect(2400, 720, 2655, 855) << true;
    QTest::newRow("CMDOK") << "CMDOK" << QRect(2400, 1680, 1215, 495) << true;
    QTest::newRow("CMDCancel") << "CMDCancel" << QRect(3840, 1680, 1215, 495) << true;
}

void TestFRMDir::layoutFollowsTheDesign()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, bold);
    Chooser chooser;
    // Shown before it is measured, since Qt polishes widgets on showing and that can still change
    // a font.
    chooser.dialog.show();
    const auto *widget = chooser.dialog.findChild<QWidget *>(name);
    QVERIFY(widget);
    // geometry() is relative to the parent widget, so the table holds for controls whose parent
    // starts at the dialog's own corner. The expected pixels come from twipsRect(), which leaves
    // the conversion itself out of this check.
    QCOMPARE(widget->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(widget->font(), designFont(QStringLiteral("Arial"), 8.25, bold));
}

void TestFRMDir::dialogIsFixedAtItsPlace()
{
    Chooser chooser;
    QVERIFY(chooser.showActive());
    // The space at the end belongs to the expected title.
    QCOMPARE(chooser.dialog.windowTitle(), QStringLiteral("Select Folder "));
    // For a window, geometry() leaves out the frame, so this is the place on the screen of the
    // area inside it.
    QCOMPARE(chooser.dialog.geometry(), twipsRect(4755, 2565, 5160, 2280));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(chooser.dialog.minimumSize(), chooser.dialog.maximumSize());
    const Qt::WindowFlags flags = chooser.dialog.windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(chooser.dialog.findChild<QLabel *>(QStringLiteral("LBLDir"))->text(),
             QStringLiteral("Directory"));
    QCOMPARE(chooser.ok().text(), QStringLiteral("OK"));
    QCOMPARE(chooser.cancel().text(), QStringLiteral("Cancel"));
    // A push button in a QDialog has autoDefault on unless it is turned off. It would then become
    // the default on getting the focus, and Return in another control could press it.
    for (const QPushButton *button : {&chooser.ok(), &chooser.cancel()})
        QVERIFY(!button->isDefault() && !button->autoDefault());
}

void TestFRMDir::tabOrderFollowsTheDesign()
{
    Chooser chooser;
    QVERIFY(chooser.showActive());
    QStringList order;
    // Five steps make a full round: the focus starts in the text box, and the last entry is the
    // text box again. Each Tab goes to whichever widget the one before it reached.
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order, QStringList({QStringLiteral("CMDOK"), QStringLiteral("CMDCancel"),
                                 QStringLiteral("FLEDir"), QStringLiteral("DRVDir"),
                                 QStringLiteral("TXTDir")}));
}

void TestFRMDir::listShowsTheWayDownThenTheSubfolders()
{
    // Given out of order, with mixed case and numbers, so that the order in the list can only come
    // from sorting. Case is ignored and digits count as numbers: Bravo2 comes before bravo10
    // because 2 is less than 10, though '1' sorts before '2' as a character.
    const FolderFixture folder({QStringLiteral("bravo10"), QStringLiteral(".hidden"),
                                QStringLiteral("Bravo2"), QStringLiteral("beta"),
                                QStringLiteral("alpha")});
    Chooser chooser;
    chooser.openFolder(folder.path());
    const int openRow = chooser.folders().currentIndex().row();
    QVERIFY(openRow >= 0);
    // The open folder is highlighted, and the folders down to it spell its path.
    const QStringList wayDown = chooser.texts(0, openRow + 1);
    // The first row is "/" itself, so joining "/", "tmp" and "x" gives "//tmp/x"; cleanPath()
    // drops the doubled slash.
    QCOMPARE(QDir::cleanPath(wayDown.join(QLatin1Char('/'))), folder.path());
    // Hidden folders are listed too: on this system icons live in ~/.icons and ~/.local.
    QCOMPARE(
        chooser.texts(openRow + 1, chooser.count()),
        QStringList({QStringLiteral(".hidden"), QStringLiteral("alpha"), QStringLiteral("beta"),
                     QStringLiteral("Bravo2"), QStringLiteral("bravo10")}));
}

void TestFRMDir::namesAreShownWithEveryCharacter()
{
    const FolderFixture folder({QStringLiteral("tab\there")});
    // The parent comes from the fixture, as mkdir() makes one level only. U+202E turns the
    // direction of the text after it, so shown raw the name would read as if it ended in "png".
    QVERIFY(QDir().mkdir(folder.sub(QStringLiteral("tab\there/evil\u202Egnp"))));
    QVERIFY(QDir().mkdir(folder.sub(QStringLiteral("tab\there/new\nline"))));
    Chooser chooser;
    chooser.openFolder(folder.sub(QStringLiteral("tab\there")));
    const int openRow = chooser.folders().currentIndex().row();
    // A character that would not be visible as such is written as its code point with at least
    // four hex digits: the tab, 0x09, becomes <U+0009>. The list and the text box must both do
    // this.
    QCOMPARE(chooser.text(openRow), QStringLiteral("tab<U+0009>here"));
    QCOMPARE(chooser.texts(openRow + 1, chooser.count()),
             QStringList({QStringLiteral("evil<U+202E>gnp"), QStringLiteral("new<U+000A>line")}));
    QCOMPARE(chooser.pathText().text(), folder.path() + QStringLiteral("/tab<U+0009>here"));
    // What is chosen is the folder itself.
    QCOMPARE(chooser.dialog.chosenPath(), folder.sub(QStringLiteral("tab\there")));
}

// The depth counts levels below the fixture, whose own way down adds further rows and indentation.
void TestFRMDir::deepFolderStaysInView_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("13 levels") << 13;
    QTest::newRow("18 levels") << 18;
    QTest::newRow("40 levels") << 40;
}

// Something is drawn in the row within the left half of the list: the folder's icon and the
// start of its name, not only the indentation.
bool drawnInLeftHalf(DirListBox &list, const QModelIndex &row)
{
    // Widget coordinates are used directly as pixel positions in the image, which holds at a
    // device pixel ratio of 1.
    const QImage shot = list.viewport()->grab().toImage();
    // Clipped to the viewport, since a row can be wider than what is visible and the image has no
    // pixels beyond it.
    const QRect rect = list.visualRect(row) & list.viewport()->rect();
    // The background is sampled in the row itself, because a highlighted row has another colour
    // than the rest. The spot near the right end at mid height has to be free of text for the
    // comparison to mean anything.
    const QRgb background = shot.pixel(rect.right() - 1, rect.center().y());
    // If indentation had pushed the icon and name to the right, every pixel up to the middle would
    // equal the background and the result would be false.
    for (int x = rect.left(); x < list.viewport()->width() / 2; ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            if (shot.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

void TestFRMDir::deepFolderStaysInView()
{
    QFETCH(int, depth);
    const FolderFixture folder({});
    QString deepest = folder.path();
    // For 13 levels this ends in "/level0/level1" and so on down to "level12".
    for (int level = 0; level < depth; ++level)
        deepest += QStringLiteral("/level") + QString::number(level);
    // mkpath() makes all levels in one go. The extra folder gives the open one a row beneath it,
    // which is indented further still.
    QVERIFY(QDir().mkpath(deepest + QStringLiteral("/below")));
    Chooser chooser;
    QVERIFY(chooser.showActive());
    chooser.openFolder(deepest);
    DirListBox &list = chooser.folders();
    const QModelIndex open = list.currentIndex();
    const QModelIndex below = chooser.row(QStringLiteral("below"));
    QVERIFY(below.isValid());
    for (const QModelIndex &row : {open, below}) {
        // The top left corner is what counts: the row may run out of view on the right, but its
        // start must not be scrolled away.
        QVERIFY(list.viewport()->rect().contains(list.visualRect(row).topLeft()));
        QVERIFY2(drawnInLeftHalf(list, row), qPrintable(row.data().toString()));
    }
}

void TestFRMDir::openingAFolderPutsItsPathInTheTextBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key"); // 0: double-click
    QTest::newRow("double-click") << "beta" << 0;
    QTest::newRow("Return") << "beta" << int(Qt::Key_Return);
    QTest::newRow("Enter") << "beta" << int(Qt::Key_Enter);
    // Read as markup, this name would lose its tag and turn "&amp;" into "&". The list and the
    // text box must show it letter for letter.
    QTest::newRow("name like markup") << "<b>x&amp;y" << int(Qt::Key_Return);
}

void TestFRMDir::openingAFolderPutsItsPathInTheTextBox()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    const FolderFixture folder({QStringLiteral("alpha"), name});
    Chooser chooser;
    chooser.openFolder(folder.path());
    QVERIFY(chooser.showActive());
    // Set up before the input, so that a click on OK caused by the same key press is counted.
    QSignalSpy okClicks(&chooser.ok(), &QPushButton::clicked);
    const QModelIndex row = chooser.row(name);
    QVERIFY(row.isValid());
    if (key == 0)
        chooser.doubleClick(row);
    else
        chooser.press(row, Qt::Key(key));
    QCOMPARE(chooser.dialog.chosenPath(), folder.sub(name));
    QCOMPARE(chooser.pathText().text(), folder.sub(name));
    QCOMPARE(chooser.currentText(), name);
    // Opening a folder is not choosing it.
    QVERIFY(chooser.dialog.isVisible());
    QCOMPARE(okClicks.count(), 0);
    // The main window's list starts empty and must still be so.
    QCOMPARE(listedFolder(chooser.mainFileList), QString());
}

void TestFRMDir::openingAFolderOnTheWayDownGoesUp()
{
    const FolderFixture folder({QStringLiteral("inner")});
    Chooser chooser;
    chooser.openFolder(folder.sub(QStringLiteral("inner")));
    QVERIFY(chooser.showActive());
    const QModelIndex open = chooser.folders().currentIndex();
    // The row above the open folder is its parent, here the fixture's own folder.
    chooser.doubleClick(open.siblingAtRow(open.row() - 1));
    QCOMPARE(chooser.pathText().text(), folder.path());
    // Row 0 is the root, shown by its whole path, so the text of that row is also what the text
    // box must hold.
    chooser.doubleClick(chooser.folders().model()->index(0, 0));
    QCOMPARE(chooser.pathText().text(), chooser.text(0));
}

void TestFRMDir::folderNamedInBytesThatAreNotUtf8OpensByItsBytes()
{
    const FolderFixture folder({});
    const QByteArray parent = QFile::encodeName(folder.path());
    // Two Latin-1 names: both show as "caf" and U+FFFD, and each opens its own folder.
    const QByteArray cafe = parent + "/caf\xe9", cafeGrave = parent + "/caf\xe8";
    const QByteArray inner = cafe + "/inner";
    // QTemporaryDir removes through QDir, which does not see such names.
    const auto removeCafes = qScopeGuard([&] {
        // The guard is set before the folders are made and runs on any way out of the test, a
        // failed check included. Being declared after the fixture, it runs before the fixture
        // removes its own folder.
        std::filesystem::remove_all(cafe.toStdString());
        std::filesystem::remove_all(cafeGrave.toStdString());
    });
    // The order matters: inner lies in the first folder, and mkdir() makes one level. The system
    // call takes the bytes as they are, whereas a QString could not carry a lone 0xe9 through.
    for (const QByteArray &made : {cafe, cafeGrave, inner})
        QCOMPARE(mkdir(made.constData(), 0755), 0);
    // Only this one of the two folders gets an icon file, so the file list at the end tells which
    // of them was really read.
    const int icon = open(QByteArray(cafe + "/icon.ico").constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(icon >= 0);
    close(icon);
    const QString shown = folder.sub(QStringLiteral("caf\uFFFD"));

    Chooser chooser;
    chooser.openFolder(folder.path());
    QVERIFY(chooser.showActive());
    const int openRow = chooser.folders().currentIndex().row();
    QCOMPARE(chooser.texts(openRow + 1, chooser.count()),
             QStringList({QStringLiteral("caf\uFFFD"), QStringLiteral("caf\uFFFD")}));
    // Picked by row number, as row() finds the shown name twice and gives an invalid index. The
    // open folder is followed by the 0xe8 name at openRow + 1 and the 0xe9 name at openRow + 2.
    chooser.press(chooser.folders().model()->index(openRow + 2, 0), Qt::Key_Return);
    QCOMPARE(chooser.folders().pathBytes(), cafe); // 0xe9 sorts after 0xe8
    QCOMPARE(chooser.pathText().text(), shown);
    // As text both folders have the same path, so this cannot tell them apart; the check of
    // pathBytes() does.
    QCOMPARE(chooser.dialog.chosenPath(), shown);

    // Down into its subfolder and back up by the way down, which keeps the bytes too.
    chooser.press(chooser.row(QStringLiteral("inner")), Qt::Key_Return);
    QCOMPARE(chooser.folders().pathBytes(), inner);
    QCOMPARE(chooser.pathText().text(), shown + QStringLiteral("/inner"));
    const QModelIndex open = chooser.folders().currentIndex();
    chooser.doubleClick(open.siblingAtRow(open.row() - 1));
    QCOMPARE(chooser.folders().pathBytes(), cafe);

    chooser.ok().click();
    chooser.settle();
    QCOMPARE(chooser.mainFileList.count(), 1);
    // The bytes have to last from the list through OK to the files: a path rebuilt from the shown
    // text would name neither folder.
    QCOMPARE(chooser.mainFileList.filePath(0), QByteArray(cafe + "/icon.ico"));
}

// Return is the main key and Enter the one on the keypad, which Qt reports as a key of its own
// together with the keypad modifier.
void TestFRMDir::enterOnAFocusedButtonPressesIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("OK, Return") << "CMDOK" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("OK, keypad Enter") << "CMDOK" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Cancel, Return") << "CMDCancel" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Cancel, keypad Enter")
        << "CMDCancel" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestFRMDir::enterOnAFocusedButtonPressesIt()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const FolderFixture folder({});
    Chooser chooser;
    // Starts as true so that a script that ends early, before reading the buttons, fails the test.
    bool becameDefault = true;
    chooser.showModal([&](QDialog &dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        chooser.openFolder(folder.path());
        auto *pressed = dialog.findChild<QPushButton *>(button);
        pressed->setFocus(Qt::TabFocusReason);
        // Read between taking the focus and the key press, as it is the focus that would make an
        // autoDefault button the default.
        becameDefault = chooser.ok().isDefault() || chooser.cancel().isDefault();
        QTest::keyClick(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // OK hides the dialog once its listing is in, so the script has to wait for that.
        chooser.settle();
    });
    QVERIFY(!becameDefault);
    QVERIFY(!chooser.dialog.isVisible());
    // Both buttons close the dialog, so the path and the file list are what show which one was
    // pressed: OK keeps the folder and lists it, Cancel leaves both empty.
    const bool ok = button == QLatin1String("CMDOK");
    QCOMPARE(chooser.dialog.chosenPath(), ok ? folder.path() : QString());
    QCOMPARE(listedFolder(chooser.mainFileList), ok ? folder.path() : QString());
}

void TestFRMDir::enterElsewhereChoosesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("TXTDir") << "TXTDir";
    QTest::newRow("DRVDir") << "DRVDir";
}

void TestFRMDir::enterElsewhereChoosesNothing()
{
    QFETCH(QString, name);
    Chooser chooser;
    QVERIFY(chooser.showActive());
    QSignalSpy okClicks(&chooser.ok(), &QPushButton::clicked);
    auto *widget = chooser.dialog.findChild<QWidget *>(name);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Return);
    // Lets a listing that the key might have started come in first, so that the checks would see
    // its effect.
    chooser.settle();
    QVERIFY(chooser.dialog.isVisible());
    QCOMPARE(okClicks.count(), 0);
    QCOMPARE(chooser.dialog.chosenPath(), QStringLiteral("/"));
}

void TestFRMDir::typingMovesOnlyTheHighlight()
{
    const FolderFixture folder({QStringLiteral("alpha"), QStringLiteral("beta"),
                                QStringLiteral("Bravo2"), QStringLiteral("bravo10")});
    Chooser chooser;
    chooser.openFolder(folder.path());
    QVERIFY(chooser.showActive());
    chooser.folders().setFocus();
    // Set up after the folder was opened, so that this change is not counted.
    QSignalSpy changes(&chooser.folders(), &DirListBox::pathChanged);
    // "b" alone also fits beta. With "bra" two names are left, Bravo2 and bravo10, and the
    // highlight must rest on the first of them in list order, with case ignored.
    QTest::keyClicks(&chooser.folders(), QStringLiteral("bra"));
    QCOMPARE(chooser.currentText(), QStringLiteral("Bravo2"));
    QCOMPARE(chooser.dialog.chosenPath(), folder.path());
    QCOMPARE(chooser.pathText().text(), folder.path());
    QCOMPARE(changes.count(), 0);
}

void TestFRMDir::settingTheOpenFolderAgainIsNoChange()
{
    const FolderFixture folder({QStringLiteral("alpha")});
    Chooser chooser;
    QSignalSpy changes(&chooser.folders(), &DirListBox::pathChanged);
    chooser.openFolder(QStringLiteral("c:\\")); // already open at the root
    chooser.openFolder(QStringLiteral("/"));
    QCOMPARE(changes.count(), 0);
    chooser.openFolder(folder.path());
    chooser.openFolder(folder.path() + QLatin1Char('/'));
    // A slash at the end makes no other folder, so the two calls count as one change.
    QCOMPARE(changes.count(), 1);
    QDir(folder.path()).mkdir(QStringLiteral("added"));
    // Setting the open folder again reads it anew, but reports no change of path.
    chooser.openFolder(folder.path());
    QCOMPARE(changes.count(), 1);
    QVERIFY(chooser.row(QStringLiteral("added")).isValid()); // the list shows what is there now
}

void TestFRMDir::pickingADriveMovesTheList()
{
    const FolderFixture drive({QStringLiteral("alpha")});
    Chooser chooser;
    // Any folder can be offered as a drive here, so no second file system is needed. "/" stays
    // selected because it is offered again.
    chooser.drives().setDrives({QStringLiteral("/"), drive.path()});
    QCOMPARE(chooser.dialog.chosenPath(), QStringLiteral("/")); // offering is not picking
    // In a closed combo box, Down picks the next entry at once: from "/" to the fixture.
    QTest::keyClick(&chooser.drives(), Qt::Key_Down);
    chooser.settle();
    QCOMPARE(chooser.drives().drive(), drive.path());
    QCOMPARE(chooser.dialog.chosenPath(), drive.path());
    QCOMPARE(chooser.pathText().text(), drive.path());
    QVERIFY(chooser.row(QStringLiteral("alpha")).isValid());
}

// After Cancel the path is empty but the drive box still has "/" selected. Picking it again
// changes no selection, so a reaction to a changed index alone would miss it.
void TestFRMDir::pickingTheSelectedDriveAfterCancelOpensIt()
{
    Chooser chooser;
    chooser.showModal([&](QDialog &) { chooser.cancel().click(); });
    QCOMPARE(chooser.dialog.chosenPath(), QString());
    QVERIFY(chooser.showActive());
    chooser.drives().showPopup();
    // The open popup has the selected entry as its current one, so Return picks that same entry.
    // The key goes to the popup's view, not to the box.
    QTest::keyClick(chooser.drives().view(), Qt::Key_Return);
    chooser.settle();
    QCOMPARE(chooser.dialog.chosenPath(), QStringLiteral("/"));
    QCOMPARE(chooser.pathText().text(), QStringLiteral("/"));
}

void TestFRMDir::pickingAVanishedDriveOpensTheNearestFolder()
{
    const FolderFixture folder({QStringLiteral("stick")});
    Chooser chooser;
    chooser.drives().setDrives({QStringLiteral("/"), folder.sub(QStringLiteral("stick"))});
    // Removed after it was offered, so that the box still has an entry for a folder that is gone.
    // Picking it has to end in the closest folder above that exists, which is the fixture's.
    QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("stick")));
    QTest::keyClick(&chooser.drives(), Qt::Key_Down);
    chooser.settle();
    QCOMPARE(chooser.dialog.chosenPath(), folder.path());
    QCOMPARE(chooser.pathText().text(), folder.path());
}

void TestFRMDir::selectedDriveStaysWhileItIsOffered()
{
    const FolderFixture first({}), second({});
    Chooser chooser;
    chooser.drives().setDrives({QStringLiteral("/"), first.path()});
    QTest::keyClick(&chooser.drives(), Qt::Key_Down);
    chooser.settle();
    QSignalSpy changes(&chooser.drives(), &DriveListBox::driveChanged);
    // The selected drive moves from the second place to the third, so the selection has to follow
    // the path and not the position. As the drive itself stays the same, no change may be
    // reported.
    chooser.drives().setDrives({QStringLiteral("/"), second.path(), first.path()});
    QCOMPARE(chooser.drives().drive(), first.path());
    QCOMPARE(changes.count(), 0);
}

void TestFRMDir::openingTheDriveListDropsUnmountedDrives()
{
    const FolderFixture notMounted({});
    Chooser chooser;
    // An ordinary folder is not in the mount table, so it drops out as soon as that is read again.
    chooser.drives().setDrives({QStringLiteral("/"), notMounted.path()});
    QTest::keyClick(&chooser.drives(), Qt::Key_Down);
    chooser.settle();
    QCOMPARE(chooser.pathText().text(), notMounted.path());
    QVERIFY(chooser.showActive());
    chooser.drives().showPopup(); // reads the mount table again
    // Closed without picking anything: the move to "/" comes from losing the selected drive alone,
    // and the directory list has to follow it.
    chooser.drives().hidePopup();
    chooser.settle();
    QCOMPARE(chooser.drives().findText(notMounted.path()), -1);
    QCOMPARE(chooser.drives().drive(), QStringLiteral("/"));
    QCOMPARE(chooser.pathText().text(), QStringLiteral("/"));
}

void TestFRMDir::unopenableFolderLeavesTheListUsable_data()
{
    QTest::addColumn<bool>("locked"); // otherwise the folder vanishes after it was listed
    QTest::newRow("vanished") << false;
    QTest::newRow("no permission") << true;
}

void TestFRMDir::unopenableFolderLeavesTheListUsable()
{
    QFETCH(bool, locked);
    const FolderFixture folder({QStringLiteral("alpha"), QStringLiteral("broken")});
    // Permission bits do not stop a process that may override them, as root does, so the locked
    // case means something only while this holds. It stays in force until the end of the test.
    const WithoutPermissionOverride asAnyUser;
    QVERIFY(asAnyUser.holds());
    Chooser chooser;
    chooser.openFolder(folder.path());
    QVERIFY(chooser.showActive());
    // Done after the folder was listed, so that the list still has a row for "broken" to
    // double-click. An empty set of permissions bars reading and entering it.
    if (locked)
        QVERIFY(QFile::setPermissions(folder.sub(QStringLiteral("broken")), {}));
    else
        QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("broken")));

    // The attempt must leave the folder that was open before, its path and its rows in place;
    // opening "alpha" from the same list afterwards shows that it still works.
    chooser.doubleClick(chooser.row(QStringLiteral("broken")));
    QCOMPARE(chooser.dialog.chosenPath(), folder.path());
    QCOMPARE(chooser.pathText().text(), folder.path());
    QVERIFY(chooser.dialog.isVisible());
    chooser.doubleClick(chooser.row(QStringLiteral("alpha")));
    QCOMPARE(chooser.pathText().text(), folder.sub(QStringLiteral("alpha")));
    // Gives the owner access again, so that the fixture can go through the folder when it removes
    // it.
    if (locked)
        QFile::setPermissions(folder.sub(QStringLiteral("broken")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFRMDir::okSetsTheMainFileListAndHides()
{
    const FolderFixture folder({});
    Chooser chooser;
    chooser.showModal([&](QDialog &) {
        chooser.openFolder(folder.path());
        chooser.ok().click();
        // The click only starts the listing. The file list is filled and the dialog hidden when it
        // comes in, so the script may not end before that.
        chooser.settle();
    });
    QVERIFY(!chooser.dialog.isVisible());
    QCOMPARE(chooser.dialog.chosenPath(), folder.path());
    QCOMPARE(listedFolder(chooser.mainFileList), folder.path());
    // The fixture's icon file and nothing else.
    QCOMPARE(chooser.mainFileList.count(), 1);
}

void TestFRMDir::onlyCancelTakesInputWhileOkLists()
{
    const FolderFixture folder({QStringLiteral("alpha")});
    Chooser chooser;
    bool onlyCancel = false;
    chooser.showModal([&](QDialog &) {
        chooser.openFolder(folder.path());
        // There must be no settle() between this click and the reading of the enabled states,
        // because the time during which the files are being listed is just what is looked at.
        chooser.ok().click();
        // The files come from the chooser's thread, after this: another folder opened meanwhile
        // would be the path chosen, with this one's files.
        onlyCancel = !chooser.drives().isEnabled() && !chooser.folders().isEnabled() &&
                     !chooser.pathText().isEnabled() && chooser.cancel().isEnabled();
        // Must do nothing, as the list is disabled. The settle() inside it then waits for the
        // listing that OK started.
        chooser.doubleClick(chooser.row(QStringLiteral("alpha")));
    });
    QVERIFY(onlyCancel);
    QVERIFY(!chooser.dialog.isVisible());
    QCOMPARE(chooser.dialog.chosenPath(), folder.path());
    QCOMPARE(listedFolder(chooser.mainFileList), folder.path());
}

void TestFRMDir::typedTextIsIgnored()
{
    const FolderFixture folder({QStringLiteral("alpha")});
    Chooser chooser;
    chooser.showModal([&](QDialog &) {
        chooser.openFolder(folder.path());
        // Neither emptying the box nor typing the path of an existing folder into it may move the
        // chooser: OK goes by the folder open in the directory list.
        chooser.pathText().clear();
        QTest::keyClicks(&chooser.pathText(), folder.sub(QStringLiteral("alpha")));
        chooser.ok().click();
        chooser.settle();
    });
    QCOMPARE(chooser.dialog.chosenPath(), folder.path());
    QCOMPARE(listedFolder(chooser.mainFileList), folder.path());
}

void TestFRMDir::cancelEmptiesThePathAndLeavesTheMainFileList_data()
{
    // For the Escape rows, the word after the space is the object name of the control that gets
    // the key.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Escape in the text box") << "Escape TXTDir";
    QTest::newRow("Escape in the directory list") << "Escape FLEDir";
    QTest::newRow("close box") << "close";
}

void TestFRMDir::cancelEmptiesThePathAndLeavesTheMainFileList()
{
    QFETCH(QString, how);
    const FolderFixture shown({});
    const FolderFixture other({});
    Chooser chooser;
    // Filled beforehand, so that a list left alone can be told from one that was emptied.
    chooser.mainFileList = FileList::read(QFile::encodeName(shown.path()));
    chooser.showModal([&](QDialog &dialog) {
        // Opens another folder first, so that there is a path to empty and a folder that could
        // wrongly end up in the main window's list.
        chooser.openFolder(other.path());
        // In the last case section(u' ', 1) takes what follows the first space: "Escape TXTDir"
        // gives "TXTDir".
        if (how == QLatin1String("Cancel"))
            chooser.cancel().click();
        else if (how == QLatin1String("close"))
            dialog.close();
        else
            QTest::keyClick(dialog.findChild<QWidget *>(how.section(u' ', 1)), Qt::Key_Escape);
    });
    QVERIFY(!chooser.dialog.isVisible());
    QCOMPARE(chooser.dialog.chosenPath(), QString());
    QCOMPARE(chooser.pathText().text(), QString());
    QCOMPARE(chooser.count(), 0);
    QCOMPARE(listedFolder(chooser.mainFileList), shown.path());
}

void TestFRMDir::reopeningAfterOkKeepsEverything()
{
    const FolderFixture drive({QStringLiteral("alpha")});
    // The folder to be chosen needs a file of its own: with none, listedFolder() would be empty
    // after OK.
    touch(drive.sub(QStringLiteral("alpha/icon.ico")));
    Chooser chooser;
    chooser.drives().setDrives({QStringLiteral("/"), drive.path()});
    chooser.showModal([&](QDialog &) {
        QTest::keyClick(&chooser.drives(), Qt::Key_Down);
        chooser.settle();
        chooser.doubleClick(chooser.row(QStringLiteral("alpha")));
        chooser.ok().click();
        chooser.settle();
    });
    // Filled in the second showing before OK is pressed, so they hold what the first one left
    // behind. The drive stays the one picked, though the open folder lies below it.
    QString drivePicked, pathShown, textShown;
    chooser.showModal([&](QDialog &) {
        drivePicked = chooser.drives().drive();
        pathShown = chooser.folders().property("path").toString();
        textShown = chooser.pathText().text();
        chooser.ok().click();
        chooser.settle();
    });
    QCOMPARE(drivePicked, drive.path());
    QCOMPARE(pathShown, drive.sub(QStringLiteral("alpha")));
    QCOMPARE(textShown, drive.sub(QStringLiteral("alpha")));
    QCOMPARE(listedFolder(chooser.mainFileList), drive.sub(QStringLiteral("alpha")));
}

void TestFRMDir::okAfterCancelReportsNoFolder()
{
    const FolderFixture shown({});
    Chooser chooser;
    chooser.mainFileList = FileList::read(QFile::encodeName(shown.path()));
    chooser.showModal([&](QDialog &) { chooser.cancel().click(); });
    // Starts with a text that is not empty, so that the comparison fails if the script never gets
    // to read the box.
    QString textShown = QStringLiteral("unread");
    chooser.showModal([&](QDialog &) {
        textShown = chooser.pathText().text();
        // OK with no folder open still sets the main window's list, and sets it to an empty one:
        // the files of the first fixture are gone afterwards.
        chooser.ok().click();
        chooser.settle();
    });
    QCOMPARE(textShown, QString()); // the load handler did not run again
    QCOMPARE(chooser.dialog.chosenPath(), QString());
    QCOMPARE(listedFolder(chooser.mainFileList), QString());
    QCOMPARE(chooser.mainFileList.count(), 0);
}

void TestFRMDir::realModalShowReturnsOnOk()
{
    const FolderFixture folder({});
    Chooser chooser;
    bool wasModal = false;
    // Registered before the show, as showModal() does not return until the dialog is closed and
    // nothing after it could press OK.
    whenModalShown([&](QWidget &modal) {
        // Makes sure that the modal window is the chooser itself and not some other dialog.
        wasModal = &modal == &chooser.dialog;
        modal.findChild<QObject *>(QStringLiteral("FLEDir"))->setProperty("path", folder.path());
        chooser.settle();
        modal.findChild<QPushButton *>(QStringLiteral("CMDOK"))->click();
    });
    // Returning from this call is part of the test: it means that OK has ended the modal loop.
    QtToolkit().showModal(chooser.dialog);
    QVERIFY(wasModal);
    QVERIFY(!chooser.dialog.isVisible());
    QCOMPARE(chooser.dialog.chosenPath(), folder.path());
    QCOMPARE(listedFolder(chooser.mainFileList), folder.path());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestFRMDir)
#include "tst_frmdir.moc"
