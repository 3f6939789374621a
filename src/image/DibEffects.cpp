/*
 * Turns a picture and its adjustment record into a new adjusted picture, and wraps the single
 * pixel filters so that they can be called on a CDIB. The wrappers fetch the rows through On24 or
 * recolour through a tone table, and ApplySpecialEffect picks one of them by the record's effect
 * number. ApplyImageEffects works on a copy of the source in a fixed order: tone, Gaussian blur,
 * tint, special effect. The record is input and output there, since its key colours move along
 * with the pixels.
 */
#include "image/DibEffects.h"

#include "image/DibAdjust.h"

#include <algorithm>
#include <cmath>

namespace {

// The result of f is passed on, so filters without a result of their own to report are wrapped
// below as (call, true). When the rows cannot be had, f is not run.
template <typename F> bool On24(CDIB &dib, F f)
{
    PixelRows rows;
    if (!GetPixelRows24(dib, rows))
        return false;
    return f(rows);
}

bool IsIdentity(const ToneTable &t)
{
    // The table is three runs of 256 entries, red, green and blue, so entry 300 is green 44 and
    // has to hold 44.
    for (int i = 0; i < 768; ++i)
        if (t[i] != (i & 0xFF))
            return false;
    return true;
}

} // namespace

bool FilterPastel(CDIB &dib)
{
    return On24(dib, [](const PixelRows &r) { return FilterPastel24(r), true; });
}

bool FilterOilPaint(CDIB &dib)
{
    return On24(dib, FilterOilPaint24);
}

bool FilterWatercolor(CDIB &dib, EffectRandom &random)
{
    return On24(dib, [&](const PixelRows &r) { return FilterWatercolor24(r, random); });
}

bool FilterBlur(CDIB &dib, int size)
{
    return On24(dib, [&](const PixelRows &r) { return FilterBlur24(r, size); });
}

bool FilterBleed(CDIB &dib, int size, EffectRandom &random)
{
    return On24(dib, [&](const PixelRows &r) { return FilterBleed24(r, size, random); });
}

bool FilterColor(CDIB &dib, COLORREF colour, int percent)
{
    return On24(dib, [&](const PixelRows &r) { return FilterColor24(r, colour, percent), true; });
}

bool FilterLens(CDIB &dib, COLORREF colour, int percent, int radius)
{
    return On24(dib, [&](const PixelRows &r) { return FilterLens24(r, colour, percent, radius); });
}

bool FilterZoom(CDIB &dib, double strength)
{
    return On24(dib, [&](const PixelRows &r) { return FilterZoom24(r, strength); });
}

bool FilterEmboss(CDIB &dib)
{
    return On24(dib, FilterEmboss24);
}

bool FilterMosaic(CDIB &dib, int block)
{
    return On24(dib, [&](const PixelRows &r) { return Mosaic24(r, block), true; });
}

bool FilterNegative(CDIB &dib)
{
    if (dib.GetBitCount() != 8 && dib.GetBitCount() != 24)
        return false;
    return ApplyToneTable(dib, NegativeTable());
}

bool FilterPosterize(CDIB &dib, int levels)
{
    return dib.GetBitCount() == 24 && ApplyToneTable(dib, PosterizeTable(levels));
}

bool FilterFrostedGlass(CDIB &dib, int size, int percent)
{
    return On24(dib, [&](const PixelRows &r) { return FilterFrostedGlass24(r, size, percent); });
}

bool FilterSharpen(CDIB &dib)
{
    return On24(dib, FilterSharpen24);
}
bool FilterOutline(CDIB &dib)
{
    return On24(dib, FilterOutline24);
}

bool FilterSolarize(CDIB &dib)
{
    return dib.GetBitCount() == 24 && ApplyToneTable(dib, SolarizeTable());
}

bool ToGreyByLightness(CDIB &dib)
{
    if (dib.GetBitCount() == 8) {
        DibLayout l;
        if (!GetDibLayout(dib.GetBits(), l))
            return false;
        // For 8 bits only the colour table, which starts right after the header, is rewritten; the
        // pixel indices stay as they are.
        GreyColorsByLightness(dib.GetBitsData() + kDibHeaderSize, int(l.colors));
        return true;
    }
    return On24(dib, [](const PixelRows &r) { return ToGreyByLightness24(r), true; });
}

bool KuwaharaSmooth(CDIB &dib)
{
    return On24(dib, KuwaharaSmooth24);
}
bool LaplacianOnWhite(CDIB &dib)
{
    return On24(dib, LaplacianOnWhite24);
}

bool EdgeMagnitude(CDIB &dib, int kernel)
{
    return kernel == 4 && On24(dib, EdgeMagnitude24);
}

