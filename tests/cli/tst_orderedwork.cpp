/*
 * Checks Cli::forEachInOrder, which takes an item count, a thread count, a work callback and an
 * emit callback, and also Cli::availableProcessors. Work may run on several threads at once, so
 * its callbacks share their records under a mutex, while emit is expected on the calling thread in
 * index order. Two tests make one callback wait for the other, with a time limit so that a wrong
 * schedule ends in a failure and not in a hang.
 */
#include "cli/orderedwork.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

class TestOrderedWork : public QObject
{
    Q_OBJECT

private slots:
    void emitsEveryResultInOrderOnTheCallingThread_data();
    void emitsEveryResultInOrderOnTheCallingThread();
    void emitsEarlyResultsWhileLaterOnesAreWorkedOn();
    void worksBoundedlyAheadOfASlowEmit();
    void countsTheProcessorsAllowed();
};

void TestOrderedWork::emitsEveryResultInOrderOnTheCallingThread_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("shared"); // whether any work runs off the calling thread
    QTest::newRow("nothing") << 0 << 4 << false;
    QTest::newRow("one item") << 1 << 4 << false;
    // 16 items still run on the caller although 4 threads are allowed; with 17, some work has to
    // move to another thread.
    QTest::newRow("one batch") << 16 << 4 << false;
    QTest::newRow("one item past a batch") << 17 << 4 << true;
    QTest::newRow("many items, one thread") << 1000 << 1 << false;
    QTest::newRow("many items") << 1000 << 4 << true;
    QTest::newRow("more threads than batches") << 40 << 64 << true;
}

void TestOrderedWork::emitsEveryResultInOrderOnTheCallingThread()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    QFETCH(bool, shared);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    // One counter per item: a skipped item stays at 0 and one worked on twice reaches 2, and both
    // fail the check for exactly 1.
    std::vector<int> worked(std::size_t(count), 0);
    bool workedElsewhere = false;
    std::vector<std::size_t> emitted;
    bool emittedElsewhere = false;
    Cli::forEachInOrder(
        std::size_t(count), unsigned(threads),
        [&](std::size_t i) {
            const std::lock_guard lock(mutex);
            ++worked[i];
            workedElsewhere |= std::this_thread::get_id() != caller;
            // The result differs from the index for every item but 0, so a result handed out with
            // the wrong index shows: item 5 has to arrive as 15.
            return i * 3;
        },
        [&](std::size_t i, std::size_t result) {
            QCOMPARE(result, i * 3);
            // No lock here, unlike in the work callback: emit is expected on this one thread,
            // which emittedElsewhere verifies afterwards.
            emitted.push_back(i);
            emittedElsewhere |= std::this_thread::get_id() != caller;
        });

    QVERIFY(std::all_of(worked.begin(), worked.end(), [](int times) { return times == 1; }));
    QCOMPARE(emitted.size(), std::size_t(count));
    for (std::size_t i = 0; i < emitted.size(); ++i)
        QCOMPARE(emitted[i], i);
    QVERIFY(!emittedElsewhere);
    QCOMPARE(workedElsewhere, shared);
}

// The last item's work waits until the first result is out: it ends only if results are handed
// on while work goes on, not once everything is done.
void TestOrderedWork::emitsEarlyResultsWhileLaterOnesAreWorkedOn()
{
    constexpr std::size_t Count = 100;
    std::mutex mutex;
    std::condition_variable firstEmitted;
    bool isFirstEmitted = false;
    bool lastWaitedInVain = false;
    Cli::forEachInOrder(
        Count, 2,
        [&](std::size_t i) {
            if (i == Count - 1) {
                // The flag is set under the same mutex, so the signal cannot slip in between
                // testing the flag and going to sleep. If the first result is already out, the
                // predicate holds at once and there is no wait.
                std::unique_lock lock(mutex);
                // wait_for returns the predicate's value, so this becomes true only when 10
                // seconds pass without the first result.
                lastWaitedInVain = !firstEmitted.wait_for(lock, std::chrono::seconds(10),
                                                          [&] { return isFirstEmitted; });
            }
            return i;
        },
        [&](std::size_t i, std::size_t) {
            if (i != 0)
                return;
            {
                const std::lock_guard lock(mutex);
                isFirstEmitted = true;
            }
            firstEmitted.notify_all();
        });
    QVERIFY(!lastWaitedInVain);
}

// While the first result waits to be emitted, as output does for a slow reader, the work stops
// a bounded way ahead instead of keeping every result of a long list.
void TestOrderedWork::worksBoundedlyAheadOfASlowEmit()
{
    constexpr std::size_t Count = 100'000;
    std::mutex mutex;
    std::condition_variable workedOn;
    std::size_t furthest = 0;
    std::size_t furthestWhileTheFirstWaited = 0;
    Cli::forEachInOrder(
        Count, 4,
        [&](std::size_t i) {
            {
                const std::lock_guard lock(mutex);
                // Threads may reach this out of order, so the maximum is kept, not the latest
                // index.
                furthest = std::max(furthest, i);
            }
            workedOn.notify_all();
            return i;
        },
        [&](std::size_t i, std::size_t) {
            if (i != 0)
                return;
            std::unique_lock lock(mutex);
            // Waiting releases the mutex, so work can go on recording its progress. The wait ends
            // early only if work reaches item 99,999, which is the failing case; otherwise the
            // full 300 ms pass.
            workedOn.wait_for(lock, std::chrono::milliseconds(300),
                              [&] { return furthest == Count - 1; });
            furthestWhileTheFirstWaited = furthest;
        });
    // With 100,000 items the furthest index has to stay below 10,000; the message gives the index
    // reached.
    QVERIFY2(furthestWhileTheFirstWaited < Count / 10,
             QByteArray::number(qulonglong(furthestWhileTheFirstWaited)).constData());
}

// As taskset or a container's CPU set would leave the process: one processor to run on.
void TestOrderedWork::countsTheProcessorsAllowed()
{
    cpu_set_t allowed;
    QCOMPARE(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    // Ends because a successful sched_getaffinity returns a mask with at least one processor set.
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned counted = Cli::availableProcessors();
    // The old mask goes back before the count is compared: a failing QCOMPARE returns at once and
    // would leave the thread tied to one processor.
    QCOMPARE(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
    QCOMPARE(counted, 1u);
}

QTEST_GUILESS_MAIN(TestOrderedWork)
#include "tst_orderedwork.moc"
