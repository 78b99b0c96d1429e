/*
 * Works out a target page for each command and passes it to show(), the one place here that
 * changes the current page. The shared state is read afresh on each call, so the commands follow
 * changes made elsewhere.
 */
#include "frmicon/pagecommands.h"

#include "core/pages.h"
#include "frmicon/browserstate.h"
#include "frmicon/pagenumber.h"
#include "toolkit/toolkit.h"

PageCommands::PageCommands(Toolkit &toolkit, BrowserState &state,
                           std::function<void(int page)> displayPage)
    : m_toolkit(toolkit)
    , m_state(state)
    , m_displayPage(std::move(displayPage))
{
}

void PageCommands::firstPage()
{
    show(1);
}

void PageCommands::lastPage()
{
    show(m_state.PageCount);
}

void PageCommands::nextPage()
{
    show(pageAfter(m_state.CurrentPage, m_state.PageCount));
}

void PageCommands::previousPage()
{
    show(pageBefore(m_state.CurrentPage));
}

void PageCommands::askForPage()
{
    for (;;) {
        const QString last = QString::number(m_state.PageCount);
        const QString answer = m_toolkit.inputBox(
            QStringLiteral("Please choose a page to view. The last page number is ") % last %
                QLatin1Char('.'),
            QStringLiteral("Page Number"));
        if (answer.isEmpty())
            return;
        // With 5 pages, "2.7" shows page 2, while "6" brings the message and another prompt. With
        // no pages no number is accepted, and only an empty answer ends the loop.
        if (const std::optional<int> page = pageFromAnswer(answer, m_state.PageCount)) {
            show(*page);
            return;
        }
        m_toolkit.messageBox(QStringLiteral("The last page is ") % last %
                                 QStringLiteral(". Please enter a page between 1 and ") % last %
                                 QLatin1Char('.'),
                             MessageStyle::Exclamation, QStringLiteral("Wait a minute..."));
    }
}

void PageCommands::show(int page)
{
    // Stored first, so that a callback reading the state already finds the new page.
    m_state.CurrentPage = page;
    m_displayPage(m_state.CurrentPage);
}
