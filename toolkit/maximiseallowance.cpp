#include "toolkit/maximiseallowance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <limits>
#include <optional>

namespace {
bool fillsTheScreen(Qt::WindowStates states)
{
    return states & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

// Follows one window's state. The moment a maximise is requested, before the compositor answers,
// the window's largest size is lifted, so that Qt takes the size the compositor then gives. It is
// taken back only once the platform reports the window normal again: Qt 6.8 shrinks a window to
// a new largest size at once, and a window that shrank while the compositor still had it
// maximised would break the compositor's rules. Its meta-object tells it apart from the window's
// other children.
class WindowAllowance final : public QObject
{
    Q_OBJECT

public:
    explicit WindowAllowance(QWindow &window)
        : QObject(&window)
        , m_window(window)
    {
        connect(&window, &QWindow::windowStateChanged, this, &WindowAllowance::liftIfFilling);
        window.installEventFilter(this);
    }

protected:
    // The platform's reports of the window's state come as spontaneous events; the program's own
    // requests do not.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous() &&
            !fillsTheScreen(m_window.windowStates()) && m_fixedSize) {
            m_window.setMaximumSize(*m_fixedSize);
            m_fixedSize.reset();
        }
        return false;
    }

private:
    void liftIfFilling(Qt::WindowState state)
    {
        if (fillsTheScreen(state) && !m_fixedSize &&
            m_window.minimumSize() == m_window.maximumSize()) {
            m_fixedSize = m_window.maximumSize();
            // Qt bounds this to the largest size a window can have.
            m_window.setMaximumSize(
                QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
        }
    }

    QWindow &m_window;
    std::optional<QSize> m_fixedSize;
};

// Gives every window an allowance of its own when it is first shown.
class AllowanceGiver final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = qobject_cast<QWindow *>(object);
            if (window)
                allowToMaximise(*window);
        }
        return false;
    }
};
} // namespace

void allowToMaximise(QWindow &window)
{
    if (!window.findChild<WindowAllowance *>(QString(), Qt::FindDirectChildrenOnly))
        new WindowAllowance(window);
}

void allowFixedWindowsToMaximise(QGuiApplication &app)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        app.installEventFilter(new AllowanceGiver(&app));
}

#include "maximiseallowance.moc"
