#include "image/PixelFilters.h"

#include "platform/MemBlock.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace {

inline uint8_t ClampByte(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline uint8_t ClampByte(double v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A packed copy of a picture's rows, for filters whose rows are written on
// several threads while every output comes from the unchanged input.
class RowCopy
{
public:
    // Room for the rows, not yet set.
    bool allocate(const PixelRows &px)
    {
        const size_t n = size_t(px.width) * 3;
        m_block = MemBlock::AllocForOverwrite(n * size_t(px.height));
        m_rows = {m_block.data(), ptrdiff_t(n), px.width, px.height};
        return bool(m_block);
    }
    bool make(const PixelRows &px)
    {
        if (!allocate(px))
            return false;
        const size_t n = size_t(px.width) * 3;
        ForRowChunks(px, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(m_rows.row(y), px.row(y), n);
        });
        return true;
    }
    uint8_t *row(int y) const { return m_rows.row(y); }

private:
    MemBlock m_block;
    PixelRows m_rows;
};

// Walks the inner rows with the unchanged rows above and below at hand; f
// writes the inner pixels of `out` (the row being changed). The outermost
// rows and columns stay as they are. Bands of rows run on the worker
// threads; the rows on either side of each band boundary are copied first,
// since the band beside may have changed them by the time they are read.
template <typename F> bool Neighbourhood3(const PixelRows &px, F f)
{
    if (px.width < 3 || px.height < 3)
        return true;
    const size_t n = size_t(px.width) * 3;
    const int inner = px.height - 2;
    const int minRows = std::max(16, int((256 << 10) / n));
    const int grain = ParallelGrain(inner, minRows);
    const int bands = (inner + grain - 1) / grain;
    // Per band: copies of rows y0 - 1 and y0 (y0 = 1 + b * grain) taken
    // before any band starts, then the band's own two working rows.
    std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[4 * n * size_t(bands)]);
    if (!buf)
        return false;
    auto slot = [&](int b, int k) { return buf.get() + n * (4 * size_t(b) + size_t(k)); };
    for (int b = 0; b < bands; ++b) {
        const int y0 = 1 + b * grain;
        std::memcpy(slot(b, 0), px.row(y0 - 1), n);
        std::memcpy(slot(b, 1), px.row(y0), n);
    }
    ParallelFor(inner, grain, [&](int i0, int i1) {
        const int y0 = 1 + i0, y1 = 1 + i1, b = i0 / grain;
        uint8_t *prev = slot(b, 2), *cur = slot(b, 3);
        std::memcpy(prev, slot(b, 0), n);
        std::memcpy(cur, slot(b, 1), n);
        for (int y = y0; y < y1; ++y) {
            // The row after the band is the next band's first.
            const uint8_t *next = (y + 1 == y1 && b + 1 < bands) ? slot(b + 1, 1) : px.row(y + 1);
            f(px.row(y), prev, cur, next, px.width);
            std::swap(prev, cur);
            std::memcpy(cur, next, n);
        }
    });
    return true;
}

// Stepped weights of the effect blur: for tap distance i the weight is e to
// the integer quotient of i² by -2·size², so runs of distances share one
// weight and each run is a box sum.
struct BlurSteps {
    struct Step {
        int lo, hi;
        int64_t weight; // 16.16 fixed point
    };
    std::vector<Step> steps;
    // Offset pairs (end, start) of prefix sums: the taps of step k lie in
    // [pos + start, pos + end - 1].
    struct Range {
        int step, start, end;
    };
    std::vector<Range> ranges;

