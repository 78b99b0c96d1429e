/*
 * Drives an icon browser window from the choice of a folder to the pages drawn from it, and
 * compares its state record, text lines, name labels, cells and menu items with what lies in the
 * folder on disk. Dialogs are scripted through the browser's toolkit, so a chooser or message has
 * to be announced before the call that opens it; the last test answers real modal dialogs instead.
 * Some effects outlast a load: cells once shown stay visible, and menu items switched off stay off
 * until icons load again. A file that cannot be shown either gets a placeholder picture or ends
 * the page, and both ways are covered.
 */
#include "decoder/bytesource.h"
#include "frmicon/cellpicture.h"
#include "frmicon/iconcell.h"
#include "pictureimage/pictureimage.h"
#include "resources/resources.h"
#include "tests/frmicon/browserfixture.h"
#include "tests/support/modalwatcher.h"
#include "tests/support/permissionoverride.h"
#include "toolkit/qttoolkit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Loading a folder's icon list and showing its pages, with the files that cannot be shown.
class TestIconPages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row, so renaming one of a pair means renaming both.
    void firstPageOfAFolder_data();
    void firstPageOfAFolder();
    void laterPageKeepsEarlierCellsVisible();
    void statesAfterLoadIcons_data();
    void statesAfterLoadIcons();
    void menuItemsGoOffOnlyAfterTheNoIconsMessage();
    void unshowableFileGetsItsPlaceholder_data();
    void unshowableFileGetsItsPlaceholder();
    void fileDeletedAfterLoadingEndsThePage();
    void unreadableFolderSaysWhy_data();
    void unreadableFolderSaysWhy();
    void pageZeroStartsAtTheFirstFile();
    void everyShowReadsTheFilesAgain();
    void namesAreShownAsPlainText();
    void namesAreShownWithEveryCharacter();
    void noIconsMessageThroughTheRealDialogs();
};

namespace {
// These items are switched off and on together. MNUFirst and MNULast, which other tests choose,
// are not among those checked.
const QStringList PageMenuItems = {QStringLiteral("MNUPrint"), QStringLiteral("MNUPrvPg"),
                                   QStringLiteral("MNUNxtPg"), QStringLiteral("MNUGoto")};

// True only if all four items are in the asked state. With a mixture both
// pageMenuItemsEnabled(browser, true) and pageMenuItemsEnabled(browser, false) are false, so a
// check for "off" has to pass false and not negate the check for "on".
bool pageMenuItemsEnabled(const Browser &browser, bool enabled)
{
    for (const QString &name : PageMenuItems) {
        if (browser.action(qPrintable(name)).isEnabled() != enabled)
            return false;
    }
    return true;
}
} // namespace

// The counts lie on both sides of the page limits. A page holds 56 files and the page count is
// rounded up: 56 files fill one page, the 57th opens a second, 112 fill two and the 113th opens a
// third.
void TestIconPages::firstPageOfAFolder_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("pageCount");
    QTest::newRow("1 file") << 1 << 1;
    QTest::newRow("56 files") << 56 << 1;
    QTest::newRow("57 files") << 57 << 2;
    QTest::newRow("112 files") << 112 << 2;
    QTest::newRow("113 files") << 113 << 3;
}

