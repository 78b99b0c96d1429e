#pragma once

#include <QFuture>
#include <QPromise>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QObject;
class QThread;

// A thread of its own, for as long as the object lives, for work that may wait on a disk or a
// printer. call() hands it one piece of work and returns the work's result; meanwhile the
// calling thread goes on handling its events, so the windows keep painting. The thread is made
// with the caller's credentials and capabilities as they are when the object is made.
//
// Events are handled while call() waits: the caller must keep input away from what it is in
// the middle of (see CommandGuard).
class WorkerThread
{
public:
    WorkerThread();
    // Waits for the work in hand, unless callWithin() has given up on it.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    template <typename Work> std::invoke_result_t<Work> call(Work work)
    {
        const QFuture<std::invoke_result_t<Work>> result = start(std::move(work));
        waitFor(QFuture<void>(result), std::nullopt);
        return result.result();
    }

    // The same, giving up after `patience`: then there is no result, and the work runs on
    // unwatched, so it must own everything it uses. Nothing more can be handed to the thread.
    template <typename Work>
    std::optional<std::invoke_result_t<Work>> callWithin(std::chrono::milliseconds patience,
                                                         Work work)
    {
        const QFuture<std::invoke_result_t<Work>> result = start(std::move(work));
        if (!waitFor(QFuture<void>(result), patience))
            return std::nullopt;
        return result.result();
    }

private:
    template <typename Work> QFuture<std::invoke_result_t<Work>> start(Work work)
    {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        post([promise, work = std::move(work)]() mutable {
            promise->start();
            promise->addResult(work());
            promise->finish();
        });
        return promise->future();
    }

    void post(std::function<void()> work);
    // Handles events until the work is done or `patience` has passed; whether it is done. Without
    // a patience it returns only once the work is done, even when the program is quitting
    // meanwhile: the work uses what its caller holds.
    bool waitFor(QFuture<void> done, std::optional<std::chrono::milliseconds> patience);

    QThread *m_thread;  // deleted once it has finished, also after the object is gone
    QObject *m_context; // lives in m_thread, which deletes it when it finishes
    bool m_abandoned = false;
};
