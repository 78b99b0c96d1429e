/*
 * Drives QtToolkit's real message box, input box and modal dialogs, and checks which folder serves
 * as the program's. The modal calls do not return until the dialog has gone, so a test first
 * arranges what is to happen, with whenModalShown or a zero timer, then makes the call, and
 * afterwards compares what the callbacks noted in local variables. Dialogs are opened in two ways:
 * by default at once, and with AfterTheOwner once the owner window is active.
 */
#include "toolkit/qttoolkit.h"

#include "tests/support/modalwatcher.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The Qt side of the seam, with its real dialogs dismissed as a user would.
class TestQtToolkit : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxShowsPlainTextWithItsIcon_data();
    void messageBoxShowsPlainTextWithItsIcon();
    void inputBoxReturnsTheTypedText_data();
    void inputBoxReturnsTheTypedText();
    void showModalReturnsWhenTheDialogHides();
    void showModalOpensAtOnceWhileAnotherWindowIsActive();
    void showModalAfterTheOwnerOpensOnceTheOwnerIsActive();
    void showModalAfterTheOwnerReturnsWhenTheDialogGoesWhileWaiting();
    void programFolderIsTheExecutablesFolder();
    void programFolderOfPrefersTheDataFolder_data();
    void programFolderOfPrefersTheDataFolder();
};

void TestQtToolkit::messageBoxShowsPlainTextWithItsIcon_data()
{
    QTest::addColumn<MessageStyle>("style");
    QTest::addColumn<int>("icon");
    QTest::newRow("stop") << MessageStyle::Stop << int(QMessageBox::Critical);
    QTest::newRow("exclamation") << MessageStyle::Exclamation << int(QMessageBox::Warning);
}

void TestQtToolkit::messageBoxShowsPlainTextWithItsIcon()
{
    QFETCH(MessageStyle, style);
    QFETCH(int, icon);
    QString seenText, seenTitle;
    // The starting values differ from the expected ones, so a callback that never ran fails the
    // comparisons.
    Qt::TextFormat seenFormat = Qt::AutoText;
    int seenIcon = -1;
    qsizetype buttons = 0;
    // Everything is read before the click, which dismisses the box. The cast to a reference throws
    // if the modal widget is of another type.
    whenModalShown([&](QWidget &modal) {
        auto &box = dynamic_cast<QMessageBox &>(modal);
        seenText = box.text();
        seenTitle = box.windowTitle();
        seenFormat = box.textFormat();
        seenIcon = box.icon();
        buttons = box.buttons().size();
        box.button(QMessageBox::Ok)->click();
    });
    // The tags must come through as typed: under Qt::AutoText the box would take them for rich
    // text and show a bold x.
    QtToolkit().messageBox(QStringLiteral("Invalid icon file - <b>x</b>.ico"), style,
                           QStringLiteral("Error 481"));
    QCOMPARE(seenText, QStringLiteral("Invalid icon file - <b>x</b>.ico"));
    QCOMPARE(seenTitle, QStringLiteral("Error 481"));
    QCOMPARE(seenFormat, Qt::PlainText);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(buttons, 1);
}

void TestQtToolkit::inputBoxReturnsTheTypedText_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("expected");
    QTest::newRow("OK") << true << QStringLiteral("12");
    // "12" is typed in this row as well, so Cancel has to discard text that is really there.
    QTest::newRow("Cancel") << false << QString();
}

void TestQtToolkit::inputBoxReturnsTheTypedText()
{
    QFETCH(bool, accept);
    QFETCH(QString, expected);
    QString prompt, title, initialText;
    whenModalShown([&](QWidget &modal) {
        auto &dialog = dynamic_cast<QInputDialog &>(modal);
        prompt = dialog.labelText();
        title = dialog.windowTitle();
        auto *field = dialog.findChild<QLineEdit *>();
        // Read before the typing, to show that the field opens empty.
        initialText = field->text();
        QTest::keyClicks(field, QStringLiteral("12"));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    const QString answer =
        QtToolkit().inputBox(QStringLiteral("Which page?"), QStringLiteral("Page Number"));
    QCOMPARE(answer, expected);
    QCOMPARE(prompt, QStringLiteral("Which page?"));
    QCOMPARE(title, QStringLiteral("Page Number"));
    QCOMPARE(initialText, QString());
}

void TestQtToolkit::showModalReturnsWhenTheDialogHides()
{
    QDialog dialog;
    bool wasModal = false;
    // The dialog is hidden with neither accept() nor reject(), so the call must return without a
    // dialog result. Comparing addresses shows that the modal window is this very dialog.
    whenModalShown([&](QWidget &modal) {
        wasModal = &modal == &dialog;
        modal.hide();
    });
    QtToolkit().showModal(dialog);
    QVERIFY(wasModal);
    QVERIFY(!dialog.isVisible());
}

// The user has gone to another window: outside Wayland, nothing is waited for before the dialog
// shows. An event already queued finds it open.
void TestQtToolkit::showModalOpensAtOnceWhileAnotherWindowIsActive()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // The window system answers an activation request later. Without this wait the owner could
    // still be active, and the test would not cover the case it is for.
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!owner.isActiveWindow());

    QDialog dialog(&owner);
    bool openForQueuedEvent = false;
    // Queued before showModal, so it fires while that call handles events. Were the toolkit to
    // wait for the owner first, the timer would find the dialog hidden and the flag would stay
    // false.
    QTimer::singleShot(0, &dialog, [&] { openForQueuedEvent = dialog.isVisible(); });
    whenModalShown([](QWidget &modal) { modal.hide(); });
    QtToolkit().showModal(dialog);
    QVERIFY(openForQueuedEvent);
}

