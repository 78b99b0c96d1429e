/*
 * Sets up what the main window's tests need: temporary folders of generated icon files, and the
 * window itself on a toolkit whose modal dialogs are scripted in advance. A test first registers
 * what the chooser will do, then triggers a menu action, and the script runs when the window shows
 * the dialog. Commands and folder listings can outlast the call that starts them, so the helpers
 * wait on a signal or poll a widget before they return. Problems are recorded in the running test
 * and also returned, so a caller can stop; a missing part of the window ends the whole process
 * instead.
 */
#include "tests/frmicon/browserfixture.h"

#include "frmicon/iconcell.h"
#include "tools/icowriter.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Returns a constant false so that a caller can record the failure and leave with one `return
// failed(...)`. The failure is reported at the line below, so the message has to say what went
// wrong.
bool failed(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    return false;
}
} // namespace

bool IconFolder::addIcons(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!addFile(iconName(i), soundIcon(iconColour(i))))
            return false;
    }
    return true;
}

bool IconFolder::addFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dir.filePath(name));
    // write() may only fill QFile's buffer, so a full disk can first show in flush(); without it
    // the test would go on with a truncated file. A short write counts as a failure too.
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(content) != content.size() || !file.flush()) {
        return failed(
            QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    }
    return true;
}

bool IconFolder::remove(const QString &name)
{
    QFile file(m_dir.filePath(name));
    // Removing a file that does not exist fails the test as well.
    if (!file.remove()) {
        return failed(
            QStringLiteral("cannot remove %1: %2").arg(file.fileName(), file.errorString()));
    }
    return true;
}

QString IconFolder::iconName(int index)
{
    // Padding to three digits keeps text order equal to index order: 7 gives "icon007.ico", before
    // "icon010.ico". This holds up to index 999.
    return QStringLiteral("icon%1.ico").arg(index, 3, 10, QLatin1Char('0'));
}

QColor IconFolder::iconColour(int index)
{
    // 37 and 360 share no factor, so a hue comes back only after 360 indexes; index 10 gives hue
    // 370 % 360 = 10 and value 138. The trip through rgb() matters because QColor's comparison
    // also compares the colour model, and an HSV colour would not equal one read from a pixel.
    return QColor(QColor::fromHsv((index * 37) % 360, 255, 128 + index % 128).rgb());
}

QByteArray IconFolder::soundIcon(const QColor &colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    IcoWriter::Entry entry;
    entry.image = image;
    return IcoWriter::write({entry});
}

QByteArray IconFolder::notAnIcon()
{
    return QByteArrayLiteral("This is a text file, not an icon.\n");
}

QByteArray IconFolder::damagedIcon()
{
    const QByteArray sound = soundIcon(Qt::red);
    return sound.first(sound.size() / 2);
}

Browser::Browser(IconFileOpener openFile)
    : window(toolkit, std::move(openFile))
{
    // A file that cannot be written fails the test already; the window then shows its built-in
    // placeholders, nothing that keeps the test from running on.
    programFolder.addFile(QStringLiteral("noticon.ico"), IconFolder::soundIcon(Qt::black));
    programFolder.addFile(QStringLiteral("badicon.ico"), IconFolder::soundIcon(Qt::white));
    toolkit.setProgramFolder(programFolder.path());
}

namespace {
// The window's parts are fixed by its design: one missing is a broken build of the window, and
// no test of it can go on.
template <typename Widget> Widget &named(const FrmIcon &window, const char *name)
{
    // findChild() is const yet returns a mutable child, which lets a const Browser hand out
    // widgets and actions a test may change.
    auto *found = window.findChild<Widget *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return *found;
}

// The cells share one object name, as do their labels; the dynamic property "index" tells them
// apart. A widget without that property would read as index 0.
template <typename Widget> Widget &indexed(const FrmIcon &window, const char *name, int index)
{
    const QList<Widget *> all = window.findChildren<Widget *>(QLatin1String(name));
    for (Widget *widget : all) {
        if (widget->property("index").toInt() == index)
            return *widget;
    }
    qFatal("no %s(%d)", name, index);
}
} // namespace

QAction &Browser::action(const char *name) const
{
    return named<QAction>(window, name);
}

IconCell &Browser::cell(int index) const
{
    return indexed<IconCell>(window, "Picture1", index);
}

QLabel &Browser::nameLabel(int index) const
{
    return indexed<QLabel>(window, "Label1", index);
}

QLabel &Browser::folderLine() const
{
    return named<QLabel>(window, "Label2");
}

QLabel &Browser::pageLine() const
{
    return named<QLabel>(window, "Label3");
}

