#include "DibFixtures.h"
#include "image/DibAdjust.h"
#include "image/DibMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace fixtures;

namespace {

int MaskAt(const MemBlock &m, int x, int y)
{
    DibLayout l;
    EXPECT_TRUE(GetDibLayout(m, l));
    return l.row(m.data(), y)[x];
}

MemBlock Info(uint32_t kind, const QByteArray &data)
{
    QByteArray b;
    Le32(b, kind);
    b += data;
    return MemBlock::FromBytes(b.data(), size_t(b.size()));
}

} // namespace

TEST(FadeMask, Shapes)
{
    FADEMASKPARAM p;
    p.kind = 2;
    p.centred = 9;
    MemBlock m = CreateFadeMaskBits(p, 41, 21);
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(MaskAt(m, 20, 10), 255);
    EXPECT_EQ(MaskAt(m, 0, 0), 0); // the ellipse passes through the corners
    EXPECT_EQ(MaskAt(m, 40, 20), 0);
    EXPECT_GT(MaskAt(m, 10, 10), 0);
    p.flags = 1;
    MemBlock inv = CreateFadeMaskBits(p, 41, 21);
    for (int y = 0; y < 21; y += 5)
        for (int x = 0; x < 41; x += 5)
            EXPECT_EQ(MaskAt(inv, x, y), 255 - MaskAt(m, x, y));

    // Linear from the top, half of it opaque: the top half is 255 and the
    // bottom half ramps down to the bottom edge.
    FADEMASKPARAM lin;
    lin.kind = 1;
    lin.direction = 1;
    lin.start = 50;
    MemBlock l = CreateFadeMaskBits(lin, 8, 100);
    EXPECT_EQ(MaskAt(l, 3, 0), 255);
    EXPECT_EQ(MaskAt(l, 3, 49), 255);
    EXPECT_EQ(MaskAt(l, 3, 75), int(255 * (100 - 75.0) / 50));
    EXPECT_EQ(MaskAt(l, 3, 99), int(255 * 1.0 / 50));
    // From the left with no opaque part: opaque at the left edge, fading
    // to the right one.
    lin.direction = 7;
    lin.start = 0;
    MemBlock left = CreateFadeMaskBits(lin, 100, 4);
    EXPECT_EQ(MaskAt(left, 0, 2), 255);
    EXPECT_EQ(MaskAt(left, 50, 2), 127);
    EXPECT_EQ(MaskAt(left, 99, 2), 2);
    // Mirrored about the middle: opaque band in the middle, both ends fade.
    lin.centred = 9;
    MemBlock mid = CreateFadeMaskBits(lin, 100, 4);
    EXPECT_EQ(MaskAt(mid, 50, 0), 255);
    EXPECT_EQ(MaskAt(mid, 0, 0), 0);
    EXPECT_EQ(MaskAt(mid, 25, 0), 127);
    EXPECT_EQ(MaskAt(mid, 75, 0), 127);
    // From the top-left corner: opaque there, transparent at the far corner.
    lin.centred = 8;
    lin.direction = 0;
    MemBlock corner = CreateFadeMaskBits(lin, 30, 30);
    EXPECT_EQ(MaskAt(corner, 0, 0), 255);
    EXPECT_LT(MaskAt(corner, 29, 29), 10);
    EXPECT_EQ(MaskAt(corner, 29, 0), MaskAt(corner, 0, 29));

    // Rectangular, centred, with a transparent rim of 20 percent.
    FADEMASKPARAM rect;
    rect.kind = 3;
    rect.centred = 9;
    rect.transparent = 20;
    MemBlock r = CreateFadeMaskBits(rect, 100, 50);
    EXPECT_EQ(MaskAt(r, 50, 25), 255);
    EXPECT_EQ(MaskAt(r, 3, 25), 0);
    EXPECT_EQ(MaskAt(r, 50, 2), 0);
    EXPECT_EQ(MaskAt(r, 30, 25), MaskAt(r, 50, 15)); // same fraction of the way out
}

