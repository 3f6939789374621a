// Row bands: every row is drawn exactly once, whether the pool has idle
// threads, none at all, or the call itself runs on a pool thread.
#include "foundation/RowBands.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Rows seen by one ForEach call; each row's counter must end at 1.
bool EveryRowOnce(int rows, int minRowsPerBand)
{
    std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
    rowbands::ForEach(rows, minRowsPerBand, [&](int from, int to) {
        for (int y = from; y < to; ++y)
            seen[size_t(y)].fetch_add(1);
    });
    for (const auto &s : seen)
        if (s.load() != 1)
            return false;
    return true;
}

} // namespace

TEST(RowBands, EveryRowIsDoneOnceForAnySplit)
{
    for (const auto &[rows, minRows] : {std::pair{0, 16}, {1, 16}, {15, 16}, {17, 1}, {512, 16}, {513, 16}, {1000, 3}})
        EXPECT_TRUE(EveryRowOnce(rows, minRows)) << rows << " rows, bands of at least " << minRows;
}

TEST(RowBands, CallsFromEveryPoolThreadAtOnceFinish)
{
    // Every pool thread splits a picture of its own: none of them can find
    // an idle helper, and none may wait for one.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    std::atomic<int> good{0};
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            if (EveryRowOnce(512, 4))
                good.fetch_add(1);
        });
    pool->waitForDone();
    EXPECT_EQ(good.load(), threads);
}
