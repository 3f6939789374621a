/*
 * Runs the effect pipeline, single filters and picture quality helpers on small in-memory pictures
 * and compares the results with exact pixels or with the same steps done by hand. Pictures come
 * from the builders below, which wrap a packed DIB in a CDIB, and most comparisons go through
 * SamePixels. ApplyImageEffects takes the source as it is and returns a new picture, but it can
 * write changed key colours back into the IMAGEEFFECT record it is given. The noise comes from
 * fixed seeds, so a picture can be built again to prove that the source was left alone.
 */
#include "DibFixtures.h"
#include "image/DibAdjust.h"
#include "image/DibEffects.h"

#include <gtest/gtest.h>

#include <random>

using fixtures::MakeDib;
using fixtures::Rgb;

namespace {

std::unique_ptr<CDIB> Picture24(int w, int h, const std::function<uint32_t(int, int)> &value)
{
    auto dib = std::make_unique<CDIB>();
    MemBlock bits = MakeDib(w, h, 24, {}, value);
    // Attach takes the block over and empties the local handle. EXPECT is used because ASSERT
    // macros need a function returning void.
    EXPECT_EQ(dib->Attach(bits), IMG_OK);
    return dib;
}

// The generator is seeded anew on each call, so equal size and seed give equal pictures.
std::unique_ptr<CDIB> Noise24(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    return Picture24(w, h, [&](int, int) { return uint32_t(rng()) & 0xFFFFFF; });
}

// A 2 x 1 8-bit picture with a two-entry grey table (entries 40 and 200).
std::unique_ptr<CDIB> Picture8()
{
    auto dib = std::make_unique<CDIB>();
    BITMAPINFOHEADER h;
    h.biWidth = 2;
    h.biHeight = 1;
    h.biBitCount = 8;
    // Must be set before the size is computed, since the table counts towards it: 40 header bytes,
    // 2 * 4 table bytes and one row of 2 pixels padded to 4, 52 in total.
    h.biClrUsed = 2;
    MemBlock b = MemBlock::Alloc(size_t(GetPackedDibSize(h)));
    h.Write(b.data());
    uint8_t *t = b.data() + 40;
    t[0] = t[1] = t[2] = 40;
    t[4] = t[5] = t[6] = 200;
    // The pixels follow the two table entries directly: 40 + 2 * 4 = 48. MakeDib leaves biClrUsed
    // at 0 for 8-bit pictures, so this short table is laid out by hand.
    b.data()[48] = 0;
    b.data()[49] = 1;
    EXPECT_EQ(dib->Attach(b), IMG_OK);
    return dib;
}

// Compares the whole packed block, so header and colour table count as well as pixels, but the
// mask does not. The size test comes first and keeps memcmp inside both blocks.
bool SamePixels(const CDIB &a, const CDIB &b)
{
    return a.GetSize() == b.GetSize() && std::memcmp(a.GetBits().data(), b.GetBits().data(), a.GetSize()) == 0;
}

} // namespace

TEST(ImageEffects, UnknownEffectsLeaveThePictureAfterTheQualitySteps)
{
    auto src = Noise24(9, 7, 1);
    for (int number : {0, 17, -3}) {
        IMAGEEFFECT e;
        e.SetBrightness(20);
        e.SetSpecialEffect(number);
        auto out = ApplyImageEffects(src.get(), &e, 1);
        ASSERT_TRUE(out);
        CDIB expected;
        ASSERT_TRUE(expected.Copy(*src));
        ASSERT_TRUE(AdjustTone(expected, 0, 20, 1.0));
        EXPECT_TRUE(SamePixels(*out, expected)) << number;
        EXPECT_EQ(out->m_useCount, 0);
    }
    // The source is never changed.
    auto again = Noise24(9, 7, 1);
    EXPECT_TRUE(SamePixels(*src, *again));
}

