/*
 * Arithmetic and loops that change or measure picture pixels held as plain byte rows. Colour work
 * is mostly split in two: a builder turns settings into a lookup table, and a separate function
 * runs pixels or colour-table entries through it, so the floating-point maths is done once per
 * level and not once per pixel. The table, lightness and resampling loops go through ForRowChunks,
 * which may run them on several threads, so they write only to rows of their own chunk or merge
 * under a lock. Blur, mosaic and mask flattening run on the calling thread. No state outlives a
 * call.
 */
#include "image/PixelKernels.h"
#include "foundation/Geometry.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using geom::kPi;

inline uint8_t ClampKernelByte(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// trunc(x * 255 + 0.5) of a component 0..1.
inline uint8_t ComponentByte(double x)
{
    // The conversion to int drops the fraction, so 0.5 gives int(128.0) = 128. The clamp catches
    // results that rounding errors have pushed slightly outside 0..1.
    return ClampKernelByte(int(x * 255.0 + 0.5));
}

} // namespace

void RgbToHsl(double r, double g, double b, double &h, double &s, double &l)
{
    double mx = std::max({r, g, b});
    double mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    // Greys must leave here: the spread is 0, so the hue below would divide by zero, and for black
    // or white so would the saturation.
    if (mx == mn) {
        h = 0;
        s = 0;
        return;
    }
    double d = mx - mn;
    // The divisor is the widest spread possible at this lightness, which keeps s within 0..1 in
    // both halves.
    s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    // Up to here h counts sixths of a turn. It is negative when red is largest and blue exceeds
    // green: (1, 0, 0.5) gives -0.5, so -pi/6, which becomes 11pi/6.
    h *= kPi / 3;
    if (h < 0)
        h += 2 * kPi;
}

// One channel as a function of hue: it rises from p to q over the first sixth of the turn, holds q
// up to the half, falls back to p by two thirds and stays there. HslToRgb reads the same curve
// three times, a third of a turn apart.
double HueToRgbComponent(double p, double q, double hue)
{
    // A single correction is enough, because HslToRgb shifts a hue of 0..2pi by no more than
    // 2pi/3.
    if (hue < 0)
        hue += 2 * kPi;
    else if (hue > 2 * kPi)
        hue -= 2 * kPi;
    if (hue < kPi / 3)
        return p + (q - p) * hue / (kPi / 3);
    if (hue < kPi)
        return q;
    if (hue < 4 * kPi / 3)
        return p + (q - p) * (4 * kPi / 3 - hue) / (kPi / 3);
    return p;
}

void HslToRgb(double h, double s, double l, double &r, double &g, double &b)
{
    if (s == 0) {
        r = g = b = l;
        return;
    }
    // q is the largest and p the smallest component of the result, with l midway between them.
    // With l = 0.5, s = 1 and h = pi/6, q = 1 and p = 0, and the three lookups give (1, 0.5, 0),
    // the reverse of the example at RgbToHsl.
    double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    r = HueToRgbComponent(p, q, h + 2 * kPi / 3);
    g = HueToRgbComponent(p, q, h);
    b = HueToRgbComponent(p, q, h - 2 * kPi / 3);
}

COLORREF ColorizeColor(COLORREF c, int tintRed, int tintGreen, int tintBlue)
{
    double h, s, l;
    RgbToHsl(tintRed / 255.0, tintGreen / 255.0, tintBlue / 255.0, h, s, l);
    // Replaces the tint's own lightness, so a dark and a light tint of equal hue and saturation
    // colour alike. A grey tint has s = 0 and yields plain greys.
    l = Lightness(GetRValue(c), GetGValue(c), GetBValue(c)) / 255.0;
    double r, g, b;
    HslToRgb(h, s, l, r, g, b);
    return RGB(ComponentByte(r), ComponentByte(g), ComponentByte(b));
}

