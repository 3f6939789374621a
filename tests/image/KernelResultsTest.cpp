// The picture kernels give exactly the bytes they gave before they were
// made faster and spread over threads: each case runs on fixed pseudo-random
// pictures at one and at three threads, and the hash of every output byte
// (row padding and headers included) must match the hash recorded from the
// single-threaded kernels they replace. Pictures are large enough to be
// split into several bands of rows.

#include "image/DibAdjust.h"
#include "image/DibEffects.h"
#include "platform/Parallel.h"

#include "image/DibFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// 64-bit FNV-1a: xor the byte in, then multiply, wrapping modulo 2^64. The recorded hashes depend
// on that order and on both constants. Passing an earlier result as h continues a hash over
// several pieces.
uint64_t Fnv(const uint8_t *p, size_t n, uint64_t h = 14695981039346656037ull)
{
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t Hash(const MemBlock &b)
{
    // Takes in the block's full size, so a kernel that leaves padding bytes unset, or returns a
    // block of another length, fails even when its pixels are right.
    return Fnv(b.data(), b.size());
}

// Gradients with grain and scattered specks, so that histograms, edges and
// the quadrant and bin filters all see varied input.
MemBlock Photo(int w, int h, int bitCount, uint32_t seed)
{
    std::vector<uint32_t> table;
    // 24-bit pictures have no colour table; the others get a full one, 2, 16 or 256 entries.
    const int colours = bitCount == 24 ? 0 : 1 << bitCount;
    for (int i = 0; i < colours; ++i)
        table.push_back(uint32_t(i * 0x010305 * 37) & 0xFFFFFF);
    // Entry 0 is black and the middle entry is made white, so a 1-bit picture, whose middle entry
    // is 1, comes out black and white.
    if (colours)
        table[size_t(colours / 2)] = 0xFFFFFF;
    uint32_t s = seed;
    return fixtures::MakeDib(w, h, bitCount, table, [&](int x, int y) -> uint32_t {
        // The state is shared by reference and moves on once per pixel, so the picture depends on
        // the order in which MakeDib visits the pixels. The low eight bits are dropped because
        // they repeat after short periods in a generator of this kind.
        s = s * 1664525u + 1013904223u;
        const uint32_t noise = s >> 8;
        if (colours)
            return noise % uint32_t(colours);
        // About 6 pixels in 256 become specks. The test uses the low byte, so the blue of a speck
        // is at most 5 while green and red are arbitrary.
        if ((noise & 0xFF) < 6)
            return noise & 0xFFFFFF;
        // The gradient stays below 255 and the xor touches only the low four or five bits, so no
        // channel spills into the next. At x = 320 of 640 the base is 320 * 255 / 640 = 127.
        const uint32_t b = uint32_t(x * 255 / w) ^ (noise >> 20 & 15);
        const uint32_t g = uint32_t(y * 255 / h) ^ (noise >> 12 & 15);
        const uint32_t r = uint32_t((x + y) * 255 / (w + h)) ^ (noise >> 16 & 31);
        return b | g << 8 | r << 16;
    });
}

CDIB *Attached(CDIB &dib, MemBlock bits)
{
    // Returns the caller's own object so that a picture can be attached within an expression; the
    // pointer is good only as long as dib lives.
    dib.Attach(bits);
    return &dib;
}

// The work sits in run and not in the table, so it happens under the thread count the test has set
// by then.
struct Case {
    const char *name;
    uint64_t expected;
    std::function<uint64_t()> run;
};

// A 24-bit picture of 640 x 480 through f, hashed.
std::function<uint64_t()> On24(std::function<void(CDIB &)> f, int w = 640, int h = 480)
{
    // Each call builds its picture afresh, because f changes it in place and every case runs once
    // per thread count. The bits are fetched after f, which may have replaced the block, as a
    // resize to another size must.
    return [=] {
        CDIB dib;
        f(*Attached(dib, Photo(w, h, 24, 99)));
        return Hash(dib.GetBits());
    };
}

std::function<uint64_t()> Effect(int number, int size, int percent = 50)
{
    return On24([=](CDIB &dib) {
        IMAGEEFFECT e;
        e.SetSpecialEffect(number);
        e.SetEffectSize(size);
        e.SetEffectPercent(percent);
        e.SetEffectColor(0x3366CC);
        // 7 divides neither 640 (remainder 3) nor 480 (remainder 4), so a grid of that step cannot
        // end flush with the picture's edges.
        e.SetMosaicEffectBlock(7);
        // Seeded anew on each run; a generator kept between runs would give the random effects a
        // different result the second time.
        EffectRandom random(7);
        ApplySpecialEffect(dib, e, random);
    });
}

std::function<uint64_t()> Turn(int bitCount, int w, int h, double angle, int flags, bool black, IntRect rect)
{
    return [=] {
        CDIB dib;
        Attached(dib, Photo(w, h, bitCount, 5));
        // A copy, because CreateTransformedBits may change the rectangle and the captured one must
        // stay as it was for the next run.
        IntRect r = rect;
        MemBlock out = dib.CreateTransformedBits(flags, black, angle, r);
        // The rectangle handed back is part of the result. Its edges are mixed in at different bit
        // positions, so a changed or swapped edge alters the value even if the pixels agree.
        return Hash(out) ^ uint64_t(r.left) << 1 ^ uint64_t(r.top) << 17 ^ uint64_t(r.right) << 33 ^
               uint64_t(r.bottom) << 49;
    };
}

const std::vector<Case> &Cases()
{
    // Built on first use and cheap to build, as it holds only closures. The 37 x 23 pictures have
    // rows of 111 bytes padded to 112, while 640 pixels fill 1920 bytes with no padding.
    static const std::vector<Case> cases = {
        {"tone", 15759207946901363940ull, On24([](CDIB &d) { AdjustTone(d, 30, 10, 1.4); })},
        {"tone lower contrast", 6092862660109392739ull, On24([](CDIB &d) { AdjustTone(d, -40, -20, 0.7); })},
        {"tone odd size", 15590353543927169779ull, On24([](CDIB &d) { AdjustTone(d, 55, 0, 1.0); }, 37, 23)},
        {"histogram", 10578683219437175768ull,
         [] {
             CDIB dib;
             int64_t counts[256];
             // The array starts out uninitialised and is hashed whole, so the function has to set
             // all 256 counts itself.
             GetLightnessHistogram(*Attached(dib, Photo(641, 479, 24, 3)), counts);
             return Fnv(reinterpret_cast<const uint8_t *>(counts), sizeof counts);
         }},
        {"colour table", 392929675729696380ull, On24([](CDIB &d) { FilterColor(d, 0x336699, 40); })},
        {"monotone", 6684666818523307263ull, On24([](CDIB &d) { Colorize(d, 0x40, 0x80, 0x40); })},
        {"grey", 13303656469193017216ull, On24([](CDIB &d) { ToGreyByLightness(d); })},
        {"washed out", 2251008150520102689ull,
         [] {
             CDIB dib;
             // The returned block is hashed here, not the picture held by dib.
             return Hash(CreateWashedOutDib(Attached(dib, Photo(640, 480, 24, 11))->GetBits(), 75, true));
         }},
        {"resize half", 7157142674972529945ull, On24([](CDIB &d) { Resize(d, 320, 240); })},
        {"resize up", 3176900770640369947ull, On24([](CDIB &d) { Resize(d, 803, 599); })},
        {"resize odd", 609662487336444325ull, On24([](CDIB &d) { Resize(d, 7, 700); }, 37, 23)},
        {"resize 8-bit", 3009373544443824888ull,
         [] {
             CDIB dib;
             return Hash(ResampleDibBits(Attached(dib, Photo(640, 480, 8, 1))->GetBits(), 333, 251));
         }},
        {"turn 17", 858333341451900234ull, Turn(24, 640, 480, 17, 0, false, {0, 0, 640, 480})},
        {"turn 17 black", 4268049795497823641ull, Turn(24, 640, 480, 17, 0, true, {0, 0, 640, 480})},
        {"turn mirrored stretched", 8392980168252511645ull,
         Turn(24, 640, 480, 123.5, DIB_MIRROR, false, {10, 20, 310, 520})},
        {"turn flipped wide", 1181358885701700750ull, Turn(24, 640, 480, 301, DIB_FLIP, false, {0, 0, 900, 200})},
        {"turn almost none", 5578187033171969797ull, Turn(24, 640, 480, 0.3, 0, false, {0, 0, 640, 480})},
        {"turn almost quarter", 14953852005473197621ull, Turn(24, 640, 480, 89.7, 0, false, {0, 0, 640, 480})},
        {"turn 8-bit", 13724356186503031007ull, Turn(8, 333, 517, 200, DIB_FLIP, false, {0, 0, 333, 517})},
        {"turn 4-bit", 13066700905166353822ull, Turn(4, 301, 203, 33, 0, true, {0, 0, 301, 203})},
        {"turn 1-bit", 10521922733788334163ull, Turn(1, 299, 211, 301, DIB_MIRROR, false, {0, 0, 299, 211})},
        {"turn tiny", 10167547272704146411ull, Turn(24, 2, 3, 45, 0, false, {0, 0, 2, 3})},
        {"pastel", 16826449689261750237ull, Effect(EFFECT_PASTEL, 3)},
        {"oil paint", 6581571061248538523ull, Effect(EFFECT_OIL_PAINT, 3)},
        {"watercolour", 6024785260507295438ull, Effect(EFFECT_WATERCOLOR, 3)},
        {"blur", 12543698772397596946ull, Effect(EFFECT_BLUR, 3)},
        {"blur 10", 16876827889137451415ull, Effect(EFFECT_BLUR, 10)},
        {"bleed", 8826851528196348384ull, Effect(EFFECT_BLEED, 3)},
        {"lens", 4403317990948099106ull, Effect(EFFECT_LENS, 40)},
        {"zoom", 11902061796941268857ull, Effect(EFFECT_ZOOM, 30)},
        {"zoom 100", 12667256113353805670ull, Effect(EFFECT_ZOOM, 100)},
        {"zoom past the centre", 18256292679349659214ull, On24([](CDIB &d) {
             PixelRows rows;
             // The filter writes through rows into the pixels of d, which On24 hashes afterwards.
             GetPixelRows24(d, rows);
             FilterZoom24(rows, 1.7);
         })},
        {"emboss", 1918642529638916374ull, Effect(EFFECT_EMBOSS, 3)},
        {"mosaic", 15501329743765370820ull, Effect(EFFECT_MOSAIC, 3)},
        {"negative", 11617282958182143618ull, Effect(EFFECT_NEGATIVE, 3)},
        {"posterize", 16951173121697102983ull, Effect(EFFECT_POSTERIZE, 5)},
        {"frosted glass", 7450886152406632701ull, Effect(EFFECT_FROSTED_GLASS, 3, 60)},
        {"frosted glass 10", 5243165001021425078ull, Effect(EFFECT_FROSTED_GLASS, 10, 30)},
        {"sharpen", 9324822245824640022ull, Effect(EFFECT_SHARPEN, 3)},
        {"outline", 7462481457464550806ull, Effect(EFFECT_OUTLINE, 3)},
        {"solarize", 16735594981020862643ull, Effect(EFFECT_SOLARIZE, 3)},
        {"edges", 5288822493677293704ull, On24([](CDIB &d) { EdgeMagnitude(d, 4); })},
        {"laplacian", 5342813541451241365ull, On24([](CDIB &d) { LaplacianOnWhite(d); })},
        {"negative 8-bit", 2305142839119797893ull,
         [] {
             CDIB dib;
             FilterNegative(*Attached(dib, Photo(64, 48, 8, 2)));
             return Hash(dib.GetBits());
         }},
        {"pipeline with key colours", 1126840308991947462ull,
         [] {
             CDIB source;
             Attached(source, Photo(640, 480, 24, 21));
             IMAGEEFFECT e;
             e.SetTransparencyOn(1);
             e.SetKeyColor(0, 0x102030);
             e.SetKeyColor(1, 0xF0E0D0);
             e.SetBrightness(10);
             e.SetContrast(20);
             e.SetGamma(1.2);
             e.SetBlur(60);
             e.SetMonotone(MONOTONE_SEPIA);
             e.SetTint(kSepiaTint);
             e.SetSpecialEffect(EFFECT_OIL_PAINT);
             auto out = ApplyImageEffects(&source, &e, 3);
             uint64_t h = Hash(out->GetBits());
             // The key colours are read after the call, so what the pipeline does to them counts
             // too. Multiplying by 31 at each step makes their order matter.
             for (int i = 0; i < IMAGEEFFECT::kKeyColors; ++i)
                 h = h * 31 + e.KeyColor(i);
             return h;
         }},
    };
    return cases;
}

class KernelResults : public ::testing::TestWithParam<int>
{
protected:
    // The thread count outlives a test, so it is put back to the default here, which also happens
    // when a check has failed.
    void TearDown() override { SetWorkerThreadCount(0); }
};

TEST_P(KernelResults, MatchTheSingleThreadedKernelsByteForByte)
{
    SetWorkerThreadCount(GetParam());
    // A mismatch does not stop the loop, so one run names every kernel that differs.
    for (const Case &c : Cases())
        EXPECT_EQ(c.run(), c.expected) << c.name << " at " << GetParam() << " threads";
}

// A failure at 3 threads alone points to the way rows are split; a failure at both points to the
// arithmetic.
INSTANTIATE_TEST_SUITE_P(Threads, KernelResults, ::testing::Values(1, 3));

TEST(EffectRandomTest, DiscardMovesOnAsTheDrawsWould)
{
    for (uint64_t n : {0ull, 1ull, 2ull, 3ull, 1000ull, 12345ull, 1ull << 20}) {
        EffectRandom walked(42), jumped(42);
        for (uint64_t i = 0; i < n; ++i)
            walked.Next();
        // Jumping must equal drawing n times, including n = 0. Three draws are compared
        // afterwards, since a single equal number could hide a differing state.
        jumped.Discard(n);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(jumped.Next(), walked.Next()) << n;
    }
}

TEST(ParallelForTest, EveryIndexOnceWhateverTheChunksAndThreads)
{
    struct Run {
        int count, grain, threads;
    };
    // Covers no work at all, less work than one chunk, a count the grain does not divide (100 = 14
    // * 7 + 2), a grain beyond the count, many tiny chunks, and a single thread.
    for (const Run &r :
         {Run{0, 4, 3}, Run{1, 4, 3}, Run{100, 7, 3}, Run{100, 1000, 4}, Run{1000, 1, 8}, Run{57, 3, 1}}) {
        SetWorkerThreadCount(r.threads);
        // The counters are atomic so that an index handed out twice is counted as 2 instead of
        // being a data race.
        std::vector<std::atomic<int>> seen(size_t(r.count));
        ParallelFor(r.count, r.grain, [&](int b, int e) {
            EXPECT_LE(e - b, r.grain);
            for (int i = b; i < e; ++i)
                ++seen[size_t(i)];
        });
        for (int i = 0; i < r.count; ++i)
            EXPECT_EQ(seen[size_t(i)], 1) << r.count << "/" << r.grain << " index " << i;
    }
    SetWorkerThreadCount(0);
}

TEST(ParallelForTest, AnExceptionReachesTheCallerAndNestedLoopsRunInline)
{
    SetWorkerThreadCount(4);
    EXPECT_THROW(ParallelFor(64, 1,
                             [](int b, int) {
                                 // With a grain of 1 every chunk is a single index, so one of them
                                 // is sure to begin at 17; a larger grain could step over it.
                                 if (b == 17)
                                     throw std::runtime_error("chunk");
                             }),
                 std::runtime_error);
    std::atomic<int> total{0};
    ParallelFor(8, 1, [&](int, int) {
        const auto outer = std::this_thread::get_id();
        ParallelFor(16, 1, [&](int b, int e) {
            // An inner loop stays on the thread that called it, so it never waits for workers that
            // are busy with the outer loop. This part also shows that loops still work after the
            // exception above.
            EXPECT_EQ(std::this_thread::get_id(), outer);
            total += e - b;
        });
    });
    EXPECT_EQ(total, 8 * 16);
    EXPECT_EQ(WorkerThreadCount(), 4);
    SetWorkerThreadCount(0);
    EXPECT_GE(WorkerThreadCount(), 1);
}

TEST(MemBlockReuse, AReusedLargeBlockComesBackZeroedOrCopied)
{
    const size_t n = size_t(3) << 20;
    for (int round = 0; round < 3; ++round) {
        MemBlock a = MemBlock::Alloc(n);
        ASSERT_TRUE(a);
        // Steps just short of 4096 hit a different offset in each page. The last sample falls at
        // 768 * 4093 = 3143424, so the final byte is checked separately.
        for (size_t i = 0; i < n; i += 4093)
            ASSERT_EQ(a.data()[i], 0) << i;
        ASSERT_EQ(a.data()[n - 1], 0);
        // Dirties the block, so that a later round that gets the same memory back would see 0xAB
        // if it were not cleared.
        std::memset(a.data(), 0xAB, n);
        std::vector<uint8_t> pattern(n / 2);
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = uint8_t(i * 7);
        // Released before the next block is made, which allows its memory to be reused. The new
        // block is half as large and must report its own size, not that of the old one.
        a.reset();
        MemBlock b = MemBlock::FromBytes(pattern.data(), pattern.size());
        ASSERT_EQ(b.size(), pattern.size());
        EXPECT_EQ(std::memcmp(b.data(), pattern.data(), pattern.size()), 0);
    }
}

} // namespace
