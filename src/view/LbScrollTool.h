#pragma once
// The scroll tool ("hand"): the picture follows the mouse while the left
// button is held.

#include "view/LbTool.h"

class CLbScrollTool : public CLbTool
{
public:
    CLbScrollTool() { toolKind = 4; }

    void OnLButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnMouseMove(CLbPage *page, int flags, CPointD point) override;
    void OnLButtonUp(CLbPage *page, int flags, CPointD point) override;
    bool Cancel(int deletePart, CLbPage *page, int schedule) override;

    int m_bDragging = 0;
};
