/*
 * Builds 8-bit masks in which 0 stands for transparent: fades computed from geometry, and masks
 * made from a picture's transparency data or a single colour index. A fade compares a pixel's
 * distance from its origin or starting edge with the reach of the shape in that direction and
 * turns the two into a grey value. CreateTransparencyMask starts from a fresh mask of the
 * picture's size and lets ApplyTransparencyInfo change it, or marks the key index itself; its
 * output stays cleared when a step fails.
 */
#include "image/DibMask.h"

#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;
using geom::kPi;

// Offsets of the fade origin from the centre for a direction (y down).
void EdgePoint(int direction, double hw, double hh, double &ox, double &oy)
{
    // Directions run clockwise: 0 top left, 1 top, 2 top right, 3 right, and on to 7 left. Even
    // ones are corners.
    static const int sx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static const int sy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    int d = direction & 7;
    ox = sx[d] * hw;
    oy = sy[d] * hh;
}

bool IsCorner(int direction)
{
    return direction == 0 || direction == 2 || direction == 4 || direction == 6;
}

} // namespace

MemBlock CreateFadeMaskBits(const FADEMASKPARAM &p, int width, int height)
{
    MemBlock block = CreateGrayMaskBits(width, height, false);
    DibLayout l;
    if (!block || !GetDibLayout(block, l))
        return {};
    const double w = width, h = height;
    // The centre is at the integer half of each side, as pixels count it.
    const double hw = width / 2, hh = height / 2;
    const bool centred = p.centred == 9;
    const int dir = std::clamp(p.direction, 0, 7);
    // Origin, and the shape's size, of the elliptic and rectangular fades.
    double ox = 0, oy = 0, a = 0, b = 0;
    if (!centred)
        EdgePoint(dir, hw, hh, ox, oy);
    // The shape reaches from its origin to the far side: from the middle of the top edge that is
    // half the width but the full height.
    if (centred) {
        a = hw;
        b = hh;
    } else if (IsCorner(dir)) {
        a = w;
        b = h;
    } else if (dir == 1 || dir == 5) {
        a = hw;
        b = h;
    } else {
        a = w;
        b = hh;
    }
    // An ellipse with half axes hw and hh only touches the sides; enlarged by the square root of 2
    // it passes through the corners, since 1/2 + 1/2 = 1, and the fade ends there.
    if (p.kind == 2) {
        a *= kSqrt2;
        b *= kSqrt2;
    }
    // Linear fades: the axis angle and the fade length.
    double theta = 0, L = 0;
    // Turning by theta makes the fade run along the turned x axis: for direction 1 (top) the
    // turned x is y itself, so the fade grows downwards.
    if (p.kind != 2 && p.kind != 3) {
        switch (dir) {
        case 7:
            theta = 0;
            L = w;
            break;
        case 1:
            theta = kPi / 2;
            L = h;
            break;
        case 3:
            theta = kPi;
            L = w;
            break;
        case 5:
            theta = 3 * kPi / 2;
            L = h;
            break;
        default: {
            double cx, cy;
            EdgePoint(dir, hw, hh, cx, cy);
            double B = GetVectorAngle(cx, cy);
            theta = NormalizeRadians(centred ? kPi / 2 - B : kPi - B);
            L = std::sqrt(w * w + h * h);
        }
        }
    }
    const double ct = std::cos(theta), st = std::sin(theta);
    for (int r = 0; r < height; ++r) {
        uint8_t *row = l.row(block.data(), r);
        const double y = r - hh;
        for (int i = 0; i < width; ++i) {
            const double x = i - hw;
            double d, R;
            if (p.kind == 2) {
                const double px = x - ox, py = y - oy;
                d = std::sqrt(px * px + py * py);
                // R is the distance from the origin to the ellipse along the line with slope k. A
                // vertical line has no slope, so b is used directly. With a = 2, b = 1 and k = 1,
                // R = sqrt(4 / 5 * 2), about 1.26.
                if (px == 0) {
                    R = b;
                } else {
                    const double k = py / px;
                    R = std::sqrt(a * a * b * b / (b * b + k * k * a * a) * (1 + k * k));
                }
            } else if (p.kind == 3) {
                // Away from the origin, d / R comes out as the larger of |px| / a and |py| / b:
                // with a = 100, b = 50 and the pixel at (40, 10) it is 0.4.
                const double px = x - ox, py = y - oy;
                d = std::sqrt(px * px + py * py);
                // Distance from the origin to the rectangle's border along
                // the pixel's direction.
                if (d == 0)
                    R = std::min(a, b);
                else if (std::abs(px) * b >= std::abs(py) * a)
                    R = a * d / std::abs(px);
                else
                    R = b * d / std::abs(py);
            } else {
                const double xr = x * ct + y * st; // turned counter-clockwise on the screen
                if (centred) {
                    d = std::abs(xr);
                    R = L / 2;
                } else {
                    d = xr + L / 2;
                    R = L;
                }
            }
            // start is the percentage kept full, transparent the percentage left empty at the far
            // end: with R = 200 and 25 for both, the fade runs from 50 to 150, and d = 100 gives
            // int(127.5) = 127.
            const double inner = R * p.start / 100.0;
            const double outer = R * (100 - p.transparent) / 100.0;
            int v;
            // Testing outer <= inner ahead of the division keeps it from dividing by 0; when start
            // and transparent add up to 100 or more, the fade becomes a hard edge at inner.
            if (d < inner)
                v = 255;
            else if (outer <= inner || d > outer)
                v = 0;
            else
                v = int(255 * (outer - d) / (outer - inner));
            v = std::clamp(v, 0, 255);
            if (p.flags & 1)
                v = 255 - v;
            row[i] = uint8_t(v);
        }
    }
    return block;
}

