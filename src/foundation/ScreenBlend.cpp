// Masks from two renders, blending through a mask, and softening of the mask.
#include "foundation/Screen.h"
#include "platform/PixelKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The bytes per pixel of a block whose pixels are whole bytes (8, 24, 32
// bits), 0 otherwise.
int BytesPerPixel(const DibLayout &l)
{
    return l.bitCount >= 8 ? l.bitCount / 8 : 0;
}

// Two renders of the same size and depth, and a mask for them. The renders'
// layouts go to a and b.
bool RendersMatch(const CScreen &r1, const CScreen &r2, DibLayout &a, DibLayout &b)
{
    if (!r1.Image() || !r2.Image() || !GetDibLayout(r1.Image()->Block(), a) || !GetDibLayout(r2.Image()->Block(), b))
        return false;
    return a.width == b.width && a.height == b.height && a.bitCount == b.bitCount && BytesPerPixel(a) > 0;
}

int AlphaOf(int transparency)
{
    // 255 - transparency x 2.55, cut toward zero, in integers.
    int v = (25500 - transparency * 255) / 100;
    return std::clamp(v, 0, 255);
}

} // namespace

CMemory *CScreen::MakeAlphaMask(const CScreen &whiteRender, const CScreen &blackRender, int transparency)
{
    return MakeMergedMask(whiteRender, blackRender, transparency, nullptr);
}

CMemory *CScreen::MakeCoverageMask(const CScreen &render1, const CScreen &render2)
{
    return MakeMergedMask(render1, render2, 0, nullptr);
}

CMemory *CScreen::MakeMergedMask(const CScreen &whiteRender, const CScreen &blackRender, int transparency,
                                 const CScreen *weight)
{
    DibLayout a, b;
    if (!RendersMatch(whiteRender, blackRender, a, b))
        return nullptr;
    DibLayout wi, wm;
    if (weight) {
        if (!weight->Image() || !weight->Mask() || !GetDibLayout(weight->Image()->Block(), wi) ||
            !GetDibLayout(weight->Mask()->Block(), wm))
            return nullptr;
        if (BytesPerPixel(wi) == 0 || wm.bitCount != 8 || wi.width != a.width || wi.height != a.height ||
            wm.width != a.width || wm.height != a.height)
            return nullptr;
    }
    auto mask = std::make_unique<CMemory>(CreateGrayMaskBits(a.width, a.height, false));
    if (mask->IsNull())
        return nullptr;
    DibLayout m;
    GetDibLayout(mask->Block(), m);
    const int alpha = AlphaOf(transparency);
    const double keep = 1.0 - transparency / 100.0;
    const int bpp = BytesPerPixel(a);
    const int wbpp = weight ? BytesPerPixel(wi) : 0;
    for (int y = 0; y < a.height; ++y) {
        const uint8_t *p1 = a.row(whiteRender.Image()->GetData(), y);
        const uint8_t *p2 = b.row(blackRender.Image()->GetData(), y);
        uint8_t *mr = m.row(mask->GetData(), y);
        const uint8_t *wir = weight ? wi.row(weight->Image()->GetData(), y) : nullptr;
        const uint8_t *wmr = weight ? wm.row(weight->Mask()->GetData(), y) : nullptr;
        for (int x = 0; x < a.width; ++x) {
            if (p1[x * bpp] != p2[x * bpp])
                continue;
            if (!weight || wmr[x] == 0)
                mr[x] = uint8_t(weight ? 255 : alpha);
            else
                mr[x] = uint8_t(std::clamp(int(wir[x * wbpp] * keep), 0, 255));
        }
    }
    m_mask = std::move(mask);
    return m_mask.get();
}

CMemory *CScreen::ApplyImageToMask(const MemBlock &grey, int x0, int y0, int x1, int y1, int rowOffset, int percent,
                                   const CScreen *weight)
{
    DibLayout m, g, wi, wm;
    if (!m_mask || !GetDibLayout(m_mask->Block(), m) || m.bitCount != 8 || !GetDibLayout(grey, g) || g.bitCount != 8)
        return m_mask.get();
    bool useWeight = weight && weight->Image() && weight->Mask() && GetDibLayout(weight->Image()->Block(), wi) &&
                     GetDibLayout(weight->Mask()->Block(), wm) && BytesPerPixel(wi) > 0 && wm.bitCount == 8;
    const double keep = 1.0 - percent / 100.0;
    const int wbpp = useWeight ? BytesPerPixel(wi) : 0;
    // Only positions inside the mask and inside the grey picture are looked at.
    int64_t xa = std::max<int64_t>({x0, 0}),
            xb = std::min<int64_t>({x1, int64_t(m.width) - 1, int64_t(x0) + g.width - 1});
    int64_t ya = std::max<int64_t>({y0, int64_t(rowOffset)});
    int64_t yb = std::min<int64_t>({y1, int64_t(rowOffset) + m.height - 1, int64_t(y0) + g.height - 1});
    for (int64_t y = ya; y <= yb; ++y) {
        int my = int(y - rowOffset);
        uint8_t *mr = m.row(m_mask->GetData(), my);
        const uint8_t *gr = g.row(grey.data(), int(y - y0));
        const uint8_t *wir = nullptr, *wmr = nullptr;
        if (useWeight && my < wi.height && my < wm.height) {
            wir = wi.row(weight->Image()->GetData(), my);
            wmr = wm.row(weight->Mask()->GetData(), my);
        }
        for (int64_t x = xa; x <= xb; ++x) {
            if (mr[x] == 0)
                continue;
            int v = gr[x - x0];
            if (wmr && x < wi.width && x < wm.width && wmr[x] != 0)
                v = v * wir[x * wbpp] / 255;
            mr[x] = uint8_t(std::clamp(int(v * keep), 0, 255));
        }
    }
    return m_mask.get();
}

