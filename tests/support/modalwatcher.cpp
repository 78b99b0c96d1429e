#include "tests/support/modalwatcher.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {
// A watcher whose dialog never came must not act on a later test's dialog.
constexpr int WatchMilliseconds = 10'000;
} // namespace

void whenModalShown(std::function<void(QWidget &modal)> act)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, act = std::move(act), deadline = QDeadlineTimer(WatchMilliseconds)] {
                         QWidget *modal = QApplication::activeModalWidget();
                         const bool shown = modal && modal->isVisible();
                         if (!shown && !deadline.hasExpired())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         if (shown)
                             act(*modal);
                     });
    poll->start();
}
