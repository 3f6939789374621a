// shapelib-gen: writes the figure-shape library "Vesk15.pts" from the shapes
// drawn in this file, or checks that a library file is the one it writes.
//
//   shapelib-gen OUT.pts          write the library
//   shapelib-gen --check FILE     exit 0 when FILE holds exactly these shapes
//
// Every shape lies in the 256 x 256 design square (y down). Curves are
// poly-Beziers: a start point, then two controls and an end per segment.
#include "parts/SelectPartsDialog.h"
#include "platform/Codepage.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Builds a fixed table of figure outlines and turns it into library bytes, which main either
// writes to a file or compares with one. Shapes() is the table: it gets its points from literal
// coordinates, from the Curve builder and from helpers such as Star and Bulges, all in floating
// point. Entries() then converts names to the code page and clamps and rounds the coordinates to
// integers, and LibraryBytes() serialises the result in memory. Writing and checking both go
// through LibraryBytes(), so a changed shape changes what both modes expect.
constexpr double kPi = std::numbers::pi;

// A point in design units. It keeps fractions, and may lie outside the square, until Entries()
// clamps and rounds it.
struct P {
    double x, y;
};

// A poly-Bezier contour made of lines, curves and elliptic arcs.
class Curve
{
public:
    // Replaces whatever was drawn before, so a contour has a single start point and a Move in the
    // middle of a chain would discard the earlier part.
    Curve &Move(double x, double y)
    {
        pts = {{x, y}};
        return *this;
    }
    // Stores a straight line as a cubic segment with its controls at one third and two thirds of
    // the way, so every segment adds three points whatever its kind. From (24, 240) to (24, 136)
    // the controls are about (24, 205.3) and (24, 170.7). There must already be a start point.
    Curve &Line(double x, double y)
    {
        // Taken by value, because the push_back calls below may reallocate the vector and would
        // leave a reference dangling.
        const P a = pts.back();
        pts.push_back({a.x + (x - a.x) / 3, a.y + (y - a.y) / 3});
        pts.push_back({a.x + (x - a.x) * 2 / 3, a.y + (y - a.y) * 2 / 3});
        pts.push_back({x, y});
        return *this;
    }
    // Adds one cubic segment from the current last point. The contour must already have a start
    // point, since nothing here supplies one and the points would otherwise be grouped wrongly.
    Curve &To(double x1, double y1, double x2, double y2, double x, double y)
    {
        pts.insert(pts.end(), {{x1, y1}, {x2, y2}, {x, y}});
        return *this;
    }
    // The arc of the ellipse (cx, cy, rx, ry) from angle a0 to a1 (radians,
    // y down), in pieces of at most a quarter turn; starts with a line to
    // its first point unless the contour is empty.
    Curve &Arc(double cx, double cy, double rx, double ry, double a0, double a1)
    {
        const P start{cx + rx * std::cos(a0), cy + ry * std::sin(a0)};
        // A gap of up to 0.01 counts as touching, so rounding in the sines and cosines does not
        // add a tiny line between pieces that meet.
        if (pts.empty())
            pts.push_back(start);
        else if (std::hypot(pts.back().x - start.x, pts.back().y - start.y) > 0.01)
            Line(start.x, start.y);
        // The 1e-9 keeps a span that is a whole number of quarter turns from gaining an extra
        // piece through rounding: a full turn gives 4. A span of 1.76 kPi gives 3.52, hence 4
        // pieces. The minimum of 1 avoids a division by zero below when both angles are equal.
        const int n = std::max(1, int(std::ceil(std::fabs(a1 - a0) / (kPi / 2) - 1e-9)));
        // k is the length of the control arms relative to the radius, about 0.5523 for a quarter
        // turn. When a1 is below a0 both step and k are negative, so the arc runs backwards
        // without a special case.
        const double step = (a1 - a0) / n, k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < n; ++i) {
            const double t0 = a0 + i * step, t1 = t0 + step;
            const double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
            // Each control lies on the tangent at its end of the piece: forward from t0 and back
            // from t1. Neighbouring pieces therefore share a direction where they meet, and the
            // arc has no corner there.
            To(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1),
               cx + rx * c1, cy + ry * s1);
        }
        return *this;
    }
    // Draws a line back to the start only if the contour does not already end there, within the
    // same 0.01 tolerance as Arc. It needs at least one point. Contours whose last curve ends on
    // the start, such as the hearts, do without it.
    Curve &Close()
    {
        if (std::hypot(pts.back().x - pts.front().x, pts.back().y - pts.front().y) > 0.01)
            Line(pts.front().x, pts.front().y);
        return *this;
    }
    // Holds one start point plus three points per segment, so a valid contour has 3n + 1 of them.
    // The callers take this vector directly as the finished shape.
    std::vector<P> pts;
};

