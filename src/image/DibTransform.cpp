// Mirroring, quarter turns and free rotation of packed DIBs.
#include "image/DIB.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Copies pixel sx of a source row to pixel dx of a destination row of the
// same depth.
inline void CopyPixel(const uint8_t *src, int sx, uint8_t *dst, int dx, int bitCount)
{
    if (bitCount == 24) {
        std::memcpy(dst + 3 * dx, src + 3 * sx, 3);
    } else if (bitCount == 8) {
        dst[dx] = src[sx];
    } else {
        DibSetIndexAt(dst, bitCount, dx, DibIndexAt(src, bitCount, sx));
    }
}

// A block with the source's header and colour table for a picture of
// width x height (biSizeImage set for the new size).
MemBlock NewLike(const MemBlock &src, const DibLayout &s, int width, int height, DibLayout &d)
{
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide)
        return {};
    uint64_t rows = DibRowBytes(s.bitCount, width) * uint64_t(height);
    uint64_t total = s.bitsOffset + rows;
    if (total > MemBlock::kMaxBytes)
        return {};
    MemBlock out = MemBlock::Alloc(size_t(total));
    if (!out)
        return {};
    std::memcpy(out.data(), src.data(), s.bitsOffset);
    BITMAPINFOHEADER h = s.header;
    h.biWidth = width;
    h.biHeight = height;
    h.biSizeImage = uint32_t(rows);
    h.Write(out.data());
    if (!GetDibLayout(out, d))
        return {};
    return out;
}

// Integer multiply-divide rounded half away from zero.
int MulDivRound(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    int64_t p = a * b;
    int64_t q = (std::abs(p) + std::abs(c) / 2) / std::abs(c);
    return int(((p < 0) != (c < 0)) ? -q : q);
}

// An angle brought into [0, 360).
double Normalize360(double a)
{
    if (!std::isfinite(a))
        return 0;
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

} // namespace

MemBlock FlipDibBits(const MemBlock &bits, int flags)
{
    DibLayout s, d;
    if (!GetDibLayout(bits, s) || s.bitCount == 32)
        return {};
    MemBlock out = NewLike(bits, s, s.width, s.height, d);
    if (!out)
        return {};
    for (int y = 0; y < s.height; ++y) {
        const uint8_t *src = s.row(bits.data(), (flags & DIB_FLIP) ? s.height - 1 - y : y);
        uint8_t *dst = d.row(out.data(), y);
        if (flags & DIB_MIRROR) {
            for (int x = 0; x < s.width; ++x)
                CopyPixel(src, s.width - 1 - x, dst, x, s.bitCount);
        } else {
            std::memcpy(dst, src, s.rowBytes);
        }
    }
    return out;
}

MemBlock RotateDibBits90(const MemBlock &bits, int flags, double angle)
{
    DibLayout s, d;
    if (!GetDibLayout(bits, s) || s.bitCount == 32)
        return {};
    MemBlock out = NewLike(bits, s, s.height, s.width, d);
    if (!out)
        return {};
    // The header is the source's with the sizes swapped; the image size is
    // recomputed by whoever attaches the block.
    PutLE32(out.data() + 20, 0);
    const bool L = angle > 180;
    const bool V = (flags & DIB_FLIP) != 0;
    const bool Hm = (flags & DIB_MIRROR) != 0;
    const uint8_t *sb = bits.data() + s.bitsOffset;
    uint8_t *db = out.data() + d.bitsOffset;
    // In stored order: destination row i comes from source column c, and
    // destination column j from source row s. Worked in square tiles so
    // that the column walk through the source stays in the cache.
    constexpr int kTile = 64;
    for (int i0 = 0; i0 < s.width; i0 += kTile) {
        const int i1 = std::min(i0 + kTile, s.width);
        for (int j0 = 0; j0 < s.height; j0 += kTile) {
            const int j1 = std::min(j0 + kTile, s.height);
            for (int i = i0; i < i1; ++i) {
                const int c = (L == V) ? i : s.width - 1 - i;
                uint8_t *dst = db + size_t(i) * d.rowBytes;
                for (int j = j0; j < j1; ++j) {
                    const int sr = (L == Hm) ? s.height - 1 - j : j;
                    CopyPixel(sb + size_t(sr) * s.rowBytes, c, dst, j, s.bitCount);
                }
            }
        }
    }
    return out;
}

