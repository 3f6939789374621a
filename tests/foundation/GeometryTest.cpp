/*
 * Checks the plane geometry helpers: rounding, angles, rotation, rectangles and their binary form.
 * The expected values rest on one convention, that y grows downward while angles grow
 * counter-clockwise as seen, so a positive turn carries a point on the right to a smaller y.
 * Results that pass through trigonometry are compared within a small tolerance, while those that
 * must be exact use plain equality. Many helpers write into a variable passed by the caller, and
 * the tests reuse such variables to show that old contents are overwritten.
 */
#include "foundation/Geometry.h"

#include "platform/Archive.h"

#include <QBuffer>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A failure is reported at these lines and not at the caller's, so look at the printed values to
// tell which call it was.
void ExpectNear(const CPointD &p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}
} // namespace

TEST(Geometry, RoundingIsHalfAwayFromZeroAndTruncationTowardZero)
{
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(-0.4), 0);
    EXPECT_EQ(RoundToInt(2.4999), 2);
    EXPECT_EQ(RoundPointD({1.5, -1.5}), (IntPoint{2, -2}));
    // Rounding would give -2, 2, 3, -3 here; truncation drops the fraction on both sides of zero.
    EXPECT_EQ(CRectD(-1.7, 1.7, 2.9, -2.9).ToCRect(), (IntRect{-1, 1, 2, -2}));
    // Out of range and undefined values stay defined.
    EXPECT_EQ(RoundToInt(1e300), INT_MAX);
    EXPECT_EQ(RoundToInt(-kInf), INT_MIN);
    EXPECT_EQ(RoundToInt(kNaN), 0);
}

TEST(Geometry, AnglesNormaliseForEveryInput)
{
    struct Case {
        double in, degrees;
    };
    const Case cases[] = {
        {-30, 330}, {720, 0}, {360, 0}, {0, 0}, {359.5, 359.5}, {-720, 0}, {1e20, std::fmod(1e20, 360.0)}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(NormalizeDegrees(c.in), c.degrees) << c.in;
        EXPECT_DOUBLE_EQ(WrapDegrees360(c.in), c.degrees) << c.in;
    }
    EXPECT_EQ(NormalizeRadians(2 * std::numbers::pi), 0.0);
    EXPECT_NEAR(NormalizeRadians(-std::numbers::pi / 2), 3 * std::numbers::pi / 2, 1e-12);
    // Huge, infinite and undefined angles end at once in [0, period).
    for (double a : {1e300, -1e300, std::numeric_limits<double>::max(), kInf, -kInf, kNaN, -1e-300}) {
        // The hard case is -1e-300: adding 360 to it rounds to exactly 360, which lies outside the
        // half-open range. For 1e300, subtracting 360 changes nothing, so a loop of subtractions
        // would never end.
        double d = NormalizeDegrees(a);
        EXPECT_TRUE(d >= 0 && d < 360) << a << " gave " << d;
        double r = NormalizeRadians(a);
        EXPECT_TRUE(r >= 0 && r < 2 * std::numbers::pi) << a << " gave " << r;
    }
}

