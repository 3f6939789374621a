#pragma once
// The design view's five tools (select, rectangle, point, rotate, scroll;
// types 0 to 4), which of them is current, and the switch a tool asks for
// while it handles a message, performed once the message is done.

#include "view/LbPointTool.h"
#include "view/LbRectTool.h"
#include "view/LbRotateTool.h"
#include "view/LbScrollTool.h"
#include "view/LbSelectTool.h"

class CLbToolSet
{
public:
    CLbToolSet();
    // Cancels the creating tools so that the parts they hold are freed.
    ~CLbToolSet();
    CLbToolSet(const CLbToolSet &) = delete;
    CLbToolSet &operator=(const CLbToolSet &) = delete;

    enum Type { Select = 0, Rect = 1, Point = 2, Rotate = 3, Scroll = 4 };

    // Makes the host the host of the set and of every tool.
    void Attach(CVeskEvent *host);

    // Makes a tool current at once. part, point and fitLimit serve the
    // rectangle and point tools; the tool takes the part over. With a
    // point, the point tool places the part there: a new part
    // (centreExisting 0) starts its geometry there and sizes itself to its
    // content within fitLimit, an existing one is centred on it.
    void SetTool(CLbPage *page, int type, CLbParts *part = nullptr, const CPointD *point = nullptr,
                 const CSizeD *fitLimit = nullptr, int centreExisting = 0);

    // The current tool's handler, then any switch it asked for.
    void OnLButtonDown(CLbPage *page, int flags, CPointD point);
    void OnLButtonUp(CLbPage *page, int flags, CPointD point);
    void OnLButtonDblClk(CLbPage *page, int flags, CPointD point);
    void OnRButtonDown(CLbPage *page, int flags, CPointD point);

    // Performs the pending switch.
    void SwitchTool();

    CLbTool *ToolOfType(int type);
    CLbTool *Current() const { return m_pTool; }
    // Whether the current tool is in the middle of a gesture (a drag, a
    // turn, a click sub-mode): it may hold parts of the label until the
    // button is released.
    bool GestureUnderWay() const { return m_pTool && m_pTool->m_nState != 0; }

    int m_nType = 0;
    CLbTool *m_pTool = nullptr;
    CVeskEvent *m_pHost = nullptr;
    int m_bSwitchPending = 0;
    int m_nNextType = 0;
    int m_bPlacing = 0;
    CLbSelectTool m_select;
    CLbRectTool m_rect;
    CLbPointTool m_point;
    CLbRotateTool m_rotate;
    CLbScrollTool m_scroll;

private:
    template <class F> void Dispatch(F &&handler);
};
