/*
 * Checks the picture kernels by their results: tone tables, HSL conversion and colorizing, blur,
 * mosaic, wash-out, mask flattening and resampling. Most tests fill a TestPicture, pass its rows()
 * to a kernel that changes them in place, and read pixels back with px(), whose bytes run blue,
 * green, red. Resampling takes separate source and target rows, some of them plain byte arrays, so
 * that packed depths can be checked bit by bit. Expected values are worked out by hand, except for
 * the blur, which is compared with a slow reference. Where a kernel walks whole rows,
 * paddingIntact() checks that the bytes after each row were left alone.
 */
#include "PixelFixtures.h"
#include "image/PixelKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

// Copies out one 256-entry section of the table so that two channels can be compared as a whole. k
// must be 0 (red), 1 (green) or 2 (blue), as the table holds 768 entries.
std::array<uint8_t, 256> channel(const ToneTable &t, int k)
{
    std::array<uint8_t, 256> c{};
    std::copy(t.begin() + 256 * k, t.begin() + 256 * (k + 1), c.begin());
    return c;
}

} // namespace

TEST(ToneTable, NeutralBrightnessContrastAndGamma)
{
    // The median is the level that contrast works around: at contrast -100 every input lands on
    // it, which is why the row with median 77 expects 77 throughout. Gamma 2.0 takes the square
    // root: 255 * sqrt(64 / 255) = 127.7, so 64 becomes 128.
    struct Case {
        int contrast, brightness;
        double gamma;
        int median;
        std::vector<std::pair<int, int>> map; // input -> output
    } cases[] = {
        {0, 0, 1.0, 128, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
        {0, 100, 1.0, 128, {{0, 100}, {154, 254}, {155, 255}, {255, 255}}},
        {0, -100, 1.0, 128, {{100, 0}, {101, 1}, {0, 0}, {255, 155}}},
        {100, 0, 1.0, 128, {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
        {-100, 0, 1.0, 77, {{0, 77}, {128, 77}, {255, 77}}},
        {0, 0, 2.0, 128, {{64, 128}, {0, 0}, {255, 255}}},
        // 64..191 stretched to 0..255.
        {50, 0, 1.0, 128, {{64, 0}, {128, 129}, {192, 255}, {160, 193}}},
        // Out-of-range values are clamped, never refused.
        {0, 500, 1.0, 128, {{155, 255}, {0, 100}}},
        {0, 0, 1e9, 128, {{0, 0}, {255, 255}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.contrast << " " << c.brightness << " " << c.gamma);
        ToneTable t = BuildToneTable(c.contrast, c.brightness, c.gamma, c.median);
        EXPECT_EQ(channel(t, 0), channel(t, 1));
        EXPECT_EQ(channel(t, 0), channel(t, 2));
        for (auto [in, out] : c.map)
            EXPECT_EQ(t[in], out) << "input " << in;
    }
    // A gamma that is not a number must act like 1.0 and leave the identity table.
    ToneTable nan = BuildToneTable(0, 0, std::nan(""), 128);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(nan[i], i);
}

TEST(ToneTable, MedianIsTheFirstLevelPastHalf)
{
    int64_t counts[256] = {};
    // Eight pixels, half of them at 10. With a half of 4 the running count at level 10 is 4, which
    // is not past it, so the search goes on to 200; with 3 it stops at 10.
    counts[10] = 4;
    counts[200] = 4;
    EXPECT_EQ(MedianFromHistogram(counts, 4), 200);
    EXPECT_EQ(MedianFromHistogram(counts, 3), 10);
    int64_t white[256] = {};
    white[255] = 10;
    // With every pixel at 255 no level below it passes the half, and the result is 254, not 255.
    EXPECT_EQ(MedianFromHistogram(white, 5), 254);
}

TEST(ToneTable, AppliesRedGreenBlueTablesToTheirChannels)
{
    ToneTable t{};
    for (int i = 0; i < 256; ++i) {
        t[i] = 10;       // red
        t[256 + i] = 20; // green
        t[512 + i] = 30; // blue
    }
    TestPicture p(3, 2, {1, 2, 3});
    ApplyToneTable24(p.rows(), t);
    EXPECT_EQ(p.px(2, 1), (std::array<uint8_t, 3>{30, 20, 10}));
    EXPECT_TRUE(p.paddingIntact());
    // Two colour entries of four bytes, blue first. The fourth byte of each is not a colour and
    // has to keep its value.
    uint8_t entries[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    ApplyToneTableToColors(entries, 2, t);
    EXPECT_EQ(entries[4], 30);
    EXPECT_EQ(entries[6], 10);
    EXPECT_EQ(entries[7], 0);
}

TEST(Colour, HslRoundTripAndColorize)
{
    // Black and white have equal channels, where hue has no natural value; it must still fall in 0
    // to 2 pi and convert back to the same colour.
    for (COLORREF c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 30, 90), RGB(10, 250, 128), RGB(64, 64, 200)}) {
        double h, s, l, r, g, b;
        RgbToHsl(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, h, s, l);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 2 * M_PI);
        HslToRgb(h, s, l, r, g, b);
        EXPECT_NEAR(r * 255, GetRValue(c), 1e-6);
        EXPECT_NEAR(g * 255, GetGValue(c), 1e-6);
        EXPECT_NEAR(b * 255, GetBValue(c), 1e-6);
    }
    // A pure red tint over greys keeps their lightness.
    EXPECT_EQ(ColorizeColor(RGB(0, 0, 0), 255, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(ColorizeColor(RGB(255, 255, 255), 255, 0, 0), RGB(255, 255, 255));
    // Lightness 128/255 is just over one half, so at full saturation the largest channel is 255
    // and the smallest 2 * 128 - 255 = 1.
    EXPECT_EQ(ColorizeColor(RGB(128, 128, 128), 255, 0, 0), RGB(255, 1, 1));
    // Lightness is (max + min) >> 1 of the colour: pure red has 127.
    EXPECT_EQ(ColorizeColor(RGB(255, 0, 0), 255, 0, 0), RGB(254, 0, 0));

    TestPicture p(3, 1);
    p.set(0, 0, Grey(0));
    p.set(1, 0, Grey(128));
    p.set(2, 0, Grey(255));
    Colorize24(p.rows(), BuildColorizeTable(255, 0, 0));
    EXPECT_EQ(p.px(0, 0), Grey(0));
    // The same colour as ColorizeColor gave for grey 128, now in blue, green, red order.
    EXPECT_EQ(p.px(1, 0), (std::array<uint8_t, 3>{1, 1, 255}));
    EXPECT_EQ(p.px(2, 0), Grey(255));
}

// The 7 x 7 blur written out as the definition says, in doubles.
static TestPicture ReferenceBlur(TestPicture src, double s)
{
    // The result goes to a copy, so each sum reads unblurred neighbours only.
    TestPicture out = src;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            double sum[3] = {}, w = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    // Neighbours outside the picture are left out, and w adds up just the weights
                    // used, so borders do not darken. In the corner of a large picture 16 of the
                    // 49 weights remain.
                    if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height)
                        continue;
                    // s is the variance, not the standard deviation. The constant divisor cancels
                    // out when the sum is divided by w.
                    double k = std::exp(-(dx * dx + dy * dy) / (2 * s)) / (2 * M_PI * s);
                    w += k;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += k * src.at(sx, sy)[c];
                }
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = uint8_t(sum[c] / w + 0.5);
        }
    return out;
}

TEST(GaussianBlur, MatchesTheSevenBySevenDefinition)
{
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The 2 x 3 and 13 x 1 pictures are smaller than the window, so each of their pixels has
    // neighbours cut off.
    for (auto [w, h, s] : {std::tuple{9, 8, 1.0}, {2, 3, 5.0}, {13, 1, 0.5}, {20, 11, 20.0}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " s=" << s);
        TestPicture p(w, h);
        p.fill([&](int, int) { return std::array<uint8_t, 3>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}; });
        TestPicture expected = ReferenceBlur(p, s);
        ASSERT_TRUE(GaussianBlur24(p.rows(), s));
        // A difference of one level per channel is allowed, which leaves the kernel room to round
        // differently from the doubles.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(std::abs(p.at(x, y)[c] - expected.at(x, y)[c]), 1) << x << "," << y;
        EXPECT_TRUE(p.paddingIntact());
    }
}

