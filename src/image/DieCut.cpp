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

// The curved shapes are drawn as outlines of their own: each is a closed
// chain of straight and circular pieces (a piece is a cubic whose bow is a
// share of its chord: 0 straight, positive out of the shape, negative into
// it), walked clockwise on the screen from its first point, and spread over
// the 256-unit square.
struct Pt {
    double x, y;
};

// A point at angle a (degrees, 0 up, clockwise on screen) on the ellipse of
// radii rx, ry about c.
Pt Polar(Pt c, double rx, double ry, double a)
{
    const double t = a * kPi / 180;
    return {c.x + rx * std::sin(t), c.y - ry * std::cos(t)};
}
Pt Polar(Pt c, double r, double a)
{
    return Polar(c, r, r, a);
}

// The bow that makes a piece an arc of a circle spanning deg degrees.
double ArcBow(double deg)
{
    const double h = deg * kPi / 360;
    return (1 - std::cos(h)) / (2 * std::sin(h));
}

class Outline
{
public:
    explicit Outline(Pt start) { m_pts.push_back(start); }
    // A piece from the last point to p, bowed by bow x its chord.
    Outline &To(Pt p, double bow = 0)
    {
        const Pt a = m_pts.back();
        const double dx = p.x - a.x, dy = p.y - a.y, len = std::hypot(dx, dy);
        double k = len / 3, phi = 0;
        if (bow != 0 && len > 0) {
            phi = 2 * std::atan(2 * bow);
            k = 4.0 / 3.0 * std::tan(phi / 2) * len / (2 * std::sin(phi));
        }
        // Walking clockwise on the screen, the outside lies to the left of
        // the walk: (dy, -dx).
        const double ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
        const double nx = uy, ny = -ux, c = std::cos(phi), s = std::sin(phi);
        m_pts.push_back({a.x + k * (ux * c + nx * s), a.y + k * (uy * c + ny * s)});
        m_pts.push_back({p.x - k * (ux * c - nx * s), p.y - k * (uy * c - ny * s)});
        m_pts.push_back(p);
        return *this;
    }
    // An arc of the circle (c, r) from the last point's angle a0 to a1
    // (clockwise when a1 > a0), in n pieces; the last point must lie on it.
    Outline &Arc(Pt c, double r, double a0, double a1, int n)
    {
        for (int i = 1; i <= n; ++i)
            To(Polar(c, r, a0 + (a1 - a0) * i / n), (a1 > a0 ? 1 : -1) * ArcBow(std::abs(a1 - a0) / n));
        return *this;
    }
    // Closes the outline with a piece back to its first point.
    Outline &Close(double bow = 0) { return To(m_pts.front(), bow); }
    int Segments() const { return int(m_pts.size() - 1) / 3; }
    // Splits the longest pieces in two (the outline keeps its shape) until
    // there are n of them.
    Outline &SplitTo(int n)
    {
        while (Segments() < n) {
            int best = 0;
            double longest = -1;
            for (int s = 0; s < Segments(); ++s) {
                const Pt &a = m_pts[size_t(3 * s)], &b = m_pts[size_t(3 * s + 3)];
                const double l = std::hypot(b.x - a.x, b.y - a.y);
                if (l > longest)
                    longest = l, best = s;
            }
            const Pt *q = &m_pts[size_t(3 * best)];
            auto mid = [](Pt u, Pt v) { return Pt{(u.x + v.x) / 2, (u.y + v.y) / 2}; };
            const Pt p01 = mid(q[0], q[1]), p12 = mid(q[1], q[2]), p23 = mid(q[2], q[3]);
            const Pt a = mid(p01, p12), b = mid(p12, p23), m = mid(a, b);
            const Pt split[5] = {p01, a, m, b, p23};
            m_pts.erase(m_pts.begin() + 3 * best + 1, m_pts.begin() + 3 * best + 3);
            m_pts.insert(m_pts.begin() + 3 * best + 1, split, split + 5);
        }
        return *this;
    }
    const std::vector<Pt> &Points() const { return m_pts; }

private:
    std::vector<Pt> m_pts;
};

