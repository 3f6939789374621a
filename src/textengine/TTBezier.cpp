#include "textengine/TTBezier.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The segments one contour converts into, lines and splines alike.
size_t countSegments(const NativeOutline &outline, const NativeOutline::Contour &c)
{
    size_t segments = 0;
    POINTFX last = c.start;
    for (uint32_t k = 0; k < c.curveCount; ++k) {
        const NativeOutline::Curve &curve = outline.curves[c.firstCurve + k];
        uint32_t used = curve.pointCount;
        if (curve.type == TT_PRIM_LINE) {
            segments += used;
        } else if (curve.type == TT_PRIM_CSPLINE) {
            segments += used / 3;
            used = used / 3 * 3;
        } else {
            used = used < 2 ? 0 : used;
            segments += used ? used - 1 : 0;
        }
        if (used)
            last = outline.points[curve.firstPoint + used - 1];
    }
    if (!(last == c.start))
        ++segments;
    return segments;
}

struct Point {
    double x, y;
};

Point toPoint(const POINTFX &p)
{
    return Point{p.x.toDouble(), p.y.toDouble()};
}

// Writes the converted points of one contour and widens the bounds by the
// control polygon.
class ContourWriter
{
public:
    ContourWriter(double *out, Point start, CPointD &mn, CPointD &mx)
        : m_out(out), m_current(start), m_start(start), m_min(mn), m_max(mx)
    {
    }

    // One cubic segment from the current point.
    void segment(Point c1, Point c2, Point end)
    {
        put(m_current);
        put(c1);
        put(c2);
        m_current = end;
        ++m_segments;
    }
    void line(Point p)
    {
        segment(Point{(2 * m_current.x + p.x) / 3, (2 * m_current.y + p.y) / 3},
                Point{(m_current.x + 2 * p.x) / 3, (m_current.y + 2 * p.y) / 3}, p);
    }
    // A quadratic piece with control q to end e, raised to a cubic.
    void quadratic(Point q, Point e)
    {
        segment(Point{(m_current.x + 2 * q.x) / 3, (m_current.y + 2 * q.y) / 3},
                Point{(e.x + 2 * q.x) / 3, (e.y + 2 * q.y) / 3}, e);
    }
    // Closes on the start point and writes it as the final point.
    size_t finish()
    {
        if (m_current.x != m_start.x || m_current.y != m_start.y)
            line(m_start);
        m_out[2 * m_written] = m_start.x;
        m_out[2 * m_written + 1] = m_start.y;
        ++m_written;
        return m_segments;
    }

private:
    void put(Point p)
    {
        m_out[2 * m_written] = p.x;
        m_out[2 * m_written + 1] = p.y;
        ++m_written;
        m_min.x = std::min(m_min.x, p.x);
        m_min.y = std::min(m_min.y, p.y);
        m_max.x = std::max(m_max.x, p.x);
        m_max.y = std::max(m_max.y, p.y);
    }

    double *m_out;
    size_t m_written = 0;
    size_t m_segments = 0;
    Point m_current;
    Point m_start;
    CPointD &m_min;
    CPointD &m_max;
};

} // namespace

void CTTBezier::Free()
{
    m_block.reset();
    m_capacity = 0;
    clear();
}

void CTTBezier::clear()
{
    m_size = 0;
    m_contours = 0;
}

template <typename Fetch> uint16_t CTTBezier::load(Fetch fetch, const TTCONTOUR **points)
{
    clear();
    if (points)
        *points = nullptr;
    thread_local NativeOutline outline; // reused: glyphs are loaded by the thousand
    if (!fetch(metrics, outline))
        return 0;
    uint16_t n = Convert(outline);
    if (points)
        *points = Points();
    return n;
}

uint16_t CTTBezier::LoadGlyph(const Font &font, uint32_t code, const TTCONTOUR **points)
{
    return load([&](GLYPHMETRICS &gm, NativeOutline &o) { return font.GetGlyphOutline(code, gm, o); }, points);
}

uint16_t CTTBezier::LoadGlyphW(const Font &font, char32_t ch, const TTCONTOUR **points)
{
    return load([&](GLYPHMETRICS &gm, NativeOutline &o) { return font.GetGlyphOutlineW(ch, gm, o); }, points);
}

