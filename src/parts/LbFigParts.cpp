/*
 * Draws and edits figures defined by a frame of two corner points, an angle and a kind:
 * rectangles, rounded rectangles, polygons and stars, ellipses, and pies, chords and arcs.
 * DrawShape turns that data into drawing calls, and the body, outline rings, shadow and drag
 * feedback all go through it, so they keep the same form. Edits change the unturned frame or
 * m_shape, and the angle is applied when points are computed or drawn. Shadow, pen and rings reach
 * beyond the frame, so the margin methods must grow along with whatever is drawn outside it.
 */
#include "parts/LbFigParts.h"
#include "parts/HostWindow.h"
#include "foundation/Geometry.h"

#include "foundation/LbFDC.h"
#include "parts/PartGeometry.h"
#include "parts/PointShape.h"
#include "parts/PrintGamma.h"
#include "parts/StockParamVectorParts.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cmath>
#include <vector>

VESK_IMPLEMENT_SERIAL(CLbFigParts, CLbRectParts, CLbParts::kSchema)

namespace {
using geom::kDegToRad;
using geom::kPi;

bool IsArcKind(int kind)
{
    // Depends on the arc kinds having consecutive numbers from PIE to ARC; ToggleClosed steps
    // through them by adding one.
    return kind >= CLbFigParts::PIE && kind <= CLbFigParts::ARC;
}

void Refuse(const char *what)
{
    throw ArchiveException(ArchiveException::BadValue, what);
}

bool InRange(double v, double lo, double hi)
{
    // The finite test comes first, so neither NaN nor an infinity passes as a value in range.
    return std::isfinite(v) && v >= lo && v <= hi;
}
} // namespace

// A new figure starts with its shadow fill equal to its own fill, a shadow displacement of 10
// percent of its size both ways, and the settings for a five-pointed star.
CLbFigParts::CLbFigParts()
{
    m_look.InitDefaults();
    m_look.shadowFill = m_look.fill;
    m_look.shadowX = m_look.shadowY = 10;
    m_shape.nVertexCount = 5;
    m_shape.dStarRatio = 38.0;
}

// m_nArcState and m_shadowCache are not taken over: a half-finished arc placement and a rendered
// shadow belong to the one object.
CLbFigParts::CLbFigParts(const CLbFigParts &other)
    : CLbRectParts(other), m_look(other.m_look), m_shape(other.m_shape), m_nKind(other.m_nKind)
{
}

CLbFigParts::~CLbFigParts() = default;

void CLbFigParts::CopyFrom(const CLbFigParts &other)
{
    if (this == &other)
        return;
    ResizePoints(other.m_nPoints, other.m_pPoints.get());
    m_bLock = other.m_bLock;
    m_bNotPrint = other.m_bNotPrint;
    m_wFlags = other.m_wFlags;
    m_blockEffect = other.m_blockEffect;
    m_dAngle = other.m_dAngle;
    m_wFlip = other.m_wFlip;
    m_look = other.m_look;
    m_shape = other.m_shape;
    m_nKind = other.m_nKind;
    m_nArcState = 0;
    // The points and the angle were replaced directly, so the geometry derived from them has to be
    // computed afresh.
    RecalcGeometry();
}

void CLbFigParts::Serialize(Archive &ar)
{
    // Both directions keep one order: base data, head of the look, shape, kind, shadow block.
    // Changing it on one side would make stored figures unreadable.
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        m_look.StoreHead(ar, true);
        StoreShapeParam(ar, m_shape);
        ar << int32_t(m_nKind);
        m_look.StoreShadowBlock(ar);
        return;
    }
    m_look.LoadHead(ar, true);
    LoadShapeParam(ar, m_shape);
    int32_t kind = 0;
    ar >> kind;
    if (kind < RECTANGLE || kind > ARC)
        Refuse("unknown figure kind");
    // The values are checked before anything is computed from them; a bad one ends the load with
    // an ArchiveException.
    CheckShape(m_shape);
    if (!std::isfinite(m_dAngle))
        Refuse("figure angle is not a number");
    m_nKind = kind;
    m_look.LoadShadowBlock(ar);
    m_nArcState = 0;
    RecalcGeometry();
}

