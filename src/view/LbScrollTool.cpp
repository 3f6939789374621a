/*
 * Scrolls the view by dragging: the press records an anchor and captures the mouse, moves scroll
 * against that anchor, and release or Cancel ends it.
 */
#include "view/LbScrollTool.h"

#include "view/VeskEvent.h"

void CLbScrollTool::OnLButtonDown(CLbPage *page, int flags, CPointD point)
{
    anchorPoint = point;
    // The anchor is kept in device coordinates, because scrolling changes the logical point under
    // the mouse.
    m_pHost->LPtoDPExactPoint(anchorPoint);
    m_bDragging = 1;
    m_pHost->SetCapture();
    SetCursor(page, flags, point);
}

void CLbScrollTool::OnMouseMove(CLbPage *page, int flags, CPointD point)
{
    if (m_bDragging)
        m_pHost->DragScroll(anchorPoint, point.x, point.y);
    SetCursor(page, flags, point);
}

void CLbScrollTool::OnLButtonUp(CLbPage *page, int flags, CPointD point)
{
    m_bDragging = 0;
    m_pHost->ReleaseCapture();
    SetCursor(page, flags, point);
}

bool CLbScrollTool::Cancel(int, CLbPage *, int schedule)
{
    if (m_bDragging && m_pHost)
        m_pHost->ReleaseCapture();
    m_bDragging = 0;
    if (schedule)
        RequestSwitchAfterCancel();
    return true;
}
