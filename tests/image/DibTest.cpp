#include "DibFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fixtures;

namespace {

// 3 x 2, 24-bit, every pixel distinct: blue = 16x + y + 1.
MemBlock Sample()
{
    return MakeDib(3, 2, 24, {}, [](int x, int y) { return uint32_t(16 * x + y + 1); });
}

// Pixel (x, y from the top) of a 24-bit block, as 0xRRGGBB.
uint32_t At(const MemBlock &b, int x, int y)
{
    DibLayout l;
    EXPECT_TRUE(GetDibLayout(b, l));
    const uint8_t *p = l.row(b.data(), y) + 3 * x;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// A 40 x 40 picture's quadrants: top-left red, top-right green, bottom-left
// blue, bottom-right yellow.
uint32_t Quadrants(int x, int y)
{
    bool right = x >= 20, bottom = y >= 20;
    return bottom ? (right ? 0xFFFF00u : 0x0000FFu) : (right ? 0x00FF00u : 0xFF0000u);
}

IntSize SizeOf(const MemBlock &b)
{
    DibLayout l;
    if (!GetDibLayout(b, l))
        return {};
    return {l.width, l.height};
}

} // namespace

TEST(Dib, AttachChecksTheBlock)
{
    CDIB dib;
    MemBlock bits = Sample();
    PutLE32(bits.data() + 20, 0); // biSizeImage 0
    ASSERT_EQ(dib.Attach(bits), IMG_OK);
    EXPECT_TRUE(bits.isNull());
    EXPECT_EQ(GetLE32(dib.GetBits().data() + 20), 24u); // 9-byte rows padded to 12
    EXPECT_EQ(dib.GetSize(), 40u + 24u);
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.GetBitCount(), 24);

    MemBlock rle = Sample();
    PutLE32(rle.data() + 16, BI_RLE8);
    EXPECT_EQ(dib.Attach(rle), IMG_DAMAGED);
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_FALSE(rle.isNull()); // still the caller's

    MemBlock full = Sample();
    MemBlock shortBlock = MemBlock::FromBytes(full.data(), full.size() - 1);
    EXPECT_EQ(dib.Attach(shortBlock), IMG_DAMAGED);
    EXPECT_FALSE(shortBlock.isNull());

    // A mask must be an 8-bit picture; a sound one goes with the bits.
    DIBMASK bad;
    bad.hBits = Sample();
    EXPECT_EQ(dib.Attach(full, &bad), IMG_DAMAGED);
    DIBMASK mask;
    mask.hBits = CreateGrayMaskBits(3, 2, true);
    ASSERT_EQ(dib.Attach(full, &mask), IMG_OK);
    EXPECT_EQ(dib.GetMask().size, 40u + 1024u + 8u);
    EXPECT_EQ(dib.GetMask().width, 3);
    EXPECT_TRUE(mask.IsEmpty());
}

TEST(Dib, CopyCloneDetach)
{
    CDIB dib;
    MemBlock bits = Sample();
    DIBMASK mask;
    mask.hBits = CreateGrayMaskBits(3, 2, true);
    ASSERT_EQ(dib.Attach(bits, &mask), IMG_OK);
    dib.m_useCount = 3;
    dib.m_maskDrawnByCaller = 1;

    CDIB copy;
    copy.m_useCount = 1;
    ASSERT_TRUE(copy.Copy(dib));
    EXPECT_EQ(copy.m_useCount, 1);
    EXPECT_EQ(copy.m_maskDrawnByCaller, 1u);
    EXPECT_NE(copy.GetBits().data(), dib.GetBits().data());
    EXPECT_EQ(Rgb(copy, 2, 1), Rgb(dib, 2, 1));
    EXPECT_FALSE(copy.GetMask().IsEmpty());

    auto clone = dib.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->m_useCount, 0);
    EXPECT_EQ(Rgb(*clone, 1, 0), Rgb(dib, 1, 0));
    EXPECT_EQ(clone->GetMask().size, dib.GetMask().size);

    DIBMASK out;
    MemBlock handed = dib.Detach(&out);
    EXPECT_FALSE(handed.isNull());
    EXPECT_FALSE(out.IsEmpty());
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_TRUE(dib.GetMask().IsEmpty());
    EXPECT_EQ(dib.GetWidth(), 0);
}

