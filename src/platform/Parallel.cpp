/*
 * Splits an index range into chunks that threads claim from one shared counter until it runs past
 * the last. A process-wide atomic holds the requested thread count, 0 meaning the hardware's own,
 * and a thread-local flag keeps a loop nested in pooled work on its thread. The caller works
 * beside the threads it starts and joins them before returning, so the counter and the stored
 * exception can live on its stack.
 */
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threads{0};
thread_local bool t_inWorker = false;

int DefaultThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n ? int(std::min(n, 64u)) : 1;
}

} // namespace

int WorkerThreadCount()
{
    const int n = g_threads.load(std::memory_order_relaxed);
    return n > 0 ? n : DefaultThreads();
}

void SetWorkerThreadCount(int n)
{
    g_threads.store(n > 0 ? std::min(n, 64) : 0, std::memory_order_relaxed);
}

int ParallelGrain(int count, int minimum)
{
    const int chunks = 4 * WorkerThreadCount();
    // Rounds up: with 4 threads there are 16 chunks, so 1000 items give (1000 + 15) / 16 = 63 per
    // chunk.
    return std::max({1, minimum, (count + chunks - 1) / chunks});
}

void ParallelFor(int count, int grain, const std::function<void(int, int)> &f)
{
    if (count <= 0)
        return;
    grain = std::max(grain, 1);
    const int chunks = (count + grain - 1) / grain;
    const int threads = t_inWorker ? 1 : std::min(WorkerThreadCount(), chunks);
    if (threads <= 1) {
        for (int b = 0; b < count; b += grain)
            f(b, std::min(count, b + grain));
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto work = [&] {
        t_inWorker = true;
        for (;;) {
            const int k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= chunks)
                break;
            try {
                const int b = k * grain;
                f(b, std::min(count, b + grain));
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorLock);
                if (!error)
                    error = std::current_exception();
                // Pushing the counter to the end stops further claims; chunks already running
                // still finish.
                next.store(chunks, std::memory_order_relaxed);
            }
        }
        // The calling thread runs this too, so its later loops would stay serial if the flag
        // remained set.
        t_inWorker = false;
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    try {
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones started and this one share the work.
    }
    work();
    for (auto &t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}
