#pragma once
// The rectangle tool: draws a new part by dragging out its frame from a
// prototype (text, figures, lines, freehand lines, arcs whose end is placed
// by a second press) and adds a copy of it to the label.

#include "view/LbTool.h"

class CLbRectTool : public CLbTool
{
public:
    CLbRectTool() { toolKind = 1; }

    void OnLButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnMouseMove(CLbPage *page, int flags, CPointD point) override;
    void OnLButtonUp(CLbPage *page, int flags, CPointD point) override;
    void OnRButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnKeyDown(CLbPage *page, int key, int repeat, int flags) override;
    bool Cancel(int deletePart, CLbPage *page, int schedule) override;

    // The handle a frame dragged by (dx, dy) from its start moves, by the
    // prototype's handle count.
    static int HandleFromDelta(int handleCount, double dx, double dy);

private:
    // The prototype's drag is drawn as a handle outline rather than a
    // scaled outline.
    bool DrawsHandleOutline();
    void DrawFeedback();
    bool m_bTail = false;
};
