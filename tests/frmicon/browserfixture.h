#pragma once

#include "decoder/bytesource.h"
#include "frmicon/frmicon.h"
#include "tests/support/scriptedtoolkit.h"

#include <QColor>
#include <QTemporaryDir>

class IconCell;
class QAction;
class QDialog;
class QLabel;

// A folder of icon files made in a temporary directory. Sound icons are 32 x 32 and filled with
// a colour of their own, so a test can tell which file a cell shows.
class IconFolder
{
public:
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // These fail the running test when the file system refuses, and return false then so that
    // the test can stop before it looks at a folder that is not what it thinks.
    // Adds `count` sound icons named "icon000.ico", "icon001.ico" ..., in list order.
    bool addIcons(int count);
    bool addFile(const QString &name, const QByteArray &content);
    bool remove(const QString &name);

    static QString iconName(int index);
    static QColor iconColour(int index);
    static QByteArray soundIcon(const QColor &colour);
    // Text under an icon's name: not an icon file at all.
    static QByteArray notAnIcon();
    // A sound icon cut short inside its image data: an icon file, but damaged.
    static QByteArray damagedIcon();

private:
    QTemporaryDir m_dir;
};

// The main window on the scripted toolkit, with the placeholders "noticon.ico" and "badicon.ico"
// in its program folder.
struct Browser
{
    explicit Browser(IconFileOpener openFile = openIconFile);

    QAction &action(const char *name) const;
    IconCell &cell(int index) const;
    QLabel &nameLabel(int index) const;
    QLabel &folderLine() const;
    QLabel &pageLine() const;
    // How many cells (and their labels) are visible; -1, failing the test, when a cell and its
    // label differ, or when a visible cell of a window on the screen is not on it.
    int visibleCells() const;

    using Where = ScriptedToolkit::Where;

    // Chooses "&Load Icons..." and, in the chooser, the folder or Cancel.
    void load(const QString &folder, Where where = Where::current());
    void loadCancelled(Where where = Where::current());
    // Chooses "&Load Icons..." with the chooser and what follows expected beforehand.
    void loadIcons();
    // Chooses the menu item and waits until the command it runs has ended.
    void choose(const char *name, Where where = Where::current());
    // Runs the start-up sequence to its end.
    void start(Where where = Where::current());
    // What the next chooser does: open the folder and click "OK", or click "Cancel".
    // `afterOk` runs once the chooser has set the file list; `beforeCancel` looks at the
    // chooser while it is shown.
    // A chooser that is not shown fails the test at the caller's line.
    void expectChooser(const QString &folder, std::function<void()> afterOk = {},
                       Where where = Where::current());
    void expectChooserCancelled(std::function<void(QDialog &chooser)> beforeCancel = {},
                                Where where = Where::current());

    ScriptedToolkit toolkit;
    IconFolder programFolder;
    FrmIcon window;
};

// Waits until the command the window runs has ended, failing the test at `where` when it does
// not within a generous time.
bool waitForCommand(const FrmIcon &window,
                    ScriptedToolkit::Where where = ScriptedToolkit::Where::current());

// The chooser lists folders on a thread of its own. These wait, failing the test when it takes
// too long: until the folder its directory list was given is listed ("OK" is on then), and
// until "OK" has listed the folder's files and hidden the chooser.
bool waitForListing(QWidget &chooser);
bool clickOk(QWidget &chooser);

// The real modal a test waited for (see whenModalShown) as the kind of dialog it expects. Any
// other is closed, failing the test, so that its exec() returns instead of holding up the run.
void closeUnexpectedModal(QWidget &modal, const char *expectedClass);
template <typename Dialog> Dialog *expectedModal(QWidget &modal)
{
    auto *dialog = qobject_cast<Dialog *>(&modal);
    if (!dialog)
        closeUnexpectedModal(modal, Dialog::staticMetaObject.className());
    return dialog;
}

// The colour a cell shows at its centre pixel, invalid when it shows no picture.
QColor shownColour(const IconCell &cell);

// What the page line (`Browser::pageLine()`) says on page `page` of `pageCount`.
QString pageLineText(int page, int pageCount);
