// Geometry of text parts: the first frame, resizing by handles (scaling the
// characters or re-flowing the lines), fitting the frame to the text, and the
// polygons of handles, selection, hit testing and the edit window.

#include "textparts/LbTextParts.h"
#include "foundation/Geometry.h"

#include "parts/PartGeometry.h"
#include "textparts/TextEditWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using geom::kDegToRad;

// Zero degrees skips the rotation, so the points of an unturned part keep their exact coordinates.
void Turn(double degrees, const CPointD &c, int n, CPointD *pts)
{
    if (degrees != 0)
        RotatePoints(degrees * kDegToRad, c.x, c.y, n, pts);
}

// Whether a point lies inside a convex quadrilateral (either orientation).
bool InQuad(const CPointD q[4], double x, double y)
{
    // The point is inside when the cross products for the four edges share one sign, whichever way
    // round the corners run. A zero means the point is on that edge's line and casts no vote. For
    // the square (0,0) to (10,10), (5,0) counts as inside, while (15,0) gives -50 on the right
    // edge and +100 on the bottom one and is rejected.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const CPointD &a = q[i], &b = q[(i + 1) % 4];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cross == 0)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    if (sign != 0)
        return true;
    // The point lies on the line of every edge: the quadrilateral has no
    // area (a click's band is a single point, a straight drag's a segment)
    // and holds only the points on it.
    const CRectD box = BoxOf(4, q);
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

bool SegmentsCross(const CPointD &a, const CPointD &b, const CPointD &c, const CPointD &d)
{
    auto cross = [](const CPointD &o, const CPointD &p, const CPointD &q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    // Each segment's ends must lie on different sides of the other's line. Segments on one common
    // line give four zeros and so do not count as crossing; IsInRect tests corners as well.
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

} // namespace

void CLbTextParts::InitFrameFromDrag(const CRectD &rect)
{
    const double b = StyleSizeInUnits(m_insertStyle);
    const double u = m_dUnitsPerInch;
    // With fewer than two points the box starts empty at the corner of rect, which sends it into
    // the click branch below.
    CRectD box = GetPointCount() >= 2 ? PointsBox() : CRectD(rect.left, rect.top, rect.left, rect.top);
    // Only a drag shorter than a tenth of an inch both ways is a click. With 100 units to the
    // inch, 8 by 9 is a click, but 8 by 30 is a drag whose short side is raised to the minimum
    // below.
    if (!(box.Width() >= u / 10 || box.Height() >= u / 10)) {
        // A click: the box of the record, anchored at the click point. A
        // snug frame starts at its smallest instead: it is the user's frame
        // for text still to come, and the sizes below make it.
        const CPointD p = GetPointCount() ? PointArray()[0] : CPointD(box.left, box.top);
        const double w = std::abs(rect.Width()), h = std::abs(rect.Height());
        if (m_bSnug)
            box = {p.x, p.y, p.x, p.y};
        else if (IsVertical())
            box = {p.x - kClickDepth * b, p.y, p.x, p.y + h};
        else
            box = {p.x, p.y, p.x + w, p.y + kClickDepth * b};
    }
    const double minAlong = m_bSnug ? 0.2 * u : u;
    m_dGrowFloor = 0;
    // This test has to come before the minimum sizes are applied, because afterwards the box is no
    // longer empty and a snug click could not be told from a drag.
    if (m_bSnug && box.Width() == 0 && box.Height() == 0) {
        m_dGrowFloor = minAlong;
        m_growRoom = {std::max(std::abs(rect.Width()), minAlong), std::max(std::abs(rect.Height()), minAlong)};
    }
    // Along the lines the frame gets at least minAlong, across them at least one character size.
    // Vertical text holds its right edge and widens leftwards; horizontal text holds its top left
    // corner.
    if (IsVertical()) {
        if (box.Height() < minAlong)
            box.bottom = box.top + minAlong;
        if (box.Width() < b)
            box.left = box.right - b;
    } else {
        if (box.Width() < minAlong)
            box.right = box.left + minAlong;
        if (box.Height() < b)
            box.bottom = box.top + b;
    }
    CPointD pts[2] = {{box.left, box.top}, {box.right, box.bottom}};
    ResizePoints(2, pts);
    RecalcGeometry();
}

void CLbTextParts::CalcHandleScale(double &sx, double &sy, double dx, double dy, int handle)
{
    ComputeHandleDragRect(sx, sy, dx, dy, handle, this);
}

void CLbTextParts::RefitAutoFit()
{
    // A text whose block cannot be unpacked has no lines to fit the frame to.
    const int unpacked = UnpackEditBuffer();
    if (!IsUnpacked())
        return;
    ApplyAutoFit(Metrics());
    GrowFrameToLongestLine();
    if (m_layout.AutoFit() == 2 || m_layout.AutoFit() == 3)
        FitFrameToLines(true);
    if (unpacked == 1)
        PackEditBuffer();
}

void CLbTextParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    // The drag is over, so the edge handle noted by DragHandleContent must not carry over into the
    // next one.
    m_nRememberedHandle = -1;
    double sx = 1, sy = 1;
    CalcHandleScale(sx, sy, dx, dy, index);
    if (sx == 1 && sy == 1)
        return;
    const int unpacked = UnpackEditBuffer();
    // Auto fit overrides the drag flags. Otherwise the uniform flag wins over the reflow flag and
    // applies sx to both directions, no flag scales each direction by its own factor, and the
    // reflow flag alone leaves the characters their size.
    if (m_layout.AutoFit() != 0) {
        RefitAutoFit();
    } else if (m_nDragFlags & TEXT_DRAG_UNIFORM) {
        ScaleText(Metrics(), sx, sx);
    } else if (!(m_nDragFlags & TEXT_DRAG_REFLOW)) {
        ScaleText(Metrics(), sx, sy);
    } else {
        Reflow();
    }
    m_nDragFlags = 0;
    if (unpacked == 1)
        PackEditBuffer();
}

void CLbTextParts::DragHandleContent(CLbEventDefine *host, int keyFlags, int &handle, CPointD &offset, int, int, int,
                                     int)
{
    if (!host || !host->IsFineSelect(this))
        return;
    // MoveHandle reads these flags when the drag ends, so they must follow the keys on each step.
    m_nDragFlags = keyFlags;
    const bool scaling = (keyFlags & TEXT_DRAG_UNIFORM) || !(keyFlags & TEXT_DRAG_REFLOW);
    if (scaling || m_layout.AutoFit() != 0) {
        // An earlier reflow step may have swapped the edge handle for a corner. Once the keys
        // change to scaling, the original edge handle is given back.
        if (m_nRememberedHandle >= 0)
            handle = m_nRememberedHandle;
        return;
    }
    // In a reflow drag the text decides the frame's extent across the lines, so handles 1 and 5 of
    // horizontal text, and 3 and 7 of vertical text, stay put.
    const bool frozen = IsVertical() ? (handle == 3 || handle == 7) : (handle == 1 || handle == 5);
    if (frozen) {
        offset = {0, 0};
        return;
    }
    if (GetPointCount() < 2)
        return;
    // A preview on a copy of the frame: the real change comes when the drag
    // ends.
    m_dragPoints[0] = PointArray()[0];
    m_dragPoints[1] = PointArray()[1];
    const int unpacked = UnpackEditBuffer();
    double sx = 1, sy = 1;
    CalcHandleScale(sx, sy, offset.x, offset.y, handle);
    ReflowDuringResize(handle, offset);
    // The reflow may have shifted the offset in both x and y, so an edge handle is exchanged for a
    // corner that can follow both: in horizontal text 3 becomes 4 and 7 becomes 6. The edge is
    // remembered for a later change of keys.
    const int edge = handle;
    if (IsVertical()) {
        if (handle == 5)
            handle = 6;
        else if (handle == 1)
            handle = 0;
    } else {
        if (handle == 3)
            handle = 4;
        else if (handle == 7)
            handle = 6;
    }
    if (handle != edge)
        m_nRememberedHandle = edge;
    // The preview's line breaks are dropped, not packed, and the saved corner points go back into
    // the part. Packing here would make each mouse step permanent.
    if (unpacked == 1)
        DiscardEditBuffer();
    ResizePoints(2, m_dragPoints);
    RecalcGeometry();
}

void CLbTextParts::ReflowDuringResize(int handle, CPointD &offset)
{
    // The frame is measured before and after the lines are broken again, and the corner's shift is
    // added to the offset. If new lines push corner 2 from y 40 to y 60, a drag on handle 4 gains
    // 20 in y.
    CPointD before[4];
    GetBoundPolygon(before, 0);
    EnsureFrameFitsFont();
    BreakLines(0);
    FitFrameToLines(true);
    CPointD after[4];
    GetBoundPolygon(after, 0);
    // Corner used for each of the eight handles: an even handle is itself a corner, and an odd one
    // borrows the corner of the even handle before it.
    static constexpr int kCorner[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    const int c = kCorner[std::clamp(handle, 0, 7)];
    offset.x += after[c].x - before[c].x;
    offset.y += after[c].y - before[c].y;
}

void CLbTextParts::ResizeCornerAndReflow(double dx, double dy)
{
    double sx = 1, sy = 1;
    // This path always drags handle 4 and re-flows, whatever the drag flags or the auto fit mode
    // say.
    CalcHandleScale(sx, sy, dx, dy, 4);
    if (sx == 1 && sy == 1)
        return;
    const int unpacked = UnpackEditBuffer();
    EnsureFrameFitsFont();
    BreakLines(0);
    FitFrameToLines(true);
    if (unpacked == 1)
        PackEditBuffer();
}

void CLbTextParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock || GetPointCount() < 2 || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    // Nearly equal factors are made equal so that rounding does not distort the characters: 1.500
    // and 1.495 differ by 0.005 and take the uniform path below.
    if (std::abs(std::abs(sx) - std::abs(sy)) < 0.01)
        sy = sx;
    EnsureTurned();
    if (!host || host->IsFineSelect(this)) {
        ScalePoints(centre, m_pTurned.get(), sx, sy);
    } else {
        // Without fine selection the part keeps its proportions by using the smaller factor both
        // ways, so 2 and 1.5 become 1.5 and 1.5. The points are turned upright, scaled and turned
        // back about the same centre.
        const double s = std::min(sx, sy);
        Turn(-m_dAngle, centre, int(m_nTurned), m_pTurned.get());
        ScalePoints(centre, m_pTurned.get(), s, s);
        Turn(m_dAngle, centre, int(m_nTurned), m_pTurned.get());
        sx = sy = s;
    }
    // The scaled points are committed before the text is touched, since auto fit works on the
    // part's current frame.
    CommitGeometry(1);
    const int unpacked = UnpackEditBuffer();
    // The characters take absolute factors, so a mirroring, negative factor cannot produce
    // negative sizes.
    if (m_layout.AutoFit() != 0) {
        RefitAutoFit();
    } else if (std::abs(sx) == std::abs(sy)) {
        ScaleTextUniform(Metrics(), std::abs(sx));
    } else {
        ScaleTextNonUniform(Metrics(), std::abs(sx), std::abs(sy));
    }
    if (unpacked == 1)
        PackEditBuffer();
}

void CLbTextParts::MakeSquare()
{
    if (m_bLock || m_layout.Align() == 3 || GetPointCount() < 2)
        return;
    const int unpacked = UnpackEditBuffer();
    if (!IsUnpacked())
        return;
    const CRectD old = GetTextFrame();
    LayoutCharsAndFitFrame();
    FitFrameToLines(true);
    CRectD f = GetTextFrame();
    const double w = f.Width(), h = f.Height();
    // The fitted frame is anchored where the alignment holds the text. If a frame of 100 by 40 at
    // the origin shrinks to 60 by 20, mode 1 gives (20,10) to (80,30), mode 2 gives (40,20) to
    // (100,40), and the others keep the top left corner.
    switch (m_layout.Align()) {
    case 1: {
        const CPointD c = old.CenterPoint();
        f = {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
        break;
    }
    case 2: f = {old.right - w, old.bottom - h, old.right, old.bottom}; break;
    default: f = {old.left, old.top, old.left + w, old.top + h}; break;
    }
    SetTextFrame(f);
    BreakLines(0);
    FitFrameToLines(true);
    if (unpacked == 1)
        PackEditBuffer();
    // The part turns about its frame's centre, so a moved centre would shift turned text. Mode 1
    // keeps the centre and needs no correction. At 180 degrees, a centre going from (50,20) to
    // (30,10) must land on (70,30), so the part moves by (40,20).
    if (m_dAngle != 0 && m_layout.Align() != 1) {
        // The text stays where it was on the label.
        const CPointD oldCentre = old.CenterPoint();
        const CPointD newCentre = GetTextFrame().CenterPoint();
        CPointD turned = newCentre;
        RotatePoint(m_dAngle * kDegToRad, oldCentre.x, oldCentre.y, turned);
        Move(turned.x - newCentre.x, turned.y - newCentre.y);
    }
}

CPointD &CLbTextParts::GetHandlePoint(CPointD &out, CLbEventDefine *host, int index)
{
    CPointD c[4];
    GetBoundPolygon(c, m_dMarginX);
    out = HandleOnFrame(c, IsFineSelect(host), index);
    return out;
}

std::unique_ptr<CPointD[]> CLbTextParts::GetSelectionPolygon(CLbEventDefine *host, int &count, int follow)
{
    CPointD c[4];
    GetBoundPolygon(c, m_dMarginX);
    // With follow set and no fine selection, the turned frame is replaced by its upright bounding
    // box.
    if (follow && !(host && host->IsFineSelect(this)))
        BoxCorners(BoxOf(4, c), c);
    auto out = std::make_unique<CPointD[]>(5);
    std::copy(c, c + 4, out.get());
    // The first corner is repeated to close the polygon, hence five points for four corners.
    out[4] = c[0];
    count = 5;
    return out;
}

int CLbTextParts::GetOutlinePolygon(CPointD out[4], double margin)
{
    CRectD box = PointsBox();
    const int unpacked = UnpackEditBuffer();
    if (const TEXTBUFF *b = Buff(); b && b->nStyles > 0) {
        double m = 0;
        for (int i = 0; i < b->nStyles; ++i)
            m = std::max<double>(m, b->styles[size_t(i)].Size());
        // The largest size in layout units, in the size unit of the first style.
        TEXTSTYLE probe = b->styles[0];
        // The size field has 16 bits, so the maximum is capped before the cast to keep it from
        // wrapping.
        probe.SetSize(uint16_t(std::min(m, 65535.0)));
        const double big = StyleSizeInUnits(probe);
        // The extremes start at zero, so slant and shadow can only widen the box. An italic style
        // without its own angle counts as 14 degrees, which adds about 25 units at a size of 100.
        double slantPos = 0, slantNeg = 0, shadow[4] = {0, 0, 0, 0}; // +x, -x, +y, -y
        for (int i = 0; i < b->nStyles; ++i) {
            const TEXTSTYLE &s = b->styles[size_t(i)];
            if ((s.DecoJpn() & 2) || (s.DecoEng() & 2)) {
                const double a =
                    s.get<int32_t>(ts::ItalicStyle) != 0 ? BoundedItalicAngle(s.get<double>(ts::ItalicAngle)) : 14.0;
                slantPos = std::max(slantPos, a);
                slantNeg = std::min(slantNeg, a);
            }
            if (s.get<uint16_t>(ts::Shadow) != 0) {
                // Shadow offsets count double, as a percentage of the largest size: an offset of 5
                // at size 100 extends the box by 10 units.
                const double sx = 2.0 * s.get<int16_t>(ts::ShadHorzOffset);
                const double sy = 2.0 * s.get<int16_t>(ts::ShadVertOffset);
                shadow[0] = std::max(shadow[0], sx);
                shadow[1] = std::min(shadow[1], sx);
                shadow[2] = std::max(shadow[2], sy);
                shadow[3] = std::min(shadow[3], sy);
            }
        }
        // The tangent grows without bound towards 90 degrees, so the angle is held within 89.
        auto slant = [&](double a) { return std::tan(std::clamp(a, -89.0, 89.0) * kDegToRad) * big; };
        if (IsVertical()) {
            // Vertical characters lean along the column: grow both ends.
            box.bottom += slant(slantPos);
            box.top += slant(slantNeg);
        } else {
            box.right += slant(slantPos);
            box.left += slant(slantNeg);
        }
        box.right += shadow[0] * big / 100;
        box.left += shadow[1] * big / 100;
        box.bottom += shadow[2] * big / 100;
        box.top += shadow[3] * big / 100;
    }
    if (unpacked == 1)
        PackEditBuffer();
    InflateRectD(box, margin, margin);
    BoxCorners(box, out);
    double angle = m_dAngle;
    if (m_wFlip & FLIP_HORIZONTAL)
        angle = 180.0 - angle;
    if (m_wFlip & FLIP_VERTICAL)
        angle = 360.0 - angle;
    if (m_wFlip & (FLIP_HORIZONTAL | FLIP_VERTICAL)) {
        // Mirrored parts mirror their extents about the centre too.
        const CPointD c = box.CenterPoint();
        for (int i = 0; i < 4; ++i) {
            if (m_wFlip & FLIP_HORIZONTAL)
                out[i].x = 2 * c.x - out[i].x;
            if (m_wFlip & FLIP_VERTICAL)
                out[i].y = 2 * c.y - out[i].y;
        }
        angle = m_dAngle;
    }
    Turn(angle, box.CenterPoint(), 4, out);
    return 4;
}

void CLbTextParts::CreateFrameRegion(CLbEventDefine *host, CPointD out[4])
{
    if (host) {
        CSizeD half;
        host->GetHandleHalfSize(half, this);
        // The region reaches past the frame by one and a half half-handles plus the margin, so
        // clicks on handles at the border still hit. A half size of 4 and a margin of 2 give 8.
        GetBoundPolygon(out, 1.5 * half.cx + m_dMarginX);
        if (!host->IsFineSelect(this))
            BoxCorners(BoxOf(4, out), out);
    } else {
        GetBoundPolygon(out, m_dMarginX);
    }
}

bool CLbTextParts::HitTest(double x, double y, CLbEventDefine *host)
{
    CPointD q[4];
    CreateFrameRegion(host, q);
    return InQuad(q, x, y);
}

bool CLbTextParts::IsInRect(const CRectD &rect, CLbEventDefine *host, int whole)
{
    CPointD q[4];
    CreateFrameRegion(host, q);
    CRectD r = rect;
    // The band may be dragged in any direction, so its sides are put in order before comparing.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    const CRectD box = BoxOf(4, q);
    if (whole)
        return box.left >= r.left && box.right <= r.right && box.top >= r.top && box.bottom <= r.bottom;
    // Touching: a corner of either inside the other, or crossing edges.
    CPointD rc[4];
    BoxCorners(r, rc);
    for (int i = 0; i < 4; ++i) {
        if (InQuad(rc, q[i].x, q[i].y) || InQuad(q, rc[i].x, rc[i].y))
            return true;
        // Corner tests miss two shapes that overlap like a plus sign: a wide band from y 40 to 60
        // over a tall part from y 0 to 100 has no corner inside the other, yet their edges cross.
        for (int j = 0; j < 4; ++j)
            if (SegmentsCross(q[i], q[(i + 1) % 4], rc[j], rc[(j + 1) % 4]))
                return true;
    }
    return false;
}

IntRect CLbTextParts::GetEditRect(CLbEventDefine *host)
{
    CRectD r = GetTextFrame();
    if (host)
        host->LPtoDPRect(r);
    // The conversion to device coordinates may reverse an axis, so the sides are ordered again.
    // The part's angle is not applied, so the rectangle is upright.
    IntRect out{TruncCoord(std::min(r.left, r.right)), TruncCoord(std::min(r.top, r.bottom)),
                TruncCoord(std::max(r.left, r.right)), TruncCoord(std::max(r.top, r.bottom))};
    return out;
}

void CLbTextParts::GetInflatedCorners(CPointD out[4], double margin)
{
    CRectD box = PointsBox();
    // The margin is added before turning, which keeps it the same width on all sides of the turned
    // frame.
    InflateRectD(box, margin, margin);
    BoxCorners(box, out);
    Turn(m_dAngle, box.CenterPoint(), 4, out);
}
