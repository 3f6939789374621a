// The level-correction and Bezier outline dialogs on a 4000 x 3000 photo:
// the dialog's first paint lays the photo into its frame; every mouse move
// after it draws the rubber line (or the outline) over the picture kept from
// that paint. The baseline in the same run is the first paint; each
// benchmark reports both times and the ratio of a move to it (a move should
// cost a few milliseconds where the first paint costs hundreds).
#include "BenchPhoto.h"
#include "BenchSupport.h"
#include "image/ImageEffect.h"
#include "props_image/BackRotate.h"
#include "props_image/DibFrameBezierLine.h"
#include "props_image/DibPreview.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

CDIB &Photo()
{
    static CDIB *photo = bench::NewPhoto(4000, 3000);
    return *photo;
}

// Times the first paint of the canvas and then a move and a paint, as the
// dialog's mouse handler and the paint event that follows it make them.
void FirstPaintAndMoves(benchmark::State &state, DibPreview &canvas, const std::function<void(int)> &move)
{
    using Clock = std::chrono::steady_clock;
    double first = 0, moves = 0;
    int step = 0;
    for (auto _ : state) {
        canvas.PictureChanged();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(canvas.Render().constBits());
        const auto t1 = Clock::now();
        for (int i = 0; i < 10; ++i) {
            move(step++ % 200);
            benchmark::DoNotOptimize(canvas.Render().constBits());
        }
        const auto t2 = Clock::now();
        first += std::chrono::duration<double>(t1 - t0).count();
        moves += std::chrono::duration<double>(t2 - t1).count() / 10;
    }
    const double n = double(state.iterations());
    state.counters["first_paint_ms"] = first / n * 1000;
    state.counters["move_ms"] = moves / n * 1000;
    state.counters["ratio"] = first > 0 ? moves / first : 0;
}

void LevelCorrectionLine(benchmark::State &state)
{
    bench::EnsureApplication();
    IMAGEEFFECT record;
    CBackRotate dlg(&Photo(), &Photo());
    dlg.m_pRecord = &record;
    dlg.OnInitDialog();
    dlg.ClickAt(QPoint(40, 60)); // the line's start; moves drag its end
    FirstPaintAndMoves(state, *dlg.m_canvas, [&](int k) { dlg.MoveTo(QPoint(60 + k, 80 + k / 2)); });
}

void BezierOutlineRubberBand(benchmark::State &state)
{
    bench::EnsureApplication();
    IMAGEEFFECT record;
    CDibFrameBezierLine dlg(&Photo(), &record);
    dlg.OnInitDialog();
    const QPoint start(60, 60);
    dlg.PressAt(start);
    dlg.ReleaseAt(start);
    FirstPaintAndMoves(state, *dlg.m_canvas, [&](int k) { dlg.MoveTo(QPoint(80 + k, 90 + k / 2)); });
}

} // namespace

BENCHMARK(LevelCorrectionLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BezierOutlineRubberBand)->Unit(benchmark::kMillisecond)->UseRealTime();