// Holds the result of ColorizeColor for each possible lightness. Since that function depends on
// the colour only through its lightness, 256 entries cover all colours.
std::array<std::array<uint8_t, 3>, 256> BuildColorizeTable(int tintRed, int tintGreen, int tintBlue)
{
    double h, s, l;
    RgbToHsl(tintRed / 255.0, tintGreen / 255.0, tintBlue / 255.0, h, s, l);
    std::array<std::array<uint8_t, 3>, 256> t{};
    for (int i = 0; i < 256; ++i) {
        double r, g, b;
        HslToRgb(h, s, i / 255.0, r, g, b);
        t[i] = {ComponentByte(r), ComponentByte(g), ComponentByte(b)};
    }
    return t;
}

// f may run on several threads at once with different row ranges, so it must guard whatever it
// shares between chunks. Callers here pass lambdas that capture their locals by reference, so the
// call must not return before the last chunk is done.
void ForRowChunks(const PixelRows &px, const std::function<void(int, int)> &f)
{
    if (px.empty())
        return;
    // Chunks of at least 256 KB, so that small pictures stay on one thread.
    const int minRows = std::max(1, int((256 << 10) / (size_t(px.width) * 3 + 1)));
    ParallelFor(px.height, ParallelGrain(px.height, minRows), f);
}

namespace {

// Counts into four tables in turn, so that runs of equal lightness do not
// wait on one counter.
void CountLightnessRow(const uint8_t *p, int width, uint32_t (*h)[256])
{
    int x = 0;
#if defined(__SSE2__)
    // Five pixels from each 16 bytes: the maximum and minimum of the bytes
    // at i, i + 1 and i + 2 land at i = 0, 3, 6, 9 and 12.
    const __m128i one = _mm_set1_epi8(1);
    // Each step uses 15 bytes but loads 16, so it needs a sixth pixel behind the five to stay
    // inside the row. A width of 5 therefore goes wholly to the plain loop, and a width of 6 takes
    // one step and leaves one pixel.
    for (; 3 * x + 16 <= 3 * width; x += 5, p += 15) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i a = _mm_srli_si128(v, 1), b = _mm_srli_si128(v, 2);
        const __m128i mx = _mm_max_epu8(v, _mm_max_epu8(a, b));
        const __m128i mn = _mm_min_epu8(v, _mm_min_epu8(a, b));
        // floor((mx + mn) / 2): the rounded-up average less the odd bit.
        const __m128i l = _mm_sub_epi8(_mm_avg_epu8(mx, mn), _mm_and_si128(_mm_xor_si128(mx, mn), one));
        // The wanted bytes 0, 3 and 6 lie in the low half, 9 and 12 in the high half as its bytes
        // 1 and 4, hence the shifts by 8 and 32. The other bytes mix components of two pixels and
        // are ignored. The values equal Lightness exactly: 200 and 101 average up to 151, less the
        // odd bit 150.
        const uint64_t lo = uint64_t(_mm_cvtsi128_si64(l));
        const uint64_t hi = uint64_t(_mm_cvtsi128_si64(_mm_srli_si128(l, 8)));
        ++h[0][lo & 0xFF];
        ++h[1][(lo >> 24) & 0xFF];
        ++h[2][(lo >> 48) & 0xFF];
        ++h[3][(hi >> 8) & 0xFF];
        ++h[0][(hi >> 32) & 0xFF];
    }
#endif
    for (; x < width; ++x, p += 3)
        ++h[x & 3][Lightness(p[2], p[1], p[0])];
}

} // namespace

// The caller must clear counts first, as this only adds to it. Each chunk counts into its own
// tables on the stack and takes the lock once, at its end, so threads do not contend per pixel.
void CountLightness24(const PixelRows &px, int64_t counts[256])
{
    std::mutex lock;
    ForRowChunks(px, [&](int y0, int y1) {
        // A chunk holds fewer than 2^32 pixels: pictures are far smaller.
        uint32_t h[4][256] = {};
        for (int y = y0; y < y1; ++y)
            CountLightnessRow(px.row(y), px.width, h);
        std::lock_guard<std::mutex> guard(lock);
        // The first term is widened so that the whole sum is done in 64 bits and cannot wrap at
        // 2^32.
        for (int i = 0; i < 256; ++i)
            counts[i] += int64_t(h[0][i]) + h[1][i] + h[2][i] + h[3][i];
    });
}