struct Shape {
    const char *name; // UTF-8
    // Chooses how pts is read: as plain polygon corners when false, as a poly-Bezier when true.
    bool bezier;
    // False marks an open line, such as the brackets and the spiral. A closed polygon does not
    // repeat its first corner at the end of pts.
    bool closed;
    std::vector<P> pts;
};

// Makes 2n corners that alternate between radius r and r * inner, beginning with a tip straight
// up. Star(5, 0.38) gives 10 corners 36 degrees apart, the first at (128, 8), with the notches
// 45.6 from the centre.
std::vector<P> Star(int n, double inner, double turn = 0, double cx = 128, double cy = 128, double r = 120)
{
    std::vector<P> v;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = -kPi / 2 + turn + i * kPi / n, rr = i % 2 ? r * inner : r;
        v.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return v;
}

// Puts the first corner straight up and goes round clockwise on screen, as y points down. A turn
// of kPi / n, as the hexagon and octagon use, lays a flat side on top instead of a corner.
std::vector<P> Regular(int n, double turn = 0, double r = 120)
{
    std::vector<P> v;
    for (int i = 0; i < n; ++i) {
        const double a = -kPi / 2 + turn + i * 2 * kPi / n;
        v.push_back({128 + r * std::cos(a), 128 + r * std::sin(a)});
    }
    return v;
}

// A closed outline of n bulges between points on an ellipse: flowers,
// clouds, pumpkins, scalloped frames.
std::vector<P> Bulges(int n, double rIn, double rOut, double spread, double sx = 1, double sy = 1, double turn = 0)
{
    Curve c;
    // Runs to n inclusive: step 0 only sets the start, and the n steps after it each add one
    // bulge. The last bulge ends on the start point again, so no Close is needed.
    for (int i = 0; i <= n; ++i) {
        const double a = -kPi / 2 + turn + i * 2 * kPi / n;
        const P p{128 + rIn * sx * std::cos(a), 128 + rIn * sy * std::sin(a)};
        if (i == 0) {
            c.Move(p.x, p.y);
            continue;
        }
        const double a0 = a - 2 * kPi / n;
        // Moves the two control angles inward from the bulge's ends by a share of its width. With
        // 8 bulges of 45 degrees, a spread of 0.05 moves each by 2.25 degrees. The controls sit at
        // rOut, which the curve itself does not reach: for Bulges(5, 40, 150, 0.02) a bulge peaks
        // about 101 from the centre before Entries() clamps the controls.
        const double b0 = a0 + spread * 2 * kPi / n, b1 = a - spread * 2 * kPi / n;
        c.To(128 + rOut * sx * std::cos(b0), 128 + rOut * sy * std::sin(b0), 128 + rOut * sx * std::cos(b1),
             128 + rOut * sy * std::sin(b1), p.x, p.y);
    }
    return c.pts;
}

// Goes one full turn clockwise from the top, which Arc splits into 4 pieces, giving 13 points with
// the last on the first.
std::vector<P> Ellipse(double rx, double ry)
{
    return Curve().Arc(128, 128, rx, ry, -kPi / 2, 1.5 * kPi).pts;
}