void CLbFigParts::CheckShape(const SHAPEPARAM &shape)
{
    if (shape.nVertexCount < kMinVertices || shape.nVertexCount > kMaxVertices)
        Refuse("polygon corner count out of range");
    if (!InRange(shape.dStarRatio, 0, kMaxShapePercent) || !InRange(shape.ptRound.x, 0, kMaxShapePercent) ||
        !InRange(shape.ptRound.y, 0, kMaxShapePercent))
        Refuse("figure roundness or star ratio out of range");
    for (const CPointD &p : {shape.ptArc1, shape.ptArc2})
        if (!InRange(p.x, -1e6, 1e6) || !InRange(p.y, -1e6, 1e6))
            Refuse("arc point out of range");
}

// --- geometry ---

CRectD CLbFigParts::UnturnedRect() const
{
    // The frame before rotation, with point 0 as left top and point 1 as right bottom. With fewer
    // than two points it is empty, which callers must expect.
    if (m_nPoints < 2)
        return {};
    return CRectD(m_pPoints[0].x, m_pPoints[0].y, m_pPoints[1].x, m_pPoints[1].y);
}

CPointD CLbFigParts::GetRoundnessHandlePoint()
{
    const CRectD r = UnturnedRect();
    const double hw = r.Width() / 2, hh = r.Height() / 2;
    // Roundness is a percentage of half a side, measured from the left top corner: on a width of
    // 200, a ptRound.x of 50 puts the handle 50 units in. The clamp keeps it between the corner
    // and the centre, and the rotation then carries it along with the figure.
    const double dx = std::clamp(hw * m_shape.ptRound.x / 100, 0.0, std::max(hw, 0.0));
    const double dy = std::clamp(hh * m_shape.ptRound.y / 100, 0.0, std::max(hh, 0.0));
    CPointD p(r.left + dx, r.top + dy);
    if (m_dAngle != 0)
        RotatePoint(m_dAngle * kDegToRad, r.CenterPoint().x, r.CenterPoint().y, p);
    return p;
}

// The inverse of GetRoundnessHandlePoint: the dragged point is turned back into the unturned frame
// and read as a percentage of half a side. On a width of 200, a point 50 units in gives 50 * 200 /
// 200 = 50. Dragging past the corner gives 0, past the centre 100.
void CLbFigParts::DragRoundness(double dx, double dy, SHAPEPARAM &shape)
{
    const CRectD r = UnturnedRect();
    CPointD p = GetRoundnessHandlePoint();
    p.x += dx;
    p.y += dy;
    if (m_dAngle != 0)
        RotatePoint(-m_dAngle * kDegToRad, r.CenterPoint().x, r.CenterPoint().y, p);
    // A side without extent has no roundness to take from a drag.
    if (r.Width() > 0 && std::isfinite(p.x))
        shape.ptRound.x = std::clamp((p.x - r.left) * 200 / r.Width(), 0.0, 100.0);
    if (r.Height() > 0 && std::isfinite(p.y))
        shape.ptRound.y = std::clamp((p.y - r.top) * 200 / r.Height(), 0.0, 100.0);
}

int CLbFigParts::RoundnessHandleIndex(CLbEventDefine *host)
{
    // The roundness handle comes right after the frame handles, so these numbers must agree with
    // the base class's handle count, which GetHandlePoint uses for the same handle.
    return IsFineSelect(host) ? 8 : 4;
}

// Keeps the direction from the centre and drops the distance: a point 30 right and 40 down becomes
// (600, 800), with length 1000. A point on the centre has no direction and gets (0, 100), straight
// down. The result is thus not (0, 0), which DrawShape reads as a point not yet set.
CPointD CLbFigParts::ArcPointFromPoint(const CPointD &point)
{
    const CPointD c = UnturnedRect().CenterPoint();
    const double dx = point.x - c.x, dy = point.y - c.y;
    const double len = std::hypot(dx, dy);
    if (len == 0 || !std::isfinite(len))
        return {0, 100};
    return {dx * 1000 / len, dy * 1000 / len};
}

