#include "foundation/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A 24-bit block whose pixel (x, y from the top) is colour(x, y) = 0xRRGGBB.
std::unique_ptr<CMemory> Image24(int w, int h, const std::function<uint32_t(int, int)> &colour)
{
    auto mem = std::make_unique<CMemory>(CreateBlank24BitBits(w, h));
    DibLayout l;
    EXPECT_TRUE(GetDibLayout(mem->Block(), l));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            uint8_t *p = l.row(mem->GetData(), y) + 3 * x;
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
        }
    return mem;
}

std::unique_ptr<CMemory> Mask8(int w, int h, const std::function<int(int, int)> &value)
{
    auto mem = std::make_unique<CMemory>(CreateGrayMaskBits(w, h, false));
    DibLayout l;
    EXPECT_TRUE(GetDibLayout(mem->Block(), l));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            l.row(mem->GetData(), y)[x] = uint8_t(value(x, y));
    return mem;
}

uint8_t MaskAt(const CMemory &m, int x, int y)
{
    DibLayout l;
    EXPECT_TRUE(GetDibLayout(m.Block(), l));
    return l.row(m.GetData(), y)[x];
}

uint32_t PixelAt(const CMemory &m, int x, int y)
{
    DibLayout l;
    EXPECT_TRUE(GetDibLayout(m.Block(), l));
    const uint8_t *p = l.row(m.GetData(), y) + 3 * x;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

} // namespace

TEST(DibBits, SizesAndConversion)
{
    BITMAPINFOHEADER h;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biBitCount = 8;
    EXPECT_EQ(GetPackedDibSize(h), 1072u);
    int elements = -1, rowBytes = -1;
    GetDibRowSizes(24, 5, &elements, &rowBytes);
    EXPECT_EQ(elements, 15);
    EXPECT_EQ(rowBytes, 16);

    // A 9-pixel 1-bit picture becomes 24 bits with 28-byte rows through
    // its colour table.
    MemBlock one = MemBlock::Alloc(40 + 8 + 4 * 2);
    h = {};
    h.biWidth = 9;
    h.biHeight = 2;
    h.biBitCount = 1;
    h.Write(one.data());
    uint8_t *table = one.data() + 40;
    table[0] = 10, table[1] = 20, table[2] = 30;   // index 0
    table[4] = 200, table[5] = 100, table[6] = 50; // index 1
    uint8_t *bits = one.data() + 48;
    bits[0] = 0x80; // bottom row: pixel 0 set
    bits[5] = 0x80; // top row: pixel 8 set (second byte, bit 7)
    MemBlock c = ConvertDibBitsTo24Bit(one);
    DibLayout l;
    ASSERT_TRUE(GetDibLayout(c, l));
    EXPECT_EQ(l.bitCount, 24);
    EXPECT_EQ(l.rowBytes, 28u);
    EXPECT_EQ(l.header.biSizeImage, 56u);
    EXPECT_EQ(l.row(c.data(), 1)[0], 200);  // bottom row, x 0: index 1
    EXPECT_EQ(l.row(c.data(), 1)[3], 10);   // x 1: index 0
    EXPECT_EQ(l.row(c.data(), 0)[24], 200); // top row, x 8

    // Damaged headers are refused by every block routine.
    MemBlock shortBlock = MemBlock::FromBytes(one.data(), one.size() - 1);
    EXPECT_TRUE(ConvertDibBitsTo24Bit(shortBlock).isNull());
    PutLE32(one.data() + 16, BI_RLE8);
    EXPECT_TRUE(DuplicateDibBits(one).isNull());
}

TEST(DibBits, MergeAndSplitRoundTrip)
{
    auto img = Image24(5, 3, [](int x, int y) { return uint32_t(x * 40 + y * 0x010100); });
    auto mask = Mask8(5, 3, [](int x, int y) { return x * 50 + y; });
    MemBlock merged = MergeDibAndMaskTo32Bit(img->Block(), mask->Block());
    ASSERT_FALSE(merged.isNull());
    MemBlock splitMask;
    MemBlock colour = SplitDib32ToColorAndMask(merged, &splitMask);
    ASSERT_FALSE(colour.isNull());
    CMemory c(std::move(colour)), m(std::move(splitMask));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(PixelAt(c, x, y), PixelAt(*img, x, y));
            EXPECT_EQ(MaskAt(m, x, y), MaskAt(*mask, x, y));
        }
}

