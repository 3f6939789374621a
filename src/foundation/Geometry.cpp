/*
 * Does the arithmetic on layout points and rectangles: angles, turns, bounds, rounding and their
 * archive form. Angle functions go through Wrap, so directions come back in one range. Turning a
 * point is built on GetVectorAngle, and the corner functions turn their points through
 * RotatePoints. Rotation angles here are in radians; only the two degree normalisers work in
 * degrees.
 */
#include "foundation/Geometry.h"
#include "foundation/ClampedInt.h"

#include "platform/Archive.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace {
using geom::kPi;
constexpr double kTwoPi = 2 * kPi;

// Brings an angle into [0, period). A few turns are handled by stepping, as
// callers expect exact results for them (720 gives exactly 0); larger angles
// by fmod, so the cost never grows with the angle.
double Wrap(double a, double period)
{
    // Infinity would never leave the loops below, so it ends here along with NaN.
    if (!std::isfinite(a))
        return 0.0;
    if (std::fabs(a) > 64 * period)
        a = std::fmod(a, period);
    // fmod keeps the sign, so a negative remainder is lifted here. This must precede the loop
    // below: a tiny negative such as -1e-20 plus 360 rounds to 360 itself, which that loop then
    // brings to 0.
    while (a < 0)
        a += period;
    while (a >= period)
        a -= period;
    return a;
}
} // namespace

IntRect CRectD::ToCRect() const
{
    return {TruncToInt(left), TruncToInt(top), TruncToInt(right), TruncToInt(bottom)};
}

// An all-zero rectangle is not skipped as empty: joined with (10, 10, 20, 20) it gives (0, 0, 20,
// 20). Each side depends only on the same side of a and b, so out may be one of them.
bool CRectD::UnionRect(CRectD &out, const CRectD &a, const CRectD &b)
{
    out.top = std::min(a.top, b.top);
    out.bottom = std::max(a.bottom, b.bottom);
    out.left = std::min(a.left, b.left);
    out.right = std::max(a.right, b.right);
    if (out.right < out.left || out.top > out.bottom)
        out = CRectD();
    return out.right - out.left != 0 && out.bottom - out.top != 0;
}

void InflateRectD(CRectD &r, double dx, double dy)
{
    r.left -= dx;
    r.right += dx;
    r.top -= dy;
    r.bottom += dy;
}

// Compares without tolerance, so a difference in the last bit counts.
bool RectDDiffers(const CRectD &a, const CRectD &b)
{
    return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

int TruncToInt(double v)
{
    return ClampedTrunc(v);
}

int RoundToInt(double v)
{
    return TruncToInt(v < 0 ? v - 0.5 : v + 0.5);
}

IntPoint RoundPointD(const CPointD &p)
{
    return {RoundToInt(p.x), RoundToInt(p.y)};
}

double NormalizeDegrees(double deg)
{
    return Wrap(deg, 360.0);
}

double WrapDegrees360(double deg)
{
    return Wrap(deg, 360.0);
}

double NormalizeRadians(double rad)
{
    return Wrap(rad, kTwoPi);
}

double GetVectorAngle(double dx, double dy)
{
    // Horizontal vectors get exactly 0 or pi, and the zero vector gets 0. Below, dy is negated
    // because y grows downward: (0, -5) points up and gives pi/2.
    if (dy == 0)
        return dx >= 0 ? 0.0 : kPi;
    return NormalizeRadians(std::atan2(-dy, dx));
}

double GetDirectionAngle(double x1, double y1, double x2, double y2)
{
    return GetVectorAngle(x2 - x1, y2 - y1);
}

// Goes through polar form: distance and direction from the centre, with the angle added to the
// direction. A quarter turn about the origin takes (10, 0) to (0, -10), up on the screen, within
// rounding.
void RotatePoint(double angle, double cx, double cy, CPointD &p)
{
    double dx = p.x - cx;
    double dy = p.y - cy;
    double r = std::sqrt(dx * dx + dy * dy);
    double a = GetVectorAngle(dx, dy) + angle;
    p.x = cx + r * std::cos(a);
    p.y = cy - r * std::sin(a);
}

void RotatePoints(double angle, double cx, double cy, int n, CPointD *pts)
{
    for (int i = n - 1; i >= 0; --i)
        RotatePoint(angle, cx, cy, pts[i]);
}

void GetRectCorners(double left, double top, double right, double bottom, CPointD out[4])
{
    out[0] = {left, top};
    out[1] = {right, top};
    out[2] = {right, bottom};
    out[3] = {left, bottom};
}

void GetRotatedRectCorners(double angle, double left, double top, double right, double bottom, CPointD out[4])
{
    GetRectCorners(left, top, right, bottom, out);
    RotatePoints(angle, (left + right) / 2, (top + bottom) / 2, 4, out);
}

// p1 and p2 are opposite corners of the already turned rectangle. Turning p1 back about p2 makes
// the sides upright, so the other two corners follow from mixed coordinates. With a quarter turn,
// p1 (-20, 10) and p2 (0, 0), p1 goes back to (-10, -20), and out[1] ends at (-20, 0).
void GetRotatedRectFromCorners(double angle, const CPointD &p1, const CPointD &p2, CPointD out[4])
{
    angle = NormalizeRadians(angle);
    out[0] = p1;
    RotatePoint(-angle, p2.x, p2.y, out[0]);
    out[2] = p2;
    out[1] = {out[2].x, out[0].y};
    out[3] = {out[0].x, out[2].y};
    RotatePoints(angle, p2.x, p2.y, 4, out);
}

void GetBoundingRectD(int n, const CPointD *pts, CRectD &out)
{
    out = CRectD();
    if (n <= 0)
        return;
    // Starts from the first point, since starting from the zero rectangle would always include the
    // origin.
    out = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i) {
        out.left = std::min(out.left, pts[i].x);
        out.top = std::min(out.top, pts[i].y);
        out.right = std::max(out.right, pts[i].x);
        out.bottom = std::max(out.bottom, pts[i].y);
    }
}