void CLbFigParts::MoveHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    // With a negative index dx and dy are a position, not a displacement: they give the second arc
    // point directly and end the placement.
    if (index < 0) {
        if (IsArcKind(m_nKind) && std::isfinite(dx) && std::isfinite(dy)) {
            m_shape.ptArc2 = ArcPointFromPoint({dx, dy});
            m_nArcState = 0;
        }
        return;
    }
    if (m_nKind == ROUND_RECT && index == RoundnessHandleIndex(host)) {
        if (std::isfinite(dx) && std::isfinite(dy))
            DragRoundness(dx, dy, m_shape);
        CommitGeometry(1);
        return;
    }
    CLbRectParts::MoveHandle(host, index, dx, dy);
}

// Takes the shorter side, at least 1, for both sides: 200 by 80 becomes 80 by 80. Changing the
// size of a turned figure moves its bounding box, so the box is measured before and after, and the
// figure is moved to bring the box's left top back to where it was.
void CLbFigParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    const CRectD before = BoxOf(4, c);
    const double side = std::max(std::min(m_pPoints[1].x - m_pPoints[0].x, m_pPoints[1].y - m_pPoints[0].y), 1.0);
    m_pPoints[1] = {m_pPoints[0].x + side, m_pPoints[0].y + side};
    RecalcGeometry();
    GetBoundPolygon(c, 0);
    const CRectD after = BoxOf(4, c);
    Move(before.left - after.left, before.top - after.top);
}

void CLbFigParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    // The angle formulas below expect an angle already brought into the normal range of degrees.
    m_dAngle = NormalizeDegrees(m_dAngle);
    if (horizontal)
        ToggleFlipHorizontal();
    else
        ToggleFlipVertical();
    if (IsArcKind(m_nKind)) {
        // A mirrored rotation runs the other way round, so 30 degrees becomes 330 for either
        // direction of flip.
        if (m_dAngle != 0)
            m_dAngle = 360 - m_dAngle;
        for (CPointD *p : {&m_shape.ptArc1, &m_shape.ptArc2}) {
            if (horizontal)
                p->x = -p->x;
            else
                p->y = -p->y;
        }
        // Mirroring reverses the sense in which the arc runs. Swapping the two points keeps the
        // drawn part the mirror image instead of its complement, and the arrow setting changes
        // ends so that the arrow stays on the same tip.
        std::swap(m_shape.ptArc1, m_shape.ptArc2);
        if (m_look.arrow.nEnds == 1)
            m_look.arrow.nEnds = 2;
        else if (m_look.arrow.nEnds == 2)
            m_look.arrow.nEnds = 1;
        RecalcGeometry();
        return;
    }
    if (m_dAngle == 0)
        return;
    if (horizontal)
        m_dAngle = 360 - m_dAngle;
    else
        m_dAngle = m_dAngle <= 180 ? 180 - m_dAngle : 540 - m_dAngle;
    RecalcGeometry();
}

void CLbFigParts::AddPoint(CPointD point)
{
    if (IsArcKind(m_nKind) && m_nArcState > 0) {
        m_shape.ptArc1 = ArcPointFromPoint(point);
        m_nArcState = m_nArcState >= 2 ? 0 : m_nArcState + 1;
        return;
    }
    CLbRectParts::AddPoint(point);
}

void CLbFigParts::ToggleClosed()
{
    // Steps through the arc kinds in numeric order and returns from ARC to PIE; other kinds are
    // left alone.
    if (IsArcKind(m_nKind))
        m_nKind = m_nKind == ARC ? PIE : m_nKind + 1;
}

// With a host this is a plain query. A null host moves the placement on by one step, 0 to 1 to 2
// and back to 0, so the call is not free of side effects.
bool CLbFigParts::IsPlacingArc(CLbEventDefine *host)
{
    if (!IsArcKind(m_nKind))
        return false;
    if (!host)
        m_nArcState = (m_nArcState + 1) % 3;
    return m_nArcState > 0;
}

void CLbFigParts::ResetShapePoints()
{
    // Two zero points are the unset state, in which DrawShape draws an arc kind as a full ellipse.
    m_shape.ptArc1 = m_shape.ptArc2 = CPointD();
    m_nArcState = 0;
}

int CLbFigParts::GetHandleCount(CLbEventDefine *host)
{
    return CLbRectParts::GetHandleCount(host) + (m_nKind == ROUND_RECT ? 1 : 0);
}

CPointD &CLbFigParts::GetHandlePoint(CPointD &out, CLbEventDefine *host, int index)
{
    if (m_nKind == ROUND_RECT && index == CLbRectParts::GetHandleCount(host)) {
        out = GetRoundnessHandlePoint();
        return out;
    }
    return CLbRectParts::GetHandlePoint(out, host, index);
}

