/*
 * Stores a smooth curve as anchors with two control points between each pair, and works the
 * controls out from the anchors. With s segments, anchor k is point 3k; after the last anchor come
 * two controls of the closing segment and a copy of anchor 0, kept even while the curve is open.
 * Adding, moving or removing an anchor keeps m_nSegments in step with the point count, lets
 * UpdateAutoControls renew the controls nearby and then calls CommitGeometry. Tracking does the
 * same on a copy of the points, without the commit.
 */
#include "parts/LbBezierParts.h"

#include "foundation/LbFDC.h"
#include "parts/PartGeometry.h"
#include "parts/PointShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

VESK_IMPLEMENT_SERIAL(CLbBezierParts, CLbParts, CLbParts::kSchema)

namespace {

// Two segments take 10 points: anchors at 0, 3 and 6, closing controls at 7 and 8, the copy of
// anchor 0 at 9. No segment means one point.
uint32_t PointCountFor(int s)
{
    return s >= 1 ? uint32_t(3 * s + 4) : 1u;
}

CPointD Direction(const CPointD &v)
{
    const double l = std::hypot(v.x, v.y);
    return l > 0 ? CPointD(v.x / l, v.y / l) : CPointD();
}

double Distance(const CPointD &a, const CPointD &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

CLbBezierParts::CLbBezierParts() = default;

CLbBezierParts::CLbBezierParts(const CLbBezierParts &other)
    : CLbPointShapeParts(other), m_nSegments(other.m_nSegments)
{
}

CLbBezierParts::~CLbBezierParts() = default;

void CLbBezierParts::Serialize(Archive &ar)
{
    CLbParts::Serialize(ar);
    if (ar.IsStoring()) {
        m_look.StoreHead(ar, true);
        ar << int32_t(m_bClosed) << int32_t(m_nSegments) << int32_t(m_bLibraryShape);
        m_look.StoreShadowBlock(ar);
        return;
    }
    m_look.LoadHead(ar, true);
    int32_t closed = 0, segments = 0;
    ar >> closed >> segments;
    // The points must be the anchors and controls of the stored segments:
    // drawing and editing read exactly 3s + 4 of them.
    if (segments < 0 || segments > int32_t((kMaxStoredPoints - 4) / 3) ||
        (segments == 0 ? m_nPoints > 1 : m_nPoints != PointCountFor(segments)))
        throw ArchiveException(ArchiveException::BadCount, "curve points do not match its segments");
    m_bClosed = closed;
    m_nSegments = segments;
    LoadLibraryAndShadow(ar);
}

// --- automatic control points ---

void CLbBezierParts::SmoothAnchorControls(int s, int k, CPointD *p, bool closed)
{
    // The ends of an open curve have a neighbour on one side only and are left to SetEndControl.
    // An open k of -1 does pass, but UpdateAutoControls sets both points it writes, 3s - 1 and 3s
    // + 1, again.
    if (!closed && (k == 0 || k >= s))
        return;
    int ip, ia, ib;
    // Anchors wrap round: -1 means anchor s and s + 1 means anchor 0. For k = s the next anchor is
    // the copy at 3s + 3, which must therefore be up to date.
    if (k < 0) {
        ip = 3 * s, ia = 3 * s - 3, ib = 0;
    } else if (k > 0 && k <= s) {
        ip = 3 * k, ia = 3 * k - 3, ib = 3 * k + 3;
    } else {
        ip = 0, ia = 3 * s, ib = 3;
    }
    const CPointD P = p[ip], A = p[ia], B = p[ib];
    const CPointD T(B.x - A.x, B.y - A.y);
    const double L = std::hypot(T.x, T.y);
    // Anchor 0's incoming control is the closing segment's second one.
    const int in = ip == 0 ? 3 * s + 2 : ia + 2;
    const int out = ip + 1;
    if (L == 0) {
        p[in] = p[out] = P;
        return;
    }
    // Both controls lie on a line through P parallel to the one from A to B, each half its
    // neighbour's distance away. A (0,0), P (3,4), B (6,0): L is 6 and both distances 5, giving
    // (0.5,4) and (5.5,4).
    const double hin = Distance(P, A) / 2 / L, hout = Distance(B, P) / 2 / L;
    p[in] = {P.x - T.x * hin, P.y - T.y * hin};
    p[out] = {P.x + T.x * hout, P.y + T.y * hout};
}

void CLbBezierParts::SetEndControl(int s, int k, CPointD *p)
{
    const bool start = k == 0;
    const CPointD P = start ? p[0] : p[3 * s];
    const CPointD N = start ? p[3] : p[3 * s - 3];
    const CPointD C = start ? p[2] : p[3 * s - 2];
    CPointD &target = start ? p[1] : p[3 * s - 1];
    if (C == P) {
        target = P;
        return;
    }
    // Aims at the segment's other control, with a third of the distance to the next anchor as
    // length: P (0,0), C (3,4), N (6,0) give a length of 2 and (1.2,1.6).
    const CPointD d = Direction({C.x - P.x, C.y - P.y});
    const double len = Distance(N, P) / 3;
    target = {P.x + d.x * len, P.y + d.y * len};
}

void CLbBezierParts::UpdateAutoControls(CPointD *p, bool closed, int s, int k)
{
    if (!p || s < 1 || k < 0 || k > s)
        return;
    if (s == 1) {
        p[1] = p[0];
        p[2] = p[3];
        if (closed) {
            p[4] = p[3];
            p[5] = p[0];
        } else {
            p[4] = p[5] = p[6];
        }
        return;
    }
    // An anchor's neighbours take their direction from it too, so all three are renewed.
    for (int anchor : {k - 1, k, k + 1})
        SmoothAnchorControls(s, anchor, p, closed);
    if (closed)
        return;
    // After the smoothing, since each end aims at the neighbouring anchor's fresh control.
    SetEndControl(s, 0, p);
    SetEndControl(s, s, p);
    p[3 * s + 1] = p[3 * s];
    p[3 * s + 2] = p[0];
}

// --- placing and editing anchors ---

void CLbBezierParts::AddPoint(CPointD point)
{
    if (m_nPoints == 0) {
        ResizePoints(1, &point);
        m_nSegments = 0;
        CommitGeometry(1);
        return;
    }
    if (m_pPoints[3 * m_nSegments] == point) {
        CommitGeometry(1);
        return;
    }
    const int s = m_nSegments + 1;
    std::vector<CPointD> pts(PointCountFor(s));
    // Copies up to the last anchor and leaves the old closing points behind: going from 2 to 3
    // segments takes 7 of 10 points, puts the new anchor at 9 and the copy of anchor 0 at 12.
    std::copy(m_pPoints.get(), m_pPoints.get() + std::min<uint32_t>(m_nPoints, 3 * uint32_t(s) - 2), pts.begin());
    pts[size_t(3 * s)] = point;
    pts[size_t(3 * s + 3)] = pts[0];
    ResizePoints(uint32_t(pts.size()), pts.data());
    m_nSegments = s;
    UpdateAutoControls(m_pPoints.get(), m_bClosed, s, s);
    CommitGeometry(1);
}

void CLbBezierParts::RemoveLastPoint(int all)
{
    if (all || m_nSegments < 1) {
        RemoveAllPoints();
        return;
    }
    const int s = m_nSegments - 1;
    // With a segment left, the cut leaves the removed anchor in the last place, where the copy of
    // anchor 0 belongs.
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + PointCountFor(s));
    if (s >= 1)
        pts.back() = pts[0];
    ResizePoints(uint32_t(pts.size()), pts.data());
    m_nSegments = s;
    UpdateAutoControls(m_pPoints.get(), m_bClosed, s, s);
    CommitGeometry(1);
}

void CLbBezierParts::RemoveAllPoints()
{
    CLbParts::RemoveAllPoints();
    m_nSegments = 0;
}

bool CLbBezierParts::SetCurvePoints(const CPointD *points, uint32_t count, int segments)
{
    if (!points || segments < 0 || count != PointCountFor(segments))
        return false;
    ResizePoints(count, points);
    m_nSegments = segments;
    CommitGeometry(1);
    return true;
}

void CLbBezierParts::ToggleClosed()
{
    m_bClosed = !m_bClosed;
    // Round the last anchor, the update reaches anchor 0 as well, so both ends change together.
    UpdateAutoControls(m_pPoints.get(), m_bClosed, m_nSegments, m_nSegments);
    CommitGeometry(1);
}

void CLbBezierParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    if (index >= 0 && index <= m_nSegments && m_nPoints && std::isfinite(dx) && std::isfinite(dy)) {
        CPointD &a = m_pPoints[3 * index];
        a = {a.x + dx, a.y + dy};
        if (index == 0 && m_nSegments >= 1)
            m_pPoints[3 * m_nSegments + 3] = a;
        UpdateAutoControls(m_pPoints.get(), m_bClosed, m_nSegments, index);
    }
    CommitGeometry(1);
}

