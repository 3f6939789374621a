/*
 * Supplies the shape presets and colour samples and compares a gradient with them. The sample
 * table is made on first use, partly from listed colours and partly from hue formulas.
 * BuildSampleList turns each row into a full gradient, and MatchSample compares such a list with a
 * gradient stop by stop, so the positions made by the one decide what the other finds. Matches are
 * indices, which the pickers use as cell and sample numbers. The remaining functions work out
 * scroll positions, check stops and mix colours.
 */
#include "props_figure/GradientTables.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace grad {

namespace {

constexpr COLORREF Hex(uint32_t rgb)
{
    // Written as red-green-blue; COLORREF keeps red in the low byte.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

COLORREF FromHsv(double hue, double s, double v)
{
    // Adding 720 before the remainder keeps hues down to -720 from going negative; 370 becomes 10.
    // fromHsvF takes the hue as 0 to 1.
    QColor c = QColor::fromHsvF(std::fmod(hue + 720.0, 360.0) / 360.0, s, v);
    return RGB(c.red(), c.green(), c.blue());
}

// A hue sweep of 15 tints from `first` round the circle to `last`, both kept
// exactly, the ones between at the saturation and value of the first.
void TintSeries(std::array<ColourSample, kSampleCount> &t, int row, uint32_t first, uint32_t last)
{
    const QColor a = QColor::fromRgb(QRgb(first)), b = QColor::fromRgb(QRgb(last));
    const double h0 = a.hsvHueF() * 360.0;
    double h1 = b.hsvHueF() * 360.0;
    // Puts the end more than half a circle past the start, so the tints spread widely. For row 72
    // the hues are about 63 and 83; the end becomes 443, and each of the 14 steps is about 27
    // degrees.
    while (h1 <= h0 + 180.0)
        h1 += 360.0;
    for (int k = 0; k < 15; ++k) {
        ColourSample &s = t[size_t(row + k)];
        s.count = 2;
        s.colours[0] = k == 0    ? Hex(first)
                       : k == 14 ? Hex(last)
                                 : FromHsv(h0 + (h1 - h0) * k / 14.0, a.hsvSaturationF(), a.valueF());
        s.colours[1] = Hex(0xFFFFFF);
    }
}

std::array<ColourSample, kSampleCount> MakeSamples()
{
    std::array<ColourSample, kSampleCount> t{};
    auto set = [&](int row, std::initializer_list<uint32_t> colours) {
        ColourSample &s = t[size_t(row)];
        s.count = int(colours.size());
        int i = 0;
        for (uint32_t c : colours)
            s.colours[i++] = Hex(c);
    };
    set(0, {0xFF5500, 0x990000, 0xFF0000, 0x0E0E0E});
    set(1, {0x00E9FF, 0x007FFF, 0x0000FF, 0x000000});
    set(2, {0x00FFE9, 0x00FF6A, 0x0E0E0E});
    set(3, {0x7F00FF, 0xFF00FF, 0xFF0094, 0x000000});
    set(4, {0x0000FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x0000FF});
    set(5, {0xFFFFFF, 0x0E0E0E, 0x7DB38F, 0x4CA4D0, 0x664400, 0x000000});
    set(6, {0x66E5FF, 0xFFFFFF, 0x007F99, 0xFFD580, 0xFF7F00, 0xFF0000});
    set(7, {0x52B7CC, 0x1F3666, 0x00D4FF, 0x33BBFF, 0x006AFF, 0xE60085});
    set(8, {0x263340, 0x99DDFF, 0x000000, 0x2E404D, 0xB3FFFF, 0x2E404D, 0x99DDFF, 0x263340});
    set(9, {0x363636, 0xFFFFFF, 0x000000, 0x404040, 0xF2F2F2, 0x404040, 0xE6E6E6, 0x363636});
    // Multi-colour sequences: 3 to 8 colours walking the hue circle from a
    // start hue, light and dark in turn, so neighbours in the strip differ.
    for (int row = 10; row < 64; ++row) {
        ColourSample &s = t[size_t(row)];
        // Row 10 gets 3 + 50 % 6 = 5 colours, starts at 470 % 360 = 110 and steps by 65, giving
        // hues 110, 175, 240, 305 and 10.
        s.count = 3 + (row * 5) % 6;
        const double start = (row * 47) % 360;
        const double step = 25.0 + (row % 4) * 20.0;
        for (int k = 0; k < s.count; ++k) {
            const double v = (k % 2) ? 0.55 + 0.1 * (row % 3) : 1.0;
            const double sat = 0.35 + 0.15 * ((row + k) % 5);
            s.colours[k] = FromHsv(start + step * k, std::min(sat, 1.0), v);
        }
    }
    // Short sequences of 2 to 4 colours.
    for (int row = 64; row < 72; ++row) {
        ColourSample &s = t[size_t(row)];
        s.count = 2 + (row % 3);
        for (int k = 0; k < s.count; ++k)
            s.colours[k] = FromHsv((row - 64) * 45.0 + k * 30.0, k == 0 ? 0.2 : 0.8, k == 0 ? 1.0 : 0.8);
    }
    // Each series fills 15 rows, so these run from 72 to 116 without a gap. A row left out would
    // keep a count of 0 and become two black stops in BuildSampleList.
    TintSeries(t, 72, 0xFAFCCE, 0xEAFCCE);
    TintSeries(t, 87, 0xD6D65B, 0xA5D65B);
    TintSeries(t, 102, 0xBFBF3F, 0x8CBF3F);
    // Strong colours.
    for (int row = 117; row < 127; ++row) {
        ColourSample &s = t[size_t(row)];
        s.count = 2 + (row % 4);
        for (int k = 0; k < s.count; ++k)
            s.colours[k] = FromHsv((row - 117) * 36.0 + k * 72.0, 1.0, k % 2 ? 0.6 : 1.0);
    }
    set(127, {0xA00000, 0xD0D0D0, 0x606060, 0xFFC000});
    return t;
}

} // namespace

const std::array<ShapePreset, kPresetCount> &ShapePresets()
{
    // The order is that of the grid's cells, four to a row. Type 11 occurs three times and is told
    // apart by its extra words, which MatchPreset relies on.
    static const std::array<ShapePreset, kPresetCount> presets = {{
        {0, 0, 0, 0, {0, 0, 0, 0, 0}},
        {1, 180, 50, 50, {0, 0, 0, 0, 0}},
        {2, 180, 50, 50, {0, 0, 0, 0, 0}},
        {3, 45, 50, 50, {0, 0, 0, 0, 0}},
        {6, 180, 50, 50, {0, 10, 50, 0, 0}},
        {8, 45, 50, 50, {1, 30, 50, 0, 0}},
        {7, 180, 50, 50, {0, 20, 0, 0, 0}},
        {12, 180, 50, 50, {0, 100, 20, 0, 0}},
        {5, 135, 50, 50, {0, 50, 0, 0, 0}},
        {11, 180, 50, 50, {0, 45, 1, 0, 0}},
        {11, 180, 50, 50, {0, 50, 6, 0, 0}},
        {9, 180, 50, 50, {0, 50, 11, 0, 0}},
        {11, 145, 50, 50, {0, 0, 26, 0, 0}},
        {10, 180, 50, 50, {0, 40, 50, 0, 0}},
        {13, 180, 50, 50, {0, 43, 25, 0, 0}},
        {4, 180, 50, 50, {0, 0, 0, 0, 0}},
    }};
    return presets;
}

const std::array<ColourSample, kSampleCount> &ColourSamples()
{
    static const std::array<ColourSample, kSampleCount> samples = MakeSamples();
    return samples;
}

std::array<uint16_t, 5> ExtraWords(const GRADPARAM &g)
{
    // SetExtraWords and the preset words use this same order; change them together.
    return {g.wFlags, g.wParam1, g.wParam2, g.wReserved1, g.wReserved2};
}

void SetExtraWords(GRADPARAM &g, const std::array<uint16_t, 5> &w)
{
    g.wFlags = w[0];
    g.wParam1 = w[1];
    g.wParam2 = w[2];
    g.wReserved1 = w[3];
    g.wReserved2 = w[4];
}

void ApplyPreset(GRADPARAM &g, const ShapePreset &p)
{
    g.nShape = p.type;
    g.dAngle = p.angle;
    g.ptOffset = CPointD(p.x, p.y);
    SetExtraWords(g, {p.words[0], p.words[1], p.words[2], p.words[3], p.words[4]});
}

int MatchPreset(const GRADPARAM &g)
{
    const auto words = ExtraWords(g);
    const auto &presets = ShapePresets();
    for (int i = 0; i < kPresetCount; ++i) {
        const ShapePreset &p = presets[size_t(i)];
        if (p.type == g.nShape && std::equal(words.begin(), words.end(), p.words))
            return i;
    }
    return -1;
}

std::vector<GRADPARAM> BuildSampleList(const GRADPARAM &g)
{
    std::vector<GRADPARAM> out;
    out.reserve(kSampleCount);
    for (const ColourSample &s : ColourSamples()) {
        GRADPARAM e = g;
        // At least 2, so n - 1 below cannot be 0. Seven colours land at 0, 16, 33, 50, 66, 83 and
        // 100.
        const int n = std::clamp(s.count, 2, kGradMaxStops);
        e.nColorCount = n;
        for (int k = 0; k < n; ++k) {
            e.nPositions[k] = k == n - 1 ? 100 : int(k * 100.0 / (n - 1));
            e.crColors[k] = s.colours[k];
        }
        out.push_back(e);
    }
    return out;
}

int MatchSample(const std::vector<GRADPARAM> &samples, const GRADPARAM &g)
{
    if (g.nColorCount < 2 || g.nColorCount > kGradMaxStops)
        return -1;
    for (size_t i = 0; i < samples.size(); ++i) {
        const GRADPARAM &s = samples[i];
        if (s.nColorCount != g.nColorCount)
            continue;
        bool all = true;
        for (int k = 0; k < g.nColorCount && all; ++k) {
            bool found = false;
            // Positions must agree exactly: a stop at 17 does not match the 16 that
            // BuildSampleList truncates to.
            for (int j = 0; j < s.nColorCount && !found; ++j)
                found = s.nPositions[j] == g.nPositions[k] && s.crColors[j] == g.crColors[k];
            all = found;
        }
        if (all)
            return int(i);
    }
    return -1;
}

int SampleScrollMax(int sampleCount)
{
    // Rounds the samples beyond eight up to whole steps of four: 9 samples give 1, and 128 give
    // 30, where the strip shows 120 to 127.
    return sampleCount > 8 ? (sampleCount - 5) / 4 : 0;
}

int SampleScrollFor(int index, int sampleCount)
{
    if (index < 0)
        return 0;
    return std::min(index / 4, SampleScrollMax(sampleCount));
}

bool StopsValid(const GRADPARAM &g)
{
    if (g.nColorCount < 2 || g.nColorCount > kGradMaxStops)
        return false;
    // The order of the stops is not checked; ColourAt does not need them sorted.
    for (int i = 0; i < g.nColorCount; ++i)
        if (g.nPositions[i] < 0 || g.nPositions[i] > 100)
            return false;
    return true;
}

COLORREF ColourAt(const GRADPARAM &g, int position)
{
    const int n = std::clamp(g.nColorCount, 1, kGradMaxStops);
    int lo = -1, hi = -1;
    for (int i = 0; i < n; ++i) {
        const int p = g.nPositions[i];
        // The stops may be unsorted, so the nearest on each side is searched for; of stops at the
        // same position the first wins.
        if (p <= position && (lo < 0 || p > g.nPositions[lo]))
            lo = i;
        if (p >= position && (hi < 0 || p < g.nPositions[hi]))
            hi = i;
    }
    // Outside the stops one side is missing and the other stands in; n is at least 1, so both
    // cannot be missing.
    if (lo < 0)
        lo = hi;
    if (hi < 0)
        hi = lo;
    const int pl = g.nPositions[lo], ph = g.nPositions[hi];
    const COLORREF a = g.crColors[lo], b = g.crColors[hi];
    // A position on a stop or outside them all ends here, which also keeps a zero divisor out of
    // the division below.
    if (ph == pl)
        return a;
    auto channel = [&](int shift) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        // From 255 at 0 to 0 at 100, position 25 gives 255 - 63 = 192.
        return uint32_t(ca + (position - pl) * (cb - ca) / (ph - pl)) & 0xFF;
    };
    return channel(0) | channel(8) << 8 | channel(16) << 16;
}

} // namespace grad
