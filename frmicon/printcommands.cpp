#include "frmicon/printcommands.h"

#include "core/pages.h"
#include "frmicon/browserstate.h"
#include "printing/printing.h"
#include "toolkit/toolkit.h"

#include <QWidget>

PrintCommands::PrintCommands(Toolkit &toolkit, QWidget &clientArea, BrowserState &state,
                             std::function<void(int page)> displayPage)
    : m_toolkit(toolkit)
    , m_clientArea(clientArea)
    , m_state(state)
    , m_displayPage(std::move(displayPage))
{
}

void PrintCommands::printPage()
{
    printSheet();
}

void PrintCommands::printAll()
{
    m_state.CurrentPage = 0;
    m_state.PageCount = pageCountFor(m_state.IconCount);
    const int pageCount = m_state.PageCount;
    for (int page = 1; page <= pageCount; ++page) {
        m_state.CurrentPage += 1;
        m_displayPage(m_state.CurrentPage);
        // The page is on the screen as its sheet goes, however fast its files were read.
        m_clientArea.repaint();
        // A printer that refused one sheet would refuse the next one too: one message is enough.
        if (!printSheet())
            return;
    }
}

bool PrintCommands::printSheet()
{
    const auto tellUser = [this](const QString &text) {
        m_toolkit.messageBox(text, MessageStyle::Exclamation, QStringLiteral("Print"));
    };
    switch (PrintWindowImage(m_toolkit, m_clientArea)) {
    case SheetResult::Printed:
        return true;
    case SheetResult::NoPrinter:
        tellUser(QStringLiteral("No printer is set up. Set up a printer and try again."));
        return false;
    case SheetResult::NotPrinted:
        tellUser(QStringLiteral("The page could not be printed. Check the printer and try again."));
        return false;
    }
    Q_UNREACHABLE();
}
