/*
 * Drives the About box through its real widgets and checks its look, its answer to clicks and
 * keys, and its destruction on closing. Nearly every test hands a script to lookAtAbout() or
 * openAbout(); the scripted toolkit runs it while the box is shown, so checks on live widgets sit
 * inside the script, and whatever must outlast the box is copied to locals of the test. A script
 * given to openAbout() has to close the box itself, while lookAtAbout() does so after the script.
 * The last test uses the real toolkit instead, because it checks that a modal box really blocks
 * the main window.
 */
#include "icabout/icabout.h"

#include "resources/resources.h"
#include "tests/support/modalwatcher.h"
#include "tests/support/scriptedtoolkit.h"
#include "toolkit/qttoolkit.h"
#include "tools/icowriter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using Gesture = std::function<void(icabout &)>;
// Lets a gesture travel in a QVariant, which addColumn() and QFETCH need to carry it from a _data
// function to its test.
Q_DECLARE_METATYPE(Gesture)

namespace {
const QString Joke = QStringLiteral("Chicken-Chow-Mein-ey!");
const QString JokeTitle = QStringLiteral("Wakko");
// qRgb() sets the alpha to 255, so this compares equal only to a fully opaque magenta pixel.
const QRgb Magenta = qRgb(255, 0, 255);

// The three lookups below go by object name and give null when no child of that type bears it, so
// a control renamed in the box must be renamed here too.
QPushButton *okButton(icabout &box)
{
    return box.findChild<QPushButton *>(QStringLiteral("CmdOK"));
}

QLabel *aboutText(icabout &box)
{
    return box.findChild<QLabel *>(QStringLiteral("Label2"));
}

QLabel *picture(icabout &box)
{
    return box.findChild<QLabel *>(QStringLiteral("PctIcon"));
}

// Brings pixmaps and grabs to one format. QImage's == takes images of different formats as
// different, even when their pixels look the same.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage programIconImage()
{
    return argb(programIcon().pixmap(32, 32).toImage());
}

// An image without pixels counts as opaque, so the tests check the size, or the sizes an icon
// offers, before they rely on this.
bool isOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// Compares whole QRgb values, alpha included: a colour merely close to a standard one, such as a
// blended edge, fails.
bool usesOnlyTheStandardColours(const QImage &image)
{
    const QList<QRgb> palette = IcoWriter::standardPalette16();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!palette.contains(image.pixel(x, y)))
                return false;
    return true;
}

// Opens a box as the main window's About command does, with the scripted toolkit playing the
// user: `script` runs while the box is shown and must close it. Returns whether the box was
// destroyed once the deletions it asked for have run.
bool openAbout(ScriptedToolkit &toolkit, QWidget &mainWindow, const Gesture &script)
{
    // Has to be set up before showModal(), which runs it.
    toolkit.expectModal([&](QDialog &dialog) {
        // QApplication::focusWidget() is null until a window of the program is active, so the
        // focus checks in the scripts depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        script(dynamic_cast<icabout &>(dialog));
    });
    // The box is not deleted here: the QPointer turns null only if closing makes the box delete
    // itself. The main window, as its parent, would otherwise keep it.
    QPointer<icabout> box = new icabout(toolkit, &mainWindow);
    toolkit.showModal(*box);
    // deleteLater() merely posts an event. Delivering it here makes the result certain by the time
    // the pointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return box.isNull();
}

// Runs `look` on an opened box, then closes it with "Otay!".
void lookAtAbout(ScriptedToolkit &toolkit, QWidget &mainWindow, const Gesture &look)
{
    // A check that fails inside `look` returns from `look` alone, so the click below still closes
    // the box and the test does not hang on it.
    QVERIFY(openAbout(toolkit, mainWindow, [&](icabout &box) {
        look(box);
        okButton(box)->click();
    }));
}

