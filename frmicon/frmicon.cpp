#include "frmicon/frmicon.h"

#include "decoder/bytesource.h"
#include "frmdir/frmdir.h"
#include "frmicon/cellpicture.h"
#include "frmicon/failuremessage.h"
#include "frmicon/iconcell.h"
#include "frmicon/icongrid.h"
#include "frmicon/mainmenu.h"
#include "icabout/icabout.h"
#include "resources/resources.h"
#include "toolkit/designfont.h"
#include "toolkit/filelistbox.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"
#include "toolkit/visiblename.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>

#include <cerrno>
#include <functional>

namespace {
// A folder that is gone is a path not found, rather than the file the loader would call it.
Picture folderFailure(int error)
{
    return fileSystemFailure(error == ENOENT ? ENOTDIR : error);
}
} // namespace

FrmIcon::FrmIcon(Toolkit &toolkit, QWidget *parent)
    : QMainWindow(parent)
    , m_toolkit(toolkit)
    , m_grid(new IconGrid(this))
    , m_menu(std::make_unique<MainMenu>(*menuBar()))
    , m_pageCommands(toolkit, m_state, std::bind_front(&FrmIcon::DisplayPage, this))
    , m_printCommands(toolkit, *m_grid, m_state, std::bind_front(&FrmIcon::DisplayPage, this))
{
    setObjectName(QStringLiteral("FrmIcon"));
    setWindowTitle(QStringLiteral("Trovella v1.0"));
    setWindowIcon(programIcon());
    setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    // The window's font is for its controls; the menu bar keeps the desktop's menu font. Every
    // property is marked as set, or the bar would still take the window's bold face.
    QFont menuFont = QApplication::font(menuBar());
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    menuBar()->setFont(menuFont);
    setCentralWidget(m_grid);
    connectMenu();

    // The client area, below the menu bar, has its design size and place when not maximised.
    const int menuHeight = menuBar()->sizeHint().height();
    setGeometry(twipsRect(960, 1860, 10500, 7185).adjusted(0, -menuHeight, 0, 0));
}

FrmIcon::~FrmIcon() = default;

void FrmIcon::connectMenu()
{
    const MainMenu &menu = *m_menu;
    connect(menu.loadIcons, &QAction::triggered, this,
            [this] { LoadIcons(m_menu->loadIcons->property("index").toInt()); });
    connect(menu.exit, &QAction::triggered, this, &FrmIcon::exitProgram);
    PrintCommands *prints = &m_printCommands;
    connect(menu.printAll, &QAction::triggered, this, [prints] { prints->printAll(); });
    connect(menu.printPage, &QAction::triggered, this, [prints] { prints->printPage(); });
    PageCommands *pages = &m_pageCommands;
    connect(menu.previousPage, &QAction::triggered, this, [pages] { pages->previousPage(); });
    connect(menu.nextPage, &QAction::triggered, this, [pages] { pages->nextPage(); });
    connect(menu.firstPage, &QAction::triggered, this, [pages] { pages->firstPage(); });
    connect(menu.lastPage, &QAction::triggered, this, [pages] { pages->lastPage(); });
    connect(menu.pageNumber, &QAction::triggered, this, [pages] { pages->askForPage(); });
    connect(menu.about, &QAction::triggered, this, &FrmIcon::about);
}

void FrmIcon::formLoad()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    LoadIcons(0);
}

void FrmIcon::LoadIcons(int)
{
    if (!m_frmDir)
        m_frmDir = new FRMDir(m_grid->fileList(), this);
    m_toolkit.showModal(*m_frmDir);

    m_state.IconCount = 0;
    m_state.CurrentPage = 1;
    m_state.PageCount = 0;
    m_grid->clearCells();
    m_grid->folderLine().clear();
    m_grid->pageLine().clear();

    m_state.FolderPath = m_frmDir->chosenPath();
    if (m_state.FolderPath.isEmpty())
        return;
    const FileListBox &files = m_grid->fileList();
    m_state.IconCount = int(files.listCount());
    if (m_state.IconCount == 0) {
        // A folder that could not be read is not one without icon files: the user hears why.
        if (files.listError() != 0)
            showFailure(m_toolkit, folderFailure(files.listError()), m_state.FolderPath);
        else
            m_toolkit.messageBox(QStringLiteral("No Icon files (*.ico) to display."),
                                 MessageStyle::Exclamation, QStringLiteral("No sir..."));
        enablePageCommands(false);
        return;
    }
    enablePageCommands(true);
    m_state.PageCount = BrowserState::pageCountFor(m_state.IconCount);
    DisplayPage(m_state.CurrentPage);
}

void FrmIcon::enablePageCommands(bool enabled)
{
    m_menu->print->menuAction()->setEnabled(enabled);
    m_menu->previousPage->setEnabled(enabled);
    m_menu->nextPage->setEnabled(enabled);
    m_menu->goTo->menuAction()->setEnabled(enabled);
}

void FrmIcon::DisplayPage(int page)
{
    const qint64 first = std::max<qint64>(0, qint64(IconsPerPage) * (page - qint64(1)));
    m_grid->folderLine().setText(QStringLiteral("Icons found in ") +
                                 visibleName(m_state.FolderPath));
    m_grid->pageLine().setText(QStringLiteral("Page number ") + QString::number(page) +
                               QStringLiteral(" of ") + QString::number(m_state.PageCount));
    m_grid->clearCells();
    for (int k = 0; k < IconsPerPage && first + k < m_state.IconCount; ++k) {
        if (!showFile(k, int(first + k)))
            return;
    }
}

bool FrmIcon::showFile(int cell, int file)
{
    const FileListBox &files = m_grid->fileList();
    const QString name = files.name(file);
    m_grid->setName(cell, name);
    IconCell &picture = m_grid->cell(cell);
    const std::optional<QImage> image =
        loadCellPicture(m_toolkit, files.filePath(file), name, picture.devicePixelRatioF());
    if (!image)
        return false;
    picture.setPicture(*image);
    picture.show();
    m_grid->nameLabel(cell).show();
    return true;
}

void FrmIcon::exitProgram()
{
    close();
}

void FrmIcon::about()
{
    auto *box = new icabout(m_toolkit, this);
    m_toolkit.showModal(*box);
}

void FrmIcon::closeEvent(QCloseEvent *event)
{
    event->accept();
    QCoreApplication::quit();
}
