/*
 * Gives a layout part its default behaviour: an array of points with lock, print and visibility
 * state, bounded by an upright box. The calls that scale, move or turn it take the array through
 * the virtual GetPoints, change it in place and finish with CommitGeometry, which is empty here
 * and lets a derived class bring its own geometry up to date. Picking and repainting grow the
 * bound or outline polygon by a margin taken from the host's handle size and turn it into an
 * integer Region. Loading checks counts and coordinates before the part accepts them, and the list
 * functions keep a part from gaining two owners.
 */
#include "parts/LbParts.h"
#include "foundation/Geometry.h"

#include "parts/HostWindow.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/PartGeometry.h"
#include "platform/DcRegion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

VESK_IMPLEMENT_SERIAL(CLbParts, CObject, CLbParts::kSchema)

namespace {
using geom::kDegToRad;

// Takes both values together so that a bad one refuses the whole change: a finite dx is not
// applied beside a NaN dy.
bool Finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}
} // namespace

namespace {
// Counting starts at 1, so 0 is not handed out. Relaxed order is enough because only the
// uniqueness of the number matters; no other data is published through it.
uint64_t NewIdentity()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

CLbParts::CLbParts() : m_nIdentity(NewIdentity()) {}

// The parent group, the frame state and the render cache are left at their defaults: the copy is
// in no group until someone puts it there, though it already names the same page.
CLbParts::CLbParts(const CLbParts &other)
    : CObject(), m_bLock(other.m_bLock), m_bNotPrint(other.m_bNotPrint), m_wFlags(other.m_wFlags),
      m_pPage(other.m_pPage), m_blockEffect(other.m_blockEffect), m_nIdentity(NewIdentity())
{
    ResizePoints(other.m_nPoints, other.m_pPoints.get());
}

CLbParts::~CLbParts() = default;

void CLbParts::TakeIdentityOf(const CLbParts &original)
{
    m_nIdentity = original.m_nIdentity;
    auto *group = dynamic_cast<CLbGroupParts *>(this);
    auto *from = dynamic_cast<const CLbGroupParts *>(&original);
    if (!group || !from)
        return;
    // Children are paired by position, so the copy's list must still be in the original's order.
    // If one list is longer, its surplus children are passed over and keep the identity they have.
    const auto &children = group->GetChildren();
    const auto &originals = from->GetChildren();
    auto child = children.begin();
    for (auto o = originals.begin(); child != children.end() && o != originals.end(); ++child, ++o)
        (*child)->TakeIdentityOf(**o);
}

void CLbParts::ResizePoints(uint32_t n, const CPointD *from)
{
    // The old array goes before the new one is filled, so from must not point into this part's own
    // points. Clearing the counts first also leaves a consistent empty part if the allocation
    // throws.
    m_pPoints.reset();
    m_nPoints = 0;
    m_nPointCapacity = 0;
    if (n == 0)
        return;
    m_pPoints = std::make_unique<CPointD[]>(n);
    if (from)
        std::copy(from, from + n, m_pPoints.get());
    m_nPoints = n;
    m_nPointCapacity = n;
}

CRectD CLbParts::PointsBox() const
{
    return BoxOf(int(m_nPoints), m_pPoints.get());
}

uint32_t CLbParts::FetchSchema(Archive &ar)
{
    uint32_t schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);
    return schema;
}

// --- archive form ---

