#include "tests/support/modalwatcher.h"

#include <QApplication>
#include <QTimer>

void whenModalShown(std::function<void(QWidget &modal)> act)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        act(*modal);
    });
    poll->start();
}