TEST(Screen, BlankCopyAndBands)
{
    CScreen s;
    ASSERT_TRUE(s.CreateBlank({4, 3}, true));
    EXPECT_EQ(PixelAt(*s.Image(), 3, 2), 0u);
    EXPECT_EQ(MaskAt(*s.Mask(), 3, 2), 0);

    s.SetImage(Image24(4, 3, [](int x, int y) { return uint32_t(0x10 * (y * 4 + x) + 1); }));
    // A rectangle reaching out of the picture: zero outside, source inside.
    auto piece = s.CopyDibRect(-1, 1, 3, 3);
    ASSERT_TRUE(piece);
    EXPECT_EQ(PixelAt(*piece, 0, 0), 0u);
    EXPECT_EQ(PixelAt(*piece, 1, 0), PixelAt(*s.Image(), 0, 1));
    EXPECT_EQ(PixelAt(*piece, 2, 1), PixelAt(*s.Image(), 1, 2));
    EXPECT_EQ(PixelAt(*piece, 1, 2), 0u);

    // Bands pasted at their row offsets rebuild the picture.
    CScreen whole;
    ASSERT_TRUE(whole.CreateBlank({4, 3}, false));
    for (int top = 0; top < 3; top += 2) {
        CScreen band;
        int h = std::min(2, 3 - top);
        band.SetImage(s.CopyDibRect(0, top, 4, h));
        ASSERT_TRUE(whole.PasteBand(band, top));
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(*whole.Image(), x, y), PixelAt(*s.Image(), x, y));
    CScreen tooTall;
    tooTall.SetImage(s.CopyDibRect(0, 0, 4, 2));
    EXPECT_FALSE(whole.PasteBand(tooTall, 2));

    // One band below the limit, two at exactly the limit.
    EXPECT_EQ(ScreenBandCount(1024, 1706, 3), 1); // 5,240,832 bytes
    EXPECT_EQ(ScreenBandCount(1024, 1280, 4), 2); // 5,242,880 bytes
    EXPECT_EQ(ScreenBandCount(4000, 3000, 3), 7);
    EXPECT_EQ(ScreenBandHeight(3000, 7), 429);
    EXPECT_EQ(ScreenBandHeight(1280, 2), 640);
    EXPECT_DOUBLE_EQ(IntPower(2, 8), 256);
    EXPECT_DOUBLE_EQ(IntPower(2, -2), 0.25);
}

TEST(Screen, MasksFromTwoRenders)
{
    // Column 0: the part (same in both renders); column 1: background
    // (blue byte differs); column 2: only green and red differ.
    CScreen white, black;
    white.SetImage(Image24(3, 1, [](int x, int) { return x == 1 ? 0xFFFFFFu : 0x123456u; }));
    black.SetImage(Image24(3, 1, [](int x, int) { return x == 1 ? 0x000000u : x == 2 ? 0xAB0056u : 0x123456u; }));
    const struct {
        int transparency;
        int alpha;
    } cases[] = {{0, 255}, {20, 204}, {50, 127}, {99, 2}};
    for (const auto &c : cases) {
        CScreen s;
        ASSERT_TRUE(s.MakeAlphaMask(white, black, c.transparency));
        EXPECT_EQ(MaskAt(*s.Mask(), 0, 0), c.alpha) << c.transparency;
        EXPECT_EQ(MaskAt(*s.Mask(), 1, 0), 0);
        EXPECT_EQ(MaskAt(*s.Mask(), 2, 0), c.alpha);
    }
    // A weight picture decides the opacity where its mask is set.
    CScreen weight;
    weight.SetImage(Image24(3, 1, [](int, int) { return 200u; }));
    weight.SetMask(Mask8(3, 1, [](int x, int) { return x == 2 ? 255 : 0; }));
    CScreen s;
    ASSERT_TRUE(s.MakeMergedMask(white, black, 50, &weight));
    EXPECT_EQ(MaskAt(*s.Mask(), 0, 0), 255);
    EXPECT_EQ(MaskAt(*s.Mask(), 2, 0), 100);
}