void TestIconPages::firstPageOfAFolder()
{
    QFETCH(int, files);
    QFETCH(int, pageCount);
    IconFolder folder;
    QVERIFY(folder.addIcons(files));
    Browser browser;
    // On the screen, as after start-up: the cells must come onto it, not only be shown.
    browser.window.show();
    // Loading alone has to bring up page 1; no menu item is chosen before the checks below.
    browser.load(folder.path());

    const BrowserState &state = browser.window.state();
    QCOMPARE(state.FolderPath, folder.path());
    QCOMPARE(state.IconCount, files);
    QCOMPARE(state.PageCount, pageCount);
    QCOMPARE(state.CurrentPage, 1);
    QCOMPARE(browser.folderLine().text(), QStringLiteral("Icons found in ") + folder.path());
    QCOMPARE(browser.pageLine().text(), pageLineText(1, pageCount));
    QVERIFY(pageMenuItemsEnabled(browser, true));

    // With 113 files the first page shows 56; with 1 file it shows 1, and the other 55 cells have
    // to be blank.
    const int shown = std::min(files, IconsPerPage);
    QCOMPARE(browser.visibleCells(), shown);
    // The loop runs over all cells of the page, not just the filled ones, so a stray name or
    // picture behind the last file is noticed too.
    for (int k = 0; k < IconsPerPage; ++k) {
        const bool filled = k < shown;
        const QString name = filled ? IconFolder::iconName(k) : QString();
        QCOMPARE(browser.nameLabel(k).text(), name);
        QCOMPARE(browser.cell(k).accessibleName(), name);
        // QColor() is an invalid colour, which differs from black: a blank cell has to give no
        // colour at all.
        QCOMPARE(shownColour(browser.cell(k)), filled ? IconFolder::iconColour(k) : QColor());
    }
}

// Page 2 of 57 files starts at index 56, so the last file lands in cell 0 and replaces the first
// file's name and picture there. Cells 1 to 55 have to lose theirs.
void TestIconPages::laterPageKeepsEarlierCellsVisible()
{
    IconFolder folder;
    QVERIFY(folder.addIcons(57));
    Browser browser;
    browser.load(folder.path());
    browser.choose("MNUNxtPg");

    QCOMPARE(browser.window.state().CurrentPage, 2);
    QCOMPARE(browser.pageLine().text(), pageLineText(2, 2));
    QCOMPARE(browser.nameLabel(0).text(), IconFolder::iconName(56));
    QCOMPARE(shownColour(browser.cell(0)), IconFolder::iconColour(56));
    // Page 1 showed every cell; page 2 clears the ones it does not fill but hides none.
    QCOMPARE(browser.visibleCells(), IconsPerPage);
    for (int k = 1; k < IconsPerPage; ++k) {
        QCOMPARE(browser.nameLabel(k).text(), QString());
        QVERIFY(browser.cell(k).picture().isNull());
    }
}

namespace {
// What has happened in the window before the choice under test: nothing at all, a cancelled
// chooser, a folder without icons, or a loaded folder of five icons.
enum class Before
{
    Start,
    NothingLoaded,
    NoIcons,
    Loaded
};
// What the user does in the chooser under test: cancels it, or takes a folder with no icons or
// with three.
enum class Choice
{
    Cancel,
    EmptyFolder,
    ThreeIcons
};
} // namespace

// Two rules run through the rows. The menu items go off when a folder has no icons, stay off
// through a cancel and come back with the next icons. The number of visible cells never falls:
// after five icons, a folder of three still leaves five visible, while three after an empty folder
// gives three.
void TestIconPages::statesAfterLoadIcons_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<bool>("menuItemsOn");
    QTest::addColumn<int>("visibleCells");

    QTest::newRow("cancel at start-up") << Before::Start << Choice::Cancel << true << 0;
    QTest::newRow("cancel after a page") << Before::Loaded << Choice::Cancel << true << 5;
    QTest::newRow("cancel after no icons") << Before::NoIcons << Choice::Cancel << false << 0;
    QTest::newRow("no icons at start-up") << Before::Start << Choice::EmptyFolder << false << 0;
    QTest::newRow("no icons after a page") << Before::Loaded << Choice::EmptyFolder << false << 5;
    QTest::newRow("icons at start-up") << Before::Start << Choice::ThreeIcons << true << 3;
    QTest::newRow("icons after no icons") << Before::NoIcons << Choice::ThreeIcons << true << 3;
    QTest::newRow("icons after nothing")
        << Before::NothingLoaded << Choice::ThreeIcons << true << 3;
    QTest::newRow("icons after five") << Before::Loaded << Choice::ThreeIcons << true << 5;
}