TEST(ImageEffects, BlurLevelChoosesTheVariance)
{
    auto src = Noise24(12, 10, 2);
    // The levels sit on both sides of each step: up to 49 gives 0.5, 50 to 74 gives 1.0, and 75
    // upwards gives 5.0.
    for (auto [level, s] : {std::pair{1, 0.5}, {49, 0.5}, {50, 1.0}, {74, 1.0}, {75, 5.0}, {100, 5.0}}) {
        IMAGEEFFECT e;
        e.SetBlur(level);
        auto out = ApplyImageEffects(src.get(), &e, 1);
        CDIB expected;
        ASSERT_TRUE(expected.Copy(*src));
        ASSERT_TRUE(GaussianBlur(expected, s));
        EXPECT_TRUE(SamePixels(*out, expected)) << level;
    }
}

TEST(ImageEffects, KeyColoursFollowToneAndTint)
{
    auto src = Picture24(4, 4, [](int x, int) { return x < 2 ? 0xFFFFFFu : 0x000000u; });
    IMAGEEFFECT e;
    e.SetTransparencyOn(1);
    e.SetBrightness(50);
    e.SetKeyColor(1, RGB(0, 0, 0));
    // The call rewrites the keys inside e, so the checks below read the record as well as the
    // picture. Key 1 goes from 0 to 0 + 50 = 50, while an unused key keeps its marker and is not
    // brightened.
    auto out = ApplyImageEffects(src.get(), &e, 1);
    EXPECT_EQ(e.KeyColor(0), RGB(255, 255, 255));
    EXPECT_EQ(e.KeyColor(1), RGB(50, 50, 50));
    EXPECT_EQ(e.KeyColor(2), IMAGEEFFECT::kUnusedKey);
    // The adjusted black pixels carry the adjusted key.
    EXPECT_EQ(Rgb(*out, 3, 0), 0x323232u);

    IMAGEEFFECT mono;
    mono.SetTransparencyOn(1);
    mono.SetMonotone(MONOTONE_USER);
    mono.SetTint(RGB(255, 0, 0));
    mono.SetKeyColor(0, RGB(128, 128, 128));
    ApplyImageEffects(src.get(), &mono, 1);
    // With a pure red tint, a grey L above the middle keeps red at 255 and gets 2 * L - 255 in
    // green and blue: 2 * 128 - 255 = 1.
    EXPECT_EQ(mono.KeyColor(0), RGB(255, 1, 1));
    // Without transparency the keys stay as they are.
    IMAGEEFFECT off;
    off.SetBrightness(50);
    off.SetKeyColor(1, RGB(0, 0, 0));
    ApplyImageEffects(src.get(), &off, 1);
    EXPECT_EQ(off.KeyColor(1), RGB(0, 0, 0));
}

TEST(ImageEffects, EachEffectRunsOnAPictureThroughTheRecord)
{
    // Noise matters here: a flat picture could come out of a blur or mosaic unchanged and fail the
    // last check in the loop.
    auto src = Noise24(48, 40, 3);
    for (int number = 1; number <= kSpecialEffectCount; ++number) {
        IMAGEEFFECT e;
        e.SetSpecialEffect(number);
        if (number == EFFECT_ZOOM)
            e.SetEffectSize(100); // the walk reaches L / 10 pixels
        auto a = ApplyImageEffects(src.get(), &e, 9);
        // The record can be used twice because transparency is off, so the first call leaves its
        // keys alone.
        auto b = ApplyImageEffects(src.get(), &e, 9);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(SamePixels(*a, *b)) << number; // a seed makes the bleed repeatable
        EXPECT_FALSE(SamePixels(*a, *src)) << number;
    }
}

