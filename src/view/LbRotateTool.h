#pragma once
// The rotate tool: turns a selected part by dragging one of its handles
// around the part's centre, to whole degrees.

#include "view/LbTool.h"

class CLbRotateTool : public CLbTool
{
public:
    CLbRotateTool() { toolKind = 3; }

    void OnLButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnMouseMove(CLbPage *page, int flags, CPointD point) override;
    void OnLButtonUp(CLbPage *page, int flags, CPointD point) override;
    void OnRButtonDown(CLbPage *page, int flags, CPointD point) override;
    bool Cancel(int deletePart, CLbPage *page, int schedule) override;

    // The angle in degrees of a drag to point about the part's centre,
    // measured from the grabbed handle.
    double AngleTo(const CPointD &point);
    // A drag angle rounded to whole degrees the way turning applies it.
    static int WholeDegrees(double angle);
};