// A closed polygon through pts, every piece bowed by bow.
Outline Poly(const std::vector<Pt> &pts, double bow = 0)
{
    Outline o(pts.front());
    for (size_t i = 1; i < pts.size(); ++i)
        o.To(pts[i], bow);
    return o.Close(bow);
}

// n points alternating between radius outer and inner, from the top.
std::vector<Pt> StarPoints(int tips, double inner, double start = 0)
{
    std::vector<Pt> pts;
    for (int k = 0; k < 2 * tips; ++k)
        pts.push_back(Polar({0, 0}, k % 2 ? inner : 1.0, start + 180.0 * k / tips));
    return pts;
}

// Tips at radius 1 and valleys at inner, the pieces between bowed by bow.
Outline Flower(int petals, double inner, double bow, double start = 0)
{
    return Poly(StarPoints(petals, inner, start), bow);
}

// The named shapes 9, 10, 12 to 18 and the table's 20 to 58.
Outline MakeShape(int number)
{
    const Pt o{0, 0};
    switch (number) {
    case 9: { // fan: a sector opening upwards from its pivot
        const Pt pivot{0, 0.9};
        return Outline(pivot).To(Polar(pivot, 1.8, -55)).Arc(pivot, 1.8, -55, 55, 4).Close();
    }
    case 10: { // rounded rectangle
        const double w = 1, h = 0.75, r = 0.4;
        return Outline({-w + r, -h})
            .To({w - r, -h})
            .To({w, -h + r}, ArcBow(90))
            .To({w, h - r})
            .To({w - r, h}, ArcBow(90))
            .To({-w + r, h})
            .To({-w, h - r}, ArcBow(90))
            .To({-w, -h + r})
            .Close(ArcBow(90));
    }
    case 12: { // club: three round leaves on a flared stem
        const Pt top{0, -0.5}, right{0.48, 0.12}, left{-0.48, 0.12};
        const double r = 0.4;
        return Outline(Polar(top, r, -140))
            .Arc(top, r, -140, 140, 4)
            .To(Polar(right, r, -60))
            .Arc(right, r, -60, 220, 2)
            .To({0.3, 1.0}, -0.1)
            .To({-0.3, 1.0})
            .To(Polar(left, r, 140), -0.1)
            .Arc(left, r, 140, 420, 2)
            .Close();
    }
    case 13: // spade: a pointed leaf on a flared stem
        return Outline({0, -1})
            .To({0.8, 0.25}, 0.18)
            .To({0.08, 0.45}, 0.45)
            .To({0.35, 1.0}, -0.1)
            .To({-0.35, 1.0})
            .To({-0.08, 0.45}, -0.1)
            .To({-0.8, 0.25}, 0.45)
            .Close(0.18);
    case 14:
    case 56: { // cherry blossom: five round petals, each notched at its tip
        Outline s(Polar(o, 0.38, -36));
        for (int k = 0; k < 5; ++k) {
            const double a = 72.0 * k;
            s.To(Polar(o, 1.0, a - 13), 0.3)
                .To(Polar(o, 0.78, a))
                .To(Polar(o, 1.0, a + 13))
                .To(Polar(o, 0.38, a + 36), 0.3);
        }
        return number == 56 ? s.SplitTo(108) : s;
    }
    case 15: { // leaf: a serrated blade on its stem
        const int teeth = 6;
        auto edge = [](double t) { return 0.55 * std::sin(kPi * t); }; // t: 0 base, 1 tip
        Outline leaf({0.04, 0.6});
        for (int k = 1; k <= teeth; ++k) {
            const double t = double(k) / teeth;
            leaf.To({k == teeth ? 0.0 : edge(t) + 0.04, 0.6 - 1.6 * t}, 0.2);
        }
        for (int k = teeth - 1; k >= 0; --k) {
            const double t = double(k) / teeth;
            leaf.To({-edge(t) - 0.04, 0.6 - 1.6 * t}, 0.2);
        }
        return leaf.To({-0.04, 1.0}).To({0.04, 1.0}).Close();
    }
    case 16: { // water drop: a point above a round bottom
        const Pt c{0, 0.35};
        const double r = 0.62, a = std::acos(r / 1.35) * 180 / kPi;
        return Outline({0, -1}).To(Polar(c, r, a)).Arc(c, r, a, 360 - a, 4).Close();
    }
    case 17: { // cloud: puffs over a flat bottom
        const int puffs = 10;
        Outline s({-0.8, 0.55});
        for (int k = 1; k <= puffs; ++k) {
            const double a = -120 + 240.0 * k / puffs;
            const Pt p = k == puffs ? Pt{0.8, 0.55} : Polar({0, 0.25}, 1.0, 0.75, a);
            s.To(p, 0.42);
        }
        return s.Close();
    }
    case 18: { // crescent: horns to the right
        const Pt inner{0.95, 0};
        const Pt top = Polar(o, 1, 30), bottom = Polar(o, 1, 150);
        const double ri = std::hypot(top.x - inner.x, top.y - inner.y);
        const double ta = std::atan2(top.x - inner.x, -(top.y - inner.y)) * 180 / kPi;
        const double ba = std::atan2(bottom.x - inner.x, -(bottom.y - inner.y)) * 180 / kPi;
        return Outline(bottom).Arc(o, 1, 150, 390, 3).Arc(inner, ri, ta, ba, 3);
    }
    case 20: // eight-pointed star
        return Flower(8, 0.55, 0);
    case 21: { // scalloped circle
        std::vector<Pt> pts;
        for (int k = 0; k < 16; ++k)
            pts.push_back(Polar(o, 1, 360.0 * k / 16));
        return Poly(pts, 0.35);
    }
    case 22: // badge: ten short points
        return Flower(10, 0.78, 0);
    case 23: // star with curved edges
        return Flower(5, 0.42, -0.07);
    case 24: // six-pointed star
        return Flower(6, 0.577, 0);
    case 25: // house
        return Poly({{0, -1}, {1, -0.15}, {1, 1}, {-1, 1}, {-1, -0.15}});
    case 26: { // hexagon on its point
        std::vector<Pt> pts;
        for (int k = 0; k < 6; ++k)
            pts.push_back(Polar(o, 1, 60.0 * k));
        return Poly(pts);
    }
    case 27: { // octagon
        std::vector<Pt> pts;
        for (int k = 0; k < 8; ++k)
            pts.push_back(Polar(o, 1, 22.5 + 45.0 * k));
        return Poly(pts);
    }
    case 28: { // cross
        const double a = 0.33;
        return Poly({{-a, -1}, {a, -1}, {a, -a}, {1, -a}, {1, a}, {a, a}, {a, 1}, {-a, 1}, {-a, a}, {-1, a}, {-1, -a}, {-a, -a}});
    }
    case 29: // flower of six pointed petals
        return Flower(6, 0.3, 0.2);
    case 30: { // ticket: half-round notches in its ends
        const double w = 1, h = 0.6, n = 0.3;
        return Outline({-w, -h})
            .To({w, -h})
            .To({w, -n})
            .To({w, n}, -0.5)
            .To({w, h})
            .To({-w, h})
            .To({-w, n})
            .To({-w, -n}, -0.5)
            .Close();
    }
    case 31: { // curved triangle of three arcs
        std::vector<Pt> pts;
        for (int k = 0; k < 3; ++k)
            pts.push_back(Polar(o, 1, 120.0 * k));
        return Poly(pts, ArcBow(60));
    }
    case 32: // four round leaves
        return Flower(4, 0.45, 0.5, 45);
    case 33: { // scalloped square
        std::vector<Pt> pts;
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k < 3; ++k) {
                const double t = -1 + 2.0 * k / 3;
                const Pt p = side == 0 ? Pt{t, -1} : side == 1 ? Pt{1, t} : side == 2 ? Pt{-t, 1} : Pt{-1, -t};
                pts.push_back(p);
            }
        return Poly(pts, 0.3);
    }
    case 34: { // four-pointed star of curves
        std::vector<Pt> pts;
        for (int k = 0; k < 4; ++k)
            pts.push_back(Polar(o, 1, 90.0 * k));
        return Poly(pts, -0.12);
    }
    case 35: // arrow to the right
        return Poly({{-1, -0.35}, {0.2, -0.35}, {0.2, -0.85}, {1, 0}, {0.2, 0.85}, {0.2, 0.35}, {-1, 0.35}});
    case 36: // lightning
        return Poly({{0.2, -1}, {-0.55, 0.12}, {0, 0.12}, {-0.25, 1}, {0.55, -0.12}, {0, -0.12}});
    case 37: // shield
        return Outline({-0.85, -1})
            .To({0.85, -1})
            .To({0.85, 0.05})
            .To({0, 1}, 0.12)
            .To({-0.85, 0.05}, 0.12)
            .Close();
    case 38: // sparkle: four long curved points
        return Flower(4, 0.36, -0.06);
    case 39: { // triangle with hollow sides
        std::vector<Pt> pts;
        for (int k = 0; k < 3; ++k)
            pts.push_back(Polar(o, 1, 120.0 * k));
        return Poly(pts, -0.12);
    }
    case 40: { // four-leaf clover of heart-shaped leaves
        Outline s(Polar(o, 0.15, -45));
        for (int k = 0; k < 4; ++k) {
            const double a = 90.0 * k;
            s.To(Polar(o, 0.95, a - 24), 0.08)
                .To(Polar(o, 0.7, a), 0.4)
                .To(Polar(o, 0.95, a + 24), 0.4)
                .To(Polar(o, 0.15, a + 45), 0.08);
        }
        return s;
    }
    case 41: { // plaque: corners scooped out
        const double w = 1, h = 0.72, r = 0.36;
        const double b = -ArcBow(45);
        return Outline({-w + r, -h})
            .To({w - r, -h})
            .To(Polar({w, -h}, r, 180 + 45 + 0), b)
            .To({w, -h + r}, b)
            .To({w, h - r})
            .To(Polar({w, h}, r, 270 + 45), b)
            .To({w - r, h}, b)
            .To({-w + r, h})
            .To(Polar({-w, h}, r, 45), b)
            .To({-w, h - r}, b)
            .To({-w, -h + r})
            .To(Polar({-w, -h}, r, 135), b)
            .Close(b);
    }
    case 42: { // speech bubble
        const double w = 1, h = 0.62, r = 0.25, top = -0.95;
        return Outline({-w + r, top})
            .To({w - r, top})
            .To({w, top + r}, ArcBow(90))
            .To({w, top + 2 * h - r})
            .To({w - r, top + 2 * h}, ArcBow(90))
            .To({-0.05, top + 2 * h})
            .To({-0.55, 1})
            .To({-0.4, top + 2 * h})
            .To({-w + r, top + 2 * h})
            .To({-w, top + 2 * h - r}, ArcBow(90))
            .To({-w, top + r})
            .Close(ArcBow(90));
    }
    case 43: // chevron
        return Poly({{-0.9, -1}, {0.1, -1}, {1, 0}, {0.1, 1}, {-0.9, 1}, {0, 0}});
    case 44: // double arrow
        return Poly({{-1, 0}, {-0.45, -0.7}, {-0.45, -0.28}, {0.45, -0.28}, {0.45, -0.7}, {1, 0}, {0.45, 0.7},
                     {0.45, 0.28}, {-0.45, 0.28}, {-0.45, 0.7}});
    case 45: { // arched window: round top
        const double w = 0.75;
        return Outline({-w, 1}).To({-w, 0}).Arc({0, 0}, w, -90, 90, 3).To({w, 1}).Close();
    }
    case 46: // fir tree
        return Poly({{-0.08, -1},  {0.08, -1},  {0.55, -0.45}, {0.25, -0.45}, {0.75, 0.1},   {0.35, 0.1},
                     {0.95, 0.7},  {0.15, 0.7}, {0.15, 1},     {-0.15, 1},    {-0.15, 0.7},  {-0.95, 0.7},
                     {-0.35, 0.1}, {-0.75, 0.1}, {-0.25, -0.45}, {-0.55, -0.45}});
    case 47: // banner with notched ends
        return Poly({{-1, -0.5}, {1, -0.5}, {0.7, 0}, {1, 0.5}, {-1, 0.5}, {-0.7, 0}});
    case 48: // daisy of eight round petals
        return Flower(8, 0.55, 0.28);
    case 49: // seven-pointed star
        return Flower(7, 0.5, 0);
    case 50: { // cat's face
        const Pt c{0, 0.12};
        const double r = 0.85;
        return Outline(Polar(c, r, 300))
            .To({-0.85, -1})
            .To({-0.3, -0.68})
            .To({0.3, -0.68}, 0.08)
            .To({0.85, -1})
            .To(Polar(c, r, 60))
            .Arc(c, r, 60, 300, 8);
    }
    case 51: { // gear of six teeth
        Outline s(Polar(o, 0.72, -30));
        for (int k = 0; k < 6; ++k) {
            const double a = 60.0 * k;
            s.To(Polar(o, 1, a - 12)).To(Polar(o, 1, a + 12), ArcBow(24)).To(Polar(o, 0.72, a + 30));
        }
        return s;
    }
    case 52: { // compass rose: four long and four short points
        std::vector<Pt> pts;
        for (int k = 0; k < 16; ++k)
            pts.push_back(Polar(o, k % 2 ? 0.34 : (k % 4 == 0 ? 1.0 : 0.62), 22.5 * k));
        return Poly(pts);
    }
    case 53: { // plum blossom: five round petals
        Outline s(Polar(o, 0.5, -36));
        for (int k = 0; k < 5; ++k) {
            const double a = 72.0 * k;
            s.To(Polar(o, 0.85, a - 24), 0.1).To(Polar(o, 0.85, a + 24), 0.5).To(Polar(o, 0.5, a + 36), 0.1);
        }
        return s;
    }
    case 54: // crown
        return Poly({{-1, 0.8}, {-1, -0.6}, {-0.5, 0}, {0, -0.9}, {0.5, 0}, {1, -0.6}, {1, 0.8}});
    case 55: // bow tie
        return Poly({{-1, -0.8}, {-0.2, -0.25}, {0.2, -0.25}, {1, -0.8}, {1, 0.8}, {0.2, 0.25}, {-0.2, 0.25}, {-1, 0.8}});
    case 57: // cushion: a square with bulging sides
        return Poly({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0.1);
    case 58: // kite
        return Poly({{0, -1}, {0.65, -0.45}, {0, 1}, {-0.65, -0.45}});
    default:
        return Outline({0, 0});
    }
}

// The outline spread over the 256-unit square (its control points span
// 0..255 each way), as integer control points ending on the first.
std::vector<IntPoint> ToSquare(const Outline &outline)
{
    const std::vector<Pt> &p = outline.Points();
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Pt &q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
    std::vector<IntPoint> out;
    out.reserve(p.size());
    for (const Pt &q : p)
        out.push_back({int(std::lround((q.x - x0) / w * 255)), int(std::lround((q.y - y0) / h * 255))});
    out.back() = out.front();
    return out;
}

const std::vector<std::vector<IntPoint>> &CurveTable()
{
    static const std::vector<std::vector<IntPoint>> table = [] {
        std::vector<std::vector<IntPoint>> t(size_t(kDieCutShapeCount) + 1);
        t[8].assign(kHeart.begin(), kHeart.end());
        for (int n : {9, 10, 12, 13, 14, 15, 16, 17, 18})
            t[size_t(n)] = ToSquare(MakeShape(n));
        for (int n = 20; n <= kDieCutShapeCount; ++n)
            t[size_t(n)] = ToSquare(MakeShape(n));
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