bool ApplySpecialEffect(CDIB &dib, const IMAGEEFFECT &effect, EffectRandom &random)
{
    const int size = effect.EffectSize();
    const int percent = effect.EffectPercent();
    const COLORREF colour = effect.EffectColor();
    auto sizeIn = [&](int lo, int hi) { return std::clamp(size, lo, hi); };
    switch (effect.SpecialEffect()) {
    case EFFECT_PASTEL:
        return FilterPastel(dib);
    case EFFECT_OIL_PAINT:
        return FilterOilPaint(dib);
    case EFFECT_WATERCOLOR:
        return FilterWatercolor(dib, random);
    case EFFECT_BLUR:
        return FilterBlur(dib, sizeIn(1, 10));
    case EFFECT_BLEED:
        return FilterBleed(dib, sizeIn(1, 10), random);
    case EFFECT_COLOR:
        return FilterColor(dib, colour, percent);
    case EFFECT_LENS:
        // The size is the lens diameter in percent of the shorter side, hence 200 for the radius:
        // 400 by 300 at size 50 gives 300 * 50 / 200 = 75 pixels.
        return FilterLens(dib, colour, percent, std::min(dib.GetWidth(), dib.GetHeight()) * sizeIn(1, 100) / 200);
    case EFFECT_ZOOM:
        return FilterZoom(dib, sizeIn(1, 100) / 100.0);
    case EFFECT_EMBOSS:
        return FilterEmboss(dib);
    case EFFECT_MOSAIC:
        return dib.GetBitCount() == 24 && FilterMosaic(dib, effect.MosaicEffectBlock());
    case EFFECT_NEGATIVE:
        return FilterNegative(dib);
    case EFFECT_POSTERIZE:
        return FilterPosterize(dib, size);
    case EFFECT_FROSTED_GLASS:
        return FilterFrostedGlass(dib, sizeIn(1, 10), percent);
    case EFFECT_SHARPEN:
        return FilterSharpen(dib);
    case EFFECT_OUTLINE:
        return FilterOutline(dib);
    case EFFECT_SOLARIZE:
        return FilterSolarize(dib);
    default:
        return true;
    }
}

IMAGEEFFECT EffectScaledForPreview(const IMAGEEFFECT &effect, double scale)
{
    IMAGEEFFECT shown = effect;
    // Written as a negated comparison so that a NaN scale also returns the record unchanged, as do
    // 0, negative scales and 1 or more.
    if (!(scale > 0) || scale >= 1)
        return shown;
    switch (effect.SpecialEffect()) {
    case EFFECT_BLUR:
    case EFFECT_FROSTED_GLASS: {
        // Clamped before scaling, as in ApplySpecialEffect, so that the preview starts from the
        // size really used: a stored 40 counts as 10, and at scale 0.25 becomes lround(2.5) = 3.
        // Size 3 at 0.1 rounds to 0 and turns the effect off, because 0 would be clamped back up
        // to 1.
        const int size = int(std::lround(std::clamp(effect.EffectSize(), 1, 10) * scale));
        if (size < 1)
            shown.SetSpecialEffect(EFFECT_NONE);
        else
            shown.SetEffectSize(size);
        break;
    }
    case EFFECT_MOSAIC:
        shown.SetMosaicEffectBlock(std::max(1, int(std::lround(effect.MosaicEffectBlock() * scale))));
        break;
    default:
        break;
    }
    return shown;
}

// A null effect gives a plain copy. With key colours in use the record is changed, so a second
// call with the same record would move them a second time; pass a copy if the original keys are
// still needed.
std::unique_ptr<CDIB> ApplyImageEffects(const CDIB *source, IMAGEEFFECT *effect, uint32_t seed)
{
    auto dib = std::make_unique<CDIB>();
    if (!source || !dib->Copy(*source))
        return nullptr;
    if (!effect)
        return dib;
    const int contrast = effect->Contrast(), brightness = effect->Brightness();
    const double gamma = effect->Gamma();
    const bool monotone = effect->Monotone() != 0;
    const COLORREF tint = effect->Tint();

    // The tone table comes from the picture as copied, before any step.
    const ToneTable tone = BuildToneTable(*dib, contrast, brightness, gamma);
    // The key colours follow the tone and tint, so that they keep matching
    // the pixels they were picked from.
    if (effect->TransparencyOn()) {
        for (int i = 0; i < IMAGEEFFECT::kKeyColors; ++i) {
            COLORREF key = effect->KeyColor(i);
            if (key == IMAGEEFFECT::kUnusedKey)
                continue;
            // Same order as for the pixels below, tone first and tint second; swapped, the keys
            // would no longer match. Key (10, 20, 30) reads entries 10, 276 and 542.
            key = RGB(tone[GetRValue(key)], tone[256 + GetGValue(key)], tone[512 + GetBValue(key)]);
            if (monotone)
                key = ColorizeColor(key, GetRValue(tint), GetGValue(tint), GetBValue(tint));
            effect->SetKeyColor(i, key);
        }
    }
    if ((dib->GetBitCount() == 8 || dib->GetBitCount() == 24) && !IsIdentity(tone))
        ApplyToneTable(*dib, tone);
    // Three strengths only: 1 to 49 gives 0.5, 50 to 74 gives 1.0, 75 and up gives 5.0; 0 or less
    // skips the blur.
    if (const int blur = effect->Blur(); blur >= 1)
        GaussianBlur(*dib, blur < 50 ? 0.5 : blur < 75 ? 1.0 : 5.0);
    if (monotone)
        Colorize(*dib, GetRValue(tint), GetGValue(tint), GetBValue(tint));
    EffectRandom random(seed);
    // The result is ignored: an effect that refuses this depth still leaves a picture with the
    // earlier steps done, and that is returned.
    ApplySpecialEffect(*dib, *effect, random);
    return dib;
}

std::unique_ptr<CDIB> ApplyImageEffects(const CDIB *source, IMAGEEFFECT *effect)
{
    return ApplyImageEffects(source, effect, EffectSeedFromClock());
}
