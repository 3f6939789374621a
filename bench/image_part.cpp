// Repainting a label that holds a 12-megapixel photo (4,000 x 3,000) with an
// effect, at 100 % on a 96-dpi screen: 100 repaints per iteration. The
// baseline is the bare Qt way: the whole photo stretched into the same
// rectangle by QPainter on every paint.

#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "parts/LbImageParts.h"
#include "platform/DcRaster.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kRepaints = 100;

QGuiApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_image_part";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

const QImage &Photo()
{
    static const QImage photo = [] {
        QImage img(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = qRgb(int(128 + 100 * std::sin(6.0 * x / kWidth + 2.0 * y / kHeight)), 255 * y / kHeight,
                              (200 * x / kWidth) * y / kHeight + 40);
        }
        return img;
    }();
    return photo;
}

// A 90 x 60 mm label at 100 % on a 96-dpi screen (0.1 mm units).
void MapLabel(Dc &dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(96, 96);
}

void BM_RepaintPhotoPart(benchmark::State &state)
{
    App();
    auto part = std::make_unique<CLbImageParts>(CRectD(20, 20, 880, 665));
    MemBlock bits = PackedDibFromImage(Photo(), nullptr);
    part->SetPackedDib(bits);
    IMAGEEFFECT e;
    e.SetBrightness(15);
    e.SetContrast(10);
    part->SetEffect(e);
    RasterDc dc(341, 227, 96, 96);
    MapLabel(dc);
    const QRect target(7, 7, 326, 244);
    QImage screen(341, 227, QImage::Format_RGB32);
    using Clock = std::chrono::steady_clock;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRepaints; ++i) {
            dc.FillRect({0, 0, 900, 600}, Brush::Solid(RGB(255, 255, 255)));
            part->Draw(&dc, nullptr);
        }
        dc.End();
        const auto t1 = Clock::now();
        for (int i = 0; i < kRepaints; ++i) {
            QPainter p(&screen);
            p.fillRect(screen.rect(), Qt::white);
            p.drawImage(target, Photo());
        }
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations()) * kRepaints;
    state.counters["ms_per_repaint"] = 1000 * ours / n;
    state.counters["baseline_ms_per_repaint"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_RepaintPhotoPart)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
