// The art-text sheet's preview after one keystroke: a 20-character text with
// 3D on an arc, shrunk until it fits the 175-pixel box and drawn. The
// baseline in the same run lays the text out at every 0.5 pt step from the
// top; the benchmark reports both times per change (and of the fitting
// alone) and their ratio.
#include "../tests/textengine/ArtTextFixtures.h"
#include "platform/DcRaster.h"
#include "props_text/ArtTextSheet.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// One change: the block with its last character replaced, fitted and drawn.
double Change(const ARTTEXTPARAM &typed, bool stepwise, int &layouts, double &fit)
{
    const auto t0 = Clock::now();
    ARTTEXTPARAM p = typed;
    p.set<uint16_t>(art::Size, kArtPreviewSize);
    p.set<double>(art::Depth, p.get<double>(art::Depth) / 5);
    ArtPreviewLayout layout;
    FitArtPreview(p, 254.0, 173, 173, layout, stepwise, &layouts);
    fit += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    RasterDc dc(175, 175);
    const CPointD e = layout.Extent();
    layout.Draw(dc, 87 - e.x / 2, 87 - e.y / 2);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_ArtPreviewPerKeystroke(benchmark::State &state)
{
    ARTTEXTPARAM p = MeasuredArtParam("ARTTEXTPREVIEWBENCH0", 0, 0, 200);
    p.set<uint32_t>(art::On3D, 1);
    p.set<double>(art::AngleX, 20);
    p.set<double>(art::AngleY, 30);
    const char keys[] = "0123456789";
    double quick = 0, plain = 0, quickFit = 0, plainFit = 0;
    int quickLayouts = 0, plainLayouts = 0;
    int64_t n = 0;
    for (auto _ : state) {
        std::string text = "ARTTEXTPREVIEWBENCH";
        text += keys[n % 10];
        p.SetText(text);
        quick += Change(p, false, quickLayouts, quickFit);
        plain += Change(p, true, plainLayouts, plainFit);
        ++n;
    }
    state.counters["quick_ms"] = quick / double(n);
    state.counters["plain_ms"] = plain / double(n);
    state.counters["ratio"] = quick > 0 ? plain / quick : 0;
    state.counters["quick_fit_ms"] = quickFit / double(n);
    state.counters["plain_fit_ms"] = plainFit / double(n);
    state.counters["quick_layouts"] = quickLayouts;
    state.counters["plain_layouts"] = plainLayouts;
}
BENCHMARK(BM_ArtPreviewPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