void CLbParts::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        // Written as the reader takes them back: a part grown past the
        // workspace (a text frame fitted to huge characters, say) would
        // otherwise make a document that no longer opens.
        auto storable = [](double d) {
            // NaN and infinities are stored as 0, and 20000 as 16000, which the reader still
            // accepts because it refuses only what lies beyond the limit.
            return std::isfinite(d) ? std::clamp(d, -kMaxStoredCoord, kMaxStoredCoord) : 0.0;
        };
        // The order of these writes is the format: the loading half below takes the same fields in
        // the same sequence.
        ar << uint32_t(m_nPoints);
        for (uint32_t i = 0; i < m_nPoints; ++i)
            ar << storable(m_pPoints[i].x) << storable(m_pPoints[i].y);
        ar << int32_t(m_bLock) << int32_t(m_bNotPrint) << uint16_t(m_wFlags);
        StoreBlockEffect(ar, m_blockEffect);
        return;
    }

    uint32_t schema = FetchSchema(ar);
    ResizePoints(0);
    uint32_t count = 0;
    ar >> count;
    // A point is two 8-byte doubles, so a count of 1000 needs 16,000 bytes still to come. Testing
    // this before the allocation keeps a damaged count from claiming memory for points that cannot
    // be there.
    if (count > kMaxStoredPoints || qint64(count) * 16 > ar.remaining())
        throw ArchiveException(ArchiveException::BadCount, "part point count past the data");
    if (count) {
        // The points are read into a local array and handed over only when each has passed; an
        // exception on the way frees it and leaves the part without points.
        auto pts = std::make_unique<CPointD[]>(count);
        for (uint32_t i = 0; i < count; ++i) {
            ar >> pts[i].x >> pts[i].y;
            if (std::fabs(pts[i].x) > kMaxStoredCoord || std::fabs(pts[i].y) > kMaxStoredCoord)
                throw ArchiveException(ArchiveException::BadValue, "part point outside the workspace");
        }
        m_pPoints = std::move(pts);
        m_nPoints = count;
        m_nPointCapacity = count;
    }
    int32_t lock = 0;
    ar >> lock;
    m_bLock = lock;
    // A record below schema 2 has no such word, and m_bNotPrint then keeps its value, 0 in a newly
    // built part.
    if (schema >= 2) {
        int32_t notPrint = 0;
        ar >> notPrint;
        m_bNotPrint = notPrint;
    }
    // Reset first, so that a record below schema 6, which has neither field, loads as visible, not
    // fixed and with the default block effect.
    m_wFlags = 0;
    m_blockEffect = BLOCKEFFECT();
    if (schema >= 6) {
        ar >> m_wFlags;
        LoadBlockEffect(ar, m_blockEffect);
    }
    m_nScratch = 0;
}

// --- editing ---

void CLbParts::RemoveAllPoints()
{
    ResizePoints(0);
}

// Only the lock word stops an edit here and in MoveHandle, Move and Rotate; the fixed flag is not
// consulted. A locked part returns before CommitGeometry, while refused factors still reach it.
void CLbParts::Scale(CLbEventDefine *, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    // A factor computed from a zero-size box is not a scale: leave the part.
    if (Finite(sx, sy))
        ScalePoints(centre, GetPoints(), sx, sy);
    CommitGeometry(1);
}

void CLbParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    CPointD *pts = GetPoints();
    // The sign is tested before the cast, since -1 as uint32_t would be a huge index. An index out
    // of range changes no point.
    if (index >= 0 && uint32_t(index) < m_nPoints && pts && Finite(dx, dy)) {
        pts[index].x += dx;
        pts[index].y += dy;
    }
    CommitGeometry(1);
}

// Answers 0 only for a locked part; an offset refused as not finite still gives 1.
int CLbParts::Move(double dx, double dy)
{
    if (m_bLock)
        return 0;
    CPointD *pts = GetPoints();
    if (pts && Finite(dx, dy)) {
        for (uint32_t i = 0; i < m_nPoints; ++i) {
            pts[i].x += dx;
            pts[i].y += dy;
        }
    }
    CommitGeometry(1);
    return 1;
}

void CLbParts::SetSize(CLbEventDefine *, double, double, CPointD) {}

void CLbParts::Rotate(double degrees, const CPointD *pivot)
{
    if (m_bLock)
        return;
    CPointD *pts = GetPoints();
    // A part of fewer than two points is not turned, even about a given pivot. Without a pivot the
    // centre of the points' box is used, taken before any point moves.
    if (m_nPoints >= 2 && pts) {
        CPointD c = pivot ? *pivot : BoxOf(int(m_nPoints), pts).CenterPoint();
        RotatePoints(NormalizeDegrees(degrees) * kDegToRad, c.x, c.y, int(m_nPoints), pts);
    }
    CommitGeometry(1);
}

void CLbParts::SetAngle(double) {}

// Shrinks the longer side to the shorter one with the left top corner held in place. A box 30 wide
// and 50 high gets sy = 30 / 50 = 0.6, and 50 * 0.6 = 30.
void CLbParts::MakeSquare()
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    CRectD box = BoxOf(4, c);
    double w = box.Width(), h = box.Height();
    double sx = 1, sy = 1;
    // A box without extent stays as it is (its ratio would be 0 / 0).
    if (h > w)
        sy = w / h;
    else if (w > 0)
        sx = h / w;
    Scale(nullptr, sx, sy, CPointD(box.left, box.top));
}