TEST(GaussianBlur, TinyVarianceChangesNothingAndFlatStaysFlat)
{
    TestPicture p(5, 5);
    // One white dot on a plain ground: any spreading would change its neighbours. At variance
    // 0.005 the nearest neighbour weighs exp(-100), so nothing may change.
    p.set(2, 2, Grey(255));
    TestPicture before = p;
    EXPECT_TRUE(GaussianBlur24(p.rows(), 0.005));
    EXPECT_EQ(p.bytes, before.bytes);
    // In an even colour any error in the sum of the weights, borders included, would show as a
    // shifted level.
    TestPicture flat(17, 9, {10, 128, 255});
    EXPECT_TRUE(GaussianBlur24(flat.rows(), 3.0));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(flat.px(x, y), (std::array<uint8_t, 3>{10, 128, 255}));
}

TEST(Mosaic, SquaresFromTheFirstRowAndColumnCappedAt32)
{
    TestPicture p(40, 3);
    p.fill([](int x, int y) { return Grey(uint8_t(x + 10 * y)); });
    // The size asked for is 40, which would make one square of the whole picture averaging 19.5 +
    // 10 = 29. The cap splits it at column 32 instead.
    Mosaic24(p.rows(), 40);
    // Columns 0..31: average of x + 10y over 32 x 3 pixels = 15.5 + 10 -> 25.
    EXPECT_EQ(p.px(0, 0), Grey(25));
    EXPECT_EQ(p.px(31, 2), Grey(25));
    // Columns 32..39: 35.5 + 10 -> 45 (truncated).
    EXPECT_EQ(p.px(32, 0), Grey(45));
    EXPECT_EQ(p.px(39, 2), Grey(45));
    EXPECT_TRUE(p.paddingIntact());
}