uint16_t CTTBezier::Convert(const NativeOutline &outline)
{
    clear();
    // An outline is only read within its own arrays.
    for (const NativeOutline::Contour &c : outline.contours)
        if (size_t(c.firstCurve) + c.curveCount > outline.curves.size())
            return 0;
    for (const NativeOutline::Curve &curve : outline.curves)
        if (size_t(curve.firstPoint) + curve.pointCount > outline.points.size())
            return 0;
    // First pass: the size of the block. Contours past what a 16-bit count
    // holds are left out.
    size_t total = 0;
    size_t contours = 0;
    for (const NativeOutline::Contour &c : outline.contours) {
        if (contours == std::numeric_limits<uint16_t>::max())
            break;
        size_t s = countSegments(outline, c);
        if (s == 0)
            continue;
        total += sizeof(TTCONTOUR) + 16 * (3 * s + 1);
        ++contours;
    }
    if (contours == 0)
        return 0;
    size_t doubles = total / sizeof(double);
    if (doubles > m_capacity) {
        m_block = std::make_unique<double[]>(doubles);
        m_capacity = doubles;
    }
    m_size = total;

    // Second pass: the points.
    double *out = m_block.get();
    bool first = true;
    size_t done = 0;
    for (const NativeOutline::Contour &c : outline.contours) {
        if (done == contours)
            break;
        if (countSegments(outline, c) == 0)
            continue;
        Point start = toPoint(c.start);
        if (first) {
            boundsMin = CPointD(start.x, start.y);
            boundsMax = boundsMin;
            first = false;
        }
        ContourWriter w(out + 1, start, boundsMin, boundsMax);
        for (uint32_t k = 0; k < c.curveCount; ++k) {
            const NativeOutline::Curve &curve = outline.curves[c.firstCurve + k];
            const POINTFX *p = &outline.points[curve.firstPoint];
            uint32_t m = curve.pointCount;
            if (curve.type == TT_PRIM_LINE) {
                for (uint32_t i = 0; i < m; ++i)
                    w.line(toPoint(p[i]));
            } else if (curve.type == TT_PRIM_CSPLINE) {
                // Cubic faces give their segments as they are.
                for (uint32_t i = 0; i + 2 < m; i += 3)
                    w.segment(toPoint(p[i]), toPoint(p[i + 1]), toPoint(p[i + 2]));
            } else {
                // A quadratic B-spline: every implied point on the curve is
                // the exact midpoint of its two controls.
                for (uint32_t i = 0; i + 1 < m; ++i) {
                    Point q = toPoint(p[i]);
                    Point next = toPoint(p[i + 1]);
                    Point end = i + 2 == m ? next : Point{(q.x + next.x) / 2, (q.y + next.y) / 2};
                    w.quadratic(q, end);
                }
            }
        }
        size_t segments = w.finish();
        TTCONTOUR header{uint32_t(3 * segments + 1), 0};
        std::memcpy(out, &header, sizeof header);
        out += 1 + 2 * (3 * segments + 1);
        ++done;
    }
    m_contours = uint16_t(contours);
    return m_contours;
}

const TTCONTOUR *CTTBezier::NextContour(const TTCONTOUR *contour) const
{
    if (!contour || !m_size)
        return nullptr;
    const auto *base = reinterpret_cast<const unsigned char *>(m_block.get());
    const auto *next =
        reinterpret_cast<const unsigned char *>(contour) + sizeof(TTCONTOUR) + 16 * size_t(contour->count);
    if (next < base || next >= base + m_size)
        return nullptr;
    return reinterpret_cast<const TTCONTOUR *>(next);
}

namespace {

// Half away from zero, clamped to the int range.
int roundHalfAway(double v)
{
    double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    if (!(r > -2147483647.0))
        return -2147483647;
    if (!(r < 2147483647.0))
        return 2147483647;
    return int(r);
}

// A device length as a logical one: scaled by the extents' magnitudes,
// rounded half away from zero.
int toLogical(int device, int windowExt, int viewportExt)
{
    if (viewportExt == 0)
        return device;
    double v = double(device) * std::abs(double(windowExt)) / std::abs(double(viewportExt));
    return roundHalfAway(v);
}

} // namespace

namespace {

// Visits each point of a contour as integer logical coordinates before the
// offset.
template <typename Put> void toLogicalPoints(const TTCONTOUR *contour, const DeviceToLogical &dc, Put put)
{
    const double *p = CTTBezier::ContourPoints(contour);
    for (uint32_t i = 0; i < contour->count; ++i) {
        int x = roundHalfAway(p[2 * i]);
        int y = -roundHalfAway(p[2 * i + 1]);
        put(i, toLogical(x, dc.windowExtX, dc.viewportExtX), toLogical(y, dc.windowExtY, dc.viewportExtY));
    }
}

} // namespace

void GlyphPointsToLogical(const TTCONTOUR *contour, IntPoint *out, const DeviceToLogical &dc, int offsetX, int offsetY)
{
    toLogicalPoints(contour, dc, [&](uint32_t i, int x, int y) { out[i] = IntPoint{x + offsetX, y + offsetY}; });
}

void GlyphPointsToLogicalDouble(const DeviceToLogical &dc, const TTCONTOUR *contour, double offsetX, double offsetY,
                                CPointD *out)
{
    toLogicalPoints(contour, dc, [&](uint32_t i, int x, int y) { out[i] = CPointD(x + offsetX, y + offsetY); });
}
