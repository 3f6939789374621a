#include "foundation/RowBands.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace rowbands {

namespace {

struct Job {
    const std::function<void(int, int)> *body = nullptr;
    int rows = 0, bandRows = 0, bands = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0; // under mutex

    // Takes bands until none is left; true when this call finished the last.
    void Work()
    {
        int mine = 0;
        for (int band; (band = next.fetch_add(1, std::memory_order_relaxed)) < bands; ++mine) {
            const int from = band * bandRows;
            (*body)(from, std::min(rows, from + bandRows));
        }
        if (mine == 0)
            return;
        std::lock_guard lock(mutex);
        done += mine;
        if (done == bands)
            finished.notify_all();
    }
};

} // namespace

void ForEach(int rows, int minRowsPerBand, const std::function<void(int from, int to)> &body)
{
    if (rows <= 0)
        return;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int helpers = std::min(pool->maxThreadCount(), rows / std::max(1, minRowsPerBand)) - 1;
    if (helpers <= 0) {
        body(0, rows);
        return;
    }
    // A few bands per thread, so that a thread slowed by others still
    // leaves little for the rest to wait on.
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->rows = rows;
    job->bandRows = std::max(1, rows / ((helpers + 1) * 4));
    job->bands = (rows + job->bandRows - 1) / job->bandRows;
    // A helper that starts after the bands are gone returns without
    // touching body; the job itself lives as long as any helper holds it.
    for (int i = 0; i < helpers; ++i)
        if (!pool->tryStart([job] { job->Work(); }))
            break;
    job->Work();
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done == job->bands; });
}

} // namespace rowbands
