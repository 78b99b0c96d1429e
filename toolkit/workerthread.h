#pragma once

#include <QFuture>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>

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
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    template <typename Work> std::invoke_result_t<Work> call(Work work)
    {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        post([promise, work = std::move(work)]() mutable {
            promise->start();
            promise->addResult(work());
            promise->finish();
        });
        waitFor(QFuture<void>(future));
        return future.result();
    }

private:
    void post(std::function<void()> work);
    // Handles events until the work is done, and returns only then, even when the program is
    // quitting meanwhile: the work uses what its caller holds.
    static void waitFor(QFuture<void> done);

    QThread m_thread;
    QObject *m_context; // lives in m_thread, which deletes it when it finishes
};
