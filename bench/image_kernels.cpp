// Rotation, blending and mask softening on a 12-megapixel picture.
#include "foundation/Screen.h"
#include "image/DIB.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kW = 4000, kH = 3000;

// x counts bytes, three to a pixel, so the three samples of a pixel differ. The sum wraps at 256:
// at y = 0, byte 40 gives 280 and is stored as 24.
MemBlock Photo()
{
    MemBlock b = CreateBlank24BitBits(kW, kH);
    DibLayout l;
    GetDibLayout(b, l);
    for (int y = 0; y < kH; ++y) {
        uint8_t *row = l.row(b.data(), y);
        for (int x = 0; x < 3 * kW; ++x)
            row[x] = uint8_t(x * 7 + y * 3);
    }
    return b;
}

// White (255) inside a centred circle of radius 1400, black outside. On the middle row x = 3399 is
// still white and x = 3400 is black, because the comparison is strict.
MemBlock Disc()
{
    MemBlock m = CreateGrayMaskBits(kW, kH, false);
    DibLayout l;
    GetDibLayout(m, l);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int dx = x - kW / 2, dy = y - kH / 2;
            l.row(m.data(), y)[x] = (int64_t(dx) * dx + int64_t(dy) * dy < int64_t(1400) * 1400) ? 255 : 0;
        }
    return m;
}

void BM_RotateAnyAngle(benchmark::State &state)
{
    CDIB dib;
    MemBlock bits = Photo();
    dib.Attach(bits);
    for (auto _ : state) {
        // Set anew for each pass, so every call gets the full picture rectangle whatever the last
        // one did with r.
        IntRect r{0, 0, kW, kH};
        MemBlock out = dib.CreateTransformedBits(0, false, 30, r);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RotateAnyAngle)->Unit(benchmark::kMillisecond);

void BM_QuarterTurn(benchmark::State &state)
{
    CDIB dib;
    MemBlock bits = Photo();
    dib.Attach(bits);
    for (auto _ : state) {
        IntRect r{0, 0, kW, kH};
        MemBlock out = dib.CreateTransformedBits(0, false, 90, r);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);

void BM_BlendWithMask(benchmark::State &state)
{
    // Picture, mask and background are built once, before the loop; only the blend and the
    // handling of its result are timed.
    CScreen s;
    s.SetImage(std::make_unique<CMemory>(Photo()));
    s.SetMask(std::make_unique<CMemory>(Disc()));
    CMemory background(CreateBlank24BitBits(kW, kH));
    for (auto _ : state) {
        auto out = s.BlendWithMask(&background);
        benchmark::DoNotOptimize(out->GetData());
    }
}
BENCHMARK(BM_BlendWithMask)->Unit(benchmark::kMillisecond);

void BM_ErodeMask(benchmark::State &state)
{
    CScreen s;
    for (auto _ : state) {
        // A fresh disc for every pass, made with the timer paused, so no pass starts from a mask
        // already eroded.
        state.PauseTiming();
        s.SetMask(std::make_unique<CMemory>(Disc()));
        state.ResumeTiming();
        s.ErodeMask(int(state.range(0)), 50);
    }
}
BENCHMARK(BM_ErodeMask)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_MergeMaskRect(benchmark::State &state)
{
    // Here the mask is set only once, so later passes work on what the earlier ones left.
    CScreen s;
    s.SetMask(std::make_unique<CMemory>(Disc()));
    for (auto _ : state)
        s.MergeMaskRect(false, 10, IntRect{0, 0, kW, kH});
}
BENCHMARK(BM_MergeMaskRect)->Unit(benchmark::kMillisecond);

} // namespace
