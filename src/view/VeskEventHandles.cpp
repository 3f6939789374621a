// Selection handles and cursors of the design view. Two handle styles: the
// framed style fills each handle and draws a frame line along the part
// (solid for the primary selection, dotted for the others); the classic
// style inverts the handles, so that drawing them twice removes them.
#include "view/VeskEvent.h"

#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/LbPolyParts.h"
#include "parts/LbRectParts.h"
#include "textparts/LbTextParts.h"
#include "platform/Dc.h"
#include "platform/DcRegion.h"
#include "view/LbSelectTool.h"
#include "view/LbToolSet.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QCursor>
#include <QIcon>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Locked parts get this colour in both styles. In the classic style it is inverted into the
// picture, so it flips just the top bit of each channel: 200 becomes 72, and a second pass gives
// 200 again.
constexpr COLORREF kGrey = RGB(128, 128, 128);

int RoundHalf(double v)
{
    return RoundToInt(v);
}

// Indices of the handles with a special job. -1 means the part has none; loop indices start at 0,
// so comparing against it needs no extra check.
struct HandleRole {
    int rotation = -1;
    int radius = -1;
};

bool IsCurvePart(CLbParts *part)
{
    return dynamic_cast<CLbPolyParts *>(part) || dynamic_cast<CLbBezierParts *>(part);
}

// Tells which handle rotates and which sets the corner radius. Outside point editing the handle
// count alone decides: 9 handles give 2 and 8, 5 give 1 and 4. In point editing the part's type
// counts as well, so a part with 4 handles that is no curve rotates by handle 2 instead of 1.
HandleRole RolesOf(CLbParts *part, int n, bool pointEdit)
{
    HandleRole role;
    if (pointEdit) {
        // Curve parts get no rotation handle while their points are edited. The count test keeps
        // the role from naming a handle the part does not have.
        if (!IsCurvePart(part) && n > 2)
            role.rotation = 2;
        if (dynamic_cast<CLbRectParts *>(part) && n > 8)
            role.radius = 8;
        return role;
    }
    role.rotation = CVeskEvent::RotationHandle(n);
    role.radius = CVeskEvent::RadiusHandle(n);
    return role;
}

// A device rectangle around a handle, odd in width and height so that it is
// symmetric about its centre pixel.
IntRect OddRect(IntRect r)
{
    // Edges must be in order first, or adding to the right or bottom could shrink the rectangle. A
    // width of 6 then becomes 7, and an empty rectangle becomes one pixel.
    r.NormalizeRect();
    if (r.Width() % 2 == 0)
        ++r.right;
    if (r.Height() % 2 == 0)
        ++r.bottom;
    return r;
}

// Draws in device pixels on a context that has the view's mapping.
class DeviceUnits
{
public:
    // The state is saved before the mapping changes. Anything drawn in layout coordinates has to
    // wait until this object is gone.
    explicit DeviceUnits(Dc &dc) : m_dc(dc), m_saved(dc.SaveDC())
    {
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
    }
    // Restoring also takes back the pens, brushes and raster operation selected during the
    // object's life, so the drawing code need not undo them itself.
    ~DeviceUnits() { m_dc.RestoreDC(m_saved); }

private:
    Dc &m_dc;
    int m_saved;
};

} // namespace

int CVeskEvent::RotationHandle(int n)
{
    return n == 8 || n == 9 ? 2 : n == 4 || n == 5 ? 1 : -1;
}

int CVeskEvent::RadiusHandle(int n)
{
    // The radius handle is the last one, added after the 8 or 4 ordinary handles; this is why 8
    // and 9 handles, or 4 and 5, share a rotation handle.
    return n == 9 ? 8 : n == 5 ? 4 : -1;
}

// Opposite handles share a shape: with 8 or 9 handles, i and i + 4; with 4 or 5, i and i + 2. The
// extra radius handle and counts outside these layouts end at the cross.
int CVeskEvent::HandleCursorShape(int n, int i)
{
    if (n == 8 || n == 9) {
        switch (i) {
        case 0:
        case 4:
            return Qt::SizeFDiagCursor;
        case 1:
        case 5:
            return Qt::SizeVerCursor;
        case 2:
        case 6:
            return Qt::SizeBDiagCursor;
        case 3:
        case 7:
            return Qt::SizeHorCursor;
        default:
            break;
        }
    } else if (n == 4 || n == 5) {
        switch (i) {
        case 0:
        case 2:
            return Qt::SizeFDiagCursor;
        case 1:
        case 3:
            return Qt::SizeBDiagCursor;
        default:
            break;
        }
    }
    return Qt::CrossCursor;
}

