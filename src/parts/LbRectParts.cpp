/*
 * Edits a turnable, mirrorable rectangle through two pairs of corners: the unturned pair in
 * m_pPoints and the turned pair in m_pTurned. A resize or rotation changes the turned pair and
 * calls CommitGeometry, which derives the unturned pair from it. Code that writes m_pPoints
 * directly calls RecalcGeometry instead. Mixing the two up loses the change, since each one
 * overwrites the other pair.
 */
#include "parts/LbRectParts.h"
#include "foundation/Geometry.h"

#include "parts/PartGeometry.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_SERIAL(CLbRectParts, CLbParts, CLbParts::kSchema)

namespace {
using geom::kDegToRad;

// Turning by exactly 0 is the identity; skipping it keeps coordinates exact.
void Turn(double degrees, const CPointD &c, int n, CPointD *pts)
{
    if (degrees != 0)
        RotatePoints(degrees * kDegToRad, c.x, c.y, n, pts);
}

void Turn(double degrees, const CPointD &c, CPointD &p)
{
    if (degrees != 0)
        RotatePoint(degrees * kDegToRad, c.x, c.y, p);
}
} // namespace

CLbRectParts::CLbRectParts()
{
    ResizePoints(2);
    RecalcGeometry();
}

CLbRectParts::CLbRectParts(const CRectD &rect)
{
    CPointD pts[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ResizePoints(2, pts);
    RecalcGeometry();
}

CLbRectParts::CLbRectParts(const CLbRectParts &other)
    : CLbParts(other), m_dAngle(other.m_dAngle), m_wFlip(other.m_wFlip)
{
    RecalcGeometry();
}

CLbRectParts::~CLbRectParts() = default;

void CLbRectParts::Serialize(Archive &ar)
{
    CLbParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_dAngle << m_wFlip;
        return;
    }
    ar >> m_dAngle >> m_wFlip;
    // Every stored rectangle has its two corners; anything else is damage
    // that the corner arithmetic must never see.
    if (m_nPoints != 2)
        throw ArchiveException(ArchiveException::BadCount, "rectangle part without two corners");
    RecalcGeometry();
}

void CLbRectParts::RemoveAllPoints()
{
    CLbParts::RemoveAllPoints();
    m_pTurned.reset();
    m_nTurned = 0;
}

void CLbRectParts::EnsureTurned()
{
    if (m_nTurned != m_nPoints || (!m_pTurned && m_nPoints)) {
        m_pTurned = m_nPoints ? std::make_unique<CPointD[]>(m_nPoints) : nullptr;
        m_nTurned = m_nPoints;
    }
}

CPointD *CLbRectParts::GetPoints()
{
    // Once the cache exists callers get the turned corners, so a change made through this pointer
    // reaches m_pPoints only after CommitGeometry.
    return m_pTurned ? m_pTurned.get() : m_pPoints.get();
}

void CLbRectParts::RecalcGeometry()
{
    EnsureTurned();
    if (!m_nPoints)
        return;
    std::copy(m_pPoints.get(), m_pPoints.get() + m_nPoints, m_pTurned.get());
    // The middle of the pair stays put: (0, 0) and (10, 4) at 90 degrees become (7, -3) and (3,
    // 7), in one order or the other, still centred on (5, 2). CommitGeometry relies on this to
    // find the pivot again.
    Turn(m_dAngle, PointsBox().CenterPoint(), int(m_nPoints), m_pTurned.get());
}

void CLbRectParts::CommitGeometry(int rebuild)
{
    if (m_nPoints && m_pTurned && m_nTurned == m_nPoints) {
        std::copy(m_pTurned.get(), m_pTurned.get() + m_nPoints, m_pPoints.get());
        Turn(-m_dAngle, BoxOf(int(m_nTurned), m_pTurned.get()).CenterPoint(), int(m_nPoints), m_pPoints.get());
        if (m_nPoints >= 2) {
            CPointD &a = m_pPoints[0], &b = m_pPoints[1];
            // A drag past the opposite side leaves the corners crossed. Swapping x and y
            // separately turns (10, 0) and (4, 6) into (4, 0) and (10, 6).
            if (a.x > b.x)
                std::swap(a.x, b.x);
            if (a.y > b.y)
                std::swap(a.y, b.y);
        }
    }
    if (rebuild)
        RecalcGeometry();
}

CPointD *CLbRectParts::GetBoundPolygon(CPointD out[4], double margin)
{
    CRectD box = PointsBox();
    InflateRectD(box, margin, margin);
    BoxCorners(box, out);
    Turn(m_dAngle, box.CenterPoint(), 4, out);
    return out;
}