void TestIconPages::statesAfterLoadIcons()
{
    QFETCH(Before, before);
    QFETCH(Choice, choice);
    QFETCH(bool, menuItemsOn);
    QFETCH(int, visibleCells);
    IconFolder empty, three, five;
    QVERIFY(three.addIcons(3));
    QVERIFY(five.addIcons(5));
    Browser browser;
    const QString noIcons = QStringLiteral("No Icon files (*.ico) to display.");

    switch (before) {
    case Before::Start:
        break;
    case Before::NothingLoaded:
        browser.loadCancelled();
        break;
    case Before::NoIcons:
        // Both answers are queued before loadIcons(), because the chooser and the message come up
        // in the course of that call.
        browser.expectChooser(empty.path());
        browser.toolkit.expectMessage(noIcons, MessageStyle::Exclamation,
                                      QStringLiteral("No sir..."));
        browser.loadIcons();
        break;
    case Before::Loaded:
        browser.load(five.path());
        browser.choose("MNUNxtPg"); // CurrentPage is 1 again afterwards
        break;
    }

    switch (choice) {
    case Choice::Cancel:
        browser.loadCancelled();
        break;
    case Choice::EmptyFolder:
        browser.expectChooser(empty.path());
        browser.toolkit.expectMessage(noIcons, MessageStyle::Exclamation,
                                      QStringLiteral("No sir..."));
        browser.loadIcons();
        break;
    case Choice::ThreeIcons:
        browser.load(three.path());
        break;
    }
    browser.toolkit.verifyDone();

    const BrowserState &state = browser.window.state();
    // A cancel is no return to the earlier folder. After five icons were loaded, cancelling leaves
    // an empty path, no icons and no pages, just as at start-up.
    const QString folder = choice == Choice::Cancel        ? QString()
                           : choice == Choice::EmptyFolder ? empty.path()
                                                           : three.path();
    const int icons = choice == Choice::ThreeIcons ? 3 : 0;
    QCOMPARE(state.FolderPath, folder);
    QCOMPARE(state.IconCount, icons);
    QCOMPARE(state.PageCount, icons ? 1 : 0);
    // The current page is 1 even when the page count is 0, so the two can't be relied on to agree
    // when nothing is loaded.
    QCOMPARE(state.CurrentPage, 1);
    QVERIFY(pageMenuItemsEnabled(browser, menuItemsOn));
    QCOMPARE(browser.visibleCells(), visibleCells);
    QCOMPARE(browser.folderLine().text(),
             icons ? QStringLiteral("Icons found in ") + folder : QString());
    QCOMPARE(browser.pageLine().text(), icons ? pageLineText(1, 1) : QString());
    // With three icons after five, cells 3 and 4 are still visible but have to be without name and
    // picture; after a cancel this holds for every cell.
    for (int k = 0; k < IconsPerPage; ++k) {
        QCOMPARE(browser.nameLabel(k).text(), k < icons ? IconFolder::iconName(k) : QString());
        QCOMPARE(browser.cell(k).picture().isNull(), k >= icons);
    }
}

