// A full repaint of the gradient pickers: the 16 shape cells of the preset
// grid and the eight colour-sample buttons, for each gradient type 0 to 13
// (the target is below 30 ms each). The baseline in the same run fills the
// same 24 rectangles with Qt's own two-stop linear gradient; each benchmark
// reports both times and their ratio.
#include "BenchSupport.h"
#include "props_figure/GradButton.h"
#include "props_figure/GradPresetGrid.h"
#include "props_figure/GradientTables.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void Pickers(benchmark::State &state)
{
    bench::EnsureApplication();
    const int type = int(state.range(0));
    QWidget page;
    page.resize(600, 400);
    CGradPresetGrid grid(&page, CGradPresetGrid::Layout::Fill, QRect(8, 8, 176, 152));
    CGradSampleStrip strip(&page, QRect(200, 8, 260, 72));
    GRADPARAM g;
    g.nShape = type;
    g.nColorCount = 4;
    const int pos[4] = {0, 33, 66, 100};
    const COLORREF col[4] = {RGB(255, 85, 0), RGB(153, 0, 0), RGB(255, 0, 0), RGB(14, 14, 14)};
    std::copy(pos, pos + 4, g.nPositions);
    std::copy(col, col + 4, g.crColors);
    for (const auto &p : grad::ShapePresets())
        if (p.type == type) {
            grad::ApplyPreset(g, p);
            break;
        }
    grid.SetStops(&g);
    QImage buttons(65, 29, QImage::Format_RGB32);
    QImage plain(176, 152, QImage::Format_RGB32);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        bench::TimeBoth(
            1,
            [&] {
                grid.Refresh();
                benchmark::DoNotOptimize(grid.Render().constBits());
                strip.Rebuild(g);
                for (int k = 0; k < 8; ++k)
                    strip.Button(k)->render(&buttons);
            },
            [&] {
                QPainter p(&plain);
                for (int i = 0; i < 16; ++i) {
                    const QRect r = grid.Geom().cells[size_t(i)];
                    QLinearGradient lg(r.topLeft(), r.topRight());
                    lg.setColorAt(0, Qt::red);
                    lg.setColorAt(1, Qt::black);
                    p.fillRect(r, lg);
                }
                for (int k = 0; k < 8; ++k) {
                    QLinearGradient lg(0, 0, 65, 0);
                    lg.setColorAt(0, Qt::red);
                    lg.setColorAt(1, Qt::black);
                    p.fillRect(QRect(0, 0, 65, 29), lg);
                }
            },
            ours, baseline);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["qt_ms"] = baseline / n * 1000;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

} // namespace

BENCHMARK(Pickers)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->UseRealTime();
