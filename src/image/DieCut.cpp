#include "image/DieCut.h"
#include "foundation/Geometry.h"

#include "foundation/DibBits.h"
#include "image/DIB.h"
#include "image/ImageEffect.h"
#include "platform/Dc.h"
#include "platform/DcRaster.h"
#include "platform/MulDiv.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using geom::kPi;

// The heart: drawn by hand in the 256-unit square.
constexpr std::array<IntPoint, 19> kHeart = {{{64, 0},
                                              {96, 0},
                                              {120, 16},
                                              {128, 48},
                                              {136, 16},
                                              {161, 0},
                                              {192, 0},
                                              {255, 0},
                                              {255, 48},
                                              {255, 96},
                                              {255, 160},
                                              {192, 208},
                                              {128, 255},
                                              {64, 208},
                                              {0, 160},
                                              {0, 96},
                                              {0, 48},
                                              {0, 0},
                                              {64, 0}}};

// A curved shape of the table, made from a closed curve sampled at one point
// per segment and joined by a smooth cubic through the samples:
// radius(t) = 1 - depth * (1 - cos(lobes * t)) / 2 for t round the circle,
// squeezed by (sx, sy), turned by `phase` turns of one step; `tension` is the
// share of the neighbours' chord that gives the tangent (1/6 is smooth,
// smaller gives sharper corners at the samples).
struct CurveShape {
    int segments;
    int lobes;
    double depth;
    double phase;
    double sx, sy;
    double tension;
};

constexpr double kSmooth = 1.0 / 6.0;

// Numbers 9, 10 and 12 to 18 (8 is the heart).
constexpr CurveShape kNamedCurves[] = {
    {6, 3, 0.40, 0.5, 1.0, 1.0, kSmooth},  // 9: trefoil
    {8, 4, 0.55, 0.0, 1.0, 1.0, kSmooth},  // 10: four-leaf clover
    {13, 0, 0.0, 0.0, 1.0, 0.72, kSmooth}, // 12: wide oval
    {7, 0, 0.0, 0.0, 1.0, 1.0, 0.10},      // 13: rounded heptagon
    {20, 10, 0.22, 0.0, 1.0, 1.0, kSmooth}, // 14: sun
    {15, 5, 0.45, 0.0, 1.0, 1.0, kSmooth}, // 15: five-petal flower
    {6, 0, 0.0, 0.0, 0.66, 1.0, kSmooth},  // 16: tall oval
    {11, 0, 0.0, 0.5, 1.0, 1.0, 0.08},     // 17: rounded 11-gon
    {6, 3, 0.62, 0.0, 1.0, 1.0, 0.12},     // 18: three-lobed shape
};

// Segment counts of the numbers 20 to 58.
constexpr int kTableSegments[39] = {16, 16, 20, 10, 12, 5,  6,  8,  12, 12, 8,  3,  8,  12, 4,  7,   6, 5, 8, 3,
                                    16, 12, 11, 6,  10, 6,  16, 6,  16, 14, 13, 18, 16, 15, 7,  8, 108, 4, 4};

// The table's shapes follow their segment counts: an even count makes a
// flower or scallop of half as many lobes, deeper or shallower by its place;
// an odd count a rounded polygon, upright or squeezed. The longest chain is
// the perforated edge of a stamp.
CurveShape TableCurve(int index)
{
    const int n = kTableSegments[index];
    CurveShape c{n, 0, 0.0, 0.0, 1.0, 1.0, kSmooth};
    if (n >= 60) {
        c.lobes = n / 2;
        c.depth = 0.05;
        c.sy = 0.8;
        return c;
    }
    static constexpr double kDepths[] = {0.15, 0.30, 0.45, 0.60, 0.22, 0.38};
    static constexpr double kSqueeze[] = {1.0, 0.75, 1.0, 0.85, 0.62};
    if (n % 2 == 0 && n >= 4) {
        c.lobes = n / 2;
        c.depth = kDepths[index % 6];
        c.phase = (index % 2) ? 0.5 : 0.0;
        c.tension = (index % 3 == 0) ? 0.1 : kSmooth;
    } else {
        c.sy = kSqueeze[index % 5];
        c.tension = (index % 2) ? 0.07 : kSmooth;
    }
    return c;
}

