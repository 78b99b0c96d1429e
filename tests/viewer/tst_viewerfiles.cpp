/*
 * Tests how a viewer window handles several files: opening, dropping, moving between them,
 * closing, remembering recent ones, reading changed ones again and keeping decoded pixels within a
 * budget. The tests send real keys, events and menu actions, then wait for the window's fileShown
 * signal, because files are read in the background and appear after the call that asked for them.
 * Two tests pass the window a reader of their own that blocks on a semaphore, to change or remove
 * a file in the middle of a read. Settings go to a temporary folder set up in main, and the recent
 * files kept there are cleared before each test.
 */
#include "tests/viewer/viewerharness.h"
#include "viewer/filechangewatcher.h"
#include "viewer/openfilelist.h"
#include "viewer/pixelbudget.h"
#include "viewer/recentfiles.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QSemaphore>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace ViewerFixtures;

namespace {
QString fileShown(Viewer &viewer)
{
    return viewer.window.fileName();
}

// Takes the names from the model in row order, so it also works while the list itself is hidden.
QStringList listedFiles(Viewer &viewer)
{
    QStringList names;
    for (int row = 0; row < viewer.files().model()->rowCount(); ++row)
        names << viewer.files().model()->index(row, 0).data().toString();
    return names;
}

// The facts' first two lines of the selected image: "32 × 32", "32 bits per pixel, bitmap".
QString selectedForm(Viewer &viewer)
{
    return viewer.facts(viewer.selected()).section(u'\n', 0, 1);
}

// Truncates and writes the same file, so a watch on the file itself stays valid, unlike after
// replaceByRename. A failed check in here marks the test as failed but returns from this helper
// only; the caller runs on.
void rewrite(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// As editors save: a new file beside it, renamed over it.
void replaceByRename(const QString &path, const QByteArray &content)
{
    // In the same folder, so that the rename stays within one file system and swaps the new file
    // in as one step. The path then leads to a different file from the one watched before.
    const QString temporary = path + u".new"_s;
    rewrite(temporary, content);
    QCOMPARE(
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()),
        0);
}

// Files of 16 images of 1024 x 1024 pixels each, 64 MiB decoded: as much as one file may
// decode to.
QByteArray largeIcon(int seed)
{
    QList<IcoWriter::Entry> entries;
    for (int image = 0; image < 16; ++image) {
        IcoWriter::Entry entry;
        entry.image = QImage(1024, 1024, QImage::Format_ARGB32);
        // A hue for each image: seed 0 starts at 0, 7, 14, seed 1 at 112. As 7 and 360 share no
        // factor, the 96 images of seeds 0 to 5 all differ.
        entry.image.fill(QColor::fromHsv((seed * 16 + image) * 7 % 360, 200, 200));
        // One flat colour compresses well, so the files stay small on disk however large they are
        // decoded.
        entry.png = true;
        entry.mask = false;
        entries << entry;
    }
    return IcoWriter::write(entries);
}
} // namespace

class TestViewerFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void withoutAFileSaysHowToOpenOne();
    void openChoosesSeveralFilesIntoOneWindow();
    void droppedFilesOpenInTheWindow();
    void pageKeysAndTheListMoveBetweenFiles();
    void closeClosesTheFileShownAndQuitTheWindow();
    void recentFilesAreOfferedAgain();
    void namesShowAsTheyAre();
    void aChangedFileIsReadAgain_data();
    void aChangedFileIsReadAgain();
    void aFileChangedWhileItIsReadIsReadAgain();
    void aFileThatDisappearsSaysSo();
    void aFileRemovedWhileItIsReadSaysSo();
    void decodedPixelsStayWithinTheBudget();
};

void TestViewerFiles::init()
{
    // The tests share one settings file, so without this a file opened by one test would show up
    // in the recent files of the next.
    RecentFiles().clear();
}