TEST(ImageEffects, DamagedEffectParametersAreClamped)
{
    auto src = Noise24(40, 30, 4);
    struct {
        int effect, size, percent, block;
    } cases[] = {
        {EFFECT_BLUR, 1 << 30, 50, 8},         {EFFECT_BLUR, -5, 50, 8},          {EFFECT_BLEED, INT32_MAX, 50, 8},
        {EFFECT_LENS, INT32_MAX, -9, 8},       {EFFECT_ZOOM, INT32_MAX, 50, 8},   {EFFECT_POSTERIZE, -1, 50, 8},
        {EFFECT_FROSTED_GLASS, 99999, 900, 8}, {EFFECT_MOSAIC, 3, 50, INT32_MIN}, {EFFECT_MOSAIC, 3, 50, 1 << 30},
        {EFFECT_COLOR, 3, INT32_MIN, 8},
    };
    for (auto c : cases) {
        IMAGEEFFECT e;
        e.SetSpecialEffect(c.effect);
        e.SetEffectSize(c.size);
        e.SetEffectPercent(c.percent);
        e.SetMosaicEffectBlock(c.block);
        // Checks just that a picture comes back; the pixels are compared only for the blur sizes
        // below.
        EXPECT_TRUE(ApplyImageEffects(src.get(), &e, 1)) << c.effect;
    }
    // A blur size far past the editor's range gives the size-10 blur.
    IMAGEEFFECT big, ten;
    big.SetSpecialEffect(EFFECT_BLUR);
    big.SetEffectSize(5000);
    ten.SetSpecialEffect(EFFECT_BLUR);
    ten.SetEffectSize(10);
    EXPECT_TRUE(SamePixels(*ApplyImageEffects(src.get(), &big, 1), *ApplyImageEffects(src.get(), &ten, 1)));
}

TEST(ImageEffects, EightBitPicturesChangeTheirColourTable)
{
    auto src = Picture8();
    IMAGEEFFECT e;
    e.SetBrightness(10);
    e.SetSpecialEffect(EFFECT_NEGATIVE);
    auto out = ApplyImageEffects(src.get(), &e, 1);
    ASSERT_EQ(out->GetBitCount(), 8);
    // Brightness has to run before the negative: 255 - 50 = 205 is 0xCD, while the other order
    // would give 215 + 10 = 225.
    EXPECT_EQ(Rgb(*out, 0, 0), 0xCDCDCDu); // 255 - (40 + 10)
    EXPECT_EQ(Rgb(*out, 1, 0), 0x2D2D2Du); // 255 - (200 + 10)
    // Effects other than the negative take only 24-bit pictures.
    CDIB copy;
    ASSERT_TRUE(copy.Copy(*src));
    EXPECT_FALSE(FilterEmboss(copy));
    EXPECT_FALSE(FilterSolarize(copy));
    EXPECT_FALSE(GaussianBlur(copy, 1.0));
    EXPECT_FALSE(Mosaic(copy, 4));
    EXPECT_FALSE(EdgeMagnitude(copy, 4));
    // A refused filter returns false and must leave the picture as it was.
    EXPECT_TRUE(SamePixels(copy, *src));
    EXPECT_TRUE(Colorize(copy, 255, 0, 0));
    EXPECT_EQ(Rgb(copy, 1, 0), 0xFF9191u); // grey 200 with a red tint, in the table
    EXPECT_TRUE(ToGreyByLightness(copy));
    int64_t counts[256];
    // Uses src, since copy has been recoloured by now. The counts are filed under the grey value,
    // not the table index, and the array starts uninitialised, so the call has to clear it.
    ASSERT_TRUE(GetLightnessHistogram(*src, counts));
    EXPECT_EQ(counts[40], 1);
    EXPECT_EQ(counts[200], 1);
}