    explicit BlurSteps(int size)
    {
        const int radius = 3 * size;
        const int64_t twoS2 = 2 * int64_t(size) * size;
        for (int i = 0; i <= radius; ++i) {
            int64_t q = int64_t(i) * i / twoS2;
            if (steps.empty() || steps.back().weight != std::llround(std::exp(-double(q)) * 65536.0))
                steps.push_back({i, i, std::llround(std::exp(-double(q)) * 65536.0)});
            else
                steps.back().hi = i;
        }
        for (int k = 0; k < int(steps.size()); ++k) {
            const Step &s = steps[k];
            if (s.lo == 0) {
                ranges.push_back({k, -s.hi, s.hi + 1});
            } else {
                ranges.push_back({k, -s.hi, -s.lo + 1});
                ranges.push_back({k, s.lo, s.hi + 1});
            }
        }
    }
    // The sum of the weights of the taps inside 0..n-1 around pos.
    int64_t norm(int pos, int n) const
    {
        int64_t total = 0;
        for (const Range &r : ranges) {
            int a = std::clamp(pos + r.start, 0, n), b = std::clamp(pos + r.end, 0, n);
            total += steps[r.step].weight * (b - a);
        }
        return total;
    }
};

// trunc(acc / norm) limited to 255, from the reciprocal of norm. The sums
// are integers below 2^31 and norm is below 2^22, so a quotient that is not
// whole lies at least 2^-22 from the next integer, far more than the error
// of the product; the small bias keeps whole quotients whole.
inline uint8_t Quotient(int64_t acc, double inverseNorm)
{
    const double q = double(acc) * inverseNorm + 1e-9;
    return uint8_t(q >= 255.0 ? 255 : int(q));
}

} // namespace

uint32_t EffectSeedFromClock()
{
    return uint32_t(std::time(nullptr));
}

void FilterPastel24(const PixelRows &px)
{
    for (int y = 0; y < px.height; ++y) {
        uint8_t *p = px.row(y);
        for (int x = 0; x < px.width; ++x, p += 3) {
            const int t = (p[0] + p[1] + p[2]) / 3;
            p[0] = uint8_t((p[0] + t) >> 1);
            p[1] = uint8_t((p[1] + t) >> 1);
            p[2] = uint8_t((p[2] + t) >> 1);
        }
    }
}

bool FilterOilPaint24(const PixelRows &px)
{
    RowCopy src;
    if (px.empty() || !src.make(px))
        return px.empty();
    const int w = px.width, h = px.height;
    ForRowChunks(px, [&](int ya, int yb) {
        for (int y = ya; y < yb; ++y) {
            const int y0 = std::max(0, y - 2), y1 = std::min(h - 1, y + 2);
            int hist[3][16] = {};
            auto column = [&](int x, int delta) {
                for (int r = y0; r <= y1; ++r) {
                    const uint8_t *p = src.row(r) + 3 * x;
                    hist[0][p[0] >> 4] += delta;
                    hist[1][p[1] >> 4] += delta;
                    hist[2][p[2] >> 4] += delta;
                }
            };
            for (int x = 0; x < std::min(2, w); ++x)
                column(x, 1);
            uint8_t *out = px.row(y);
            for (int x = 0; x < w; ++x) {
                if (x + 2 < w)
                    column(x + 2, 1);
                if (x - 3 >= 0)
                    column(x - 3, -1);
                for (int c = 0; c < 3; ++c) {
                    int best = -1, bestCount = 1;
                    for (int bin = 0; bin < 16; ++bin)
                        if (hist[c][bin] > bestCount) {
                            best = bin;
                            bestCount = hist[c][bin];
                        }
                    // With no bin holding two pixels the pixel keeps its value.
                    if (best >= 0)
                        out[3 * x + c] = uint8_t(16 * best);
                }
            }
        }
    });
    return true;
}