bool CLbRectParts::IsFineSelect(CLbEventDefine *host)
{
    return (host && host->IsFineSelect(this)) || m_dAngle == 0;
}

int CLbRectParts::GetHandleCount(CLbEventDefine *host)
{
    return IsFineSelect(host) ? 8 : 4;
}

CPointD CLbRectParts::HandleOnFrame(const CPointD c[4], bool onFrame, int index)
{
    auto mid = [](const CPointD &a, const CPointD &b) { return CPointD((a.x + b.x) / 2, (a.y + b.y) / 2); };
    // On the frame, even indexes are the corners c[index / 2] and odd ones the middles of the
    // sides after them; an index out of range gives c[0].
    if (onFrame) {
        switch (index) {
        case 1:
            return mid(c[0], c[1]);
        case 2:
            return c[1];
        case 3:
            return mid(c[1], c[2]);
        case 4:
            return c[2];
        case 5:
            return mid(c[2], c[3]);
        case 6:
            return c[3];
        case 7:
            return mid(c[3], c[0]);
        default:
            return c[0];
        }
    }
    CRectD b = BoxOf(4, c);
    switch (index) {
    case 1:
        return {b.right, b.top};
    case 2:
        return {b.right, b.bottom};
    case 3:
        return {b.left, b.bottom};
    default:
        return {b.left, b.top};
    }
}

CPointD &CLbRectParts::GetHandlePoint(CPointD &out, CLbEventDefine *host, int index)
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    out = HandleOnFrame(c, IsFineSelect(host), index);
    return out;
}

void CLbRectParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    // Factors that are not finite skip the scaling, while the commit below still runs. Box handles
    // take the smaller factor, so 2 and 1.5 both become 1.5.
    if (m_nPoints >= 2 && std::isfinite(sx) && std::isfinite(sy)) {
        EnsureTurned();
        if (!host || IsFineSelect(host)) {
            ScalePoints(centre, m_pTurned.get(), sx, sy);
        } else {
            // Box handles of a turned part keep its proportions.
            double s = std::min(sx, sy);
            Turn(-m_dAngle, centre, int(m_nTurned), m_pTurned.get());
            ScalePoints(centre, m_pTurned.get(), s, s);
            Turn(m_dAngle, centre, int(m_nTurned), m_pTurned.get());
        }
    }
    CommitGeometry(1);
}

bool CLbRectParts::IsNewUnitRect() const
{
    // The second point's y is one less than the first's, an order that CommitGeometry swaps away,
    // so a part stops matching after its first committed edit. AddPoint keeps the order by calling
    // only RecalcGeometry.
    return m_dAngle == 0 && m_nPoints == 2 && m_pPoints[1].x == m_pPoints[0].x + 1 &&
           m_pPoints[1].y == m_pPoints[0].y - 1;
}

void CLbRectParts::DragCorners(CPointD *turned, int handle, double dx, double dy, double &sx, double &sy)
{
    sx = sy = 1;
    if (handle < 0 || handle > 7 || m_nPoints < 2 || !turned)
        return;
    // Corner handles 0, 2, 4 and 6 drag corners 0 to 3, and each side handle borrows the corner
    // before it. The anchor is the opposite corner: handle 4 drags corner 2 and holds corner 0.
    static constexpr int kCorner[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    static constexpr int kAnchor[8] = {2, 2, 3, 3, 0, 0, 1, 1};
    CPointD c[4];
    GetBoundPolygon(c, 0);
    int corner = kCorner[handle];
    CPointD a = c[kAnchor[handle]];
    CPointD cor = c[corner];
    CPointD moved(cor.x + dx, cor.y + dy);
    // The drag is added in page directions first; turning both points back about the anchor then
    // expresses it in the part's own frame.
    Turn(-m_dAngle, a, cor);
    Turn(-m_dAngle, a, moved);

    // Along a side without extent no factor reaches the dragged point: that
    // side is set directly instead, and the content factor stays 1.
    bool scaleX = handle != 1 && handle != 5;
    bool scaleY = handle != 3 && handle != 7;
    bool setX = false, setY = false;
    if (scaleX) {
        // The factor is the new distance from the anchor over the old one. With the anchor at x 0
        // and the corner at 10, a drag by 5 gives 1.5, and one by -15 gives -0.5, which crosses
        // the corners until the commit orders them.
        double den = a.x - cor.x;
        double f = den != 0 ? (a.x - moved.x) / den : 0;
        if (den != 0 && std::isfinite(f))
            sx = f;
        else
            setX = true, scaleX = false;
    }
    if (scaleY) {
        double den = a.y - cor.y;
        double f = den != 0 ? (a.y - moved.y) / den : 0;
        if (den != 0 && std::isfinite(f))
            sy = f;
        else
            setY = true, scaleY = false;
    }

    int n = int(m_nPoints);
    Turn(-m_dAngle, a, n, turned);
    for (int i = 0; i < n; ++i) {
        if (scaleX)
            turned[i].x = a.x + sx * (turned[i].x - a.x);
        if (scaleY)
            turned[i].y = a.y + sy * (turned[i].y - a.y);
    }
    // In the own frame the first turned point is corner 0 and the second
    // corner 2.
    if (setX)
        turned[(corner == 1 || corner == 2) ? 1 : 0].x = moved.x;
    if (setY)
        turned[(corner == 2 || corner == 3) ? 1 : 0].y = moved.y;
    Turn(m_dAngle, a, n, turned);
}

void CLbRectParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    if (m_nPoints >= 2 && std::isfinite(dx) && std::isfinite(dy)) {
        EnsureTurned();
        // The unit rectangle's second point is at (+1, -1) from the first, hence the minus below:
        // from (2, 2), a drag by (8, 6) takes (3, 1) to (10, 8). The handle index plays no part
        // here.
        if (IsNewUnitRect()) {
            // The first drag from the unit rectangle a new part starts as
            // spans the dragged rectangle from the first corner.
            ScalePoints(m_pPoints[0], m_pTurned.get(), dx, -dy);
        } else {
            double sx, sy;
            DragCorners(m_pTurned.get(), index, dx, dy, sx, sy);
        }
    }
    CommitGeometry(1);
}