namespace {
// An owner on the screen while the user is in another window, as a dialog finds it on Wayland
// when the compositor has not yet handed the keyboard back.
struct InactiveOwner
{
    // Only asks for the state: exposure and activation arrive with later events, so a test must
    // check ready() before it relies on the windows.
    InactiveOwner()
    {
        owner.show();
        elsewhere.show();
        elsewhere.activateWindow();
    }

    bool ready()
    {
        // The order matters: the owner's state is looked at last, when the other window has become
        // active.
        return QTest::qWaitForWindowExposed(&owner) && QTest::qWaitForWindowActive(&elsewhere) &&
               !owner.isActiveWindow();
    }

    QWidget owner;
    QWidget elsewhere;
};
} // namespace

// The dialog waits for its owner to have the keyboard, and opens once it has.
void TestQtToolkit::showModalAfterTheOwnerOpensOnceTheOwnerIsActive()
{
    InactiveOwner windows;
    QVERIFY(windows.ready());
    // Declared after the windows so that it is destroyed before them; a dialog on the stack must
    // not be left for its parent to delete.
    QDialog dialog(&windows.owner);
    // Starts as true, so a timer that never fired fails the test.
    bool shownBeforeTheOwnerWasActive = true;
    // Fires while showModal waits. The dialog's state is noted before the owner is activated,
    // because the activation is what ends the wait.
    QTimer::singleShot(0, &dialog, [&] {
        shownBeforeTheOwnerWasActive = dialog.isVisible();
        windows.owner.activateWindow();
    });
    bool opened = false;
    whenModalShown([&](QWidget &modal) {
        opened = &modal == &dialog;
        modal.hide();
    });
    QtToolkit(QtToolkit::DialogOpening::AfterTheOwner).showModal(dialog);
    QVERIFY(!shownBeforeTheOwnerWasActive);
    QVERIFY(opened);
}

// Events handled while the dialog waits may destroy it: it is then not opened at all.
void TestQtToolkit::showModalAfterTheOwnerReturnsWhenTheDialogGoesWhileWaiting()
{
    InactiveOwner windows;
    QVERIFY(windows.ready());
    // QPointer turns null when the dialog is deleted, so the last check can tell that it is gone
    // without touching freed memory.
    QPointer<QDialog> dialog = new QDialog(&windows.owner);
    // The timer belongs to the owner, which outlives the dialog it deletes. No whenModalShown is
    // set up here: nothing is to appear, and showModal must return by itself.
    QTimer::singleShot(0, &windows.owner, [&] { delete dialog; });
    QtToolkit(QtToolkit::DialogOpening::AfterTheOwner).showModal(*dialog);
    QVERIFY(!dialog);
}

// In the build tree no data folder lies beside bin/, so the placeholders beside the executable
// are the ones read.
void TestQtToolkit::programFolderIsTheExecutablesFolder()
{
    QCOMPARE(QtToolkit().programFolder(), QCoreApplication::applicationDirPath());
}

// Folders under a temporary root: the executable's, what else exists there, and which folder
// serves.
void TestQtToolkit::programFolderOfPrefersTheDataFolder_data()
{
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    // Relative to the temporary root, like the other columns except dataFolder, which is relative
    // to the executable's folder.
    QTest::addColumn<QString>("expected");
    const QString data = QStringLiteral("../share/trovella");
    // From usr/bin, "../share/trovella" leads to usr/share/trovella, which exists and is chosen.
    // Paths are compared as text, so the answer must come without the "..".
    QTest::newRow("installed") << QStringLiteral("usr/bin") << data
                               << QStringList{QStringLiteral("usr/bin"),
                                              QStringLiteral("usr/share/trovella")}
                               << QStringList{} << QStringLiteral("usr/share/trovella");
    // build/share/trovella is not created, so the executable's own folder serves.
    QTest::newRow("build tree") << QStringLiteral("build/bin") << data
                                << QStringList{QStringLiteral("build/bin")} << QStringList{}
                                << QStringLiteral("build/bin");
    // The path exists here, but as a file: a check for mere existence would choose it wrongly.
    QTest::newRow("a file by the data folder's name")
        << QStringLiteral("usr/bin") << data
        << QStringList{QStringLiteral("usr/bin"), QStringLiteral("usr/share")}
        << QStringList{QStringLiteral("usr/share/trovella")} << QStringLiteral("usr/bin");
    QTest::newRow("data folder beside the executable")
        << QStringLiteral("opt/trovella") << QStringLiteral("data")
        << QStringList{QStringLiteral("opt/trovella/data")} << QStringList{}
        << QStringLiteral("opt/trovella/data");
}

void TestQtToolkit::programFolderOfPrefersTheDataFolder()
{
    QFETCH(QString, executableFolder);
    QFETCH(QString, dataFolder);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    // Folders come before files, because opening a file does not create the folders above it.
    // mkpath makes missing parents too, so opt/trovella appears along with opt/trovella/data.
    for (const QString &folder : folders)
        QVERIFY(dir.mkpath(folder));
    for (const QString &file : files)
        QVERIFY(QFile(dir.filePath(file)).open(QIODevice::WriteOnly));
    QCOMPARE(programFolderOf(dir.filePath(executableFolder), dataFolder), dir.filePath(expected));
}

QTEST_MAIN(TestQtToolkit)
#include "tst_qttoolkit.moc"
