// Repainting a text part whose shadow has a gradient and is blurred (two
// lines of 36-point Japanese text on a 90 x 60 mm label at 100 % on a
// 96-dpi screen), against the same part with a plain, unblurred shadow.

#include "../tests/textengine/TextFixtures.h"
#include "BenchSupport.h"
#include "platform/DcRaster.h"
#include "textparts/LbTextParts.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRepaints = 20;

std::unique_ptr<CLbTextParts> ShadowedText(bool blurred)
{
    auto part = std::make_unique<CLbTextParts>();
    TEXTSTYLE &s = part->m_insertStyle;
    s.set<int32_t>(ts::FontSizeUnit, 0);
    s.SetSize(360);
    s.set<uint16_t>(ts::Shadow, 1);
    s.set<int16_t>(ts::ShadHorzOffset, 15);
    s.set<int16_t>(ts::ShadVertOffset, 15);
    // The blurred one is filled by the gradient alone, the plain one black.
    s.set<int32_t>(ts::ShadFill, blurred ? 3 : 1);
    s.set<uint32_t>(ts::ShadFColor, RGB(0, 0, 0));
    s.set<int32_t>(ts::ShadVignette, blurred ? 20 : 0);
    part->SetTextFrame(CRectD(40, 40, 860, 560));
    part->ReplaceText(Sjis("宛名ラベル印刷\nグラデーション影"));
    if (blurred)
        part->m_shadowGrad = TwoColourTextGrad(RGB(0, 120, 255), RGB(255, 0, 120), 30);
    return part;
}

void BM_RepaintBlurredGradientShadow(benchmark::State &state)
{
    bench::EnsureApplication();
    auto shadowed = ShadowedText(true), plain = ShadowedText(false);
    RasterDc dc(341, 227, 96, 96);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(96, 96);
    auto repaint = [&](CLbTextParts &drawn) {
        dc.FillRect({0, 0, 900, 600}, Brush::Solid(RGB(255, 255, 255)));
        drawn.Draw(&dc, nullptr);
        dc.End();
    };
    double ours = 0, baseline = 0;
    for (auto _ : state)
        bench::TimeBoth(kRepaints, [&] { repaint(*shadowed); }, [&] { repaint(*plain); }, ours, baseline);
    const double n = double(state.iterations()) * kRepaints;
    state.counters["ms_per_repaint"] = 1000 * ours / n;
    state.counters["plain_shadow_ms_per_repaint"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_RepaintBlurredGradientShadow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