// Draws only the four corner arcs, clockwise from the top right. Arc's own joining line supplies
// the right, bottom and left sides, and Close the top. With the one call's values the first arc
// runs from (216, 40) to (248, 72). A radius above half the shorter side would make the sides
// cross.
std::vector<P> RoundRect(double l, double t, double r, double b, double rad)
{
    Curve c;
    c.Arc(r - rad, t + rad, rad, rad, -kPi / 2, 0)
        .Arc(r - rad, b - rad, rad, rad, 0, kPi / 2)
        .Arc(l + rad, b - rad, rad, rad, kPi / 2, kPi)
        .Arc(l + rad, t + rad, rad, rad, kPi, 1.5 * kPi)
        .Close();
    return c.pts;
}

// Reflects about the centre line of the square, so the arrow tip at (248, 128) moves to (8, 128).
// The point order stays, which reverses the direction in which the outline runs.
std::vector<P> Mirror(std::vector<P> v, bool horizontal)
{
    for (P &p : v)
        (horizontal ? p.x : p.y) = 256 - (horizontal ? p.x : p.y);
    return v;
}

// Rotates about the centre (128, 128), clockwise on screen for positive values because y points
// down. One quarter turn takes the tip (248, 128) to (128, 248), so the right arrow points down,
// and -1 makes it point up.
std::vector<P> Turn(std::vector<P> v, double quarterTurns)
{
    const double a = quarterTurns * kPi / 2;
    for (P &p : v) {
        const double x = p.x - 128, y = p.y - 128;
        p = {128 + x * std::cos(a) - y * std::sin(a), 128 + x * std::sin(a) + y * std::cos(a)};
    }
    return v;
}