QCursor CVeskEvent::ProgramCursor(int id)
{
    // Shared by all views and kept until the program ends. A cursor that failed to load is stored
    // too, as the cross, so it is not tried again.
    static std::map<int, QCursor> cache;
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    const QIcon icon(QStringLiteral(":/cursors/%1.svg").arg(id));
    const QPixmap pm = icon.pixmap(32, 32);
    // The hot spot is the centre of the 32 pixel image, except for 327 and 328, which have it at
    // 14, 14.
    QCursor c = pm.isNull() ? QCursor(Qt::CrossCursor)
                            : QCursor(pm, id == 327 || id == 328 ? 14 : 16, id == 327 || id == 328 ? 14 : 16);
    cache.emplace(id, c);
    return c;
}

void CVeskEvent::SetCursor(const QCursor &cursor)
{
    if (m_pView)
        m_pView->setCursor(cursor);
}

// Draws or removes the handles in the style now set. Without a context it borrows the window's
// client context for this one call. The erase flag reaches the framed style only; in the classic
// style each call toggles, so the caller must keep draws and removals paired.
void CVeskEvent::DrawHandles(Dc *dc, CLbParts *part, int, int erase)
{
    if (!m_pView || !part)
        return;
    std::unique_ptr<Dc> own;
    if (!dc) {
        own = m_pWindow->GetClientDC();
        dc = own.get();
        if (!dc)
            return;
    }
    if (ViewServices::Get().HandleFrameView())
        DrawHandlesFramed(dc, part, erase);
    else
        DrawHandlesClassic(dc, part);
}

// Asks for a repaint of everything the handles and frame may cover, without touching the part's
// frame state. It works from the part's present geometry, so the old place of a part about to move
// must be invalidated before the move.
void CVeskEvent::InvalidateHandles(CLbParts *part)
{
    if (!m_pView || !part || !m_pWindow)
        return;
    // The drawn squares are rounded outward and a corner handle's ring
    // grows by a pixel: a margin covers both.
    auto invalidate = [this](CRectD r) {
        // The conversion works in place, hence the rectangle taken by value. The mapping may swap
        // edges, so the smaller and larger are picked afterwards: device edges 10.4 and 15.2 give
        // 7 and 20.
        LPtoDPRect(r);
        const IntRect ir{int(std::floor(std::min(r.left, r.right))) - 3, int(std::floor(std::min(r.top, r.bottom))) - 3,
                         int(std::ceil(std::max(r.left, r.right))) + 4, int(std::ceil(std::max(r.top, r.bottom))) + 4};
        m_pWindow->InvalidateRect(&ir, true);
    };
    // The selection frame around the part.
    int count = 0;
    const std::unique_ptr<CPointD[]> frame = part->GetSelectionPolygon(this, count, 1);
    if (frame && count > 0) {
        // Seeded with the first point rather than zeros, so that the box does not stretch to the
        // origin.
        CRectD box(frame[0].x, frame[0].y, frame[0].x, frame[0].y);
        for (int i = 1; i < count; ++i) {
            box.left = std::min(box.left, frame[i].x);
            box.right = std::max(box.right, frame[i].x);
            box.top = std::min(box.top, frame[i].y);
            box.bottom = std::max(box.bottom, frame[i].y);
        }
        invalidate(box);
    }
    const int n = part->GetHandleCount(this);
    for (int i = 0; i < n; ++i) {
        CRectD r;
        invalidate(GetHandleRect(r, part, i));
    }
}