TEST(ImageEffects, MosaicAndFilterMosaicDifferOnBlockOne)
{
    auto dib = Noise24(5, 5, 5);
    CDIB before;
    ASSERT_TRUE(before.Copy(*dib));
    EXPECT_FALSE(EdgeMagnitude(*dib, 3)); // the one kernel offered is 4
    EXPECT_FALSE(Mosaic(*dib, 1));
    EXPECT_TRUE(FilterMosaic(*dib, 1));
    EXPECT_TRUE(SamePixels(*dib, before));
    // A block larger than the 5 x 5 picture covers it whole, leaving a single colour.
    EXPECT_TRUE(Mosaic(*dib, 40));
    const uint32_t first = Rgb(*dib, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(Rgb(*dib, x, y), first);
}

TEST(PictureQuality, WashedOutCopies)
{
    auto dib = Picture24(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
    MemBlock faded = CreateWashedOutDib(dib->GetBits(), 50, false);
    CDIB f;
    ASSERT_EQ(f.Attach(faded), IMG_OK);
    // Black moves halfway to white, 0 to 128, and white has nowhere further to go.
    EXPECT_EQ(Rgb(f, 0, 0), 0x808080u);
    EXPECT_EQ(Rgb(f, 1, 0), 0xFFFFFFu);
    // A bright picture is darkened instead when asked.
    auto bright = Picture24(3, 1, [](int x, int) { return x == 2 ? 0xFFFFFFu : 0xC8C8C8u; });
    MemBlock dark = CreateWashedOutDib(bright->GetBits(), 75, true);
    CDIB d;
    ASSERT_EQ(d.Attach(dark), IMG_OK);
    EXPECT_EQ(Rgb(d, 0, 0), 0x969696u); // 200 * 191 / 255 = 149.8
    // 75 percent of 255 is 191, or 0xBF, the same factor that takes 200 to 150 above.
    EXPECT_EQ(Rgb(d, 2, 0), 0xBFBFBFu);
    // Only 24-bit sources.
    EXPECT_TRUE(CreateWashedOutDib(Picture8()->GetBits(), 50, false).isNull());
}

TEST(PictureQuality, ResizeResamplesPictureAndMask)
{
    auto dib = Picture24(10, 4, [](int x, int y) { return uint32_t(x * 10 + y); });
    DIBMASK mask;
    mask.hBits = CreateGrayMaskBits(10, 4, true);
    dib->SetMask(std::move(mask));
    ASSERT_TRUE(Resize(*dib, 19, 2));
    EXPECT_EQ(dib->GetWidth(), 19);
    EXPECT_EQ(dib->GetHeight(), 2);
    EXPECT_EQ(dib->GetMask().width, 19);
    EXPECT_EQ(dib->GetMask().height, 2);
    // Corners map onto corners: column 18 of 19 reads source column 9 and row 1 of 2 reads source
    // row 3, so the value is 9 * 10 + 3.
    EXPECT_EQ(Rgb(*dib, 18, 1), uint32_t(90 + 3));
    EXPECT_EQ(Rgb(*dib, 0, 0), 0u);
    // A zero side is refused and the picture keeps its earlier size.
    EXPECT_FALSE(Resize(*dib, 0, 5));
    EXPECT_EQ(dib->GetWidth(), 19);
    // Without a mask, none appears.
    auto plain = Picture24(3, 3, [](int, int) { return 0x123456u; });
    // With a side of 1, first and last pixel coincide, so there is no span to divide by.
    ASSERT_TRUE(Resize(*plain, 1, 1));
    EXPECT_TRUE(plain->GetMask().IsEmpty());
    EXPECT_EQ(Rgb(*plain, 0, 0), 0x123456u);
}

TEST(PictureQuality, FlattenMaskOverGreyKeepsTheMask)
{
    auto dib = Picture24(2, 1, [](int, int) { return 0xFF0000u; });
    DIBMASK mask;
    mask.hBits = CreateGrayMaskBits(2, 1, false);
    dib->SetMask(std::move(mask));
    FlattenMaskOverGrey(*dib);
    // The mask lets none of the red through, so the pixel becomes the plain grey backdrop.
    EXPECT_EQ(Rgb(*dib, 0, 0), 0xC0C0C0u);
    EXPECT_FALSE(dib->GetMask().IsEmpty());
}