// Checks the moment of switching, not just the result: the items are still on while the message is
// up, go off once it is answered, and come on again with the next folder that has icons.
void TestIconPages::menuItemsGoOffOnlyAfterTheNoIconsMessage()
{
    IconFolder empty, icons;
    QVERIFY(icons.addIcons(1));
    Browser browser;
    QStringList switched;
    for (const QString &name : PageMenuItems) {
        QAction *item = &browser.action(qPrintable(name));
        // QAction::changed is sent for other changes than the enabled state too, and each one adds
        // an entry. The exact comparison at the end therefore also fails on a needless extra
        // change.
        connect(item, &QAction::changed, this, [&switched, item] {
            switched.append(item->objectName() + (item->isEnabled() ? u" on" : u" off"));
        });
    }
    bool onWhileShown = false;
    browser.expectChooser(empty.path());
    browser.toolkit.expectMessage(QStringLiteral("No Icon files (*.ico) to display."),
                                  MessageStyle::Exclamation, QStringLiteral("No sir..."),
                                  [&] { onWhileShown = pageMenuItemsEnabled(browser, true); });
    browser.loadIcons();
    // Stays false if the callback never ran, so this also proves that the message was shown.
    QVERIFY(onWhileShown);
    QVERIFY(pageMenuItemsEnabled(browser, false));
    browser.load(icons.path());
    QVERIFY(pageMenuItemsEnabled(browser, true));
    QCOMPARE(switched, QStringList({QStringLiteral("MNUPrint off"), QStringLiteral("MNUPrvPg off"),
                                    QStringLiteral("MNUNxtPg off"), QStringLiteral("MNUGoto off"),
                                    QStringLiteral("MNUPrint on"), QStringLiteral("MNUPrvPg on"),
                                    QStringLiteral("MNUNxtPg on"), QStringLiteral("MNUGoto on")}));
}

// Content that is no icon gives 481 and noticon.ico, a damaged icon 3718 and badicon.ico. Each
// kind is run with a sound placeholder file, with none and with a broken one.
void TestIconPages::unshowableFileGetsItsPlaceholder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QByteArray>("placeholderFile"); // empty: missing
    const QByteArray black = IconFolder::soundIcon(Qt::black);
    const QString noticon = QStringLiteral("noticon.ico");
    const QString badicon = QStringLiteral("badicon.ico");
    const QByteArray invalid = IconFolder::notAnIcon();
    const QByteArray damaged = IconFolder::damagedIcon();
    const QString invalidMessage = QStringLiteral("Invalid icon file - icon001.ico");
    const QString damagedMessage = QStringLiteral("Icon file error - icon001.ico");

    QTest::newRow("invalid") << invalid << 481 << invalidMessage << noticon << black;
    QTest::newRow("invalid, no placeholder file")
        << invalid << 481 << invalidMessage << noticon << QByteArray();
    QTest::newRow("invalid, placeholder file broken")
        << invalid << 481 << invalidMessage << noticon << invalid;
    QTest::newRow("empty file") << QByteArray() << 481 << invalidMessage << noticon << black;
    // No icon file is that large: a sound icon followed by zeros beyond the size limit is not
    // read at all, and the page goes on.
    QTest::newRow("over the size limit")
        << IconFolder::soundIcon(Qt::red) + QByteArray(FileSource::MaxSize, '\0') << 481
        << invalidMessage << noticon << black;
    QTest::newRow("damaged") << damaged << 3718 << damagedMessage << badicon << black;
    QTest::newRow("damaged, no placeholder file")
        << damaged << 3718 << damagedMessage << badicon << QByteArray();
    QTest::newRow("damaged, placeholder file broken")
        << damaged << 3718 << damagedMessage << badicon << invalid;
}

