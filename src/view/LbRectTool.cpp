/*
 * Turns a mouse drag into a new part: the press gives the prototype m_pPart its first point, moves
 * redraw its outline, and the release applies the drag to the prototype and adds a copy to the
 * page. m_nState is 0 when idle, 1 while drawing and 1000 while the host handles a special click.
 * DrawFeedback both shows and removes an outline, so it must run with the same points, handle and
 * m_bTail as when it drew. An arc takes two presses, and the state stays 1 between them.
 */
#include "view/LbRectTool.h"

#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "view/LbToolSet.h"
#include "view/VeskEvent.h"

#include <cmath>

// Picks the corner that the drag pulls, with zero counted as right and below. A drag of (30, -10)
// lies in quadrant 2, which is handle 2 of four or handle 4 of eight, where the corners have the
// even numbers.
int CLbRectTool::HandleFromDelta(int handleCount, double dx, double dy)
{
    // Quadrants: x < 0 below, right below, right above, x < 0 above.
    const int quadrant = dx < 0 ? (dy >= 0 ? 0 : 3) : (dy >= 0 ? 1 : 2);
    switch (handleCount) {
    case 2:
        return 1;
    case 4:
        return quadrant;
    case 8:
        return quadrant * 2;
    default:
        return 0;
    }
}

bool CLbRectTool::DrawsHandleOutline()
{
    return m_pPart && (m_pPart->IsFineSelect(m_pHost) || m_pPart->IsFreehand() || m_bTail);
}