bool CLbFigParts::HitTestHandle(double x, double y, int &index, CLbEventDefine *host, int ignoreRoundness)
{
    // The value 1 asks for the frame handles alone, as when the roundness handle lies over one of
    // them; index stays as it was when nothing is hit.
    if (ignoreRoundness != 1 || m_nKind != ROUND_RECT)
        return CLbRectParts::HitTestHandle(x, y, index, host, ignoreRoundness);
    if (m_bLock || !host)
        return false;
    // The roundness handle is the last one.
    for (int n = GetHandleCount(host) - 2; n >= 0; --n) {
        CRectD r;
        host->GetHandleRect(r, this, n);
        if (PtInRectD(r, x, y)) {
            index = n;
            return true;
        }
    }
    return false;
}

CPointD &CLbFigParts::GetOppositeHandle(CPointD &out, CLbEventDefine *host, int index)
{
    int n = GetHandleCount(host);
    if (m_nKind == ROUND_RECT) {
        if (index == n - 1) {
            out = GetPoints()[1];
            return out;
        }
        // The roundness handle has to leave the count first, or half the count would not lead to
        // the other side. Frame handles run round the figure, so of eight, handle 1 faces handle
        // 5, and of four, handle 1 faces handle 3.
        n = IsFineSelect(host) ? n - 1 : 4;
    }
    return CLbRectParts::GetHandlePoint(out, host, n > 0 ? (index + n / 2) % n : 0);
}

// --- margins ---

double CLbFigParts::PenMarginOfKind() const
{
    return m_look.PenMargin(m_nKind == ARC);
}

double CLbFigParts::RingMargin() const
{
    if (!m_look.RingsOn())
        return 0;
    // The first ring is centred on the outline, so half its width lies outside; the others add
    // their full width. Widths of 10, 6 and 4 give 5 + 6 + 4 = 15.
    double s = m_look.rings.rings[0].wWidth / 2.0;
    for (int i = 1; i < m_look.RingCount(); ++i)
        s += m_look.rings.rings[i].wWidth;
    if (s <= 0)
        return 0;
    const bool mitredStar = m_nKind == POLYGON && m_shape.nStar && m_look.rings.wJoin == 1;
    // The factor 1.414 covers the diagonal at a square corner, so 15 becomes about 21. The sharp
    // tips of a mitred star reach much further, so there the same 15 becomes 180.
    return (mitredStar ? 12.0 : 1.414) * s;
}

int CLbFigParts::GetOutlinePolygon(CPointD out[4], double m0)
{
    // Takes the largest of the margins instead of their sum, since pen and rings lie over the same
    // outline.
    double m = std::max({m0, PenMarginOfKind(), RingMargin()});
    if (m_look.shadowKind != 0) {
        double ox = std::abs(m_look.shadowX), oy = std::abs(m_look.shadowY);
        // The displacement follows the page axes while the polygon turns with the figure, so a
        // turned figure gets about the square root of two more. A frame of 300 by 100 with a
        // shadow of 10 percent grows by 30 upright and by 42.6 when turned.
        if (m_dAngle != 0)
            ox *= 1.42, oy *= 1.42;
        const CRectD r = UnturnedRect();
        m += std::max(std::abs(r.Width()), std::abs(r.Height())) * std::max(ox, oy) / 100;
    }
    GetBoundPolygon(out, m);
    return 4;
}

void CLbFigParts::GetEffectBounds(CPointD out[4], double m0)
{
    // The same margins as in GetOutlinePolygon but without the shadow displacement, which a caller
    // has to add itself, as ShadowRenderExtent does. Growing the frame evenly leaves its centre in
    // place, so the rotation still fits the figure.
    const double m = std::max({m0, PenMarginOfKind(), RingMargin()});
    CRectD r = UnturnedRect();
    InflateRectD(r, m, m);
    BoxCorners(r, out);
    if (m_dAngle != 0)
        RotatePoints(m_dAngle * kDegToRad, r.CenterPoint().x, r.CenterPoint().y, 4, out);
}