void TestViewerFiles::withoutAFileSaysHowToOpenOne()
{
    Viewer viewer;
    QCOMPARE(viewer.window.windowTitle(), u"Trovella Viewer"_s);
    QVERIFY(viewer.message().isVisible());
    QVERIFY(viewer.message().text().contains(u"Open…"_s));
    QVERIFY(viewer.message().text().contains(u"drop a file"_s));
    QVERIFY(!viewer.files().isVisible());
    // The actions that need a file are disabled; the name is passed on so that a failure says
    // which one is not.
    for (const char *name : {"saveImage", "saveAllImages", "copyImage", "reload", "closeFile",
                             "zoomIn", "zoomToFit", "nextFile"})
        QVERIFY2(!viewer.action(QString::fromLatin1(name)).isEnabled(), name);
    QVERIFY(viewer.action(u"open"_s).isEnabled());
    QVERIFY(viewer.action(u"quit"_s).isEnabled());
}

void TestViewerFiles::openChoosesSeveralFilesIntoOneWindow()
{
    Viewer viewer;
    // Shortcuts reach only an active window, so the key must not be sent before this.
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    viewer.folder.write(u"b.ico"_s, applicationIcon());
    viewer.folder.write(u"a.cur"_s,
                        IcoWriter::write({pointer(32, 32, {3, 3})}, IcoWriter::Type::Cursor));
    // Set up before the shortcut is sent, as the dialog is answered from this handler; verifyDone
    // comes after the key.
    viewer.toolkit.expectModal([&](QDialog &dialog) {
        auto &files = static_cast<QFileDialog &>(dialog);
        QCOMPARE(files.fileMode(), QFileDialog::ExistingFiles);
        files.setDirectory(viewer.folder.path());
        // Several quoted names in one string select several files, as when typed into the dialog's
        // name field.
        files.selectFile(u"\"b.ico\" \"a.cur\""_s);
        dialog.accept();
    });
    QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
    QTest::keyClick(&viewer.window, Qt::Key_O, Qt::ControlModifier);
    viewer.toolkit.verifyDone();
    // wait() counts only signals that arrive from here on: the file has to appear after the key
    // press has been handled, not during it.
    QVERIFY(shown.wait());
    QCOMPARE(listedFiles(viewer), (QStringList{u"b.ico"_s, u"a.cur"_s}));
    QCOMPARE(fileShown(viewer), u"b.ico"_s);
    QVERIFY(viewer.files().isVisible());
    QCOMPARE(accessibleName(QAccessible::queryAccessibleInterface(&viewer.files())), u"Files"_s);
    QCOMPARE(accessibleName(QAccessible::queryAccessibleInterface(&viewer.list())), u"Images"_s);
}

void TestViewerFiles::droppedFilesOpenInTheWindow()
{
    Viewer viewer(applicationIcon(), u"first.ico"_s);
    const QByteArray second = viewer.folder.write(u"second.ico"_s, applicationIcon());
    const QByteArray third = viewer.folder.write(u"third.ico"_s, applicationIcon());
    // The events keep a pointer to this data rather than a copy, so it has to outlive both of
    // them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QFile::decodeName(second)),
                  QUrl::fromLocalFile(QFile::decodeName(third))});
    // The events go straight to the window, so the position is in its coordinates although it lies
    // over the image list.
    const QPoint where = viewer.list().mapTo(&viewer.window, viewer.list().rect().center());
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer.window, &enter);
    QVERIFY(enter.isAccepted());
    QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer.window, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(shown.wait());
    QCOMPARE(listedFiles(viewer), (QStringList{u"first.ico"_s, u"second.ico"_s, u"third.ico"_s}));
    // The first of the dropped files is shown, not the first in the list, which keeps its place
    // above them.
    QCOMPARE(fileShown(viewer), u"second.ico"_s);
}

