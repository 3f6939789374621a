/*
 * Holds a chain of points shown as an open line or a closed polygon. The points and the look live
 * in the base classes; kept here are the free-hand flag and the optional counts per polygon, which
 * have to change together with the points. The tracking methods draw dotted feedback from the
 * points or a changed copy, so a drag leaves the stored chain alone.
 */
#include "parts/LbPolyParts.h"

#include "foundation/LbFDC.h"
#include "parts/PointShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

VESK_IMPLEMENT_SERIAL(CLbPolyParts, CLbParts, CLbParts::kSchema)

CLbPolyParts::CLbPolyParts() = default;

CLbPolyParts::CLbPolyParts(const CLbPolyParts &other)
    : CLbPointShapeParts(other), m_bFreehand(other.m_bFreehand), m_nDrawKind(other.m_nDrawKind),
      m_nPolygons(other.m_nPolygons)
{
    // m_pCounts is either null or holds m_nPolygons entries, and each part owns its own array.
    if (other.m_pCounts) {
        m_pCounts = std::make_unique<int[]>(m_nPolygons);
        std::copy(other.m_pCounts.get(), other.m_pCounts.get() + m_nPolygons, m_pCounts.get());
    }
}

CLbPolyParts::~CLbPolyParts() = default;

void CLbPolyParts::Serialize(Archive &ar)
{
    CLbParts::Serialize(ar);
    if (ar.IsStoring()) {
        m_look.StoreHead(ar, true);
        ar << int32_t(m_bClosed) << int32_t(m_bFreehand) << int32_t(m_bLibraryShape);
        m_look.StoreShadowBlock(ar);
        return;
    }
    m_look.LoadHead(ar, true);
    int32_t closed = 0, freehand = 0;
    // The third stored number, the library-shape flag, stays in the archive for
    // LoadLibraryAndShadow.
    ar >> closed >> freehand;
    m_bClosed = closed;
    m_bFreehand = freehand;
    LoadLibraryAndShadow(ar);
}

void CLbPolyParts::RemoveAllPoints()
{
    CLbParts::RemoveAllPoints();
    m_pCounts.reset();
    m_nPolygons = 0;
    m_nDrawKind = 0;
}

void CLbPolyParts::SetPoints(const IntPoint *points, unsigned n, const int *counts)
{
    // With counts, the number of points is their sum, negative ones taken as 0: {3, -1, 4} gives
    // 7. The 64-bit sum cannot wrap round to below the limit.
    uint64_t total = n;
    if (counts) {
        total = 0;
        for (unsigned i = 0; i < n; ++i)
            total += uint64_t(std::max(counts[i], 0));
    }
    if (!points || total > kMaxStoredPoints)
        return;
    // Nothing has changed up to here, so a refused call keeps the old points and counts.
    m_nPolygons = n;
    m_pCounts.reset();
    if (counts) {
        m_pCounts = std::make_unique<int[]>(n);
        for (unsigned i = 0; i < n; ++i)
            m_pCounts[i] = std::max(counts[i], 0);
    }
    std::vector<CPointD> pts(static_cast<size_t>(total));
    for (size_t i = 0; i < pts.size(); ++i)
        pts[i] = {double(points[i].x), double(points[i].y)};
    ResizePoints(uint32_t(pts.size()), pts.data());
}

void CLbPolyParts::ToggleClosed()
{
    m_bClosed = !m_bClosed;
}

// --- feedback ---

CLbPointShapeParts::PassRules CLbPolyParts::Rules() const
{
    return {VectorLook::ShadowRings::GrowSolid, true, true, true};
}

void CLbPolyParts::DrawPoints(CLbFDC &fdc, const CPointD *pts, uint32_t n, bool closed) const
{
    if (closed)
        fdc.DrawPolygon(int(n), pts, 0);
    else
        fdc.DrawPolyline(int(n), pts);
}

void CLbPolyParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (index < 0 || uint32_t(index) >= m_nPoints)
        return;
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    pts[size_t(index)] = {pts[size_t(index)].x + dx, pts[size_t(index)].y + dy};
    TrackCopy(host, pts);
}

void CLbPolyParts::DrawTrackPolyline(Dc *dc, const CPointD *extra)
{
    if (!m_nPoints)
        return;
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    if (extra)
        pts.push_back(*extra);
    // The extra point counts towards closing: a closed part with two points and an extra one is
    // drawn as a triangle.
    const uint32_t n = uint32_t(pts.size());
    pointshape::DrawDotted(dc, [&](CLbFDC &fdc) { DrawPoints(fdc, pts.data(), n, DrawnClosed(n)); });
}

// Each segment on its own, so that any run of segments draws the same
// pixels as its segments drawn one at a time: the dots start again at every
// point, and a segment drawn twice is gone whichever run it was drawn in.
void CLbPolyParts::DrawTrackSegments(Dc *dc, uint32_t first, uint32_t last)
{
    // With 5 points a last of 9 becomes 4. The test for no points keeps the unsigned subtraction
    // from wrapping.
    last = std::min(last, m_nPoints ? m_nPoints - 1 : 0);
    if (first >= last)
        return;
    const CPointD *pts = m_pPoints.get();
    pointshape::DrawDotted(dc, [&](CLbFDC &fdc) {
        for (uint32_t i = first; i < last; ++i)
            fdc.DrawPolyline(2, pts + i);
    });
}

void CLbPolyParts::DrawTrackTail(Dc *dc, const CPointD &to)
{
    if (!m_nPoints)
        return;
    // The tail runs from the last point to the new one and, if the chain would then be drawn
    // closed, on to the first. With one stored point the count is 2, so a single line is drawn.
    const CPointD tail[3] = {m_pPoints[m_nPoints - 1], to, m_pPoints[0]};
    const int n = DrawnClosed(m_nPoints + 1) ? 3 : 2;
    pointshape::DrawDotted(dc, [&](CLbFDC &fdc) { fdc.DrawPolyline(n, tail); });
}

CLbParts *CLbPolyParts::Clone(int)
{
    return new CLbPolyParts(*this);
}