CRectD CLbFigParts::GetCacheExtent()
{
    if (m_nKind == CHORD || m_nKind == ARC) {
        CPointD c[4];
        GetEffectBounds(c, 5.0);
        return BoxOf(4, c);
    }
    return CLbRectParts::GetCacheExtent();
}

void CLbFigParts::GetBlurErosion(int s, int &amount, int &passes)
{
    // A figure with fill mode 0 gets a quarter of the amount, so 20 becomes 5; ShadowBlurPasses
    // reduces its count in the same way.
    amount = m_look.fill.nFillMode != 0 ? s : s / 4;
    passes = 50;
}

// --- the shape ---

int CLbFigParts::BuildPolygonVertices(CPointD *out, const CRectD &rect, double angle, const CPointD &centre)
{
    // The buffer must hold two points for each corner of a star, at most 120; DrawShape sizes its
    // vector with the same clamp, and the two have to stay equal.
    const int corners = std::clamp(int(m_shape.nVertexCount), 1, 60);
    const int n = m_shape.nStar ? corners * 2 : corners;
    const CPointD c = rect.CenterPoint();
    const double rx = rect.Width() / 2, ry = rect.Height() / 2;
    const double ratio = m_shape.dStarRatio / 100;
    for (int i = 0; i < n; ++i) {
        // The first corner is at the top and the others follow clockwise. In a star the odd points
        // lie on a smaller ellipse: five corners with a ratio of 38 give ten points, every second
        // one at 38 percent of the radius.
        const double a = i * 2 * kPi / n;
        const bool inner = m_shape.nStar && (i % 2) == 1;
        const double x = inner ? rx * ratio : rx, y = inner ? ry * ratio : ry;
        out[i] = {c.x + std::trunc(x * std::sin(a)), c.y - std::trunc(y * std::cos(a))};
    }
    if ((m_wFlip & FLIP_VERTICAL) && angle == 0)
        RotatePoints(kPi, c.x, c.y, n, out);
    if (angle != 0)
        RotatePoints(angle * kDegToRad, centre.x, centre.y, n, out);
    return n;
}

void CLbFigParts::DrawShape(CFDC &fdc, double l, double t, double r, double b, double angle, const CPointD *centre)
{
    const double w = r - l, h = b - t;
    // The rotation centre defaults to the middle of the rectangle, so a caller that shifts the
    // rectangle, as for a shadow, also shifts the centre.
    const CPointD c = centre ? *centre : CPointD((l + r) / 2, (t + b) / 2);
    switch (m_nKind) {
    case RECTANGLE:
        fdc.DrawRect(l, t, r, b, angle, c.x, c.y);
        return;
    case ROUND_RECT:
        fdc.DrawRoundRect(l, t, r, b, w * m_shape.ptRound.x / 100, h * m_shape.ptRound.y / 100, angle, c.x, c.y);
        return;
    case POLYGON: {
        std::vector<CPointD> v(size_t(std::clamp(int(m_shape.nVertexCount), 1, 60)) * 2);
        const int n = BuildPolygonVertices(v.data(), CRectD(l, t, r, b), angle, c);
        if (n >= 2)
            fdc.DrawPolygon(n, v.data(), angle);
        return;
    }
    case ELLIPSE:
        fdc.DrawEllipse(l, t, r, b, angle, c.x, c.y);
        return;
    default:
        break;
    }
    const CPointD a1 = m_shape.ptArc1, a2 = m_shape.ptArc2;
    // No arc point is set yet, so the whole ellipse is shown.
    if (a1 == CPointD() && a2 == a1) {
        fdc.DrawEllipse(l, t, r, b, angle, c.x, c.y);
        return;
    }
    const double mx = (l + r) / 2, my = (t + b) / 2;
    // Arc points are thousandths of half a side, so a point of length 1000 falls on the ellipse
    // itself: for w = 400 and a1.x = 600 it lies 400 * 600 / 2000 = 120 right of the middle.
    const CPointD p1(mx + w * a1.x / 2000, my + h * a1.y / 2000);
    // With just the first point set, both ends of the pie fall together on it.
    if (a2 == CPointD()) {
        fdc.DrawPie(l, t, r, b, p1.x, p1.y, p1.x, p1.y, angle, c.x, c.y);
        return;
    }
    const CPointD p2(mx + w * a2.x / 2000, my + h * a2.y / 2000);
    if (m_nKind == PIE)
        fdc.DrawPie(l, t, r, b, p2.x, p2.y, p1.x, p1.y, angle, c.x, c.y);
    else if (m_nKind == CHORD)
        fdc.DrawChord(l, t, r, b, p2.x, p2.y, p1.x, p1.y, angle, c.x, c.y);
    else
        fdc.DrawArc(l, t, r, b, p2.x, p2.y, p1.x, p1.y, angle, c.x, c.y);
}

