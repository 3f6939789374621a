#pragma once
// The select tool: selects by click, Shift-click and rubber band, moves the
// selection (a copy of it with Ctrl), resizes and reshapes parts by their
// handles, drags guide lines and nudges the selection with the arrow keys.
// A press on a rotation handle goes to the rotate tool.

#include "view/LbTool.h"

class CLbHyouParts;

class CLbSelectTool : public CLbTool
{
public:
    CLbSelectTool() { toolKind = 0; }

    void OnLButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnMouseMove(CLbPage *page, int flags, CPointD point) override;
    void OnLButtonUp(CLbPage *page, int flags, CPointD point) override;
    void OnLButtonDblClk(CLbPage *page, int flags, CPointD point) override;
    void OnRButtonDown(CLbPage *page, int flags, CPointD point) override;
    void OnKeyDown(CLbPage *page, int key, int repeat, int flags) override;
    bool Cancel(int deletePart, CLbPage *page, int schedule) override;

    enum State { Idle = 0, Handle = 1, Moving = 2, Guide = 3, Band = 4, Consumed = 1000 };

    // The guide line being dragged (the host's record), null when none.
    void *m_pGuide = nullptr;

private:
    // Whether the handle drag edits points (point editing or the corner
    // radius) rather than scaling about the opposite handle.
    bool DragsHandleOutline() const;
    // The offset a handle drag to point gives, with the modifier rules.
    CPointD HandleOffset(int flags, CPointD point) const;
    void DrawHandleFeedback(const CPointD &offset);
    // Draws the handle feedback for offset, false when a factor would be
    // zero (nothing drawn then).
    bool TryHandleFeedback(const CPointD &offset);
    void EraseFeedback();
    // The table being dragged in while its cells are edited (the single
    // selected part), else null.
    CLbHyouParts *DraggedTable(CLbPage *page) const;
    // A drag inside that table widens the range of cells or carries the
    // grabbed rule; the feedback is the table's own.
    void TrackInTable(CLbHyouParts *table, int flags, CPointD point);
    void ApplyMove(CLbPage *page, int flags, const CPointD &offset);

    bool m_bRadiusHandle = false;
};
