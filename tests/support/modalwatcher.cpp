#include "tests/support/modalwatcher.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

namespace {
// A watcher whose dialog never came must not act on a later test's dialog.
constexpr int WatchMilliseconds = 10'000;
} // namespace

void whenModalShown(std::function<void(QWidget &modal)> act)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    // A dialog already up when the watch begins is not the next one, even while it handles
    // events on its way out (a chooser waiting for its folder's listing, say).
    const QPointer<QWidget> alreadyUp = QApplication::activeModalWidget();
    QObject::connect(
        poll, &QTimer::timeout, poll,
        [poll, alreadyUp, act = std::move(act), deadline = QDeadlineTimer(WatchMilliseconds)] {
            QWidget *modal = QApplication::activeModalWidget();
            const bool shown = modal && modal != alreadyUp && modal->isVisible();
            if (!shown && !deadline.hasExpired())
                return;
            poll->stop();
            poll->deleteLater();
            if (shown)
                act(*modal);
        });
    poll->start();
}