void TestIconPages::unshowableFileGetsItsPlaceholder()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, placeholder);
    QFETCH(QByteArray, placeholderFile);
    IconFolder folder, programFolder;
    QVERIFY(folder.addIcons(3));
    // Takes the name of the second of the three icons, so the bad file has a sound one before it
    // and one after it. The third shows whether the page went on.
    QVERIFY(folder.addFile(IconFolder::iconName(1), content));
    if (!placeholderFile.isEmpty())
        QVERIFY(programFolder.addFile(placeholder, placeholderFile));
    Browser browser;
    browser.toolkit.setProgramFolder(programFolder.path());

    // Missing and broken placeholder files take the same way: neither empty nor invalid bytes give
    // a valid picture, so the built-in placeholder of that name is expected.
    const Picture fromFile = pictureFromData(placeholderFile);
    const QImage expected = fromFile.isValid()
                                ? toQImage(fromFile.image)
                                : toQImage(pictureFromData(builtinPlaceholder(placeholder)).image);
    // Without this, a null expected image would match a cell that was left without a picture.
    QVERIFY(!expected.isNull());

    browser.expectChooser(folder.path());
    // The message holds the page: the file before is shown, the failing one has its name only.
    bool partlyDrawn = false;
    browser.toolkit.expectMessage(
        message, MessageStyle::Stop, QStringLiteral("Error ") + QString::number(code), [&] {
            // isVisible() needs the whole window on show, whereas isHidden() tells only of the
            // cell itself. The third label being empty proves that the page waits for the answer
            // before it goes on.
            partlyDrawn = browser.cell(0).isVisible() &&
                          browser.nameLabel(1).text() == IconFolder::iconName(1) &&
                          browser.cell(1).isHidden() && browser.nameLabel(2).text().isEmpty();
        });
    // Needed for the isVisible() check in the message callback: a cell in a window that is not
    // shown is never visible.
    browser.window.show();
    browser.loadIcons();
    QVERIFY(partlyDrawn);
    QCOMPARE(browser.visibleCells(), 3);
    QCOMPARE(browser.nameLabel(1).text(), IconFolder::iconName(1));
    QCOMPARE(browser.cell(1).picture(), expected);
    QCOMPARE(shownColour(browser.cell(2)), IconFolder::iconColour(2));
}

void TestIconPages::fileDeletedAfterLoadingEndsThePage()
{
    IconFolder folder;
    QVERIFY(folder.addIcons(3));
    Browser browser;
    // The list is taken when the folder is chosen; the file goes before the page is shown, and
    // the page then shows what the loader says about a missing file.
    int code = 0;
    // The message is announced inside the callback because its text and code come from the loader
    // and are known only once the file is gone. A QVERIFY that fails in here leaves just the
    // lambda, with code still 0, which the check after loadIcons() catches.
    browser.expectChooser(folder.path(), [&] {
        QVERIFY(folder.remove(IconFolder::iconName(1)));
        const Picture missing =
            loadPicture(QFile::encodeName(folder.filePath(IconFolder::iconName(1))));
        code = missing.errorNumber();
        browser.toolkit.expectMessage(
            errorText(missing) + QStringLiteral(" - ") + IconFolder::iconName(1),
            MessageStyle::Stop, QStringLiteral("Error ") + QString::number(code));
    });
    browser.loadIcons();
    QVERIFY(code != 0);
    // A missing file must not be taken for one with bad content: it has to be told apart from both
    // icon errors.
    QVERIFY(code != int(ErrorCode::NotAnIconFile));
    QVERIFY(code != int(ErrorCode::DamagedIconFile));
    QVERIFY(!browser.toolkit.messages().constFirst().text.isEmpty());

    // The page line is written although the page was cut short.
    QCOMPARE(browser.pageLine().text(), pageLineText(1, 1));
    QCOMPARE(browser.window.state().CurrentPage, 1);
    // A bad icon leaves three visible cells, this failure only the one before it. The missing file
    // still gets its name but no picture, and the third file is not reached.
    QCOMPARE(browser.visibleCells(), 1);
    QCOMPARE(browser.nameLabel(1).text(), IconFolder::iconName(1));
    QVERIFY(browser.cell(1).picture().isNull());
    QCOMPARE(browser.nameLabel(2).text(), QString());
}

void TestIconPages::unreadableFolderSaysWhy_data()
{
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("code");
    QTest::newRow("removed") << true << QStringLiteral("Path not found")
                             << int(ErrorCode::PathNotFound);
    QTest::newRow("no permission")
        << false << QStringLiteral("Permission denied") << int(ErrorCode::PermissionDenied);
}

