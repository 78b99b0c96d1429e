#pragma once

#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QObject;
class QThread;

// A thread of its own, for as long as the object lives, for work that may wait on a disk or a
// printer. Work handed to it runs in the order given; result() waits for a piece's result.
// Work that ends soon is simply waited for; beyond a frame's time (FrameBudget since the object
// was made or last handled events) the calling thread goes on handling its events until the
// work is done, so the windows keep painting. The thread is made with the caller's credentials
// and capabilities as they are when the object is made.
//
// Events are handled while result() waits: the caller must keep input away from what it is in
// the middle of (see CommandGuard).
class WorkerThread
{
public:
    static constexpr std::chrono::milliseconds FrameBudget{40};

    // A piece of work handed over, and then its result.
    template <typename Result> struct Pending
    {
        QFuture<Result> future;
        std::shared_ptr<QSemaphore> ended; // released once, when the work has ended
    };

    WorkerThread();
    // Drops the work not yet begun and waits for the piece in hand, unless callWithin() has
    // given up on it.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Hands the work over, to run after the work handed over before it.
    template <typename Work> Pending<std::invoke_result_t<Work>> start(Work work)
    {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        auto ended = std::make_shared<QSemaphore>();
        post([promise, ended, dropped = m_dropped, work = std::move(work)]() mutable {
            if (*dropped)
                return;
            promise->start();
            promise->addResult(work());
            promise->finish();
            ended->release();
        });
        return {promise->future(), ended};
    }

    template <typename Result> Result result(const Pending<Result> &pending)
    {
        waitFor(QFuture<void>(pending.future), *pending.ended, std::nullopt);
        return pending.future.result();
    }

    template <typename Work> std::invoke_result_t<Work> call(Work work)
    {
        return result(start(std::move(work)));
    }

    // The same, giving up after `patience`: then there is no result, and the work runs on
    // unwatched, so it must own everything it uses. Nothing more can be handed to the thread.
    template <typename Work>
    std::optional<std::invoke_result_t<Work>> callWithin(std::chrono::milliseconds patience,
                                                         Work work)
    {
        const auto pending = start(std::move(work));
        if (!waitFor(QFuture<void>(pending.future), *pending.ended, patience))
            return std::nullopt;
        return pending.future.result();
    }

private:
    void post(std::function<void()> work);
    // Waits until the work has ended or `patience` has passed; whether it has ended. Without a
    // patience it returns only once the work has ended, even when the program is quitting
    // meanwhile: the work may use what its caller holds.
    bool waitFor(QFuture<void> done, QSemaphore &ended,
                 std::optional<std::chrono::milliseconds> patience);

    QThread *m_thread;  // deleted once it has finished, also after the object is gone
    QObject *m_context; // lives in m_thread, which deletes it when it finishes
    std::shared_ptr<std::atomic<bool>> m_dropped = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer m_sinceEvents;
    bool m_abandoned = false;
};