TEST(Screen, BlendFormula)
{
    CScreen s;
    const int masks[] = {0, 1, 128, 255};
    s.SetImage(Image24(4, 1, [](int, int) { return 0x00C864u; })); // r 0, g 200, b 100
    s.SetMask(Mask8(4, 1, [&](int x, int) { return masks[x]; }));
    auto bg = Image24(4, 1, [](int, int) { return 0x3250FAu; }); // r 50, g 80, b 250
    auto over = s.BlendWithMask(bg.get());
    auto overWhite = s.BlendWithMask(nullptr);
    ASSERT_TRUE(over && overWhite);
    for (int x = 0; x < 4; ++x) {
        int m = masks[x];
        auto blend = [m](int i, int b) { return (i * m + b * (256 - m)) >> 8; };
        auto white = [m](int i) { return (m * (i - 255) + 65280) >> 8; };
        uint32_t want = uint32_t(blend(100, 250) | (blend(200, 80) << 8) | (blend(0, 50) << 16));
        uint32_t wantWhite = uint32_t(white(100) | (white(200) << 8) | (white(0) << 16));
        EXPECT_EQ(PixelAt(*over, x, 0), want) << m;
        EXPECT_EQ(PixelAt(*overWhite, x, 0), wantWhite) << m;
    }
    EXPECT_EQ(PixelAt(*overWhite, 0, 0), 0xFFFFFFu);                 // mask 0: white
    EXPECT_EQ((PixelAt(*overWhite, 3, 0) >> 16) & 0xFF, 0u);         // mask 255, image 0: 0
    EXPECT_EQ(PixelAt(*over, 3, 0) & 0xFF, (100u * 255 + 250) >> 8); // 1/256 of the background stays

    // Magnification 1 over a background of the same size is the plain blend.
    auto zoomed1 = s.BlendWithMaskZoomed(bg.get(), 1);
    ASSERT_TRUE(zoomed1);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(PixelAt(*zoomed1, x, 0), PixelAt(*over, x, 0));
    // Twice over a background wider and lower than the magnified picture.
    auto bigBg = Image24(10, 1, [](int x, int) { return uint32_t(x); });
    auto zoomed2 = s.BlendWithMaskZoomed(bigBg.get(), 2);
    ASSERT_TRUE(zoomed2);
    for (int x = 0; x < 8; ++x) {
        int m = masks[x / 2];
        int b = (100 * m + x * (256 - m)) >> 8;
        EXPECT_EQ(PixelAt(*zoomed2, x, 0) & 0xFF, uint32_t(b)) << x;
    }
    EXPECT_EQ(PixelAt(*zoomed2, 8, 0), 8u);
    EXPECT_EQ(PixelAt(*zoomed2, 9, 0), 9u);
    auto zoomedWhite = s.BlendWithMaskZoomed(nullptr, 3);
    DibLayout l;
    ASSERT_TRUE(zoomedWhite && GetDibLayout(zoomedWhite->Block(), l));
    EXPECT_EQ(l.width, 12);
    EXPECT_EQ(l.height, 3);
    EXPECT_EQ(PixelAt(*zoomedWhite, 11, 2), PixelAt(*overWhite, 3, 0));
    // Shifted by one device pixel: each pixel takes the picture's pixel one
    // device pixel on, over its own background.
    auto shifted = s.BlendWithMaskZoomed(bigBg.get(), 2, 1, 0);
    ASSERT_TRUE(shifted);
    for (int x = 0; x < 7; ++x) {
        int m = masks[(x + 1) / 2];
        EXPECT_EQ(PixelAt(*shifted, x, 0) & 0xFF, uint32_t((100 * m + x * (256 - m)) >> 8)) << x;
    }
    EXPECT_EQ(PixelAt(*shifted, 7, 0), 7u); // past the picture: the background
    EXPECT_FALSE(s.BlendWithMaskZoomed(bigBg.get(), 2, 2, 0));
}