void CLbParts::FitToContent(double *, Dc *) {}
void CLbParts::FitToImageAspect(int, Dc *) {}

// A mirror image is a scale by -1 about the centre of the points' box, so the box stays where it
// is: between 0 and 40, x = 10 becomes 20 - (10 - 20) = 30. The lock test and the commit come from
// Scale.
void CLbParts::Flip(CLbEventDefine *host, int horizontal)
{
    CPointD c = PointsBox().CenterPoint();
    if (horizontal)
        Scale(host, -1, 1, c);
    else
        Scale(host, 1, -1, c);
}

void CLbParts::DragHandleContent(CLbEventDefine *, int, int &, CPointD &, int, int, int, int) {}

void CLbParts::AddPoint(CPointD point)
{
    // The array grows by half its size at a time, so that a line built
    // point by point costs linear time.
    if (m_nPoints == m_nPointCapacity) {
        // From an empty part the capacity runs 8, 12, 18, 27. Growing replaces the array, so a
        // pointer obtained earlier from GetPoints or PointArray is no longer valid after AddPoint.
        const uint32_t capacity = std::max<uint32_t>(8, m_nPoints + m_nPoints / 2);
        auto pts = std::make_unique_for_overwrite<CPointD[]>(capacity);
        if (m_pPoints)
            std::copy(m_pPoints.get(), m_pPoints.get() + m_nPoints, pts.get());
        m_pPoints = std::move(pts);
        m_nPointCapacity = capacity;
    }
    m_pPoints[m_nPoints++] = point;
}

void CLbParts::RemoveLastPoint(int all)
{
    // Dropping one point only lowers the count and keeps the room for the next AddPoint. Removing
    // the last one left goes through RemoveAllPoints, which frees the array.
    if (!all && m_nPoints > 1)
        --m_nPoints;
    else
        RemoveAllPoints();
}

void CLbParts::ToggleClosed() {}

int CLbParts::BeginInPlaceEdit(CLbPage *, CLbEventDefine *)
{
    return 0;
}

void CLbParts::SetEditFocus(CLbEventDefine *) {}

// Clears the page's record of the part being edited in place. A null page is accepted and handed
// back.
CLbPage *CLbParts::EndInPlaceEdit(CLbPage *page)
{
    if (page)
        page->m_pInPlaceEditPart = nullptr;
    return page;
}

void CLbParts::CancelInPlaceEdit(CLbEventDefine *) {}
void CLbParts::RepositionInPlaceEdit(CLbEventDefine *, Dc *) {}

// --- handles and hit testing ---

int CLbParts::GetHandleCount(CLbEventDefine *host)
{
    // A fine-selected part has a handle on each point; otherwise eight stand round its box,
    // numbered from the left top corner along the top, with even numbers on corners and odd ones
    // on side middles.
    return host && host->IsFineSelect(this) ? int(m_nPoints) : 8;
}

CPointD &CLbParts::GetHandlePoint(CPointD &out, CLbEventDefine *host, int index)
{
    if (host && host->IsFineSelect(this)) {
        const CPointD *pts = GetPoints();
        // An index out of range answers the first point, or a default point when there are none.
        // The result is a copy in out, so writing to it does not move the part.
        if (pts && index >= 0 && uint32_t(index) < m_nPoints)
            out = pts[index];
        else
            out = (pts && m_nPoints) ? pts[0] : CPointD();
        return out;
    }
    // The box is taken round the bound polygon, so the eight handles stand on an upright box even
    // where an override answers a slanted polygon.
    CPointD c[4];
    GetBoundPolygon(c, 0);
    CRectD b = BoxOf(4, c);
    double mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
    switch (index) {
    case 1:
        out = {mx, b.top};
        break;
    case 2:
        out = {b.right, b.top};
        break;
    case 3:
        out = {b.right, my};
        break;
    case 4:
        out = {b.right, b.bottom};
        break;
    case 5:
        out = {mx, b.bottom};
        break;
    case 6:
        out = {b.left, b.bottom};
        break;
    case 7:
        out = {b.left, my};
        break;
    default:
        out = {b.left, b.top};
        break;
    }
    return out;
}