// Finds the centred rectangle of the box's proportions that, once turned by angle, still fits the
// box. d is its half diagonal, set so that the turned shape just spans the box's shorter side. A
// 200 by 100 box at a quarter turn gives 100 by 50, which then stands 50 wide and 100 high.
void FitRectForRotation(double angle, double x1, double y1, double x2, double y2, CRectD &out)
{
    out = CRectD();
    double xl = std::min(x1, x2), xr = std::max(x1, x2);
    double yt = std::min(y1, y2), yb = std::max(y1, y2);
    double cx = (xl + xr) / 2, cy = (yt + yb) / 2;
    double w = xr - xl, h = yb - yt;

    // Half a turn changes nothing for a rectangle, and mirrored angles need the same room, so the
    // angle folds into [0, pi/2]: 150 degrees counts as 30.
    double a = std::fmod(NormalizeRadians(angle), kPi);
    double phi = a < kPi / 2 ? a : kPi - a;
    double alpha = GetDirectionAngle(cx, cy, xr, yt);
    double d;
    if (w < h) {
        double g = std::cos(alpha - phi);
        if (g == 0)
            return;
        d = (w / 2) / g;
    } else {
        double beta = GetDirectionAngle(cx, cy, xl, yt) - kPi / 2;
        double g = std::cos(beta - phi);
        if (g == 0)
            return;
        d = (h / 2) / g;
        alpha = kPi / 2 - beta;
    }
    out = {cx - d * std::cos(alpha), cy - d * std::sin(alpha), cx + d * std::cos(alpha), cy + d * std::sin(alpha)};
    if (out.left > out.right)
        std::swap(out.left, out.right);
    if (out.top > out.bottom)
        std::swap(out.top, out.bottom);
}

namespace {
// The value written with one decimal and read back. Formatted without the
// locale (a decimal comma must not change the result) and with room for the
// largest doubles, which have over 300 digits before the point.
double RoundToTenths(double v)
{
    char buf[400];
    auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    if (written.ec != std::errc())
        return v;
    // Starting from v means a failed read returns the unrounded value.
    double r = v;
    std::from_chars(buf, written.ptr, r);
    return r;
}
} // namespace

void RoundPointToTenths(double x, double y, CPointD &out)
{
    out.x = RoundToTenths(x);
    out.y = RoundToTenths(y);
}

void WritePointD(Archive &ar, const CPointD &p)
{
    ar << p.x << p.y;
}

void ReadPointD(Archive &ar, CPointD &p)
{
    ar >> p.x >> p.y;
}

// The order left, top, right, bottom is the stored format and must match ReadRectD.
void WriteRectD(Archive &ar, const CRectD &r)
{
    ar << r.left << r.top << r.right << r.bottom;
}

void ReadRectD(Archive &ar, CRectD &r)
{
    ar >> r.left >> r.top >> r.right >> r.bottom;
}