// With half the pixel count as threshold this yields the median. For 3 pixels at level 10 and 5 at
// level 20, a threshold of 4 is not exceeded by 3 but is by 8, so the result is 20. An empty
// histogram gives 254 for a threshold of 0 or more.
int MedianFromHistogram(const int64_t counts[256], int64_t threshold)
{
    int64_t running = 0;
    for (int i = 0; i <= 253; ++i) {
        running += counts[i];
        if (running > threshold)
            return i;
    }
    return 254;
}

// Applies contrast first, then brightness, then gamma, to each level. The order matters: contrast
// results are clamped to 0..255 before brightness shifts them, so levels merged there stay merged.
ToneTable BuildToneTable(int contrast, int brightness, double gamma, int median)
{
    contrast = std::clamp(contrast, -100, 100);
    brightness = std::clamp(brightness, -100, 100);
    // std::clamp would let a NaN through, so non-finite values are replaced by the neutral 1.0
    // first; infinity thus means no gamma and not the upper limit.
    gamma = std::isfinite(gamma) ? std::clamp(gamma, 0.01, 5.0) : 1.0;
    median = std::clamp(median, 0, 255);

    std::array<int, 256> v{};
    for (int i = 0; i < 256; ++i)
        v[i] = i;
    if (contrast != 0) {
        const int c = std::abs(contrast);
        // Negative contrast narrows the output range around the median, positive contrast narrows
        // the input range that is stretched to 0..255. With median 55, a contrast of -20 maps
        // 0..255 onto 11..215, and +20 maps 11..215 onto 0..255. In both cases level 55 stays at
        // 55.
        int inLo = 0, inHi = 255, outLo = 0, outHi = 255;
        if (contrast < 0) {
            outLo = MulDiv(median, c, 100);
            outHi = 255 - MulDiv(255 - median, c, 100);
        } else {
            inLo = MulDiv(median, c, 100);
            inHi = 255 - MulDiv(255 - median, c, 100);
        }
        for (int i = 0; i < 256; ++i) {
            int e;
            // At contrast 100 both input ends meet at the median. The division would then be by
            // zero, so the curve becomes a step: 0 below the median, 255 from it upwards.
            if (inHi == inLo)
                e = i < inLo ? 0 : 255;
            else
                e = outLo + MulDiv(outHi - outLo, i - inLo, inHi - inLo);
            // Levels outside inLo..inHi land below 0 or above 255 and are cut off here.
            v[i] = std::clamp(e, 0, 255);
        }
    }
    std::array<uint8_t, 256> t{};
    const double invGamma = 1.0 / gamma;
    for (int i = 0; i < 256; ++i) {
        double base = (v[i] + brightness) / 255.0;
        // A negative base, from a darkening brightness, would make pow return NaN for a fractional
        // exponent, so it maps to 0 directly. With gamma 2, level 64 becomes sqrt(64 / 255) * 255
        // + 0.5, about 128.2, stored as 128.
        double out = base < 0 ? 0 : std::pow(base, invGamma) * 255.0 + 0.5;
        t[i] = uint8_t(std::clamp(out, 0.0, 255.0));
    }
    return UniformToneTable(t);
}

ToneTable UniformToneTable(const std::array<uint8_t, 256> &t)
{
    ToneTable table{};
    for (int k = 0; k < 3; ++k)
        std::copy(t.begin(), t.end(), table.begin() + 256 * k);
    return table;
}