bool CLbParts::HitTestHandle(double x, double y, int &index, CLbEventDefine *host, int)
{
    if (m_bLock || !host)
        return false;
    // Counts down, so where handles overlap the highest number wins. On a miss index is left as
    // the caller set it.
    for (int n = GetHandleCount(host) - 1; n >= 0; --n) {
        CRectD r;
        host->GetHandleRect(r, this, n);
        if (PtInRectD(r, x, y)) {
            index = n;
            return true;
        }
    }
    return false;
}

// This version answers true in each case; the callers' fallback to the points' box serves
// overrides that answer false. Without a host there is no margin and no mapping, so toDevice has
// no effect.
bool CLbParts::CreateRegion(Region &region, CLbEventDefine *host, int toDevice)
{
    CPointD c[4];
    if (!host) {
        GetBoundPolygon(c, 0);
    } else {
        CSizeD half;
        host->GetHandleHalfSize(half, this);
        // The margin is in layout units, so it is applied before the mapping to the device. With
        // half.cx = 4 the polygon grows by 6.
        GetBoundPolygon(c, 1.5 * half.cx);
        if (!host->IsFineSelect(this))
            BoxCorners(BoxOf(4, c), c);
        if (toDevice)
            for (CPointD &p : c)
                host->LPtoDPPoint(p);
    }
    IntPoint pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = TruncPoint(c[i]);
    region = Region::FromPolygon(pts, 4, WINDING);
    return true;
}

bool CLbParts::HitTest(double x, double y, CLbEventDefine *host)
{
    Region region;
    // The region is asked for in layout units, and the point is cut to integers as the region's
    // corners were, so both lie on the same grid.
    if (CreateRegion(region, host, 0))
        return region.Contains(TruncCoord(x), TruncCoord(y));
    IntRect box = PointsBox().ToCRect();
    return box.PtInRect({TruncCoord(x), TruncCoord(y)});
}

bool CLbParts::IsInRect(const CRectD &band, CLbEventDefine *host, int whole)
{
    // A band dragged leftward or upward has its corners the other way round.
    const CRectD rect(std::min(band.left, band.right), std::min(band.top, band.bottom), std::max(band.left, band.right),
                      std::max(band.top, band.bottom));
    Region region;
    bool haveRegion = CreateRegion(region, host, 0);
    IntRect r = rect.ToCRect();
    if (whole) {
        if (haveRegion) {
            // A region without area (a part without extent and no pick
            // margin) lies in no band.
            if (region.IsEmpty())
                return false;
            r.NormalizeRect();
            // The part lies wholly inside when cutting its box to the band takes nothing away: a
            // box from 2 to 5 in a band from 0 to 10 stays 2 to 5, but in a band from 0 to 4 it
            // becomes 2 to 4. The box includes the pick margin.
            IntRect box = region.Box();
            IntRect in{std::max(r.left, box.left), std::max(r.top, box.top), std::min(r.right, box.right),
                       std::min(r.bottom, box.bottom)};
            return in == box;
        }
        CRectD box = PointsBox(), out;
        IntersectRectD(out, box, rect);
        return out == box;
    }
    if (haveRegion) {
        // A band without width or height (a click, a straight drag) touches
        // what lies under it: it covers the units it passes through.
        if (r.right == r.left)
            ++r.right;
        if (r.bottom == r.top)
            ++r.bottom;
        return region.IntersectsRect(r);
    }
    CRectD out;
    return IntersectRectD(out, PointsBox(), rect);
}

CPointD &CLbParts::GetOppositeHandle(CPointD &out, CLbEventDefine *host, int index)
{
    int count = GetHandleCount(host);
    // Half the count further on: of eight handles, 6 gives (6 + 4) % 8 = 2. The second addition
    // brings a negative remainder back into range, so -6 gives -2 and then 6.
    int opposite = count > 0 ? ((index + count / 2) % count + count) % count : 0;
    return GetHandlePoint(out, host, opposite);
}

bool CLbParts::HitTestInner(CPointD, int *, CLbEventDefine *)
{
    return false;
}

bool CLbParts::IsInInnerEdit(CLbEventDefine *)
{
    return false;
}

// --- predicates ---