CMemory *CScreen::MakeMaskWithImage(const CScreen &render1, const CScreen &render2, const MemBlock &grey, int x0,
                                    int y0, int x1, int y1, int rowOffset, int percent, const CScreen *weight)
{
    if (!MakeCoverageMask(render1, render2))
        return nullptr;
    return ApplyImageToMask(grey, x0, y0, x1, y1, rowOffset, percent, weight);
}

std::unique_ptr<CMemory> CScreen::BlendWithMask(const CMemory *background, const CMemory *image,
                                                const CMemory *mask) const
{
    if (!image)
        image = m_image.get();
    if (!mask)
        mask = m_mask.get();
    DibLayout il, ml, bl;
    if (!image || !mask || !GetDibLayout(image->Block(), il) || !GetDibLayout(mask->Block(), ml))
        return nullptr;
    if (ml.bitCount != 8 || ml.width != il.width || ml.height != il.height)
        return nullptr;
    if (background &&
        (!GetDibLayout(background->Block(), bl) || bl.bitCount != 24 || bl.width != il.width || bl.height != il.height))
        return nullptr;
    MemBlock converted;
    const uint8_t *src = image->GetData();
    if (il.bitCount != 24) {
        converted = ConvertDibBitsTo24Bit(image->Block());
        if (!converted || !GetDibLayout(converted, il))
            return nullptr;
        src = converted.data();
    }
    auto out = std::make_unique<CMemory>(CreateBlank24BitBits(il.width, il.height));
    DibLayout ol;
    if (out->IsNull() || !GetDibLayout(out->Block(), ol))
        return nullptr;
    for (int y = 0; y < il.height; ++y) {
        const uint8_t *ir = il.row(src, y);
        const uint8_t *mr = ml.row(mask->GetData(), y);
        uint8_t *o = ol.row(out->GetData(), y);
        if (background) {
            const uint8_t *br = bl.row(background->GetData(), y);
            for (int x = 0; x < il.width; ++x, ir += 3, br += 3, o += 3) {
                const int m = mr[x];
                o[0] = MaskBlend(ir[0], br[0], m);
                o[1] = MaskBlend(ir[1], br[1], m);
                o[2] = MaskBlend(ir[2], br[2], m);
            }
        } else {
            for (int x = 0; x < il.width; ++x, ir += 3, o += 3) {
                const int m = mr[x];
                o[0] = MaskBlend(ir[0], 255, m);
                o[1] = MaskBlend(ir[1], 255, m);
                o[2] = MaskBlend(ir[2], 255, m);
            }
        }
    }
    return out;
}

std::unique_ptr<CMemory> CScreen::BlendWithMaskZoomed(const CMemory *background, int k, int ox, int oy) const
{
    DibLayout il, ml, bl;
    if (k < 1 || ox < 0 || oy < 0 || ox >= k || oy >= k || !m_image || !m_mask || !GetDibLayout(m_image->Block(), il) || !GetDibLayout(m_mask->Block(), ml))
        return nullptr;
    if (il.bitCount != 24 || ml.bitCount != 8 || ml.width != il.width || ml.height != il.height)
        return nullptr;
    if (background && (!GetDibLayout(background->Block(), bl) || bl.bitCount != 24))
        return nullptr;
    int64_t zw = int64_t(il.width) * k - ox, zh = int64_t(il.height) * k - oy;
    int ow = background ? bl.width : int(std::min<int64_t>(zw, kMaxDibSide + int64_t(1)));
    int oh = background ? bl.height : int(std::min<int64_t>(zh, kMaxDibSide + int64_t(1)));
    auto out = std::make_unique<CMemory>(CreateBlank24BitBits(ow, oh));
    DibLayout ol;
    if (out->IsNull() || !GetDibLayout(out->Block(), ol))
        return nullptr;
    for (int y = 0; y < oh; ++y) {
        uint8_t *o = ol.row(out->GetData(), y);
        const uint8_t *br = background ? bl.row(background->GetData(), y) : nullptr;
        if (y >= zh) {
            std::memcpy(o, br, size_t(3) * ow);
            continue;
        }
        const uint8_t *ir = il.row(m_image->GetData(), (y + oy) / k);
        const uint8_t *mr = ml.row(m_mask->GetData(), (y + oy) / k);
        int inside = int(std::min<int64_t>(zw, ow));
        for (int x = 0; x < inside; ++x) {
            int sx = (x + ox) / k;
            int m = mr[sx];
            const uint8_t *ip = ir + 3 * sx;
            uint8_t *op = o + 3 * x;
            if (br) {
                const uint8_t *bp = br + 3 * x;
                for (int c = 0; c < 3; ++c)
                    op[c] = MaskBlend(ip[c], bp[c], m);
            } else {
                for (int c = 0; c < 3; ++c)
                    op[c] = MaskBlend(ip[c], 255, m);
            }
        }
        if (br && inside < ow)
            std::memcpy(o + 3 * inside, br + 3 * inside, size_t(3) * (ow - inside));
    }
    return out;
}

