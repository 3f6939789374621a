#pragma once
// The point tool: places a finished part that follows the cursor until the
// click, builds a polyline or curve point by point, and without a part
// carries the view's click modes.

#include "view/LbTool.h"

#include <cstdint>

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

    // A polyline being built keeps its outline on screen in pieces (see
    // CLbParts::TracksInPieces): the segments joining the first m_nJoined
    // points, and the tail to m_tailTo when m_bTailShown. A click adds one
    // segment and a move redraws the tail, whatever the number of points.
    bool InPieces() const;
    // Draws or takes away segments until those joining the first n points
    // are on screen; the points must still be there.
    void JoinPoints(uint32_t n);
    // Draws the tail to the last point (currentPoint) or takes it away.
    void ShowTail(bool show);
    // Takes the whole outline away.
    void HidePieces();
    void ForgetPieces();

    uint32_t m_nJoined = 0;
    bool m_bTailShown = false;
    CPointD m_tailTo;
};