// Draws when the part is selected and no erase is asked for; any other call removes what was drawn
// before. A call for a part just deselected therefore erases, even with the flag at 0. The part's
// frame state remembers the result: 0 nothing, 1 dotted, 2 solid.
void CVeskEvent::DrawHandlesFramed(Dc *dc, CLbParts *part, int erase)
{
    CLbPage *page = part->GetPage();
    const bool selected = page && page->IsSelected(part);
    // The front of the selection list is the primary part.
    const bool primary = selected && !page->GetSelection().empty() && page->GetSelection().front() == part;
    const int n = part->GetHandleCount(this);
    const HandleRole role = RolesOf(part, n, m_pView->PointEditMode != 0);
    const bool locked = part->IsLocked(0);
    const bool shift = m_pView->ShiftHeld != 0;

    // Computed once for both paths, so that erasing covers the same squares as drawing.
    std::vector<IntRect> rects;
    rects.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        CRectD r;
        GetHandleRect(r, part, i);
        LPtoDPRect(r);
        IntRect ir{RoundHalf(r.left), RoundHalf(r.top), RoundHalf(r.right), RoundHalf(r.bottom)};
        ir = OddRect(ir);
        // Growing by one pixel on each side, after the rounding to odd sizes, keeps the ring
        // symmetric: 7 wide becomes 9.
        if (i == role.radius)
            ir.InflateRect(1, 1);
        rects.push_back(ir);
    }

    if (selected && !erase) {
        // The lock wins over the group colour, so a locked group shows grey.
        COLORREF colour = locked ? kGrey : dynamic_cast<CLbGroupParts *>(part) ? RGB(0, 255, 255) : RGB(0, 0, 0);
        {
            // This block ends before the frame line is drawn: the squares are in device pixels,
            // but the polygon's points are still in layout coordinates and need the view's mapping
            // back.
            DeviceUnits device(*dc);
            dc->SetROP2(R2_COPYPEN);
            for (int i = 0; i < n; ++i) {
                const IntRect &r = rects[size_t(i)];
                if (i == role.radius) {
                    if (shift || (locked && dynamic_cast<CLbFigParts *>(part)))
                        continue;
                    dc->SelectPen(Pen::Create(PS_SOLID, 0, RGB(255, 255, 255)));
                    dc->SelectBrush(Brush::Solid(RGB(0, 255, 0)));
                    dc->Ellipse(r.left, r.top, r.right, r.bottom);
                    continue;
                }
                COLORREF c = colour;
                // With Shift held the rotation handle looks like an ordinary one, matching the
                // cursors, which then show its plain shape or a cross.
                if (i == role.rotation && !locked)
                    c = shift ? RGB(0, 0, 0) : RGB(255, 0, 0);
                dc->FillRect(r, Brush::Solid(c));
                dc->FrameRect(r, Brush::Solid(RGB(255, 255, 255)));
            }
        }
        int count = 0;
        auto poly = part->GetSelectionPolygon(this, count, 0);
        if (poly && count > 1) {
            const int saved = dc->SaveDC();
            dc->SelectPen(Pen::Create(primary ? PS_SOLID : PS_DOT, 0, RGB(0, 0, 0)));
            dc->SetBkMode(TRANSPARENT);
            std::vector<IntPoint> pts;
            pts.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                pts.push_back({RoundHalf(poly[size_t(i)].x), RoundHalf(poly[size_t(i)].y)});
            // A polyline joins consecutive points and does not close itself; the erase loop below
            // walks the same segments.
            dc->Polyline(pts.data(), int(pts.size()));
            dc->RestoreDC(saved);
        }
        part->SetFrameDrawnState(primary ? 2 : 1);
        return;
    }
    // Nothing of this part is on screen, so no repaint is needed.
    if (part->GetFrameDrawnState() == 0)
        return;
    // What the handles and the frame line covered is drawn again.
    Region region;
    for (IntRect r : rects) {
        r.InflateRect(5, 5);
        region.Combine(region, Region::FromRect(r), RGN_OR);
    }
    int count = 0;
    auto poly = part->GetSelectionPolygon(this, count, 0);
    // Each segment becomes a band reaching 5 pixels to either side. From (0, 0) to (100, 0) the
    // normal is (0, 5), and the corners are (0, 5), (100, 5), (100, -5) and (0, -5). The length
    // test avoids a division by zero when two points coincide.
    for (int i = 0; poly && i + 1 < count; ++i) {
        CPointD a = poly[size_t(i)], b = poly[size_t(i) + 1];
        LPtoDPPoint(a);
        LPtoDPPoint(b);
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        const double nx = len > 0 ? -dy / len * 5 : 5, ny = len > 0 ? dx / len * 5 : 5;
        const IntPoint quad[4] = {{RoundHalf(a.x + nx), RoundHalf(a.y + ny)},
                                  {RoundHalf(b.x + nx), RoundHalf(b.y + ny)},
                                  {RoundHalf(b.x - nx), RoundHalf(b.y - ny)},
                                  {RoundHalf(a.x - nx), RoundHalf(a.y - ny)}};
        region.Combine(region, Region::FromPolygon(quad, 4, WINDING), RGN_OR);
    }
    // Erasing paints nothing itself; the window's next repaint restores the area.
    if (m_pWindow)
        m_pWindow->InvalidateRegion(region, true);
    part->SetFrameDrawnState(0);
}

