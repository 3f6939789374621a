// Drawing-context kernels at printer resolution (600 dpi, 0.1 mm units):
// gradient fills of shapes and wide dashed strokes, on the raster device
// context and on a PDF writer.

#include "foundation/LbFDC.h"
// The per-pixel computation the drawing context used to make, kept by the
// tests as their reference.
#include "../tests/foundation/GradientReference.cpp"
#include "platform/DcDevice.h"
#include "platform/DcRaster.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

QGuiApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_dc";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// A label of 100 x 60 mm at 600 dpi in 0.1 mm units.
void MapLabel(Dc &dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(600, 600);
}

void DrawGradientShapes(Dc &dc, int count, bool xorClip)
{
    CLbFDC fdc(&dc);
    fdc.m_bXorClip = xorClip;
    PENPARAM pen{1, 2, RGB(0, 0, 0)};
    for (int i = 0; i < count; ++i) {
        FILLPARAM fill;
        fill.nFillMode = 3;
        fill.grad.nShape = i % 14;
        fill.grad.wParam1 = 50;
        fill.grad.wParam2 = 30;
        fill.grad.dAngle = -(i % 360);
        SetFdcDrawParams(&pen, &fill, nullptr, &fdc, nullptr, 0);
        const double x = (i % 10) * 100, y = ((i / 10) % 6) * 100;
        if (i % 2)
            fdc.DrawEllipse(x, y, x + 90, y + 90, i % 90, x + 45, y + 45);
        else
            fdc.DrawRect(x, y, x + 90, y + 90, i % 90, x + 45, y + 45);
    }
}

void DrawDashedSegments(Dc &dc, int count)
{
    CLbFDC fdc(&dc);
    PENPARAM pen{3, 3, RGB(0, 0, 200)};
    SetFdcDrawParams(&pen, nullptr, nullptr, &fdc, nullptr, 0);
    // 100 polylines of 100 segments each.
    std::vector<CPointD> pts(101);
    for (int line = 0; line < count / 100; ++line) {
        for (int k = 0; k <= 100; ++k)
            pts[k] = {k * 10.0, (line % 60) * 10.0 + (k % 2) * 7.0};
        fdc.DrawPolyline(101, pts.data());
    }
}

void BM_GradientShapesRaster(benchmark::State &state)
{
    App();
    RasterDc dc(2362, 1417, 600, 600);
    MapLabel(dc);
    for (auto _ : state)
        DrawGradientShapes(dc, 1000, false);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GradientShapesRaster)->Unit(benchmark::kMillisecond);

// 512 x 512 gradient pictures, turned by 30 degrees with three stops: the
// stepped rendering of the drawing context against the plain per-pixel
// computation it replaced (the tests' reference), both in the same run. The
// argument is the gradient type; -1 runs all fourteen.
void BM_GradientPicture(benchmark::State &state)
{
    App();
    RasterDc dc(64, 64, 600, 600);
    CFDC fdc(&dc);
    fdc.m_wGradParam1 = 50;
    fdc.m_wGradParam2 = 30;
    fdc.m_dGradAngle = 20;
    fdc.m_nGradStops = 3;
    const int pos[3] = {0, 40, 100};
    const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        fdc.m_nGradPos[i] = pos[i];
        fdc.m_crGradColor[i] = colours[i];
    }
    const int first = state.range(0) < 0 ? 0 : int(state.range(0));
    const int last = state.range(0) < 0 ? 13 : first;
    using Clock = std::chrono::steady_clock;
    double stepped = 0, reference = 0;
    for (auto _ : state) {
        for (int type = first; type <= last; ++type) {
            fdc.m_nGradType = type;
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(fdc.RenderGradient(0, 0, 90, 90, 0, 0, 90, 90, 30, 45, 45));
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(ReferenceRenderGradient(fdc, 0, 0, 90, 90, 0, 0, 90, 90, 30, 45, 45));
            const auto t2 = Clock::now();
            stepped += std::chrono::duration<double>(t1 - t0).count();
            reference += std::chrono::duration<double>(t2 - t1).count();
        }
    }
    const double n = double(state.iterations());
    state.counters["stepped_ms"] = 1000 * stepped / n;
    state.counters["reference_ms"] = 1000 * reference / n;
    state.counters["speedup"] = stepped > 0 ? reference / stepped : 0;
}
BENCHMARK(BM_GradientPicture)->Arg(-1)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

// Draws into a fresh PDF writer at 600 dpi per iteration.
template <class Draw> void DrawIntoPdf(benchmark::State &state, int items, Draw draw)
{
    App();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        pdf.setResolution(600);
        DeviceDc dc(&pdf);
        MapLabel(dc);
        draw(dc);
        dc.End();
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_GradientShapesPdf(benchmark::State &state)
{
    DrawIntoPdf(state, 1000, [](Dc &dc) { DrawGradientShapes(dc, 1000, true); });
}
BENCHMARK(BM_GradientShapesPdf)->Unit(benchmark::kMillisecond);

void BM_DashedSegmentsRaster(benchmark::State &state)
{
    App();
    RasterDc dc(2362, 1417, 600, 600);
    MapLabel(dc);
    for (auto _ : state)
        DrawDashedSegments(dc, 10000);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DashedSegmentsRaster)->Unit(benchmark::kMillisecond);

void BM_DashedSegmentsPdf(benchmark::State &state)
{
    DrawIntoPdf(state, 10000, [](Dc &dc) { DrawDashedSegments(dc, 10000); });
}
BENCHMARK(BM_DashedSegmentsPdf)->Unit(benchmark::kMillisecond);

} // namespace
