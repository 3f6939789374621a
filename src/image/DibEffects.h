#pragma once
// The sixteen special effects on images and the image adjustment pipeline
// that turns a picture and its adjustment record into the adjusted picture.
// The effects take 24-bit images (the negative also 8-bit ones) and report
// false, changing nothing, for other depths.

#include "image/DIB.h"
#include "image/ImageEffect.h"
#include "image/PixelFilters.h"

#include <memory>

bool FilterPastel(CDIB &dib);
bool FilterOilPaint(CDIB &dib);
bool FilterWatercolor(CDIB &dib, EffectRandom &random);
bool FilterBlur(CDIB &dib, int size);
bool FilterBleed(CDIB &dib, int size, EffectRandom &random);
bool FilterColor(CDIB &dib, COLORREF colour, int percent);
bool FilterLens(CDIB &dib, COLORREF colour, int percent, int radius);
bool FilterZoom(CDIB &dib, double strength);
bool FilterEmboss(CDIB &dib);
// block 1 or less changes nothing and reports true; above 32 counts as 32.
bool FilterMosaic(CDIB &dib, int block);
bool FilterNegative(CDIB &dib);
bool FilterPosterize(CDIB &dib, int levels);
bool FilterFrostedGlass(CDIB &dib, int size, int percent);
bool FilterSharpen(CDIB &dib);
bool FilterOutline(CDIB &dib);
bool FilterSolarize(CDIB &dib);
bool ToGreyByLightness(CDIB &dib);
bool KuwaharaSmooth(CDIB &dib);
bool LaplacianOnWhite(CDIB &dib);
// Only kernel 4 (the Sobel-like gradient) is offered; others report false.
bool EdgeMagnitude(CDIB &dib, int kernel);

// Applies special effect `number` (1..16; others do nothing) with the
// parameters of the record. Sizes beyond what the editor offers are clamped
// to its ranges (blur, bleed and frosted glass 1..10, lens diameter and zoom
// 1..100), so a damaged record cannot make an effect run without end.
bool ApplySpecialEffect(CDIB &dib, const IMAGEEFFECT &effect, EffectRandom &random);

// The record as a copy of the picture `scale` times the size of the printed
// one shows it: the blur and frosted-glass sizes and the mosaic block are
// pixel measures of the picture, so they shrink with it (a blur or frosting
// of under a pixel shows as none).
IMAGEEFFECT EffectScaledForPreview(const IMAGEEFFECT &effect, double scale);

// A new adjusted copy of source (use count 0), or nullptr when the copy
// cannot be made. The key colours of the record are written back adjusted,
// so that they keep matching the adjusted pixels. The bleed effects draw
// from `seed`.
std::unique_ptr<CDIB> ApplyImageEffects(const CDIB *source, IMAGEEFFECT *effect, uint32_t seed);
std::unique_ptr<CDIB> ApplyImageEffects(const CDIB *source, IMAGEEFFECT *effect);
