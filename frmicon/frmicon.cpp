#include "frmicon/frmicon.h"

#include "decoder/bytesource.h"
#include "frmdir/frmdir.h"
#include "frmicon/cellpicture.h"
#include "frmicon/commandbar.h"
#include "frmicon/failuremessage.h"
#include "frmicon/iconcell.h"
#include "frmicon/icongrid.h"
#include "frmicon/mainmenu.h"
#include "icabout/icabout.h"
#include "resources/resources.h"
#include "toolkit/designfont.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"
#include "toolkit/visiblename.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>

#include <cerrno>

namespace {
CommandBar *installCommandBar(QMainWindow &window)
{
    auto *bar = new CommandBar(&window);
    window.setMenuBar(bar);
    return bar;
}

// A folder that is gone is a path not found, rather than the file the loader would call it.
Picture folderFailure(int error)
{
    return fileSystemFailure(error == ENOENT ? ENOTDIR : error);
}
} // namespace

FrmIcon::FrmIcon(Toolkit &toolkit, QWidget *parent)
    : FrmIcon(toolkit, openIconFile, parent)
{
}

FrmIcon::FrmIcon(Toolkit &toolkit, IconFileOpener openFile, QWidget *parent)
    : QMainWindow(parent)
    , m_toolkit(toolkit)
    , m_openFile(std::move(openFile))
    , m_grid(new IconGrid(this))
    , m_bar(installCommandBar(*this))
    , m_menu(std::make_unique<MainMenu>(*m_bar))
    , m_pageCommands(toolkit, m_state, [this](int page) { DisplayPage(page); })
    , m_printCommands(toolkit, *m_grid, m_state, std::bind_front(&FrmIcon::DisplayPage, this),
                      std::bind_front(&FrmIcon::endCommandWhenIdle, this))
    , m_reader(m_openFile, std::bind_front(&FrmIcon::pictureRead, this))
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
    onCommand(menu.loadIcons, [this] { LoadIcons(m_menu->loadIcons->property("index").toInt()); });
    connect(menu.exit, &QAction::triggered, this, &FrmIcon::exitProgram);
    onCommand(menu.printAll, [this] { m_printCommands.printAll(); });
    onCommand(menu.printPage, [this] { m_printCommands.printPage(); });
    onCommand(menu.previousPage, [this] { m_pageCommands.previousPage(); });
    onCommand(menu.nextPage, [this] { m_pageCommands.nextPage(); });
    onCommand(menu.firstPage, [this] { m_pageCommands.firstPage(); });
    onCommand(menu.lastPage, [this] { m_pageCommands.lastPage(); });
    onCommand(menu.pageNumber, [this] { m_pageCommands.askForPage(); });
    onCommand(menu.about, [this] { about(); });
}

void FrmIcon::onCommand(QAction *item, std::function<void()> command)
{
    connect(item, &QAction::triggered, this,
            [this, command = std::move(command)] { runCommand(command); });
}

void FrmIcon::runCommand(const std::function<void()> &command)
{
    if (m_commandRunning)
        return;
    m_commandRunning = true;
    m_bar->setRefusing(true);
    setCursor(Qt::BusyCursor);
    m_inHandler = true;
    command();
    m_inHandler = false;
    endCommandWhenIdle();
}

void FrmIcon::endCommandWhenIdle()
{
    if (!m_commandRunning || m_inHandler || m_page || m_printCommands.isRunning())
        return;
    m_commandRunning = false;
    unsetCursor();
    m_bar->setRefusing(false);
    emit commandEnded();
}

void FrmIcon::dropCommand()
{
    m_reader.drop();
    m_page.reset();
    m_printCommands.drop();
}

void FrmIcon::formLoad()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    runCommand([this] { LoadIcons(0); });
}

void FrmIcon::LoadIcons(int)
{
    if (!m_frmDir)
        m_frmDir = new FRMDir(m_fledir, this);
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
    m_state.IconCount = int(m_fledir.count());
    if (m_state.IconCount == 0) {
        // A folder that could not be read is not one without icon files: the user hears why.
        if (m_fledir.error() != 0)
            showFailure(m_toolkit, folderFailure(m_fledir.error()), m_state.FolderPath);
        else
            m_toolkit.messageBox(QStringLiteral("No Icon files (*.ico) to display."),
                                 MessageStyle::Exclamation, QStringLiteral("No sir..."));
        enablePageCommands(false);
        return;
    }
    enablePageCommands(true);
    m_state.PageCount = pageCountFor(m_state.IconCount);
    DisplayPage(m_state.CurrentPage);
}

