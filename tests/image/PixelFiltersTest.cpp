/*
 * Checks the tone tables and the 24-bit pixel effects, which change a picture in place through the
 * PixelRows view of a TestPicture. Small pictures with hand-computed results pin down the
 * formulas, the clamping and the treatment of borders. For the quadrant filter, the blur, the
 * outline and the zoom, random pictures are also run against slow reference versions written out
 * in the tests. A reference must be computed before the filter runs, because the filter overwrites
 * its input.
 */
#include "PixelFixtures.h"
#include "image/PixelFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The generator is captured by reference and moves on with each byte, and a given seed always
// yields the same picture, so a failure can be repeated.
TestPicture RandomPicture(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    TestPicture p(w, h);
    p.fill([&](int, int) { return std::array<uint8_t, 3>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}; });
    return p;
}

// Leaves out a frame of border pixels, for effects that do not touch the edge. A failed ASSERT
// leaves only this helper; the calling test goes on.
void ExpectAll(TestPicture &p, std::array<uint8_t, 3> v, int border = 0)
{
    for (int y = border; y < p.height - border; ++y)
        for (int x = border; x < p.width - border; ++x)
            ASSERT_EQ(p.px(x, y), v) << x << "," << y;
}

} // namespace

TEST(ToneEffects, TablesGiveTheirValues)
{
    // A table holds three blocks of 256 entries, one per channel, at offsets 0, 256 and 512. One
    // level is treated as two.
    ToneTable two = PosterizeTable(2), one = PosterizeTable(1);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(two[i], i < 128 ? 0 : 255) << i;
        ASSERT_EQ(one[i], two[i]);
    }
    // Three levels split 256 values into bands of 85.33, so 85 is the last value of the first band
    // and 86 the first of the second, whose output is 127.
    EXPECT_EQ(PosterizeTable(3)[85], 0);
    EXPECT_EQ(PosterizeTable(3)[86], 127);
    // The curve climbs from 0 to 255 over the lower half and falls back to 0 over the upper half,
    // with both middle values at the peak.
    ToneTable sol = SolarizeTable();
    EXPECT_EQ(sol[0], 0);
    EXPECT_EQ(sol[64], 129);
    EXPECT_EQ(sol[127], 255);
    EXPECT_EQ(sol[128], 255);
    EXPECT_EQ(sol[255], 0);
    EXPECT_EQ(NegativeTable()[0], 255);
    EXPECT_EQ(NegativeTable()[512 + 200], 55);

    // Colour: 100 % keeps the picture, 0 % paints it with the colour.
    ToneTable keep = ColorEffectTable(RGB(10, 20, 30), 100), paint = ColorEffectTable(RGB(10, 20, 30), 0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(keep[i], i);
        ASSERT_EQ(keep[512 + i], i);
        ASSERT_EQ(paint[i], 10);
        ASSERT_EQ(paint[256 + i], 20);
        ASSERT_EQ(paint[512 + i], 30);
    }
    EXPECT_EQ(ColorEffectTable(RGB(0, 0, 0), 250)[100], 100); // percent clamped
    // The lens tint multiplies: 50 % of a pure green keeps green, halves red.
    ToneTable lens = LensTintTable(RGB(0, 255, 0), 50);
    // Red: half of 200 is kept and the other half is multiplied by 0, giving 100. Green is
    // multiplied by 255 / 255 and stays 200.
    EXPECT_EQ(lens[200], 100);
    EXPECT_EQ(lens[256 + 200], 200);
}

TEST(PixelEffects, PastelMovesHalfwayToTheGrey)
{
    TestPicture p(2, 1, {30, 60, 90});
    FilterPastel24(p.rows());
    // The grey of 30, 60, 90 is 60, so the outer values move to (30 + 60) / 2 = 45 and (90 + 60) /
    // 2 = 75.
    EXPECT_EQ(p.px(0, 0), (std::array<uint8_t, 3>{45, 60, 75}));
}