// Picks the cheapest loop that gives the same result: per channel when the three tables differ,
// bit inversion for an exact negative, else one table over all bytes of a row, by pairs if the
// picture is large.
void ApplyToneTable24(const PixelRows &px, const ToneTable &t)
{
    if (px.empty())
        return;
    const uint8_t *tr = t.data(), *tg = t.data() + 256, *tb = t.data() + 512;
    const size_t n = size_t(px.width) * 3;
    // Once the three tables are equal, the channel of a byte no longer matters and a row can be
    // treated as a plain run of bytes.
    if (!std::equal(tr, tr + 256, tg) || !std::equal(tr, tr + 256, tb)) {
        ForRowChunks(px, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                uint8_t *p = px.row(y);
                for (int x = 0; x < px.width; ++x, p += 3) {
                    p[0] = tb[p[0]];
                    p[1] = tg[p[1]];
                    p[2] = tr[p[2]];
                }
            }
        });
        return;
    }
    // One table for every byte of a row.
    bool negative = true;
    // For a byte, 255 - i is the same as ~i, so such a table can be replaced by inverting eight
    // bytes at a time. The memcpy calls allow rows at any alignment.
    for (int i = 0; i < 256 && negative; ++i)
        negative = tr[i] == 255 - i;
    if (negative) {
        ForRowChunks(px, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                uint8_t *p = px.row(y);
                size_t i = 0;
                for (; i + 8 <= n; i += 8) {
                    uint64_t v;
                    std::memcpy(&v, p + i, 8);
                    v = ~v;
                    std::memcpy(p + i, &v, 8);
                }
                for (; i < n; ++i)
                    p[i] = uint8_t(~p[i]);
            }
        });
        return;
    }
    // Large pictures go two bytes a lookup through a table of byte pairs
    // (128 KB, which the second-level cache holds).
    std::unique_ptr<uint16_t[]> pairs;
    // Filling 65536 entries pays off only from 1 MB of pixel bytes. If the allocation fails, pairs
    // stays null and the byte loop below does the whole row.
    if constexpr (std::endian::native == std::endian::little)
        if (n * size_t(px.height) >= (size_t(1) << 20))
            pairs.reset(new (std::nothrow) uint16_t[65536]);
    // The low half of the index is the byte that comes first in memory, which holds only on
    // little-endian machines. Bytes 10 and 20 read as 20 * 256 + 10 = 5130, and that entry holds
    // tr[10] low and tr[20] high, so storing it keeps their order.
    if (pairs)
        for (int i = 0; i < 65536; ++i)
            pairs[i] = uint16_t(tr[i & 0xFF] | (tr[i >> 8] << 8));
    ForRowChunks(px, [&](int y0, int y1) {
        const uint16_t *pt = pairs.get();
        for (int y = y0; y < y1; ++y) {
            uint8_t *p = px.row(y);
            size_t i = 0;
            if (pt) {
                for (; i + 8 <= n; i += 8) {
                    uint64_t v;
                    std::memcpy(&v, p + i, 8);
                    const uint64_t r = uint64_t(pt[v & 0xFFFF]) | (uint64_t(pt[(v >> 16) & 0xFFFF]) << 16) |
                                       (uint64_t(pt[(v >> 32) & 0xFFFF]) << 32) | (uint64_t(pt[v >> 48]) << 48);
                    std::memcpy(p + i, &r, 8);
                }
            }
            for (; i < n; ++i)
                p[i] = tr[p[i]];
        }
    });
}

void Colorize24(const PixelRows &px, const std::array<std::array<uint8_t, 3>, 256> &table)
{
    ForRowChunks(px, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t *p = px.row(y);
            for (int x = 0; x < px.width; ++x, p += 3) {
                // Table entries are red, green, blue while pixels are blue, green, red, hence the
                // crossed indices. The lightness is taken before any byte of the pixel is
                // overwritten.
                const auto &e = table[Lightness(p[2], p[1], p[0])];
                p[0] = e[2];
                p[1] = e[1];
                p[2] = e[0];
            }
        }
    });
}

void ToGreyByLightness24(const PixelRows &px)
{
    ForRowChunks(px, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t *p = px.row(y);
            for (int x = 0; x < px.width; ++x, p += 3)
                p[0] = p[1] = p[2] = uint8_t(Lightness(p[2], p[1], p[0]));
        }
    });
}

void ApplyToneTableToColors(uint8_t *entries, int count, const ToneTable &t)
{
    // Entries are four bytes apart, and the fourth byte is left as it is, here and in the two
    // functions that follow.
    for (int i = 0; i < count; ++i, entries += 4) {
        entries[0] = t[512 + entries[0]];
        entries[1] = t[256 + entries[1]];
        entries[2] = t[entries[2]];
    }
}

void ColorizeColors(uint8_t *entries, int count, const std::array<std::array<uint8_t, 3>, 256> &table)
{
    for (int i = 0; i < count; ++i, entries += 4) {
        const auto &e = table[Lightness(entries[2], entries[1], entries[0])];
        entries[0] = e[2];
        entries[1] = e[1];
        entries[2] = e[0];
    }
}