void FrmIcon::enablePageCommands(bool enabled)
{
    m_menu->print->menuAction()->setEnabled(enabled);
    m_menu->previousPage->setEnabled(enabled);
    m_menu->nextPage->setEnabled(enabled);
    m_menu->goTo->menuAction()->setEnabled(enabled);
}

void FrmIcon::DisplayPage(int page, std::function<void()> shown)
{
    m_reader.drop();
    m_page.reset();
    m_grid->holdPainting();
    const PageFiles files = filesOfPage(page, m_state.IconCount);
    m_grid->folderLine().setText(QStringLiteral("Icons found in ") +
                                 visibleName(m_state.FolderPath));
    m_grid->pageLine().setText(QStringLiteral("Page number ") + QString::number(page) +
                               QStringLiteral(" of ") + QString::number(m_state.PageCount));
    m_grid->clearCells();
    // The files are read away from the window, which paints while a slow disk answers, all of
    // them handed over at once so that the reads follow each other without a pause; the cells
    // still fill one by one, each failure's message standing at its cell.
    QByteArrayList paths;
    for (int k = 0; k < files.count; ++k)
        paths.append(m_fledir.filePath(files.first + k));
    m_page = PageInHand{files.first, 0, std::vector<std::optional<Picture>>(paths.size()),
                        std::move(shown)};
    if (!paths.isEmpty())
        m_grid->setName(0, m_fledir.name(files.first));
    m_reader.read(paths, m_grid->cell(0).devicePixelRatioF());
    fillReadyCells();
}

void FrmIcon::pictureRead(int cell, Picture picture)
{
    if (!m_page)
        return;
    m_page->pictures.at(cell) = std::move(picture);
    fillReadyCells();
}

void FrmIcon::fillReadyCells()
{
    // A failure's message waits for the user with the cells after it not yet filled: pictures
    // that come meanwhile wait their turn.
    if (m_filling)
        return;
    m_filling = true;
    bool pageEnds = false;
    // The cells filled here are on the screen before the window handles events again, and
    // before a failure's message.
    std::optional<IconGrid::ShownTogether> shownTogether;
    while (m_page && !pageEnds) {
        const int k = m_page->nextCell;
        if (k == int(m_page->pictures.size())) {
            pageEnds = true;
            break;
        }
        if (!m_page->pictures[k])
            break;
        const Picture loaded = *std::exchange(m_page->pictures[k], std::nullopt);
        const qint64 file = m_page->firstFile + k;
        if (!loaded.isValid()) {
            shownTogether.reset();
            m_grid->resumePainting();
        } else if (!shownTogether && !m_grid->isCellShown(k)) {
            shownTogether.emplace(*m_grid);
        }
        if (!showPicture(k, loaded, m_fledir.name(file))) {
            pageEnds = true;
        } else if (m_page) {
            m_page->nextCell = k + 1;
            // The next cell's name stands while its file is read.
            if (k + 1 < int(m_page->pictures.size()))
                m_grid->setName(k + 1, m_fledir.name(file + 1));
        }
    }
    shownTogether.reset();
    m_filling = false;
    if (m_page && pageEnds)
        endPage();
}

void FrmIcon::endPage()
{
    m_reader.drop();
    m_grid->resumePainting();
    const std::function<void()> shown = std::move(m_page->shown);
    m_page.reset();
    if (shown)
        shown();
    endCommandWhenIdle();
}

bool FrmIcon::showPicture(int cell, const Picture &loaded, const QString &name)
{
    IconCell &picture = m_grid->cell(cell);
    const qreal ratio = picture.devicePixelRatioF();
    const std::optional<QImage> image = cellPicture(m_toolkit, loaded, name, ratio);
    if (!image)
        return false;
    picture.setPicture(*image);
    m_grid->showCell(cell);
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
    // Nothing the command was waiting for holds up the end: a read the file system never answers
    // is left to its thread.
    dropCommand();
    event->accept();
    QCoreApplication::quit();
}
