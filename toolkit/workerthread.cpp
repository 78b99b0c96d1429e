#include "toolkit/workerthread.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>

WorkerThread::WorkerThread()
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_context->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

WorkerThread::~WorkerThread()
{
    m_thread->quit();
    if (!m_abandoned)
        m_thread->wait();
}

void WorkerThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

bool WorkerThread::waitFor(QFuture<void> done, std::optional<std::chrono::milliseconds> patience)
{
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
    if (patience && !done.isFinished()) {
        m_abandoned = true;
        return false;
    }
    done.waitForFinished();
    return true;
}
