// Repainting a label that holds a 12-megapixel photo (4,000 x 3,000) with an
// effect, at 100 % on a 96-dpi screen: 100 repaints per iteration. The
// baseline is the bare Qt way: the whole photo stretched into the same
// rectangle by QPainter on every paint.
//
// Also: a postcard whose background is the photo, whole and tiled 4 x 4
// (against QPainter stretching the photo into each tile), and the photo
// part with a blurred drop shadow (against the same part without it), and
// the background through a small, possibly turned crop window (against the
// same background without one).

#include "BenchSupport.h"
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "platform/DcRaster.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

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

// A postcard (100 x 148 mm) at 100 % on a 96-dpi screen, its centre at the
// middle of the device.
void MapPostcard(Dc &dc)
{
    MapLabel(dc);
    dc.SetViewportOrg(200, 290);
}

// The background photo, whole (argument 1) or tiled 4 x 4 (argument 4).
void BM_RepaintPhotoBackground(benchmark::State &state)
{
    App();
    constexpr int kBackgroundRepaints = 3;
    const int tiles = int(state.range(0));
    CLbBackGround bg;
    bg.SetRect(CRectD(-500, -740, 500, 740));
    auto *item = new CLbImageItem;
    MemBlock bits = PackedDibFromImage(Photo(), nullptr);
    if (!LoadPackedDibIntoItem(bits, item) || !bg.SetImageItem(item)) {
        state.SkipWithError("picture not taken");
        return;
    }
    if (tiles > 1) {
        bg.m_fill.SetTiling(1);
        bg.m_fill.SetTileSize(1);
    }
    RasterDc dc(400, 580, 96, 96);
    MapPostcard(dc);
    QImage screen(400, 580, QImage::Format_RGB32);
    const int side = tiles > 1 ? 4 : 1;
    const double cw = 378.0 / side, ch = 559.0 / side;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        bench::TimeBoth(
            kBackgroundRepaints,
            [&] {
                dc.FillRect({-500, -740, 500, 740}, Brush::Solid(RGB(255, 255, 255)));
                bg.DrawBackground(&dc, nullptr);
                dc.End();
            },
            [&] {
                QPainter p(&screen);
                p.fillRect(screen.rect(), Qt::white);
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) {
                        p.save();
                        const QRectF cell(11 + x * cw, 10 + y * ch, cw, ch);
                        p.setClipRect(cell);
                        // Covering the cell, as the fit mode does.
                        const double w = ch * 4 / 3;
                        p.drawImage(QRectF(cell.center().x() - w / 2, cell.top(), w, ch), Photo());
                        p.restore();
                    }
            },
            ours, baseline);
    }
    const double n = double(state.iterations()) * kBackgroundRepaints;
    state.counters["ms_per_repaint"] = 1000 * ours / n;
    state.counters["baseline_ms_per_repaint"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_RepaintPhotoBackground)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

// The background photo through a crop window of 1 % (the smallest the crop
// page allows), whole or tiled 4 x 4 (first argument), upright or turned
// 45 degrees (second argument), against the same background without a
// window, in the same run: 5 repaints each after a first paint at the
// zoom, which makes the screen copies.
void BM_RepaintCroppedBackground(benchmark::State &state)
{
    App();
    constexpr int kCroppedRepaints = 5;
    const int tiles = int(state.range(0));
    auto make = [&](bool cropped) {
        auto bg = std::make_unique<CLbBackGround>();
        bg->SetRect(CRectD(-500, -740, 500, 740));
        auto *item = new CLbImageItem;
        MemBlock bits = PackedDibFromImage(Photo(), nullptr);
        if (!LoadPackedDibIntoItem(bits, item) || !bg->SetImageItem(item))
            return std::unique_ptr<CLbBackGround>();
        if (tiles > 1) {
            bg->m_fill.SetTiling(1);
            bg->m_fill.SetTileSize(1);
        }
        if (cropped) {
            bg->m_effect.SetWindowWidth(1);
            bg->m_effect.SetWindowHeight(1);
            bg->m_effect.SetCropRotation(double(state.range(1)));
        }
        return bg;
    };
    const auto cropped = make(true), whole = make(false);
    if (!cropped || !whole) {
        state.SkipWithError("picture not taken");
        return;
    }
    RasterDc dc(400, 580, 96, 96);
    MapPostcard(dc);
    auto paint = [&](CLbBackGround &bg) {
        dc.FillRect({-500, -740, 500, 740}, Brush::Solid(RGB(255, 255, 255)));
        bg.DrawBackground(&dc, nullptr);
        dc.End();
    };
    using Clock = std::chrono::steady_clock;
    const auto f0 = Clock::now();
    paint(*cropped);
    const double first = std::chrono::duration<double>(Clock::now() - f0).count();
    paint(*whole);
    double ours = 0, baseline = 0;
    for (auto _ : state)
        bench::TimeBoth(
            kCroppedRepaints, [&] { paint(*cropped); }, [&] { paint(*whole); }, ours, baseline);
    const double n = double(state.iterations()) * kCroppedRepaints;
    state.counters["first_paint_ms"] = 1000 * first;
    state.counters["ms_per_repaint"] = 1000 * ours / n;
    state.counters["uncropped_ms_per_repaint"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_RepaintCroppedBackground)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({4, 45})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The photo part with a drop shadow blurred by 5, against the same part
// without a shadow.
void BM_RepaintPhotoPartWithShadow(benchmark::State &state)
{
    App();
    constexpr int kShadowRepaints = 20;
    auto part = std::make_unique<CLbImageParts>(CRectD(20, 20, 800, 600));
    MemBlock bits = PackedDibFromImage(Photo(), nullptr);
    part->SetPackedDib(bits);
    std::unique_ptr<CLbImageParts> bare(static_cast<CLbImageParts *>(part->Clone(1)));
    IMAGESHADOW shadow;
    shadow.nOn = 1;
    shadow.crColor = RGB(60, 60, 60);
    shadow.nOffsetX = 5;
    shadow.nOffsetY = 5;
    shadow.nBlur = 5;
    part->SetShadow(shadow);
    RasterDc dc(341, 227, 96, 96);
    MapLabel(dc);
    auto repaint = [&](CLbImageParts &drawn) {
        dc.FillRect({0, 0, 900, 600}, Brush::Solid(RGB(255, 255, 255)));
        drawn.Draw(&dc, nullptr);
        dc.End();
    };
    double ours = 0, baseline = 0;
    for (auto _ : state)
        bench::TimeBoth(kShadowRepaints, [&] { repaint(*part); }, [&] { repaint(*bare); }, ours, baseline);
    const double n = double(state.iterations()) * kShadowRepaints;
    state.counters["ms_per_repaint"] = 1000 * ours / n;
    state.counters["no_shadow_ms_per_repaint"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_RepaintPhotoPartWithShadow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
