/*
 * Runs callables one after another on a private thread by queuing them to an object that lives
 * there. A waiting caller first blocks on the work's semaphore for what is left of the frame, then
 * runs a local event loop until the future finishes or the patience runs out. Giving up sets
 * m_abandoned, which lets the destructor return without joining the thread.
 */
#include "toolkit/workerthread.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>

WorkerThread::WorkerThread()
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_sinceEvents.start();
    m_context->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

WorkerThread::~WorkerThread()
{
    *m_dropped = true;
    m_thread->quit();
    if (!m_abandoned)
        m_thread->wait();
}

void WorkerThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

bool WorkerThread::waitFor(QFuture<void> done, QSemaphore &ended,
                           std::optional<std::chrono::milliseconds> patience)
{
    // Handing work over and taking it back through the event loop costs more than most reads of
    // a local disk take: within the frame's time the work is waited for without events.
    const qint64 frameLeft = FrameBudget.count() - m_sinceEvents.elapsed();
    if (ended.tryAcquire(1, int(std::max<qint64>(0, frameLeft)))) {
        done.waitForFinished();
        return true;
    }
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer givingUp;
    givingUp.setSingleShot(true);
    QObject::connect(&givingUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    watcher.setFuture(done);
    if (patience)
        givingUp.start(*patience);
    if (!done.isFinished())
        loop.exec();
    m_sinceEvents.restart();
    if (patience && !done.isFinished()) {
        m_abandoned = true;
        return false;
    }
    done.waitForFinished();
    // The worker finishes the promise before it releases the semaphore, so acquiring it here also
    // waits out that last step.
    ended.acquire();
    return true;
}