// --- feedback ---

void CLbFigParts::TrackShape(CLbEventDefine *host, const CRectD &rect, double angle)
{
    pointshape::TrackDotted(
        host, [&](CLbFDC &fdc) { DrawShape(fdc, rect.left, rect.top, rect.right, rect.bottom, angle); });
}

int CLbFigParts::TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_nPoints < 2)
        return 1;
    CPointD pts[2] = {m_pPoints[0], m_pPoints[1]};
    const uint32_t n = m_nPoints;
    // ScalePoints is given no count, so m_nPoints is held at 2, the length of the local array, and
    // put back right after.
    m_nPoints = 2;
    ScalePoints(centre, pts, sx, sy);
    m_nPoints = n;
    TrackShape(host, BoxOf(2, pts), m_dAngle);
    return 1;
}

void CLbFigParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_nPoints < 2)
        return;
    if (index < 0) {
        if (!IsArcKind(m_nKind))
            return;
        // DrawShape reads m_shape, so the preview value is put there for the one drawing and the
        // kept one restored; feedback must not change the figure.
        const SHAPEPARAM kept = m_shape;
        (m_nArcState > 1 ? m_shape.ptArc2 : m_shape.ptArc1) = ArcPointFromPoint({dx, dy});
        TrackShape(host, UnturnedRect(), m_dAngle);
        m_shape = kept;
        return;
    }
    if (m_nKind == ROUND_RECT && index == RoundnessHandleIndex(host)) {
        const SHAPEPARAM kept = m_shape;
        DragRoundness(dx, dy, m_shape);
        TrackShape(host, UnturnedRect(), m_dAngle);
        m_shape = kept;
        return;
    }
    // Handles are dragged on the turned figure, so the turned corners are moved first. Turning
    // them back about their new midpoint gives the unturned frame that TrackShape expects along
    // with the angle.
    EnsureTurned();
    CPointD t[2] = {m_pTurned[0], m_pTurned[1]};
    double sx, sy;
    DragCorners(t, index, dx, dy, sx, sy);
    const CPointD c((t[0].x + t[1].x) / 2, (t[0].y + t[1].y) / 2);
    if (m_dAngle != 0)
        RotatePoints(-m_dAngle * kDegToRad, c.x, c.y, 2, t);
    TrackShape(host, BoxOf(2, t), m_dAngle);
}

int CLbFigParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    TrackShape(host, UnturnedRect(), NormalizeDegrees(m_dAngle + degrees));
    return 1;
}

void CLbFigParts::DrawTrackPolyline(Dc *dc, const CPointD *)
{
    if (m_nPoints < 2)
        return;
    const CRectD r = UnturnedRect();
    pointshape::DrawDotted(dc, [&](CLbFDC &fdc) { DrawShape(fdc, r.left, r.top, r.right, r.bottom, m_dAngle); });
}

CLbParts *CLbFigParts::Clone(int)
{
    return new CLbFigParts(*this);
}

// --- attributes ---

bool CLbFigParts::GetProperty(unsigned id, void *out, int *extra)
{
    // Property 11 reports 3 for fill mode 3 and 2 for the other modes; property 1 is refused here
    // as in SetProperty.
    if (id == 11) {
        *static_cast<int *>(out) = m_look.fill.nFillMode == 3 ? 3 : 2;
        return true;
    }
    return id != 1 && m_look.GetProperty(id, out, extra);
}

bool CLbFigParts::SetProperty(unsigned id, const void *in, int *)
{
    switch (id) {
    case 13: {
        // Recolours the pen and both fill colours in one step through the caller's map.
        const auto *map = static_cast<const ColorMap *>(in);
        m_look.pen.crColor = map->Map(m_look.pen.crColor);
        m_look.fill.crFace = map->Map(m_look.fill.crFace);
        m_look.fill.crBack = map->Map(m_look.fill.crBack);
        return true;
    }
    case 40:
        m_shape = *static_cast<const SHAPEPARAM *>(in);
        return true;
    case 1:
        return false;
    default:
        return m_look.SetProperty(id, in);
    }
}