bool CLbParts::IsFreehand()
{
    return false;
}
bool CLbParts::IsLine()
{
    return false;
}
bool CLbParts::CanFlip()
{
    return true;
}
bool CLbParts::IsPointShape()
{
    return false;
}
bool CLbParts::IsRotated()
{
    return false;
}
bool CLbParts::IsPlacingArc(CLbEventDefine *)
{
    return false;
}
bool CLbParts::IsText()
{
    return false;
}
// The number of points plays no part in this answer: a part without points also answers false.
bool CLbParts::IsEmpty()
{
    return false;
}
bool CLbParts::CanFitToContent()
{
    return true;
}
bool CLbParts::SelectsOnCreate()
{
    return true;
}
bool CLbParts::IsRoundRect()
{
    return false;
}
bool CLbParts::CanFineSelect()
{
    return false;
}
bool CLbParts::ScalesFreely()
{
    return true;
}
bool CLbParts::IsTableModeOn()
{
    return false;
}
bool CLbParts::IsOpenPolyline()
{
    return false;
}

void CLbParts::Invalidate(CLbEventDefine *host, int)
{
    if (!host || !host->m_pWindow)
        return;
    Region region;
    // The region is made in device units because the window takes those. The second argument is
    // not consulted; both paths ask for erasing.
    if (CreateRegion(region, host, 1)) {
        host->m_pWindow->InvalidateRegion(region, true);
        return;
    }
    CRectD box = PointsBox();
    host->LPtoDPRect(box);
    IntRect r = box.ToCRect();
    host->m_pWindow->InvalidateRect(&r, true);
}

void CLbParts::InvalidateOutline(CLbEventDefine *host)
{
    if (!host || !host->m_pWindow)
        return;
    CSizeD half;
    host->GetHandleHalfSize(half, this);
    CPointD c[4];
    // Follows the device form of CreateRegion but starts from the outline polygon, so a kind that
    // overrides GetOutlinePolygon gets its wider area repainted. Growing and boxing come before
    // the mapping, as the margin is in layout units.
    GetOutlinePolygon(c, 1.5 * half.cx);
    if (!host->IsFineSelect(this))
        BoxCorners(BoxOf(4, c), c);
    IntPoint pts[4];
    for (int i = 0; i < 4; ++i) {
        host->LPtoDPPoint(c[i]);
        pts[i] = TruncPoint(c[i]);
    }
    host->m_pWindow->InvalidateRegion(Region::FromPolygon(pts, 4, WINDING), true);
}

void CLbParts::InvalidateLayoutBox(CLbEventDefine *host, CRectD box)
{
    if (!host || !host->m_pWindow)
        return;
    host->LPtoDPRect(box);
    IntRect dev = box.ToCRect();
    // Must come before the inflation: were left 30 and right 10 after the mapping, widening by 2
    // would give 28 and 12, a narrower box.
    dev.NormalizeRect();
    dev.InflateRect(2, 2);
    host->m_pWindow->InvalidateRect(&dev, true);
}

std::unique_ptr<CPointD[]> CLbParts::GetSelectionPolygon(CLbEventDefine *host, int &count, int follow)
{
    auto pts = std::make_unique<CPointD[]>(5);
    GetBoundPolygon(pts.get(), 0);
    // A nonzero follow replaces the polygon by its upright box unless the part is fine-selected.
    // The closing point is copied afterwards, since boxing may change the first corner.
    if (follow && !IsFineSelect(host))
        BoxCorners(BoxOf(4, pts.get()), pts.get());
    pts[4] = pts[0];
    count = 5;
    return pts;
}

bool CLbParts::IsFineSelect(CLbEventDefine *host)
{
    return host && host->IsFineSelect(this);
}

double CLbParts::GetAngle()
{
    return 0.0;
}
int CLbParts::GetFlipFlags()
{
    return 0;
}

// The array comes from the caller but the length from m_nPoints, so it must hold at least that
// many points. The centre stays put: with centre 10 and factor 2, x = 15 becomes 10 + 2 * 5 = 20.
void CLbParts::ScalePoints(CPointD centre, CPointD *points, double sx, double sy)
{
    if (!points)
        return;
    for (uint32_t i = 0; i < m_nPoints; ++i) {
        points[i].x = centre.x + sx * (points[i].x - centre.x);
        points[i].y = centre.y + sy * (points[i].y - centre.y);
    }
}

CPointD *CLbParts::GetPoints()
{
    return m_pPoints.get();
}

void CLbParts::RecalcGeometry() {}
void CLbParts::CommitGeometry(int) {}

