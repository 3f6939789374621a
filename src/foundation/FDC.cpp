#include "foundation/FDC.h"
#include "foundation/ClampedInt.h"
#include "foundation/Geometry.h"

#include "foundation/RowBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using geom::kPi;

// Run count, then up to six run lengths; odd-numbered runs draw.
const int kDashTable[7][7] = {
    {0, 0, 0, 0, 0, 0, 0}, // none
    {1, 3, 0, 0, 0, 0, 0}, // solid
    {2, 1, 1, 0, 0, 0, 0}, // dot
    {2, 3, 1, 0, 0, 0, 0}, // dash
    {4, 3, 1, 1, 1, 0, 0}, // dash-dot
    {6, 3, 1, 1, 1, 1, 1}, // dash-dot-dot
    {1, 3, 0, 0, 0, 0, 0}, // cut line
};

// A segment that would take more dash runs than this is drawn solid: a
// stored width just above one unit on a huge segment must not take ages.
constexpr double kMaxDashRuns = 200000;

int Trunc(double v)
{
    return ClampedTrunc(v);
}

int64_t Trunc64(double v)
{
    if (!(v == v))
        return 0;
    return int64_t(std::clamp(v, -9.0e18, 9.0e18));
}

double Rad(double deg)
{
    return deg * kPi / 180.0;
}

