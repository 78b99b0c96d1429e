#include "toolkit/workerthread.h"

#include <QTimerEvent>

namespace {
// How long a result may wait for the ones after it; well within a frame.
constexpr int ResultsGatheredMs = 4;
} // namespace

WorkerThread::WorkerThread(Ending ending, QObject *parent)
    : QObject(parent)
    , m_ending(ending)
{
    m_queues->receiver = this;
    m_thread = std::thread(&WorkerThread::serve, m_queues);
}

WorkerThread::~WorkerThread()
{
    bool leave = false;
    {
        const std::lock_guard lock(m_queues->mutex);
        m_queues->receiver = nullptr;
        m_queues->work.clear();
        m_queues->results.clear();
        leave = m_ending == Ending::LeaveWorkInHand && m_queues->workInHand;
    }
    m_queues->workCame.notify_one();
    // An idle thread ends at once, and is waited for; one held by its work is left to end on its
    // own.
    if (leave)
        m_thread.detach();
    else
        m_thread.join();
}

void WorkerThread::post(std::function<void()> work)
{
    m_lookForResults.start(ResultsGatheredMs, Qt::PreciseTimer, this);
    {
        const std::lock_guard lock(m_queues->mutex);
        m_queues->work.push_back(std::move(work));
    }
    m_queues->workCame.notify_one();
}

void WorkerThread::serve(const std::shared_ptr<Queues> &queues)
{
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(queues->mutex);
            queues->workInHand = false;
            queues->workCame.wait(lock,
                                  [&queues] { return !queues->work.empty() || !queues->receiver; });
            if (!queues->receiver)
                return;
            next = std::move(queues->work.front());
            queues->work.pop_front();
            queues->workInHand = true;
        }
        next();
    }
}

void WorkerThread::Queues::deliver(Deliveries delivery) noexcept
{
    // Under the lock the receiver cannot be on its way out: a call queued to it now is either
    // delivered or dropped with it.
    const std::lock_guard lock(mutex);
    if (!receiver)
        return;
    results.splice(results.end(), delivery);
    if (work.empty() && !callQueued) {
        // A call there is no memory for leaves the result to the object's next look for it.
        try {
            QMetaObject::invokeMethod(receiver, "deliverResults", Qt::QueuedConnection);
            callQueued = true;
        } catch (...) {
        }
    }
}

void WorkerThread::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_lookForResults.timerId())
        deliverResults();
    else
        QObject::timerEvent(event);
}

void WorkerThread::deliverResults()
{
    // One at a time: a delivery that opens a dialog lets later calls in, which go on in order.
    for (;;) {
        std::function<void()> next;
        {
            const std::lock_guard lock(m_queues->mutex);
            m_queues->callQueued = false;
            if (m_queues->results.empty()) {
                if (m_queues->work.empty() && !m_queues->workInHand)
                    m_lookForResults.stop();
                return;
            }
            next = std::move(m_queues->results.front());
            m_queues->results.pop_front();
        }
        next();
    }
}