void TestIconPages::unreadableFolderSaysWhy()
{
    QFETCH(bool, removed);
    QFETCH(QString, reason);
    QFETCH(int, code);
    IconFolder parent;
    const QString folder = parent.filePath(QStringLiteral("icons"));
    QVERIFY(QDir().mkdir(folder));
    // A privileged user can read a folder whatever its permission bits say, so the "no permission"
    // row would find a readable folder. The object has to live until the list has been read.
    const WithoutPermissionOverride asUser;
    QVERIFY(asUser.holds());
    Browser browser;
    // The chooser opens the folder while it can be read; it changes before "OK" lists its files.
    browser.toolkit.expectModal([&](QDialog &dialog) {
        dialog.findChild<QObject *>(QStringLiteral("FLEDir"))->setProperty("path", folder);
        // The listing must have succeeded before the folder changes; otherwise the chooser itself
        // would meet the error, not the reading of the files after "OK".
        QVERIFY(waitForListing(dialog));
        // rmdir works because the folder is empty. An empty permission set takes away reading,
        // writing and entering for everyone.
        QVERIFY(removed ? QDir().rmdir(folder)
                        : QFile::setPermissions(folder, QFileDevice::Permissions()));
        clickOk(dialog);
    });
    browser.toolkit.expectMessage(reason + QStringLiteral(" - ") + folder, MessageStyle::Stop,
                                  QStringLiteral("Error ") + QString::number(code));
    browser.loadIcons();
    // Gives the owner access back before a failing check below can leave the function. In the
    // "removed" row there is nothing to change, and the result is ignored.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    browser.toolkit.verifyDone();
    // A folder that cannot be read ends like one without icons, with the menu items off and no
    // folder line, but with its own message.
    QVERIFY(pageMenuItemsEnabled(browser, false));
    QCOMPARE(browser.window.state().IconCount, 0);
    QCOMPARE(browser.folderLine().text(), QString());
}

// Page 2 starts at index 56, and by the same sum page 0 would start at -56; it has to start at 0
// instead. The page line still shows the number that was asked for.
void TestIconPages::pageZeroStartsAtTheFirstFile()
{
    IconFolder folder;
    QVERIFY(folder.addIcons(60));
    Browser browser;
    browser.load(folder.path());
    // Puts files 56 to 59 into the first four cells, so the checks below can't pass on what page 1
    // left behind.
    browser.choose("MNUNxtPg");
    bool shown = false;
    browser.window.DisplayPage(0, [&shown] { shown = true; });
    // Runs the event loop until the page reports that it is done, since the callback need not come
    // before DisplayPage() returns.
    QTRY_VERIFY(shown);
    QCOMPARE(browser.pageLine().text(), pageLineText(0, 2));
    QCOMPARE(browser.nameLabel(0).text(), IconFolder::iconName(0));
    QCOMPARE(browser.nameLabel(55).text(), IconFolder::iconName(55));
    QCOMPARE(shownColour(browser.cell(0)), IconFolder::iconColour(0));
}

void TestIconPages::everyShowReadsTheFilesAgain()
{
    IconFolder folder;
    QVERIFY(folder.addIcons(2));
    Browser browser;
    browser.load(folder.path());
    // Overwrites the first icon under its old name after it has been shown. Choosing the first
    // page again has to show the new colour, so pictures can't be kept from one show to the next.
    QVERIFY(folder.addFile(IconFolder::iconName(0), IconFolder::soundIcon(Qt::darkGreen)));
    browser.choose("MNUFirst");
    QCOMPARE(shownColour(browser.cell(0)), QColor(Qt::darkGreen));
    // A file added after loading is not listed until the folder is chosen again.
    QVERIFY(folder.addIcons(3));
    browser.choose("MNULast");
    QCOMPARE(browser.visibleCells(), 2);
}

// A QLabel left to guess its format would take this name for rich text and show bold text and a
// line break. text() returns the string as it was set either way, so the format has to be checked
// as well.
void TestIconPages::namesAreShownAsPlainText()
{
    IconFolder folder;
    const QString name = QStringLiteral("<b>bold<br>&amp;.ico");
    QVERIFY(folder.addFile(name, IconFolder::soundIcon(Qt::blue)));
    Browser browser;
    browser.load(folder.path());
    QCOMPARE(browser.nameLabel(0).text(), name);
    QCOMPARE(browser.nameLabel(0).textFormat(), Qt::PlainText);
    QCOMPARE(browser.cell(0).accessibleName(), name);
    QCOMPARE(browser.folderLine().textFormat(), Qt::PlainText);
}

