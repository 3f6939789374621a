// Repainting a label of 200 transparent figures with shadows on the screen
// (96 dpi, 0.1 mm units, zoom 200 %): from their render caches, from scratch
// (every cache dropped before each repaint), and the bare QPainter baseline
// of 200 semi-transparent ellipses with their shadows.

#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "platform/DcRaster.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

// Times three ways of painting a grid of 200 figures within the same loop: with the render caches
// filled, right after dropping them, and as plain QPainter ellipses. One untimed repaint before
// the loop fills the caches for the first pass; after that, the repaint from scratch refills them
// for the next one. The figures are laid out in 0.1 mm units and mapped to pixels by the device,
// while the QPainter side scales the same grid by hand. The sums of the passes become averages in
// milliseconds and two ratios.
QGuiApplication &App()
{
    // QGuiApplication keeps a reference to argc and needs argv for as long as it lives, so these
    // are static like the application itself.
    static int argc = 1;
    static char name[] = "bench_vector_cache";
    static char *argv[] = {name, nullptr};
    // Must come before the application is constructed, which reads the variable; the 0 keeps a
    // platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

constexpr int kFigures = 200;
constexpr int kW = 1512, kH = 1134; // 100 x 75 mm at 96 dpi and 200 %

// 254 units of 0.1 mm are one inch, shown on 192 pixels: 96 dpi at twice the size.
void MapLabel(Dc &dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(192, 192);
}

void Fill(CLbPage &page)
{
    for (int i = 0; i < kFigures; ++i) {
        auto *fig = new CLbFigParts;
        // Twenty columns and ten rows: figure 199 is in column 19, row 9, at x = 922, y = 640.
        const double x = (i % 20) * 48 + 10, y = (i / 20) * 70 + 10;
        fig->AddPoint({x, y});
        fig->MoveHandle(nullptr, 4, 40 + i % 7, 55);
        fig->SetKind(i % 3 == 0 ? CLbFigParts::ELLIPSE : i % 3 == 1 ? CLbFigParts::ROUND_RECT : CLbFigParts::POLYGON);
        fig->Look().pen = {1, 3, RGB(20, 20, 120)};
        fig->Look().fill.nFillMode = 1;
        fig->Look().fill.crFace = RGB(255, 128 + i % 100, 64);
        fig->SetShadow(1, 10, 10, 4, 0);
        fig->Look().shadowFill.crFace = RGB(90, 90, 90);
        fig->SetBlockEffect({40, 0});
        page.AddPart(fig);
    }
}

void Repaint(RasterDc &dc, CLbPage &page)
{
    dc.FillRect({0, 0, 1000, 750}, Brush::Solid(RGB(255, 255, 255)));
    for (CLbParts *p : page.GetParts())
        p->Draw(&dc, nullptr);
}

// The shadow caches are freed figure by figure, besides the page's call. The unchecked cast holds
// because Fill adds nothing but CLbFigParts; another kind of part on the page would break it.
void DropCaches(CLbPage &page)
{
    page.FreeRenderCaches();
    for (CLbParts *p : page.GetParts())
        static_cast<CLbFigParts *>(p)->ShadowCache().Free();
}

void QtBaseline(QImage &img)
{
    QPainter painter(&img);
    painter.fillRect(img.rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double s = 192.0 / 254;
    for (int i = 0; i < kFigures; ++i) {
        const QRectF r(((i % 20) * 48 + 10) * s, ((i / 20) * 70 + 10) * s, (40 + i % 7) * s, 55 * s);
        painter.setOpacity(0.6);
        // The pen of the previous figure is still set here and would outline the shadow.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(90, 90, 90));
        painter.drawEllipse(r.translated(r.width() / 10, r.height() / 10));
        painter.setPen(QPen(QColor(20, 20, 120), 3 * s));
        painter.setBrush(QColor(255, 128 + i % 100, 64));
        painter.drawEllipse(r);
    }
}

void BM_RepaintTransparentFigures(benchmark::State &state)
{
    App();
    CLbPage page;
    Fill(page);
    RasterDc dc(kW, kH);
    MapLabel(dc);
    QImage qt(kW, kH, QImage::Format_RGB32);
    Repaint(dc, page); // fills the caches
    double cached = 0, scratch = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Repaint(dc, page);
        auto t1 = std::chrono::steady_clock::now();
        // Dropping the caches is counted in the scratch time. This repaint has to follow the
        // cached one, as it leaves the caches filled for the next pass.
        DropCaches(page);
        Repaint(dc, page);
        auto t2 = std::chrono::steady_clock::now();
        QtBaseline(qt);
        auto t3 = std::chrono::steady_clock::now();
        cached += std::chrono::duration<double>(t1 - t0).count();
        scratch += std::chrono::duration<double>(t2 - t1).count();
        bare += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["cached_ms"] = 1000 * cached / n;
    state.counters["scratch_ms"] = 1000 * scratch / n;
    state.counters["qt_ms"] = 1000 * bare / n;
    state.counters["cache_gain"] = cached > 0 ? scratch / cached : 0;
    state.counters["cached_vs_qt"] = bare > 0 ? cached / bare : 0;
}
BENCHMARK(BM_RepaintTransparentFigures)->Unit(benchmark::kMillisecond);

} // namespace