bool CScreen::ResampleTo(CScreen &target, int width, int height) const
{
    return ResampleTo(target, width, height, IntRect{0, 0, width, height});
}

bool CScreen::ResampleTo(CScreen &target, int width, int height, const IntRect &piece) const
{
    DibLayout il, ml;
    if (width < 1 || height < 1 || !m_image || !m_mask || !GetDibLayout(m_image->Block(), il) ||
        !GetDibLayout(m_mask->Block(), ml) || il.bitCount != 24 || ml.bitCount != 8 || il.width != ml.width ||
        il.height != ml.height)
        return false;
    if (piece.left < 0 || piece.top < 0 || piece.right > width || piece.bottom > height || piece.IsRectEmpty())
        return false;
    const int pw = piece.Width(), ph = piece.Height();
    CScreen out;
    if (!out.CreateBlank({pw, ph}, true))
        return false;
    DibLayout ol, oml;
    if (!GetDibLayout(out.m_image->Block(), ol) || !GetDibLayout(out.m_mask->Block(), oml))
        return false;
    // The old pixels each new one takes, with their weights: enlarging, the
    // two around its centre (bilinear); reducing, every one its area covers,
    // by how much of it is covered, so that a thin soft line keeps its
    // strength however far it is reduced.
    struct Tap {
        int from;
        float weight;
    };
    auto taps = [](int n, int from) {
        auto out = std::vector<std::vector<Tap>>(size_t(n));
        const double scale = double(from) / n;
        for (int i = 0; i < n; ++i) {
            auto &t = out[size_t(i)];
            if (scale <= 1) {
                const double p = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
                const int a = int(p);
                t.push_back({a, float(1 - (p - a))});
                t.push_back({std::min(a + 1, from - 1), float(p - a)});
                continue;
            }
            const double lo = i * scale, hi = std::min((i + 1) * scale, double(from));
            for (int k = int(lo); k < hi && k < from; ++k)
                t.push_back({k, float((std::min(hi, k + 1.0) - std::max(lo, double(k))) / scale)});
        }
        return out;
    };
    const auto xs = taps(width, il.width), ys = taps(height, il.height);
    // Only the old rows the piece's new rows take.
    int rowFrom = il.height, rowTo = 0;
    for (int y = piece.top; y < piece.bottom; ++y)
        for (const Tap &t : ys[size_t(y)]) {
            rowFrom = std::min(rowFrom, t.from);
            rowTo = std::max(rowTo, t.from + 1);
        }
    // Across first, into opacity-weighted colours and opacity (4 a pixel).
    const uint8_t *img = m_image->GetData(), *msk = m_mask->GetData();
    std::vector<float> across(size_t(pw) * std::max(rowTo - rowFrom, 0) * 4, 0.0f);
    for (int y = rowFrom; y < rowTo; ++y) {
        const uint8_t *ir = il.row(img, y), *mr = ml.row(msk, y);
        float *a = across.data() + size_t(y - rowFrom) * pw * 4;
        for (int x = piece.left; x < piece.right; ++x, a += 4)
            for (const Tap &t : xs[size_t(x)]) {
                const float m = t.weight * mr[t.from];
                a[0] += m * ir[3 * t.from];
                a[1] += m * ir[3 * t.from + 1];
                a[2] += m * ir[3 * t.from + 2];
                a[3] += m;
            }
    }
    for (int y = 0; y < ph; ++y) {
        uint8_t *o = ol.row(out.m_image->GetData(), y), *om = oml.row(out.m_mask->GetData(), y);
        for (int x = 0; x < pw; ++x) {
            float v[4] = {0, 0, 0, 0};
            for (const Tap &t : ys[size_t(y + piece.top)]) {
                const float *a = across.data() + (size_t(t.from - rowFrom) * pw + x) * 4;
                for (int c = 0; c < 4; ++c)
                    v[c] += t.weight * a[c];
            }
            om[x] = uint8_t(std::clamp(int(v[3] + 0.5f), 0, 255));
            for (int c = 0; c < 3; ++c)
                o[3 * x + c] = uint8_t(v[3] > 0 ? std::clamp(int(v[c] / v[3] + 0.5f), 0, 255) : 0);
        }
    }
    target.m_image = std::move(out.m_image);
    target.m_mask = std::move(out.m_mask);
    return true;
}

bool CScreen::ErodeMask(int amount, int passes)
{
    return Erode(amount, passes, false);
}

bool CScreen::ErodeMaskWithMargin(int amount, bool keepEdges)
{
    return Erode(amount, 50, !keepEdges);
}

