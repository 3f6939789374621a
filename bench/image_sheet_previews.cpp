// The previews of the image sheet on a 256 x 256 photo: each special effect
// as the page builds it after a change (the target is 50 ms), and a repaint,
// which shows the kept picture. The baseline in the same run is a repaint
// that computes the effect again, as a page without the kept picture would;
// each benchmark reports both times and their ratio. The quality and fade
// pages are measured the same way (effect number 17 and 18).
#include "BenchPhoto.h"
#include "BenchSupport.h"
#include "foundation/widgets/PaletteColors.h"
#include "image/DibAdjust.h"
#include "platform/ui/PropertySheet.h"
#include "props_image/DibBokashi.h"
#include "props_image/DibBright.h"
#include "props_image/DibFilter.h"
#include "props_image/DibPreview.h"
#include "props_image/DibSheet.h"
#include "props_image/ImageAdjustRules.h"

#include <QListWidget>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

CDIB &Photo()
{
    static CDIB *photo = bench::NewPhoto(256, 256);
    return *photo;
}

void Previews(benchmark::State &state)
{
    bench::EnsureApplication();
    const int effect = int(state.range(0));
    PaletteColors palette;
    CDibSheet sheet(QStringLiteral("イメージ"), palette);
    DibSheetData &d = sheet.Data();
    d.source = &Photo();
    if (effect <= 16)
        imageadjust::ChooseEffect(d.effect, effect);
    d.effect.SetBrightness(30);
    d.effect.SetBlur(50);
    d.effect.SetMonotone(MONOTONE_SEPIA);
    d.effect.SetMosaic(8);
    FADEMASKPARAM fade = d.effect.FadeMask();
    imageadjust::ApplyFadePreset(fade, 12);
    d.effect.SetFadeMask(fade);
    sheet.OnInitDialog();
    CDibPages &pages = sheet.Pages();
    CDibPage *page = effect <= 16 ? static_cast<CDibPage *>(pages.filter.get())
                     : effect == 17 ? static_cast<CDibPage *>(pages.bright.get())
                                    : static_cast<CDibPage *>(pages.fade.get());
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (sheet.GetPage(i) == page)
            sheet.SetActivePage(i);
    auto drop = [&] {
        if (effect <= 16)
            pages.filter->Stale();
        else if (effect == 17)
            pages.bright->Stale();
        else
            pages.fade->Stale();
    };
    using Clock = std::chrono::steady_clock;
    double build = 0, repaint = 0, recompute = 0;
    for (auto _ : state) {
        drop();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(page->Preview()->Render().constBits());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(page->Preview()->Render().constBits());
        const auto t2 = Clock::now();
        drop();
        benchmark::DoNotOptimize(page->Preview()->Render().constBits());
        const auto t3 = Clock::now();
        build += std::chrono::duration<double>(t1 - t0).count();
        repaint += std::chrono::duration<double>(t2 - t1).count();
        recompute += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["build_ms"] = build / n * 1000;
    state.counters["repaint_ms"] = repaint / n * 1000;
    state.counters["recompute_ms"] = recompute / n * 1000;
    state.counters["ratio"] = recompute > 0 ? repaint / recompute : 0;
    sheet.DetachPages();
}

} // namespace

BENCHMARK(Previews)->DenseRange(1, 18)->Unit(benchmark::kMillisecond)->UseRealTime();