IntRect GetRotatedBounds(const CDIB &dib, const IntRect &rect)
{
    // Stored rectangles can reach the ends of the int range.
    const int cx = int((int64_t(rect.left) + rect.right + 1) / 2);
    const int cy = int((int64_t(rect.top) + rect.bottom + 1) / 2);
    const int xs[4] = {rect.left, rect.right, rect.right, rect.left};
    const int ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
    IntRect out;
    for (int k = 0; k < 4; ++k) {
        double dx = double(xs[k]) - cx, dy = double(ys[k]) - cy;
        int x = int(std::clamp(cx + dx * dib.m_rotationCos - dy * dib.m_rotationSin, -2e9, 2e9));
        int y = int(std::clamp(cy + dx * dib.m_rotationSin + dy * dib.m_rotationCos, -2e9, 2e9));
        if (k == 0) {
            out = {x, y, x, y};
        } else {
            out.left = std::min(out.left, x);
            out.top = std::min(out.top, y);
            out.right = std::max(out.right, x);
            out.bottom = std::max(out.bottom, y);
        }
    }
    return out;
}

MemBlock RotateDibBitsAny(CDIB &dib, const MemBlock &bits, const IntRect &rect, int flags, bool blackBackground,
                          double angle)
{
    DibLayout s;
    if (!GetDibLayout(bits, s) || s.bitCount == 32)
        return {};
    const int w = s.width, h = s.height;
    // 1. The background: the first pure white (or black) table entry.
    int bgIndex = 0;
    const uint32_t wanted = blackBackground ? 0x000000u : 0xFFFFFFu;
    if (s.colors) {
        const auto pal = DibPalette(bits.data(), s);
        for (uint32_t i = 0; i < s.colors; ++i)
            if (pal[i] == wanted) {
                bgIndex = int(i);
                break;
            }
    }
    const uint8_t bgByte = blackBackground ? 0 : 255;
    // 2. The working size: the picture as it looks stretched into rect.
    int ww = w, wh = h;
    if (rect.Width() > 0 && rect.Height() > 0) {
        const double m = double(rect.Height()) / double(rect.Width());
        if (double(h) / double(w) >= m)
            wh = std::max(int(std::lround(m * w)), 2);
        else
            ww = std::max(int(std::lround(h / m)), 2);
    }
    // 3. The turn and the result's size.
    const double theta = -angle * std::numbers::pi / 180.0;
    dib.SetRotationRadians(theta);
    const IntRect box = GetRotatedBounds(dib, IntRect{0, 0, ww, wh});
    const int W = box.Width(), H = box.Height();
    const int cw = (ww + 1) / 2, ch = (wh + 1) / 2;
    DibLayout d;
    MemBlock out = NewLike(bits, s, W, H, d);
    if (!out)
        return {};
    uint8_t *db = out.data() + d.bitsOffset;
    // What lies outside the turned picture is the background; 1- and 4-bit
    // rows repeat the index in every bit or nibble.
    const int fill = s.bitCount == 24  ? bgByte
                     : s.bitCount == 8 ? bgIndex
                     : s.bitCount == 4 ? (bgIndex & 0x0F) * 0x11
                                       : ((bgIndex & 1) ? 0xFF : 0x00);
    const uint8_t *sb = bits.data() + s.bitsOffset;
    const double cs = dib.m_rotationCos, sn = dib.m_rotationSin;
    // Working coordinates scaled back to the source, once per column and row.
    std::vector<int> colMap(static_cast<size_t>(ww)), rowMap(static_cast<size_t>(wh));
    for (int k = 0; k < ww; ++k)
        colMap[size_t(k)] = std::min(MulDivRound(k, w, ww), w - 1);
    for (int k = 0; k < wh; ++k)
        rowMap[size_t(k)] = std::min(MulDivRound(k, h, wh), h - 1);
    const bool mirror = (flags & DIB_MIRROR) != 0, flip = (flags & DIB_FLIP) != 0;
    const bool direct = ww == w && wh == h && !mirror && !flip;
    // Inverse mapping, nearest neighbour, rows in stored order. Pixel i of a
    // row maps to fx = dx * cs - dy * sn + cw and fy = dx * sn + dy * cs + ch
    // (dx = i + box.left - cw); both are monotonic in i even as rounded, so
    // the pixels that land inside the working picture form one span, found
    // by bisection with the very same test. Truncation toward zero keeps
    // (-1, 0) on the first pixel.
    auto span = [&](double dysn, double dycs, int &lo, int &hi) {
        lo = hi = 0;
        // Each of the four bounds holds on a prefix or a suffix of the row;
        // the span is where all four hold, so test the bounds one by one.
        const auto bound = [&](int k, int i) {
            const double dx = i + box.left - cw;
            const double fx = dx * cs - dysn + cw;
            const double fy = dx * sn + dycs + ch;
            return k == 0 ? fx > -1.0 : k == 1 ? fy > -1.0 : k == 2 ? fx < ww : fy < wh;
        };
        int a = 0, b = W;
        for (int k = 0; k < 4 && a < b; ++k) {
            const bool first = bound(k, a), last = bound(k, b - 1);
            if (first && last)
                continue;
            if (!first && !last) {
                a = b;
                break;
            }
            // Bisection for the first pixel where the bound changes.
            int l = a, r = b - 1;
            while (r - l > 1) {
                const int m = l + (r - l) / 2;
                (bound(k, m) == first ? l : r) = m;
            }
            if (first)
                b = r;
            else
                a = r;
        }
        if (a < b) {
            lo = a;
            hi = b;
        }
    };
    const size_t pixelBytes = s.bitCount / 8;
    ParallelFor(H, ParallelGrain(H, 16), [&](int r0, int r1) {
        for (int row = r0; row < r1; ++row) {
            uint8_t *dst = db + size_t(row) * d.rowBytes;
            const double dy = row + box.top - ch;
            const double dysn = dy * sn, dycs = dy * cs;
            int lo, hi;
            span(dysn, dycs, lo, hi);
            if (pixelBytes == 0) {
                std::memset(dst, fill, d.rowBytes);
            } else {
                std::memset(dst, fill, size_t(lo) * pixelBytes);
                std::memset(dst + size_t(hi) * pixelBytes, fill, d.rowBytes - size_t(hi) * pixelBytes);
            }
            if (direct && s.bitCount == 24) {
                for (int i = lo; i < hi; ++i) {
                    const double dx = i + box.left - cw;
                    const int col = int(dx * cs - dysn + cw), srow = int(dx * sn + dycs + ch);
                    std::memcpy(dst + 3 * size_t(i), sb + size_t(srow) * s.rowBytes + 3 * size_t(col), 3);
                }
                continue;
            }
            for (int i = lo; i < hi; ++i) {
                const double dx = i + box.left - cw;
                int col = int(dx * cs - dysn + cw), srow = int(dx * sn + dycs + ch);
                if (mirror)
                    col = ww - col - 1;
                if (flip)
                    srow = wh - srow - 1;
                CopyPixel(sb + size_t(rowMap[size_t(srow)]) * s.rowBytes, colMap[size_t(col)], dst, i, s.bitCount);
            }
        }
    });
    return out;
}