TEST(Geometry, VectorAnglesGrowCounterClockwiseOnTheScreen)
{
    // The zero vector has no direction and is given the angle 0.
    EXPECT_EQ(GetVectorAngle(0, 0), 0.0);
    EXPECT_EQ(GetVectorAngle(-5, 0), std::numbers::pi);
    EXPECT_NEAR(GetVectorAngle(0, -5), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(GetVectorAngle(0, 5), 3 * std::numbers::pi / 2, 1e-12);
    // From (10, 10) to (20, 0) is 10 right and 10 up, hence 45 degrees.
    EXPECT_NEAR(GetDirectionAngle(10, 10, 20, 0), std::numbers::pi / 4, 1e-12);
}

TEST(Geometry, RotationTurnsUpwardAndKeepsTheCentre)
{
    CPointD p(10, 0);
    RotatePoint(std::numbers::pi / 2, 0, 0, p);
    ExpectNear(p, 0, -10);

    CPointD centre(3, 4);
    RotatePoint(1.0, 3, 4, centre);
    // Exact equality holds because the offset from the centre is zero, so the sine and cosine are
    // multiplied by nothing.
    EXPECT_EQ(centre, CPointD(3, 4));

    CPointD pts[3] = {{1, 0}, {0, 1}, {-2, 0}};
    RotatePoints(std::numbers::pi, 0, 0, 3, pts);
    ExpectNear(pts[0], -1, 0);
    ExpectNear(pts[1], 0, -1);
    ExpectNear(pts[2], 2, 0);
}

TEST(Geometry, RectangleCorners)
{
    CPointD c[4];
    GetRectCorners(1, 2, 5, 4, c);
    // Corners run left-top, right-top, right-bottom, left-bottom, and the index stays with its
    // corner after a turn.
    EXPECT_EQ(c[0], CPointD(1, 2));
    EXPECT_EQ(c[1], CPointD(5, 2));
    EXPECT_EQ(c[2], CPointD(5, 4));
    EXPECT_EQ(c[3], CPointD(1, 4));

    // A quarter turn about the centre (3, 3) of a 4 x 2 box.
    GetRotatedRectCorners(std::numbers::pi / 2, 1, 2, 5, 4, c);
    // The corner (1, 2) lies at (-2, -1) from the centre; the quarter turn makes that (-1, 2),
    // which gives (2, 5).
    ExpectNear(c[0], 2, 5);
    ExpectNear(c[1], 2, 1);
    ExpectNear(c[2], 4, 1);
    ExpectNear(c[3], 4, 5);

    // A rectangle turned by 90 degrees whose diagonal joins p1 and p2: the
    // second corner lies along the turned x direction from p1.
    GetRotatedRectFromCorners(std::numbers::pi / 2 + 4 * std::numbers::pi, {0, 0}, {2, -4}, c);
    ExpectNear(c[0], 0, 0);
    ExpectNear(c[1], 0, -4);
    ExpectNear(c[2], 2, -4);
    ExpectNear(c[3], 2, 0);
}

TEST(Geometry, RectangleValueOperations)
{
    // A negative width is not empty; a zero width is. Size keeps the sign too.
    EXPECT_FALSE(CRectD(0, 0, -3, 2).IsRectEmpty());
    EXPECT_TRUE(CRectD(5, 0, 5, 2).IsRectEmpty());
    EXPECT_EQ(CRectD(0, 0, -3, 2).Size(), std::make_pair(-3.0, 2.0));
    EXPECT_EQ(CRectD(0, 0, 4, 2).CenterPoint(), CPointD(2, 1));

    CRectD r(0, 0, 4, 2);
    r.OffsetRect(1, -1);
    InflateRectD(r, 1, -0.5);
    // The offset gives (1, -1, 5, 1); inflating by 1 and -0.5 then widens it by one on each side
    // and takes half a unit off top and bottom.
    EXPECT_EQ(r, CRectD(0, -0.5, 6, 0.5));
    EXPECT_FALSE(RectDDiffers(r, CRectD(0, -0.5, 6, 0.5)));
    EXPECT_TRUE(RectDDiffers(r, CRectD(0, -0.5, 6, 0.50000001)));

    CRectD u;
    EXPECT_TRUE(CRectD::UnionRect(u, {0, 0, 1, 1}, {2, -1, 3, 0}));
    EXPECT_EQ(u, CRectD(0, -1, 3, 1));
    // Two inverted rectangles whose union stays inverted.
    EXPECT_FALSE(CRectD::UnionRect(u, {5, 0, 1, 1}, {6, 0, 2, 1}));
    EXPECT_EQ(u, CRectD());
    // A union of zero width is kept but answers false.
    EXPECT_FALSE(CRectD::UnionRect(u, {1, 0, 1, 1}, {1, 2, 1, 3}));
    EXPECT_EQ(u, CRectD(1, 0, 1, 3));
}

TEST(Geometry, BoundingRectangles)
{
    CRectD r(9, 9, 9, 9);
    GetBoundingRectD(0, nullptr, r);
    EXPECT_EQ(r, CRectD());
    const CPointD one[] = {{3, -2}};
    GetBoundingRectD(1, one, r);
    // The search has to start from the first point. Starting from zero would give (0, -2, 3, 0).
    EXPECT_EQ(r, CRectD(3, -2, 3, -2));
    const CPointD pts[] = {{3, -2}, {-1, 5}, {4, 0}};
    GetBoundingRectD(3, pts, r);
    EXPECT_EQ(r, CRectD(-1, -2, 4, 5));
}

TEST(Geometry, FitRectForRotationKeepsTheBoxShapeAndFitsItsNarrowSide)
{
    CRectD r;
    FitRectForRotation(0, 40, 10, 0, 30, r); // corners in any order
    EXPECT_NEAR(r.left, 0, 1e-9);
    EXPECT_NEAR(r.top, 10, 1e-9);
    EXPECT_NEAR(r.right, 40, 1e-9);
    EXPECT_NEAR(r.bottom, 30, 1e-9);

    // A 40 x 20 box at 90 degrees: the 40-wide side must fit the height 20.
    for (double angle : {std::numbers::pi / 2, -std::numbers::pi / 2, 3 * std::numbers::pi / 2}) {
        FitRectForRotation(angle, 0, 0, 40, 20, r);
        // The turned box is 20 wide and 40 high, so it is scaled by 20 / 40 to 20 x 10 about the
        // same centre.
        EXPECT_NEAR(r.Width(), 20, 1e-9) << angle;
        EXPECT_NEAR(r.Height(), 10, 1e-9) << angle;
        EXPECT_NEAR(r.CenterPoint().x, 20, 1e-9);
        EXPECT_NEAR(r.CenterPoint().y, 10, 1e-9);
    }
    // A tall box at a quarter turn: the fitted height spans the width.
    FitRectForRotation(std::numbers::pi / 2, 0, 0, 10, 30, r);
    // Turned, the height of 30 lies across the width of 10, so the scale is 1/3.
    EXPECT_NEAR(r.Width(), 10.0 / 3, 1e-9);
    EXPECT_NEAR(r.Height(), 10, 1e-9);
    // At 45 degrees a square fits its turned diagonal into its side.
    FitRectForRotation(std::numbers::pi / 4, 0, 0, 10, 10, r);
    // A square of side s spans s times the root of 2 at 45 degrees, so s is about 7.07 for a span
    // of 10.
    EXPECT_NEAR(r.Width(), 10 / std::sqrt(2.0), 1e-9);
}

TEST(Geometry, RoundPointToTenths)
{
    CPointD p;
    RoundPointToTenths(1.25, -3.96, p);
    EXPECT_EQ(p, CPointD(1.2, -4.0)); // an exact tie goes to the even digit, as printf does
    RoundPointToTenths(1e300, -0.04, p);
    EXPECT_EQ(p.x, 1e300);
    // This also accepts negative zero, which compares equal to 0.0.
    EXPECT_EQ(p.y, 0.0);
}

TEST(Geometry, ArchiveFormIsTheDoublesInFieldOrder)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Archive ar(&buffer, Archive::Store);
        WritePointD(ar, {1.5, -2});
        WriteRectD(ar, {1, 2, 3, 4});
        ar.Flush();
    }
    const QByteArray bytes = buffer.data();
    ASSERT_EQ(bytes.size(), 16 + 32);
    const double expected[] = {1.5, -2, 1, 2, 3, 4};
    for (int i = 0; i < 6; ++i) {
        double v;
        std::memcpy(&v, bytes.constData() + 8 * i, 8); // the host is little-endian
        EXPECT_EQ(v, expected[i]);
    }

    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    Archive ar(&in, Archive::Load);
    CPointD p;
    CRectD r;
    ReadPointD(ar, p);
    ReadRectD(ar, r);
    EXPECT_EQ(p, CPointD(1.5, -2));
    EXPECT_EQ(r, CRectD(1, 2, 3, 4));
    // All 48 bytes are used up by now, so a third read finds no data and must throw instead of
    // returning old values.
    EXPECT_THROW(ReadPointD(ar, p), ArchiveException);
}