void CLbRectParts::ComputeHandleDragRect(double &sx, double &sy, double dx, double dy, int handle, CLbRectParts *part)
{
    sx = sy = 1;
    if (!part || part->m_nPoints < 2 || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    part->EnsureTurned();
    int flips = part->m_wFlip & (FLIP_HORIZONTAL | FLIP_VERTICAL);
    // With exactly one flip, handle 0 swaps with 6, 1 with 5 and 2 with 4, while 3 and 7 keep
    // their numbers. The lock is not tested here, so that is up to the caller.
    if ((flips == FLIP_HORIZONTAL || flips == FLIP_VERTICAL) && handle >= 0 && handle <= 6)
        handle = 6 - handle;
    if (flips & FLIP_HORIZONTAL)
        dx = -dx;
    if (flips & FLIP_VERTICAL)
        dy = -dy;
    part->DragCorners(part->m_pTurned.get(), handle, dx, dy, sx, sy);
    // dx and dy were negated above, so subtracting them moves the part by the drag as it was
    // passed in.
    for (uint32_t i = 0; i < part->m_nTurned; ++i) {
        if (flips & FLIP_HORIZONTAL)
            part->m_pTurned[i].x -= dx;
        if (flips & FLIP_VERTICAL)
            part->m_pTurned[i].y -= dy;
    }
    part->CommitGeometry(1);
    sx = std::fabs(sx);
    sy = std::fabs(sy);
}

void CLbRectParts::SetSize(CLbEventDefine *, double width, double height, CPointD pivot)
{
    if (m_bLock)
        return;
    if (m_nPoints >= 2 && std::isfinite(width) && std::isfinite(height)) {
        EnsureTurned();
        Turn(-m_dAngle, pivot, int(m_nTurned), m_pTurned.get());
        // The size runs along the part's own sides from the first corner. Negative values are
        // allowed, as the commit orders the corners.
        m_pTurned[1] = {m_pTurned[0].x + width, m_pTurned[0].y + height};
        Turn(m_dAngle, pivot, int(m_nTurned), m_pTurned.get());
    }
    CommitGeometry(1);
}

void CLbRectParts::Rotate(double degrees, const CPointD *pivot)
{
    if (m_bLock)
        return;
    if (m_nPoints >= 2) {
        EnsureTurned();
        CPointD c = pivot ? *pivot : PointsBox().CenterPoint();
        // Turning back by the old angle and forward by the new one about the same point is a net
        // turn by degrees. m_dAngle has to be updated before the commit, which turns back by it.
        Turn(-m_dAngle, c, int(m_nTurned), m_pTurned.get());
        m_dAngle = NormalizeDegrees(m_dAngle + degrees);
        Turn(m_dAngle, c, int(m_nTurned), m_pTurned.get());
    }
    CommitGeometry(1);
}

void CLbRectParts::SetAngle(double degrees)
{
    if (m_bLock)
        return;
    m_dAngle = NormalizeDegrees(degrees);
    // The cache has to carry the new angle before the commit turns it back by that angle; it is
    // then current and needs no rebuild.
    RecalcGeometry();
    CommitGeometry(0);
}

void CLbRectParts::MakeSquare()
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    CPointD d[4] = {c[0], c[1], c[2], c[3]};
    Turn(-m_dAngle, BoxOf(4, c).CenterPoint(), 4, d);
    CRectD box = BoxOf(4, d);
    double w = box.Width(), h = box.Height();
    double sx = 1, sy = 1;
    // The longer side shrinks to the shorter: 10 by 4 gives sx 0.4 and a 4 by 4 square, with
    // corner 0 held in place.
    if (h > w)
        sy = w / h;
    else if (w > 0)
        sx = h / w;
    if (m_bLock || m_nPoints < 2)
        return;
    // Squared in the part's own turned frame: scaling along the page's axes
    // would shear a turned rectangle into a smaller, wrong one.
    EnsureTurned();
    Turn(-m_dAngle, c[0], int(m_nTurned), m_pTurned.get());
    ScalePoints(c[0], m_pTurned.get(), sx, sy);
    Turn(m_dAngle, c[0], int(m_nTurned), m_pTurned.get());
    CommitGeometry(1);
}

void CLbRectParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    m_wFlip ^= horizontal ? FLIP_HORIZONTAL : FLIP_VERTICAL;
}

bool CLbRectParts::ToggleFlipHorizontal()
{
    m_wFlip ^= FLIP_HORIZONTAL;
    // Mirroring both ways equals a half turn, so together with an angle of 180 they cancel out.
    if (m_dAngle == 180.0 && (m_wFlip & 3) == 3) {
        m_wFlip &= uint16_t(~3u);
        m_dAngle = 0.0;
    }
    return true;
}

bool CLbRectParts::ToggleFlipVertical()
{
    m_wFlip ^= FLIP_VERTICAL;
    if (m_dAngle == 180.0 && (m_wFlip & 3) == 3) {
        m_wFlip &= uint16_t(~3u);
        m_dAngle = 0.0;
    }
    return true;
}

void CLbRectParts::AddPoint(CPointD point)
{
    CPointD pts[2] = {point, {point.x + 1, point.y - 1}};
    ResizePoints(2, pts);
    m_dAngle = 0;
    RecalcGeometry();
}

void CLbRectParts::RotateMirroredContent(double degrees, const CPointD *pivot)
{
    if (m_bLock)
        return;
    if (m_nPoints >= 2 && std::isfinite(degrees)) {
        EnsureTurned();
        const CPointD c = pivot ? *pivot : PointsBox().CenterPoint();
        Turn(-m_dAngle, c, int(m_nTurned), m_pTurned.get());
        const int flips = m_wFlip & (FLIP_HORIZONTAL | FLIP_VERTICAL);
        const bool single = flips == FLIP_HORIZONTAL || flips == FLIP_VERTICAL;
        // From 30 degrees, a turn by 20 gives 10 with a single flip and 50 with none or both.
        m_dAngle = NormalizeDegrees(single ? m_dAngle - degrees : m_dAngle + degrees);
        Turn(m_dAngle, c, int(m_nTurned), m_pTurned.get());
    }
    CommitGeometry(1);
    if (m_dAngle == 180 && (m_wFlip & (FLIP_HORIZONTAL | FLIP_VERTICAL)) == (FLIP_HORIZONTAL | FLIP_VERTICAL)) {
        m_dAngle = 0;
        m_wFlip &= uint16_t(~(FLIP_HORIZONTAL | FLIP_VERTICAL));
        // A half turn about its middle maps a rectangle onto itself, so the points stay and only
        // the cached corners change.
        RecalcGeometry();
    }
}

void CLbRectParts::FitToContentSize(double w, double h, const double *maxSize)
{
    if (maxSize && maxSize[0] > 0 && maxSize[1] > 0 && (w > maxSize[0] || h > maxSize[1])) {
        // The larger ratio decides, so both sides fit: 400 by 100 within 200 by 100 becomes 200 by
        // 50. The minimum of 10 comes afterwards and can change the proportion. Two points must
        // already exist.
        const double rw = w / maxSize[0], rh = h / maxSize[1];
        const double r = rw >= rh ? rw : rh;
        w /= r;
        h /= r;
    }
    m_pPoints[1] = {m_pPoints[0].x + std::max(w, 10.0), m_pPoints[0].y + std::max(h, 10.0)};
    RecalcGeometry();
}

void CLbRectParts::SetRectPoints(CPointD a, CPointD b)
{
    const CPointD pts[2] = {a, b};
    ResizePoints(2, pts);
    RecalcGeometry();
}

CLbParts *CLbRectParts::Clone(int)
{
    return new CLbRectParts(*this);
}