TEST(Screen, ErodeMask)
{
    CScreen s;
    s.SetMask(Mask8(4, 4, [](int, int) { return 255; }));
    EXPECT_FALSE(s.ErodeMask(0, 1));
    EXPECT_EQ(MaskAt(*s.Mask(), 0, 0), 255);
    // Full resolution (4 < 1000): one erosion and one averaging pass.
    ASSERT_TRUE(s.ErodeMask(1, 1));
    const int want[4][4] = {{31, 63, 63, 31}, {63, 95, 95, 63}, {63, 95, 95, 63}, {31, 63, 63, 31}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(MaskAt(*s.Mask(), x, y), want[y][x]) << x << "," << y;

    // Keeping the edges is the 50-pass erosion; without, the outer fifth
    // counts as opaque and an opaque picture stays opaque at its border.
    auto disc = [](int x, int y) { return (x - 30) * (x - 30) + (y - 20) * (y - 20) < 300 ? 255 : 0; };
    CScreen a, b, c;
    a.SetMask(Mask8(60, 40, disc));
    b.SetMask(Mask8(60, 40, disc));
    c.SetMask(Mask8(60, 40, [](int, int) { return 255; }));
    ASSERT_TRUE(a.ErodeMask(10, 50));
    ASSERT_TRUE(b.ErodeMaskWithMargin(10, true));
    EXPECT_EQ(std::memcmp(a.Mask()->GetData(), b.Mask()->GetData(), a.Mask()->GetSize()), 0);
    ASSERT_TRUE(c.ErodeMaskWithMargin(1, false));
    EXPECT_EQ(MaskAt(*c.Mask(), 0, 0), 255);
    EXPECT_EQ(MaskAt(*c.Mask(), 30, 20), 255);

    // A mask far larger than 1000 / amount is worked on subsampled: the
    // result is still zero outside and softened at the edge.
    CScreen big;
    big.SetMask(Mask8(900, 30, [](int x, int) { return x >= 300 && x < 600 ? 255 : 0; }));
    ASSERT_TRUE(big.ErodeMask(5, 1)); // 200 samples per side at most
    EXPECT_EQ(MaskAt(*big.Mask(), 100, 15), 0);
    EXPECT_LT(MaskAt(*big.Mask(), 300, 15), 255);
    EXPECT_GT(MaskAt(*big.Mask(), 450, 15), 0);
}

TEST(Screen, ErodeLeavesNothingOnlyWhenTheErosionClearsEveryMask)
{
    struct Case {
        int w, h, amount, passes;
        bool margins, nothing;
    } cases[] = {
        {1200, 400, 1000, 50, false, true}, // one sample a side
        {1200, 400, 8192, 1, false, true},
        {5, 2, 1, 50, false, true},          // two samples down
        {2, 300, 4, 50, false, true},
        {3, 3, 1, 1, false, false},
        {900, 30, 5, 1, false, false},
        {1200, 400, 1000, 50, true, false}, // the outer fifth stays opaque
        {1200, 400, 0, 50, false, false},   // no erosion
        {1200, 400, 1000, 0, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CScreen::ErodeLeavesNothing(c.w, c.h, c.amount, c.passes, c.margins), c.nothing)
            << c.w << "x" << c.h << " amount " << c.amount;
        if (c.amount < 1 || c.passes < 1)
            continue;
        // An opaque mask is the hardest to clear.
        CScreen s;
        s.SetMask(Mask8(c.w, c.h, [](int, int) { return 255; }));
        ASSERT_TRUE(c.margins ? s.ErodeMaskWithMargin(c.amount, false) : s.ErodeMask(c.amount, c.passes));
        bool clear = true;
        for (int y = 0; y < c.h && clear; ++y)
            for (int x = 0; x < c.w && clear; ++x)
                clear = MaskAt(*s.Mask(), x, y) == 0;
        EXPECT_EQ(clear, c.nothing) << c.w << "x" << c.h << " amount " << c.amount;
    }
}

TEST(Screen, ASoftenedShadowKeepsThinShapesAndSoftensWideOnesAsTheErosion)
{
    // Wide shapes, at full resolution and subsampled: as the erosion makes
    // them, within a few levels, while the erosion keeps their core whole.
    // Under a blur that fades the core itself the shadow never shows fainter
    // than the erosion leaves it.
    struct Wide {
        int w, h, amount;
        bool fadedCore;
    } wides[] = {{300, 200, 5, false}, {900, 600, 5, false}, {400, 400, 2, false}, {600, 600, 20, true}};
    for (const Wide &c : wides) {
        SCOPED_TRACE(c.w);
        auto blob = [&](int x, int y) {
            return std::hypot(x - c.w / 2.0, (y - c.h / 2.0) * c.w / c.h) < c.w * 0.4 ? 255 : 0;
        };
        CScreen eroded, shadow;
        eroded.SetMask(Mask8(c.w, c.h, blob));
        shadow.SetMask(Mask8(c.w, c.h, blob));
        ASSERT_TRUE(eroded.ErodeMask(c.amount, 50));
        ASSERT_TRUE(shadow.SoftenShadowMask(c.amount, 50));
        int worst = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int d = MaskAt(*shadow.Mask(), x, y) - MaskAt(*eroded.Mask(), x, y);
                worst = std::max(worst, c.fadedCore ? -d : std::abs(d));
            }
        EXPECT_LE(worst, 3);
    }
    // Thin shapes the erosion clears whole: a rectangle's outline two
    // pixels wide and a six-armed star of 3-pixel strokes. Their shadows
    // keep their strokes, softened beside them no farther than the blur
    // reaches, in the shape's colour.
    auto outline = [](int x, int y) {
        const bool in = x >= 20 && x < 380 && y >= 20 && y < 280;
        const bool core = x >= 22 && x < 378 && y >= 22 && y < 278;
        return in && !core ? 255 : 0;
    };
    auto star = [](int x, int y) {
        const double dx = x - 200, dy = y - 150, r = std::hypot(dx, dy);
        if (r > 140)
            return 0;
        for (int k = 0; k < 6; ++k) {
            const double a = k * M_PI / 3;
            if (std::abs(dx * std::sin(a) - dy * std::cos(a)) < 1.5 && dx * std::cos(a) + dy * std::sin(a) >= 0)
                return 255;
        }
        return 0;
    };
    for (const std::function<int(int, int)> &shape : {std::function<int(int, int)>(outline), std::function<int(int, int)>(star)}) {
        CScreen eroded, shadow;
        eroded.SetMask(Mask8(400, 300, shape));
        shadow.SetMask(Mask8(400, 300, shape));
        shadow.SetImage(Image24(400, 300, [&](int x, int y) { return shape(x, y) ? 0x406080u : 0u; }));
        ASSERT_TRUE(eroded.ErodeMask(5, 50));
        ASSERT_TRUE(shadow.SoftenShadowMask(5, 50));
        // A sample of the softening is 400 / (1000 / 5) + 1 = 3 pixels
        // here: the blur reaches five of them beyond the sample that holds
        // the shape's edge.
        std::vector<uint8_t> in(400 * 300), near(400 * 300, 0);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                in[size_t(y) * 400 + x] = shape(x, y) != 0;
        constexpr int kReach = 18;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (in[size_t(y) * 400 + x])
                    for (int dy = -kReach; dy <= kReach; ++dy)
                        for (int dx = -kReach; dx <= kReach; ++dx)
                            if (x + dx >= 0 && y + dy >= 0 && x + dx < 400 && y + dy < 300)
                                near[size_t(y + dy) * 400 + x + dx] = 1;
        int covered = 0, strong = 0, erodedLeft = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const int v = MaskAt(*shadow.Mask(), x, y);
                erodedLeft += MaskAt(*eroded.Mask(), x, y) > 0;
                if (v > 0) {
                    EXPECT_EQ(PixelAt(*shadow.Image(), x, y), 0x406080u) << x << "," << y;
                }
                if (!in[size_t(y) * 400 + x]) {
                    if (!near[size_t(y) * 400 + x]) {
                        EXPECT_EQ(v, 0) << x << "," << y;
                    }
                    continue;
                }
                ++covered;
                strong += v >= 128;
            }
        EXPECT_EQ(erodedLeft, 0) << "the erosion alone leaves nothing";
        EXPECT_GT(strong, covered * 3 / 4);
    }
}