TEST(PixelEffects, EmbossOfAFlatPictureIsGrey127InsideWithTheBorderKept)
{
    TestPicture p(5, 4, {200, 100, 50});
    ASSERT_TRUE(FilterEmboss24(p.rows()));
    ExpectAll(p, Grey(127), 1);
    EXPECT_EQ(p.px(0, 0), (std::array<uint8_t, 3>{200, 100, 50}));
    EXPECT_EQ(p.px(4, 3), (std::array<uint8_t, 3>{200, 100, 50}));
    // v - v' + 127, v' one stored row earlier and one column to the right.
    TestPicture q(3, 3, Grey(100));
    // This is the neighbour v' of the centre pixel: row 0 is stored before row 1, and column 2 is
    // to the right of column 1.
    q.set(2, 0, Grey(0));
    q.set(1, 1, Grey(255));
    ASSERT_TRUE(FilterEmboss24(q.rows()));
    EXPECT_EQ(q.px(1, 1), Grey(255)); // 255 - 0 + 127 limited
    EXPECT_TRUE(q.paddingIntact());
}

TEST(PixelEffects, SharpenLaplacianAndEdgesOnSmallPictures)
{
    TestPicture flat(4, 4, Grey(90));
    ASSERT_TRUE(FilterSharpen24(flat.rows()));
    // Sharpening is 5v minus the four direct neighbours, so a flat area gives 450 - 360 = 90 and
    // keeps its brightness.
    ExpectAll(flat, Grey(90));

    TestPicture dot(3, 3, Grey(10));
    dot.set(1, 1, Grey(60));
    // Copied before dot is sharpened in place, so both filters see the same input.
    TestPicture lap = dot;
    ASSERT_TRUE(FilterSharpen24(dot.rows()));
    EXPECT_EQ(dot.px(1, 1), Grey(255)); // 5 * 60 - 40 = 260, limited
    ASSERT_TRUE(LaplacianOnWhite24(lap.rows()));
    EXPECT_EQ(lap.px(1, 1), Grey(255)); // 480 - 80 + 255 clamped
    TestPicture dark(3, 3, Grey(100));
    dark.set(1, 1, Grey(80));
    ASSERT_TRUE(LaplacianOnWhite24(dark.rows()));
    // Unlike the case above, this stays within 0 to 255, so it checks the formula itself and not
    // just the clamp.
    EXPECT_EQ(dark.px(1, 1), Grey(8 * 80 - 800 + 255)); // 95

    // A vertical edge: left column 0, the rest 100. h = 2(E - W) + (NE + SE) - (NW + SW) = 400.
    TestPicture edge(3, 3, Grey(100));
    for (int y = 0; y < 3; ++y)
        edge.set(0, y, Grey(0));
    ASSERT_TRUE(EdgeMagnitude24(edge.rows()));
    EXPECT_EQ(edge.px(1, 1), Grey(255));
    TestPicture soft(3, 3, Grey(20));
    for (int y = 0; y < 3; ++y)
        soft.set(0, y, Grey(0));
    ASSERT_TRUE(EdgeMagnitude24(soft.rows()));
    // h = 2 * 20 + (20 + 20) - 0 = 80. The rows are all alike, so the vertical part is 0 and the
    // magnitude is h itself, below the limit.
    EXPECT_EQ(soft.px(1, 1), Grey(80));
    // Pictures without inner pixels are left alone.
    TestPicture thin(2, 5, Grey(7));
    ASSERT_TRUE(EdgeMagnitude24(thin.rows()));
    ExpectAll(thin, Grey(7));
}

TEST(PixelEffects, OutlineOfAFlatPictureIsWhiteInside)
{
    TestPicture p(6, 5, {40, 90, 160});
    ASSERT_TRUE(FilterOutline24(p.rows()));
    // Inside, the Laplacian gives 255 and the edge strength 0, which is inverted to 255. Their
    // combination sqrt(255 * 255) is white again.
    ExpectAll(p, Grey(255), 1);
    // A dark square on white gives dark lines round it.
    TestPicture sq(9, 9, Grey(255));
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            sq.set(x, y, Grey(0));
    ASSERT_TRUE(FilterOutline24(sq.rows()));
    EXPECT_EQ(sq.px(1, 1), Grey(255));
    // Pixel (3, 4) is on the left side of the square and has three white neighbours. Its Laplacian
    // 0 - 765 + 255 clamps to 0, which makes the product with the edge value 0 and the line dark.
    EXPECT_LT(sq.px(3, 4)[0], 64);
}