void GreyColorsByLightness(uint8_t *entries, int count)
{
    for (int i = 0; i < count; ++i, entries += 4)
        entries[0] = entries[1] = entries[2] = uint8_t(Lightness(entries[2], entries[1], entries[0]));
}

bool GaussianBlur24(const PixelRows &px, double s)
{
    // Written as a negated comparison so that NaN also counts as nothing to do. That returns true,
    // since false is kept for lack of memory.
    if (!(s >= 0.01) || px.empty())
        return true;
    s = std::min(s, 20.0);
    // The 7 x 7 weights exp(-(dx² + dy²)/2s) are the product of one weight per
    // axis, and the weights of the neighbours inside the picture form a
    // clipped rectangle, so the blur runs as a horizontal pass into a ring of
    // seven rows and a vertical pass out of it, each normalised by the sum of
    // the taps it used.
    float g[4];
    for (int d = 0; d < 4; ++d)
        g[d] = float(std::exp(-double(d * d) / (2 * s)));
    const int w = px.width, h = px.height, n = 3 * w;
    float interior[7];
    float full = g[0] + 2 * (g[1] + g[2] + g[3]);
    for (int k = 0; k < 7; ++k)
        interior[k] = g[std::abs(k - 3)] / full;

    std::unique_ptr<float[]> ring(new (std::nothrow) float[size_t(n) * 7]);
    // No pixel has been written yet, so a failure leaves the picture unchanged.
    if (!ring)
        return false;
    auto horizontal = [&](int y) {
        const uint8_t *src = px.row(y);
        float *out = ring.get() + size_t(y % 7) * n;
        // In a row narrower than seven pixels the interior is empty: w = 5 gives lo = 3 and hi =
        // 3, and the edge code handles pixels 0..2 and 3..4.
        const int lo = std::min(3, w), hi = std::max(lo, w - 3);
        // i counts bytes, not pixels; p starts three pixels to the left, and steps of 3 keep to
        // the same channel.
        for (int i = 3 * lo; i < 3 * hi; ++i) {
            const uint8_t *p = src + i - 9;
            out[i] = interior[0] * p[0] + interior[1] * p[3] + interior[2] * p[6] + interior[3] * p[9] +
                     interior[4] * p[12] + interior[5] * p[15] + interior[6] * p[18];
        }
        auto edge = [&](int x) {
            float acc[3] = {0, 0, 0}, wsum = 0;
            for (int dx = -3; dx <= 3; ++dx) {
                int sx = x + dx;
                if (sx < 0 || sx >= w)
                    continue;
                float wt = g[std::abs(dx)];
                wsum += wt;
                for (int c = 0; c < 3; ++c)
                    acc[c] += wt * src[3 * sx + c];
            }
            // wsum cannot be 0, because the pixel itself is always among the taps.
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = acc[c] / wsum;
        };
        for (int x = 0; x < lo; ++x)
            edge(x);
        for (int x = hi; x < w; ++x)
            edge(x);
    };

    // Loads rows 0..2; the main loop then adds one row ahead of each output row.
    for (int y = 0; y < std::min(3, h); ++y)
        horizontal(y);
    for (int y = 0; y < h; ++y) {
        // Row y + 3 is read before row y is written, so the ring only ever receives unblurred
        // pixels although the work is done in place. Its slot last held row y - 4, which is no
        // longer needed. This is why the rows must be taken in order.
        if (y + 3 < h)
            horizontal(y + 3);
        const float *rows[7];
        float wts[7];
        int taps = 0;
        float wsum = 0;
        for (int dy = -3; dy <= 3; ++dy) {
            int sy = y + dy;
            if (sy < 0 || sy >= h)
                continue;
            rows[taps] = ring.get() + size_t(sy % 7) * n;
            wts[taps] = g[std::abs(dy)];
            wsum += wts[taps];
            ++taps;
        }
        for (int k = 0; k < taps; ++k)
            wts[k] /= wsum;
        uint8_t *dst = px.row(y);
        if (taps == 7) {
            for (int i = 0; i < n; ++i) {
                float v = wts[0] * rows[0][i] + wts[1] * rows[1][i] + wts[2] * rows[2][i] + wts[3] * rows[3][i] +
                          wts[4] * rows[4][i] + wts[5] * rows[5][i] + wts[6] * rows[6][i] + 0.5f;
                // The weights are positive and sum to about 1, so v is never negative; only the
                // upper end needs a guard.
                dst[i] = uint8_t(std::min(v, 255.0f));
            }
        } else {
            for (int i = 0; i < n; ++i) {
                float v = 0.5f;
                for (int k = 0; k < taps; ++k)
                    v += wts[k] * rows[k][i];
                dst[i] = uint8_t(std::min(v, 255.0f));
            }
        }
    }
    return true;
}

