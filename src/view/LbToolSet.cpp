/*
 * Owns the five tools, keeps one of them current and passes the mouse messages to it. The current
 * tool changes in two ways: SetTool does it at once for a caller, while a tool asks for it through
 * m_nNextType and m_bSwitchPending, which Dispatch reads after the handler. Both ways cancel the
 * old tool before another becomes current. Attach has to come first, since Dispatch drops messages
 * while there is no host.
 */
#include "view/LbToolSet.h"

#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "view/VeskEvent.h"

#include <cmath>

CLbToolSet::CLbToolSet()
{
    m_pTool = &m_select;
    // The loop runs over the Type values, so a new type needs a higher limit here and in Attach.
    for (int t = 0; t <= 4; ++t)
        ToolOfType(t)->m_pToolSet = this;
}

CLbToolSet::~CLbToolSet()
{
    m_point.Cancel(1, nullptr, 0);
    m_rect.Cancel(1, nullptr, 0);
}

void CLbToolSet::Attach(CVeskEvent *host)
{
    m_pHost = host;
    for (int t = 0; t <= 4; ++t)
        ToolOfType(t)->m_pHost = host;
}

CLbTool *CLbToolSet::ToolOfType(int type)
{
    switch (type) {
    case Rect:
        return &m_rect;
    case Point:
        return &m_point;
    case Rotate:
        return &m_rotate;
    case Scroll:
        return &m_scroll;
    // An unknown type gives the select tool, so callers never get null.
    default:
        return &m_select;
    }
}

void CLbToolSet::SetTool(CLbPage *page, int type, CLbParts *part, const CPointD *point, const CSizeD *fitLimit,
                         int centreExisting)
{
    // The typing ends as an undo step of its own, and the keys go to the
    // view again, not to where the pane was.
    if (page && m_pHost && m_pHost->EndInPlaceEditing(page, true))
        m_pHost->ActivateView();
    // The old tool ends its gesture before the new one is set up, and schedule 0 keeps it from
    // asking for a follow-up tool.
    if (m_pTool)
        m_pTool->Cancel(1, nullptr, 0);
    m_pTool = ToolOfType(type);
    m_pTool->m_pPart = (type == Rect || type == Point) ? part : nullptr;
    m_nType = type;
    m_bPlacing = 0;
    if (type != Point || !point || !part)
        return;

    CPointD at = *point;
    if (m_pHost)
        m_pHost->ClampPoint(at);
    m_pTool->StartPoint() = m_pTool->LastPoint() = at;
    m_bPlacing = 1;
    CPointD c[4];
    CRectD box;
    if (!centreExisting) {
        part->AddPoint(at);
        if (m_pHost)
            m_pHost->DrawFeedback(part, &at);
        double limit[2] = {fitLimit ? fitLimit->cx : 0.0, fitLimit ? fitLimit->cy : 0.0};
        part->FitToContent(fitLimit ? limit : nullptr, nullptr);
        part->GetBoundPolygon(c, 0);
        GetBoundingRectD(4, c, box);
        // Half the box in whole units: a width of 25 moves the part by -12.
        part->Move(-std::trunc(box.Width() / 2), -std::trunc(box.Height() / 2));
    } else {
        part->GetBoundPolygon(c, 0);
        GetBoundingRectD(4, c, box);
        const CPointD centre = box.CenterPoint();
        // The distance from the box's centre to the point, cut to whole units, so the centre may
        // end up a fraction off it.
        part->Move(std::trunc(at.x - centre.x), std::trunc(at.y - centre.y));
    }
    m_pTool->m_bFresh = 1;
    if (m_pHost)
        m_pHost->TrackPartOffset(part, CPointD(0, 0));
}

void CLbToolSet::SwitchTool()
{
    const int next = (m_nNextType >= Select && m_nNextType <= Scroll) ? m_nNextType : Select;
    // A request for the type already current does not cancel the tool or reset its state.
    if (m_nType != next) {
        if (m_pTool)
            m_pTool->Cancel(1, nullptr, 0);
        m_pTool = ToolOfType(next);
    }
    m_bPlacing = 0;
    m_nType = next;
}

template <class F> void CLbToolSet::Dispatch(F &&handler)
{
    if (!m_pHost || !m_pTool)
        return;
    handler(*m_pTool);
    if (m_bSwitchPending) {
        SwitchTool();
        // Cleared after the switch, so a request made while the old tool is being cancelled is
        // dropped with it.
        m_bSwitchPending = 0;
    }
}

void CLbToolSet::OnLButtonDown(CLbPage *page, int flags, CPointD point)
{
    Dispatch([&](CLbTool &t) { t.OnLButtonDown(page, flags, point); });
}

void CLbToolSet::OnLButtonUp(CLbPage *page, int flags, CPointD point)
{
    Dispatch([&](CLbTool &t) { t.OnLButtonUp(page, flags, point); });
}

void CLbToolSet::OnLButtonDblClk(CLbPage *page, int flags, CPointD point)
{
    Dispatch([&](CLbTool &t) { t.OnLButtonDblClk(page, flags, point); });
}

void CLbToolSet::OnRButtonDown(CLbPage *page, int flags, CPointD point)
{
    Dispatch([&](CLbTool &t) { t.OnRButtonDown(page, flags, point); });
}