TEST(PixelEffects, OilPaintTakesTheMostFrequentBin)
{
    TestPicture flat(6, 6, {100, 20, 250});
    ASSERT_TRUE(FilterOilPaint24(flat.rows()));
    // Bins are 16 wide and a winning bin gives its lower bound: 100 becomes 96, 20 becomes 16 and
    // 250 becomes 240.
    ExpectAll(flat, {96, 16, 240});
    // One odd pixel among 24 of another bin loses.
    TestPicture p(5, 5, Grey(200));
    p.set(2, 2, Grey(0));
    ASSERT_TRUE(FilterOilPaint24(p.rows()));
    EXPECT_EQ(p.px(2, 2), Grey(192));
    // A 1 x 2 picture whose two pixels fall in different bins keeps them.
    TestPicture two(1, 2);
    two.set(0, 0, Grey(5));
    two.set(0, 1, Grey(250));
    ASSERT_TRUE(FilterOilPaint24(two.rows()));
    // Each bin holds one pixel here, and the values must stay 5 and 250, not drop to the bin
    // bounds 0 and 240.
    EXPECT_EQ(two.px(0, 0), Grey(5));
    EXPECT_EQ(two.px(0, 1), Grey(250));
}

// The quadrant filter written out pixel by pixel.
static TestPicture ReferenceKuwahara(TestPicture src)
{
    TestPicture out = src;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            // The four 4 x 4 windows that have the pixel at one corner. Their order matters: the
            // comparison below is strict, so on equal scores the earlier window wins.
            const int q[4][2] = {{x - 3, y - 3}, {x, y - 3}, {x, y}, {x - 3, y}};
            // The highest possible score is 3 * 255 = 765, so the first window that fits always
            // replaces this start value.
            int best = -1, bestScore = 1000;
            for (int k = 0; k < 4; ++k) {
                int a = q[k][0], b = q[k][1];
                // A window must lie wholly inside the picture; it is skipped, not clipped, so the
                // later division by 16 holds.
                if (a < 0 || b < 0 || a + 3 >= src.width || b + 3 >= src.height)
                    continue;
                int mx[3] = {0, 0, 0}, mn[3] = {255, 255, 255};
                for (int r = b; r < b + 4; ++r)
                    for (int c = a; c < a + 4; ++c)
                        for (int ch = 0; ch < 3; ++ch) {
                            mx[ch] = std::max<int>(mx[ch], src.at(c, r)[ch]);
                            mn[ch] = std::min<int>(mn[ch], src.at(c, r)[ch]);
                        }
                int score = mx[0] + mx[1] + mx[2] - mn[0] - mn[1] - mn[2];
                if (score < bestScore) {
                    bestScore = score;
                    best = k;
                }
            }
            // No window fits, and the pixel keeps its value. This happens in the middle of narrow
            // pictures too: with width 5 and x = 2 the windows start at -1 and 2, and both stick
            // out.
            if (best < 0)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                for (int r = q[best][1]; r < q[best][1] + 4; ++r)
                    for (int c = q[best][0]; c < q[best][0] + 4; ++c)
                        sum += src.at(c, r)[ch];
                out.at(x, y)[ch] = uint8_t(sum / 16);
            }
        }
    return out;
}