TEST(Dib, PixelsAndPalette)
{
    const std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x112233, 0x445566};
    CDIB four;
    MemBlock b4 = MakeDib(5, 2, 4, table, [](int x, int y) { return uint32_t((x + y) % 6); });
    ASSERT_EQ(four.Attach(b4), IMG_OK);
    EXPECT_EQ(Rgb(four, 1, 0), 0xFF0000u); // odd x: the low nibble
    EXPECT_EQ(Rgb(four, 4, 1), 0x445566u);
    EXPECT_EQ(Rgb(four, 5, 0), 0u); // outside
    std::vector<COLORREF> pal;
    ASSERT_TRUE(four.CreatePalette(pal));
    EXPECT_EQ(pal.size(), 16u);
    EXPECT_EQ(pal[1], RGB(255, 0, 0));

    CDIB one;
    MemBlock b1 = MakeDib(10, 1, 1, {0x000000, 0xFFFFFF}, [](int x, int) { return uint32_t(x == 9); });
    ASSERT_EQ(one.Attach(b1), IMG_OK);
    EXPECT_EQ(Rgb(one, 9, 0), 0xFFFFFFu);
    EXPECT_EQ(Rgb(one, 8, 0), 0u);

    CDIB rgb;
    MemBlock b24 = Sample();
    ASSERT_EQ(rgb.Attach(b24), IMG_OK);
    EXPECT_FALSE(rgb.CreatePalette(pal));
    EXPECT_TRUE(rgb.ConvertTo24Bit());

    // Conversion keeps the mask.
    DIBMASK mask;
    mask.hBits = CreateGrayMaskBits(5, 2, true);
    MemBlock again = MakeDib(5, 2, 4, table, [](int x, int y) { return uint32_t((x + y) % 6); });
    ASSERT_EQ(four.Attach(again, &mask), IMG_OK);
    ASSERT_TRUE(four.ConvertTo24Bit());
    EXPECT_EQ(four.GetBitCount(), 24);
    EXPECT_EQ(Rgb(four, 4, 1), 0x445566u);
    EXPECT_FALSE(four.GetMask().IsEmpty());
}

TEST(Dib, TurnsAndMirrors)
{
    CDIB dib;
    MemBlock bits = Sample();
    ASSERT_EQ(dib.Attach(bits), IMG_OK);
    const MemBlock &src = dib.GetBits();
    const int W = 3, H = 2;
    auto s = [&](int x, int y) { return At(src, x, y); };
    IntRect rect{0, 0, 30, 10};

    // Nothing to do, or a half turn cancelled by a double flip.
    EXPECT_TRUE(dib.CreateTransformedBits(0, false, 0, rect).isNull());
    EXPECT_TRUE(dib.CreateTransformedBits(3, false, 180, rect).isNull());
    EXPECT_TRUE(dib.CreateTransformedBits(0, false, 360, rect).isNull());

    struct Case {
        int flags;
        double angle;
        int w, h;
        std::function<uint32_t(int, int)> want; // result pixel (x, y from the top)
    };
    const Case cases[] = {
        {0, 180, W, H, [&](int x, int y) { return s(W - 1 - x, H - 1 - y); }},
        {3, 0, W, H, [&](int x, int y) { return s(W - 1 - x, H - 1 - y); }},
        {1, 0, W, H, [&](int x, int y) { return s(W - 1 - x, y); }},
        {2, 0, W, H, [&](int x, int y) { return s(x, H - 1 - y); }},
        {2, -180, W, H, [&](int x, int y) { return s(W - 1 - x, y); }},
        // A quarter turn counter-clockwise: the right column becomes the top row.
        {0, 90, H, W, [&](int x, int y) { return s(W - 1 - y, x); }},
        {0, 450, H, W, [&](int x, int y) { return s(W - 1 - y, x); }},
        {0, 270, H, W, [&](int x, int y) { return s(y, H - 1 - x); }},
        {0, -90, H, W, [&](int x, int y) { return s(y, H - 1 - x); }},
        // Flags act on the picture before it turns, as in free rotation.
        {1, 90, H, W, [&](int x, int y) { return s(y, x); }},
        {2, 90, H, W, [&](int x, int y) { return s(W - 1 - y, H - 1 - x); }},
        {1, 270, H, W, [&](int x, int y) { return s(W - 1 - y, H - 1 - x); }},
    };
    for (const auto &c : cases) {
        IntRect r = rect;
        MemBlock out = dib.CreateTransformedBits(c.flags, false, c.angle, r);
        ASSERT_FALSE(out.isNull()) << c.flags << " " << c.angle;
        ASSERT_EQ(SizeOf(out), (IntSize{c.w, c.h})) << c.flags << " " << c.angle;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(At(out, x, y), c.want(x, y)) << c.flags << " " << c.angle << " at " << x << "," << y;
        if (c.w == H) // the rectangle turns about its centre
            EXPECT_EQ(r, (IntRect{10, -10, 20, 20})) << c.angle;
        else
            EXPECT_EQ(r, rect);
    }
    // The source is never changed.
    EXPECT_EQ(At(dib.GetBits(), 0, 0), 1u);

    // Turns and mirrors of palette pictures move indices at their depth.
    for (int bitCount : {1, 4, 8}) {
        CDIB pal;
        int colours = 1 << std::min(bitCount, 4);
        MemBlock pb = MakeDib(5, 3, bitCount, {}, [&](int x, int y) { return uint32_t((x * 3 + y) % colours); });
        ASSERT_EQ(pal.Attach(pb), IMG_OK);
        IntRect r{0, 0, 5, 3};
        MemBlock turned = pal.CreateTransformedBits(0, false, 90, r);
        MemBlock mirrored = FlipDibBits(pal.GetBits(), 1);
        DibLayout tl, ml, sl;
        ASSERT_TRUE(GetDibLayout(turned, tl) && GetDibLayout(mirrored, ml) && GetDibLayout(pal.GetBits(), sl));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(DibIndexAt(tl.row(turned.data(), y), bitCount, x),
                          DibIndexAt(sl.row(pal.GetBits().data(), x), bitCount, 4 - y));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(DibIndexAt(ml.row(mirrored.data(), y), bitCount, x),
                          DibIndexAt(sl.row(pal.GetBits().data(), y), bitCount, 4 - x));
    }
}