void TestViewerFiles::pageKeysAndTheListMoveBetweenFiles()
{
    Viewer viewer(applicationIcon(), u"1.ico"_s);
    // The three files are added below 1.ico and the first of them is shown, so the steps start
    // from the second row.
    viewer.openAndWait({viewer.folder.write(u"2.cur"_s, IcoWriter::write({pointer(32, 1, {1, 1})},
                                                                         IcoWriter::Type::Cursor)),
                        viewer.folder.write(u"3.ani"_s, AniWriter::write(sampleAnimation())),
                        viewer.folder.write(u"4.dll"_s, ProgramWriter::write(sampleProgram()))});
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QCOMPARE(fileShown(viewer), u"2.cur"_s);
    // Each kind of file shows in the window as it does alone: a cursor's facts, an animated
    // cursor's playback, a program's groups.
    QCOMPARE(viewer.window.statusBar()->currentMessage(), u"1 image"_s);
    // Each row is a key, then the file and status text expected after it. The second Page Down on
    // 4.dll stays there: moving does not wrap round to the first file.
    const struct
    {
        Qt::Key key;
        const char16_t *shown;
        const char16_t *status;
    } steps[] = {
        {Qt::Key_PageDown, u"3.ani", u"3 frames, 3 images, 4 steps"},
        {Qt::Key_PageDown, u"4.dll", u"2 icon groups, 2 cursor groups, 6 images"},
        {Qt::Key_PageDown, u"4.dll", u"2 icon groups, 2 cursor groups, 6 images"},
        {Qt::Key_PageUp, u"3.ani", u"3 frames, 3 images, 4 steps"},
        {Qt::Key_PageUp, u"2.cur", u"1 image"},
        {Qt::Key_PageUp, u"1.ico", u"4 images"},
    };
    for (const auto &step : steps) {
        QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
        // Asked for anew at each step, since the widget with the focus may change with the kind of
        // file shown.
        QTest::keyClick(viewer.window.focusWidget(), step.key);
        // The signal may come during the key press or later, and at the end of the list perhaps
        // not at all. In that last case wait() runs into its timeout and the name alone decides.
        QVERIFY(shown.count() > 0 || shown.wait() || fileShown(viewer) == step.shown);
        QCOMPARE(fileShown(viewer), QString::fromUtf16(step.shown));
        QCOMPARE(viewer.window.statusBar()->currentMessage(), QString::fromUtf16(step.status));
        QCOMPARE(viewer.files().currentIndex().row(), listedFiles(viewer).indexOf(step.shown));
        QCOMPARE(viewer.window.windowTitle(), fileShown(viewer) + u" - Trovella Viewer"_s);
    }
    // The steps passed 3.ani twice and ended on 1.ico, so the playback widget must have gone with
    // the animated cursor.
    QCOMPARE(viewer.window.findChild<QWidget *>(u"animation"_s), nullptr);
    // Moving in the list shows the file, and leaves the keyboard in the list.
    viewer.files().setFocus();
    QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
    QTest::keyClick(&viewer.files(), Qt::Key_End);
    QVERIFY(shown.count() > 0 || shown.wait());
    QCOMPARE(fileShown(viewer), u"4.dll"_s);
    QVERIFY(viewer.files().hasFocus());
}