// Keeps no record of what is drawn. The second call removes the first only if place, colour and
// handle roles are unchanged, so handles must be taken off before the part moves, is locked or
// unlocked, or point editing is switched.
void CVeskEvent::DrawHandlesClassic(Dc *dc, CLbParts *part)
{
    const int n = part->GetHandleCount(this);
    const bool pointEdit = m_pView->PointEditMode != 0;
    const HandleRole role = RolesOf(part, n, pointEdit);
    const bool locked = part->IsLocked(0);
    const COLORREF colour = locked ? kGrey : dynamic_cast<CLbGroupParts *>(part) ? RGB(255, 255, 0) : RGB(255, 255, 255);
    auto *fig = dynamic_cast<CLbFigParts *>(part);
    const int radius = fig && !locked && fig->IsRoundRect() ? (pointEdit ? 8 : 4) : -1;
    DeviceUnits device(*dc);
    for (int i = 0; i < n; ++i) {
        CRectD r;
        GetHandleRect(r, part, i);
        LPtoDPRect(r);
        IntRect ir = OddRect({RoundHalf(r.left), RoundHalf(r.top), RoundHalf(r.right), RoundHalf(r.bottom)});
        if (i == radius) {
            ir.InflateRect(1, 1);
            const int saved = dc->SaveDC();
            // The brush fill follows the raster operation too, so a second ellipse cancels the
            // first. Magenta inverted on white shows as green, as in the framed style.
            dc->SetROP2(R2_XORPEN);
            dc->SelectPen(Pen::Null());
            dc->SelectBrush(Brush::Solid(RGB(255, 0, 255)));
            dc->Ellipse(ir.left, ir.top, ir.right, ir.bottom);
            dc->RestoreDC(saved);
            continue;
        }
        // Inverted on white, cyan shows as red, and the plain white brush as black.
        const COLORREF c = i == role.rotation && !locked ? RGB(0, 255, 255) : colour;
        const Brush old = dc->SelectBrush(Brush::Solid(c));
        dc->PatBlt(ir.left, ir.top, ir.Width(), ir.Height(), PATINVERT);
        dc->SelectBrush(old);
    }
}

// Brings the frame lines back in step after the order of the selection changed: a dotted part now
// in front, or a solid one no longer there, is erased and drawn anew. The classic style must stay
// out, since its two calls would just cancel each other.
void CVeskEvent::RefreshHandleFrames(CLbPage *page)
{
    if (!m_pView || !page || !ViewServices::Get().HandleFrameView())
        return;
    const auto &sel = page->GetSelection();
    for (CLbParts *part : sel) {
        const bool primary = part == sel.front();
        const int state = part->GetFrameDrawnState();
        if ((state == 1 && primary) || (state == 2 && !primary)) {
            // Erase first: it invalidates the old line and resets the state, then the second call
            // draws the new style and records it.
            DrawHandles(nullptr, part, 0, 1);
            DrawHandles(nullptr, part, 0, 0);
        }
    }
    std::vector<CLbParts *> solid;
    for (CLbParts *part : sel)
        if (part->GetFrameDrawnState() == 2)
            solid.push_back(part);
    // More than one part still marked solid cannot be right, as there is one primary, so all of
    // them are redrawn.
    if (solid.size() >= 2)
        for (CLbParts *part : solid) {
            DrawHandles(nullptr, part, 0, 1);
            DrawHandles(nullptr, part, 0, 0);
        }
}

// --- cursors ---

void CVeskEvent::SetToolCursor(CLbToolContext *context, CLbPage *, int keyFlags, double, double)
{
    if (!m_pView || !context)
        return;
    // The contexts that reach the view's host are the view's own tools.
    const auto *tool = static_cast<const CLbTool *>(context);
    CLbParts *part = tool->m_pPart;
    // Branches that set nothing leave the present cursor standing.
    switch (tool->toolKind) {
    case 0:
        if (!part) {
            if (tool->m_nState == CLbSelectTool::Idle || tool->m_nState == CLbSelectTool::Band)
                SetCursor(QCursor(Qt::ArrowCursor));
        } else if (tool->m_nState == CLbSelectTool::Handle) {
            SetCursor(HandleDragCursor(part, tool->m_nHandle, (keyFlags & mk::Shift) != 0));
        } else if (tool->m_nState == CLbSelectTool::Moving) {
            // Copying a dragged selection is always allowed here.
            SetCursor(ProgramCursor((keyFlags & mk::Control) ? 335 : 334));
        }
        break;
    case 1:
        if (part)
            SetCursor(dynamic_cast<CLbTextParts *>(part) ? QCursor(Qt::IBeamCursor) : ProgramCursor(321));
        break;
    case 2:
        if (part) {
            const bool placing = tool->m_pToolSet && tool->m_pToolSet->m_bPlacing;
            SetCursor(placing ? QCursor(Qt::SizeAllCursor) : ProgramCursor(321));
        } else if (m_pView->ClickMode == 1) {
            SetCursor(ProgramCursor(327));
        } else if (m_pView->ClickMode == 2) {
            SetCursor(ProgramCursor(328));
        } else if (m_pView->ClickMode >= 3 && m_pView->ClickMode <= 5) {
            SetCursor(QCursor(Qt::CrossCursor));
        }
        break;
    case 3:
        if (part)
            SetCursor(ProgramCursor(323));
        break;
    case 4:
        SetCursor(ProgramCursor(m_pView->HasCapture() ? 330 : 331));
        break;
    default:
        break;
    }
}

