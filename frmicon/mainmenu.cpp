/*
 * Builds the whole menu bar in one pass, in the order the entries appear. Two helpers create a
 * heading or an item and hand its action to a third, which attaches the name and index. The Qt bar
 * and its menus own the entries, so the pointers kept here are good only while the bar lives.
 */
#include "frmicon/mainmenu.h"

#include <QMenu>
#include <QMenuBar>

namespace {
constexpr int NoIndex = -1;

QAction *named(QAction *action, const QString &name, int index)
{
    action->setObjectName(name);
    // Without an index the property stays unset, so reading it gives an invalid QVariant rather
    // than -1.
    if (index != NoIndex)
        action->setProperty("index", index);
    return action;
}

QMenu *addHeading(QMenuBar &bar, const QString &caption, const QString &name, int index)
{
    QMenu *menu = bar.addMenu(caption);
    menu->setObjectName(name);
    named(menu->menuAction(), name, index);
    return menu;
}

template <typename Owner>
QAction *addItem(Owner &owner, const QString &caption, const QString &name, int index)
{
    return named(owner.addAction(caption), name, index);
}
} // namespace

MainMenu::MainMenu(QMenuBar &bar)
{
    QMenu *file = addHeading(bar, QStringLiteral("&File"), QStringLiteral("MNUFile"), 1);
    loadIcons = addItem(*file, QStringLiteral("&Load Icons..."), QStringLiteral("MNUView"), 2);
    // A separator is an action too, so it takes 3 between its neighbours' 2 and 4.
    named(file->addSeparator(), QStringLiteral("MNUSpc2"), 3);
    exit = addItem(*file, QStringLiteral("E&xit"), QStringLiteral("MNUExit"), 4);

    print = addHeading(bar, QStringLiteral("&Print"), QStringLiteral("MNUPrint"), 5);
    printAll = addItem(*print, QStringLiteral("Print &All"), QStringLiteral("MNUPrtAll"), 6);
    printPage = addItem(*print, QStringLiteral("Print Pa&ge"), QStringLiteral("MNUPrtPg"), 7);

    // Commands on the bar itself: one click runs them, no submenu opens.
    previousPage = addItem(bar, QStringLiteral("Pre&vious Page"), QStringLiteral("MNUPrvPg"), 10);
    // The index does not follow the order on the bar: this command comes second but carries 9, the
    // one before it 10.
    nextPage = addItem(bar, QStringLiteral("&Next page"), QStringLiteral("MNUNxtPg"), 9);

    goTo = addHeading(bar, QStringLiteral("&Goto"), QStringLiteral("MNUGoto"), NoIndex);
    firstPage = addItem(*goTo, QStringLiteral("&First Page"), QStringLiteral("MNUFirst"), NoIndex);
    lastPage = addItem(*goTo, QStringLiteral("&Last Page"), QStringLiteral("MNULast"), NoIndex);
    pageNumber =
        addItem(*goTo, QStringLiteral("Page &Number..."), QStringLiteral("MNUPage"), NoIndex);

    QMenu *help = addHeading(bar, QStringLiteral("&Help"), QStringLiteral("MNUHelp"), 12);
    about = addItem(*help, QStringLiteral("&About"), QStringLiteral("MNUAbout"), 13);
}
