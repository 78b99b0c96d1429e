#include "toolkit/workerthread.h"

#include <QThread>

WorkerThread::WorkerThread(Ending ending, QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_context(new QObject)
    , m_ending(ending)
{
    m_relay->receiver = this;
    m_context->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

WorkerThread::~WorkerThread()
{
    {
        const std::lock_guard lock(m_relay->mutex);
        m_relay->receiver = nullptr;
    }
    m_relay->dropped = true;
    m_thread->quit();
    if (m_ending == Ending::WaitForWorkInHand)
        m_thread->wait();
}

void WorkerThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(
        m_context,
        [relay = m_relay, work = std::move(work)] {
            if (!relay->dropped)
                work();
        },
        Qt::QueuedConnection);
}

void WorkerThread::Relay::deliver(std::function<void()> delivery)
{
    // Under the mutex the receiver cannot be on its way out: a call queued to it now is either
    // delivered or dropped with it.
    const std::lock_guard lock(mutex);
    if (receiver)
        QMetaObject::invokeMethod(receiver, std::move(delivery), Qt::QueuedConnection);
}