// Dismisses the next real modal with OK, keeping what it showed when it is a message box.
void dismissNextMessageBox(QString &text, QString &title, QMessageBox::Icon &icon)
{
    // Returns at once, before any modal is shown. Call it ahead of the click that opens the
    // message box, and keep the three variables alive until that box is gone, since they are
    // filled in later.
    whenModalShown([&text, &title, &icon](QWidget &modal) {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        if (!box) {
            // Close first: QFAIL returns from this function, and a modal left open would keep its
            // caller blocked.
            modal.close();
            QFAIL(
                qPrintable(QStringLiteral("%1 shown, not a message box").arg(modal.objectName())));
        }
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
}
} // namespace

// The About box, driven as a user would: clicks and keys on the real widgets, with blocking
// calls scripted.
class TestIcAbout : public QObject
{
    Q_OBJECT

private slots:
    void openingShowsTitleTextPictureAndButton();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void tabGoesFromTheButtonToThePictureOnly();
    void pictureIsTheProgramIconOnMagenta();
    void pictureFillsItsThinFrame();
    void windowIconIsAnOpaqueDrawingOfItsOwn();
    void pictureClickBeepsAndTellsTheJokeEachTime();
    void otherGesturesDoNothing_data();
    void otherGesturesDoNothing();
    void closingDestroysTheBox_data();
    void closingDestroysTheBox();
    void secondOpeningLooksLikeTheFirst();
    void mainWindowTakesNoCommandWhileTheBoxIsOpen();

private:
    // Parent of the boxes in the scripted tests, and never shown itself. As a widget it needs the
    // QApplication to exist first, which QTEST_MAIN sees to by creating the test object after it.
    QWidget m_mainWindow;
};

void TestIcAbout::openingShowsTitleTextPictureAndButton()
{
    ScriptedToolkit toolkit;
    lookAtAbout(toolkit, m_mainWindow, [](icabout &box) {
        QCOMPARE(box.objectName(), QStringLiteral("icabout"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About Trovella v1.0"));
        QCOMPARE(okButton(box)->text(), QStringLiteral("Otay!"));
        QCOMPARE(QApplication::focusWidget(), okButton(box));
        QVERIFY(okButton(box)->isDefault());

        const QLabel *text = aboutText(box);
        const QStringList lines = text->text().split(QLatin1Char('\n'));
        QVERIFY(lines.size() >= 2);
        QVERIFY(lines.first().contains(QStringLiteral("Trovella")));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(text->wordWrap());
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        QCOMPARE(text->palette().color(text->backgroundRole()), QColor(192, 192, 192));
        QVERIFY(text->autoFillBackground());

        QVERIFY(!picture(box)->pixmap().isNull());

        QCOMPARE(box.palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(box.font().family(), QStringLiteral("Arial"));
        QCOMPARE(box.font().pointSizeF(), 8.25);
        QVERIFY(box.font().bold());
        QCOMPARE(box.windowType(), Qt::Dialog);
        QVERIFY(
            !(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
        // 1755, 2430, 5430 x 4335 twips; the size cannot change.
        QCOMPARE(box.geometry(), QRect(117, 162, 362, 289));
        QCOMPARE(box.minimumSize(), box.maximumSize());
    });
}

void TestIcAbout::controlsStandWhereDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    // The design's twips, 15 to a pixel.
    QTest::newRow("CmdOK") << QStringLiteral("CmdOK") << QRect(144, 256, 73, 25);
    QTest::newRow("Label2") << QStringLiteral("Label2") << QRect(56, 8, 305, 241);
    // The 32 pixel picture plus a frame of one pixel on either side: 1 + 32 + 1 = 34.
    QTest::newRow("PctIcon") << QStringLiteral("PctIcon") << QRect(8, 48, 34, 34);
}

void TestIcAbout::controlsStandWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    ScriptedToolkit toolkit;
    lookAtAbout(toolkit, m_mainWindow, [&](icabout &box) {
        const auto *control = box.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), pixels);
        QVERIFY(control->isVisible());
        QCOMPARE(control->font(), box.font());
    });
}

// Two Tabs come back to the start, so the button and the picture are the whole cycle; a further
// control that took the focus would break it.
void TestIcAbout::tabGoesFromTheButtonToThePictureOnly()
{
    ScriptedToolkit toolkit;
    lookAtAbout(toolkit, m_mainWindow, [](icabout &box) {
        QTest::keyClick(&box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picture(box));
        QTest::keyClick(&box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), okButton(box));
    });
}

void TestIcAbout::pictureIsTheProgramIconOnMagenta()
{
    const QImage programImage = programIconImage();
    QCOMPARE(programImage.size(), QSize(32, 32));
    // Without transparent pixels the comparison below would pass even if nothing were painted
    // behind the icon.
    QVERIFY2(!isOpaque(programImage), "the program icon has a transparent background to paint");

    QImage shown;
    ScriptedToolkit toolkit;
    lookAtAbout(toolkit, m_mainWindow,
                [&](icabout &box) { shown = argb(picture(box)->pixmap().toImage()); });
    QCOMPARE(shown.size(), QSize(32, 32));
    QVERIFY(isOpaque(shown));
    QVERIFY(usesOnlyTheStandardColours(shown));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb drawn = programImage.pixel(x, y);
            // A fully transparent pixel, such as 00000000, must show as ffff00ff, and others must
            // show unchanged. A half transparent one could not pass, since the picture must also
            // be opaque: the icon's alpha has to be 0 or 255.
            const QRgb expected = qAlpha(drawn) == 0 ? Magenta : drawn;
            if (shown.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
}

void TestIcAbout::pictureFillsItsThinFrame()
{
    QImage picturePixels, onScreen;
    QColor frameColour;
    ScriptedToolkit toolkit;
    lookAtAbout(toolkit, m_mainWindow, [&](icabout &box) {
        QLabel *frame = picture(box);
        picturePixels = argb(frame->pixmap().toImage());
        // grab() renders the label with its frame, whereas pixmap() above is the bare picture. The
        // sizes checked below hold at a device pixel ratio of 1.
        onScreen = argb(frame->grab().toImage());
        frameColour = frame->palette().color(QPalette::WindowText);
    });
    QCOMPARE(onScreen.size(), QSize(34, 34));
    QCOMPARE(onScreen.copy(1, 1, 32, 32), picturePixels);
    for (int i = 0; i < 34; ++i) {
        // Walks the four sides at once: row 0, row 33, column 0 and column 33. The corners are
        // simply visited twice.
        for (const QPoint edge : {QPoint(i, 0), QPoint(i, 33), QPoint(0, i), QPoint(33, i)})
            QCOMPARE(onScreen.pixelColor(edge), frameColour);
    }
}

void TestIcAbout::windowIconIsAnOpaqueDrawingOfItsOwn()
{
    QIcon icon;
    ScriptedToolkit toolkit;
    lookAtAbout(toolkit, m_mainWindow, [&](icabout &box) { icon = box.windowIcon(); });
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    const QImage image = argb(icon.pixmap(32, 32).toImage());
    QVERIFY(isOpaque(image));
    QVERIFY(usesOnlyTheStandardColours(image));
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        QCOMPARE(image.pixel(corner), qRgb(255, 255, 255));
    bool darkRed = false;
    for (int y = 0; y < 32 && !darkRed; ++y)
        for (int x = 0; x < 32 && !darkRed; ++x)
            darkRed = image.pixel(x, y) == qRgb(128, 0, 0);
    QVERIFY2(darkRed, "the figure holds a dark red heart");
    // Both images went through argb(), so a difference cannot come from the format alone.
    QVERIFY(image != programIconImage());
}

void TestIcAbout::pictureClickBeepsAndTellsTheJokeEachTime()
{
    ScriptedToolkit toolkit;
    lookAtAbout(toolkit, m_mainWindow, [&](icabout &box) {
        const QImage before = box.grab().toImage();
        for (int click = 1; click <= 2; ++click) {
            // Starts afresh for each click, so the second message cannot pass on the first one's
            // answer.
            bool openWhileTelling = false;
            toolkit.expectBeep();
            toolkit.expectMessage(Joke, MessageStyle::Exclamation, JokeTitle,
                                  [&] { openWhileTelling = box.isVisible(); });
            QTest::mouseClick(picture(box), Qt::LeftButton);
            QVERIFY(openWhileTelling);
            QVERIFY(box.isVisible());
            QCOMPARE(box.grab().toImage(), before);
        }
    });
    // Checks the order across the kinds of call: one opening, then the beep before the message,
    // twice. Closing the box adds no call.
    QCOMPARE(toolkit.calls(), QStringList({QStringLiteral("showModal"), QStringLiteral("beep"),
                                           QStringLiteral("messageBox"), QStringLiteral("beep"),
                                           QStringLiteral("messageBox")}));
}

void TestIcAbout::otherGesturesDoNothing_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::newRow("right button on the picture")
        << Gesture([](icabout &box) { QTest::mouseClick(picture(box), Qt::RightButton); });
    QTest::newRow("left button released away from the picture") << Gesture([](icabout &box) {
        QTest::mousePress(picture(box), Qt::LeftButton);
        // The picture is 34 pixels wide, so x = 40 lies outside it although y = 17 is within its
        // height.
        QTest::mouseRelease(picture(box), Qt::LeftButton, {}, QPoint(40, 17));
    });
    QTest::newRow("click on the text")
        << Gesture([](icabout &box) { QTest::mouseClick(aboutText(box), Qt::LeftButton); });
    // The point (20, 150) is bare box: the picture ends at y = 81, the text starts at x = 56 and
    // the button at y = 256.
    QTest::newRow("click on the box") << Gesture(
        [](icabout &box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(20, 150)); });
    QTest::newRow("Space on the focused picture") << Gesture([](icabout &box) {
        picture(box)->setFocus();
        QTest::keyClick(picture(box), Qt::Key_Space);
    });
}

