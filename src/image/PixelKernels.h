#pragma once
// Pixel kernels of the picture adjustments, over plain pixel rows: tone
// tables, colour-space arithmetic, monotone, lightness histogram, Gaussian
// blur, mosaic, washed-out copies, mask flattening and nearest-neighbour
// resampling. They know nothing of image objects, so the image object, the
// off-screen bitmaps and the tools share them.
//
// Rows are addressed in stored order: row 0 is the first row in memory (the
// bottom line of a packed DIB); the stride may be negative, so a top-down
// buffer is walked from its last line. 24-bit pixels are blue, green, red.

#include "platform/MulDiv.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

struct PixelRows {
    uint8_t *base = nullptr; // row 0
    ptrdiff_t stride = 0;    // bytes from one row to the next
    int width = 0;
    int height = 0;

    uint8_t *row(int y) const { return base + ptrdiff_t(y) * stride; }
    bool empty() const { return base == nullptr || width <= 0 || height <= 0; }
};

// Calls f(y0, y1) over chunks of the rows, on the worker threads when the
// picture is large enough to gain from them.
void ForRowChunks(const PixelRows &px, const std::function<void(int, int)> &f);

// Three 256-entry tables: red, then green, then blue.
using ToneTable = std::array<uint8_t, 768>;

// Lightness of a colour: (max + min) >> 1 of its components.
inline int Lightness(int r, int g, int b)
{
    int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    return (mx + mn) >> 1;
}

// Hue in radians 0..2pi, saturation, lightness and components 0..1.
void RgbToHsl(double r, double g, double b, double &h, double &s, double &l);
void HslToRgb(double h, double s, double l, double &r, double &g, double &b);
double HueToRgbComponent(double p, double q, double hue);
// c's lightness with the tint's hue and saturation.
COLORREF ColorizeColor(COLORREF c, int tintRed, int tintGreen, int tintBlue);
// Entry L: the tint's hue and saturation at lightness L (red, green, blue).
std::array<std::array<uint8_t, 3>, 256> BuildColorizeTable(int tintRed, int tintGreen, int tintBlue);

// Counts of each lightness over 24-bit pixels (added to counts).
void CountLightness24(const PixelRows &px, int64_t counts[256]);
// The first level (0..253) at which the running count exceeds threshold;
// 254 when none does.
int MedianFromHistogram(const int64_t counts[256], int64_t threshold);
// The tone table for contrast (centred on median) and brightness (-100..100,
// clamped) and gamma (0.01..5, clamped).
ToneTable BuildToneTable(int contrast, int brightness, double gamma, int median);
// Tables that are the same for the three channels.
ToneTable UniformToneTable(const std::array<uint8_t, 256> &t);

// 24-bit operations, in place.
void ApplyToneTable24(const PixelRows &px, const ToneTable &t);
void Colorize24(const PixelRows &px, const std::array<std::array<uint8_t, 3>, 256> &table);
// Each pixel becomes the grey of its lightness.
void ToGreyByLightness24(const PixelRows &px);
// Colour-table entries (blue, green, red, 0 each) through the same tables.
void ApplyToneTableToColors(uint8_t *entries, int count, const ToneTable &t);
void ColorizeColors(uint8_t *entries, int count, const std::array<std::array<uint8_t, 3>, 256> &table);
void GreyColorsByLightness(uint8_t *entries, int count);

// Gaussian blur with variance s over the 7 x 7 neighbourhood, each output
// normalised by the weights of the neighbours inside the picture. s below
// 0.01 does nothing; above 20 counts as 20. False when memory runs out.
bool GaussianBlur24(const PixelRows &px, double s);
// Squares of block x block pixels from row 0, column 0, each filled with its
// average. block must be at least 2 (above 32 counts as 32).
void Mosaic24(const PixelRows &px, int block);
// The table of a washed-out copy: a darkening to about percent % when
// darken, else a fade towards white by percent %.
std::array<uint8_t, 256> WashOutTable(int percent, bool darken);
// Each channel c of a pixel with mask value m becomes
// c * m / 255 + 192 * (255 - m) / 255 (both rounded).
void FlattenMaskOverGrey24(const PixelRows &px, const PixelRows &mask);

// Nearest-neighbour resampling of rows of bitCount bits per pixel (1, 4, 8,
// 32, anything else as 24) so that the first and last pixels of a row and the
// first and last rows map onto the source's.
void ResamplePixels(const PixelRows &src, const PixelRows &dst, int bitCount);
