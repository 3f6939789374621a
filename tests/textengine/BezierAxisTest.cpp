// Measuring and bounding single cubic curves.
#include "textengine/BezierAxis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

BezierCurveXY Curve(CPointD a, CPointD b, CPointD c, CPointD d)
{
    const CPointD p[4] = {a, b, c, d};
    return BezierCurveXY(p);
}

} // namespace

TEST(BezierAxis, LengthsAndPointsAlongTheCurve)
{
    // All four points equal: length 0, and every target gives that point.
    const BezierCurveXY dot = Curve({5, 7}, {5, 7}, {5, 7}, {5, 7});
    EXPECT_EQ(ApproxBezierLength(dot), 0);
    EXPECT_EQ(GetBezierLength(dot, 10), 0);
    for (double target : {0.0, 3.0, 1e6}) {
        const CPointD p = GetBezierPointAtLength(dot, target);
        EXPECT_EQ(p.x, 5);
        EXPECT_EQ(p.y, 7);
    }

    // Inner points on the ends: exact whatever the step count.
    const BezierCurveXY straight = Curve({0, 0}, {0, 0}, {30, 40}, {30, 40});
    for (int n : {2, 3, 17})
        EXPECT_DOUBLE_EQ(GetBezierLength(straight, n), 50.0);

    // A line with thirds as controls: 100 long, n = 100 / 5 = 20 samples.
    const BezierCurveXY line = Curve({0, 0}, {100.0 / 3, 0}, {200.0 / 3, 0}, {100, 0});
    EXPECT_EQ(BezierSampleCount(line), 20);
    const CPointD first = GetBezierPointAtLength(line, 0);
    EXPECT_NEAR(first.x, 5, 1e-9); // the first sample, not P0
    const CPointD beyond = GetBezierPointAtLength(line, 1000);
    EXPECT_EQ(beyond.x, 100);
    const CPointD mid = GetBezierPointAtLength(line, 50);
    EXPECT_GE(mid.x, 50);          // the first sample reaching the target
    EXPECT_LT(mid.x, 55);
    EXPECT_NEAR(GetBezierLength(Curve({0, 0}, {0, 100}, {100, 100}, {100, 0}), 2047), 200.0, 0.5);
}

TEST(BezierAxis, ParameterOfAPoint)
{
    const BezierCurveXY b = Curve({0, 0}, {20, 80}, {80, 90}, {100, 10});
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        const CPointD p = b.At(t);
        EXPECT_NEAR(FindBezierParamAtPoint(b, p.x, p.y), t, 1e-6) << t;
    }
    // Far off the curve: still a parameter in [0, 1].
    for (CPointD off : {CPointD(500, -300), CPointD(-50, 400), CPointD(50, 1e4)}) {
        const double t = FindBezierParamAtPoint(b, off.x, off.y);
        EXPECT_GE(t, 0);
        EXPECT_LE(t, 1);
    }
    // Both axes linear: no cubic term to eliminate, the answer is 0.
    EXPECT_EQ(FindBezierParamAtPoint(Curve({0, 0}, {10, 10}, {20, 20}, {30, 30}), 15, 15), 0);
}

TEST(BezierAxis, RangesAndBounds)
{
    // Every point on y = 25: the y range is that line; x overshoots both
    // ends through the controls.
    const BezierCurveXY b = Curve({0, 25}, {-30, 25}, {130, 25}, {100, 25});
    const CRectD r = GetBezierBoundRect(b);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.bottom, 25);
    EXPECT_LT(r.left, 0);
    EXPECT_GT(r.right, 100);
    double lo = 0, hi = 0;
    GetBezierAxisRange(b.x.c, lo, hi);
    EXPECT_NEAR(lo, r.left, 0.5); // sampled, close to the exact extremum
    EXPECT_NEAR(hi, r.right, 0.5);
    GetBezierAxisRange(b.y.c, lo, hi);
    EXPECT_EQ(lo, 25);
    EXPECT_EQ(hi, 25);
    // An arch: the top lies inside, at 3/4 of the control height.
    const CRectD arch = GetBezierBoundRect(Curve({0, 0}, {0, -100}, {100, -100}, {100, 0}));
    EXPECT_DOUBLE_EQ(arch.top, -75);
    EXPECT_EQ(arch.bottom, 0);
}
