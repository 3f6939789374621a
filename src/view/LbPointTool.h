#pragma once
// The point tool: places a finished part that follows the cursor until the
// click, builds a polyline or curve point by point, and without a part
// carries the view's click modes.

#include "view/LbTool.h"

class CLbPointTool : public CLbTool
{
public:
    CLbPointTool() { toolKind = 2; }

    void OnLButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnMouseMove(CLbPage *page, int flags, CPointD point) override;
    void OnLButtonUp(CLbPage *page, int flags, CPointD point) override;
    void OnLButtonDblClk(CLbPage *page, int flags, CPointD point) override;
    void OnRButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnKeyDown(CLbPage *page, int key, int repeat, int flags) override;
    int Commit(CLbPage *page) override;
    bool Cancel(int deletePart, CLbPage *page, int schedule) override;

private:
    bool Placing() const;
    bool HasPoints() const;
    // The placing offset to point, snapped as a moving rectangle.
    CPointD PlacingOffset(const CPointD &point);
    // The point of a new segment, kept level or upright with Shift.
    CPointD Constrain(int flags, CPointD point);
    void DrawFeedback();
};