void Mosaic24(const PixelRows &px, int block)
{
    if (block < 2)
        return;
    block = std::min(block, 32);
    std::vector<uint32_t> sums;
    for (int y0 = 0; y0 < px.height; y0 += block) {
        const int y1 = std::min(px.height, y0 + block);
        // Rounded up, so a partial block at the end of a row gets its own column: width 10 with
        // blocks of 4 gives 3 columns, the last 2 pixels wide. Its average divides by the pixels
        // really present.
        const int columns = (px.width + block - 1) / block;
        sums.assign(size_t(columns) * 3, 0);
        for (int y = y0; y < y1; ++y) {
            const uint8_t *p = px.row(y);
            for (int x = 0; x < px.width; ++x, p += 3) {
                // The largest sum, 32 * 32 * 255 = 261120, fits 32 bits easily, which relies on
                // the limit of 32 above.
                uint32_t *s = &sums[size_t(x / block) * 3];
                s[0] += p[0];
                s[1] += p[1];
                s[2] += p[2];
            }
        }
        for (int bx = 0; bx < columns; ++bx) {
            const int x0 = bx * block, x1 = std::min(px.width, x0 + block);
            const uint32_t count = uint32_t((x1 - x0) * (y1 - y0));
            uint8_t avg[3];
            for (int c = 0; c < 3; ++c)
                avg[c] = uint8_t(sums[size_t(bx) * 3 + c] / count);
            for (int y = y0; y < y1; ++y) {
                uint8_t *p = px.row(y) + 3 * x0;
                for (int x = x0; x < x1; ++x, p += 3) {
                    p[0] = avg[0];
                    p[1] = avg[1];
                    p[2] = avg[2];
                }
            }
        }
    }
}

// Darkening scales levels to 0..top, so black stays black; fading scales them to k..255, so white
// stays white. At 60 percent, top and k are both 153, and level 100 becomes 60 when darkened and
// 153 + 40 = 193 when faded.
std::array<uint8_t, 256> WashOutTable(int percent, bool darken)
{
    std::array<uint8_t, 256> t{};
    if (darken) {
        const int top = 255 - MulDiv(255, 100 - percent, 100);
        for (int v = 0; v < 256; ++v)
            t[v] = ClampKernelByte(MulDiv(top, v, 255));
    } else {
        const int k = MulDiv(255, percent, 100);
        for (int v = 0; v < 256; ++v)
            t[v] = ClampKernelByte(k + MulDiv(255 - k, v, 255));
    }
    return t;
}

void FlattenMaskOverGrey24(const PixelRows &px, const PixelRows &mask)
{
    // Only the area common to both is changed. The mask has one byte a pixel, the picture three.
    const int w = std::min(px.width, mask.width), h = std::min(px.height, mask.height);
    for (int y = 0; y < h; ++y) {
        uint8_t *p = px.row(y);
        const uint8_t *m = mask.row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int a = m[x];
            const int grey = (192 * (255 - a) + 127) / 255;
            // With mask value 128, grey is 24511 / 255 = 96 and a channel of 200 gives 25727 / 255
            // = 100, together 196. The sum cannot pass 255, since the first part is at most a and
            // the second at most 255 - a. A mask value of 255 leaves the channel unchanged.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t((p[c] * a + 127) / 255 + grey);
        }
    }
}