void TestViewerFiles::closeClosesTheFileShownAndQuitTheWindow()
{
    Viewer viewer(applicationIcon(), u"1.ico"_s);
    viewer.openAndWait({viewer.folder.write(u"2.ico"_s, applicationIcon()),
                        viewer.folder.write(u"3.ico"_s, applicationIcon())});
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    // Closing 2.ico, the middle of three, shows the file after it. Closing 3.ico, by then the last
    // row, falls back to the one before.
    QTest::keyClick(viewer.window.focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QTRY_COMPARE(fileShown(viewer), u"3.ico"_s);
    QCOMPARE(listedFiles(viewer), (QStringList{u"1.ico"_s, u"3.ico"_s}));
    QTest::keyClick(viewer.window.focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QTRY_COMPARE(fileShown(viewer), u"1.ico"_s);
    QTest::keyClick(viewer.window.focusWidget(), Qt::Key_W, Qt::ControlModifier);
    // Compared without waiting: the list is empty as soon as the key press has been handled.
    QCOMPARE(listedFiles(viewer), QStringList());
    QVERIFY(viewer.message().text().contains(u"drop a file"_s));
    QCOMPARE(viewer.window.windowTitle(), u"Trovella Viewer"_s);
    // Closing a file also releases its share of the budget, so with none open nothing may remain
    // counted.
    QCOMPARE(viewer.window.files().budget().bytesHeld(), 0);
    QVERIFY(viewer.window.isVisible());
    QTest::keyClick(viewer.window.focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!viewer.window.isVisible());
}

void TestViewerFiles::recentFilesAreOfferedAgain()
{
    const IconFolder folder;
    QByteArrayList paths;
    for (const QString &name : {u"a.ico"_s, u"b.ico"_s})
        paths << folder.write(name, applicationIcon());
    {
        // In a scope of its own, so that this window is gone before the next is made and the menu
        // below can only have its entries from the settings.
        Viewer viewer;
        viewer.openAndWait({paths[0]});
        viewer.openAndWait({paths[1]});
    }
    // Kept in the settings, in the XDG config folder, the newest first.
    QCOMPARE(QSettings().fileName(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Trovella/tst_viewerfiles.conf"_s);
    QCOMPARE(RecentFiles().paths(),
             (QStringList{QFile::decodeName(paths[1]), QFile::decodeName(paths[0])}));
    Viewer viewer;
    auto *recent = viewer.window.findChild<QMenu *>(u"openRecent"_s);
    QVERIFY(recent->isEnabled());
    QList<QAction *> items = recent->actions();
    QCOMPARE(items.size(), 4); // the files, a separator and Clear List
    QCOMPARE(items[0]->text(), u"&1 b.ico"_s);
    QCOMPARE(items[1]->text(), u"&2 a.ico"_s);
    QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
    items[1]->trigger();
    QVERIFY(shown.wait());
    QCOMPARE(fileShown(viewer), u"a.ico"_s);
    // Read from the menu again instead of from items: opening a.ico moved it to the front and
    // renumbered the entries.
    QCOMPARE(recent->actions()[0]->text(), u"&1 a.ico"_s);
    // The last entry is Clear List, which empties the stored paths and disables the menu.
    recent->actions().constLast()->trigger();
    QVERIFY(!recent->isEnabled());
    QCOMPARE(RecentFiles().paths(), QStringList());
}

void TestViewerFiles::namesShowAsTheyAre()
{
    // Markup and a shortcut's mark in a name are letters of it.
    const QString name = u"<b>R&D<b>.ico"_s;
    Viewer viewer(applicationIcon(), name);
    const QModelIndex listed = viewer.files().model()->index(0, 0);
    QCOMPARE(listed.data().toString(), name);
    // The tool tip is HTML. Parsed and turned back into plain text it equals the path only if the
    // markup characters of the name were escaped.
    QTextDocument toolTip;
    toolTip.setHtml(listed.data(Qt::ToolTipRole).toString());
    QCOMPARE(toolTip.toPlainText(), QFile::decodeName(viewer.path));
    auto *recent = viewer.window.findChild<QMenu *>(u"openRecent"_s);
    // A menu takes a single & as the mark of a shortcut, so the one in the name is doubled, while
    // the one before the number stays single. The angle brackets need no escaping here.
    QCOMPARE(recent->actions()[0]->text(), u"&1 <b>R&&D<b>.ico"_s);
}

void TestViewerFiles::aChangedFileIsReadAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<IcoWriter::Entry>>("entries");
    QTest::addColumn<QString>("selected"); // the image selected once it is read again

    // The 32 x 32 image moves from the second place to the third, so keeping the selected row
    // would pick the wrong image: it has to be found by size and depth.
    const QList<IcoWriter::Entry> reordered{bitmap(48, 32), bitmap(16, 4), bitmap(32, 32),
                                            bitmap(64, 8)};
    // No 32 x 32 image of 32 bits is left, so the one of the same size with 8 bits is expected.
    const QList<IcoWriter::Entry> otherDepth{bitmap(32, 8), bitmap(16, 4)};
    for (const QString &how : {u"Reload"_s, u"rewritten in place"_s, u"replaced by a rename"_s}) {
        QTest::addRow("%s, the same image there", qPrintable(how))
            << how << reordered << u"32 × 32\n32 bits per pixel, bitmap"_s;
        QTest::addRow("%s, none of the same depth", qPrintable(how))
            << how << otherDepth << u"32 × 32\n8 bits per pixel, bitmap"_s;
    }
}

void TestViewerFiles::aChangedFileIsReadAgain()
{
    QFETCH(QString, how);
    QFETCH(QList<IcoWriter::Entry>, entries);
    QFETCH(QString, selected);
    Viewer viewer(IcoWriter::write({bitmap(16, 8), bitmap(32, 32), bitmap(48, 32)}));
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QTest::keyClick(&viewer.list(), Qt::Key_Left); // the 32 x 32 image, before the largest
    const QString path = QFile::decodeName(viewer.path);
    for (int change = 0; change < 2; ++change) {
        // The same again, the second time: a watch lost with a replaced file misses that.
        QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
        // Written from the current entries, which grow by one after each round: 4 then 5 images in
        // one case, 2 then 3 in the other.
        const QByteArray content = IcoWriter::write(entries);
        if (how == u"Reload"_s) {
            rewrite(path, content);
            QTest::keyClick(&viewer.list(), Qt::Key_F5);
        } else if (how == u"rewritten in place"_s) {
            rewrite(path, content);
        } else {
            replaceByRename(path, content);
        }
        QVERIFY(shown.wait());
        QCOMPARE(viewer.list().model()->rowCount(), entries.size());
        QCOMPARE(selectedForm(viewer), selected);
        // Makes the second content differ from the first, so the row count shows that the second
        // change was read. The new image is larger than the others, yet the selection must stay on
        // the 32 x 32 one.
        entries.append(png(256));
    }
}

void TestViewerFiles::aFileChangedWhileItIsReadIsReadAgain()
{
    const IconFolder folder;
    // One image at first and four after the rewrite, so the row count at the end tells the two
    // contents apart.
    const QByteArray path = folder.write(u"busy.ico"_s, IcoWriter::write({bitmap(16, 4)}));
    // The first read waits until the file has changed under it.
    auto released = std::make_shared<QSemaphore>();
    // Shared and captured by copy, so the reader keeps both alive even if a failed check leaves
    // this function early. The count is atomic because the reader runs on another thread than the
    // test.
    auto reads = std::make_shared<QAtomicInt>(0);
    ScriptedToolkit toolkit;
    ViewerWindow window(toolkit, [released, reads](const QByteArray &path) {
        // fetchAndAddRelaxed returns the count before adding, so 0 marks the first read; later
        // reads pass straight through.
        if (reads->fetchAndAddRelaxed(1) == 0)
            released->acquire();
        return IconImages::read(path);
    });
    QSignalSpy shown(&window, &ViewerWindow::fileShown);
    window.open({path});
    // The file may be rewritten only once the first read has begun, or there would be no read in
    // progress to disturb.
    QTRY_COMPARE(reads->loadRelaxed(), 1);
    rewrite(QFile::decodeName(path), applicationIcon());
    // Long enough for the change to be noticed while the first read is still blocked.
    QTest::qWait(3 * FileChangeWatcher::SettleMilliseconds);
    released->release();
    QVERIFY(shown.wait());
    // The first read opens the file after the rewrite and so finds the new content as well. The
    // row count alone would not prove a second read; this does.
    QCOMPARE(reads->loadRelaxed(), 2);
    QCOMPARE(window.findChild<QListView *>(u"images"_s)->model()->rowCount(), 4);
    // Two reads but one signal: the result of the overtaken read is not announced as a file shown.
    QCOMPARE(shown.count(), 1);
}

void TestViewerFiles::aFileRemovedWhileItIsReadSaysSo()
{
    const IconFolder folder;
    const QByteArray path = folder.write(u"going.ico"_s, applicationIcon());
    // The read has its images only once the file is gone.
    auto released = std::make_shared<QSemaphore>();
    auto reads = std::make_shared<QAtomicInt>(0);
    ScriptedToolkit toolkit;
    ViewerWindow window(toolkit, [released, reads](const QByteArray &path) {
        // Reads before it waits, the reverse of the test above, so the first read ends with valid
        // images of a file that no longer exists.
        IconImages images = IconImages::read(path);
        if (reads->fetchAndAddRelaxed(1) == 0)
            released->acquire();
        return images;
    });
    // Needed for the check of the message below: a child widget is visible only when its window
    // is.
    window.show();
    window.open({path});
    QTRY_COMPARE(reads->loadRelaxed(), 1);
    QVERIFY(QFile::remove(QFile::decodeName(path)));
    QTest::qWait(3 * FileChangeWatcher::SettleMilliseconds);
    // Set up before the read is let go, so that a late result shown by mistake would be counted.
    QSignalSpy shown(&window, &ViewerWindow::fileShown);
    released->release();
    // Runs the event loop long enough for the finished read to arrive; without it the checks below
    // would pass before the window had the images.
    QTest::qWait(3 * FileChangeWatcher::SettleMilliseconds);
    const auto *message = window.findChild<QLabel *>(u"message"_s);
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().contains(u"no longer there"_s), qPrintable(message->text()));
    QCOMPARE(shown.count(), 0);
}

void TestViewerFiles::aFileThatDisappearsSaysSo()
{
    Viewer viewer(applicationIcon(), u"gone.ico"_s);
    const QString path = QFile::decodeName(viewer.path);
    QVERIFY(QFile::rename(path, path + u".moved"_s));
    // Nothing asks the window to look again, so the test waits for it to notice the rename by
    // itself.
    QTRY_VERIFY(viewer.message().isVisible());
    QCOMPARE(viewer.message().text().section(u'\n', 0, 0), u"gone.ico"_s);
    QVERIFY2(viewer.message().text().contains(u"no longer there"_s),
             qPrintable(viewer.message().text()));
    QVERIFY(!viewer.action(u"saveAllImages"_s).isEnabled());
    // The missing file keeps its row, which is what lets it come back below without being opened
    // again.
    QCOMPARE(listedFiles(viewer), QStringList{u"gone.ico"_s});
    // Back again, it shows again.
    QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
    QVERIFY(QFile::rename(path + u".moved"_s, path));
    QVERIFY(shown.wait());
    QVERIFY(viewer.list().isVisible());
    QCOMPARE(viewer.list().model()->rowCount(), 4);
}

void TestViewerFiles::decodedPixelsStayWithinTheBudget()
{
    const IconFolder folder;
    QByteArrayList paths;
    for (int file = 0; file < 6; ++file)
        paths << folder.write(u"large%1.ico"_s.arg(file), largeIcon(file));
    // 64 MiB, so the limit of 256 MiB holds exactly four of the six files. Starting from a qint64
    // has the whole product worked out in 64 bits.
    const qint64 fileBytes = qint64(16) * 1024 * 1024 * 4;
    Viewer viewer;
    viewer.openAndWait(paths);
    const OpenFileList &files = viewer.window.files();
    QCOMPARE(files.budget().limit(), 256 * 1024 * 1024);
    // Six files are open but only the one shown counts: the others are not decoded until they are
    // moved to.
    QCOMPARE(files.budget().bytesHeld(), fileBytes);
    // Through every file: the ones seen longest ago give their pixels up.
    for (int file = 1; file < paths.size(); ++file) {
        QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
        viewer.action(u"nextFile"_s).trigger();
        QVERIFY(shown.wait());
        QVERIFY(files.budget().bytesHeld() <= files.budget().limit());
        // Grows by a file at each step up to four: 128 MiB at file 1, 256 MiB at file 3, and still
        // 256 MiB at file 5.
        QCOMPARE(files.budget().bytesHeld(), std::min(file + 1, 4) * fileBytes);
    }
    // The last four seen, files 2 to 5, keep their images; 0 and 1 had to make room for 4 and 5.
    QVERIFY(!files.file(0).images);
    QVERIFY(!files.file(1).images);
    QVERIFY(files.file(2).images);
    // Shown again, a file decodes again, and the one seen longest ago now gives way.
    QSignalSpy shown(&viewer.window, &ViewerWindow::fileShown);
    // File 0 becomes the newest, which leaves file 2 as the oldest and the next to go.
    viewer.files().setCurrentIndex(viewer.files().model()->index(0, 0));
    QVERIFY(shown.wait());
    QCOMPARE(viewer.list().model()->rowCount(), 16);
    QVERIFY(files.file(0).images);
    QVERIFY(!files.file(2).images);
    QCOMPARE(files.budget().bytesHeld(), 4 * fileBytes);
}

// Written out in place of Qt's test macro because the environment has to be set before the
// application object and the first QSettings exist. The folder is declared before the application,
// so it is removed only after that is gone.
int main(int argc, char *argv[])
{
    // The settings go to a config folder of the test's own.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    // These two names make up the path of the settings file, Trovella/tst_viewerfiles.conf, which
    // recentFilesAreOfferedAgain compares; change them together.
    QCoreApplication::setOrganizationName(u"Trovella"_s);
    QCoreApplication::setApplicationName(u"tst_viewerfiles"_s);
    TestViewerFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewerfiles.moc"
