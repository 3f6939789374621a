#pragma once
// Measuring and bounding one cubic Bezier curve given axis by axis (four
// control values per axis), as art text lays characters along a curve and
// deforms outlines between two of them. Nothing here allocates; every walk
// along a curve is bounded (at most 2047 samples).

#include "foundation/Geometry.h"

// One axis of a cubic: control values c0..c3 and the power coefficients
// a0..a3 with B(t) = a0 + a1 t + a2 t^2 + a3 t^3.
struct BezierAxis {
    double c[4] = {};
    double a[4] = {};

    BezierAxis() = default;
    BezierAxis(double c0, double c1, double c2, double c3);
    double At(double t) const; // from the control values
    double Derivative(double t) const;
};

// A curve of four points as its two axes.
struct BezierCurveXY {
    BezierAxis x, y;
    BezierCurveXY() = default;
    explicit BezierCurveXY(const CPointD p[4]);
    CPointD At(double t) const { return {x.At(t), y.At(t)}; }
};

double EvalBezierAxis(const double c[4], double t);
void GetBezierPowerCoeffs(const double cx[4], const double cy[4], double ax[4], double ay[4]);
// Eleven chords through t = 0.1, 0.2, ... (t summed in steps of 0.1),
// truncated toward zero.
int ApproxBezierLength(const BezierCurveXY &b);
// n chords; exact for a straight curve whose inner points sit on its ends.
double GetBezierLength(const BezierCurveXY &b, int n);
// The step count the length walks use: ApproxBezierLength / 5 in 2..2047.
int BezierSampleCount(const BezierCurveXY &b);
// The first sample (t = k/n, k >= 1) at which the chords reach target, or P3.
CPointD GetBezierPointAtLength(const BezierCurveXY &b, double target);
// The parameter of a point on (or near) the curve; see the cases inside.
double FindBezierParamAtPoint(const BezierCurveXY &b, double px, double py);
// Sampled range of one axis on [0, 1]: min and max.
void GetBezierAxisRange(const double c[4], double &lo, double &hi);
// Exact bounds from the extrema of both axes.
CRectD GetBezierBoundRect(const BezierCurveXY &b);
// The piece of a cubic between parameters u0 and u1, as a cubic.
void SubBezierAxis(const BezierAxis &in, double u0, double u1, double out[4]);
