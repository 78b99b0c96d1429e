#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace Cli {

// How many threads this process can run at once: the processors it may run on.
unsigned availableProcessors();

// Runs work(i) for every i below `count`, on up to `threads` threads, and hands each result to
// emit(i, result) on the calling thread in the order of i, as soon as it and all before it are
// done: a program prints its results as it would one by one, while later items are worked on.
// Work runs at most a bounded number of items ahead of emit, so that a slow reader of the output
// does not make the results pile up in memory. `work` must be safe to call from several threads
// at once, and `emit` must not throw, or the threads left waiting never end. With one thread, or
// too few items to share, or when no thread can be started, everything runs on the calling thread.
template <typename Work, typename Emit>
void forEachInOrder(std::size_t count, unsigned threads, const Work &work, const Emit &emit)
{
    using Result = std::invoke_result_t<const Work &, std::size_t>;
    // Items are handed out in batches, so that a thread takes the lock once for many of them.
    constexpr std::size_t BatchSize = 16;
    constexpr std::size_t MaxBatchesAhead = 64;
    const std::size_t batches = (count + BatchSize - 1) / BatchSize;
    const auto oneByOne = [&] {
        for (std::size_t i = 0; i < count; ++i)
            emit(i, work(i));
    };
    if (std::min<std::size_t>(threads, batches) <= 1)
        return oneByOne();

    std::mutex mutex;
    std::condition_variable batchDone;
    std::condition_variable batchEmitted;
    // Guarded by mutex.
    std::vector<std::vector<Result>> results(batches);
    std::vector<bool> finished(batches, false);
    std::size_t batchesEmitted = 0;

    std::atomic<std::size_t> nextBatch = 0;
    const auto workOnBatches = [&] {
        for (std::size_t batch; (batch = nextBatch.fetch_add(1)) < batches;) {
            {
                std::unique_lock lock(mutex);
                batchEmitted.wait(lock, [&] { return batch < batchesEmitted + MaxBatchesAhead; });
            }
            std::vector<Result> batchResults;
            const std::size_t end = std::min(count, (batch + 1) * BatchSize);
            for (std::size_t i = batch * BatchSize; i < end; ++i)
                batchResults.push_back(work(i));
            {
                const std::lock_guard lock(mutex);
                results[batch] = std::move(batchResults);
                finished[batch] = true;
            }
            batchDone.notify_all();
        }
    };

    std::vector<std::jthread> pool;
    try {
        while (pool.size() < std::min<std::size_t>(threads, batches))
            pool.emplace_back(workOnBatches);
    } catch (const std::system_error &) {
        // The system runs short of threads: those started share the work.
    }
    if (pool.empty())
        return oneByOne();

    for (std::size_t batch = 0; batch < batches; ++batch) {
        std::vector<Result> batchResults;
        {
            std::unique_lock lock(mutex);
            batchDone.wait(lock, [&] { return bool(finished[batch]); });
            batchResults = std::move(results[batch]);
        }
        for (std::size_t k = 0; k < batchResults.size(); ++k)
            emit(batch * BatchSize + k, std::move(batchResults[k]));
        {
            const std::lock_guard lock(mutex);
            ++batchesEmitted;
        }
        batchEmitted.notify_all();
    }
}

} // namespace Cli
