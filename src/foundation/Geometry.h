#pragma once
// Double-precision points and rectangles of the layout, in 0.1 mm with y
// growing downward; angles grow counter-clockwise as seen on the screen.

#include "platform/Types.h"

#include <numbers>
#include <utility>

// The circle constants every drawing and layout turns by, in one place: a
// source takes the ones it needs with a using-declaration.
namespace geom {
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDegToRad = kPi / 180.0;
} // namespace geom

class Archive;

class CPointD
{
public:
    double x = 0.0;
    double y = 0.0;

    constexpr CPointD() = default;
    constexpr CPointD(double px, double py) : x(px), y(py) {}

    constexpr CPointD operator-(const CPointD &o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const CPointD &o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CPointD &o) const { return !(*this == o); }
};

class CRectD
{
public:
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    constexpr CRectD() = default;
    constexpr CRectD(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    constexpr CPointD CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Each coordinate truncated toward zero.
    IntRect ToCRect() const;
    void OffsetRect(double dx, double dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // (width, height) with their signs.
    constexpr std::pair<double, double> Size() const { return {right - left, bottom - top}; }
    constexpr double Width() const { return right - left; }
    constexpr double Height() const { return bottom - top; }
    // Exact compare: a negative size is not empty.
    constexpr bool IsRectEmpty() const { return right - left == 0 || bottom - top == 0; }
    // out becomes the union of a and b, or all zero when that is inverted;
    // true when the result has non-zero width and height.
    static bool UnionRect(CRectD &out, const CRectD &a, const CRectD &b);
    constexpr bool operator==(const CRectD &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

void InflateRectD(CRectD &r, double dx, double dy);
bool RectDDiffers(const CRectD &a, const CRectD &b);

// Toward zero: 2.7 gives 2, -2.7 gives -2. Values outside the int range are
// clamped to it; NaN gives 0.
int TruncToInt(double v);
// Half away from zero: 2.5 gives 3, -2.5 gives -3. Values outside the int
// range are clamped to it; NaN gives 0.
int RoundToInt(double v);
IntPoint RoundPointD(const CPointD &p);

// The angle brought into [0, 360) or [0, 2pi). Huge, infinite and NaN
// angles end in a defined value (0 for infinities and NaN).
double NormalizeDegrees(double deg);
double WrapDegrees360(double deg);
double NormalizeRadians(double rad);

// Direction of a vector in radians, [0, 2pi), with y down.
double GetVectorAngle(double dx, double dy);
double GetDirectionAngle(double x1, double y1, double x2, double y2);

// Turns a point (or each of n points, last to first) about a centre;
// positive angles turn counter-clockwise on the screen.
void RotatePoint(double angle, double cx, double cy, CPointD &p);
void RotatePoints(double angle, double cx, double cy, int n, CPointD *pts);

void GetRectCorners(double left, double top, double right, double bottom, CPointD out[4]);
void GetRotatedRectCorners(double angle, double left, double top, double right, double bottom, CPointD out[4]);
void GetRotatedRectFromCorners(double angle, const CPointD &p1, const CPointD &p2, CPointD out[4]);
void GetBoundingRectD(int n, const CPointD *pts, CRectD &out);
void FitRectForRotation(double angle, double x1, double y1, double x2, double y2, CRectD &out);
void RoundPointToTenths(double x, double y, CPointD &out);

void WritePointD(Archive &ar, const CPointD &p);
void ReadPointD(Archive &ar, CPointD &p);
void WriteRectD(Archive &ar, const CRectD &r);
void ReadRectD(Archive &ar, CRectD &r);
