/*
 * Evaluates cubic Bezier curves, sums chords to estimate their length, looks up points and
 * parameters on them, and bounds them. A BezierAxis holds the same cubic twice: At uses the
 * control values in c, while Derivative, the extrema and the parameter search use the power
 * coefficients in a. The constructor derives a from c once, so code that writes c directly must
 * rebuild a. GetBezierPointAtLength takes its step from BezierSampleCount, which rests on the
 * coarse ApproxBezierLength.
 */
#include "textengine/BezierAxis.h"

#include <algorithm>
#include <cmath>

namespace {

double Chord(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

// Expands the Bernstein form into powers of t. Control values 0, 0, 1, 1 give a = 0, 0, 3, -2, and
// at t = 0.5 that is 0.75 - 0.25 = 0.5.
void PowerCoeffs(const double c[4], double a[4])
{
    a[0] = c[0];
    a[1] = 3 * (c[1] - c[0]);
    a[2] = 3 * (c[0] - 2 * c[1] + c[2]);
    a[3] = 3 * (c[1] - c[2]) - c[0] + c[3];
}

// Widens [lo, hi] by the axis at the extrema strictly inside (0, 1).
void WidenByExtrema(const BezierAxis &ax, double &lo, double &hi)
{
    const double a1 = ax.a[1], a2 = ax.a[2], a3 = ax.a[3];
    const double disc = a2 * a2 - 3 * a3 * a1;
    double roots[2];
    int n = 0;
    if (disc < 0)
        return;
    // Without a cubic term the derivative is linear and has one root. Control values 0, 1, 1, 0
    // give a1 = 3, a2 = -3, a3 = 0, so the root is 0.5 and the extremum 0.75.
    if (a3 != 0) {
        const double s = std::sqrt(disc);
        roots[n++] = (-a2 - s) / (3 * a3);
        roots[n++] = (-a2 + s) / (3 * a3);
    } else if (a2 != 0) {
        roots[n++] = -a1 / (2 * a2);
    }
    for (int i = 0; i < n; ++i) {
        if (roots[i] > 0 && roots[i] < 1) {
            const double v = ax.At(roots[i]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
}

} // namespace

BezierAxis::BezierAxis(double c0, double c1, double c2, double c3) : c{c0, c1, c2, c3}
{
    PowerCoeffs(c, a);
}

double BezierAxis::At(double t) const
{
    return EvalBezierAxis(c, t);
}

double BezierAxis::Derivative(double t) const
{
    return a[1] + 2 * a[2] * t + 3 * a[3] * t * t;
}

BezierCurveXY::BezierCurveXY(const CPointD p[4])
    : x(p[0].x, p[1].x, p[2].x, p[3].x), y(p[0].y, p[1].y, p[2].y, p[3].y)
{
}

double EvalBezierAxis(const double c[4], double t)
{
    const double u = 1 - t;
    return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

void GetBezierPowerCoeffs(const double cx[4], const double cy[4], double ax[4], double ay[4])
{
    PowerCoeffs(cx, ax);
    PowerCoeffs(cy, ay);
}

int ApproxBezierLength(const BezierCurveXY &b)
{
    double len = 0, px = b.x.c[0], py = b.y.c[0];
    // Ten additions of 0.1 stay just below 1 in double arithmetic, so the tenth sample lands next
    // to the end and the closing chord is almost nothing.
    for (double t = 0.1; t < 1; t += 0.1) {
        const double x = b.x.At(t), y = b.y.At(t);
        len += Chord(px, py, x, y);
        px = x;
        py = y;
    }
    len += Chord(px, py, b.x.c[3], b.y.c[3]);
    // Converting NaN, infinity or a value beyond int is undefined, hence the zero and the cap.
    return std::isfinite(len) ? int(std::min(len, 2.0e9)) : 0;
}

double GetBezierLength(const BezierCurveXY &b, int n)
{
    if (b.x.c[1] == b.x.c[0] && b.y.c[1] == b.y.c[0] && b.x.c[2] == b.x.c[3] && b.y.c[2] == b.y.c[3])
        return Chord(b.x.c[0], b.y.c[0], b.x.c[3], b.y.c[3]);
    n = std::clamp(n, 1, 2047);
    const double step = 1.0 / n;
    double len = 0, px = b.x.c[0], py = b.y.c[0];
    for (double t = step; t < 1; t += step) {
        const double x = b.x.At(t), y = b.y.At(t);
        len += Chord(px, py, x, y);
        px = x;
        py = y;
    }
    return len + Chord(px, py, b.x.c[3], b.y.c[3]);
}

int BezierSampleCount(const BezierCurveXY &b)
{
    return std::clamp(ApproxBezierLength(b) / 5, 2, 2047);
}

CPointD GetBezierPointAtLength(const BezierCurveXY &b, double target)
{
    const double step = 1.0 / BezierSampleCount(b);
    double sum = 0, px = b.x.c[0], py = b.y.c[0];
    for (double t = step; t < 1; t += step) {
        const double x = b.x.At(t), y = b.y.At(t);
        sum += Chord(px, py, x, y);
        // Returns the sample itself, without interpolating back along the chord; a target of zero
        // yields the first sample, not the start point.
        if (sum >= target)
            return {x, y};
        px = x;
        py = y;
    }
    return {b.x.c[3], b.y.c[3]};
}

double FindBezierParamAtPoint(const BezierCurveXY &b, double px, double py)
{
    const double *a = b.x.a, *q = b.y.a;
    // Scaling the y equation by a[3] and the x equation by q[3] and subtracting cancels the cubic
    // terms, which leaves A t^2 + B t + C = 0 for a point on the curve.
    const double A = a[3] * q[2] - q[3] * a[2];
    const double B = a[3] * q[1] - q[3] * a[1];
    const double C = a[3] * (q[0] - py) - q[3] * (a[0] - px);
    if (A != 0) {
        // A point slightly off the curve can make the discriminant negative; zero then gives the
        // nearest thing to a root.
        const double D = std::max(0.0, B * B - 4 * A * C);
        const double r1 = (std::sqrt(D) - B) / (2 * A);
        const double r2 = (-B - std::sqrt(D)) / (2 * A);
        const bool in1 = r1 >= 0 && r1 <= 1, in2 = r2 >= 0 && r2 <= 1;
        double r = r1;
        if (!in1) {
            r = r2;
        } else if (in2) {
            auto dist = [&](double t) {
                const double dx = b.x.At(t) - px, dy = b.y.At(t) - py;
                return dx * dx + dy * dy;
            };
            r = dist(r2) < dist(r1) ? r2 : r1;
        }
        return std::clamp(r, 0.0, 1.0);
    }
    if (B != 0)
        return -C / B;
    return 0;
}

void GetBezierAxisRange(const double c[4], double &lo, double &hi)
{
    double len = 0, prev = c[0];
    for (double t = 0.1; t < 1; t += 0.1) {
        const double v = EvalBezierAxis(c, t);
        len += std::fabs(v - prev);
        prev = v;
    }
    len += std::fabs(c[3] - prev);
    // Clamping comes before the conversion to int, so a huge length cannot overflow it.
    const int n = std::isfinite(len) ? int(std::clamp(std::trunc(len / 5), 2.0, 2047.0)) : 2047;
    lo = std::min(c[0], c[3]);
    hi = std::max(c[0], c[3]);
    const double step = 1.0 / n;
    for (double t = step; t < 1; t += step) {
        const double v = EvalBezierAxis(c, t);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

CRectD GetBezierBoundRect(const BezierCurveXY &b)
{
    double l = std::min(b.x.c[0], b.x.c[3]), r = std::max(b.x.c[0], b.x.c[3]);
    double t = std::min(b.y.c[0], b.y.c[3]), bo = std::max(b.y.c[0], b.y.c[3]);
    WidenByExtrema(b.x, l, r);
    WidenByExtrema(b.y, t, bo);
    return {l, t, r, bo};
}

void SubBezierAxis(const BezierAxis &in, double u0, double u1, double out[4])
{
    // A cubic's end slope is three times its first control step, and cutting scales slopes by u1 -
    // u0. For 0, 1, 2, 3 cut at 0 and 0.5, d * slope is 0.5 and the piece is 0, 0.5, 1, 1.5.
    const double d = (u1 - u0) / 3;
    out[0] = in.At(u0);
    out[1] = out[0] + d * in.Derivative(u0);
    out[3] = in.At(u1);
    out[2] = out[3] - d * in.Derivative(u1);
}