// The order of the calls here is the order of the library entries. Moving, renaming or redrawing a
// shape changes what --check compares against, so a library written earlier may no longer match.
std::vector<Shape> Shapes()
{
    std::vector<Shape> s;
    auto poly = [&](const char *name, std::vector<P> pts, bool closed = true) {
        s.push_back({name, false, closed, std::move(pts)});
    };
    // Expects points in the 3n + 1 layout that Curve builds. Corner lists belong in poly, as they
    // would be misread as controls here.
    auto curve = [&](const char *name, std::vector<P> pts, bool closed = true) {
        s.push_back({name, true, closed, std::move(pts)});
    };

    // Arrows.
    const std::vector<P> right = {{8, 88}, {150, 88}, {150, 32}, {248, 128}, {150, 224}, {150, 168}, {8, 168}};
    poly("右矢印", right);
    poly("左矢印", Mirror(right, true));
    poly("上矢印", Turn(right, -1));
    poly("下矢印", Turn(right, 1));
    poly("左右矢印", {{8, 128}, {72, 48}, {72, 96}, {184, 96}, {184, 48}, {248, 128}, {184, 208}, {184, 160},
                       {72, 160}, {72, 208}});
    poly("上下矢印", Turn({{8, 128}, {72, 48}, {72, 96}, {184, 96}, {184, 48}, {248, 128}, {184, 208}, {184, 160},
                           {72, 160}, {72, 208}},
                          1));
    poly("山形矢印", {{16, 24}, {136, 24}, {240, 128}, {136, 232}, {16, 232}, {120, 128}});
    poly("切り込み矢印", {{8, 80}, {144, 80}, {144, 24}, {248, 128}, {144, 232}, {144, 176}, {8, 176}, {48, 128}});
    poly("四方向矢印", {{128, 8},   {176, 56},  {144, 56},  {144, 112}, {200, 112}, {200, 80}, {248, 128},
                         {200, 176}, {200, 144}, {144, 144}, {144, 200}, {176, 200}, {128, 248}, {80, 200},
                         {112, 200}, {112, 144}, {56, 144},  {56, 176},  {8, 128},   {56, 80},  {56, 112},
                         {112, 112}, {112, 56},  {80, 56}});
    curve("曲がり矢印", Curve()
                            .Move(24, 240)
                            .Line(24, 136)
                            .To(24, 72, 64, 48, 128, 48)
                            .Line(168, 48)
                            .Line(168, 8)
                            .Line(240, 80)
                            .Line(168, 152)
                            .Line(168, 112)
                            .Line(128, 112)
                            .To(104, 112, 88, 120, 88, 144)
                            .Line(88, 240)
                            .Close()
                            .pts);
    // The outer arc goes over the top from (40, 112) to (216, 112). The inner one has a falling
    // angle, so it returns over the top from (152, 112) to (104, 112) and the band keeps its width
    // of 64.
    curve("Uターン矢印", Curve()
                             .Move(40, 240)
                             .Line(40, 112)
                             .Arc(128, 112, 88, 88, kPi, 2 * kPi)
                             .Line(216, 160)
                             .Line(248, 160)
                             .Line(184, 240)
                             .Line(120, 160)
                             .Line(152, 160)
                             .Line(152, 112)
                             .Arc(128, 112, 24, 24, 0, -kPi)
                             .Line(104, 240)
                             .Close()
                             .pts);

    // Stars and bursts.
    poly("四角星", Star(4, 0.35));
    poly("五角星", Star(5, 0.38));
    poly("六角星", Star(6, 0.55));
    poly("七角星", Star(7, 0.5));
    poly("八角星", Star(8, 0.45));
    poly("十角星", Star(10, 0.6));
    poly("十二角星", Star(12, 0.7));
    poly("十六角星", Star(16, 0.75));
    poly("二十四角星", Star(24, 0.82));
    poly("爆発", {{120, 8},   {144, 72},  {200, 24}, {184, 92}, {248, 88}, {200, 136}, {244, 184},
                 {176, 172}, {180, 240}, {132, 188}, {96, 248}, {88, 180}, {16, 212}, {56, 148},
                 {8, 104},   {72, 96},   {40, 32},   {104, 68}});

    // Plain figures.
    poly("三角形", Regular(3, 0, 130));
    poly("ひし形", {{128, 8}, {240, 128}, {128, 248}, {16, 128}});
    poly("五角形", Regular(5));
    poly("六角形", Regular(6, kPi / 6));
    poly("八角形", Regular(8, kPi / 8));
    poly("台形", {{64, 48}, {192, 48}, {248, 208}, {8, 208}});
    poly("平行四辺形", {{64, 48}, {248, 48}, {192, 208}, {8, 208}});
    poly("十字", {{96, 8}, {160, 8}, {160, 96}, {248, 96}, {248, 160}, {160, 160}, {160, 248}, {96, 248},
                 {96, 160}, {8, 160}, {8, 96}, {96, 96}});
    curve("円", Ellipse(120, 120));
    curve("楕円", Ellipse(124, 80));
    curve("角丸四角形", RoundRect(8, 40, 248, 216, 32));

    // Hearts.
    curve("ハート", Curve()
                        .Move(128, 236)
                        .To(80, 200, 12, 150, 12, 88)
                        .To(12, 44, 44, 20, 78, 20)
                        .To(104, 20, 120, 36, 128, 56)
                        .To(136, 36, 152, 20, 178, 20)
                        .To(212, 20, 244, 44, 244, 88)
                        .To(244, 150, 176, 200, 128, 236)
                        .pts);
    curve("細いハート", Curve()
                            .Move(128, 248)
                            .To(96, 200, 40, 160, 40, 80)
                            .To(40, 36, 68, 12, 96, 12)
                            .To(112, 12, 124, 24, 128, 44)
                            .To(132, 24, 144, 12, 160, 12)
                            .To(188, 12, 216, 36, 216, 80)
                            .To(216, 160, 160, 200, 128, 248)
                            .pts);

    // Speech balloons.
    curve("丸い吹き出し", Curve()
                              .Arc(128, 104, 120, 88, 0.62 * kPi, 2.38 * kPi)
                              .Line(72, 248)
                              .Close()
                              .pts);
    // The arcs draw the sides between them, and the bottom edge is left open from x = 136 to x =
    // 96. The tail to (88, 248) fills that gap, with Close as its second side.
    curve("角丸吹き出し", Curve()
                              .Move(96, 184)
                              .Arc(40, 152, 32, 32, kPi / 2, kPi)
                              .Arc(40, 48, 32, 32, kPi, 1.5 * kPi)
                              .Arc(216, 48, 32, 32, -kPi / 2, 0)
                              .Arc(216, 152, 32, 32, 0, kPi / 2)
                              .Line(136, 184)
                              .Line(88, 248)
                              .Close()
                              .pts);
    curve("思考の吹き出し", Bulges(11, 96, 128, 0.05, 1.2, 0.8));
    poly("叫びの吹き出し", {{128, 16}, {152, 56}, {208, 24}, {200, 76}, {248, 88}, {212, 124}, {244, 168},
                              {192, 168}, {200, 224}, {152, 188}, {104, 248}, {100, 188}, {40, 216}, {64, 164},
                              {8, 140},   {52, 112},  {16, 60},   {76, 64},   {72, 16}});
    curve("雲", Bulges(8, 84, 122, 0.02, 1.3, 0.85, 0.2));

    // Ribbons and banners.
    poly("リボン", {{8, 88}, {48, 88}, {48, 64}, {208, 64}, {208, 88}, {248, 88}, {224, 128}, {248, 168},
                   {184, 168}, {184, 192}, {72, 192}, {72, 168}, {8, 168}, {32, 128}});
    poly("垂れ幕", {{16, 16}, {240, 16}, {240, 240}, {128, 192}, {16, 240}});
    poly("燕尾リボン", {{8, 72}, {248, 72}, {216, 128}, {248, 184}, {8, 184}, {40, 128}});
    curve("波形リボン", Curve()
                            .Move(8, 80)
                            .To(72, 24, 120, 136, 184, 80)
                            .To(208, 60, 228, 56, 248, 64)
                            .Line(248, 176)
                            .To(184, 168, 136, 232, 72, 192)
                            .To(48, 176, 28, 172, 8, 176)
                            .Close()
                            .pts);
    poly("リボン結び", {{128, 112}, {40, 40}, {16, 72}, {16, 152}, {40, 184}, {112, 136}, {64, 248}, {104, 248},
                        {128, 176}, {152, 248}, {192, 248}, {144, 136}, {216, 184}, {240, 152}, {240, 72},
                        {216, 40}});

    // Frames and labels.
    curve("波形の枠", Bulges(24, 112, 124, 0.1));
    poly("切り欠きの札", {{40, 40}, {216, 40}, {248, 72}, {248, 184}, {216, 216}, {40, 216}, {8, 184}, {8, 72}});
    // Both side arcs run with falling angles, so they bend into the ticket: the right one passes
    // (224, 128), the left one (32, 128). Rising angles would make them bulge outward.
    curve("チケット", Curve()
                          .Move(8, 40)
                          .Line(248, 40)
                          .Line(248, 104)
                          .Arc(248, 128, 24, 24, -kPi / 2, -1.5 * kPi)
                          .Line(248, 216)
                          .Line(8, 216)
                          .Line(8, 152)
                          .Arc(8, 128, 24, 24, kPi / 2, -kPi / 2)
                          .Close()
                          .pts);
    poly("値札", {{64, 40}, {248, 40}, {248, 216}, {64, 216}, {8, 128}});
    poly("かぎ括弧", {{96, 16}, {24, 16}, {24, 240}, {96, 240}}, false);
    curve("丸括弧", Curve().Move(96, 8).To(24, 64, 24, 192, 96, 248).pts, false);

    // Flowers and plants.
    curve("五弁の花", Bulges(5, 40, 150, 0.02));
    curve("六弁の花", Bulges(6, 44, 140, 0.02));
    curve("八弁の花", Bulges(8, 56, 136, 0.05));
    {
        // Bulges cannot make notched petals, so each petal here is two curves that meet in a
        // notch. Petals start and end at radius 36, and the notch lies at radius 104, halfway
        // between.
        Curve c;
        const int n = 5;
        for (int i = 0; i <= n; ++i) {
            const double a = -kPi / 2 + i * 2 * kPi / n, step = 2 * kPi / n;
            const P p{128 + 36 * std::cos(a), 128 + 36 * std::sin(a)};
            if (i == 0) {
                c.Move(p.x, p.y);
                continue;
            }
            const double m = a - step / 2;
            const P notch{128 + 104 * std::cos(m), 128 + 104 * std::sin(m)};
            // The controls lie at radius 120 and 128, beyond the notch, so the edge rises to a
            // lobe and dips back. The next curve mirrors this one about the angle m, which keeps
            // the petal symmetric.
            c.To(128 + 120 * std::cos(a - step * 0.95), 128 + 120 * std::sin(a - step * 0.95),
                 128 + 128 * std::cos(m - step * 0.2), 128 + 128 * std::sin(m - step * 0.2), notch.x, notch.y);
            c.To(128 + 128 * std::cos(m + step * 0.2), 128 + 128 * std::sin(m + step * 0.2),
                 128 + 120 * std::cos(a - step * 0.05), 128 + 120 * std::sin(a - step * 0.05), p.x, p.y);
        }
        curve("桜", c.pts);
    }
    curve("葉", Curve().Move(24, 232).To(24, 96, 104, 24, 232, 24).To(232, 152, 152, 232, 24, 232).pts);
    curve("チューリップ", Curve()
                              .Move(128, 248)
                              .Line(128, 168)
                              .To(72, 168, 48, 120, 56, 24)
                              .Line(96, 64)
                              .Line(128, 16)
                              .Line(160, 64)
                              .Line(200, 24)
                              .To(208, 120, 184, 168, 136, 168)
                              .Line(136, 248)
                              .Close()
                              .pts);
    // At the top the control coincides with the end point on both sides, so the sides head
    // straight for the farther control and meet in a sharp tip. The first curve ends at (224,
    // 160), exactly where the arc starts, so no joining line appears.
    curve("しずく", Curve().Move(128, 8).To(128, 8, 224, 120, 224, 160).Arc(128, 160, 96, 88, 0, kPi).To(32, 120, 128, 8, 128, 8).pts);

    // Seasonal outlines.
    poly("もみの木", {{128, 8}, {176, 72}, {152, 72}, {200, 136}, {168, 136}, {232, 208}, {144, 208}, {144, 248},
                     {112, 248}, {112, 208}, {24, 208}, {88, 136}, {56, 136}, {104, 72}, {80, 72}});
    poly("雪の結晶", Star(6, 0.3, 0));
    poly("もみじ", {{128, 8},   {148, 64},  {188, 40},  {176, 100}, {240, 84},  {212, 128}, {248, 152},
                   {180, 164}, {196, 208}, {136, 180}, {136, 248}, {120, 248}, {120, 180}, {60, 208},
                   {76, 164},  {8, 152},   {44, 128},  {16, 84},   {80, 100},  {68, 40},   {108, 64}});
    // The turn of kPi / 5 is half a bulge, which puts the middle of a bulge at the top instead of
    // a dent.
    curve("かぼちゃ", Bulges(5, 88, 124, 0.12, 1.15, 0.85, kPi / 5));
    // The first arc is the outer edge, round the left side. The second follows the inner edge
    // backwards, passing x = 84 against 16 for the outer one. Arc's joining line and Close make
    // the two blunt tips.
    curve("三日月", Curve().Arc(128, 128, 112, 112, 0.35 * kPi, 1.65 * kPi).Arc(168, 128, 84, 96, 1.45 * kPi, 0.55 * kPi).Close().pts);
    curve("鐘", Curve()
                    .Move(24, 208)
                    .To(56, 184, 56, 160, 56, 112)
                    .To(56, 56, 88, 24, 128, 24)
                    .To(168, 24, 200, 56, 200, 112)
                    .To(200, 160, 200, 184, 232, 208)
                    .Line(232, 224)
                    .Line(152, 224)
                    .Arc(128, 224, 24, 24, 0, kPi)
                    .Line(24, 224)
                    .Close()
                    .pts);
    // The turn is one corner step, so a notch rather than a tip points straight up.
    poly("太陽", Star(12, 0.72, kPi / 12));
    curve("りんご", Curve()
                        .Move(128, 64)
                        .To(160, 40, 240, 40, 240, 128)
                        .To(240, 200, 184, 248, 156, 240)
                        .To(140, 236, 116, 236, 100, 240)
                        .To(72, 248, 16, 200, 16, 128)
                        .To(16, 40, 96, 40, 128, 64)
                        .Line(136, 16)
                        .Line(148, 20)
                        .Close()
                        .pts);
    // Arcs from 0 to kPi pass below their centre, so the scallops hang under the rim at y = 136.
    // The handle goes down one side, round the hook and back along a smaller arc, then the outline
    // continues with the last scallop.
    curve("傘", Curve()
                    .Arc(128, 136, 120, 112, kPi, 2 * kPi)
                    .Arc(216, 136, 32, 16, 0, kPi)
                    .Arc(152, 136, 32, 16, 0, kPi)
                    .Line(136, 136)
                    .Line(136, 224)
                    .Arc(112, 224, 24, 24, 0, kPi)
                    .Line(104, 220)
                    .Arc(112, 224, 8, 8, kPi, 0)
                    .Line(120, 136)
                    .Arc(72, 136, 32, 16, 0, kPi)
                    .Close()
                    .pts);
    curve("魚", Curve()
                    .Move(16, 128)
                    .To(64, 48, 160, 48, 200, 112)
                    .Line(248, 64)
                    .Line(232, 128)
                    .Line(248, 192)
                    .Line(200, 144)
                    .To(160, 208, 64, 208, 16, 128)
                    .pts);

    // Open lines.
    curve("波線", Curve().Move(8, 128).To(40, 48, 88, 48, 128, 128).To(168, 208, 216, 208, 248, 128).pts, false);
    poly("ジグザグ", {{8, 160}, {48, 96}, {88, 160}, {128, 96}, {168, 160}, {208, 96}, {248, 160}}, false);
    {
        // Eight half turns whose radius grows by 14 while the centre alternates between x = 128
        // and 136. Each half turn starts 6 units outside the end of the one before, for example
        // 110 after 116, and Arc bridges that step with a short line.
        Curve c;
        c.Move(128, 128);
        for (int i = 0; i < 8; ++i)
            c.Arc(128 + (i % 2 ? 8 : 0), 128, 12 + 14 * i, 12 + 14 * i, i * kPi, (i + 1) * kPi);
        curve("渦巻き", c.pts, false);
    }
    curve("弧", Curve().Arc(128, 200, 120, 160, -0.95 * kPi, -0.05 * kPi).pts, false);
    return s;
}