TEST(PixelEffects, KuwaharaTakesTheCalmestQuadrant)
{
    // The sizes cover the limits: in 4 x 4 only the corner pixels have a window, and in 3 x 9 none
    // has, so that picture must come back unchanged.
    for (auto [w, h] : {std::pair{9, 7}, {4, 4}, {12, 5}, {3, 9}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        TestPicture p = RandomPicture(w, h, unsigned(w * 31 + h));
        // Calm areas, so that quadrants differ in score.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x)
                p.set(x, y, Grey(uint8_t(100 + x)));
        TestPicture expected = ReferenceKuwahara(p);
        ASSERT_TRUE(KuwaharaSmooth24(p.rows()));
        // Whole buffers are compared, so the padding after each row must match as well.
        EXPECT_EQ(p.bytes, expected.bytes);
    }
    // An edge stays sharp.
    TestPicture step(8, 8);
    step.fill([](int x, int) { return Grey(x < 4 ? 0 : 200); });
    ASSERT_TRUE(KuwaharaSmooth24(step.rows()));
    // Pixel 3 has a window over columns 0 to 3 and pixel 4 one over columns 4 to 7. Both windows
    // are flat with score 0, so nothing is mixed across the edge.
    EXPECT_EQ(step.px(3, 4), Grey(0));
    EXPECT_EQ(step.px(4, 4), Grey(200));
}

// The effect blur as defined: per axis, taps within 3 x size with weight
// e^(trunc(i² / -2size²)), each pass truncated.
static TestPicture ReferenceEffectBlur(TestPicture src, int size)
{
    const int R = 3 * size;
    // The integer division is deliberate to the definition: it truncates towards zero and makes
    // the weights a staircase. For size 3 the divisor is -18, so distances 0 to 4 all get weight 1
    // and distance 5 gets e^-1.
    auto weight = [&](int i) { return std::exp(double(i * i / (-2 * size * size))); };
    TestPicture work = src, out = src;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double s = 0, w = 0;
                for (int i = -R; i <= R; ++i)
                    if (x + i >= 0 && x + i < src.width) {
                        s += weight(std::abs(i)) * src.at(x + i, y)[c];
                        w += weight(std::abs(i));
                    }
                // Dividing by the weights actually used keeps the brightness near the edges, where
                // taps fall outside. The result is cut to 8 bits before the second pass.
                work.at(x, y)[c] = uint8_t(std::min(s / w, 255.0));
            }
    // The second pass reads work, not src, so it blurs the truncated result of the first one.
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double s = 0, w = 0;
                for (int i = -R; i <= R; ++i)
                    if (y + i >= 0 && y + i < src.height) {
                        s += weight(std::abs(i)) * work.at(x, y + i)[c];
                        w += weight(std::abs(i));
                    }
                out.at(x, y)[c] = uint8_t(std::min(s / w, 255.0));
            }
    return out;
}

TEST(PixelEffects, EffectBlurUsesSteppedWeights)
{
    // Size 1: weights 1, 1, e^-2, e^-4 for distances 0 to 3.
    TestPicture line(9, 1);
    line.set(4, 0, Grey(255));
    ASSERT_TRUE(FilterBlur24(line.rows(), 1));
    // The sum of all seven weights, about 3.307, so the centre becomes 255 / 3.307 = 77. With only
    // one row the vertical pass changes nothing.
    const double full = 1 + 2 * (1 + std::exp(-2.0) + std::exp(-4.0));
    EXPECT_EQ(line.px(4, 0)[0], int(255 / full));
    EXPECT_EQ(line.px(5, 0)[0], int(255 / full));
    EXPECT_EQ(line.px(2, 0)[0], int(255 * std::exp(-2.0) / full));
    // Column 7 has just one neighbour on its right, so the divisor loses the weights for distances
    // 2 and 3 on that side: 4.67 / 3.154 = 1.48, cut to 1.
    EXPECT_EQ(line.px(7, 0)[0], int(255 * std::exp(-4.0) / (3 + std::exp(-2.0) + std::exp(-4.0))));
    EXPECT_EQ(line.px(8, 0)[0], 0);

    // With size 10 the reach of 30 is far wider than the 5 columns, and the 1 x 1 picture has no
    // neighbours at all.
    for (auto [w, h, size] : {std::tuple{11, 7, 1}, {23, 19, 3}, {5, 40, 10}, {1, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " size " << size);
        TestPicture p = RandomPicture(w, h, unsigned(size * 7 + w));
        TestPicture expected = ReferenceEffectBlur(p, size);
        ASSERT_TRUE(FilterBlur24(p.rows(), size));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(std::abs(p.at(x, y)[c] - expected.at(x, y)[c]), 1) << x << "," << y;
        EXPECT_TRUE(p.paddingIntact());
    }
    TestPicture flat(30, 20, {9, 99, 249});
    ASSERT_TRUE(FilterBlur24(flat.rows(), 4));
    ExpectAll(flat, {9, 99, 249});
    // Below its domain the blur does nothing.
    TestPicture keep = RandomPicture(4, 4, 1), before = keep;
    ASSERT_TRUE(FilterBlur24(keep.rows(), 0));
    EXPECT_EQ(keep.bytes, before.bytes);
}

TEST(PixelEffects, BleedMovesPixelsWithinItsSizeFromTheSeed)
{
    TestPicture src(12, 10);
    // Each pixel stores its own column and row, so after the effect its bytes tell where it was
    // taken from.
    src.fill([](int x, int y) { return std::array<uint8_t, 3>{uint8_t(x), uint8_t(y), 0}; });
    TestPicture a = src, b = src, c = src;
    // Drawing numbers advances a generator, so each run gets its own. Equal seeds must give equal
    // pictures and another seed a different one.
    EffectRandom ra(42), rb(42), rc(43);
    ASSERT_TRUE(FilterBleed24(a.rows(), 3, ra));
    ASSERT_TRUE(FilterBleed24(b.rows(), 3, rb));
    ASSERT_TRUE(FilterBleed24(c.rows(), 3, rc));
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_NE(a.bytes, c.bytes);
    bool moved = false;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            auto v = a.px(x, y);
            EXPECT_LE(std::abs(v[0] - x), 3);
            EXPECT_LE(std::abs(v[1] - y), 3);
            moved |= v[0] != x || v[1] != y;
        }
    EXPECT_TRUE(moved);
    // The generator is the classic one: seed 1 draws 41, 18467, 6334.
    EffectRandom r(1);
    EXPECT_EQ(r.Next(), 41);
    EXPECT_EQ(r.Next(), 18467);
    EXPECT_EQ(r.Next(), 6334);
}