TEST(WashOut, FadeTowardsWhiteOrDarken)
{
    // The first argument is a percentage. Fading moves black up to it (255 * 0.5 = 127.5, so 128)
    // and keeps white; darkening keeps black and scales white down (255 * 0.75 = 191.25, so 191).
    auto fade = WashOutTable(50, false);
    EXPECT_EQ(fade[0], 128);
    EXPECT_EQ(fade[255], 255);
    auto fade75 = WashOutTable(75, false);
    EXPECT_EQ(fade75[0], 191);
    auto dark = WashOutTable(75, true);
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[255], 191);
}

TEST(FlattenMask, OverLightGrey)
{
    TestPicture p(3, 1, {200, 100, 0});
    // One mask byte for each pixel: 0 shows the grey 192, 255 keeps the picture, 128 mixes the
    // two. The fourth byte only pads the row to four.
    uint8_t maskBytes[4] = {0, 255, 128, 0};
    PixelRows mask{maskBytes, 4, 3, 1};
    FlattenMaskOverGrey24(p.rows(), mask);
    EXPECT_EQ(p.px(0, 0), Grey(192));
    EXPECT_EQ(p.px(1, 0), (std::array<uint8_t, 3>{200, 100, 0}));
    // 200*128/255 = 100.4 -> 100, 192*127/255 = 95.6 -> 96.
    EXPECT_EQ(p.px(2, 0), (std::array<uint8_t, 3>{196, 146, 96}));
}

TEST(Resample, FirstAndLastPixelsMapOntoTheSources)
{
    TestPicture src(10, 1);
    src.fill([](int x, int) { return Grey(uint8_t(x * 10)); });
    // For a single target pixel the step (source - 1) / (target - 1) would divide by zero; the
    // first source pixel is expected.
    TestPicture one(1, 1);
    ResamplePixels(src.rows(), one.rows(), 24);
    EXPECT_EQ(one.px(0, 0), Grey(0));
    // The step is 9 / 18 = 0.5, so every source pixel has to turn up at least once and the last
    // target pixel must reach source 9, grey 90.
    TestPicture wide(19, 1);
    ResamplePixels(src.rows(), wide.rows(), 24);
    std::vector<bool> seen(10);
    for (int i = 0; i < 19; ++i)
        seen[wide.px(i, 0)[0] / 10] = true;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(seen[i]) << i;
    EXPECT_EQ(wide.px(18, 0), Grey(90));
    EXPECT_TRUE(wide.paddingIntact());
}

TEST(Resample, PixelsMoveAtTheirDepth)
{
    // 1-bit: pixels 1010110011; x step 9/3 = 3 takes 0, 3, 6, 9 -> 1, 0, 0, 1.
    uint8_t bits[8] = {0xAC, 0xC0, 0, 0, 0, 0, 0, 0};
    uint8_t out1[4] = {};
    ResamplePixels({bits, 4, 10, 1}, {out1, 4, 4, 1}, 1);
    // The four pixels 1, 0, 0, 1 are packed from the top bit down: 1001 0000.
    EXPECT_EQ(out1[0], 0x90);
    // 4-bit nibbles 0..7, reversed in width.
    uint8_t nib[4] = {0x01, 0x23, 0x45, 0x67};
    uint8_t out4[4] = {};
    ResamplePixels({nib, 4, 8, 1}, {out4, 4, 3, 1}, 4);
    // step 7/2 = 3.5: sources 0, trunc(4.0)=4, 7.
    EXPECT_EQ(out4[0], 0x04);
    // Three 4-bit pixels fill one and a half bytes, so only the upper half of the second byte is
    // checked.
    EXPECT_EQ(out4[1] >> 4, 7);
    // Rows: 3 rows to 5 take rows 0, 1(0.5+.5), 1, 2(1.5+.5), 2.
    uint8_t rows8[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    uint8_t out8[20] = {};
    // The row step is 2 / 4 = 0.5. Rows are four bytes apart, so output row y starts at out8[4 *
    // y].
    ResamplePixels({rows8, 4, 1, 3}, {out8, 4, 1, 5}, 8);
    EXPECT_EQ(out8[0], 1);
    EXPECT_EQ(out8[4], 2);
    EXPECT_EQ(out8[8], 2);
    EXPECT_EQ(out8[12], 3);
    EXPECT_EQ(out8[16], 3);
}