MemBlock CreateFadeMaskFor(const FADEMASKPARAM &p, int width, int height)
{
    constexpr int kFullSide = 512;
    const int64_t longer = std::max<int64_t>(std::abs(int64_t(width)), std::abs(int64_t(height)));
    // Twice the longer side, held within 16 to 512: 100 by 60 gives 200, 5 by 5 gives 16. The mask
    // is square, so its user has to fit it to the picture's shape.
    const int side = int(std::clamp<int64_t>(2 * longer, 16, kFullSide));
    return CreateFadeMaskBits(p, side, side);
}

// info is a 32-bit little-endian kind followed by its data. The refusals come before the first
// write, so on false the mask is unchanged. With the key kinds, pixels that do not match keep the
// value they had.
bool ApplyTransparencyInfo(const MemBlock &info, const MemBlock &bits, MemBlock &maskBits)
{
    DibLayout il, ml;
    if (info.size() < 4 || !GetDibLayout(bits, il) || !GetDibLayout(maskBits, ml) || ml.bitCount != 8 ||
        ml.width != il.width || ml.height != il.height)
        return false;
    const uint32_t kind = GetLE32(info.data());
    const uint8_t *data = info.data() + 4;
    const size_t dataSize = info.size() - 4;
    switch (kind) {
    case TRANSPARENCY_KEY_COLOR: {
        if (il.bitCount != 24 || dataSize < 4)
            return false;
        const uint8_t *key = data;
        for (int y = 0; y < il.height; ++y) {
            const uint8_t *s = il.row(bits.data(), y);
            uint8_t *m = ml.row(maskBits.data(), y);
            for (int x = 0; x < il.width; ++x)
                if (s[3 * x] == key[0] && s[3 * x + 1] == key[1] && s[3 * x + 2] == key[2])
                    m[x] = 0;
        }
        return true;
    }
    case TRANSPARENCY_KEY_INDEX: {
        if (il.bitCount != 8 || dataSize < 4)
            return false;
        const uint32_t key = GetLE32(data);
        for (int y = 0; y < il.height; ++y) {
            const uint8_t *s = il.row(bits.data(), y);
            uint8_t *m = ml.row(maskBits.data(), y);
            for (int x = 0; x < il.width; ++x)
                if (s[x] == key)
                    m[x] = 0;
        }
        return true;
    }
    case TRANSPARENCY_PER_INDEX: {
        if (il.bitCount > 8)
            return false;
        for (int y = 0; y < il.height; ++y) {
            const uint8_t *s = il.row(bits.data(), y);
            uint8_t *m = ml.row(maskBits.data(), y);
            for (int x = 0; x < il.width; ++x) {
                const size_t index = size_t(DibIndexAt(s, il.bitCount, x));
                if (index < dataSize)
                    m[x] = data[index];
            }
        }
        return true;
    }
    case TRANSPARENCY_ALPHA: {
        const size_t w = size_t(il.width);
        // The data has one byte per pixel and no row padding, unlike the mask, hence the copy row
        // by row. Dividing the size avoids the overflow a product could have.
        if (il.bitCount != 24 || dataSize / w < size_t(il.height))
            return false;
        // Stored order: the bottom row first, as in the mask's storage.
        for (int sr = 0; sr < il.height; ++sr)
            std::memcpy(maskBits.data() + ml.bitsOffset + size_t(sr) * ml.rowBytes, data + size_t(sr) * w, w);
        return true;
    }
    default:
        return false;
    }
}

void CreateTransparencyMask(DIBMASK &out, const MemBlock &bits, const MemBlock &transparencyInfo, int keyIndex)
{
    out.Clear();
    // keyIndex counts only when there is no info; a negative one means no key.
    if (transparencyInfo.isNull() && keyIndex < 0)
        return;
    DibLayout il;
    if (!GetDibLayout(bits, il))
        return;
    MemBlock mask = CreateGrayMaskBits(il.width, il.height, true);
    DibLayout ml;
    if (!mask || !GetDibLayout(mask, ml))
        return;
    if (!transparencyInfo.isNull()) {
        if (!ApplyTransparencyInfo(transparencyInfo, bits, mask))
            return;
    } else {
        if (il.bitCount > 8 || uint32_t(keyIndex) >= il.colors)
            return;
        for (int y = 0; y < il.height; ++y) {
            const uint8_t *s = il.row(bits.data(), y);
            uint8_t *m = ml.row(mask.data(), y);
            for (int x = 0; x < il.width; ++x)
                if (DibIndexAt(s, il.bitCount, x) == keyIndex)
                    m[x] = 0;
        }
    }
    out.size = uint32_t(ml.packedSize);
    out.width = ml.width;
    out.height = ml.height;
    out.hBits = std::move(mask);
}