TEST(PixelEffects, LensKeepsItsCentreClearAndTintsBeyondTheRadius)
{
    TestPicture p(10, 10, Grey(200));
    ASSERT_TRUE(FilterLens24(p.rows(), RGB(0, 255, 0), 0, 4));
    EXPECT_EQ(p.px(5, 5), Grey(200));                           // the centre, d = 0
    EXPECT_EQ(p.px(0, 0), (std::array<uint8_t, 3>{0, 200, 0})); // beyond the radius
    // d = 2: u = (2/4)^5 = 1/32 of the tinted value.
    EXPECT_EQ(p.px(7, 5), (std::array<uint8_t, 3>{193, 200, 193}));
    // A lens of radius 0: the pixel at the centre stays, the rest is tinted.
    TestPicture z(4, 4, Grey(100));
    // With radius 0 there is no ratio d / radius to form; only the pixel at d = 0 counts as
    // inside. Black at 50 % halves the others to 50.
    ASSERT_TRUE(FilterLens24(z.rows(), RGB(0, 0, 0), 50, 0));
    EXPECT_EQ(z.px(2, 2), Grey(100));
    EXPECT_EQ(z.px(1, 2), Grey(50));
}

TEST(PixelEffects, ZoomAveragesTowardsTheCentre)
{
    TestPicture flat(9, 9, {1, 2, 3});
    ASSERT_TRUE(FilterZoom24(flat.rows(), 1.0));
    ExpectAll(flat, {1, 2, 3});
    // One row: the centre is (10.5, 0.5), so pixel 0 lies L = 10.51 from it and
    // n = trunc(L * 0.5) = 5. The walk steps 1 to 4 back along the ray land at
    // x = 10.5 - 10.5 (L - r) / L = 0.999, 1.998, 2.997, 3.996: columns 0 to 3.
    TestPicture row(21, 1);
    row.fill([](int x, int) { return Grey(uint8_t(10 * x)); });
    ASSERT_TRUE(FilterZoom24(row.rows(), 5.0));
    // The pixel itself and four steps make five samples, 60 / 5 = 12.
    EXPECT_EQ(row.px(0, 0), Grey((0 + 0 + 10 + 20 + 30) / 5));
    // Pixel 10 is 0.71 from the centre, and 0.71 * 0.5 truncates to 0 steps, so only its own value
    // counts.
    EXPECT_EQ(row.px(10, 0), Grey(100)); // n = 0 near the centre
    // Non-finite or negative strengths leave the picture.
    TestPicture keep = RandomPicture(5, 5, 3), before = keep;
    ASSERT_TRUE(FilterZoom24(keep.rows(), std::nan("")));
    ASSERT_TRUE(FilterZoom24(keep.rows(), -4));
    EXPECT_EQ(keep.bytes, before.bytes);
}

