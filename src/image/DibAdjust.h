#pragma once
// Picture-quality operations on images: tone (brightness, contrast, gamma)
// through tone tables, monotone, the lightness histogram, Gaussian blur,
// mosaic, the washed-out copy that shows what lies outside a crop, the
// flattening of a mask over grey and nearest-neighbour resampling. Tone and
// monotone change only the colour table of 8-bit images; the other pixel
// operations take 24-bit images and report false for other depths.

#include "image/DIB.h"
#include "image/PixelKernels.h"

// The 24-bit pixel rows of an image; false for other depths or no bits.
bool GetPixelRows24(CDIB &dib, PixelRows &rows);

bool Colorize(CDIB &dib, int tintRed, int tintGreen, int tintBlue);
// The tone table of contrast (centred on the image's median lightness),
// brightness and gamma, all clamped to their ranges.
ToneTable BuildToneTable(const CDIB &dib, int contrast, int brightness, double gamma);
// 8-bit images: their colour table; 24-bit: every pixel. False otherwise.
bool ApplyToneTable(CDIB &dib, const ToneTable &table);
bool AdjustTone(CDIB &dib, int contrast, int brightness, double gamma);
// One colour through the tone table built from this image.
COLORREF AdjustToneOfColor(const CDIB &dib, int contrast, int brightness, COLORREF c, double gamma);
// Lightness counts of every pixel (8-bit through the colour table; other
// depths than 8 and 24 count into bucket 0). False without bits.
bool GetLightnessHistogram(const CDIB &dib, int64_t counts[256]);
bool GaussianBlur(CDIB &dib, double s);
// block 2 to 32 (above counts as 32); false for block 1 or less.
bool Mosaic(CDIB &dib, int block);
// A copy of a 24-bit block faded towards white by percent % or, with
// darkenBright when the picture is bright, darkened to about percent %.
MemBlock CreateWashedOutDib(const MemBlock &bits, int percent, bool darkenBright);
void FlattenMaskOverGrey(CDIB &dib);

// Nearest-neighbour copies at a new size (at least 1 x 1).
MemBlock ResampleDibBits(const MemBlock &bits, int width, int height);
void ResampleDibMask(const DIBMASK &mask, DIBMASK *out, int width, int height);
// Resamples picture and mask; false (picture unchanged) when the picture
// cannot be resampled.
bool Resize(CDIB &dib, int width, int height);