// Both sides must have the same depth and must not overlap, since source rows are still read while
// output rows are written.
void ResamplePixels(const PixelRows &src, const PixelRows &dst, int bitCount)
{
    if (src.empty() || dst.empty())
        return;
    // Dividing by one less than the size maps last onto last: 5 pixels to 3 gives a step of 2 and
    // sources 0, 2, 4. An output of one pixel would divide by 0, so it uses 1 and takes source
    // pixel 0.
    const double xStep = double(src.width - 1) / (dst.width > 1 ? dst.width - 1 : 1);
    const double yStep = double(src.height - 1) / (dst.height > 1 ? dst.height - 1 : 1);
    std::vector<int> xs(size_t(dst.width));
    for (int i = 0; i < dst.width; ++i)
        xs[i] = std::min(int(i * xStep + 0.5), src.width - 1);
    // 0 marks the packed depths, 1 and 4 bits, whose pixels share bytes and take the default
    // branch below.
    const int bytes = bitCount == 8 ? 1 : bitCount == 32 ? 4 : bitCount == 1 || bitCount == 4 ? 0 : 3;
    const size_t dstRowBytes = bytes ? size_t(dst.width) * bytes : (size_t(dst.width) * bitCount + 7) / 8;
    // xs rises, so the pixels that have a source pixel after theirs come first.
    int wide = 0;
    while (wide < dst.width - 1 && xs[size_t(wide)] < src.width - 1)
        ++wide;
    ForRowChunks(dst, [&](int j0, int j1) {
        // Starts afresh in each chunk, so the first row of a chunk is always sampled. Copying row
        // j - 1 there would read a row of another chunk, which may not be finished yet.
        int lastSource = -1;
        for (int j = j0; j < j1; ++j) {
            const int sy = std::min(int(j * yStep + 0.5), src.height - 1);
            uint8_t *out = dst.row(j);
            // When enlarging, neighbouring output rows often share a source row, and copying the
            // finished one is cheaper than sampling again.
            if (sy == lastSource) {
                std::memcpy(out, dst.row(j - 1), dstRowBytes);
                continue;
            }
            lastSource = sy;
            const uint8_t *in = src.row(sy);
            switch (bytes) {
            case 1:
                for (int i = 0; i < dst.width; ++i)
                    out[i] = in[xs[i]];
                break;
            case 3: {
                // Four bytes a pixel while both the source pixel and the output
                // pixel have another after them in their rows; the fourth byte
                // is written again by the next pixel.
                int i = 0;
                for (; i < wide; ++i) {
                    uint32_t v;
                    std::memcpy(&v, in + 3 * size_t(xs[i]), 4);
                    std::memcpy(out + 3 * size_t(i), &v, 4);
                }
                for (; i < dst.width; ++i) {
                    const uint8_t *p = in + 3 * size_t(xs[i]);
                    out[3 * i] = p[0];
                    out[3 * i + 1] = p[1];
                    out[3 * i + 2] = p[2];
                }
                break;
            }
            case 4:
                for (int i = 0; i < dst.width; ++i)
                    std::memcpy(out + 4 * size_t(i), in + 4 * size_t(xs[i]), 4);
                break;
            default:
                for (int i = 0; i < dst.width; ++i) {
                    // The leftmost pixel is in the highest bits. At 1 bit, source pixel 10 is in
                    // byte 1, shifted down by 7 - 2 = 5; at 4 bits, even pixels are in the upper
                    // half of a byte.
                    int v = bitCount == 1 ? (in[xs[i] >> 3] >> (7 - (xs[i] & 7))) & 1
                            : (xs[i] & 1) ? in[xs[i] >> 1] & 0x0F
                                          : in[xs[i] >> 1] >> 4;
                    // Only the bits of this pixel are replaced, so the other pixels in the byte
                    // and unused bits at the row's end survive.
                    if (bitCount == 1) {
                        uint8_t bit = uint8_t(0x80 >> (i & 7));
                        out[i >> 3] = v ? (out[i >> 3] | bit) : (out[i >> 3] & ~bit);
                    } else if (i & 1) {
                        out[i >> 1] = uint8_t((out[i >> 1] & 0xF0) | v);
                    } else {
                        out[i >> 1] = uint8_t((out[i >> 1] & 0x0F) | (v << 4));
                    }
                }
            }
        }
    });
}