void TestIcAbout::otherGesturesDoNothing()
{
    QFETCH(Gesture, gesture);
    ScriptedToolkit toolkit; // strict: a beep or a message fails the test
    lookAtAbout(toolkit, m_mainWindow, [&](icabout &box) {
        gesture(box);
        QVERIFY(box.isVisible());
    });
}

void TestIcAbout::closingDestroysTheBox_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::newRow("Otay! clicked")
        << Gesture([](icabout &box) { QTest::mouseClick(okButton(box), Qt::LeftButton); });
    // The picture must let the key pass up to the dialog, which then presses its default button.
    QTest::newRow("Enter with the focus on the picture") << Gesture([](icabout &box) {
        picture(box)->setFocus();
        QTest::keyClick(picture(box), Qt::Key_Return);
    });
    QTest::newRow("Escape") << Gesture(
        [](icabout &box) { QTest::keyClick(okButton(box), Qt::Key_Escape); });
    QTest::newRow("close box") << Gesture([](icabout &box) { box.close(); });
}

void TestIcAbout::closingDestroysTheBox()
{
    QFETCH(Gesture, gesture);
    ScriptedToolkit toolkit;
    // Uses openAbout() directly because the gesture itself must close the box; the extra click in
    // lookAtAbout() would hide a gesture that did not.
    QVERIFY(openAbout(toolkit, m_mainWindow, [&](icabout &box) {
        gesture(box);
        QVERIFY(!box.isVisible());
    }));
    // The main window is shared by the tests, so a box left behind by an earlier one would show up
    // here too.
    QVERIFY(m_mainWindow.findChildren<icabout *>().isEmpty());
}