int Browser::visibleCells() const
{
    int visible = 0;
    for (int i = 0; i < IconsPerPage; ++i) {
        // isHidden() tells whether the widget itself is hidden, whatever its window's state, so
        // the count also works before the window is shown.
        const bool cellShown = !cell(i).isHidden();
        // Equal values mean a mismatch here, since one side says shown and the other hidden.
        if (cellShown == nameLabel(i).isHidden()) {
            failed(QStringLiteral("cell %1 and its label differ in visibility").arg(i));
            return -1;
        }
        // Shown is not enough: a cell of a window on the screen must be on it too.
        if (window.isVisible() && cellShown != cell(i).isVisible()) {
            failed(QStringLiteral("cell %1 is shown but not on the screen").arg(i));
            return -1;
        }
        visible += cellShown;
    }
    return visible;
}

void Browser::load(const QString &folder, Where where)
{
    // The expectation must stand before the command starts, because the chooser is shown while the
    // command runs.
    expectChooser(folder, {}, where);
    loadIcons();
}

void Browser::loadCancelled(Where where)
{
    expectChooserCancelled({}, where);
    loadIcons();
}

void Browser::loadIcons()
{
    choose("MNUView");
}

void Browser::choose(const char *name, Where where)
{
    action(name).trigger();
    waitForCommand(window, where);
}

void Browser::start(Where where)
{
    window.formLoad();
    waitForCommand(window, where);
}

bool waitForCommand(const FrmIcon &window, ScriptedToolkit::Where where)
{
    // Waited for by its signal, so that the test goes on the moment the command is over.
    QSignalSpy ended(&window, &FrmIcon::commandEnded);
    // A command that is already over would never emit the signal again, so the state is asked
    // first. No events run between that question and wait(), so the signal cannot slip through.
    if (!window.isRunningCommand() || ended.wait(30'000))
        return true;
    QTest::qFail("the command did not end", where.file_name(), int(where.line()));
    return false;
}

namespace {
QPushButton *button(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}
} // namespace

void Browser::expectChooser(const QString &folder, std::function<void()> afterOk, Where where)
{
    toolkit.expectModal(
        [folder, afterOk](QDialog &dialog) {
            QObject *list = dialog.findChild<QObject *>(QStringLiteral("FLEDir"));
            QPushButton *ok = button(dialog, "CMDOK");
            if (!list || !ok) {
                // QFAIL returns from the lambda, so the dialog is hidden first; otherwise it would
                // stay open.
                dialog.hide();
                QFAIL("the folder chooser has no FLEDir or CMDOK");
            }
            list->setProperty("path", folder);
            if (clickOk(dialog) && afterOk)
                afterOk();
        },
        where);
}

void Browser::expectChooserCancelled(std::function<void(QDialog &chooser)> beforeCancel,
                                     Where where)
{
    toolkit.expectModal(
        [beforeCancel](QDialog &dialog) {
            if (beforeCancel)
                beforeCancel(dialog);
            QPushButton *cancel = button(dialog, "CMDCancel");
            if (!cancel) {
                dialog.hide();
                QFAIL("the folder chooser has no CMDCancel");
            }
            cancel->click();
        },
        where);
}

bool waitForListing(QWidget &chooser)
{
    QPushButton *ok = chooser.findChild<QPushButton *>(QStringLiteral("CMDOK"));
    // qWaitFor() keeps processing events, which lets the listing thread's result reach the
    // chooser.
    if (ok && QTest::qWaitFor([ok] { return ok->isEnabled(); }, 30'000))
        return true;
    chooser.hide();
    return failed(QStringLiteral("the chooser did not list its folder"));
}

bool clickOk(QWidget &chooser)
{
    if (!waitForListing(chooser))
        return false;
    // waitForListing() has just found this button, hence no check for null.
    chooser.findChild<QPushButton *>(QStringLiteral("CMDOK"))->click();
    // The chooser must be on show by now: a widget not yet shown counts as hidden, and the wait
    // would end at once.
    if (QTest::qWaitFor([&chooser] { return chooser.isHidden(); }, 30'000))
        return true;
    chooser.hide();
    return failed(QStringLiteral("the chooser did not list the folder's files"));
}

void closeUnexpectedModal(QWidget &modal, const char *expectedClass)
{
    modal.close();
    failed(QStringLiteral("a %1 \"%2\" shown instead of a %3")
               .arg(QLatin1String(modal.metaObject()->className()), modal.objectName(),
                    QLatin1String(expectedClass)));
}

QColor shownColour(const IconCell &cell)
{
    const QImage &picture = cell.picture();
    // The default QColor is invalid, so an empty cell equals none of the icon colours.
    if (picture.isNull())
        return {};
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

QString pageLineText(int page, int pageCount)
{
    return QStringLiteral("Page number %1 of %2").arg(page).arg(pageCount);
}