std::vector<IntPoint> MakeCurve(const CurveShape &s)
{
    const int n = s.segments;
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double t = 2 * kPi * (k + s.phase) / n;
        const double r = 1.0 - s.depth * (1.0 - std::cos(s.lobes * t)) / 2.0;
        xs[size_t(k)] = std::sin(t) * r * s.sx;
        ys[size_t(k)] = -std::cos(t) * r * s.sy;
    }
    auto at = [&](const std::vector<double> &v, int k) { return v[size_t(((k % n) + n) % n)]; };
    std::vector<double> cx, cy;
    for (int k = 0; k < n; ++k) {
        cx.push_back(at(xs, k));
        cy.push_back(at(ys, k));
        cx.push_back(at(xs, k) + (at(xs, k + 1) - at(xs, k - 1)) * s.tension);
        cy.push_back(at(ys, k) + (at(ys, k + 1) - at(ys, k - 1)) * s.tension);
        cx.push_back(at(xs, k + 1) - (at(xs, k + 2) - at(xs, k)) * s.tension);
        cy.push_back(at(ys, k + 1) - (at(ys, k + 2) - at(ys, k)) * s.tension);
    }
    cx.push_back(cx[0]);
    cy.push_back(cy[0]);
    // Fill the square: the control points span 0..255 each way.
    const auto [x0, x1] = std::minmax_element(cx.begin(), cx.end());
    const auto [y0, y1] = std::minmax_element(cy.begin(), cy.end());
    const double ox = *x0, oy = *y0, w = std::max(*x1 - ox, 1e-9), h = std::max(*y1 - oy, 1e-9);
    std::vector<IntPoint> out;
    out.reserve(cx.size());
    for (size_t i = 0; i < cx.size(); ++i)
        out.push_back({int(std::lround((cx[i] - ox) / w * 255)), int(std::lround((cy[i] - oy) / h * 255))});
    return out;
}

const std::vector<std::vector<IntPoint>> &CurveTable()
{
    static const std::vector<std::vector<IntPoint>> table = [] {
        std::vector<std::vector<IntPoint>> t(size_t(kDieCutShapeCount) + 1);
        t[8].assign(kHeart.begin(), kHeart.end());
        const int named[] = {9, 10, 12, 13, 14, 15, 16, 17, 18};
        for (size_t i = 0; i < std::size(named); ++i)
            t[size_t(named[i])] = MakeCurve(kNamedCurves[i]);
        for (int i = 0; i < 39; ++i)
            t[size_t(20 + i)] = MakeCurve(TableCurve(i));
        return t;
    }();
    return table;
}

// One pass of the flattening with a step divisor; returns the segments it
// completed before the point limit.
int FlattenPass(const IntPoint *p, int segments, int divisor, std::vector<IntPoint> &out)
{
    out.clear();
    out.push_back(p[0]);
    for (int s = 0; s < segments; ++s) {
        const IntPoint &p0 = p[3 * s], &p1 = p[3 * s + 1], &p2 = p[3 * s + 2], &p3 = p[3 * s + 3];
        if (p0 == p1 && p2 == p3) {
            if (out.size() + 1 > size_t(kMaxFlattenedPoints))
                return s;
            out.push_back(p3);
            continue;
        }
        const int64_t mx = p0.x - -(3 * (int64_t(p1.x) + p2.x) + p3.x) / 8;
        const int64_t my = p0.y - -(3 * (int64_t(p1.y) + p2.y) + p3.y) / 8;
        const int64_t e = std::abs(mx - p0.x) + std::abs(my - p0.y) + std::abs(mx - p3.x) + std::abs(my - p3.y);
        int64_t n = e <= 2 ? e : e / divisor;
        n = std::clamp<int64_t>(n, 2, 2048);
        if (out.size() + size_t(n) > size_t(kMaxFlattenedPoints))
            return s;
        // Points far apart (a damaged file) are worked in 64 bits and
        // doubles, and the points found are held to the int range.
        const float ax = 3.0f * float(int64_t(p1.x) - p0.x), ay = 3.0f * float(int64_t(p1.y) - p0.y);
        const float bx = 3.0f * float(p0.x - 2 * int64_t(p1.x) + p2.x);
        const float by = 3.0f * float(p0.y - 2 * int64_t(p1.y) + p2.y);
        const float cx = float(int64_t(p3.x) - p0.x + 3 * (int64_t(p1.x) - p2.x));
        const float cy = float(int64_t(p3.y) - p0.y + 3 * (int64_t(p1.y) - p2.y));
        for (int64_t k = 1; k < n; ++k) {
            const float t = float(k) / float(n);
            const float px = t * ax + t * t * bx + t * t * t * cx;
            const float py = t * ay + t * t * by + t * t * t * cy;
            out.push_back({TruncToInt(p0.x + std::trunc(double(px + 0.5f))),
                           TruncToInt(p0.y + std::trunc(double(py + 0.5f)))});
        }
        out.push_back(p3);
    }
    return segments;
}

