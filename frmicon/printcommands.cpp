#include "frmicon/printcommands.h"

#include "frmicon/browserstate.h"
#include "printing/printing.h"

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
    PrintWindowImage(m_toolkit, m_clientArea);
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
        if (!PrintWindowImage(m_toolkit, m_clientArea))
            return;
    }
}