TEST(Screen, AShadowsSofteningIsSmoothAndGrowsWithTheBlur)
{
    // A filled five-pointed star with long thin arms, softened at every
    // step of the shadow's blur: no sharp step between neighbouring bytes
    // anywhere (the erosion's own edge climbs a few dozen levels at most),
    // and every arm's tip still shows.
    constexpr int kSide = 600;
    std::vector<std::pair<double, double>> corners;
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 95.0 : 250.0;
        corners.push_back({300 + r * std::cos(a), 300 + r * std::sin(a)});
    }
    auto star = [&](int px, int py) {
        const double x = px + 0.5, y = py + 0.5;
        bool in = false;
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const auto [xi, yi] = corners[i];
            const auto [xj, yj] = corners[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in ? 255 : 0;
    };
    for (int amount : {1, 4, 8, 12, 20, 40}) {
        SCOPED_TRACE(amount);
        CScreen shadow;
        shadow.SetMask(Mask8(kSide, kSide, star));
        ASSERT_TRUE(shadow.SoftenShadowMask(amount, 50));
        int steepest = 0;
        for (int y = 1; y < kSide; ++y)
            for (int x = 1; x < kSide; ++x) {
                const int v = MaskAt(*shadow.Mask(), x, y);
                steepest = std::max({steepest, std::abs(v - MaskAt(*shadow.Mask(), x - 1, y)),
                                     std::abs(v - MaskAt(*shadow.Mask(), x, y - 1))});
            }
        EXPECT_LT(steepest, 64);
        for (int k = 0; k < 10; k += 2) {
            // 30 pixels in from the tip.
            const auto [tx, ty] = corners[size_t(k)];
            const double d = std::hypot(tx - 300, ty - 300);
            const int x = int(tx + (300 - tx) * 30 / d), y = int(ty + (300 - ty) * 30 / d);
            EXPECT_GT(MaskAt(*shadow.Mask(), x, y), 32) << "tip " << k / 2;
        }
    }
    // An outline's shadow softens more the stronger the blur: more bytes
    // beside the line take part of its opacity.
    auto outline = [](int x, int y) {
        const bool in = x >= 100 && x < 500 && y >= 100 && y < 500;
        const bool core = x >= 102 && x < 498 && y >= 102 && y < 498;
        return in && !core ? 255 : 0;
    };
    int previous = 0;
    for (int amount : {1, 4, 10}) {
        SCOPED_TRACE(amount);
        CScreen shadow;
        shadow.SetMask(Mask8(kSide, kSide, outline));
        ASSERT_TRUE(shadow.SoftenShadowMask(amount, 50));
        int soft = 0;
        for (int x = 0; x < kSide; ++x) {
            const int v = MaskAt(*shadow.Mask(), x, 300);
            soft += v > 0 && v < 250;
        }
        EXPECT_GT(soft, previous + 4);
        previous = soft;
    }
}