void TestIcAbout::secondOpeningLooksLikeTheFirst()
{
    QList<QImage> looks;
    ScriptedToolkit toolkit;
    for (int opening = 1; opening <= 2; ++opening) {
        lookAtAbout(toolkit, m_mainWindow, [&](icabout &box) {
            QCOMPARE(QApplication::focusWidget(), okButton(box));
            QCOMPARE(box.geometry(), QRect(117, 162, 362, 289));
            // Taken before the click and the change of focus below, so both images show a box just
            // opened.
            looks.append(box.grab().toImage());
            // What the user did last time must not show the next time.
            toolkit.expectBeep();
            toolkit.expectMessage(Joke, MessageStyle::Exclamation, JokeTitle);
            QTest::mouseClick(picture(box), Qt::LeftButton);
            picture(box)->setFocus();
        });
    }
    // A check that failed in the script leaves fewer images, and at(1) would then be out of range.
    QCOMPARE(looks.size(), 2);
    QCOMPARE(looks.at(1), looks.at(0));
}

void TestIcAbout::mainWindowTakesNoCommandWhileTheBoxIsOpen()
{
    QMainWindow mainWindow;
    mainWindow.setGeometry(0, 0, 400, 300);
    QAction *command = mainWindow.menuBar()->addAction(QStringLiteral("&About"));
    int commands = 0;
    connect(command, &QAction::triggered, this, [&] { ++commands; });
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    const auto clickTheCommand = [&] {
        const QMenuBar *bar = mainWindow.menuBar();
        // Sent to the native window, so it passes through the application's modal blocking. A
        // click sent to the menu bar widget would be delivered directly, even with the box open.
        // The position is therefore mapped from the bar to the window.
        QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(&mainWindow, bar->actionGeometry(command).center()));
    };
    clickTheCommand();
    QCOMPARE(commands, 1); // the click reaches the menu bar when nothing blocks it

    QtToolkit toolkit;
    QPointer<icabout> box = new icabout(toolkit, &mainWindow);
    bool boxWasModal = false;
    // No count of commands can be -1, so a script that never ran fails the check below.
    int commandsWhileOpen = -1;
    bool openAfterTheJoke = false;
    QString jokeText, jokeTitle;
    QMessageBox::Icon jokeIcon = QMessageBox::NoIcon;
    // Registered before showModal(), which does not return until the click on the button at the
    // end of this script.
    whenModalShown([&](QWidget &) {
        boxWasModal = QApplication::activeModalWidget() == box.data();
        clickTheCommand();
        commandsWhileOpen = commands;
        // Has to come before the click on the picture: that click blocks until the message box is
        // dismissed.
        dismissNextMessageBox(jokeText, jokeTitle, jokeIcon);
        QTest::mouseClick(picture(*box), Qt::LeftButton);
        openAfterTheJoke = box->isVisible();
        QTest::mouseClick(okButton(*box), Qt::LeftButton);
    });
    toolkit.showModal(*box);

    QVERIFY(boxWasModal);
    // Still the one command from before the box opened: the click made meanwhile was dropped.
    QCOMPARE(commandsWhileOpen, 1);
    QCOMPARE(jokeText, Joke);
    QCOMPARE(jokeTitle, JokeTitle);
    QCOMPARE(jokeIcon, QMessageBox::Warning);
    QVERIFY(openAfterTheJoke);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
    // With the box gone the same click counts again, which shows that the block was lifted and the
    // count can still rise.
    clickTheCommand();
    QCOMPARE(commands, 2);
}

QTEST_MAIN(TestIcAbout)
#include "tst_icabout.moc"
