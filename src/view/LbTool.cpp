/*
 * Mouse handlers that do nothing by default, and the helpers that the tools share for cancelling,
 * scrolling, scaling and copying parts. A tool does not change the current tool itself: the
 * request methods leave the next type and a pending flag in the tool set, which acts on them once
 * the handler has returned. Capture, scrolling and cursor all go through m_pHost, which the tool
 * set fills in.
 */
#include "view/LbTool.h"

#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "view/LbToolSet.h"
#include "view/VeskEvent.h"

#include <cmath>
#include <vector>

void CLbTool::OnLButtonDown(CLbPage *, int, CPointD) {}
void CLbTool::OnMouseMove(CLbPage *, int, CPointD) {}
void CLbTool::OnLButtonUp(CLbPage *, int, CPointD) {}
void CLbTool::OnLButtonDblClk(CLbPage *, int, CPointD) {}
void CLbTool::OnRButtonDown(CLbPage *, int, CPointD) {}

void CLbTool::OnKeyDown(CLbPage *page, int key, int, int flags)
{
    CommonKeyDown(page, key, flags);
}

int CLbTool::Commit(CLbPage *)
{
    return 0;
}

bool CLbTool::Cancel(int, CLbPage *, int)
{
    return false;
}

// Returns whether the key was used up. Without a host no key is.
bool CLbTool::ScrollKey(int key, int flags)
{
    if (!m_pHost || (key != vk::Prior && key != vk::Next))
        return false;
    // The window's picture scrolls with the feedback drawn on it, so the
    // last point still names where that feedback lies.
    m_pHost->ScrollLine((flags & mk::Control) ? 0 : 1, key == vk::Prior ? -1 : 1);
    return true;
}

void CLbTool::CommonKeyDown(CLbPage *page, int key, int flags)
{
    if (key == vk::Escape) {
        // The pending-switch flag doubles as the deletePart argument; a tool without a tool set
        // passes 0.
        Cancel(m_pToolSet ? m_pToolSet->m_bSwitchPending : 0, page, 1);
        return;
    }
    ScrollKey(key, flags);
}

void CLbTool::RequestSwitchAfterCancel()
{
    if (!m_pToolSet || !m_pHost)
        return;
    // The request is only stored, because a switch made here would cancel the tool whose method is
    // still running.
    m_pToolSet->m_nNextType = m_pHost->GetToolAfterGesture(this);
    m_pToolSet->m_bSwitchPending = 1;
}

void CLbTool::RequestSwitchAfterCreate(CLbPage *page, CLbParts *part)
{
    if (!m_pToolSet || !m_pHost)
        return;
    m_pToolSet->m_nNextType = m_pHost->GetToolAfterCreate(this, page, part);
    m_pToolSet->m_bSwitchPending = 1;
}

void CLbTool::SetCursor(CLbPage *page, int flags, const CPointD &point)
{
    if (m_pHost)
        m_pHost->SetToolCursor(this, page, flags, point.x, point.y);
}

void CLbTool::EndCapture(int oldState)
{
    if (!m_pHost)
        return;
    if (oldState != 0)
        m_pHost->ReleaseCapture();
    // Stopped even when the old state was 0 and there was no capture to release.
    m_pHost->SetAutoScrollTimer(0);
}

void CLbTool::ApplyHandleDrag(CLbParts *part, int handle, const CPointD &offset, bool moveHandle)
{
    if (moveHandle) {
        part->MoveHandle(m_pHost, handle, offset.x, offset.y);
        return;
    }
    CPointD opposite;
    double sx = 1, sy = 1;
    ScaleFactorsFor(part, m_pHost, handle, offset, opposite, sx, sy);
    part->Scale(m_pHost, sx, sy, opposite);
}

CLbParts *CLbTool::AddCopyToLabel(CLbPage *page, CLbParts *part, bool select)
{
    // A copy of the list, because Deselect changes the selection the loop would be walking.
    const std::vector<CLbParts *> old(page->GetSelection().begin(), page->GetSelection().end());
    for (CLbParts *p : old) {
        page->Deselect(p);
        AppServices::Get().AddPartToObjectList(p);
        p->Invalidate(m_pHost, 1);
        // The design view's host repaints where the handles were.
        if (auto *view = dynamic_cast<CVeskEvent *>(m_pHost))
            view->InvalidateHandles(p);
    }
    CLbParts *copy = part->Clone(0);
    if (!copy || !page->AddPart(copy)) {
        // Both failures end here: deleting a null clone does nothing, and a clone the page refused
        // still belongs to this method. The old selection is already cleared by then.
        delete copy;
        return nullptr;
    }
    if (select) {
        page->Select(copy, 0);
        AppServices::Get().AddPartToObjectList(copy);
    }
    copy->Invalidate(m_pHost, 1);
    m_pHost->UpdateAllViews(3, nullptr);
    m_pHost->SetModified();
    return copy;
}

double RoundUnits(double v)
{
    // 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3, where floor(v + 0.5) alone would
    // give -2.
    return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
}

void ScaleFactorsFor(CLbParts *part, CLbEventDefine *host, int handle, const CPointD &offset, CPointD &opposite,
                     double &sx, double &sy)
{
    CPointD h;
    part->GetHandlePoint(h, host, handle);
    part->GetOppositeHandle(opposite, host, handle);
    const double dx = h.x - opposite.x, dy = h.y - opposite.y;
    // With the handle at 30 and the opposite one at 10, dx is 20, so an offset of 10 gives 30 / 20
    // = 1.5. An offset of -20 gives 0, and one beyond that a negative factor.
    sx = dx != 0 ? (offset.x + dx) / dx : 1.0;
    sy = dy != 0 ? (offset.y + dy) / dy : 1.0;
}