// Does the conversion afresh on each call. The result depends only on the table, so repeated calls
// agree.
std::vector<ShapeLibraryEntry> Entries()
{
    std::vector<ShapeLibraryEntry> out;
    for (const Shape &shape : Shapes()) {
        ShapeLibraryEntry e;
        // If the name cannot be converted, the entry keeps its UTF-8 bytes instead of being
        // dropped.
        e.name = codepage::fromUtf8(shape.name).value_or(shape.name);
        e.bezier = shape.bezier ? 1 : 0;
        e.closed = shape.closed ? 1 : 0;
        // Clamping comes before rounding, so the stored values are 0 to 256, both included. It
        // matters for outlines that overshoot: the triangle's top corner at y = -2 becomes 0.
        // Bezier controls are clamped too, which flattens a bulge whose controls lie far outside.
        for (const P &p : shape.pts)
            e.points.push_back({int(std::lround(std::clamp(p.x, 0.0, 256.0))), int(std::lround(std::clamp(p.y, 0.0, 256.0)))});
        out.push_back(std::move(e));
    }
    return out;
}

// Builds the whole file in memory, so that --check can compare it byte for byte without a
// temporary file.
QByteArray LibraryBytes()
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    WriteShapeLibrary(buf, Entries());
    return bytes;
}

} // namespace

// Returns 0 on success, 1 when the file cannot be written or does not match, and 2 for a wrong
// number of arguments.
int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--check") {
        QFile f(QString::fromLocal8Bit(argv[2]));
        // A file that cannot be opened and one that differs give the same message and exit code.
        // The open test comes first, so nothing is read or generated for an unreadable file.
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != LibraryBytes()) {
            std::fprintf(stderr, "shapelib-gen: %s is not the library this program writes\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: shapelib-gen OUT.pts | shapelib-gen --check FILE\n");
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    // Opening for writing empties an existing file first, so a write that then fails does not
    // leave the old library in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(LibraryBytes()) < 0) {
        std::fprintf(stderr, "shapelib-gen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu shapes\n", Entries().size());
    return 0;
}