struct Affine {
    double cx, cy, dx, dy, cosT, sinT;
    bool rotate;
    IntPoint Map(double rx, double ry) const
    {
        // rx, ry: relative to the centre, before the shift.
        double x = rx + dx, y = ry + dy;
        if (rotate) {
            const double nx = x * cosT - y * sinT;
            const double ny = x * sinT + y * cosT;
            x = nx;
            y = ny;
        }
        return {int(std::clamp(cx + x, -2e9, 2e9)), int(std::clamp(cy + y, -2e9, 2e9))};
    }
};

} // namespace

const std::vector<IntPoint> &DieCutCurve(int number)
{
    static const std::vector<IntPoint> none;
    const auto &t = CurveTable();
    return number >= 0 && size_t(number) < t.size() ? t[size_t(number)] : none;
}

std::vector<IntPoint> FlattenDieCutChain(const IntPoint *control, int segments)
{
    std::vector<IntPoint> out;
    if (!control || segments <= 0)
        return out;
    int divisor = 6;
    bool first = true;
    for (;;) {
        const int done = FlattenPass(control, segments, divisor, out);
        if (done == segments)
            return out;
        if (first) {
            divisor = done > 0 ? int(std::min<int64_t>(6LL * (segments + done - 1) / done, 4096)) : 64;
            first = false;
        } else {
            divisor *= 2;
        }
        if (divisor > 2048)
            return {};
    }
}

