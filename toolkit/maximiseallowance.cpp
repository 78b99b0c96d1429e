#include "toolkit/maximiseallowance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <limits>
#include <optional>

namespace {
// Follows one window's state: the moment a maximise is requested, before the compositor answers,
// its largest size is lifted, so that Qt takes the size the compositor then gives. Its meta-object
// tells it apart from the window's other children.
class WindowAllowance final : public QObject
{
    Q_OBJECT

public:
    explicit WindowAllowance(QWindow &window)
        : QObject(&window)
        , m_window(window)
    {
        connect(&window, &QWindow::windowStateChanged, this, &WindowAllowance::follow);
    }

private:
    void follow(Qt::WindowState state)
    {
        const bool filling = state == Qt::WindowMaximized || state == Qt::WindowFullScreen;
        if (filling && !m_fixedSize && m_window.minimumSize() == m_window.maximumSize()) {
            m_fixedSize = m_window.maximumSize();
            // Qt bounds this to the largest size a window can have.
            m_window.setMaximumSize(
                QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
        } else if (!filling && m_fixedSize) {
            // Only the window's limit: the widget keeps its size, and the window its present one
            // until the compositor has made it normal again.
            m_window.setMaximumSize(*m_fixedSize);
            m_fixedSize.reset();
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
