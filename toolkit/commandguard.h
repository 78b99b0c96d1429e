#pragma once

#include <QObject>

class QWidget;

// While one of a window's commands runs, the window shows the busy cursor and input to it, its
// menus and lists' popups included, is dropped rather than kept for later: the command may wait
// for a disk or a printer with the window painting, and no other command may start until it has
// ended. Dialogs that the command opens take input as ever.
class CommandGuard : public QObject
{
public:
    explicit CommandGuard(QWidget &window);
    ~CommandGuard() override;
    Q_DISABLE_COPY_MOVE(CommandGuard)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isForWindow(const QObject *watched) const;

    QWidget &m_window;
};