// --- handles ---

int CLbBezierParts::GetHandleCount(CLbEventDefine *host)
{
    return host && host->IsFineSelect(this) ? m_nSegments + 1 : 8;
}

CPointD &CLbBezierParts::GetHandlePoint(CPointD &out, CLbEventDefine *host, int index)
{
    if (host && host->IsFineSelect(this)) {
        out = (index >= 0 && index <= m_nSegments && m_nPoints) ? m_pPoints[3 * index] : CPointD();
        return out;
    }
    return CLbParts::GetHandlePoint(out, nullptr, index);
}

// --- feedback ---

CLbPointShapeParts::PassRules CLbBezierParts::Rules() const
{
    return {VectorLook::ShadowRings::GrowKeepType, false, false, false};
}

bool CLbBezierParts::DrawnClosed(uint32_t) const
{
    return m_bClosed && m_nSegments >= 2;
}

void CLbBezierParts::DrawPoints(CLbFDC &fdc, const CPointD *pts, uint32_t n, bool closed) const
{
    if (closed) {
        fdc.DrawClosedPolyBezier(int(n), pts, 0);
        return;
    }
    // An open curve leaves out the closing segment, the last three points: 10 points draw 7, 7
    // draw 4, and a single point draws nothing.
    const uint32_t open = n > 6 ? n - 3 : n;
    if (open > 3)
        fdc.DrawPolyBezier(int(open), pts);
}

void CLbBezierParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (index < 0 || index > m_nSegments || !m_nPoints)
        return;
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    CPointD &a = pts[size_t(3 * index)];
    a = {a.x + dx, a.y + dy};
    if (index == 0 && m_nSegments >= 1)
        pts.back() = a;
    UpdateAutoControls(pts.data(), m_bClosed, m_nSegments, index);
    TrackCopy(host, pts);
}

void CLbBezierParts::DrawTrackPolyline(Dc *dc, const CPointD *extra)
{
    if (!m_nPoints)
        return;
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    int s = m_nSegments;
    bool appended = false;
    if (extra && *extra != pts[size_t(3 * s)]) {
        ++s;
        // The old closing points become the new segment's: the copy of anchor 0 gives way to the
        // new anchor, and the update overwrites the controls.
        pts.resize(PointCountFor(s));
        pts[size_t(3 * s)] = *extra;
        pts[size_t(3 * s + 3)] = pts[0];
        UpdateAutoControls(pts.data(), m_bClosed, s, s);
        appended = true;
    }
    const bool closed = m_bClosed && (appended || m_nSegments >= 2);
    pointshape::DrawDotted(dc, [&](CLbFDC &fdc) { DrawPoints(fdc, pts.data(), uint32_t(pts.size()), closed); });
}

CLbParts *CLbBezierParts::Clone(int)
{
    return new CLbBezierParts(*this);
}

