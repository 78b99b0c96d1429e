#pragma once

#include <QBasicTimer>
#include <QFuture>
#include <QObject>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>

// A thread of its own, for as long as the object lives, for work that may wait on a disk or a
// printer. Work handed to it runs in the order given, and nothing waits for it: a result comes
// back to the object's thread as a queued call, or through a future. Results that come quickly
// one after the other are handed over together, within a few milliseconds of the first, so that a
// page of files on a fast disk costs the owner's thread one wake-up rather than one a file. The
// thread is made with the caller's credentials and capabilities as they are when the object is
// made.
//
// A piece of work may outlive the object (a read that a file system never answers): unless the
// object waits for it as it goes, the work must own everything it uses, never a window or the
// toolkit.
class WorkerThread : public QObject
{
    Q_OBJECT

public:
    // What the object's end does with the piece of work in hand: waits for it, or leaves it to
    // end on its own, so that a hung read holds up nothing.
    enum class Ending
    {
        WaitForWorkInHand,
        LeaveWorkInHand,
    };

    explicit WorkerThread(Ending ending = Ending::WaitForWorkInHand, QObject *parent = nullptr);
    // Drops the work not yet begun; nothing more is delivered.
    ~WorkerThread() override;
    Q_DISABLE_COPY_MOVE(WorkerThread)

    // Runs `work` on the thread, then `deliver` with its result on this object's thread, each
    // result in the order the work was handed over. Work that throws, running out of memory
    // say, delivers what `failed` makes of the exception instead; `failed` that throws in turn
    // delivers what it makes of running out of memory, made here beforehand.
    template <typename Work, typename Failed, typename Deliver>
    void run(Work work, Failed failed, Deliver deliver)
    {
        using Result = std::invoke_result_t<Work>;
        // All the thread needs to hand a result back is made here, so that a thread out of memory
        // still hands one back: nothing it throws can end the program.
        auto result = std::make_shared<std::optional<Result>>();
        Deliveries delivery;
        delivery.emplace_back(
            [deliver = std::move(deliver), result,
             outOfMemory = failed(std::make_exception_ptr(std::bad_alloc()))]() mutable {
                deliver(*result ? std::move(**result) : std::move(outOfMemory));
            });
        post([work = std::move(work), failed = std::move(failed), result,
              delivery = std::move(delivery), queues = m_queues]() mutable {
            try {
                result->emplace(work());
            } catch (...) {
                try {
                    result->emplace(failed(std::current_exception()));
                } catch (...) {
                }
            }
            queues->deliver(std::move(delivery));
        });
    }

    // A piece of work handed over, whose result comes through its future: none when the work
    // was dropped, the exception when it threw.
    template <typename Result> struct Pending
    {
        QFuture<Result> future;
    };

    template <typename Work> Pending<std::invoke_result_t<Work>> start(Work work)
    {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        Pending<Result> pending{promise->future()};
        post([promise, work = std::move(work)]() mutable {
            promise->start();
            try {
                promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return pending;
    }

private slots:
    // Hands the results that have come to their deliveries, in order. Called by name, through
    // Qt's meta-object calls rather than an object of Qt's own: a ThreadSanitizer build sees
    // every delivery's whole way from the thread.
    void deliverResults();

private:
    using Deliveries = std::list<std::function<void()>>;

    // The work handed over and the results on their way back, under one lock of our own, so that
    // every hand-over is one a ThreadSanitizer build sees. The thread holds them past the
    // object's end.
    struct Queues
    {
        // Called on the thread: queues a result, and a call to the object to take it once no
        // more work waits (the object looks for results every few milliseconds meanwhile). It
        // takes the delivery's own node, so it allocates nothing that could fail.
        void deliver(Deliveries delivery) noexcept;

        std::mutex mutex;
        std::condition_variable workCame;
        std::deque<std::function<void()>> work;
        Deliveries results;
        WorkerThread *receiver = nullptr; // cleared as the object goes
        bool workInHand = false;
        bool callQueued = false;
    };

    void post(std::function<void()> work);
    static void serve(const std::shared_ptr<Queues> &queues);
    void timerEvent(QTimerEvent *event) override;

    std::shared_ptr<Queues> m_queues = std::make_shared<Queues>();
    QBasicTimer m_lookForResults; // while work is out
    std::thread m_thread;
    Ending m_ending;
};