// The cursor while a handle is dragged. Needs a view and a part, which SetToolCursor has checked.
// Directional arrows are for rectangular parts; others get the cross, apart from the rotation
// handle.
QCursor CVeskEvent::HandleDragCursor(CLbParts *part, int index, bool shift)
{
    const int n = part->GetHandleCount(this);
    const HandleRole role = RolesOf(part, n, m_pView->PointEditMode != 0);
    const QCursor handle(Qt::CursorShape(HandleCursorShape(n, index)));
    if (m_pView->PointEditMode) {
        if (index == role.rotation)
            return shift ? QCursor(Qt::CrossCursor) : ProgramCursor(323);
        return QCursor(Qt::CrossCursor);
    }
    if (index == role.rotation)
        return shift ? handle : ProgramCursor(323);
    if (!dynamic_cast<CLbRectParts *>(part))
        return QCursor(Qt::CrossCursor);
    return handle;
}

// Picks the cursor from what lies under the point, in order of priority: guides, then selection
// handles, then the empty area. A missing tool counts as kind 0; kind 3 looks at handles alone,
// and the remaining kinds show the arrow.
void CVeskEvent::SetToolCursorAlt(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y)
{
    if (!m_pView)
        return;
    const int kind = tool ? tool->toolKind : 0;
    if (kind == 3) {
        int index = 0;
        const bool over = page && !page->m_pInPlaceEditPart && page->HitTestSelectionHandles(x, y, index, this, 0);
        SetCursor(over ? ProgramCursor(323) : QCursor(Qt::ArrowCursor));
        return;
    }
    if (kind != 0 || !page || page->m_pInPlaceEditPart) {
        SetCursor(QCursor(Qt::ArrowCursor));
        return;
    }
    int horizontal = 0;
    double value = 0;
    if (HitTestGuide({x, y}, horizontal, value)) {
        // A guide moves across its own direction, so a horizontal one gets the vertical arrows.
        SetCursor(QCursor(horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor));
        return;
    }
    const bool shift = (keyFlags & 4) != 0;
    int index = 0;
    if (CLbParts *part = page->HitTestSelectionHandles(x, y, index, this, shift ? 1 : 0)) {
        const int n = part->GetHandleCount(this);
        const HandleRole role = RolesOf(part, n, m_pView->PointEditMode != 0);
        if (index == role.rotation)
            SetCursor(shift ? QCursor(Qt::CursorShape(HandleCursorShape(n, index))) : ProgramCursor(323));
        else if (index == role.radius)
            SetCursor(ProgramCursor(322));
        else if (m_pView->PointEditMode)
            SetCursor(QCursor(Qt::CrossCursor));
        else
            SetCursor(QCursor(Qt::CursorShape(HandleCursorShape(n, index))));
        return;
    }
    SetCursor(m_pView->PointEditMode ? ProgramCursor(326) : QCursor(Qt::ArrowCursor));
}

// Unlike RotationHandle, which knows just the count, this follows the part's type and the present
// editing mode. -1 means no such handle, or no view or part.
int CVeskEvent::RotationHandleOf(CLbParts *part)
{
    if (!m_pView || !part)
        return -1;
    return RolesOf(part, part->GetHandleCount(this), m_pView->PointEditMode != 0).rotation;
}

int CVeskEvent::RadiusHandleOf(CLbParts *part)
{
    if (!m_pView || !part)
        return -1;
    return RolesOf(part, part->GetHandleCount(this), m_pView->PointEditMode != 0).radius;
}