bool KuwaharaSmooth24(const PixelRows &px)
{
    const int w = px.width, h = px.height;
    // Below 4 x 4 no quadrant lies inside: every pixel keeps its value.
    if (w < 4 || h < 4)
        return true;
    // Statistics of every 4 x 4 block by its first column a and first row b,
    // built from per-row statistics of 4-pixel runs. Rows are kept in rings
    // of four: the blocks a pixel row needs start at rows y - 3 and y, and
    // block row y is made before pixel row y is written.
    const int A = w - 3;
    struct RunStats {
        std::vector<uint8_t> mx, mn;
        std::vector<uint16_t> sum;
    };
    struct BlockStats {
        std::vector<int16_t> score;
        std::vector<uint16_t> sum;
    };
    // Each chunk of rows reads the unchanged picture from a copy and keeps
    // its own rings.
    RowCopy src;
    if (!src.make(px))
        return false;
    std::atomic<bool> failed{false};
    ForRowChunks(px, [&](int ya, int yb) {
        RunStats runs[4];
        BlockStats blocks[4];
        try {
            for (auto &r : runs) {
                r.mx.resize(size_t(A) * 3);
                r.mn.resize(size_t(A) * 3);
                r.sum.resize(size_t(A) * 3);
            }
            for (auto &b : blocks) {
                b.score.resize(size_t(A));
                b.sum.resize(size_t(A) * 3);
            }
        } catch (const std::bad_alloc &) {
            failed = true;
            return;
        }
        auto makeRuns = [&](int y) {
            RunStats &r = runs[y & 3];
            const uint8_t *p = src.row(y);
            for (int a = 0; a < A; ++a)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t *q = p + 3 * a + c;
                    int v0 = q[0], v1 = q[3], v2 = q[6], v3 = q[9];
                    r.mx[3 * a + c] = uint8_t(std::max(std::max(v0, v1), std::max(v2, v3)));
                    r.mn[3 * a + c] = uint8_t(std::min(std::min(v0, v1), std::min(v2, v3)));
                    r.sum[3 * a + c] = uint16_t(v0 + v1 + v2 + v3);
                }
        };
        auto makeBlocks = [&](int b) {
            BlockStats &out = blocks[b & 3];
            const RunStats &r0 = runs[b & 3], &r1 = runs[(b + 1) & 3], &r2 = runs[(b + 2) & 3], &r3 = runs[(b + 3) & 3];
            for (int a = 0; a < A; ++a) {
                int score = 0;
                for (int c = 0; c < 3; ++c) {
                    const size_t i = size_t(3 * a + c);
                    score += std::max(std::max(r0.mx[i], r1.mx[i]), std::max(r2.mx[i], r3.mx[i])) -
                             std::min(std::min(r0.mn[i], r1.mn[i]), std::min(r2.mn[i], r3.mn[i]));
                    out.sum[i] = uint16_t(r0.sum[i] + r1.sum[i] + r2.sum[i] + r3.sum[i]);
                }
                out.score[a] = int16_t(score);
            }
        };
        // The blocks from row ya - 3 on, made as a walk from there would.
        const int first = std::max(0, ya - 3);
        for (int y = first; y < first + 3; ++y)
            makeRuns(y);
        for (int b = first; b < ya && b + 3 < h; ++b) {
            makeRuns(b + 3);
            makeBlocks(b);
        }
        for (int y = ya; y < yb; ++y) {
            if (y + 3 < h) {
                makeRuns(y + 3);
                makeBlocks(y);
            }
            uint8_t *out = px.row(y);
            for (int x = 0; x < w; ++x) {
                // Quadrants in their order: up-left, up-right, down-right, down-left
                // (up = earlier stored rows); the first lowest score wins.
                const int cand[4][2] = {{x - 3, y - 3}, {x, y - 3}, {x, y}, {x - 3, y}};
                int best = -1, bestScore = 1000;
                const BlockStats *bestBlock = nullptr;
                for (auto &q : cand) {
                    if (q[0] < 0 || q[0] >= A || q[1] < 0 || q[1] + 3 >= h)
                        continue;
                    const BlockStats &bs = blocks[q[1] & 3];
                    if (bs.score[q[0]] < bestScore) {
                        bestScore = bs.score[q[0]];
                        best = q[0];
                        bestBlock = &bs;
                    }
                }
                if (!bestBlock)
                    continue; // no quadrant inside the picture: the pixel stays
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = uint8_t(bestBlock->sum[3 * best + c] / 16);
            }
        }
    });
    return !failed;
}

