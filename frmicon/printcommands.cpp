/*
 * Prints the page on show, or every page in turn, as a chain of callbacks: a page is shown, its
 * sheet goes to the printer, and the sheet's result starts the next page. The running flag is set
 * before the chain starts; end() clears it and tells the owner, while drop() clears it without a
 * word.
 */
#include "frmicon/printcommands.h"

#include "core/pages.h"
#include "frmicon/browserstate.h"
#include "toolkit/toolkit.h"

#include <QWidget>

PrintCommands::PrintCommands(Toolkit &toolkit, QWidget &clientArea, BrowserState &state,
                             ShowPage showPage, std::function<void()> ended)
    : m_toolkit(toolkit)
    , m_clientArea(clientArea)
    , m_state(state)
    , m_showPage(std::move(showPage))
    , m_ended(std::move(ended))
    , m_printer(toolkit)
{
}

void PrintCommands::printPage()
{
    m_running = true;
    printSheet([this](bool) { end(); });
}

void PrintCommands::printAll()
{
    m_running = true;
    // Starts one below the first page because printNextPage() counts up before showing: with 3
    // pages it shows 1, 2 and 3, and the fourth call ends.
    m_state.CurrentPage = 0;
    m_state.PageCount = pageCountFor(m_state.IconCount);
    printNextPage(m_state.PageCount);
}

void PrintCommands::printNextPage(int lastPage)
{
    if (m_state.CurrentPage >= lastPage) {
        end();
        return;
    }
    m_state.CurrentPage += 1;
    m_showPage(m_state.CurrentPage, [this, lastPage] {
        // The page is on the screen as its sheet goes, however fast its files were read.
        m_clientArea.repaint();
        // A printer that refused one sheet would refuse the next one too: one message is enough.
        printSheet([this, lastPage](bool printed) {
            if (printed)
                printNextPage(lastPage);
            else
                end();
        });
    });
}

void PrintCommands::printSheet(std::function<void(bool printed)> printed)
{
    m_printer.print(m_clientArea, [this, printed = std::move(printed)](SheetResult result) {
        const auto tellUser = [this](const QString &text) {
            m_toolkit.messageBox(text, MessageStyle::Exclamation, QStringLiteral("Print"));
        };
        switch (result) {
        case SheetResult::Printed:
            break;
        case SheetResult::NoPrinter:
            tellUser(QStringLiteral("No printer is set up. Set up a printer and try again."));
            break;
        case SheetResult::NotPrinted:
            tellUser(
                QStringLiteral("The page could not be printed. Check the printer and try again."));
            break;
        }
        // Tested after the message, so that a drop() made while it was open stops the chain here.
        if (m_running)
            printed(result == SheetResult::Printed);
    });
}

void PrintCommands::drop()
{
    m_printer.drop();
    m_running = false;
}

void PrintCommands::end()
{
    // Cleared before the callback, because the owner does not end its command while printing still
    // counts as running.
    m_running = false;
    m_ended();
}