// The feedback for the drag from the start to the last point.
void CLbRectTool::DrawFeedback()
{
    if (!m_pPart)
        return;
    if (m_bTail) {
        m_pPart->TrackHandle(m_pHost, -1, currentPoint.x, currentPoint.y);
        return;
    }
    const CPointD offset(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
    if (DrawsHandleOutline()) {
        m_pPart->TrackHandle(m_pHost, m_nHandle, offset.x, offset.y);
        return;
    }
    CPointD opposite;
    double sx = 1, sy = 1;
    ScaleFactorsFor(m_pPart, m_pHost, m_nHandle, offset, opposite, sx, sy);
    m_pPart->TrackScale(m_pHost, sx, sy, opposite);
}

void CLbRectTool::OnLButtonDown(CLbPage *page, int flags, CPointD point)
{
    if (page && page->m_pInPlaceEditPart) {
        m_pHost->EndInPlaceEditing(page, true);
        m_pHost->ActivateView();
    }
    // The tail flag is taken before the state is reset, because the waiting tail outline has to be
    // removed with the old startPoint, currentPoint and m_bTail.
    const bool tail = m_pPart && m_pPart->IsPlacingArc(m_pHost);
    if (tail && m_nState == 1)
        DrawFeedback(); // the tail outline at the last point
    m_nHandle = 0;
    m_nState = 0;
    m_bTail = tail;
    m_pHost->ClampPoint(point);
    startPoint = currentPoint = point;
    m_bFresh = 1;
    if (m_pHost->HandleSpecialClick(this, page, flags, point.x, point.y)) {
        m_nState = 1000;
    } else if (m_pPart) {
        m_pPart->AddPoint(point);
        if (m_bTail) {
            m_nHandle = -1;
            DrawFeedback();
        }
        m_nState = 1;
        SetCursor(page, flags, point);
    }
    if (m_nState != 0)
        m_pHost->SetCapture();
}

void CLbRectTool::OnMouseMove(CLbPage *page, int flags, CPointD point)
{
    if (m_nState == 1000) {
        m_pHost->ClampPoint(point);
        m_pHost->OnToolMove(this, page, flags, point.x, point.y);
        m_bFresh = 0;
        return;
    }
    if (m_nState != 1 || !m_pPart) {
        SetCursor(page, flags, point);
        m_bFresh = 0;
        return;
    }
    SetCursor(page, flags, point);
    // After the frame of an arc the tail outline stands at the last point.
    if (!m_bFresh || m_bTail)
        DrawFeedback();
    // The old outline is off before AutoScroll can shift the view and before a freehand point
    // changes the shape it was drawn from.
    m_pHost->ClampPoint(point);
    m_pHost->AutoScroll(this, flags, point.x, point.y);
    CPointD offset(point.x - startPoint.x, point.y - startPoint.y);
    if (m_pPart->IsFreehand()) {
        m_pPart->AddPoint(point);
        // The new point carries the whole change, so the offset stays zero and the handle is the
        // index of that point.
        offset = CPointD(0, 0);
        m_nHandle = int(m_pPart->GetPointCount()) - 1;
    } else if (!m_bTail) {
        // Shift keeps a line on its longer axis and makes other shapes square: (30, -50) becomes
        // (0, -50) for a line and (30, -30) for a frame.
        if (flags & mk::Shift) {
            if (m_pPart->IsLine()) {
                if (std::fabs(offset.x) >= std::fabs(offset.y))
                    offset.y = 0;
                else
                    offset.x = 0;
            } else {
                const double m = std::min(std::fabs(offset.x), std::fabs(offset.y));
                offset = CPointD(std::copysign(m, offset.x), std::copysign(m, offset.y));
            }
        }
        // The handle is chosen anew after the Shift constraint, so the frame can swing to another
        // side of the start point during one drag.
        m_nHandle = HandleFromDelta(m_pPart->GetHandleCount(m_pHost), offset.x, offset.y);
    }
    currentPoint = m_bTail ? point : CPointD(startPoint.x + offset.x, startPoint.y + offset.y);
    DrawFeedback();
    m_bFresh = 0;
}

void CLbRectTool::OnLButtonUp(CLbPage *page, int flags, CPointD point)
{
    if (m_nState == 1000) {
        m_pHost->ClampPoint(point);
        m_pHost->OnToolClick(this, page, flags, point.x, point.y);
    } else if (m_nState == 1 && m_pPart && (!m_bFresh || m_bTail)) {
        const bool before = m_pPart->IsPlacingArc(m_pHost);
        const bool after = m_pPart->IsPlacingArc(nullptr);
        const CPointD offset(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
        const bool outline = m_pPart->IsFineSelect(m_pHost) || m_pPart->IsFreehand() || before;
        if (after) {
            // The frame stands; the next press places the arc's end.
            DrawFeedback();
            // The frame outline had to go before this changes the prototype. From here m_nHandle
            // -1 and m_bTail select the tail outline, and the early return keeps state 1 and the
            // capture for the second press.
            ApplyHandleDrag(m_pPart, m_nHandle, offset, outline);
            m_nHandle = -1;
            m_pHost->ClampPoint(point);
            currentPoint = point;
            m_bTail = true;
            DrawFeedback();
            m_bFresh = 0;
            SetCursor(page, flags, point);
            return;
        }
        DrawFeedback();
        m_pHost->PushUndo();
        if (before)
            m_pPart->MoveHandle(m_pHost, -1, currentPoint.x, currentPoint.y);
        else if (!m_pPart->IsFreehand()) // a freehand line's points are in place
            ApplyHandleDrag(m_pPart, m_nHandle, offset, outline);
        if (page) {
            // A text goes into editing rather than being selected.
            CLbParts *copy = AddCopyToLabel(page, m_pPart, !m_pPart->IsText());
            // The prototype drops its points once the copy has been made, ready for the next drag.
            m_pPart->ResetShapePoints();
            if (copy)
                RequestSwitchAfterCreate(page, copy);
        }
        m_bTail = false;
    }
    const int old = m_nState;
    m_nHandle = 0;
    m_nState = 0;
    m_bTail = false;
    EndCapture(old);
    SetCursor(page, flags, point);
}

void CLbRectTool::OnRButtonDown(CLbPage *, int, CPointD)
{
    Cancel(m_pToolSet->m_bSwitchPending, nullptr, 1);
    m_pHost->ContextMenuFlag() = 0;
}

void CLbRectTool::OnKeyDown(CLbPage *page, int key, int, int flags)
{
    if (key == vk::Escape) {
        Cancel(m_pToolSet->m_bSwitchPending, nullptr, 1);
        return;
    }
    if (key == vk::Space && m_pPart) {
        // Closing changes the outline, so it is removed in the old form and drawn again in the new
        // one.
        const bool drawn = m_nState == 1 && (!m_bFresh || m_bTail);
        if (drawn)
            DrawFeedback();
        m_pPart->ToggleClosed();
        if (drawn)
            DrawFeedback();
        return;
    }
    (void)page;
    ScrollKey(key, flags);
}

bool CLbRectTool::Cancel(int deletePart, CLbPage *, int schedule)
{
    bool removed = false;
    if (m_nState == 1 && m_pPart && (!m_bFresh || m_bTail)) {
        DrawFeedback();
        removed = true;
    }
    if (m_pPart)
        m_pPart->ResetShapePoints();
    const int old = m_nState;
    if (m_pHost && old != 0)
        m_pHost->ReleaseCapture();
    // A tool switch is requested only when no drag was running: the first cancel drops the drag
    // and the next one leaves the tool.
    if (schedule && old == 0)
        RequestSwitchAfterCancel();
    if (deletePart) {
        delete m_pPart;
        m_pPart = nullptr;
    }
    m_nHandle = 0;
    m_nState = 0;
    m_bTail = false;
    return removed;
}