bool FilterBlur24(const PixelRows &px, int size)
{
    if (size < 1 || px.empty())
        return true;
    const BlurSteps steps(size);
    const int w = px.width, h = px.height;
    const size_t n = size_t(w) * 3;

    // The vertical pass keeps running sums at every range end. A band of
    // rows starts them from scratch, which costs about as much as the
    // radius in rows per range end, so the rows go in one band per thread.
    std::vector<int> offsets;
    for (const auto &r : steps.ranges) {
        offsets.push_back(r.start);
        offsets.push_back(r.end);
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    auto indexOf = [&](int o) { return int(std::lower_bound(offsets.begin(), offsets.end(), o) - offsets.begin()); };
    struct RangeIdx {
        int32_t weight;
        int a, b;
    };
    std::vector<RangeIdx> idx;
    for (const auto &r : steps.ranges)
        idx.push_back({int32_t(steps.steps[r.step].weight), indexOf(r.start), indexOf(r.end)});
    const int minRows = std::max(12 * size + 16, int((256 << 10) / n));
    const int bandRows = std::max(minRows, (h + WorkerThreadCount() - 1) / WorkerThreadCount());
    const int bands = (h + bandRows - 1) / bandRows;
    const int rowGrain = ParallelGrain(h, std::max(1, int((256 << 10) / n)));
    const int rowChunks = (h + rowGrain - 1) / rowGrain;

    // Sums fit 32 bits: every output is at most 255 times the sum of its
    // weights (below 61 x 65,536), and a row prefix at most 255 x width;
    // the running sums of a band cover at most its rows and twice the
    // radius. Everything is had before the first pixel changes.
    std::vector<std::vector<int32_t>> prefix, accRow;
    std::vector<std::vector<std::vector<int32_t>>> rowPrefix;
    std::vector<double> normX, normY;
    RowCopy across;
    try {
        prefix.assign(size_t(rowChunks), std::vector<int32_t>((size_t(w) + 1) * 3));
        accRow.assign(size_t(std::max(rowChunks, bands)), std::vector<int32_t>(n));
        rowPrefix.assign(size_t(bands), std::vector<std::vector<int32_t>>(offsets.size(), std::vector<int32_t>(n)));
        normX.resize(size_t(w));
        normY.resize(size_t(h));
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!across.allocate(px))
        return false;
    for (int x = 0; x < w; ++x)
        normX[x] = 1.0 / double(steps.norm(x, w));
    for (int y = 0; y < h; ++y)
        normY[y] = 1.0 / double(steps.norm(y, h));

    // Horizontal, into the copy: box sums from the prefix sums of each row,
    // one range of taps at a time over the whole row (clamped only near the
    // ends).
    ParallelFor(h, rowGrain, [&](int ya, int yb) {
        std::vector<int32_t> &pre = prefix[size_t(ya / rowGrain)];
        std::vector<int32_t> &accV = accRow[size_t(ya / rowGrain)];
        for (int y = ya; y < yb; ++y) {
            const uint8_t *in = px.row(y);
            uint8_t *out = across.row(y);
            pre[0] = pre[1] = pre[2] = 0;
            for (size_t i = 0; i < n; ++i)
                pre[i + 3] = pre[i] + in[i];
            std::fill(accV.begin(), accV.end(), 0);
            for (const auto &r : steps.ranges) {
                const int32_t wt = int32_t(steps.steps[r.step].weight);
                const int x0 = std::clamp(-r.start, 0, w), x1 = std::clamp(w - r.end + 1, x0, w);
                const int32_t *p = pre.data();
                const ptrdiff_t oa = 3 * ptrdiff_t(r.start), ob = 3 * ptrdiff_t(r.end);
                int32_t *acc = accV.data();
                for (ptrdiff_t i = 3 * ptrdiff_t(x0); i < 3 * ptrdiff_t(x1); ++i)
                    acc[i] += wt * (p[i + ob] - p[i + oa]);
                auto clamped = [&](int x) {
                    const size_t a = size_t(std::clamp(x + r.start, 0, w)) * 3,
                                 b = size_t(std::clamp(x + r.end, 0, w)) * 3;
                    for (int c = 0; c < 3; ++c)
                        acc[3 * x + c] += wt * (pre[b + c] - pre[a + c]);
                };
                for (int x = 0; x < x0; ++x)
                    clamped(x);
                for (int x = x1; x < w; ++x)
                    clamped(x);
            }
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = Quotient(accV[3 * x + c], normX[x]);
        }
    });

    // Vertical, from the copy back into the picture: the sums of the rows
    // from a band's first range start up to each range end, advanced one
    // row at a time (only their differences count).
    ParallelFor(h, bandRows, [&](int ya, int yb) {
        auto &sums = rowPrefix[size_t(ya / bandRows)];
        std::vector<int32_t> &acc = accRow[size_t(ya / bandRows)];
        const int base = std::clamp(ya + offsets.front(), 0, h);
        for (size_t k = 0; k < offsets.size(); ++k)
            for (int r = base; r < std::clamp(ya + offsets[k], 0, h); ++r) {
                const uint8_t *s = across.row(r);
                for (size_t i = 0; i < n; ++i)
                    sums[k][i] += s[i];
            }
        for (int y = ya; y < yb; ++y) {
            std::fill(acc.begin(), acc.end(), 0);
            for (const RangeIdx &r : idx) {
                const int32_t *pa = sums[r.a].data(), *pb = sums[r.b].data();
                for (size_t i = 0; i < n; ++i)
                    acc[i] += r.weight * (pb[i] - pa[i]);
            }
            uint8_t *out = px.row(y);
            const double norm = normY[y];
            for (size_t i = 0; i < n; ++i)
                out[i] = Quotient(acc[i], norm);
            for (size_t k = 0; k < offsets.size(); ++k) {
                const int r = y + offsets[k];
                if (r < 0 || r >= h)
                    continue;
                const uint8_t *s = across.row(r);
                int32_t *p = sums[k].data();
                for (size_t i = 0; i < n; ++i)
                    p[i] += s[i];
            }
        }
    });
    return true;
}

bool FilterBleed24(const PixelRows &px, int size, EffectRandom &random)
{
    // Offsets reach trunc(1.01 x size) either way; sizes past any picture
    // side only move fewer pixels, and stay clear of integer overflow.
    size = std::clamp(size, 0, 1 << 20);
    RowCopy src;
    if (px.empty() || !src.make(px))
        return px.empty();
    // Each row takes two draws a pixel: a chunk of rows starts its own
    // generator where the walk over the rows before it would have left it.
    const uint64_t perRow = 2 * uint64_t(px.width);
    const EffectRandom start = random;
    random.Discard(perRow * uint64_t(px.height));
    ForRowChunks(px, [&](int ya, int yb) {
        EffectRandom random = start;
        random.Discard(perRow * uint64_t(ya));
        for (int y = ya; y < yb; ++y) {
            uint8_t *out = px.row(y);
            for (int x = 0; x < px.width; ++x) {
                const int dx = int((random.Next() * 2.01 / 32767 - 1) * size);
                const int dy = int((random.Next() * 2.01 / 32767 - 1) * size);
                int sx = x + dx, sy = y + dy;
                if (sx < 0 || sx >= px.width)
                    sx = x;
                if (sy < 0 || sy >= px.height)
                    sy = y;
                std::memcpy(out + 3 * x, src.row(sy) + 3 * sx, 3);
            }
        }
    });
    return true;
}

bool FilterWatercolor24(const PixelRows &px, EffectRandom &random)
{
    return KuwaharaSmooth24(px) && FilterBleed24(px, 2, random);
}

ToneTable ColorEffectTable(COLORREF colour, int percent)
{
    const double c = std::clamp(percent, 0, 100) / 100.0;
    const int comp[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    ToneTable t{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i)
            t[256 * k + i] = ClampByte((1 - c) * comp[k] + c * i);
    return t;
}

void FilterColor24(const PixelRows &px, COLORREF colour, int percent)
{
    ApplyToneTable24(px, ColorEffectTable(colour, percent));
}

ToneTable LensTintTable(COLORREF colour, int percent)
{
    const double c = std::clamp(percent, 0, 100) / 100.0;
    const int comp[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    ToneTable t{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i)
            t[256 * k + i] = ClampByte((c + (1 - c) * comp[k] / 255.0) * i);
    return t;
}

bool FilterLens24(const PixelRows &px, COLORREF colour, int percent, int radius)
{
    const ToneTable t = LensTintTable(colour, percent);
    const uint8_t *tables[3] = {t.data() + 512, t.data() + 256, t.data()}; // blue, green, red
    const double cx = px.width / 2.0, cy = px.height / 2.0;
    for (int y = 0; y < px.height; ++y) {
        uint8_t *p = px.row(y);
        const double dy = y - cy;
        for (int x = 0; x < px.width; ++x, p += 3) {
            const double dx = x - cx, d = std::sqrt(dx * dx + dy * dy);
            if (d > radius) {
                for (int c = 0; c < 3; ++c)
                    p[c] = tables[c][p[c]];
            } else if (radius > 0) {
                const double q = d / radius, u = q * q * q * q * q;
                for (int c = 0; c < 3; ++c)
                    p[c] = ClampByte(u * tables[c][p[c]] + (1 - u) * p[c]);
            }
            // At the very centre of a lens of radius 0 the pixel stays clear.
        }
    }
    return true;
}

bool FilterZoom24(const PixelRows &px, double strength)
{
    if (!std::isfinite(strength) || px.empty())
        return true;
    strength = std::clamp(strength, 0.0, 100.0);
    const int w = px.width, h = px.height;
    const double cx = w / 2.0, cy = h / 2.0;
    // Every output comes from a copy of the picture, so the rows are
    // independent; rows far from the centre walk further, so the chunks are
    // small.
    RowCopy copy;
    if (!copy.make(px))
        return false;
    ParallelFor(h, ParallelGrain(h, 4) / 4 + 1, [&](int ya, int yb) {
        for (int y = ya; y < yb; ++y) {
            uint8_t *out = px.row(y);
            const double dy = y - cy;
            for (int x = 0; x < w; ++x) {
                const double dx = x - cx, L = std::sqrt(dx * dx + dy * dy);
                const int n = int(L * strength * 0.1);
                if (n < 2)
                    continue;
                const double cs = dx / L, sn = dy / L;
                const uint8_t *p = copy.row(y) + 3 * x;
                uint32_t sum[3] = {p[0], p[1], p[2]}, count = 1;
                for (int r = 1; r < n; ++r) {
                    const int sx = int(cx + (L - r) * cs), sy = int(cy + (L - r) * sn);
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        break;
                    const uint8_t *q = copy.row(sy) + 3 * sx;
                    sum[0] += q[0];
                    sum[1] += q[1];
                    sum[2] += q[2];
                    ++count;
                }
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = uint8_t(sum[c] / count);
            }
        }
    });
    return true;
}

bool FilterEmboss24(const PixelRows &px)
{
    return Neighbourhood3(px, [](uint8_t *out, const uint8_t *prev, const uint8_t *, const uint8_t *, int w) {
        for (int i = 3; i < 3 * (w - 1); ++i)
            out[i] = ClampByte(out[i] - prev[i + 3] + 127);
    });
}

bool FilterSharpen24(const PixelRows &px)
{
    return Neighbourhood3(px, [](uint8_t *out, const uint8_t *up, const uint8_t *cur, const uint8_t *down, int w) {
        for (int i = 3; i < 3 * (w - 1); ++i)
            out[i] = ClampByte(5 * cur[i] - up[i] - down[i] - cur[i - 3] - cur[i + 3]);
    });
}

bool EdgeMagnitude24(const PixelRows &px)
{
    // N is the next stored row, S the one before.
    return Neighbourhood3(px, [](uint8_t *out, const uint8_t *s, const uint8_t *cur, const uint8_t *nrow, int w) {
        for (int i = 3; i < 3 * (w - 1); ++i) {
            const int hz = 2 * (cur[i + 3] - cur[i - 3]) + (nrow[i + 3] + s[i + 3]) - (nrow[i - 3] + s[i - 3]);
            const int vt = 2 * (nrow[i] - s[i]) + (nrow[i + 3] + nrow[i - 3]) - (s[i + 3] + s[i - 3]);
            out[i] = ClampByte(std::sqrt(double(hz * hz + vt * vt)));
        }
    });
}

bool LaplacianOnWhite24(const PixelRows &px)
{
    return Neighbourhood3(px, [](uint8_t *out, const uint8_t *up, const uint8_t *cur, const uint8_t *down, int w) {
        for (int i = 3; i < 3 * (w - 1); ++i) {
            const int around =
                up[i - 3] + up[i] + up[i + 3] + cur[i - 3] + cur[i + 3] + down[i - 3] + down[i] + down[i + 3];
            out[i] = ClampByte(8 * cur[i] - around + 255);
        }
    });
}

bool FilterOutline24(const PixelRows &px)
{
    // The outline is the negative of the gradient of the grey picture
    // combined with its Laplacian on white: both come from the same 3 x 3
    // neighbourhood of greys, so one pass makes what the two greyed copies
    // would. Border pixels keep their grey in both copies.
    ToGreyByLightness24(px);
    auto combine = [](int edge, int laplace) {
        const int p = 255 - ClampByte(255 - std::sqrt(double((255 - edge) * laplace)));
        return uint8_t(p);
    };
    const bool ok =
        Neighbourhood3(px, [&](uint8_t *out, const uint8_t *s, const uint8_t *cur, const uint8_t *nrow, int w) {
            for (int i = 3; i < 3 * (w - 1); ++i) {
                const int hz = 2 * (cur[i + 3] - cur[i - 3]) + (nrow[i + 3] + s[i + 3]) - (nrow[i - 3] + s[i - 3]);
                const int vt = 2 * (nrow[i] - s[i]) + (nrow[i + 3] + nrow[i - 3]) - (s[i + 3] + s[i - 3]);
                const int edge = ClampByte(std::sqrt(double(hz * hz + vt * vt)));
                const int around =
                    s[i - 3] + s[i] + s[i + 3] + cur[i - 3] + cur[i + 3] + nrow[i - 3] + nrow[i] + nrow[i + 3];
                out[i] = combine(edge, ClampByte(8 * cur[i] - around + 255));
            }
        });
    if (!ok)
        return false;
    auto border = [&](uint8_t *p) {
        for (int c = 0; c < 3; ++c)
            p[c] = combine(p[c], p[c]);
    };
    for (int y = 0; y < px.height; ++y) {
        uint8_t *row = px.row(y);
        if (y == 0 || y == px.height - 1 || px.width < 3 || px.height < 3) {
            for (int x = 0; x < px.width; ++x)
                border(row + 3 * x);
        } else {
            border(row);
            border(row + 3 * (px.width - 1));
        }
    }
    return true;
}

bool FilterFrostedGlass24(const PixelRows &px, int size, int percent)
{
    if (!FilterBlur24(px, size))
        return false;
    FilterColor24(px, 0xF4F4F4, percent);
    return true;
}

ToneTable NegativeTable()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(255 - i);
    return UniformToneTable(t);
}

ToneTable PosterizeTable(int levels)
{
    levels = std::clamp(levels, 2, 128);
    std::array<uint8_t, 256> t{};
    const double band = 256.0 / levels, step = 255.0 / (levels - 1);
    for (int i = 0; i < 256; ++i)
        t[i] = ClampByte(std::trunc(i / band) * step);
    return UniformToneTable(t);
}

ToneTable SolarizeTable()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = t[255 - i] = uint8_t(i * 255.0 / 127 + 0.5);
    return UniformToneTable(t);
}