bool CLbFigParts::IsBlankStyle()
{
    return m_look.pen.IsCutOrFold();
}

int CLbFigParts::SetShadow(int kind, int x, int y, int vignette, int link)
{
    return m_look.SetShadow(kind, x, y, vignette, link);
}

CStockParamParts *CLbFigParts::CreateStockParam()
{
    return new CStockParamFigParts;
}

// --- drawing ---

FILLPARAM CLbFigParts::DrawnFill(const FILLPARAM &fill, Dc *dc) const
{
    FILLPARAM f = pointshape::DrawnFill(fill, dc);
    // Works on a copy: the two gradient bits are cleared and set anew from the figure's flip
    // state, so the gradient is mirrored along with the figure and the stored fill stays
    // unchanged.
    f.grad.wFlags = uint16_t(f.grad.wFlags & ~0x0300u);
    if (m_wFlip & FLIP_HORIZONTAL)
        f.grad.wFlags |= 0x0200;
    if (m_wFlip & FLIP_VERTICAL)
        f.grad.wFlags |= 0x0100;
    return f;
}

void CLbFigParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (m_nPoints < 2)
        return;
    // Painting goes from back to front: shadow, rings, then the body over them. With the render
    // cache in use the shadow is left to DrawCachedPrePass, or it would be painted twice.
    if (!UseRenderCache(dc, options))
        DrawShadow(dc, options);
    MiterScope miter(dc, m_look.RingsOn() && m_look.MitredRings());
    DrawOutlineRings(dc, options);
    // Pen and fill are local copies, so the corrections for printer and options below do not reach
    // the stored look.
    PENPARAM pen = m_look.BodyPen();
    if (!IsVisible() && !dc->IsPrinting())
        return;
    DrawGhostOutline(dc, options);
    FILLPARAM fill = DrawnFill(m_look.fill, dc);
    m_look.CorrectForPrinter(dc, pen, &fill);
    AdjustPenForOptions(pen, &fill, dc, options);
    CLbFDC fdc(dc);
    fdc.m_bPrinting = dc->IsPrinting();
    SetFdcDrawParams(&pen, &fill, &m_look.arrow, &fdc, nullptr, options ? m_look.rings.wJoin : 0);
    if (options)
        fdc.m_bXorClip = options->m_bPrintInvert;
    const CRectD r = UnturnedRect();
    DrawShape(fdc, r.left, r.top, r.right, r.bottom, m_dAngle);
}

void CLbFigParts::DrawOutlineRings(Dc *dc, DRAWOPTIONS *options)
{
    if ((!IsVisible() && !dc->IsPrinting()) || m_nPoints < 2 || !m_look.RingsOn())
        return;
    DrawGhostOutline(dc, options);
    VectorPassStyle style;
    style.ringsFilled = true;
    style.ringsArrows = true;
    style.closed = true;
    const CRectD r = UnturnedRect();
    DrawVectorRings(dc, options, m_look, style,
                    [&](CLbFDC &fdc, CPointD) { DrawShape(fdc, r.left, r.top, r.right, r.bottom, m_dAngle); });
}

