/*
 * While refusing, input sent to the bar is swallowed, and input it watches in its window passes on
 * without the bar acting on it.
 */
#include "frmicon/commandbar.h"

#include <QEvent>

bool CommandBar::refuses(const QEvent &event) const
{
    return m_refusing && (event.isInputEvent() || event.type() == QEvent::Shortcut ||
                          event.type() == QEvent::ShortcutOverride);
}

bool CommandBar::event(QEvent *event)
{
    if (refuses(*event)) {
        event->accept();
        return true;
    }
    return QMenuBar::event(event);
}

bool CommandBar::eventFilter(QObject *watched, QEvent *event)
{
    return !refuses(*event) && QMenuBar::eventFilter(watched, event);
}