TEST(Screen, AShadowFallsOffFromItsBodyWithoutSpotsOrRings)
{
    // Filled shapes as a shadow renders them: the shape's own area with
    // room around it for the blur, softened at every step of the blur, at
    // full and at part opacity. Along every ray out of the shape's centre the
    // shadow only fades: a sharp corner leaves no dark spot apart from the
    // body, a star's tips stay joined to it, and no ring shows around the
    // whole. Nor does any byte step sharply from its neighbour.
    struct Shape {
        const char *name;
        int w, h;      // the shape's area
        double cx, cy; // its centre, in that area
        std::function<bool(double, double)> in;
    };
    std::vector<std::pair<double, double>> star;
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 95.0 : 250.0;
        star.push_back({250 + r * std::cos(a), 250 + r * std::sin(a)});
    }
    const Shape shapes[] = {
        // A chord: the upper half of an ellipse, sharp where it meets its
        // straight side.
        {"chord", 500, 250, 250, 250 - 4 * 250 / (3 * M_PI),
         [](double x, double y) {
             const double u = (x - 250) / 250, v = (y - 250) / 250;
             return y <= 250 && u * u + v * v <= 1;
         }},
        {"disc", 400, 400, 200, 200, [](double x, double y) { return std::hypot(x - 200, y - 200) <= 200; }},
        {"rectangle", 500, 300, 250, 150, [](double, double) { return true; }},
        {"star", 500, 500, 250, 250,
         [&](double x, double y) {
             bool in = false;
             for (size_t i = 0, j = star.size() - 1; i < star.size(); j = i++) {
                 const auto [xi, yi] = star[i];
                 const auto [xj, yj] = star[j];
                 if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                     in = !in;
             }
             return in;
         }},
    };
    for (const Shape &shape : shapes)
        for (int level : {255, 153})
            for (int amount : {1, 4, 8, 12, 16, 20, 40}) {
                SCOPED_TRACE(std::string(shape.name) + " level " + std::to_string(level) + " blur " +
                             std::to_string(amount));
                const int margin = int(std::ceil(6.0 * amount / 1000 * std::max(shape.w, shape.h)));
                const int w = shape.w + 2 * margin, h = shape.h + 2 * margin;
                CScreen shadow;
                shadow.SetMask(Mask8(w, h, [&](int x, int y) {
                    const double sx = x - margin + 0.5, sy = y - margin + 0.5;
                    return sx >= 0 && sy >= 0 && sx < shape.w && sy < shape.h && shape.in(sx, sy) ? level : 0;
                }));
                ASSERT_TRUE(shadow.SoftenShadowMask(amount, 50, shape.w, shape.h));
                const CMemory &mask = *shadow.Mask();
                int steepest = 0;
                for (int y = 1; y < h; ++y)
                    for (int x = 1; x < w; ++x) {
                        const int v = MaskAt(mask, x, y);
                        steepest = std::max(
                            {steepest, std::abs(v - MaskAt(mask, x - 1, y)), std::abs(v - MaskAt(mask, x, y - 1))});
                    }
                EXPECT_LT(steepest, 64);
                // The rise along a ray above the faintest value before it.
                int worstRise = 0;
                double worstAngle = 0, worstAt = 0;
                const double cx = shape.cx + margin, cy = shape.cy + margin;
                for (int k = 0; k < 720; ++k) {
                    const double a = k * M_PI / 360;
                    int faintest = 255;
                    for (double t = 0;; t += 0.5) {
                        // Between the bytes' centres, bilinearly: a ray that runs
                        // nearly along an edge would otherwise step from row to row
                        // across it.
                        const double px = cx + t * std::cos(a) - 0.5, py = cy + t * std::sin(a) - 0.5;
                        const int x = int(std::floor(px)), y = int(std::floor(py));
                        if (x < 0 || y < 0 || x + 1 >= w || y + 1 >= h)
                            break;
                        const double u = px - x, v0 = py - y;
                        const double value =
                            MaskAt(mask, x, y) * (1 - u) * (1 - v0) + MaskAt(mask, x + 1, y) * u * (1 - v0) +
                            MaskAt(mask, x, y + 1) * (1 - u) * v0 + MaskAt(mask, x + 1, y + 1) * u * v0;
                        const int v = int(std::lround(value));
                        if (v - faintest > worstRise) {
                            worstRise = v - faintest;
                            worstAngle = a;
                            worstAt = t;
                        }
                        faintest = std::min(faintest, v);
                    }
                }
                EXPECT_LE(worstRise, 6) << "along the ray at " << worstAngle << " rad, " << worstAt << " out";
                if (std::string(shape.name) == "star")
                    for (int k = 0; k < 10; k += 2) {
                        // 30 pixels in from the tip, the shadow still shows.
                        const auto [tx, ty] = star[size_t(k)];
                        const double d = std::hypot(tx - 250, ty - 250);
                        const int x = margin + int(tx + (250 - tx) * 30 / d),
                                  y = margin + int(ty + (250 - ty) * 30 / d);
                        EXPECT_GT(MaskAt(mask, x, y), level / 8) << "tip " << k / 2;
                    }
            }
}