std::vector<IntPoint> BuildDieCutPolygon(const IntRect &rect, int flags, double angle, const IMAGEEFFECT &effect)
{
    // 1. A single flip turns the other way.
    if (angle != 0 && ((flags & DIB_MIRROR) != 0) != ((flags & DIB_FLIP) != 0))
        angle = 360 - angle;
    angle = std::fmod(angle, 360.0);
    if (angle < 0)
        angle += 360;
    if (!std::isfinite(angle))
        angle = 0;

    // 2. The base rectangle: shrunk to the crop window and shifted.
    const int shape = effect.DieCutShape();
    auto toInt = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    const int width = toInt(int64_t(rect.right) - rect.left), height = toInt(int64_t(rect.bottom) - rect.top);
    IntRect base = rect;
    int dx = 0, dy = 0;
    if (shape != 0) {
        const int sx = MulDiv(width, toInt(100 - int64_t(effect.WindowWidth())), 200);
        const int sy = MulDiv(height, toInt(100 - int64_t(effect.WindowHeight())), 200);
        base = {toInt(int64_t(rect.left) + sx), toInt(int64_t(rect.top) + sy), toInt(int64_t(rect.right) - sx),
                toInt(int64_t(rect.bottom) - sy)};
        dx = MulDiv(width, effect.WindowOffsetX(), 100);
        dy = MulDiv(height, effect.WindowOffsetY(), 100);
    }
    const double cx = (double(base.left) + base.right) / 2, cy = (double(base.top) + base.bottom) / 2;
    const double rx = (double(base.right) - base.left) / 2, ry = (double(base.bottom) - base.top) / 2;
    const double theta = -angle * kPi / 180;
    const Affine map{cx, cy, double(dx), double(dy), std::cos(theta), std::sin(theta), angle != 0};

    // 3-4. The points, turned and shifted.
    std::vector<IntPoint> pts;
    auto ring = [&](int n, double startDeg, double inner) {
        for (int k = 0; k < n; ++k) {
            const double a = k * 2 * kPi / n + startDeg * kPi / 180;
            const double f = (inner > 0 && (k % 2) == 1) ? inner : 1.0;
            pts.push_back(map.Map(std::sin(a) * rx * f, -std::cos(a) * ry * f));
        }
    };
    auto fixed = [&](std::initializer_list<std::pair<double, double>> list) {
        for (auto [x, y] : list)
            pts.push_back(map.Map(x - cx, y - cy));
    };
    auto curve = [&](const std::vector<IntPoint> &unit, int segments) {
        std::vector<IntPoint> control;
        control.reserve(size_t(segments) * 3 + 1);
        for (int i = 0; i <= 3 * segments; ++i) {
            const IntPoint &u = unit[size_t(i) % unit.size()];
            control.push_back({toInt(base.left + int64_t(MulDiv(toInt(int64_t(base.right) - base.left), u.x, 256))),
                               toInt(base.top + int64_t(MulDiv(toInt(int64_t(base.bottom) - base.top), u.y, 256)))});
        }
        for (const IntPoint &p : FlattenDieCutChain(control.data(), segments))
            pts.push_back(map.Map(p.x - cx, p.y - cy));
    };

    switch (shape) {
    case 0:
    case 5:
        fixed({{base.left, base.top}, {base.right, base.top}, {base.right, base.bottom}, {base.left, base.bottom}});
        break;
    case 1:
        ring(90, 0, 0);
        break;
    case 2:
        ring(4, 0, 0);
        break;
    case 3:
        ring(10, 0, 0.55);
        break;
    case 4:
        fixed({{cx, base.top}, {base.right, base.bottom}, {base.left, base.bottom}});
        break;
    case 6:
        ring(5, 0, 0);
        break;
    case 7:
        ring(6, 30, 0);
        break;
    case 11:
        ring(40, 0, 0.75);
        break;
    case 19:
        ring(10, 0, 0.38);
        break;
    case kDieCutUserOutline: {
        const int count = effect.OutlinePointCount();
        const int segments = count / 3;
        if (segments <= 0)
            break;
        const int refW = effect.OutlineRefWidth(), refH = effect.OutlineRefHeight();
        std::vector<IntPoint> unit;
        unit.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const OutlinePoint p = effect.OutlinePointAt(i);
            unit.push_back({MulDiv(p.x, 256, refW), MulDiv(p.y, 256, refH)});
        }
        curve(unit, segments);
        break;
    }
    default:
        if (const auto &unit = DieCutCurve(shape); !unit.empty())
            curve(unit, int(unit.size() - 1) / 3);
        else
            fixed({{base.left, base.top}, {base.right, base.top}, {base.right, base.bottom}, {base.left, base.bottom}});
        break;
    }

    // 6. Flips reflect about the centre.
    for (IntPoint &p : pts) {
        if (flags & DIB_MIRROR)
            p.x = int(std::clamp(2 * cx - p.x, -2e9, 2e9));
        if (flags & DIB_FLIP)
            p.y = int(std::clamp(2 * cy - p.y, -2e9, 2e9));
    }
    return pts;
}

MemBlock CreateDieCutMaskBits(const IMAGEEFFECT *effect, int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide)
        return {};
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    const uint64_t size = GetPackedDibSize(h);
    if (size > MemBlock::kMaxBytes)
        return {};
    h.biSizeImage = uint32_t(DibRowBytes(1, width) * uint64_t(height));
    MemBlock block = MemBlock::Alloc(size_t(size));
    if (!block)
        return {};
    h.Write(block.data());
    uint8_t *table = block.data() + kDibHeaderSize;
    table[4] = table[5] = table[6] = 255; // entry 1 white
    DibLayout l;
    if (!GetDibLayout(block, l))
        return {};

    std::vector<IntPoint> poly;
    if (effect && effect->DieCutShape() != 0)
        poly = BuildDieCutPolygon({0, 0, width, height}, 0, 0, *effect);
    RasterDc dc(width, height);
    if (dc.Image().isNull())
        return {};
    if (poly.size() >= 3) {
        dc.SelectPen(Pen::Null());
        dc.SelectBrush(Brush::Solid(RGB(0, 0, 0)));
        dc.SetPolyFillMode(ALTERNATE);
        dc.Polygon(poly.data(), int(poly.size()));
    }
    dc.End();
    const QImage &img = dc.Image();
    for (int y = 0; y < height; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        uint8_t *row = l.row(block.data(), y);
        for (int x = 0; x < width; ++x)
            DibSetIndexAt(row, 1, x, (src[x] & 0xFFFFFF) != 0 ? 1 : 0);
    }
    return block;
}