bool Finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Logical points as a device path at full precision (not rounded to whole
// logical units, as the device context's polygons are).
QPainterPath DevicePathOf(const Dc &dc, const CPointD *pts, int n, bool closed)
{
    QPolygonF poly;
    poly.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        poly << dc.LPtoDPF(pts[i].x, pts[i].y);
    QPainterPath path;
    path.addPolygon(poly);
    if (closed)
        path.closeSubpath();
    return path;
}

std::vector<IntPoint> RoundAll(const CPointD *pts, int n)
{
    std::vector<IntPoint> out(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        out[i] = RoundPointD(pts[i]);
    return out;
}

// The device's hatch for our hatch index.
int HatchStyle(int hatch)
{
    switch (hatch) {
    case 1:
        return HS_VERTICAL;
    case 2:
        return HS_BDIAGONAL; // rising to the right
    case 3:
        return HS_FDIAGONAL; // falling to the right
    case 4:
        return HS_CROSS;
    case 5:
        return HS_DIAGCROSS;
    default:
        return HS_HORIZONTAL;
    }
}

// Width of a logical length in device pixels (horizontal axis).
int DeviceWidth(const Dc *dc, double logical)
{
    IntSize s{Trunc(logical), 0};
    dc->LPtoDP(s);
    return s.cx;
}

double LogicalOfPixels(const Dc *dc, int pixels, bool smaller)
{
    IntSize s{pixels, pixels};
    dc->DPtoLP(s);
    return smaller ? std::min(s.cx, s.cy) : s.cx;
}

// The restorer of a pen, brush and background mode.
class SelectGuard
{
public:
    explicit SelectGuard(Dc *dc) : m_dc(dc), m_pen(dc->GetPen()), m_brush(dc->GetBrush()), m_bk(dc->GetBkMode()) {}
    ~SelectGuard()
    {
        m_dc->SelectPen(m_pen);
        m_dc->SelectBrush(m_brush);
        m_dc->SetBkMode(m_bk);
    }

private:
    Dc *m_dc;
    Pen m_pen;
    Brush m_brush;
    int m_bk;
};

// Sets the fine-curve flag for the drawing of one curve.
class FineCurveScope
{
public:
    FineCurveScope(int &flag, bool on) : m_flag(flag), m_old(flag) { m_flag = on; }
    ~FineCurveScope() { m_flag = m_old; }
    FineCurveScope(const FineCurveScope &) = delete;
    FineCurveScope &operator=(const FineCurveScope &) = delete;

private:
    int &m_flag;
    int m_old;
};

} // namespace

const FdcClass CFDC::classCFDC{"CFDC", nullptr};

CFDC::CFDC(Dc *dc) : m_pDashRow(kDashTable[1]), m_pDC(dc)
{
    if (!dc)
        throw DcResourceError("no device context to draw on");
    m_bPrinting = dc->IsPrinting();
}

CFDC::~CFDC() = default;

bool CFDC::IsKindOf(const FdcClass *cls) const
{
    for (const FdcClass *c = GetRuntimeClass(); c; c = c->base)
        if (c == cls)
            return true;
    return false;
}

// --- Attributes -----------------------------------------------------------------

void CFDC::ValidateParams()
{
    if (m_nLineStyle < 0 || m_nLineStyle > 7)
        m_nLineStyle = 1;
    if (m_nFillMode < 0 || m_nFillMode > 4)
        m_nFillMode = 1;
    if (m_nFillMode != 3)
        return;
    if (m_nGradStops < 2 || m_nGradStops > 8)
        m_nGradStops = 2;
    for (int i = 0; i < m_nGradStops; ++i)
        m_nGradPos[i] = std::clamp(m_nGradPos[i], 0, 100);
    for (int i = 0; i < m_nGradStops; ++i) {
        for (int j = i + 1; j < m_nGradStops; ++j) {
            if (m_nGradPos[j] < m_nGradPos[i]) {
                std::swap(m_nGradPos[i], m_nGradPos[j]);
                std::swap(m_crGradColor[i], m_crGradColor[j]);
            }
        }
    }
}

// --- Strokes -----------------------------------------------------------------------

bool CFDC::StrokePoints(const CPointD *points, int count, bool closed)
{
    if (m_nLineStyle == 0 || m_crLine == kNoColor)
        return false;
    if (!points || count < 0)
        count = 0;
    m_dDashRest = 0;
    m_bDashOn = 1;
    m_pDashRow = kDashTable[m_nLineStyle >= 0 && m_nLineStyle < 7 ? m_nLineStyle : 1];
    m_nDashIndex = 0;

    Dc *dc = m_pDC;
    SelectGuard guard(dc);
    const bool wide = DeviceWidth(dc, m_dLineWidth) >= 2;
    auto eachSegment = [&] {
        for (int i = 1; i < count; ++i)
            DrawDashedSegment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        if (closed && count > 1 && points[count - 1] != points[0])
            DrawDashedSegment(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y);
    };
    auto outline = [&] {
        if (m_bFineCurve) {
            if (closed)
                dc->SelectBrush(Brush::Null());
            dc->DrawDevicePath(DevicePathOf(*dc, points, count, closed), true, false);
            return;
        }
        std::vector<IntPoint> pts = RoundAll(points, count);
        if (closed) {
            dc->SelectBrush(Brush::Null());
            dc->Polygon(pts.data(), count);
        } else {
            dc->Polyline(pts.data(), count);
        }
    };

    if (wide) {
        if (m_nLineStyle == 1) {
            int join = m_nLineJoin == 1 ? PS_JOIN_MITER : m_nLineJoin == 2 ? PS_JOIN_BEVEL : PS_JOIN_ROUND;
            dc->SelectPen(Pen::Geometric(PS_SOLID | PS_ENDCAP_ROUND | join, Trunc(m_dLineWidth), m_crLine));
            dc->SetBkMode(TRANSPARENT);
            outline();
        } else if (m_nLineStyle >= 2 && m_nLineStyle <= 5) {
            // The pen kinds are not in line-style order (dash is 1, dot 2):
            // a width that truncates to one unit keeps its pen's own pattern.
            static constexpr int kKinds[4] = {PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
            dc->SelectPen(Pen::Create(kKinds[m_nLineStyle - 2], Trunc(m_dLineWidth), m_crLine));
            dc->SetBkMode(TRANSPARENT);
            eachSegment();
        }
        return true;
    }

    if (m_nLineStyle == 6 || m_nLineStyle == 7) {
        if (m_bPrinting) {
            m_crLine = m_nLineStyle == 6 ? RGB(0, 0, 0) : RGB(250, 0, 0);
        } else {
            // A band three pixels wide in the line colour, then a thin white
            // line along its middle: solid for a cut, dash-dot for a fold.
            const int style = m_nLineStyle;
            const double width = m_dLineWidth;
            {
                SelectGuard band(dc);
                m_nLineStyle = 1;
                m_dLineWidth = LogicalOfPixels(dc, 3, true);
                dc->SelectPen(
                    Pen::Geometric(PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, Trunc(m_dLineWidth), m_crLine));
                dc->SetBkMode(TRANSPARENT);
                eachSegment();
            }
            m_dLineWidth = width;
            m_nLineStyle = style == 6 ? 1 : 4;
            m_crLine = RGB(255, 255, 255);
        }
    }
    int kind = PS_SOLID;
    switch (m_nLineStyle) {
    case 2:
        kind = PS_DOT;
        break;
    case 3:
        kind = PS_DASH;
        break;
    case 4:
        kind = PS_DASHDOT;
        break;
    case 5:
        kind = PS_DASHDOTDOT;
        break;
    default:
        break;
    }
    dc->SelectPen(Pen::Create(kind, 0, m_crLine));
    dc->SetBkMode(TRANSPARENT);
    outline();
    return true;
}

void CFDC::DrawDashedSegment(double x1, double y1, double x2, double y2)
{
    if (m_nLineStyle == 0 || m_crLine == kNoColor)
        return;
    Dc *dc = m_pDC;
    auto plain = [&] {
        dc->MoveTo(RoundToInt(x1), RoundToInt(y1));
        dc->LineTo(RoundToInt(x2), RoundToInt(y2));
    };
    if (m_nLineStyle == 1) {
        plain();
        return;
    }
    if (!Finite(x1, y1, x2, y2))
        return;
    const int *row = m_pDashRow;
    const int runs = row ? row[0] : 0;
    if (runs <= 0) {
        plain();
        return;
    }
    const double w = m_dLineWidth;
    auto runLength = [&](int index) {
        double len = row[index];
        if (w > 1)
            return (index % 2 == 1) ? w * len - w : w * len + w;
        return len;
    };
    const double dx = x2 - x1, dy = y2 - y1;
    const bool horizontal = y1 == y2, vertical = x1 == x2;
    const double length = horizontal ? std::fabs(dx) : vertical ? std::fabs(dy) : std::sqrt(dx * dx + dy * dy);
    double cycle = 0;
    for (int i = 1; i <= runs; ++i)
        cycle += runLength(i);
    if (!(cycle > 0) || !std::isfinite(length) || length / cycle > kMaxDashRuns) {
        plain();
        return;
    }
    auto nextRun = [&] {
        m_nDashIndex += 1;
        if (m_nDashIndex < 1 || m_nDashIndex > runs)
            m_nDashIndex = 1;
        m_dDashRest = runLength(m_nDashIndex);
        m_bDashOn = m_nDashIndex % 2 == 1;
    };

    if (horizontal || vertical) {
        double pos = horizontal ? x1 : y1;
        const double end = horizontal ? x2 : y2;
        const double dir = end > pos ? 1 : -1;
        auto point = [&](double p) {
            return horizontal ? IntPoint{RoundToInt(p), RoundToInt(y1)} : IntPoint{RoundToInt(x1), RoundToInt(p)};
        };
        // Far from the origin a run can be shorter than the spacing of the
        // doubles there, so adding it would not move: such a step goes to the
        // end, and the runs are counted as well so that no value can keep
        // the loop going.
        const double maxSteps = 2 * (length / cycle + 1) * runs + 4;
        for (double steps = 0; pos != end && steps < maxSteps; ++steps) {
            if (m_dDashRest == 0)
                nextRun();
            IntPoint a = point(pos);
            dc->MoveTo(a.x, a.y);
            double left = std::fabs(end - pos);
            double step = std::min(m_dDashRest, left);
            const double next = pos + dir * step;
            if (step >= left || (step > 0 && next == pos))
                pos = end;
            else
                pos = next;
            m_dDashRest -= step;
            if (m_dDashRest < 0)
                m_dDashRest = 0;
            if (m_bDashOn) {
                IntPoint b = point(pos);
                dc->LineTo(b.x, b.y);
            }
        }
        return;
    }

    double s = 0, cx = x1, cy = y1;
    while (true) {
        if (m_dDashRest == 0)
            nextRun();
        dc->MoveTo(RoundToInt(cx), RoundToInt(cy));
        s += m_dDashRest;
        const bool atEnd = !(s < length);
        if (atEnd) {
            cx = x2;
            cy = y2;
            m_dDashRest = s - length;
        } else {
            cx = x1 + s / length * dx;
            cy = y1 + s / length * dy;
            m_dDashRest = 0;
        }
        if (m_bDashOn)
            dc->LineTo(RoundToInt(cx), RoundToInt(cy));
        if (atEnd)
            break;
    }
}

// --- Arrow heads ---------------------------------------------------------------------

bool IntersectLines(IntPoint &out, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const bool v1 = x1 == x2, v2 = x3 == x4;
    double x, y;
    if (v1 && v2)
        return false;
    double m1 = v1 ? 0 : double(y1 - y2) / (x1 - x2);
    double m2 = v2 ? 0 : double(y3 - y4) / (x3 - x4);
    if (v1) {
        x = x1;
        y = y3 - x3 * m2 + x1 * m2;
    } else if (v2) {
        x = x3;
        y = y1 - x1 * m1 + x3 * m1;
    } else {
        if (m1 == m2)
            return false;
        double b1 = y1 - x1 * m1, b2 = y3 - x3 * m2;
        x = (b2 - b1) / (m1 - m2);
        y = x * m1 + b1;
    }
    out = {RoundToInt(x), RoundToInt(y)};
    return true;
}

void CFDC::DrawArrowHead(double x, double y, double dx, double dy)
{
    if (m_nLineStyle == 6 || m_nLineStyle == 7)
        return;
    if (dx == 0 && dy == 0)
        dx = 100;
    const double L = std::sqrt(dx * dx + dy * dy);
    const double w = m_dLineWidth >= 1 ? m_dLineWidth : 1;
    const double half = (w + 1) / 2;
    double len = m_dArrowLength + ((m_nArrowShape == 1 || m_nArrowShape == 2) ? half : 0);
    double angle = std::isfinite(m_dArrowAngle) ? std::clamp(m_dArrowAngle, 1.0, 80.0) : 30.0;
    if (!(std::isfinite(L) && L > 0 && std::isfinite(len) && std::isfinite(x) && std::isfinite(y) && std::isfinite(w)))
        return;
    const double k = std::tan(Rad(angle) / 2);
    const CPointD B{x + len * dx / L, y + len * dy / L};
    const CPointD P1{B.x + k * len * dy / L, B.y - k * len * dx / L};
    const CPointD P2{B.x - k * len * dy / L, B.y + k * len * dx / L};

    Dc *dc = m_pDC;
    SelectGuard guard(dc);
    if (m_nArrowShape == 1 || m_nArrowShape == 2) {
        auto outward = [&](const CPointD &p) {
            double ox = p.x - x, oy = p.y - y, n = std::sqrt(ox * ox + oy * oy);
            return n > 0 ? CPointD{half * ox / n, half * oy / n} : CPointD{};
        };
        CPointD o1 = outward(P1), o2 = outward(P2);
        IntPoint a0{RoundToInt(x + o1.y), RoundToInt(y - o1.x)};
        IntPoint a1{RoundToInt(P1.x + 0.5 + o1.y), RoundToInt(P1.y + 0.5 - o1.x)};
        IntPoint b0{RoundToInt(x - o2.y), RoundToInt(y + o2.x)};
        IntPoint b1{RoundToInt(P2.x + 0.5 - o2.y), RoundToInt(P2.y + 0.5 + o2.x)};
        IntPoint c0 = RoundPointD(P1), c1 = RoundPointD(P2);
        IntPoint poly[4];
        // Parallel sides (a degenerate head) fall back to the plain corners.
        if (!IntersectLines(poly[0], a0.x, a0.y, a1.x, a1.y, c0.x, c0.y, c1.x, c1.y))
            poly[0] = c0;
        if (!IntersectLines(poly[1], a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y))
            poly[1] = {RoundToInt(x), RoundToInt(y)};
        if (!IntersectLines(poly[2], b0.x, b0.y, b1.x, b1.y, c0.x, c0.y, c1.x, c1.y))
            poly[2] = c1;
        int n = 3;
        if (m_nArrowShape == 2)
            poly[n++] = {Trunc((x + B.x) / 2 + 0.5), Trunc((y + B.y) / 2 + 0.5)};
        dc->SelectPen(Pen::Null());
        dc->SelectBrush(Brush::Solid(m_crLine));
        dc->Polygon(poly, n);
        return;
    }
    if (m_nArrowShape == 3) {
        int l = Trunc(x - len / 2), t = Trunc(y - len / 2), s = Trunc(len);
        dc->SelectBrush(Brush::Solid(m_crLine));
        dc->SelectPen(Pen::Create(PS_SOLID, Trunc(w), m_crLine));
        dc->Ellipse(l, t, l + s, t + s);
        return;
    }
    dc->SelectPen(Pen::Create(PS_SOLID, Trunc(w), m_crLine));
    IntPoint p1 = RoundPointD(P1), p2 = RoundPointD(P2);
    dc->MoveTo(p1.x, p1.y);
    dc->LineTo(Trunc(x), Trunc(y));
    dc->LineTo(p2.x, p2.y);
}

void CFDC::DrawLine(double x1, double y1, double x2, double y2)
{
    const CPointD pts[2] = {{x1, y1}, {x2, y2}};
    if (!StrokePoints(pts, 2, false))
        return;
    if (m_nArrowEnds & 1)
        DrawArrowHead(x1, y1, x2 - x1, y2 - y1);
    if (m_nArrowEnds & 2)
        DrawArrowHead(x2, y2, x1 - x2, y1 - y2);
}

void CFDC::DrawPolyline(int count, const CPointD *points)
{
    if (count < 2 || !points)
        return;
    if (!StrokePoints(points, count, false))
        return;
    if (m_nArrowEnds & 1)
        DrawArrowHead(points[0].x, points[0].y, points[1].x - points[0].x, points[1].y - points[0].y);
    if (m_nArrowEnds & 2) {
        const CPointD &e = points[count - 1], &p = points[count - 2];
        DrawArrowHead(e.x, e.y, p.x - e.x, p.y - e.y);
    }
}

// --- Rectangles and arcs -----------------------------------------------------------

void CFDC::DrawRect(double l, double t, double r, double b, double angle, double cx, double cy)
{
    CPointD pts[4];
    GetRectCorners(l, t, r, b, pts);
    RotatePoints(Rad(NormalizeDegrees(angle)), cx, cy, 4, pts);
    FillPoints(pts, 4, l, t, r, b, angle, cx, cy);
    StrokePoints(pts, 4, true);
}

int CFDC::AddArcPoints(double cx, double cy, double rx, double ry, double start, double end, double turn, double tcx,
                       double tcy, int count, CPointD *buffer, int cap)
{
    const double acx = cx - tcx, acy = cy - tcy;
    const int d = DeviceWidth(m_pDC, (rx + ry) * kPi / 2);
    int step = d < 4 ? 45 : 180 / d;
    if (step < 1)
        step = 1;
    const double tr = Rad(turn), ct = std::cos(tr), st = std::sin(tr);
    if (!(std::isfinite(start) && std::isfinite(end)))
        return count;
    // At most one point per degree of a full turn more than the range asks.
    for (double a = start; a <= end && count < cap; a += step) {
        double x = acx + rx * std::cos(Rad(a)), y = acy - ry * std::sin(Rad(a));
        CPointD p{x * ct + y * st + tcx, y * ct - x * st + tcy};
        if (count == 0 || buffer[count - 1] != p)
            buffer[count++] = p;
        if (a > start + 720)
            break;
    }
    return count;
}

void CFDC::DrawRoundRect(double l, double t, double r, double b, double cw, double ch, double angle, double cx,
                         double cy)
{
    const double rx = std::min(std::fabs(r - l) / 2, std::fabs(cw) / 2);
    const double ry = std::min(std::fabs(b - t) / 2, std::fabs(ch) / 2);
    constexpr int kCap = 400;
    std::vector<CPointD> buf;
    try {
        buf.resize(kCap);
    } catch (const std::bad_alloc &) {
        DrawRect(l, t, r, b, angle, cx, cy);
        return;
    }
    const double turn = NormalizeDegrees(angle);
    // The corners' points are finer than the logical grid.
    const FineCurveScope scope(m_bFineCurve, m_bSmoothCurves && !m_pDC->ReadBackImage());
    int n = 0;
    n = AddArcPoints(l + rx, t + ry, rx, ry, 90, 180, turn, cx, cy, n, buf.data(), kCap);
    n = AddArcPoints(l + rx, b - ry, rx, ry, 180, 270, turn, cx, cy, n, buf.data(), kCap);
    n = AddArcPoints(r - rx, b - ry, rx, ry, 270, 360, turn, cx, cy, n, buf.data(), kCap);
    n = AddArcPoints(r - rx, t + ry, rx, ry, 0, 90, turn, cx, cy, n, buf.data(), kCap);
    FillPoints(buf.data(), n, l, t, r, b, angle, cx, cy);
    StrokePoints(buf.data(), n, true);
}

bool GetEllipseBezierPoints(double l, double t, double r, double b, CPointD *p, int count)
{
    if (count != 13 || !p)
        return false;
    const double cx = (l + r) / 2, cy = (t + b) / 2, W = r - l, H = b - t, k = 9.0 / 32.0;
    p[0] = {r, cy};
    p[1] = {r, cy - k * H};
    p[2] = {cx + k * W, t};
    p[3] = {cx, t};
    p[4] = {cx - k * W, t};
    p[5] = {l, cy - k * H};
    p[6] = {l, cy};
    p[7] = {l, cy + k * H};
    p[8] = {cx - k * W, b};
    p[9] = {cx, b};
    p[10] = {cx + k * W, b};
    p[11] = {r, cy + k * H};
    p[12] = {r, cy};
    return true;
}

void CFDC::DrawEllipse(double l, double t, double r, double b, double angle, double cx, double cy)
{
    CPointD pts[13];
    GetEllipseBezierPoints(l, t, r, b, pts, 13);
    RotatePoints(Rad(NormalizeDegrees(angle)), cx, cy, 13, pts);
    DrawClosedPolyBezier(13, pts, angle);
}

double GetRadialAngle(double dx, double dy)
{
    if (dy == 0)
        return dx >= 0 ? 0.0 : kPi;
    if (dx == 0)
        return dy < 0 ? kPi / 2 : 3 * kPi / 2;
    double a = std::atan2(-dy, dx);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

int GetArcSegmentIndex(double a)
{
    if (a < kPi / 2)
        return 0;
    if (a < kPi)
        return 3;
    if (a < 3 * kPi / 2)
        return 6;
    return 9;
}

CPointD BezierPointAt(double t, const CPointD *s)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
    return {a * s[0].x + b * s[1].x + c * s[2].x + d * s[3].x, a * s[0].y + b * s[1].y + c * s[2].y + d * s[3].y};
}

CPointD BezierTangentAt(double t, const CPointD *s)
{
    const double u = 1 - t;
    const double k0 = -u * u, k1 = u * u - 2 * t * u, k2 = 2 * t * u - t * t, k3 = t * t;
    return {3 * (k1 * s[1].x + k0 * s[0].x + k2 * s[2].x + k3 * s[3].x),
            3 * (k1 * s[1].y + k0 * s[0].y + k2 * s[2].y + k3 * s[3].y)};
}

void SubdivideBezier(CPointD *s, double from, double to)
{
    const double e = (to - from) / 3;
    const CPointD a = BezierPointAt(from, s), b = BezierPointAt(to, s);
    const CPointD ta = BezierTangentAt(from, s), tb = BezierTangentAt(to, s);
    s[0] = a;
    s[1] = {a.x + e * ta.x, a.y + e * ta.y};
    s[2] = {b.x - e * tb.x, b.y - e * tb.y};
    s[3] = b;
}

void TrimArcSegment(int i, int keepEnd, CPointD *buffer, const CRectD &rect, const CPointD &point, double angle)
{
    CPointD *seg = buffer + i;
    const double mx = (rect.left + rect.right) / 2, my = (rect.top + rect.bottom) / 2;
    const double a = std::pow(rect.Width() / 2, 2), b = std::pow(rect.Height() / 2, 2);
    double t = 0;
    if (point.x != mx && point.y != my && a > 0 && b > 0) {
        const double m = (point.y - my) / (point.x - mx);
        const double A = 1 / a + m * m / b;
        if (A > 0 && std::isfinite(A)) {
            const double u = 1 / std::sqrt(A);
            const CPointD c1{mx + u, my + m * u}, c2{mx - u, my - m * u};
            const double d1 = std::fabs(GetRadialAngle(c1.x - mx, c1.y - my) - angle);
            const double d2 = std::fabs(GetRadialAngle(c2.x - mx, c2.y - my) - angle);
            const CPointD target = d1 < d2 ? c1 : d2 < d1 ? c2 : (c1.x < c2.x ? c1 : c2);
            const bool byX = a > b;
            const double goal = byX ? target.x : target.y;
            bool falls;
            const int s = ((i % 24) + 24) % 24;
            if (byX)
                falls = s == 0 || s == 3 || s == 12 || s == 15;
            else
                falls = s == 0 || s == 9 || s == 12 || s == 21;
            auto coord = [&](double tt) {
                CPointD p = BezierPointAt(tt, seg);
                return byX ? p.x : p.y;
            };
            double step = 0.1;
            int refinements = 0;
            bool done = false;
            while (!done) {
                bool passed = false;
                while (t < 1) {
                    double v = coord(t);
                    if (v == goal) {
                        done = true;
                        break;
                    }
                    if (falls ? v < goal : v > goal) {
                        passed = true;
                        break;
                    }
                    t += step;
                }
                if (done || !passed)
                    break;
                t -= step;
                if (refinements == 4)
                    break;
                step /= 10;
                ++refinements;
            }
            t = std::clamp(t, 0.0, 1.0);
        }
    }
    if (keepEnd == 0)
        SubdivideBezier(seg, t, 1);
    else
        SubdivideBezier(seg, 0, t);
}

int GetArcBezierPoints(int count, double l, double t, double r, double b, double sx, double sy, double ex, double ey,
                       CPointD *buf)
{
    if (count != 25 || !buf)
        return 0;
    GetEllipseBezierPoints(l, t, r, b, buf, 13);
    for (int i = 1; i <= 12; ++i)
        buf[12 + i] = buf[i];
    const double mx = (l + r) / 2, my = (t + b) / 2;
    const CRectD rect(l, t, r, b);
    const double a0 = GetRadialAngle(sx - mx, sy - my), a1 = GetRadialAngle(ex - mx, ey - my);
    const int i0 = GetArcSegmentIndex(a0);
    int i1 = GetArcSegmentIndex(a1);
    TrimArcSegment(i0, 0, buf, rect, {sx, sy}, a0);
    if (i1 < i0 || (i1 == i0 && a1 <= a0))
        i1 += 12;
    TrimArcSegment(i1, 1, buf, rect, {ex, ey}, a1);
    const int n = 3 * ((i1 - i0) / 3 + 1) + 1;
    std::copy(buf + i0, buf + i0 + n, buf);
    return n;
}

namespace {

void SnapToMiddle(double &v, double middle)
{
    if (std::fabs(v - middle) < 1e-10)
        v = middle;
}

// The start and end points of arcs, pies and chords snap to the middle
// lines of their box when they lie on them up to rounding noise.
void SnapArcEnds(double mx, double my, double &sx, double &sy, double &ex, double &ey)
{
    SnapToMiddle(sx, mx);
    SnapToMiddle(ex, mx);
    SnapToMiddle(sy, my);
    SnapToMiddle(ey, my);
}

} // namespace

void CFDC::DrawArc(double l, double t, double r, double b, double sx, double sy, double ex, double ey, double angle,
                   double, double)
{
    const double mx = (l + r) / 2, my = (t + b) / 2;
    SnapArcEnds(mx, my, sx, sy, ex, ey);
    CPointD pts[25];
    int n = GetArcBezierPoints(25, l, t, r, b, sx, sy, ex, ey, pts);
    RotatePoints(Rad(NormalizeDegrees(angle)), mx, my, n, pts);
    if (n > 3)
        DrawPolyBezier(n, pts);
}

void CFDC::DrawPie(double l, double t, double r, double b, double sx, double sy, double ex, double ey, double angle,
                   double, double)
{
    const double mx = (l + r) / 2, my = (t + b) / 2;
    SnapArcEnds(mx, my, sx, sy, ex, ey);
    CPointD pts[31];
    int n = GetArcBezierPoints(25, l, t, r, b, sx, sy, ex, ey, pts);
    const CPointD first = pts[0];
    for (int i = 0; i < 3; ++i)
        pts[n + i] = {mx, my};
    for (int i = 3; i < 6; ++i)
        pts[n + i] = first;
    RotatePoints(Rad(NormalizeDegrees(angle)), mx, my, n + 6, pts);
    DrawClosedPolyBezier(n + 6, pts, angle);
}

void CFDC::DrawChord(double l, double t, double r, double b, double sx, double sy, double ex, double ey, double angle,
                     double, double)
{
    const double mx = (l + r) / 2, my = (t + b) / 2;
    SnapArcEnds(mx, my, sx, sy, ex, ey);
    CPointD pts[28];
    int n = GetArcBezierPoints(25, l, t, r, b, sx, sy, ex, ey, pts);
    for (int i = 0; i < 3; ++i)
        pts[n + i] = pts[0];
    RotatePoints(Rad(NormalizeDegrees(angle)), mx, my, n + 3, pts);
    DrawClosedPolyBezier(n + 3, pts, angle);
}

// --- Polygons and curves -------------------------------------------------------------

void CFDC::DrawPolygon(int count, const CPointD *points, double angle)
{
    if (count < 1 || !points)
        return;
    CRectD rc;
    GetBoundingRectD(count, points, rc);
    const CPointD c = rc.CenterPoint();
    FillPoints(points, count, rc.left, rc.top, rc.right, rc.bottom, angle, c.x, c.y);
    StrokePoints(points, count, true);
}

void CFDC::DrawPolyPolygon(const CPointD *points, const int *counts, int polygons, double angle)
{
    if (!points || !counts || polygons < 1)
        return;
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return;
        total += counts[i];
    }
    CRectD rc;
    GetBoundingRectD(total, points, rc);
    FillPolyPolygonPoints(points, counts, polygons, rc, angle, rc.CenterPoint());
    StrokePolyPolygon(points, counts, polygons);
}

void CFDC::StrokePolyPolygon(const CPointD *points, const int *counts, int polygons)
{
    int at = 0;
    for (int i = 0; i < polygons; ++i) {
        StrokePoints(points + at, counts[i], true);
        at += counts[i];
    }
}

bool CFDC::DrawCutFoldBezier(const CPointD *points, int count)
{
    if ((m_nLineStyle != 6 && m_nLineStyle != 7) || !m_bPrinting || !points || count < 1)
        return false;
    m_crLine = m_nLineStyle == 6 ? RGB(0, 0, 0) : RGB(250, 0, 0);
    SelectGuard guard(m_pDC);
    m_pDC->SelectPen(Pen::Create(PS_SOLID, 0, m_crLine));
    m_pDC->SetBkMode(TRANSPARENT);
    std::vector<IntPoint> pts = RoundAll(points, count);
    m_pDC->PolyBezier(pts.data(), count);
    return true;
}

namespace {
constexpr int kFlattenCap = 8192;

// The steps one Bezier segment is cut into at the tolerance (at least 6),
// 1 for a segment whose controls sit on its ends.
int SegmentSteps(const CPointD *seg, double tol)
{
    const CPointD &P0 = seg[0], &P1 = seg[1], &P2 = seg[2], &P3 = seg[3];
    if (P1 == P0 && P2 == P3)
        return 1;
    const double Mx = Trunc((P0.x + 3 * P1.x + 3 * P2.x + P3.x) / 8);
    const double My = Trunc((P0.y + 3 * P1.y + 3 * P2.y + P3.y) / 8);
    const double L = Trunc(std::fabs(Mx - P0.x) + std::fabs(My - P0.y) + std::fabs(Mx - P3.x) + std::fabs(My - P3.y));
    return L <= 2 ? 2 : int(std::clamp<int64_t>(Trunc64(L / tol), 2, 2048));
}

// Flattens a poly-Bezier at six device pixels into flat; the number of
// points, or 0 when it could not be flattened (the caller then draws the
// control polygon). The buffer holds what the first tolerance gives, up to
// the cap: a curve of a few dozen points does not clear a block of thousands.
int FlattenForDrawing(const Dc *dc, int count, const CPointD *points, std::vector<CPointD> &flat)
{
    const double tol = LogicalOfPixels(dc, 6, false);
    int64_t need = kFlattenCap;
    if (points && count >= 4 && tol > 0) {
        need = 1;
        for (int s = 0; s < (count - 1) / 3 && need < kFlattenCap; ++s)
            need += SegmentSteps(points + 3 * s, std::max(tol, 6.0));
    }
    const int cap = int(std::min<int64_t>(need, kFlattenCap));
    try {
        flat.resize(cap);
        return FlattenBezier(tol, flat.data(), count, points, cap);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}
// Flattens a poly-Bezier for drawing with facets that stray less than a
// fifth of a device pixel from the curve, at full precision (a circle on a
// printer of 600 dpi shows as a circle, not as a polygon of whole logical
// units); the number of points, or 0 when it holds more than the cap (the
// caller then flattens coarsely).
int FlattenFinely(const Dc *dc, int count, const CPointD *points, std::vector<CPointD> &flat)
{
    // Pictures (the screen, off-screen renderings) keep the grid of the
    // device context's polygons, which their pixel tests and masks follow.
    if (!dc || !points || count < 4 || dc->ReadBackImage())
        return 0;
    const QTransform &t = dc->LogicalToDevice();
    const double scale = std::sqrt(std::abs(t.determinant()));
    if (!(scale > 0) || !std::isfinite(scale))
        return 0;
    const double tol = 0.2 / scale; // logical units
    const int segments = (count - 1) / 3;
    // A uniform cut into n steps strays at most 3/4 M / n^2 from the curve,
    // M the larger second difference of the control points.
    std::vector<int> steps(static_cast<size_t>(segments));
    int64_t total = 1;
    for (int s = 0; s < segments; ++s) {
        const CPointD *p = points + 3 * s;
        auto second = [](const CPointD &a, const CPointD &b, const CPointD &c) {
            return std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y);
        };
        const double m = std::max(second(p[0], p[1], p[2]), second(p[1], p[2], p[3]));
        if (!std::isfinite(m))
            return 0;
        const double n = std::ceil(std::sqrt(0.75 * m / tol));
        steps[size_t(s)] = int(std::clamp(n, 1.0, double(kFlattenCap)));
        total += steps[size_t(s)];
        if (total > kFlattenCap)
            return 0;
    }
    try {
        flat.resize(size_t(total));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    int at = 0;
    flat[size_t(at++)] = points[0];
    for (int s = 0; s < segments; ++s) {
        const CPointD *p = points + 3 * s;
        for (int j = 1; j <= steps[size_t(s)]; ++j)
            flat[size_t(at++)] = j == steps[size_t(s)] ? p[3] : BezierPointAt(double(j) / steps[size_t(s)], p);
    }
    return at;
}

} // namespace

void CFDC::DrawPolyBezier(int count, const CPointD *points)
{
    if (!points || count < 1)
        return;
    if (DrawCutFoldBezier(points, count))
        m_nLineStyle = 0;
    std::vector<CPointD> flat;
    int n = m_bSmoothCurves ? FlattenFinely(m_pDC, count, points, flat) : 0;
    const bool fine = n >= 2;
    if (!fine)
        n = FlattenForDrawing(m_pDC, count, points, flat);
    const FineCurveScope scope(m_bFineCurve, fine);
    if (n < 2)
        DrawPolyline(count, points);
    else
        DrawPolyline(n, flat.data());
}

void CFDC::DrawClosedPolyBezier(int count, const CPointD *points, double angle)
{
    if (!points || count < 4)
        return;
    if (DrawCutFoldBezier(points, count))
        m_nLineStyle = 0;
    std::vector<CPointD> flat;
    int n = m_bSmoothCurves ? FlattenFinely(m_pDC, count, points, flat) : 0;
    const bool fine = n >= 2;
    if (!fine)
        n = FlattenForDrawing(m_pDC, count, points, flat);
    const FineCurveScope scope(m_bFineCurve, fine);
    if (n < 2)
        DrawPolygon(count, points, angle);
    else
        DrawPolygon(n, flat.data(), angle);
}

int FlattenBezier(double tol, CPointD *out, int n, const CPointD *in, int cap)
{
    const int k = (n - 1) / 3;
    if (k <= 0 || !out || !in)
        return 0;
    // A tolerance that cannot grow by doubling would never end the search.
    if (!(tol > 0))
        tol = 1;
    for (; tol <= 2048; tol *= 2) {
        int r = FlattenBezierTol(in, out, k, tol, cap);
        if (r > 0)
            return r;
    }
    return 0;
}

int FlattenBezierTol(const CPointD *in, CPointD *out, int segments, double tol, int cap)
{
    if (!(tol >= 6))
        tol = 6;
    if (cap < 1)
        return 0;
    out[0] = in[0];
    int count = 1;
    for (int s = 0; s < segments; ++s) {
        const CPointD &P0 = in[3 * s], &P1 = in[3 * s + 1], &P2 = in[3 * s + 2], &P3 = in[3 * s + 3];
        const int steps = SegmentSteps(in + 3 * s, tol);
        if (steps == 1) {
            if (count >= cap)
                return -s;
            out[count++] = P3;
            continue;
        }
        const double Ax = P3.x - P0.x + 3 * (P1.x - P2.x), Ay = P3.y - P0.y + 3 * (P1.y - P2.y);
        const double Bx = 3 * (P0.x - 2 * P1.x + P2.x), By = 3 * (P0.y - 2 * P1.y + P2.y);
        const double Cx = 3 * (P1.x - P0.x), Cy = 3 * (P1.y - P0.y);
        for (int j = 1; j < steps; ++j) {
            if (count >= cap)
                return -s;
            const double t = double(j) / steps;
            out[count++] = {((Ax * t + Bx) * t + Cx) * t + P0.x + 0.5, ((Ay * t + By) * t + Cy) * t + P0.y + 0.5};
        }
        if (count >= cap)
            return -s;
        out[count++] = P3;
    }
    return count;
}

// --- Fills ------------------------------------------------------------------------------

int GetDibColorCount(const uint8_t *h)
{
    if (!h)
        return 0;
    const uint32_t used = uint32_t(h[32]) | uint32_t(h[33]) << 8 | uint32_t(h[34]) << 16 | uint32_t(h[35]) << 24;
    if (used != 0)
        return int(std::min<uint32_t>(used, INT_MAX));
    switch (h[14] | h[15] << 8) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

void CFDC::FillPoints(const CPointD *points, int count, double l, double t, double r, double b, double angle, double cx,
                      double cy)
{
    if (!points || count < 1)
        return;
    const int counts[1] = {count};
    FillArea(points, counts, 1, CRectD(l, t, r, b), angle, cx, cy);
}

void CFDC::FillPolyPolygonPoints(const CPointD *points, const int *counts, int polygons, const CRectD &box,
                                 double angle, const CPointD &centre)
{
    if (!points || !counts || polygons < 1)
        return;
    FillArea(points, counts, polygons, box, angle, centre.x, centre.y);
}

void CFDC::FillArea(const CPointD *points, const int *counts, int polygons, const CRectD &box, double angle, double cx,
                    double cy)
{
    if (m_nFillMode == 0 || m_crFace == kNoColor)
        return;
    int total = 0;
    for (int i = 0; i < polygons; ++i)
        total += std::max(counts[i], 0);
    Dc *dc = m_pDC;
    SelectGuard guard(dc);
    dc->SelectPen(Pen::Null());
    std::vector<IntPoint> pts = RoundAll(points, total);
    const bool fine = m_bFineCurve && polygons == 1 && total >= 2;
    auto polygon = [&] {
        if (fine)
            dc->DrawDevicePath(DevicePathOf(*dc, points, total, true), false, true);
        else if (polygons == 1)
            dc->Polygon(pts.data(), total);
        else
            dc->PolyPolygon(pts.data(), counts, polygons);
    };
    if (m_nFillMode == 2) {
        dc->SelectBrush(Brush::Hatch(HatchStyle(m_nHatch), m_crBack));
        COLORREF oldBk = dc->SetBkColor(m_crFace);
        dc->SetBkMode(OPAQUE);
        polygon();
        dc->SetBkColor(oldBk);
        return;
    }
    if (m_nFillMode == 3 || m_nFillMode == 4) {
        dc->BeginPath();
        polygon();
        dc->CloseFigure();
        dc->EndPath();
        dc->SaveDC();
        if (dc->SelectClipPath(RGN_AND)) {
            CRectD bounds;
            GetBoundingRectD(total, points, bounds);
            if (m_nFillMode == 4)
                FillPattern(bounds.left, bounds.top, bounds.right, bounds.bottom);
            else
                FillGradient(bounds.left, bounds.top, bounds.right, bounds.bottom, box.left, box.top, box.right,
                             box.bottom, angle, cx, cy);
        } else {
            dc->AbortPath();
        }
        dc->RestoreDC(-1);
        return;
    }
    dc->SelectBrush(Brush::Solid(m_crFace));
    polygon();
}

void CFDC::DrawClipped(const QImage &img, int x, int y, int w, int h)
{
    Dc *dc = m_pDC;
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    if (!m_bXorClip) {
        dc->StretchDIBits(x, y, w, h, 0, 0, img.width(), img.height(), img, SRCCOPY);
        dc->SetStretchBltMode(oldMode);
        return;
    }
    // The picture lands inside the shape only: xor it over a rectangle, paint
    // black through the shape's clip, xor it again. Only the small black
    // picture meets the complex clip.
    IntRect box;
    dc->GetClipBox(box);
    box.NormalizeRect();
    dc->LPtoDP(box);
    box.NormalizeRect();
    const Region rect = Region::FromRect(box);
    static const QImage black = [] {
        QImage b(8, 8, QImage::Format_Mono);
        b.setColor(0, qRgb(0, 0, 0));
        b.setColor(1, qRgb(255, 255, 255));
        b.fill(0);
        return b.convertToFormat(QImage::Format_RGB32);
    }();
    dc->SaveDC();
    dc->SelectClipRgn(&rect);
    dc->StretchDIBits(x, y, w, h, 0, 0, img.width(), img.height(), img, SRCINVERT);
    dc->RestoreDC(-1);
    dc->StretchDIBits(x, y, w, h, 0, 0, 8, 8, black, SRCCOPY);
    dc->SaveDC();
    dc->SelectClipRgn(&rect);
    dc->StretchDIBits(x, y, w, h, 0, 0, img.width(), img.height(), img, SRCINVERT);
    dc->RestoreDC(-1);
    dc->SetStretchBltMode(oldMode);
}

void CFDC::FillPattern(double l, double t, double r, double b)
{
    if (r - l == 0 || b - t == 0 || m_hPattern.empty())
        return;
    QImage img = DecodePackedDib(m_hPattern);
    if (img.isNull())
        return;
    DrawClipped(img, Trunc(l), Trunc(t), Trunc(r - l), Trunc(b - t));
}

void CFDC::BuildStopTable()
{
    const int stops = std::clamp(m_nGradStops, 1, 8);
    int d = 0;
    for (int i = 0; i < stops; ++i) {
        const int e = std::clamp(m_nGradPos[i], d, 100);
        for (; d < e; ++d)
            m_nStopIndex[d] = i - 1;
    }
    for (; d <= 100; ++d)
        m_nStopIndex[d] = stops - 1;
}

COLORREF CFDC::GetGradientColorAt(double total, double d) const
{
    const int stops = std::clamp(m_nGradStops, 1, 8);
    const int pct = total == 0 ? 0 : std::clamp(Trunc(d * 100 / total), 0, 100);
    const int i = m_nStopIndex[pct];
    if (i < 0)
        return m_crGradColor[0];
    if (i >= stops - 1)
        return m_crGradColor[stops - 1];
    const double a = total * m_nGradPos[i] / 100;
    const double b = total * m_nGradPos[i + 1] / 100 - a;
    double u = b == 0 ? 0 : (d - a) / b;
    u = std::isnan(u) ? 0 : std::clamp(u, 0.0, 1.0);
    const COLORREF c0 = m_crGradColor[i], c1 = m_crGradColor[i + 1];
    auto mix = [&](int v0, int v1) { return std::clamp(v0 + Trunc(u * (v1 - v0)), 0, 255); };
    return RGB(mix(GetRValue(c0), GetRValue(c1)), mix(GetGValue(c0), GetGValue(c1)), mix(GetBValue(c0), GetBValue(c1)));
}

void GetGradientAxis(double l, double t, double r, double b, double angle, CPointD &s, CPointD &e)
{
    const double mx = (l + r) / 2, my = (t + b) / 2;
    if (angle == 0) {
        s = {l, my}, e = {r, my};
    } else if (angle < 90) {
        s = {l, b}, e = {r, t};
    } else if (angle == 90) {
        s = {mx, b}, e = {mx, t};
    } else if (angle < 180) {
        s = {r, b}, e = {l, t};
    } else if (angle == 180) {
        s = {r, my}, e = {l, my};
    } else if (angle < 270) {
        s = {r, t}, e = {l, b};
    } else if (angle == 270) {
        s = {mx, t}, e = {mx, b};
    } else {
        s = {l, t}, e = {r, b};
    }
}

double TriangleWave(double x)
{
    if (!std::isfinite(x))
        return 0;
    if (x < 0)
        x = kPi - x;
    const double quarter = kPi / 2;
    const double q = std::floor(x / quarter);
    const double r = (x - q * quarter) / quarter;
    switch (int(std::fmod(q, 4.0))) {
    case 0:
        return r;
    case 1:
        return 1 - r;
    case 2:
        return -r;
    default:
        return r - 1;
    }
}

double SawtoothWave(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double a = x + kPi / 2;
    const double m = std::fabs(a);
    const double v = (m - std::floor(m / (2 * kPi)) * 2 * kPi) / kPi - 1;
    return a < 0 ? -v : a > 0 ? v : 0;
}

namespace {

// The colours of a gradient along one measure running from 0 to total: what
// GetGradientColorAt works out on every call (the stop bounds scaled to the
// total, the stop colours split into channels) done once per picture.
class GradientRamp
{
public:
    GradientRamp(const CFDC &fdc, double total) : m_total(total)
    {
        const int stops = std::clamp(fdc.m_nGradStops, 1, 8);
        m_percentPerUnit = total == 0 ? 0 : 100 / total;
        // Each percent's stop segment as a start, a scale and two colours;
        // before the first and after the last stop the colour is constant.
        for (int p = 0; p <= 100; ++p) {
            const int i = fdc.m_nStopIndex[p];
            Segment &seg = m_segment[p];
            const int lo = std::clamp(i, 0, stops - 1), hi = std::clamp(i + 1, 0, stops - 1);
            const COLORREF c0 = fdc.m_crGradColor[lo], c1 = fdc.m_crGradColor[i < 0 ? lo : hi];
            seg.rgb[0] = GetRValue(c0);
            seg.rgb[1] = GetGValue(c0);
            seg.rgb[2] = GetBValue(c0);
            seg.delta[0] = GetRValue(c1) - seg.rgb[0];
            seg.delta[1] = GetGValue(c1) - seg.rgb[1];
            seg.delta[2] = GetBValue(c1) - seg.rgb[2];
            if (i >= 0 && i < stops - 1) {
                seg.from = total * fdc.m_nGradPos[i] / 100;
                const double span = total * fdc.m_nGradPos[i + 1] / 100 - seg.from;
                seg.perSpan = span == 0 ? 0 : 1 / span;
            } else {
                std::fill(std::begin(seg.delta), std::end(seg.delta), 0);
            }
        }
        PlanTable();
    }

    // The colour at d, the same as Exact: from the table of steps where a
    // step holds one colour all through, else worked out. The common case
    // (a known step of one colour) is kept small enough to be inlined into
    // the pixel loops.
    [[gnu::always_inline]] QRgb At(double d) const
    {
        if (d >= 0 && d < m_tableEnd) {
            const QRgb c = Entry(size_t(d * m_stepsPerUnit)).load(std::memory_order_relaxed);
            if (c > kMixed)
                return c;
        }
        return Slow(d);
    }

    // Whether every measure from the total on has the last stop's colour
    // from the table (Last); the square of a distance from which on that
    // holds, exactly as for its square root (+infinity without a table).
    bool HasTable() const { return !m_table.empty(); }
    QRgb Last() const { return m_last; }
    double SquareOfTotal() const
    {
        if (m_table.empty())
            return HUGE_VAL;
        // The smallest q whose correctly rounded root reaches the total.
        double q = m_total * m_total;
        while (std::sqrt(q) < m_total)
            q = std::nextafter(q, HUGE_VAL);
        while (q > 0 && std::sqrt(std::nextafter(q, 0.0)) >= m_total)
            q = std::nextafter(q, 0.0);
        return q;
    }

    QRgb Exact(double d) const { return ExactIn(d, Percent(d)); }

private:
    QRgb ExactIn(double d, int percent) const
    {
        const Segment &seg = m_segment[percent];
        double u = (d - seg.from) * seg.perSpan;
        u = u > 0 ? (u < 1 ? u : 1) : 0; // NaN counts as 0
        // u lies in [0, 1], so the products are small and truncate plainly.
        return qRgb(seg.rgb[0] + int(u * seg.delta[0]), seg.rgb[1] + int(u * seg.delta[1]),
                    seg.rgb[2] + int(u * seg.delta[2]));
    }

    [[gnu::noinline]] QRgb Slow(double d) const
    {
        if (!(d >= 0 && d < m_total) || m_table.empty())
            return d >= m_total && !m_table.empty() ? m_last : Exact(d);
        // d times the scale may round up to the entry past the last step.
        const size_t k = std::min(size_t(d * m_stepsPerUnit), m_table.size() - 2);
        QRgb c = Entry(k).load(std::memory_order_relaxed);
        if (c == kUnknown) {
            c = StepColour(k);
            Entry(k).store(c, std::memory_order_relaxed);
        }
        return c == kMixed ? Exact(d) : c;
    }

    // The table is filled as steps come up, by every thread that draws rows
    // of the picture: an entry is only ever set to its one colour.
    std::atomic_ref<QRgb> Entry(size_t k) const { return std::atomic_ref<QRgb>(m_table[k]); }

    // The percentage by a multiplication; only where that lands next to a
    // whole percent, where rounding could tip it, by the division.
    int Percent(double d) const
    {
        if (m_total == 0)
            return 0;
        const double e = d * m_percentPerUnit;
        if (e > 0.5 && e < 100.5) {
            const int pct = int(e);
            const double frac = e - pct;
            if (frac < 1e-9 || frac > 1 - 1e-9)
                return std::clamp(Trunc(d * 100 / m_total), 0, 100);
            return pct;
        }
        return std::clamp(Trunc(d * 100 / m_total), 0, 100);
    }

    struct Segment {
        double from = 0;
        double perSpan = 0; // 0 for a stop of no width
        int rgb[3] = {};
        int delta[3] = {};
    };

    // Along d the percent and, within a percent, every channel move one
    // way only, so a step with the same percent and colour at both ends
    // (taken a little beyond them, for the rounding of d times the scale)
    // has that colour all through. Steps are made small enough that few steps see a
    // channel change; those few are worked out per pixel. (From the total
    // on, the colour is the last stop's.)
    void PlanTable()
    {
        if (!(m_total > 0) || !std::isfinite(m_total))
            return;
        double slope = 0; // levels per unit at most
        for (const Segment &seg : m_segment)
            for (int c = 0; c < 3; ++c)
                slope = std::max(slope, std::fabs(seg.perSpan * seg.delta[c]));
        constexpr double kMaxSteps = 1 << 16;
        const double steps = std::min(std::ceil(m_total * slope * 8) + 1, kMaxSteps);
        if (!(steps >= 1))
            return;
        m_stepsPerUnit = steps / m_total;
        // One entry more, never filled, for a d just below the total whose
        // product with the scale rounds up to the number of steps.
        m_table.assign(size_t(steps) + 1, kUnknown);
        m_tableEnd = m_total;
        m_last = Exact(m_total);
    }

    QRgb StepColour(size_t k) const
    {
        const double from = (double(k) - 1e-6) / m_stepsPerUnit, to = (double(k) + 1 + 1e-6) / m_stepsPerUnit;
        const int percent = Percent(from);
        if (percent != Percent(to))
            return kMixed;
        const QRgb c = ExactIn(from, percent);
        return c == ExactIn(to, percent) ? c : kMixed;
    }

    // Table entries that are no colour: colours are opaque.
    static constexpr QRgb kUnknown = 0, kMixed = 1;

    double m_total;
    double m_percentPerUnit = 0;
    Segment m_segment[101];
    mutable std::vector<QRgb> m_table;
    double m_stepsPerUnit = 0;
    double m_tableEnd = -1; // the total with a table: no d below -1
    QRgb m_last = 0;
};

// The arc tangent near k / 256 (k = 0 to 256) as the first terms of its
// series about that point.
struct AtanSeries {
    double a[257][5];
    AtanSeries()
    {
        for (int k = 0; k <= 256; ++k) {
            const double c = k / 256.0, q = 1 + c * c;
            a[k][0] = std::atan(c);
            a[k][1] = 1 / q;
            a[k][2] = -c / (q * q);
            a[k][3] = (3 * c * c - 1) / (3 * q * q * q);
            a[k][4] = c * (1 - c * c) / (q * q * q * q);
        }
    }
};
const AtanSeries kAtanSeries;

// atan2(y, x) for the pixel loops of the gradient pictures, given also the
// reciprocals of y and x (which depend on the row or the column alone and
// are worked out once): the ratio of the smaller to the larger coordinate
// by a multiplication, its arc tangent from the series about the nearest
// 256th (four terms; the error stays below 1e-14). Zeros and values that
// are not finite go to the library.
[[gnu::always_inline]] inline double GradientAtan2(double y, double x, double invY, double invX)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (!(ax > 0 && ay > 0 && ax < HUGE_VAL && ay < HUGE_VAL))
        return std::atan2(y, x);
    const bool steep = ay > ax;
    const double z = std::min(steep ? ax * std::fabs(invY) : ay * std::fabs(invX), 1.0);
    const int k = int(z * 256 + 0.5);
    const double h = z - k * (1.0 / 256);
    const double *c = kAtanSeries.a[k];
    // Paired terms, so that the products do not wait on one another.
    const double h2 = h * h;
    double a = (c[0] + h * c[1]) + h2 * ((c[2] + h * c[3]) + h2 * c[4]);
    if (steep)
        a = kPi / 2 - a;
    if (x < 0)
        a = kPi - a;
    return y < 0 ? -a : a;
}

// Square roots of n values in place: two at a time where the processor has
// the instruction (the same correctly rounded roots as std::sqrt, which the
// compiler keeps one at a time for the sake of errno).
void SquareRoots(double *v, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(v + i, _mm_sqrt_pd(_mm_loadu_pd(v + i)));
#endif
    for (; i < n; ++i)
        v[i] = std::sqrt(v[i]);
}

// Reciprocals for GradientAtan2 (0 where the value is 0).
std::vector<double> Reciprocals(const std::vector<double> &v)
{
    std::vector<double> r(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        r[i] = v[i] == 0 ? 0 : 1 / v[i];
    return r;
}

// TriangleWave and SawtoothWave without the library's floor and fmod, for
// arguments small enough that their quarter (half) turns fit an integer;
// others take the general functions.
constexpr double kWaveFastLimit = 1e15;

double TriangleWaveStep(double x)
{
    if (!(std::fabs(x) < kWaveFastLimit))
        return TriangleWave(x);
    const double q = (x < 0 ? kPi - x : x) * (2 / kPi);
    const int64_t n = int64_t(q); // q >= 0: truncation is the floor
    const double r = q - double(n);
    // Quarter 0 rises from 0, 1 falls to 0, 2 falls from 0, 3 rises to 0:
    // worked out without branches, as the quarter changes often.
    const double t = r + double(n & 1) * (1 - 2 * r);
    return t * (1 - double(n & 2));
}

double SawtoothWaveStep(double x)
{
    if (!(std::fabs(x) < kWaveFastLimit))
        return SawtoothWave(x);
    const double a = x + kPi / 2;
    const double m = std::fabs(a);
    const double turns = double(int64_t(m * (0.5 / kPi)));
    const double v = (m - turns * 2 * kPi) / kPi - 1;
    return a < 0 ? -v : a > 0 ? v : 0;
}

} // namespace

QImage CFDC::RenderGradient(double bl, double bt, double br, double bb, double l, double t, double r, double b,
                            double angle, double cx, double cy, int maxSide)
{
    const double Wb = br - bl, Hb = bb - bt;
    if (Wb == 0 || Hb == 0 || !Finite(Wb, Hb, bl, bt))
        return {};
    const int N = std::clamp(std::min(m_nGradSize, maxSide), 16, 512);
    QImage img(N, N, QImage::Format_RGB32);
    if (img.isNull())
        return {};
    BuildStopTable();

    double A = std::isfinite(angle) ? angle : 0;
    if (m_wGradFlags & 0x100)
        A = 360 - A;
    if (m_wGradFlags & 0x200)
        A = 360 - A;
    const double gradAngle = std::isfinite(m_dGradAngle) ? m_dGradAngle : 0;
    const double f = (A + gradAngle) * kPi / 180;
    const double Ar = Rad(A), cosA = std::cos(Ar), sinA = std::sin(Ar);
    const double offX = std::isfinite(m_ptGradOffset.x) ? m_ptGradOffset.x : 0;
    const double offY = std::isfinite(m_ptGradOffset.y) ? m_ptGradOffset.y : 0;
    double g = offX / 50 - 1, h = offY / 50 - 1;
    const int type = m_nGradType;
    if (type >= 4) {
        const double c = std::cos(-Ar), s = std::sin(-Ar);
        const double ng = c * (-g) - s * (-h), nh = s * (-g) + c * (-h);
        g = ng;
        h = nh;
    }
    const double p1 = m_wGradParam1 == 0 ? 1e-30 : m_wGradParam1;
    const double p2 = m_wGradParam2;
    const bool turned = A != 0;
    // A point of the unturned box, turned about the centre and mapped to pixels.
    auto toPixels = [&](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        const double xt = cx + dx * cosA + dy * sinA, yt = cy + dy * cosA - dx * sinA;
        return CPointD{N * (xt - bl) / Wb, N * (yt - bt) / Hb};
    };
    uchar *const bits = img.bits(); // detached here, before rows are shared out
    const qsizetype bytesPerLine = img.bytesPerLine();
    auto rowOf = [bits, bytesPerLine](int y) { return reinterpret_cast<QRgb *>(bits + y * bytesPerLine); };
    // Rows are independent in every type but the noise: bands of them go to
    // the idle threads of the pool.
    constexpr int kRowsPerBand = 16;
    const bool saw = m_wGradFlags & 1;
    auto W = [&](double z) { return saw ? SawtoothWaveStep(z) : TriangleWaveStep(z); };

    // Every pixel's colour is a function of one measure (a distance, an
    // angle or a wave value) through the gradient's ramp; the loops below
    // work the measure out row by row, with the library's trigonometry only
    // where no cheaper exact step exists.
    if (type >= 1 && type <= 3) {
        CPointD C = turned ? toPixels(l + (r - l) * offX / 100, t + (b - t) * offY / 100)
                           : CPointD{N * offX / 100, N * offY / 100};
        const double gaNorm = NormalizeDegrees(gradAngle);
        const double beta = Rad(-A - gaNorm);
        const double sb = std::sin(beta), cb = std::cos(beta);
        const double turnDegrees = NormalizeDegrees(A) + gaNorm;
        const GradientRamp ramp(*this, type == 3 ? 180 : N / 2);
        std::vector<double> dxs(N), ups(N);
        for (int i = 0; i < N; ++i) {
            dxs[i] = i - C.x;
            ups[i] = -(i - C.y);
        }
        const std::vector<double> invDxs = Reciprocals(dxs), invUps = Reciprocals(ups);
        const double withinTotal = ramp.SquareOfTotal();
        // Distances cost too little for the hand-over to pay; angles do not.
        rowbands::ForEach(N, type == 3 ? kRowsPerBand : N, [&](int firstRow, int endRow) {
            std::vector<double> measure(type == 1 ? N : 0);
            for (int y = firstRow; y < endRow; ++y) {
                QRgb *row = rowOf(y);
                const double dy = y - C.y;
                if (type == 1) {
                    // Squared distances a row at a time. Along a row they fall
                    // and rise once, so the pixels within the total (whose
                    // colours need the root) form one run; the rest take the
                    // last stop's colour.
                    for (int x = 0; x < N; ++x)
                        measure[size_t(x)] = dxs[size_t(x)] * dxs[size_t(x)] + dy * dy;
                    int from = 0, to = N;
                    if (ramp.HasTable()) {
                        while (from < N && measure[size_t(from)] >= withinTotal)
                            row[from++] = ramp.Last();
                        while (to > from && measure[size_t(to - 1)] >= withinTotal)
                            row[--to] = ramp.Last();
                    }
                    SquareRoots(measure.data() + from, size_t(to - from));
                    for (int x = from; x < to; ++x)
                        row[x] = ramp.At(measure[size_t(x)]);
                    continue;
                }
                for (int x = 0; x < N; ++x) {
                    const double dx = dxs[x];
                    double v;
                    if (type == 2) {
                        if (beta == 0)
                            v = std::max(std::fabs(dx), std::fabs(dy));
                        else
                            v = std::max(std::fabs(dy * sb + dx * cb), std::fabs(dy * cb - dx * sb));
                    } else {
                        double va = dy == 0 ? (dx >= 0 ? 0.0 : kPi) : GradientAtan2(ups[y], dx, invUps[y], invDxs[x]);
                        if (va < 0)
                            va += 2 * kPi;
                        // Within a few turns of [0, 360): stepped as the general
                        // normalisation steps it.
                        double w = va * (180 / kPi) - turnDegrees;
                        while (w < 0)
                            w += 360;
                        while (w >= 360)
                            w -= 360;
                        v = w > 180 ? 360 - w : w;
                    }
                    row[x] = ramp.At(v);
                }
            }
        });
    } else if (type == 4) {
        int k = Trunc(N / 2 * (100 - p2) / 100 + 1);
        if (k == 0)
            k = 1; // a zero range would divide by zero
        const double q = (32767 - p1 * 32767 / 100 + 1) / k;
        const GradientRamp ramp(*this, k);
        // The colour of each of the 32,768 random values, worked out when it
        // first comes up (0 marks one not yet known: colours are opaque).
        std::vector<QRgb> colours(0x8000);
        uint32_t seed = uint32_t(N * N);
        for (int y = 0; y < N; ++y) {
            QRgb *row = rowOf(y);
            for (int x = 0; x < N; ++x) {
                seed = seed * 214013u + 2531011u;
                const int rnd = int((seed >> 16) & 0x7FFF);
                QRgb &c = colours[size_t(rnd)];
                if (c == 0)
                    c = ramp.At(Trunc(q == 0 ? 0 : rnd / q + 0.5));
                row[x] = c;
            }
        }
    } else if (type >= 5 && type <= 13) {
        const double s = p1 / 50;
        const bool turnPlane = type == 5 || type == 6 || type == 7 || type == 8 || type == 12;
        const double cf = std::cos(f), sf = std::sin(f);
        // The plane's coordinates depend on the column (row) alone.
        std::vector<double> xs(N), ys(N);
        for (int i = 0; i < N; ++i) {
            xs[i] = type == 11 ? s * (g - 1) + 2 * s * i / N : g - s + 2 * s * i / N;
            ys[i] = type == 11 ? s * (h - 1) + 2 * s * i / N : h - s + 2 * s * i / N;
        }
        const GradientRamp ramp(*this, 10000);
        // The types that take the angle about the centre leave the plane
        // unturned, so u and v are the column's and the row's coordinates.
        const std::vector<double> invXs = turnPlane ? std::vector<double>() : Reciprocals(xs);
        const std::vector<double> invYs = turnPlane ? std::vector<double>() : Reciprocals(ys);
        // The polar types take each pixel's angle and distance from the
        // centre, worked out a row at a time ahead of the colours.
        // value(u, v, theta, rho) gives a pixel's measure from its plane
        // coordinates and, for the polar types, its angle and distance.
        const bool polar = type == 9 || type == 10 || type == 11 || type == 13;
        auto rows = [&](auto value) {
            rowbands::ForEach(N, kRowsPerBand, [&](int firstRow, int endRow) {
                std::vector<double> angles(polar ? N : 0), radii(polar ? N : 0);
                for (int line = firstRow; line < endRow; ++line) {
                    QRgb *row = rowOf(line);
                    const double Y = ys[line];
                    if (polar) {
                        for (int i = 0; i < N; ++i)
                            radii[size_t(i)] = xs[size_t(i)] * xs[size_t(i)] + Y * Y;
                        SquareRoots(radii.data(), size_t(N));
                        for (int i = 0; i < N; ++i)
                            angles[size_t(i)] =
                                GradientAtan2(Y, xs[size_t(i)], invYs[size_t(line)], invXs[size_t(i)]) + f + 2 * kPi;
                    }
                    for (int col = 0; col < N; ++col) {
                        const double X = xs[col];
                        double u = X, v = Y;
                        if (turnPlane) {
                            u = X * cf - Y * sf;
                            v = X * sf + Y * cf;
                        }
                        row[col] = polar ? ramp.At(value(u, v, angles[size_t(col)], radii[size_t(col)]))
                                         : ramp.At(value(u, v, 0.0, 0.0));
                    }
                }
            });
        };
        switch (type) {
        case 5:
            rows([&](double u, double v, double, double) {
                const double z = 4 * u * v;
                return saw ? 5000 + 5000 * SawtoothWaveStep(kPi / 2 + 3 * kPi * std::fabs(z) + kPi)
                           : 5000 - 5000 * TriangleWaveStep(kPi / 2 + 1.5 * kPi * z);
            });
            break;
        case 6: {
            // Two cosines of coordinates that grow by a fixed step along a
            // row: each row starts from the library's values and turns them
            // on by the step.
            const double ka = 5 * kPi, kb = kPi * (p2 / 10);
            const double step = 2 * s / N;
            const double da = ka * step * cf, db = kb * step * sf;
            const double cda = std::cos(da), sda = std::sin(da), cdb = std::cos(db), sdb = std::sin(db);
            rowbands::ForEach(N, kRowsPerBand, [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    QRgb *row = rowOf(y);
                    const double X = xs[0], Y = ys[y];
                    const double a0 = ka * (X * cf - Y * sf), b0 = kb * (X * sf + Y * cf);
                    double ca = std::cos(a0), sa = std::sin(a0), cb = std::cos(b0), sb = std::sin(b0);
                    for (int x = 0; x < N; ++x) {
                        row[x] = ramp.At(5000 + 2500 * (-ca - cb));
                        const double na = ca * cda - sa * sda, nb = cb * cdb - sb * sdb;
                        sa = sa * cda + ca * sda;
                        sb = sb * cdb + cb * sdb;
                        ca = na;
                        cb = nb;
                    }
                }
            });
            break;
        }
        case 7:
            rows([&](double u, double, double, double) { return 5000 - 5000 * W(kPi / 2 + 5 * kPi * u); });
            break;
        case 8:
            rows([&](double u, double v, double, double) {
                return 5000 + 2500 * (W(kPi / 2 + 5 * kPi * u) + W(kPi * (p2 / 10) * v + kPi / 2));
            });
            break;
        case 9: {
            const double c = Trunc(p2 / 10 + 1);
            const double perBand = 1 / (c * kPi);
            rows([&](double, double, double th, double rho) {
                const double z = 4 * kPi * rho;
                const int64_t n = Trunc64(z * perBand);
                if (n % 2 == 0)
                    return saw ? 5000 - 5000 * SawtoothWaveStep(z - th + kPi / 2)
                               : 5000 + 5000 * TriangleWaveStep(z - th + kPi / 2);
                return 5000 + 5000 * W(z + th + kPi / 2);
            });
            break;
        }
        case 10:
            rows([&](double, double, double th, double rho) {
                const double z = kPi * rho;
                return 5000 + 2500 * (W(2 * z + th) + W(4 * z - th));
            });
            break;
        case 11: {
            const double c = Trunc(p2 / 5);
            rows([&](double, double, double th, double rho) {
                return saw ? 5000 + 5000 * SawtoothWaveStep(c * th + 4 * kPi * rho + 3 * kPi / 2)
                           : 5000 - 5000 * TriangleWaveStep(c * th + 4 * kPi * rho + kPi / 2);
            });
            break;
        }
        case 12: {
            const double c = Trunc(p2 / 10);
            rows([&](double u, double v, double, double) {
                const double tt = kPi * c * u, z = 2 * kPi * v;
                bool odd = true;
                if (c != 0) {
                    const int64_t n = Trunc64(tt / (c * kPi));
                    odd = ((tt < 0 ? 1 : 0) + int(n % 2)) != 0;
                }
                if (odd)
                    return 5000 + 5000 * W(kPi / 2 + tt + z);
                return saw ? 5000 - 5000 * SawtoothWaveStep(kPi / 2 + tt - z)
                           : 5000 + 5000 * TriangleWaveStep(kPi / 2 + tt - z);
            });
            break;
        }
        default: { // 13
            const double turn = (p2 / 50) * kPi;
            rows([&](double, double, double th, double rho) {
                const int64_t k = Trunc64(rho / 1.4142136 * 5) % 5;
                // The general normalisation, inline: far turns by fmod first.
                double a = k * turn + th;
                if (!std::isfinite(a))
                    a = 0;
                else if (std::fabs(a) > 64 * 2 * kPi)
                    a = std::fmod(a, 2 * kPi);
                while (a < 0)
                    a += 2 * kPi;
                while (a >= 2 * kPi)
                    a -= 2 * kPi;
                return a / kPi * 0.5 * 10000;
            });
            break;
        }
        }
    } else {
        const double ga = NormalizeDegrees(gradAngle);
        CPointD S, E;
        if (!turned) {
            GetGradientAxis(0, 0, N, N, ga, S, E);
        } else {
            GetGradientAxis(l, t, r, b, ga, S, E);
            S = toPixels(S.x, S.y);
            E = toPixels(E.x, E.y);
        }
        const double sx = offX / 100 * (E.x - S.x), sy = offY / 100 * (E.y - S.y);
        S = {S.x + sx, S.y + sy};
        E = {E.x + sx, E.y + sy};
        const double phi = -A - ga;
        if (std::fmod(phi, 180) == 0) {
            const GradientRamp ramp(*this, std::fabs(E.x - S.x));
            QRgb *first = rowOf(0);
            for (int x = 0; x < N; ++x)
                first[x] = ramp.At(std::fabs(x - S.x));
            for (int y = 1; y < N; ++y)
                std::copy(first, first + N, rowOf(y));
        } else if (std::fmod(phi, 90) == 0) {
            const GradientRamp ramp(*this, std::fabs(E.y - S.y));
            for (int y = 0; y < N; ++y) {
                QRgb *row = rowOf(y);
                std::fill(row, row + N, ramp.At(std::fabs(y - S.y)));
            }
        } else {
            const double k = -std::tan(Rad(phi));
            const GradientRamp ramp(*this, std::fabs(k * (E.y - S.y)) + std::fabs(E.x - S.x));
            for (int y = 0; y < N; ++y) {
                QRgb *row = rowOf(y);
                const double x0 = k * (y - S.y) + S.x;
                for (int x = 0; x < N; ++x)
                    row[x] = ramp.At(std::fabs(x - x0));
            }
        }
    }
    const bool flipV = m_wGradFlags & 0x100, flipH = m_wGradFlags & 0x200;
    if (flipV || flipH)
        img = img.mirrored(flipH, flipV);
    return img;
}

void CFDC::FillGradient(double bl, double bt, double br, double bb, double l, double t, double r, double b,
                        double angle, double cx, double cy)
{
    // The picture is stretched over the bounds, so pixels beyond those the
    // bounds cover on the device are lost. It gets twice that many a side
    // (the stretch still picks among pixels of its own, and a high-density
    // screen, two pixels to each of the view's, loses nothing), up to the
    // gradient's own size: a printer, where a part covers hundreds of
    // pixels, gets the same picture as ever, and a part a few pixels wide
    // on the screen costs next to nothing.
    const QPointF a = m_pDC->LPtoDPF(bl, bt), c = m_pDC->LPtoDPF(br, bb);
    const double covered = std::max(std::fabs(c.x() - a.x()), std::fabs(c.y() - a.y()));
    const int maxSide = covered < INT_MAX / 4 ? int(std::ceil(2 * covered)) : INT_MAX;
    QImage img = RenderGradient(bl, bt, br, bb, l, t, r, b, angle, cx, cy, maxSide);
    if (img.isNull())
        return;
    DrawClipped(img, Trunc(bl), Trunc(bt), Trunc(br - bl), Trunc(bb - bt));
}
