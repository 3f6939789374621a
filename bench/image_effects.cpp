// Picture adjustments and special effects on a 12-megapixel photo
// (4,000 x 3,000, 24 bits), each alone and the whole pipeline.

#include "image/DibAdjust.h"
#include "image/DibEffects.h"

#include "BenchPhoto.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

const CDIB &Photo()
{
    static CDIB *photo = bench::NewPhoto(kWidth, kHeight);
    return *photo;
}

template <typename F> void RunOnCopy(benchmark::State &state, F f)
{
    const CDIB &photo = Photo();
    CDIB work;
    for (auto _ : state) {
        state.PauseTiming();
        work.Copy(photo);
        state.ResumeTiming();
        f(work);
        benchmark::DoNotOptimize(work.GetBitsData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo.GetSize()));
}

void BM_Copy(benchmark::State &state)
{
    const CDIB &photo = Photo();
    CDIB work;
    for (auto _ : state)
        work.Copy(photo);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo.GetSize()));
}

void BM_Tone(benchmark::State &state)
{
    RunOnCopy(state, [](CDIB &d) { AdjustTone(d, 30, 10, 1.4); });
}

void BM_Monotone(benchmark::State &state)
{
    RunOnCopy(state, [](CDIB &d) { Colorize(d, 0x40, 0x80, 0x40); });
}

void BM_GaussianBlur(benchmark::State &state)
{
    RunOnCopy(state, [](CDIB &d) { GaussianBlur(d, 5.0); });
}

void BM_Mosaic(benchmark::State &state)
{
    RunOnCopy(state, [](CDIB &d) { Mosaic(d, 16); });
}

void BM_ResizeHalf(benchmark::State &state)
{
    RunOnCopy(state, [](CDIB &d) { Resize(d, kWidth / 2, kHeight / 2); });
}

void BM_ResizeUp(benchmark::State &state)
{
    RunOnCopy(state, [](CDIB &d) { Resize(d, kWidth * 5 / 4, kHeight * 5 / 4); });
}

void BM_WashedOut(benchmark::State &state)
{
    const CDIB &photo = Photo();
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateWashedOutDib(photo.GetBits(), 75, true));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo.GetSize()));
}

void BM_Effect(benchmark::State &state)
{
    IMAGEEFFECT e;
    e.SetSpecialEffect(int32_t(state.range(0)));
    e.SetEffectSize(int32_t(state.range(1)));
    state.SetLabel(std::to_string(state.range(0)) + " size " + std::to_string(state.range(1)));
    RunOnCopy(state, [&](CDIB &d) {
        EffectRandom random(1);
        ApplySpecialEffect(d, e, random);
    });
}

// The whole pipeline as an image part asks for it: tone, blur, monotone
// and one effect, starting from the copy of the source.
void BM_Pipeline(benchmark::State &state)
{
    const CDIB &photo = Photo();
    IMAGEEFFECT e;
    e.SetTransparencyOn(1);
    e.SetBrightness(10);
    e.SetContrast(20);
    e.SetGamma(1.2);
    e.SetBlur(state.range(1) ? 50 : 0);
    e.SetMonotone(MONOTONE_SEPIA);
    e.SetTint(kSepiaTint);
    e.SetSpecialEffect(int32_t(state.range(0)));
    for (auto _ : state) {
        IMAGEEFFECT copy = e;
        benchmark::DoNotOptimize(ApplyImageEffects(&photo, &copy, 1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(photo.GetSize()));
}

} // namespace

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Monotone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mosaic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WashedOut)->Unit(benchmark::kMillisecond);
// Effects 1 to 16 at the record's default size 3; the sized ones also at
// the largest size the editor offers.
BENCHMARK(BM_Effect)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 16, 1), {3}})
    ->Args({4, 10})
    ->Args({5, 10})
    ->Args({7, 100})
    ->Args({8, 100})
    ->Args({13, 10});
// Effects: none, pastel, blur, oil paint; without and with the tone blur.
BENCHMARK(BM_Pipeline)->Unit(benchmark::kMillisecond)->ArgsProduct({{0, 1, 2, 4}, {0, 1}});