MemBlock CDIB::CreateTransformedBits(int flags, bool blackBackground, double angle, IntRect &rect)
{
    angle = Normalize360(angle);
    flags &= DIB_MIRROR | DIB_FLIP;
    if (angle != 0 && flags == (DIB_MIRROR | DIB_FLIP)) {
        angle = Normalize360(angle + 180);
        flags = 0;
    }
    if (angle == 180)
        return FlipDibBits(m_bits, flags ^ (DIB_MIRROR | DIB_FLIP));
    if (angle == 0)
        return flags ? FlipDibBits(m_bits, flags) : MemBlock();
    if (angle == 90 || angle == 270) {
        const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
        rect.left = (l + r + 1) / 2 - (b - t) / 2;
        rect.top = (t + b + 1) / 2 - (r - l) / 2;
        rect.right = rect.left + (b - t);
        rect.bottom = rect.top + (r - l);
        // The free rotation mirrors before it turns; so must a quarter turn,
        // or a mirrored picture would jump half a turn at 90 and 270
        // degrees. Mirroring before a quarter turn is flipping after it.
        const int after = ((flags & DIB_MIRROR) ? DIB_FLIP : 0) | ((flags & DIB_FLIP) ? DIB_MIRROR : 0);
        return RotateDibBits90(m_bits, after, angle);
    }
    const IntRect original = rect;
    SetRotation(-angle);
    rect = GetRotatedBounds(*this, rect);
    return RotateDibBitsAny(*this, m_bits, original, flags, blackBackground, angle);
}