TEST(PixelEffects, WatercolorAndFrostedGlassComposeTheirSteps)
{
    TestPicture flat(8, 8, Grey(80));
    EffectRandom r(5);
    ASSERT_TRUE(FilterWatercolor24(flat.rows(), r));
    ExpectAll(flat, Grey(80));
    TestPicture glass(8, 8, Grey(80));
    ASSERT_TRUE(FilterFrostedGlass24(glass.rows(), 2, 50));
    // Blurring leaves a flat picture as it is, so only the mix with 0xF4 shows: 122 + 40 = 162.
    ExpectAll(glass, Grey(uint8_t(0.5 * 0xF4 + 0.5 * 80)));
}

TEST(PixelEffects, OutlineIsTheCompositionOfItsSteps)
{
    // 2 x 5 has no inner pixels, so there the Laplacian and the edge step leave the grey values as
    // they are.
    for (auto [w, h] : {std::pair{9, 7}, {2, 5}, {3, 3}}) {
        TestPicture p = RandomPicture(w, h, unsigned(w + h));
        // Step by step on two copies, as the effect is defined.
        TestPicture lines = p, edges = p;
        ToGreyByLightness24(lines.rows());
        ASSERT_TRUE(LaplacianOnWhite24(lines.rows()));
        ToGreyByLightness24(edges.rows());
        ASSERT_TRUE(EdgeMagnitude24(edges.rows()));
        ApplyToneTable24(edges.rows(), NegativeTable());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    uint8_t &e = edges.at(x, y)[c];
                    // The inversion after this loop turns the value back into the square root, but
                    // rounded up: a product of 2 gives 255 - 1.41, cut to 253, and then 2. Taking
                    // the root directly would give 1 and break the byte comparison.
                    e = uint8_t(std::clamp(255 - std::sqrt(double(e * lines.at(x, y)[c])), 0.0, 255.0));
                }
        ApplyToneTable24(edges.rows(), NegativeTable());
        ASSERT_TRUE(FilterOutline24(p.rows()));
        EXPECT_EQ(p.bytes, edges.bytes) << w << "x" << h;
    }
}

// The zoom walk written out over an unchanged copy.
static TestPicture ReferenceZoom(TestPicture src, double strength)
{
    TestPicture out = src;
    const double cx = src.width / 2.0, cy = src.height / 2.0;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            double dx = x - cx, dy = y - cy, L = std::sqrt(dx * dx + dy * dy), t = std::atan2(dy, dx);
            // The walk length grows with the distance from the centre, so pixels near the centre
            // stay sharp. The strength counts in tenths: 5 gives half the distance.
            int n = int(L * strength * 0.1);
            int sum[3] = {src.at(x, y)[0], src.at(x, y)[1], src.at(x, y)[2]}, count = 1;
            // The pixel itself is already in the sum, so the walk stops at n - 1 and n samples are
            // averaged in total.
            for (int r = 1; r < n; ++r) {
                int sx = int(cx + (L - r) * std::cos(t)), sy = int(cy + (L - r) * std::sin(t));
                if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height)
                    break;
                for (int c = 0; c < 3; ++c)
                    sum[c] += src.at(sx, sy)[c];
                ++count;
            }
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = uint8_t(sum[c] / count);
        }
    return out;
}

TEST(PixelEffects, ZoomInPlaceMatchesTheWalkOverACopy)
{
    for (auto [w, h, strength] : {std::tuple{41, 33, 1.0}, {40, 30, 0.7}, {25, 60, 1.0}, {30, 21, 4.0}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " " << strength);
        TestPicture p = RandomPicture(w, h, unsigned(w * h));
        // The walk reads pixels towards the centre. A filter working in place must still find
        // their old values there, whereas the reference writes to a separate picture; a wrong
        // order of processing would show as a difference.
        TestPicture expected = ReferenceZoom(p, strength);
        ASSERT_TRUE(FilterZoom24(p.rows(), strength));
        EXPECT_EQ(p.bytes, expected.bytes);
    }
}
