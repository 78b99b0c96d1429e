#pragma once

#include <QMenuBar>

// The main window's menu bar. While a command runs it refuses input: clicks, keys, the Alt key
// and access keys alike are dropped as they come, never kept for later, so no other command
// starts and none runs once the command is over. Its items keep their own state.
class CommandBar : public QMenuBar
{
    Q_OBJECT

public:
    using QMenuBar::QMenuBar;

    void setRefusing(bool refusing) { m_refusing = refusing; }

protected:
    bool event(QEvent *event) override;
    // The bar watches its window's keys for Alt.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refuses(const QEvent &event) const;

    bool m_refusing = false;
};