// The mask stretched over a picture has twice the pixels a side of the
// picture's longer side, 16 to 512; stretched onto the picture it shows what
// the full-size mask showed.
TEST(FadeMask, SizedToThePictureItIsStretchedOver)
{
    auto side = [](const MemBlock &m) {
        DibLayout l;
        return GetDibLayout(m, l) && l.width == l.height ? l.width : -1;
    };
    FADEMASKPARAM p;
    EXPECT_EQ(side(CreateFadeMaskFor(p, 30, 20)), 60);
    EXPECT_EQ(side(CreateFadeMaskFor(p, 3, 1)), 16);
    EXPECT_EQ(side(CreateFadeMaskFor(p, 0, 0)), 16);
    EXPECT_EQ(side(CreateFadeMaskFor(p, 40, 300)), 512);
    EXPECT_EQ(side(CreateFadeMaskFor(p, INT_MIN, INT_MAX)), 512);

    for (int kind : {1, 2, 3})
        for (int direction : {0, 1, 4}) {
            p.kind = kind;
            p.direction = direction;
            p.start = 20;
            const int w = 45, h = 30;
            const MemBlock small = ResampleDibBits(CreateFadeMaskFor(p, w, h), w, h);
            const MemBlock full = ResampleDibBits(CreateFadeMaskBits(p, 512, 512), w, h);
            ASSERT_FALSE(small.isNull());
            ASSERT_FALSE(full.isNull());
            int worst = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    worst = std::max(worst, std::abs(MaskAt(small, x, y) - MaskAt(full, x, y)));
            EXPECT_LE(worst, 12) << kind << " " << direction;
        }
}

TEST(TransparencyMask, KindsAndKeys)
{
    MemBlock rgb = MakeDib(3, 2, 24, {}, [](int x, int y) { return x == 1 && y == 0 ? 0x00FF00u : 0x123456u; });
    MemBlock pal8 = MakeDib(3, 2, 8, {0, 0xFF, 0xFF00}, [](int x, int y) { return uint32_t((x + y) % 3); });
    MemBlock pal4 = MakeDib(3, 2, 4, {}, [](int x, int y) { return uint32_t(x == 2 ? 5 : y); });

    DIBMASK out;
    CreateTransparencyMask(out, rgb, Info(0, QByteArray("\x00\xFF\x00\x00", 4)), -1); // key green
    ASSERT_FALSE(out.IsEmpty());
    EXPECT_EQ(out.size, 40u + 1024u + 8u);
    EXPECT_EQ(MaskAt(out.hBits, 1, 0), 0);
    EXPECT_EQ(MaskAt(out.hBits, 0, 0), 255);

    CreateTransparencyMask(out, pal8, Info(1, QByteArray("\x02\0\0\0", 4)), -1);
    ASSERT_FALSE(out.IsEmpty());
    EXPECT_EQ(MaskAt(out.hBits, 2, 0), 0);
    EXPECT_EQ(MaskAt(out.hBits, 1, 1), 0);
    EXPECT_EQ(MaskAt(out.hBits, 0, 0), 255);
    // A key index on a 24-bit picture gives no mask.
    CreateTransparencyMask(out, rgb, Info(1, QByteArray("\x02\0\0\0", 4)), -1);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(out.size, 0u);

    // One opacity per index; indices past the block stay opaque.
    CreateTransparencyMask(out, pal8, Info(2, QByteArray("\x10\x20", 2)), -1);
    ASSERT_FALSE(out.IsEmpty());
    EXPECT_EQ(MaskAt(out.hBits, 0, 0), 0x10);
    EXPECT_EQ(MaskAt(out.hBits, 1, 0), 0x20);
    EXPECT_EQ(MaskAt(out.hBits, 2, 0), 255);

    // Alpha bytes, bottom row first.
    CreateTransparencyMask(out, rgb, Info(3, QByteArray("\x01\x02\x03\x04\x05\x06", 6)), -1);
    ASSERT_FALSE(out.IsEmpty());
    EXPECT_EQ(MaskAt(out.hBits, 0, 1), 1);
    EXPECT_EQ(MaskAt(out.hBits, 2, 0), 6);
    CreateTransparencyMask(out, rgb, Info(3, QByteArray("\x01\x02", 2)), -1); // too short
    EXPECT_TRUE(out.IsEmpty());
    CreateTransparencyMask(out, rgb, Info(9, QByteArray(8, '\0')), -1);
    EXPECT_TRUE(out.IsEmpty());

    // A GIF key index: pixels of index 5 of a 4-bit picture; 16 is no index.
    CreateTransparencyMask(out, pal4, MemBlock(), 5);
    ASSERT_FALSE(out.IsEmpty());
    EXPECT_EQ(MaskAt(out.hBits, 2, 0), 0);
    EXPECT_EQ(MaskAt(out.hBits, 1, 0), 255);
    CreateTransparencyMask(out, pal4, MemBlock(), 16);
    EXPECT_TRUE(out.IsEmpty());
    CreateTransparencyMask(out, rgb, MemBlock(), -1);
    EXPECT_TRUE(out.IsEmpty());
}
