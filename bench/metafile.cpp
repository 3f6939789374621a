// Playing enhanced metafiles whose clip regions hold many rectangles (as
// pictures made by cutting a bitmap into runs do): the player against the
// same clip region selected directly as a plain polygon set, both in the
// same run, then the same filled rectangle drawn through it. The argument is
// the number of rectangles; the time per rectangle should stay flat. The
// second argument draws inside a caller's clip a pixel short of the region on
// every side, as the design view clips to what it repaints: the region is
// then cut to the caller's clip.

#include "platform/DcRaster.h"
#include "platform/metafile/Metafile.h"
#include "../tests/support/MetafileBytes.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int kRunsPerRow = 250;

QGuiApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_metafile";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// n rectangles as a picture cut into runs keeps them: rows one pixel high,
// 250 runs of two pixels to a row, y-x banded, no two overlapping.
std::vector<IntRect> Runs(int n)
{
    std::vector<IntRect> rects;
    for (int i = 0; i < n; ++i) {
        const int row = i / kRunsPerRow, col = i % kRunsPerRow;
        const int x = col * 4 + row % 2;
        rects.push_back({x, row, x + 2, row + 1});
    }
    return rects;
}

std::vector<uint8_t> ClippedPicture(const std::vector<IntRect> &rects, int size)
{
    std::vector<std::array<int, 4>> runs;
    for (const IntRect &r : rects)
        runs.push_back({r.left, r.top, r.right, r.bottom});
    mfbytes::Emf e;
    e.handles = 2;
    e.ClipRegion(runs)
        .Brush(1, 0, 0x3060C0)
        .Select(1)
        .Rec(43, {0, 0, uint32_t(size), uint32_t(size)});
    // A reference device of 10 pixels per millimetre: size pixels square.
    return e.Bytes(0, 0, size * 10, size * 10);
}

void BM_ManyRectangleClip(benchmark::State &state)
{
    App();
    const int n = int(state.range(0)), side = std::max(n / kRunsPerRow + 1, 4 * kRunsPerRow + 2);
    const bool callerClip = state.range(1) != 0;
    const auto rects = Runs(n);
    const auto picture = ClippedPicture(rects, side);
    RasterDc dc(side, side);
    std::vector<IntPoint> corners;
    std::vector<int> counts(rects.size(), 4);
    for (const IntRect &r : rects)
        corners.insert(corners.end(), {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
    using Clock = std::chrono::steady_clock;
    double played = 0, direct = 0;
    if (callerClip)
        dc.IntersectClipRect(1, 1, side - 1, side - 1);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        metafile::PlayEmf(dc, picture, {0, 0, side, side});
        const auto t1 = Clock::now();
        const int saved = dc.SaveDC();
        const Region rgn = Region::FromPolyPolygon(corners.data(), counts.data(), int(counts.size()), WINDING);
        dc.SelectClipRgn(&rgn);
        dc.SelectBrush(Brush::Solid(0x3060C0));
        dc.Rectangle(0, 0, side, side);
        dc.RestoreDC(saved);
        const auto t2 = Clock::now();
        played += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    const double iterations = double(state.iterations());
    state.counters["played_ms"] = 1000 * played / iterations;
    state.counters["direct_ms"] = 1000 * direct / iterations;
    state.counters["ratio"] = direct > 0 ? played / direct : 0;
    state.counters["us_per_rect"] = 1e6 * played / iterations / n;
}
BENCHMARK(BM_ManyRectangleClip)
    ->ArgsProduct({{4000, 16000, 64000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