TEST(Screen, MergeMaskRectRadiusByLevel)
{
    // One set byte in a 13-wide row: its blurred value is 255 over the sum
    // of the step weights that reach it.
    auto run = [](bool printing, int level) {
        CScreen s;
        s.SetMask(Mask8(13, 1, [](int x, int) { return x == 6 ? 255 : 0; }));
        EXPECT_TRUE(s.MergeMaskRect(printing, level, IntRect{0, 0, 13, 1}));
        return int(MaskAt(*s.Mask(), 6, 0));
    };
    // Radius 2: weights 1 for m <= 2, then e^-1 .. e^-4.
    double sum2 = 1 + 2 * (2 + std::exp(-1.0) + std::exp(-2.0) + std::exp(-3.0) + std::exp(-4.0));
    EXPECT_EQ(run(false, 0), int(255 / sum2));
    // Printing: radius 3, weights 1 up to m = 4, e^-1 at 5, e^-2 at 6.
    double sum3 = 1 + 2 * (4 + std::exp(-1.0) + std::exp(-2.0));
    EXPECT_EQ(run(true, 0), int(255 / sum3));
    // Every level the callers pass is accepted, out-of-range ones clamp.
    for (int level : {9, 10, 11, -1})
        EXPECT_GT(run(false, level), 0) << level;

    CScreen s;
    s.SetMask(Mask8(5, 5, [](int, int) { return 0; }));
    EXPECT_TRUE(s.MergeMaskRect(false, 3, IntRect{2, 2, 2, 4})); // empty: nothing to do
    // A rectangle reaching out of the mask touches only the mask's part.
    s.SetMask(Mask8(5, 5, [](int x, int y) { return x == 0 && y == 0 ? 255 : 0; }));
    EXPECT_TRUE(s.MergeMaskRect(false, 0, IntRect{-3, -3, 2, 2}));
    EXPECT_GT(MaskAt(*s.Mask(), 1, 1), 0);
    EXPECT_EQ(MaskAt(*s.Mask(), 4, 4), 0);
}