TEST(Dib, MirroredTurnsAreContinuousInTheAngle)
{
    // Quadrants of four colours; a mirrored or flipped picture at a quarter
    // turn must look like it does a degree either side.
    CDIB dib;
    MemBlock bits = MakeDib(40, 40, 24, {}, Quadrants);
    ASSERT_EQ(dib.Attach(bits), IMG_OK);
    auto corners = [&](int flags, double angle) {
        IntRect r{0, 0, 40, 40};
        MemBlock out = dib.CreateTransformedBits(flags, false, angle, r);
        IntSize sz = SizeOf(out);
        std::vector<uint32_t> c;
        for (auto [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}})
            c.push_back(At(out, sz.cx * fx / 4, sz.cy * fy / 4));
        return c;
    };
    for (int flags : {1, 2})
        for (double quarter : {90.0, 270.0})
            for (double off : {-1.0, 1.0})
                EXPECT_EQ(corners(flags, quarter), corners(flags, quarter + off)) << flags << " " << quarter + off;
}

TEST(Dib, FreeRotation)
{
    CDIB dib;
    MemBlock bits = MakeDib(40, 40, 24, {}, Quadrants);
    ASSERT_EQ(dib.Attach(bits), IMG_OK);

    // 30 degrees counter-clockwise: the centre of a quadrant at (dx, dy)
    // from the middle moves to (dx cos a + dy sin a, -dx sin a + dy cos a).
    IntRect r{0, 0, 40, 40};
    MemBlock out = dib.CreateTransformedBits(0, false, 30, r);
    IntSize size = SizeOf(out);
    EXPECT_EQ(size.cx, r.Width());
    EXPECT_EQ(size.cy, r.Height());
    EXPECT_NEAR(size.cx, 40 * (std::cos(M_PI / 6) + std::sin(M_PI / 6)), 2);
    const double a = M_PI / 6;
    const struct {
        double dx, dy;
        uint32_t colour;
    } probes[] = {{-10, -10, 0xFF0000}, {10, -10, 0x00FF00}, {-10, 10, 0x0000FF}, {10, 10, 0xFFFF00}};
    for (const auto &p : probes) {
        int x = int(size.cx / 2.0 + p.dx * std::cos(a) + p.dy * std::sin(a));
        int y = int(size.cy / 2.0 - p.dx * std::sin(a) + p.dy * std::cos(a));
        EXPECT_EQ(At(out, x, y), p.colour) << p.dx << "," << p.dy;
    }
    // Outside the turned picture: the white background (black on request).
    EXPECT_EQ(At(out, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(out, size.cx - 1, size.cy - 1), 0xFFFFFFu);
    IntRect rb{0, 0, 40, 40};
    MemBlock dark = dib.CreateTransformedBits(0, true, 30, rb);
    EXPECT_EQ(At(dark, 0, 0), 0u);
    EXPECT_NEAR(dib.m_rotationRadians, -a, 1e-12);

    // A 100 x 100 picture into a 200 x 100 rectangle is turned as the
    // 100 x 50 picture it looks like there.
    CDIB square;
    MemBlock sq = MakeDib(100, 100, 24, {}, [](int, int) { return 0u; });
    ASSERT_EQ(square.Attach(sq), IMG_OK);
    MemBlock turned = RotateDibBitsAny(square, square.GetBits(), IntRect{0, 0, 200, 100}, 0, false, 45);
    EXPECT_EQ(SizeOf(turned), (IntSize{106, 106}));

    // Palette pictures take the first white entry as background, or index 0.
    CDIB pal;
    MemBlock pb = MakeDib(8, 8, 8, {0x00FF00, 0x123456, 0xFFFFFF}, [](int, int) { return 1u; });
    ASSERT_EQ(pal.Attach(pb), IMG_OK);
    MemBlock pt = RotateDibBitsAny(pal, pal.GetBits(), IntRect{0, 0, 8, 8}, 0, false, 45);
    DibLayout pl;
    ASSERT_TRUE(GetDibLayout(pt, pl));
    EXPECT_EQ(pl.row(pt.data(), 0)[0], 2);
    MemBlock pn = MakeDib(8, 8, 8, {0x00FF00, 0x123456}, [](int, int) { return 1u; });
    ASSERT_EQ(pal.Attach(pn), IMG_OK);
    pt = RotateDibBitsAny(pal, pal.GetBits(), IntRect{0, 0, 8, 8}, 0, false, 45);
    ASSERT_TRUE(GetDibLayout(pt, pl));
    EXPECT_EQ(pl.row(pt.data(), 0)[0], 0);
    EXPECT_EQ(pl.row(pt.data(), pl.height / 2)[pl.width / 2], 1);
}