namespace {

// The erosion's samples along a side of n bytes: every s-th byte, sn of them.
// The step is measured against a span of the side (the whole side unless a
// rendering was made larger than what it softens), so that the softening's
// scale follows what is softened. Amounts above 1000 would give no samples
// per side; they soften as strongly as 1000.
void ErodeStep(int amount, int n, int span, int &s, int &sn)
{
    const int f = std::max(1000 / amount, 1);
    s = span <= f ? 1 : span / f + 1;
    sn = (n + s - 1) / s;
}

void ErodeStep(int amount, int n, int &s, int &sn)
{
    ErodeStep(amount, n, n, s, sn);
}

// The grid of samples an erosion works on, with a border of one cell.
struct ErodeGrid {
    int gw = 0, gh = 0;
    // The inner cells [c0, c1) x [r0, r1); the others keep the fill.
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    uint8_t fill = 0;
    std::vector<uint8_t> grid, eroded;
    // Per row: whether a cell or one of its two neighbours in the row is
    // clear, and the sum of the three; the column sums of three of these
    // give the 3 x 3 neighbourhoods.
    std::vector<uint8_t> clearRow;
    std::vector<int> sumRow;
};

// One pass: erode, then average each inner cell's eight neighbours.
// Answers whether the grid changed.
VESK_PIXEL_KERNEL bool ErodePass(ErodeGrid &t)
{
    const int gw = t.gw, gh = t.gh, c0 = t.c0, c1 = t.c1, r0 = t.r0, r1 = t.r1;
    uint8_t *const g = t.grid.data(), *const e = t.eroded.data(), *const z = t.clearRow.data();
    int *const hs = t.sumRow.data();
    // A cell keeps its value only if no cell of its neighbourhood is clear
    // (a clear cell itself gives 0 either way).
    std::fill(t.eroded.begin(), t.eroded.end(), t.fill);
    for (int r = r0 - 1; r <= r1; ++r) {
        const uint8_t *row = g + size_t(r) * gw;
        uint8_t *zr = z + size_t(r) * gw;
        for (int c = c0; c < c1; ++c)
            zr[c] = uint8_t((row[c - 1] == 0) | (row[c] == 0) | (row[c + 1] == 0));
    }
    for (int r = r0; r < r1; ++r) {
        const uint8_t *row = g + size_t(r) * gw;
        const uint8_t *za = z + size_t(r - 1) * gw, *zb = z + size_t(r) * gw, *zc = z + size_t(r + 1) * gw;
        uint8_t *er = e + size_t(r) * gw;
        for (int c = c0; c < c1; ++c)
            er[c] = (za[c] | zb[c] | zc[c]) ? 0 : row[c];
    }
    for (int r = 0; r < gh; ++r) {
        const uint8_t *er = e + size_t(r) * gw;
        int *hr = hs + size_t(r) * gw;
        for (int c = 1; c < gw - 1; ++c)
            hr[c] = er[c - 1] + er[c] + er[c + 1];
    }
    bool changed = false;
    for (int r = 1; r < gh - 1; ++r) {
        const int *ha = hs + size_t(r - 1) * gw, *hb = hs + size_t(r) * gw, *hc = hs + size_t(r + 1) * gw;
        const uint8_t *er = e + size_t(r) * gw;
        uint8_t *row = g + size_t(r) * gw;
        for (int c = 1; c < gw - 1; ++c) {
            const uint8_t v = uint8_t((ha[c] + hb[c] + hc[c] - er[c]) / 8);
            changed |= v != row[c];
            row[c] = v;
        }
    }
    return changed;
}

// Spreads the grid's samples (every sx-th byte across, sy-th down) back over
// the set bytes of the mask, bilinearly.
VESK_PIXEL_KERNEL void SpreadSamples(const ErodeGrid &t, const DibLayout &m, uint8_t *bits, int sx, int sy)
{
    const uint8_t *const g = t.grid.data();
    for (int y = 0; y < m.height; ++y) {
        uint8_t *row = bits + size_t(y) * m.rowBytes;
        const int j = y % sy, gr = y / sy + 1;
        const double v = double(j) / sy;
        const uint8_t *here = g + size_t(gr) * t.gw, *below = here + t.gw;
        for (int x = 0; x < m.width; ++x) {
            if (row[x] == 0)
                continue;
            const int i = x % sx, gc = x / sx + 1;
            const double a = here[gc];
            if (i == 0 && j == 0) {
                row[x] = uint8_t(a);
                continue;
            }
            const double u = double(i) / sx;
            const double r = here[gc + 1], d = below[gc], c = below[gc + 1];
            double val = a * (1 - u) * (1 - v) + r * u * (1 - v) + c * u * v + d * (1 - u) * v;
            row[x] = uint8_t(std::clamp(int(val), 0, 255));
        }
    }
}

} // namespace

bool CScreen::ErodeLeavesNothing(int width, int height, int amount, int passes, bool margins)
{
    // Without margins the grid's border is clear, and a grid at most two
    // samples across or down has every sample beside it: the first
    // erosion clears them all.
    if (margins || amount < 1 || passes < 1 || width < 1 || height < 1)
        return false;
    int s, sw, sh;
    ErodeStep(amount, width, s, sw);
    ErodeStep(amount, height, s, sh);
    return sw <= 2 || sh <= 2;
}