TEST(Screen, MaskBoundsAndPaste)
{
    auto one = Mask8(6, 4, [](int x, int y) { return x == 4 && y == 1 ? 9 : 0; });
    EXPECT_EQ(GetMaskBoundRect(one->Block()), (IntRect{4, 1, 5, 2}));
    auto none = Mask8(6, 4, [](int, int) { return 0; });
    EXPECT_EQ(GetMaskBoundRect(none->Block()), (IntRect{0, 0, 6, 4}));
    auto img = Image24(2, 2, [](int, int) { return 0u; });
    EXPECT_TRUE(GetMaskBoundRect(img->Block()).IsRectEmpty());

    auto piece = Mask8(3, 3, [](int x, int y) { return 10 * (y * 3 + x) + 1; });
    PasteMaskRect(IntRect{-1, 2, 5, 9}, piece->Block(), none->Block());
    EXPECT_EQ(MaskAt(*none, 0, 2), 11); // piece (1, 0)
    EXPECT_EQ(MaskAt(*none, 1, 3), 51); // piece (2, 1)
    EXPECT_EQ(MaskAt(*none, 2, 3), 0);  // past the piece
    EXPECT_EQ(MaskAt(*none, 0, 1), 0);
}

#include "platform/DcRaster.h"

TEST(Screen, DeviceCaptureAndDrawing)
{
    // A device whose pixel (x, y) is (x, y, 7) as red, green, blue.
    const int W = 1024, H = 1707; // 5,243,904 bytes at 3 per pixel: two bands
    RasterDc dev(W, H);
    QImage &img = dev.Image();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 7));
    EXPECT_EQ(ScreenBandCount(W, H, (dev.GetDeviceCaps(BITSPIXEL) + 7) / 8), 2);

    // Logical units twice the device pixels, origin moved.
    dev.SetMapMode(MM_ANISOTROPIC);
    dev.SetWindowExt(2, 2);
    dev.SetViewportExt(1, 1);
    dev.SetWindowOrg(-10, 0);
    CScreen s;
    ASSERT_TRUE(s.CaptureFromDC(dev, IntRect{0, 0, 2 * W - 20, 2 * H}));
    DibLayout l;
    ASSERT_TRUE(GetDibLayout(s.Image()->Block(), l));
    EXPECT_EQ(l.width, W - 10);
    EXPECT_EQ(l.height, H);
    for (int y : {0, 1, 852, 853, 854, 855, H - 1})
        for (int x : {0, 5, W - 11})
            EXPECT_EQ(PixelAt(*s.Image(), x, y), uint32_t(((x + 5) & 0xFF) << 16 | (y & 0xFF) << 8 | 7))
                << x << "," << y;
    EXPECT_EQ(dev.GetMapMode(), MM_ANISOTROPIC); // the device is left as it was

    // Drawing is one to one in device pixels at the logical point.
    CScreen small;
    small.SetImage(Image24(3, 2, [](int x, int y) { return uint32_t(0x100000 * (x + 1) + y); }));
    RasterDc target(20, 20);
    target.SetMapMode(MM_ANISOTROPIC);
    target.SetWindowExt(2, 2);
    target.SetViewportExt(1, 1);
    EXPECT_EQ(small.DrawToDevice(target, 8, 10, 3, 2), 2);
    target.End();
    EXPECT_EQ(target.Image().pixel(4, 5), qRgb(0x10, 0, 0));
    EXPECT_EQ(target.Image().pixel(6, 6), qRgb(0x30, 0, 1));
    EXPECT_EQ(target.Image().pixel(7, 5), qRgb(255, 255, 255));

    // A destination one pixel narrower than the picture draws it unscaled.
    RasterDc stretched(20, 20);
    EXPECT_EQ(small.StretchDraw(stretched, 2, 4, 3, 2), 2);
    stretched.End();
    EXPECT_EQ(stretched.Image().pixel(2, 0), qRgb(0x30, 0, 0));
    EXPECT_EQ(stretched.Image().pixel(0, 3), qRgb(0x10, 0, 1));
    CScreen none;
    EXPECT_EQ(none.StretchDraw(stretched, 2, 2, 2, 2), 0);

    // Read back through a memory device context.
    CScreen back;
    ASSERT_TRUE(back.CreateFromBitmap(24, target));
    EXPECT_EQ(PixelAt(*back.Image(), 6, 6), 0x300001u);
    ASSERT_TRUE(back.CreateFromBitmap(1, target));
    DibLayout bl;
    ASSERT_TRUE(GetDibLayout(back.Image()->Block(), bl));
    EXPECT_EQ(bl.bitCount, 1);
    EXPECT_EQ(bl.colors, 2u);
}