// Characters that are invisible or change the layout are written as their code in angle brackets:
// a tab becomes <U+0009>. This has to hold in labels, accessible names, the folder line and
// messages.
void TestIconPages::namesAreShownWithEveryCharacter()
{
    IconFolder parent;
    const QString folder = parent.filePath(QStringLiteral("tab\there"));
    QVERIFY(QDir().mkdir(folder));
    // In list order: names that would hide or reorder their characters if shown as they are.
    const QStringList names = {QStringLiteral("a\x7f.ico"), QStringLiteral("evil\u202Egnp.ico"),
                               QStringLiteral("new\nline.ico")};
    const QStringList shown = {QStringLiteral("a<U+007F>.ico"),
                               QStringLiteral("evil<U+202E>gnp.ico"),
                               QStringLiteral("new<U+000A>line.ico")};
    for (const QString &name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The second file is no icon, so its name also passes through the error message, which has
        // to show the same written-out form.
        file.write(name == names.at(1) ? IconFolder::notAnIcon() : IconFolder::soundIcon(Qt::red));
    }
    Browser browser;
    browser.expectChooser(folder);
    browser.toolkit.expectMessage(QStringLiteral("Invalid icon file - ") + shown.at(1),
                                  MessageStyle::Stop, QStringLiteral("Error 481"));
    browser.loadIcons();
    QCOMPARE(browser.folderLine().text(), QStringLiteral("Icons found in ") + parent.path() +
                                              QStringLiteral("/tab<U+0009>here"));
    // The failed file is checked too: its label keeps the written-out name.
    for (int k = 0; k < names.size(); ++k) {
        QCOMPARE(browser.nameLabel(k).text(), shown.at(k));
        QCOMPARE(browser.cell(k).accessibleName(), shown.at(k));
    }
}

// Runs the same "no icons" case with QtToolkit, to see that its message style becomes the right
// QMessageBox icon and that text and title arrive unchanged.
void TestIconPages::noIconsMessageThroughTheRealDialogs()
{
    IconFolder empty;
    QtToolkit toolkit;
    FrmIcon window(toolkit);
    QString text, title;
    // No QMessageBox icon has the value -1, so a message that never came can't pass for one.
    int icon = -1;
    // Set up before formLoad(), which leads to the chooser; the handler then works inside the open
    // dialog.
    whenModalShown([&](QWidget &chooser) {
        QObject *list = chooser.findChild<QObject *>(QStringLiteral("FLEDir"));
        auto *ok = chooser.findChild<QPushButton *>(QStringLiteral("CMDOK"));
        // Hiding the chooser ends it, so the test goes on and fails at the text check below and
        // does not wait on an open dialog.
        if (!list || !ok) {
            chooser.hide();
            return;
        }
        // Has to be in place before "OK" is clicked, because the message follows from that click.
        whenModalShown([&](QWidget &modal) {
            auto *box = expectedModal<QMessageBox>(modal);
            if (!box)
                return;
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            // Closes the message. The values are copied first, as the box need not outlive its
            // answer.
            box->button(QMessageBox::Ok)->click();
        });
        list->setProperty("path", empty.path());
        clickOk(chooser);
    });
    window.formLoad();
    // Waits for the load to finish before the results are read; until then text, title and icon
    // may still hold their starting values.
    QVERIFY(waitForCommand(window));
    QCOMPARE(text, QStringLiteral("No Icon files (*.ico) to display."));
    QCOMPARE(title, QStringLiteral("No sir..."));
    QCOMPARE(icon, int(QMessageBox::Warning));
    QVERIFY(!window.findChild<QAction *>(QStringLiteral("MNUGoto"))->isEnabled());
}

// Creates the application object that widgets need and runs the slots. The .moc file is included
// at the end because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestIconPages)
#include "tst_iconpages.moc"
