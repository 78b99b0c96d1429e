#include "toolkit/commandguard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
bool isInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
} // namespace

CommandGuard::CommandGuard(QWidget &window)
    : m_window(window)
{
    m_window.setCursor(Qt::BusyCursor);
    QCoreApplication::instance()->installEventFilter(this);
}

CommandGuard::~CommandGuard()
{
    // Input that came while the command waited without handling events is still queued: it is
    // dropped too, rather than taken for the next command.
    QCoreApplication::processEvents();
    m_window.unsetCursor();
}

bool CommandGuard::eventFilter(QObject *watched, QEvent *event)
{
    return isInput(*event) && isForWindow(watched);
}

// The window's own widgets and its menus, which are popups of their own; not a dialog, though
// the window is that dialog's parent: only the running command can have opened one.
bool CommandGuard::isForWindow(const QObject *watched) const
{
    for (auto *widget = qobject_cast<const QWidget *>(watched); widget;
         widget = widget->parentWidget()) {
        if (widget == &m_window)
            return true;
        if (widget->isWindow() && widget->windowType() != Qt::Popup)
            return false;
    }
    return false;
}
