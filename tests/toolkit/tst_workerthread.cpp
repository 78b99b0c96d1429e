/*
 * Tests the three callables given to WorkerThread::run: the work, done on the worker's thread; a
 * handler that turns an exception into a result; and a receiver called on the owner's thread.
 * Delivery relies on the owner's event loop, which QTRY_COMPARE and qWait keep turning while they
 * wait.
 */
#include "toolkit/workerthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>
#include <new>
#include <stdexcept>

// The thread that reads files and hands sheets over for the windows: results come back in order
// on the owner's thread, failures become results, and an owner that goes waits for nothing.
class TestWorkerThread : public QObject
{
    Q_OBJECT

private slots:
    void resultsComeInOrderOnTheOwnersThread();
    void exceptionsBecomeResults();
    void ownerGoneLeavesHungWorkAndTakesNoResult();
};

void TestWorkerThread::resultsComeInOrderOnTheOwnersThread()
{
    WorkerThread worker;
    QList<int> delivered;
    bool onOwnersThread = true;
    for (int i = 0; i < 20; ++i) {
        worker.run(
            [i] {
                QThread::usleep(20 - i); // later work ends sooner; it still comes in order
                return i;
            },
            [](std::exception_ptr) { return -1; },
            [&](int result) {
                onOwnersThread = onOwnersThread && QThread::currentThread() == qApp->thread();
                delivered.append(result);
            });
    }
    QTRY_COMPARE(delivered.size(), 20);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(delivered[i], i);
    QVERIFY(onOwnersThread);
}

void TestWorkerThread::exceptionsBecomeResults()
{
    WorkerThread worker;
    QStringList delivered;
    const auto named = [](std::exception_ptr exception) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc &) {
            return QStringLiteral("out of memory");
        } catch (const std::logic_error &) {
            // Fails inside the handler itself. The third result below is "out of memory" because
            // the handler is then asked again, this time with the bad_alloc.
            throw std::bad_alloc(); // no memory left to say what went wrong
        } catch (...) {
            return QStringLiteral("other");
        }
    };
    const auto collect = [&delivered](QString result) { delivered.append(result); };
    // The return type is spelled out because a lambda that just throws would be deduced to return
    // void.
    worker.run([]() -> QString { throw std::bad_alloc(); }, named, collect);
    worker.run([]() -> QString { throw std::runtime_error("no"); }, named, collect);
    worker.run([]() -> QString { throw std::logic_error("no"); }, named, collect);
    worker.run([] { return QStringLiteral("read"); }, named, collect);
    QTRY_COMPARE(delivered, QStringList({QStringLiteral("out of memory"), QStringLiteral("other"),
                                         QStringLiteral("out of memory"), QStringLiteral("read")}));
}

void TestWorkerThread::ownerGoneLeavesHungWorkAndTakesNoResult()
{
    // Shared with the work, which outlives the worker and may still use the semaphores after this
    // function has returned.
    const auto entered = std::make_shared<QSemaphore>();
    const auto released = std::make_shared<QSemaphore>();
    const auto laterRan = std::make_shared<std::atomic<bool>>(false);
    int delivered = 0;
    auto worker = std::make_unique<WorkerThread>(WorkerThread::Ending::LeaveWorkInHand);
    worker->run(
        [entered, released] {
            entered->release();
            released->acquire();
            return 1;
        },
        [](std::exception_ptr) { return 0; }, [&delivered](int) { ++delivered; });
    worker->run(
        [laterRan] {
            *laterRan = true;
            return 2;
        },
        [](std::exception_ptr) { return 0; }, [&delivered](int) { ++delivered; });
    // Makes sure the first work has begun. Otherwise reset() might drop it unstarted, and nothing
    // would hang.
    QVERIFY(entered->tryAcquire(1, 5000));
    QElapsedTimer going;
    going.start();
    // The work is still blocked in acquire() and is released only further down, so a destructor
    // that waited for it would never return.
    worker.reset();
    QVERIFY(going.elapsed() < 1000);
    released->release();
    // Gives a result sent by mistake the time and the event loop to arrive; without this the count
    // would be 0 either way.
    QTest::qWait(100);
    QCOMPARE(delivered, 0);
    QVERIFY(!*laterRan); // work not yet begun is dropped
}

QTEST_MAIN(TestWorkerThread)
#include "tst_workerthread.moc"