void CLbFigParts::DrawShadow(Dc *dc, DRAWOPTIONS *options)
{
    if ((!IsVisible() && !dc->IsPrinting()) || m_look.shadowKind == 0 || m_nPoints < 2)
        return;
    DrawGhostOutline(dc, options);
    const int v = ShadowBlurPasses();
    // Blur or transparency needs the shadow rendered as an image; a plain shadow is drawn directly
    // on the device.
    const bool rendered = v > 0 || m_blockEffect.nTransparency != 0;
    CRectD shadow;
    if (rendered) {
        // A rendered shadow lies where the layout puts it, a share of the
        // figure's size away: every device renders the same one.
        const CRectD r = UnturnedRect();
        shadow = r;
        shadow.OffsetRect(m_look.shadowX * 0.01 * r.Width(), m_look.shadowY * 0.01 * r.Height());
    } else {
        // The displacement is a share of the figure's size on the device.
        const IntRect whole = UnturnedRect().ToCRect();
        IntPoint corners[2] = {{whole.left, whole.top}, {whole.right, whole.bottom}};
        dc->LPtoDP(corners, 2);
        // Truncating to whole device units once and moving both corners by the same amount keeps
        // the shadow exactly as large as the figure on the device. At 10 percent, a width of 255
        // pixels shifts it by 25.
        const int dx = int(std::trunc(m_look.shadowX * 0.01 * (corners[1].x - corners[0].x)));
        const int dy = int(std::trunc(m_look.shadowY * 0.01 * (corners[1].y - corners[0].y)));
        for (IntPoint &p : corners)
            p = {p.x + dx, p.y + dy};
        dc->DPtoLP(corners, 2);
        shadow = CRectD(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }

    FILLPARAM fill = m_look.shadowFill;
    // A filled figure casts a shadow in fill mode 1 whatever its own mode, and an unfilled one a
    // shadow of its outline alone.
    fill.nFillMode = m_look.fill.nFillMode != 0 ? 1 : 0;
    fill = DrawnFill(fill, dc);
    const PENPARAM pen = m_look.ShadowPen(VectorLook::ShadowRings::Replace);
    MiterScope miter(dc, m_look.MitredRings());
    const int join = m_look.rings.wJoin;
    // Shared by the direct and the rendered way. It refers to local variables, so it must not be
    // kept beyond this call.
    auto draw = [&](Dc *target) {
        CLbFDC fdc(target);
        fdc.m_bPrinting = target->IsPrinting();
        SetFdcDrawParams(&pen, &fill, &m_look.arrow, &fdc, nullptr, join);
        DrawShape(fdc, shadow.left, shadow.top, shadow.right, shadow.bottom, m_dAngle);
    };
    if (rendered) {
        ShadowRender render;
        const CRectD r = UnturnedRect();
        render.extent = ShadowRenderExtent(shadow.left - r.left, shadow.top - r.top);
        render.transparency = std::clamp(int(m_blockEffect.nTransparency), 0, 99);
        render.blurPasses = std::max(v, 0);
        render.cache = &m_shadowCache;
        render.look = &m_look;
        RenderShadow(dc, this, render, draw);
        return;
    }
    draw(dc);
}

int CLbFigParts::ShadowBlurPasses() const
{
    // The look's own softening and the block effect add up: 8 and 4 give 12 passes, or 3 for a
    // figure without fill.
    int v = m_look.shadowVignette + m_blockEffect.nBlur;
    if (m_look.fill.nFillMode == 0)
        v /= 4;
    return v;
}

CRectD CLbFigParts::ShadowRenderExtent(double dx, double dy)
{
    CPointD c[4];
    if (m_nKind == CHORD || m_nKind == ARC)
        GetEffectBounds(c, 5.0);
    else
        GetOutlinePolygon(c, 5.0);
    // Effect bounds leave the displacement out, so both places count.
    const CRectD own = BoxOf(4, c);
    CRectD moved = own, out;
    moved.OffsetRect(dx, dy);
    CRectD::UnionRect(out, own, moved);
    return out;
}

void CLbFigParts::Invalidate(CLbEventDefine *host, int erase)
{
    CLbRectParts::Invalidate(host, erase);
    // A shadow, its softened edge and the outline rings reach beyond the
    // frame and its handles: all of it is drawn again, before a change as
    // after it, or the old shadow's edge stays on the screen.
    if (!host || !host->m_pWindow || m_nPoints < 2)
        return;
    // The outline is invalidated even without a shadow, since rings alone can reach beyond the
    // frame.
    InvalidateOutline(host);
    if (m_look.shadowKind == 0)
        return;
    const CRectD r = UnturnedRect();
    // The extent must use the displacement and blur that DrawShadow uses for a rendered shadow; if
    // one changes, the other has to follow.
    InvalidateLayoutBox(host, SoftShadowExtent(ShadowRenderExtent(m_look.shadowX * 0.01 * r.Width(),
                                                                  m_look.shadowY * 0.01 * r.Height()),
                                               std::max(ShadowBlurPasses(), 0)));
}

// Puts the shadow down ahead of the cached picture, the counterpart of the test in DrawDirect.
void CLbFigParts::DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options)
{
    DrawShadow(dc, options);
}