// Box handles, the pick region, the selection frame, the outline and MakeSquare all start from
// this polygon, so an override changes them together.
CPointD *CLbParts::GetBoundPolygon(CPointD out[4], double margin)
{
    CRectD box = BoxOf(int(m_nPoints), GetPoints());
    InflateRectD(box, margin, margin);
    BoxCorners(box, out);
    return out;
}

int CLbParts::GetOutlinePolygon(CPointD out[4], double margin)
{
    GetBoundPolygon(out, margin);
    return 4;
}

// The caller owns the new part. A derived class has to override this, or its copy would be a plain
// CLbParts without the derived data.
CLbParts *CLbParts::Clone(int)
{
    return new CLbParts(*this);
}

void CLbParts::ResetShapePoints() {}

bool CLbParts::GetProperty(unsigned, void *, int *)
{
    return false;
}
bool CLbParts::SetProperty(unsigned, const void *, int *)
{
    return false;
}
bool CLbParts::HasOutlineShape()
{
    return true;
}
bool CLbParts::IsBlankStyle()
{
    return false;
}

bool CLbParts::IsVisible()
{
    return (m_wFlags & FLAG_HIDDEN) == 0;
}

void CLbParts::SetVisible(int visible)
{
    // The flag records hiding, not showing, so flags of 0 mean a visible part.
    if (visible)
        m_wFlags &= uint16_t(~FLAG_HIDDEN);
    else
        m_wFlags |= FLAG_HIDDEN;
}

// A part that is fixed but has a lock word of 0 answers false with lockOnly set and true without
// it.
bool CLbParts::IsLocked(int lockOnly)
{
    if (lockOnly)
        return m_bLock != 0;
    return m_bLock != 0 || (m_wFlags & FLAG_FIXED) != 0;
}

void CLbParts::SetLocked(int locked)
{
    m_bLock = locked;
}

bool CLbParts::IsFixed()
{
    return (m_wFlags & FLAG_FIXED) != 0;
}

void CLbParts::SetFixed(int fixed)
{
    if (fixed)
        m_wFlags |= FLAG_FIXED;
    else
        m_wFlags &= uint16_t(~FLAG_FIXED);
}

int CLbParts::SetShadow(int, int, int, int, int)
{
    return 0;
}

bool CLbParts::RelayoutProperty(Dc *, unsigned id, const void *data, int *extra)
{
    return SetProperty(id, data, extra);
}

CLbPage *CLbParts::GetOwnerPage()
{
    // Climbs to the outermost group and takes the page from there; the page pointer of a part
    // inside a group is not looked at. The result is null when the outermost part is on no page.
    CLbParts *top = this;
    while (top->m_pParentGroup)
        top = top->m_pParentGroup;
    return top->m_pPage;
}

// --- part lists ---

void WritePartList(Archive &ar, const std::list<CLbParts *> &parts)
{
    ar.WriteCount(uint32_t(parts.size()));
    // The list must hold no null, since ReadPartList refuses such an entry and the whole read
    // fails with it.
    for (const CLbParts *p : parts)
        ar.WriteObject(p);
}

void ReadPartList(Archive &ar, std::list<CLbParts *> &into)
{
    size_t before = 0;
    auto add = [&](CObject *obj) {
        if (!obj)
            throw ArchiveException(ArchiveException::BadClass, "null entry in a part list");
        // A new object is entered in the archive's table while it is read;
        // anything else refers to an object that already has an owner, and
        // taking it would own it twice (even where an archive allows shared
        // objects for other records).
        const auto &loaded = ar.loadedObjects();
        // The search covers only what this entry added. If the table held 5 objects and a group
        // with two children adds 3, the group is found from position 5 on and before becomes 8; a
        // later entry naming it again is not found from 8 on and is refused.
        if (std::find(loaded.begin() + std::ptrdiff_t(std::min(before, loaded.size())), loaded.end(), obj) ==
            loaded.end())
            throw ArchiveException(ArchiveException::BadIndex, "part referenced twice in a part list");
        // The cast relies on the class handed to ReadObjectList below. Entries are appended, so
        // parts already in the list stay.
        into.push_back(static_cast<CLbParts *>(obj));
        before = loaded.size();
    };
    // Taken just before the read, so that objects loaded by earlier records do not count as new.
    before = ar.loadedObjects().size();
    ar.ReadObjectList(add, RUNTIME_CLASS(CLbParts));
}
