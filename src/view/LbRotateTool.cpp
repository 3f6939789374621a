/*
 * Turns a selected part around the centre of its bounding box. A press on one of its handles
 * borrows the part from the page; moves redraw a turned outline by calling TrackRotate at the last
 * angle and then at the new one, and the release turns the part itself. currentPoint holds the
 * point of the outline on screen, so it may change only between those two calls. m_bFresh tells
 * that no outline has been drawn yet.
 */
#include "view/LbRotateTool.h"
#include "foundation/Geometry.h"

#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "view/LbToolSet.h"
#include "view/VeskEvent.h"

#include <cmath>

namespace {
using geom::kPi;
}

// Takes the direction from the centre to the point, less that to the grabbed handle: directions of
// 75 and 45 degrees give 30. The difference is not folded into one turn, and without a part the
// result is 0.
double CLbRotateTool::AngleTo(const CPointD &point)
{
    if (!m_pPart)
        return 0;
    CPointD c[4];
    m_pPart->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    const CPointD centre = box.CenterPoint();
    CRectD handle;
    m_pHost->GetHandleRect(handle, m_pPart, m_nHandle);
    const CPointD ref = handle.CenterPoint();
    return (GetDirectionAngle(centre.x, centre.y, point.x, point.y) -
            GetDirectionAngle(centre.x, centre.y, ref.x, ref.y)) *
           180 / kPi;
}

int CLbRotateTool::WholeDegrees(double angle)
{
    const double away = angle < 0 ? angle - 0.05 : angle + 0.05;
    const int tenths = int(std::trunc(away * 10));
    return tenths / 10;
}

void CLbRotateTool::OnLButtonDown(CLbPage *page, int flags, CPointD point)
{
    if (page && page->m_pInPlaceEditPart) {
        m_pHost->EndInPlaceEditing(page, true);
        m_pHost->ActivateView();
    }
    m_nHandle = 0;
    m_nState = 0;
    m_pPart = nullptr;
    startPoint = currentPoint = point;
    if (m_pHost->HandleSpecialClick(this, page, flags, point.x, point.y)) {
        m_nState = 1000;
    } else if (page) {
        int index = 0;
        if (CLbParts *part = page->HitTestSelectionHandles(point.x, point.y, index, m_pHost, 0)) {
            m_pPart = part;
            m_nHandle = index;
            m_nState = 1;
            SetCursor(page, flags, point);
            m_bFresh = 1;
        }
    }
    if (m_nState != 0)
        m_pHost->SetCapture();
}

void CLbRotateTool::OnMouseMove(CLbPage *page, int flags, CPointD point)
{
    if (m_nState == 1 && m_pPart) {
        SetCursor(page, flags, point);
        if (!m_bFresh)
            m_pPart->TrackRotate(m_pHost, AngleTo(currentPoint));
        m_pHost->AutoScroll(this, flags, point.x, point.y);
        m_pHost->ClampPoint(point);
        // Shift keeps the point on the horizontal or vertical line through the press point,
        // whichever it has moved further along.
        if (flags & mk::Shift) {
            if (std::fabs(point.x - startPoint.x) >= std::fabs(point.y - startPoint.y))
                point.y = startPoint.y;
            else
                point.x = startPoint.x;
        }
        m_pPart->TrackRotate(m_pHost, AngleTo(point));
        currentPoint = point;
    } else if (m_nState == 0) {
        m_pHost->SetToolCursorAlt(this, page, flags, point.x, point.y);
    } else if (m_nState == 1000) {
        m_pHost->OnToolMove(this, page, flags, point.x, point.y);
    }
    m_bFresh = 0;
}

void CLbRotateTool::OnLButtonUp(CLbPage *page, int flags, CPointD point)
{
    m_pHost->ClampPoint(point);
    if (m_nState == 1 && m_pPart && !m_bFresh) {
        // The angle is that of the last outline, not of the release point, and is taken before
        // Rotate moves the handle it is measured from.
        const double angle = AngleTo(currentPoint);
        m_pPart->TrackRotate(m_pHost, angle);
        // A turn of less than half a degree leaves the part as it was: no
        // step to undo.
        if (const int degrees = WholeDegrees(angle); degrees != 0) {
            m_pHost->PushUndo();
            m_pPart->Invalidate(m_pHost, 1);
            m_pPart->Rotate(degrees, nullptr);
            m_pPart->Invalidate(m_pHost, 1);
        }
        RequestSwitchAfterCreate(page, m_pPart);
    } else if (m_nState == 1000) {
        m_pHost->OnToolClick(this, page, flags, point.x, point.y);
    }
    const int old = m_nState;
    m_pPart = nullptr;
    m_nHandle = 0;
    m_nState = 0;
    EndCapture(old);
    SetCursor(page, flags, point);
}

void CLbRotateTool::OnRButtonDown(CLbPage *page, int, CPointD)
{
    if (Cancel(m_pToolSet->m_bSwitchPending, page, 1))
        m_pHost->ContextMenuFlag() = 0;
}

bool CLbRotateTool::Cancel(int, CLbPage *, int schedule)
{
    bool removed = false;
    if (m_nState == 1 && m_pPart && !m_bFresh) {
        m_pPart->TrackRotate(m_pHost, AngleTo(currentPoint));
        removed = true;
    }
    const int old = m_nState;
    // Cancelling a visible drag only drops it; a tool switch is requested when there was none to
    // drop.
    if (schedule && !removed)
        RequestSwitchAfterCancel();
    m_nState = 0;
    m_pPart = nullptr;
    if (m_pHost) {
        if (old != 0)
            m_pHost->ReleaseCapture();
        m_pHost->SetAutoScrollTimer(0);
    }
    return removed;
}