namespace {

// A separable box filter over a w x h grid, radius r: the mean (the window
// cut off at the grid's sides counts as clear, so that a filter is the same
// beside a side as anywhere).
void BoxMean(std::vector<double> &g, int w, int h, int r)
{
    const double n = 2.0 * r + 1;
    std::vector<double> t(g.size()), line;
    for (int y = 0; y < h; ++y) {
        const double *row = g.data() + size_t(y) * w;
        line.assign(size_t(w) + 1, 0);
        for (int x = 0; x < w; ++x)
            line[size_t(x) + 1] = line[size_t(x)] + row[x];
        for (int x = 0; x < w; ++x)
            t[size_t(y) * w + x] = (line[size_t(std::min(w, x + r + 1))] - line[size_t(std::max(0, x - r))]) / n;
    }
    for (int x = 0; x < w; ++x) {
        line.assign(size_t(h) + 1, 0);
        for (int y = 0; y < h; ++y)
            line[size_t(y) + 1] = line[size_t(y)] + t[size_t(y) * w + x];
        for (int y = 0; y < h; ++y)
            g[size_t(y) * w + x] = (line[size_t(std::min(h, y + r + 1))] - line[size_t(std::max(0, y - r))]) / n;
    }
}

// The greatest of line[i - r .. i + r] for every i, n values a step apart,
// in time independent of r: the maxima of blocks of 2r + 1, from their
// starts and from their ends, meet in every window.
void WindowMax(uint8_t *line, int n, ptrdiff_t step, int r, std::vector<uint8_t> &ahead, std::vector<uint8_t> &behind)
{
    if (r <= 0 || n <= 1)
        return;
    const int k = 2 * r + 1;
    ahead.assign(size_t(n), 0);
    behind.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        ahead[size_t(i)] = i % k == 0 ? line[i * step] : std::max(ahead[size_t(i) - 1], line[i * step]);
    for (int i = n - 1; i >= 0; --i)
        behind[size_t(i)] =
            i == n - 1 || (i + 1) % k == 0 ? line[i * step] : std::max(behind[size_t(i) + 1], line[i * step]);
    for (int i = 0; i < n; ++i) {
        const int lo = std::max(0, i - r), hi = std::min(n - 1, i + r);
        line[i * step] = std::max(behind[size_t(lo)], ahead[size_t(hi)]);
    }
}

// Grows the w x h bytes (rows of stride bytes) by rx across and ry down: each
// byte takes the greatest value within that reach.
std::vector<uint8_t> Grow(std::vector<uint8_t> bytes, int w, int h, int stride, int rx, int ry)
{
    std::vector<uint8_t> ahead, behind;
    for (int y = 0; y < h; ++y)
        WindowMax(bytes.data() + size_t(y) * stride, w, 1, rx, ahead, behind);
    for (int x = 0; x < w; ++x)
        WindowMax(bytes.data() + x, h, stride, ry, ahead, behind);
    return bytes;
}

// 0 below a, 1 above b, and a smooth step between.
double SmoothStep(double a, double b, double v)
{
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

uint8_t *CScreen::ShapeShade(const uint8_t *opacity, uint8_t shade[3], int &pictureRowBytes) const
{
    shade[0] = shade[1] = shade[2] = 0;
    DibLayout m, im;
    if (!m_mask || !GetDibLayout(m_mask->Block(), m) || !m_image || !GetDibLayout(m_image->Block(), im) ||
        im.bitCount != 24 || im.width != m.width || im.height != m.height)
        return nullptr;
    uint8_t *picture = m_image->GetData() + im.bitsOffset;
    double colour[3] = {0, 0, 0}, weight = 0;
    for (int y = 0; y < m.height; ++y) {
        const uint8_t *b = opacity + size_t(y) * m.rowBytes, *p = picture + size_t(y) * im.rowBytes;
        for (int x = 0; x < m.width; ++x) {
            for (int k = 0; k < 3; ++k)
                colour[k] += double(p[3 * x + k]) * b[x];
            weight += b[x];
        }
    }
    for (int k = 0; k < 3 && weight > 0; ++k)
        shade[k] = uint8_t(std::clamp(colour[k] / weight + 0.5, 0.0, 255.0));
    pictureRowBytes = im.rowBytes;
    return picture;
}

bool CScreen::SoftenShadowMask(int amount, int passes, int spanW, int spanH)
{
    DibLayout m;
    if (amount < 1 || passes < 1 || !m_mask || !GetDibLayout(m_mask->Block(), m) || m.bitCount != 8)
        return false;
    spanW = spanW > 0 ? std::min(spanW, m.width) : m.width;
    spanH = spanH > 0 ? std::min(spanH, m.height) : m.height;
    int sx, sw, sy, sh;
    ErodeStep(amount, m.width, spanW, sx, sw);
    ErodeStep(amount, m.height, spanH, sy, sh);
    uint8_t *bits = m_mask->GetData() + m.bitsOffset; // storage order, as the erosion works
    const size_t bytes = size_t(m.rowBytes) * m.height;
    const std::vector<uint8_t> before(bits, bits + bytes);
    if (!Erode(amount, passes, false, spanW, spanH))
        return false;
    int top = 0;
    for (uint8_t b : before)
        top = std::max<int>(top, b);
    // Distances below are counted in the erosion's samples.
    constexpr int kKeptMargin = 6, kBlur = 2, kDenseReach = 8;
    constexpr double kThinShare = 0.02;
    // What the erosion keeps, with a margin of a few samples, holds a wide
    // shape whole: its edges and corners fade inside that margin. What of
    // the shape lies beyond it (an outline, a line drawing, a star's arms)
    // the erosion has cleared; the more of the shape that is, the more the
    // blur below shows. One share for the whole shadow, and the greater of
    // the two ways, so that the shadow fades away from the shape's body as
    // both do: a share that changed from place to place would leave spots
    // and rings where it changes.
    // A byte counts as kept where the erosion leaves at least half of its
    // opacity close by: a stroke the erosion only fades to a faint remnant is
    // lost as much as one it clears, or its shadow would nearly vanish at
    // the one blur step where the remnant happens to survive.
    const std::vector<uint8_t> near =
        Grow(std::vector<uint8_t>(bits, bits + bytes), m.width, m.height, m.rowBytes, kKeptMargin * sx,
             kKeptMargin * sy);
    double lost = 0, whole = 0;
    for (size_t i = 0; i < bytes; ++i) {
        whole += before[i];
        if (2 * near[i] < before[i])
            lost += before[i];
    }
    const double thinness = whole > 0 ? SmoothStep(0.0, kThinShare, lost / whole) : 0.0;
    if (thinness <= 0)
        return true;
    // The blur: the shape's coverage spread over about as many samples as
    // the erosion fades, beside the shape too, and raised so that the
    // densest place nearby keeps the shape's opacity (a line stays as
    // strong as it is along its length); the raise itself is smoothed so
    // that it adds no edge.
    const size_t n = size_t(m.width) * m.height;
    std::vector<double> blurred(n, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            blurred[size_t(y) * m.width + x] = before[size_t(y) * m.rowBytes + x];
    const int blurReach = std::max(1, kBlur * std::max(sx, sy));
    BoxMean(blurred, m.width, m.height, blurReach);
    BoxMean(blurred, m.width, m.height, blurReach);
    std::vector<uint8_t> dense(bytes, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            dense[size_t(y) * m.rowBytes + x] =
                uint8_t(std::clamp(std::lround(blurred[size_t(y) * m.width + x]), 0L, 255L));
    dense = Grow(std::move(dense), m.width, m.height, m.rowBytes, kDenseReach * sx, kDenseReach * sy);
    std::vector<double> raise(n, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (const uint8_t d = dense[size_t(y) * m.rowBytes + x])
                raise[size_t(y) * m.width + x] = double(top) / d;
    BoxMean(raise, m.width, m.height, kDenseReach * std::max(sx, sy) / 2);
    uint8_t shade[3];
    int pictureRow = 0;
    uint8_t *picture = ShapeShade(before.data(), shade, pictureRow);
    // Bytes the shape left clear take the shape's colour, so that nothing of
    // another colour shows beside it.
    for (int y = 0; y < m.height; ++y) {
        const uint8_t *b = before.data() + size_t(y) * m.rowBytes;
        uint8_t *e = bits + size_t(y) * m.rowBytes;
        uint8_t *p = picture ? picture + size_t(y) * pictureRow : nullptr;
        for (int x = 0; x < m.width; ++x) {
            const size_t i = size_t(y) * m.width + x;
            const int value = int(thinness * std::min(blurred[i] * raise[i], double(top)) + 0.5);
            if (value <= e[x])
                continue;
            e[x] = uint8_t(value);
            if (b[x] == 0 && p)
                std::memcpy(p + 3 * x, shade, 3);
        }
    }
    return true;
}

namespace {

// A box filter of a fractional radius r along n values a step apart: the
// values within floor(r) count whole, the two just beyond with the fraction
// left over, the window's weights summing to 2r + 1. Values beyond the ends
// count as clear, so that a filter is the same beside an end as anywhere.
// The result changes smoothly with r.
VESK_PIXEL_KERNEL void FractionalBox(double *line, int n, ptrdiff_t step, double r, std::vector<double> &sums)
{
    const int whole = int(r);
    const double part = r - whole, weight = 2 * r + 1;
    sums.assign(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        sums[size_t(i) + 1] = sums[size_t(i)] + line[i * step];
    auto at = [&](int i) { return i >= 0 && i < n ? sums[size_t(i) + 1] - sums[size_t(i)] : 0.0; };
    for (int i = 0; i < n; ++i) {
        double v = sums[size_t(std::min(n, i + whole + 1))] - sums[size_t(std::max(0, i - whole))];
        if (part > 0)
            v += part * (at(i - whole - 1) + at(i + whole + 1));
        line[i * step] = v / weight;
    }
}

// The radius of a fractional box whose weights spread with the variance
// given: floor(r) = i spreads i (i + 1) / 3, and the fraction takes the
// spread up to that of i + 1 steadily.
double BoxRadiusForVariance(double variance)
{
    if (!(variance > 0))
        return 0;
    int i = int((std::sqrt(1 + 12 * variance) - 1) / 2);
    while (double(i + 1) * (i + 2) / 3 <= variance)
        ++i;
    while (i > 0 && double(i) * (i + 1) / 3 > variance)
        --i;
    const double inner = double(i) * (i + 1) * (2 * i + 1) / 3; // twice the sum of k^2 over 1..i
    const double next = double(i + 1) * (i + 1);
    const double f = (variance * (2 * i + 1) - inner) / (2 * (next - variance));
    return i + std::clamp(f, 0.0, 1.0);
}

// A bell-shaped blur of a w x h grid with the deviation given (pixels): three
// fractional boxes across and three down.
void BellBlur(std::vector<double> &g, int w, int h, double deviation)
{
    const double r = BoxRadiusForVariance(deviation * deviation / 3);
    if (r <= 0)
        return;
    std::vector<double> sums;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            FractionalBox(g.data() + size_t(y) * w, w, 1, r, sums);
        for (int x = 0; x < w; ++x)
            FractionalBox(g.data() + x, h, w, r, sums);
    }
}

} // namespace

bool CScreen::BlurShadowMask(double deviation, int opacity)
{
    DibLayout m;
    if (!(deviation > 0) || !m_mask || !GetDibLayout(m_mask->Block(), m) || m.bitCount != 8)
        return false;
    uint8_t *bits = m_mask->GetData() + m.bitsOffset;
    const size_t n = size_t(m.width) * m.height;
    std::vector<double> blurred(n);
    int top = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const uint8_t b = bits[size_t(y) * m.rowBytes + x];
            blurred[size_t(y) * m.width + x] = b;
            top = std::max<int>(top, b);
        }
    if (top == 0)
        return true;
    // A mask reduced from a finer rendering holds a thin line at a fraction
    // of its opacity: the shadow is raised to the opacity it was drawn with.
    if (opacity > 0)
        top = std::min(opacity, 255);
    // The colour the shape was drawn in, by its opacity: the bytes the blur
    // spreads onto, which the shape left clear, take it.
    uint8_t shade[3];
    int pictureRow = 0;
    uint8_t *picture = ShapeShade(bits, shade, pictureRow);
    BellBlur(blurred, m.width, m.height, deviation);
    // The shadow keeps its strength: where it is densest after the blur it
    // is as opaque as the shape was. One factor for the whole shadow, so
    // that it only fades away from its body, and grows (with the ink it
    // holds) as the blur grows.
    double peak = 0;
    for (double v : blurred)
        peak = std::max(peak, v);
    const double raise = peak > 0 ? top / peak : 0;
    for (int y = 0; y < m.height; ++y) {
        uint8_t *e = bits + size_t(y) * m.rowBytes;
        uint8_t *p = picture ? picture + size_t(y) * pictureRow : nullptr;
        for (int x = 0; x < m.width; ++x) {
            const int value = std::clamp(int(blurred[size_t(y) * m.width + x] * raise + 0.5), 0, top);
            if (e[x] == 0 && value > 0 && p)
                std::memcpy(p + 3 * x, shade, 3);
            e[x] = uint8_t(value);
        }
    }
    return true;
}

bool CScreen::BlurMask(double deviation)
{
    DibLayout m;
    if (!(deviation > 0) || !m_mask || !GetDibLayout(m_mask->Block(), m) || m.bitCount != 8)
        return false;
    uint8_t *bits = m_mask->GetData() + m.bitsOffset;
    std::vector<double> blurred(size_t(m.width) * m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            blurred[size_t(y) * m.width + x] = bits[size_t(y) * m.rowBytes + x];
    BellBlur(blurred, m.width, m.height, deviation);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            bits[size_t(y) * m.rowBytes + x] = uint8_t(std::clamp(int(blurred[size_t(y) * m.width + x] + 0.5), 0, 255));
    return true;
}

// Feathers the mask's edges on a subsampled copy: erode, then average the
// eight neighbours, for each pass; then spread the samples back over the
// set bytes bilinearly. With margins, the outer fifth of the picture on every
// side counts as opaque, so only edges inside the picture are softened.
bool CScreen::Erode(int amount, int passes, bool margins, int spanW, int spanH)
{
    DibLayout m;
    if (amount < 1 || !m_mask || !GetDibLayout(m_mask->Block(), m) || m.bitCount != 8)
        return false;
    int sx, sw, sy, sh;
    ErodeStep(amount, m.width, spanW > 0 ? spanW : m.width, sx, sw);
    ErodeStep(amount, m.height, spanH > 0 ? spanH : m.height, sy, sh);
    ErodeGrid t;
    t.gw = sw + 2;
    t.gh = sh + 2;
    t.fill = margins ? 255 : 0;
    const size_t cells = size_t(t.gw) * t.gh;
    t.grid.assign(cells, t.fill);
    t.eroded.assign(cells, 0);
    t.clearRow.assign(cells, 0);
    t.sumRow.assign(cells, 0);
    uint8_t *bits = m_mask->GetData() + m.bitsOffset; // storage order, bottom row first
    for (int r = 0; r < sh; ++r) {
        const uint8_t *src = bits + size_t(r) * sy * m.rowBytes;
        uint8_t *dst = t.grid.data() + size_t(r + 1) * t.gw + 1;
        for (int c = 0; c < sw; ++c)
            dst[c] = src[size_t(c) * sx];
    }
    // The cells that keep the fill: the grid's own border, or with margins
    // the outer fifth.
    const int mx = margins ? std::max(sw / 5, 1) : 0;
    const int my = margins ? std::max(sh / 5, 1) : 0;
    t.c0 = margins ? mx + 1 : 1;
    t.c1 = margins ? t.gw - mx : t.gw - 1;
    t.r0 = margins ? my + 1 : 1;
    t.r1 = margins ? t.gh - my : t.gh - 1;
    // A pass that changes nothing leaves every later one nothing to do.
    for (int pass = 0; pass < passes; ++pass)
        if (!ErodePass(t))
            break;
    SpreadSamples(t, m, bits, sx, sy);
    return true;
}

namespace {

int BlurRadius(bool printing, int level)
{
    // Radius by level; every level the callers pass (0 to 10) has one.
    static const int kRadius[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const int r = kRadius[std::clamp(level, 0, 10)];
    return printing ? (r * 3 + 1) / 2 : r; // r x 3 / 2 rounded to nearest
}

} // namespace

int CScreen::MaskBlurReach(bool printing, int level)
{
    return 3 * BlurRadius(printing, level);
}

bool CScreen::MergeMaskRect(bool printing, int level, const IntRect &rect)
{
    if (rect.IsRectEmpty())
        return true;
    if (!m_mask)
        return false;
    const int w = rect.Width(), h = rect.Height();
    auto copy = CopyDibRect(rect.left, rect.top, w, h, m_mask.get());
    if (!copy)
        return false;
    auto work = CreateMemoryBlock(copy->GetSize());
    if (work->IsNull())
        return false;
    std::memcpy(work->GetData(), copy->GetData(), copy->GetSize());
    DibLayout l;
    GetDibLayout(copy->Block(), l);
    const int r = BlurRadius(printing, level);
    // The weights e^-k, k = m^2 / (2 r^2) in integers, form a few steps;
    // each step is a window of the line, so every output byte is a short sum
    // of window sums taken from running totals:
    //   sum_i w(|i - x|) v(i) = sum_s (w_s - w_(s+1)) * (sum of v within M_s of x),
    // where M_s is the last distance of step s and w past the last step is 0.
    const int span = 3 * r;
    std::vector<int> reach;     // M_s
    std::vector<double> factor; // w_s - w_(s+1)
    for (int m = 0; m <= span; ++m) {
        const int k = (m * m) / (2 * r * r);
        const int kNext = ((m + 1) * (m + 1)) / (2 * r * r);
        if (m == span || kNext != k) {
            reach.push_back(m);
            factor.push_back(std::exp(-double(k)) - (m == span ? 0.0 : std::exp(-double(kNext))));
        }
    }
    // The weight sum at each position depends only on how much of each
    // window lies inside the line.
    auto weightSums = [&](int n) {
        std::vector<double> ws(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p)
            for (size_t st = 0; st < reach.size(); ++st)
                ws[size_t(p)] += factor[st] * double(std::min(p + reach[st], n - 1) - std::max(p - reach[st], 0) + 1);
        return ws;
    };
    // Blurs `count` lines side by side: line c's byte at position i is at
    // base + i * step + c; its running totals are kept interleaved too, so
    // both passes walk memory in order.
    constexpr int kChunk = 64;
    std::vector<int32_t> totals;
    auto blurLines = [&](const uint8_t *src, uint8_t *dst, int n, size_t step, int count,
                         const std::vector<double> &ws) {
        totals.assign((size_t(n) + 1) * size_t(count), 0);
        for (int i = 0; i < n; ++i) {
            const uint8_t *sp = src + size_t(i) * step;
            const int32_t *prev = totals.data() + size_t(i) * count;
            int32_t *cur = totals.data() + size_t(i + 1) * count;
            for (int c = 0; c < count; ++c)
                cur[c] = prev[c] + sp[c];
        }
        for (int p = 0; p < n; ++p) {
            uint8_t *dp = dst + size_t(p) * step;
            for (int c = 0; c < count; ++c) {
                double sum = 0;
                for (size_t st = 0; st < reach.size(); ++st) {
                    const int lo = std::max(p - reach[st], 0), hi = std::min(p + reach[st], n - 1);
                    sum += factor[st] * double(totals[size_t(hi + 1) * count + c] - totals[size_t(lo) * count + c]);
                }
                // The small allowance keeps an even area at its value
                // despite the rounding of the weighted sums.
                dp[c] = uint8_t(std::clamp(sum / ws[size_t(p)] + 1e-7, 0.0, 255.0));
            }
        }
    };
    uint8_t *cp = copy->GetData();
    uint8_t *wp = work->GetData();
    // Along the rows (one line at a time), then down the columns (a chunk
    // of neighbouring columns at a time; the order of the rows does not
    // matter to a symmetric blur).
    const std::vector<double> rowWeights = weightSums(w);
    for (int y = 0; y < h; ++y)
        blurLines(l.row(cp, y), l.row(wp, y), w, 1, 1, rowWeights);
    const std::vector<double> colWeights = weightSums(h);
    for (int x0 = 0; x0 < w; x0 += kChunk)
        blurLines(wp + l.bitsOffset + x0, cp + l.bitsOffset + x0, h, l.rowBytes, std::min(kChunk, w - x0), colWeights);
    PasteMaskRect(rect, copy->Block(), m_mask->Block());
    return true;
}

IntRect GetMaskBoundRect(const MemBlock &maskBits)
{
    DibLayout l;
    if (!GetDibLayout(maskBits, l) || l.bitCount != 8)
        return {};
    int left = l.width, top = l.height, right = 0, bottom = 0;
    for (int y = 0; y < l.height; ++y) {
        const uint8_t *row = l.row(maskBits.data(), y);
        for (int x = 0; x < l.width; ++x) {
            if (row[x]) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    if (right == 0)
        return {0, 0, l.width, l.height};
    return {left, top, right, bottom};
}

void PasteMaskRect(const IntRect &rect, const MemBlock &piece, MemBlock &maskBits)
{
    DibLayout m, p;
    if (!GetDibLayout(maskBits, m) || !GetDibLayout(piece, p) || m.bitCount != 8 || p.bitCount != 8)
        return;
    // Clip to the mask, then to the piece, keeping the piece anchored at the
    // rectangle's top-left.
    int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    int64_t right = std::min<int64_t>({rect.right, m.width, int64_t(rect.left) + p.width});
    int64_t bottom = std::min<int64_t>({rect.bottom, m.height, int64_t(rect.top) + p.height});
    for (int64_t y = top; y < bottom; ++y)
        if (right > left)
            std::memcpy(m.row(maskBits.data(), int(y)) + left,
                        p.row(piece.data(), int(y - rect.top)) + (left - rect.left), size_t(right - left));
}
