#pragma once
// The special effects over plain 24-bit pixel rows (see PixelKernels.h for
// the row convention). Each works in place; those that read neighbours take
// every output from the unchanged input. They return false, changing
// nothing, only when memory for a work copy cannot be had.

#include "image/PixelKernels.h"

#include <cstdint>

// The random draws of the bleed effects: 0..32767 per draw, from a seed.
class EffectRandom
{
public:
    explicit EffectRandom(uint32_t seed) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }
    // Moves on as n draws would, in about log2(n) steps.
    void Discard(uint64_t n)
    {
        uint32_t mul = 1, add = 0, a = 214013u, c = 2531011u;
        for (; n; n >>= 1) {
            if (n & 1) {
                mul *= a;
                add = add * a + c;
            }
            c *= a + 1;
            a *= a;
        }
        m_state = m_state * mul + add;
    }

private:
    uint32_t m_state;
};

// A seed from the clock, for drawing outside tests.
uint32_t EffectSeedFromClock();

void FilterPastel24(const PixelRows &px);
bool FilterOilPaint24(const PixelRows &px);
bool KuwaharaSmooth24(const PixelRows &px);
// Separable blur of radius 3 x size with stepped weights; size below 1 does
// nothing.
bool FilterBlur24(const PixelRows &px, int size);
bool FilterBleed24(const PixelRows &px, int size, EffectRandom &random);
bool FilterWatercolor24(const PixelRows &px, EffectRandom &random);
void FilterColor24(const PixelRows &px, COLORREF colour, int percent);
bool FilterLens24(const PixelRows &px, COLORREF colour, int percent, int radius);
bool FilterZoom24(const PixelRows &px, double strength);
bool FilterEmboss24(const PixelRows &px);
bool FilterSharpen24(const PixelRows &px);
bool EdgeMagnitude24(const PixelRows &px);
bool LaplacianOnWhite24(const PixelRows &px);
bool FilterOutline24(const PixelRows &px);
bool FilterFrostedGlass24(const PixelRows &px, int size, int percent);

// The tables of the table-based effects.
ToneTable ColorEffectTable(COLORREF colour, int percent);
ToneTable LensTintTable(COLORREF colour, int percent);
ToneTable NegativeTable();
ToneTable PosterizeTable(int levels);
ToneTable SolarizeTable();
