/*
 * Turns mouse and key input into new parts on a page, working in one of three ways. With a
 * finished part the outline follows the pointer and a click commits it; with a polyline each click
 * adds a point and a double click commits; without a part, or after a special click, the host
 * handles the input. m_pPart is a template: Commit adds a copy of it to the page. Feedback is
 * drawn and taken away by the same calls, so the outline must be removed before the points or
 * currentPoint change and drawn again afterwards.
 */
#include "view/LbPointTool.h"

#include "parts/AppServices.h"
#include "parts/BanraiStampParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/LbPolyParts.h"
#include "parts/LbWmfParts.h"
#include "platform/Dc.h"
#include "view/LbToolSet.h"
#include "view/VeskEvent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr unsigned ID_NEXT_FRAME = 33045;

// A polyline whose new segments Shift keeps level or upright.
bool IsShiftConstrainable(CLbParts *part)
{
    auto *poly = dynamic_cast<CLbPolyParts *>(part);
    return poly && !poly->IsFreehand();
}

// Walks from the part's own class up through its bases, so a subclass of the named class matches
// too. A null part matches nothing.
bool IsKind(CLbParts *part, const char *name)
{
    for (const RuntimeClass *c = part ? part->GetRuntimeClass() : nullptr; c; c = c->base)
        if (c->name && std::string(c->name) == name)
            return true;
    return false;
}

bool IsFlowFrame(CLbParts *part)
{
    return IsKind(part, "CLbFrameParts");
}

// Parts that come at a size of their own (a flow-in frame as wide as its
// text, an art text, a numbering, a date, a seal, a month's calendar, a
// table, a barcode, a QR code):
// centred on the pointer near an edge they would hang past the label and be
// cut there (a cut code no longer reads), so they go where they lie on it.
bool KeepsToTheLabel(CLbParts *part)
{
    return IsFlowFrame(part) || IsKind(part, "CLbArtTextParts") || IsKind(part, "CLbNumberingParts") ||
           IsKind(part, "CLbDateParts") || IsKind(part, "CLbStampParts") || IsKind(part, "CLbCalendarParts") ||
           IsKind(part, "CLbHyouParts") || IsKind(part, "CLbFixedSymbolParts") || IsKind(part, "CLbQRcodeParts") ||
           IsKind(part, "CLbFrameQRcodeParts");
}
} // namespace

bool CLbPointTool::Placing() const
{
    return m_pToolSet && m_pToolSet->m_bPlacing;
}

bool CLbPointTool::HasPoints() const
{
    return m_pPart && m_pPart->GetPointCount() > 0;
}

// Starts from the pointer's distance to startPoint, then lets the host adjust it by the part's
// bounding box. OnMouseMove and OnLButtonDown both use it, so the part is dropped by the same rule
// that its outline followed.
CPointD CLbPointTool::PlacingOffset(const CPointD &point)
{
    CPointD offset(point.x - startPoint.x, point.y - startPoint.y);
    CPointD c[4];
    m_pPart->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    m_pHost->ClampMoveOffset(offset, box);
    if (KeepsToTheLabel(m_pPart))
        m_pHost->KeepOnLabel(offset, box);
    return offset;
}

CPointD CLbPointTool::Constrain(int flags, CPointD point)
{
    if ((flags & mk::Shift) && IsShiftConstrainable(m_pPart)) {
        // The larger distance wins and a tie goes level. From (10, 10), a pointer at (30, 15) is
        // 20 across and 5 down, so the point becomes (30, 10).
        if (std::fabs(point.y - startPoint.y) <= std::fabs(point.x - startPoint.x))
            point.y = startPoint.y;
        else
            point.x = startPoint.x;
    }
    return point;
}

// The outline of the part being built, with the segment to the last point.
void CLbPointTool::DrawFeedback()
{
    if (!HasPoints())
        return;
    // Placing shows the part shifted by the distance from startPoint, building shows the outline
    // up to currentPoint. Callers run this once to take the old picture away and once more after
    // the change.
    if (Placing())
        m_pHost->TrackPartOffset(m_pPart, CPointD(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y));
    else
        m_pHost->TrackPolylineTo(m_pPart, &currentPoint);
}

bool CLbPointTool::InPieces() const
{
    return m_pPart && m_pHost && !Placing() && m_pPart->TracksInPieces();
}

void CLbPointTool::JoinPoints(uint32_t n)
{
    if (n == m_nJoined)
        return;
    const uint32_t lo = std::min(n, m_nJoined), hi = std::max(n, m_nJoined);
    m_nJoined = n;
    // Fewer than two points have no segment between them.
    if (hi < 2)
        return;
    // The arguments are point indexes. Going from 3 joined points to 4 draws from index 2 to 3, a
    // single segment; going back from 4 to 3 makes the same call and takes that segment away.
    if (auto dc = m_pHost->GetTrackingDC())
        m_pPart->DrawTrackSegments(dc.get(), lo == 0 ? 0 : lo - 1, hi - 1);
}

void CLbPointTool::ShowTail(bool show)
{
    if (show == m_bTailShown || (show && !HasPoints()))
        return;
    // The end is remembered so that the tail is later taken away exactly where it was drawn, even
    // if currentPoint has moved on since.
    if (show)
        m_tailTo = currentPoint;
    m_bTailShown = show;
    if (auto dc = m_pHost->GetTrackingDC())
        m_pPart->DrawTrackTail(dc.get(), m_tailTo);
}

// Needs the points still in the part, so it has to run before they are reset or removed.
void CLbPointTool::HidePieces()
{
    ShowTail(false);
    JoinPoints(0);
}

// Resets the record without drawing, for use once the outline is off the screen.
void CLbPointTool::ForgetPieces()
{
    m_nJoined = 0;
    m_bTailShown = false;
}

void CLbPointTool::OnLButtonDown(CLbPage *page, int flags, CPointD point)
{
    if (page && page->m_pInPlaceEditPart) {
        m_pHost->EndInPlaceEditing(page, true);
        m_pHost->ActivateView();
    }
    m_nHandle = 0;
    if (m_pHost->HandleSpecialClick(this, page, flags, point.x, point.y)) {
        // State 1000 marks a click the host has taken over: moves and the button release go to the
        // host until OnLButtonUp sets the state back to 0.
        m_nState = 1000;
        startPoint = currentPoint = point;
        return;
    }
    if (!m_pPart) {
        startPoint = currentPoint = point;
        m_pHost->OnToolStart(this, point.x, point.y);
        return;
    }
    if (HasPoints() && Placing()) {
        const CPointD offset = PlacingOffset(point);
        if (!m_bFresh)
            DrawFeedback();
        m_pPart->Move(offset.x, offset.y);
        const bool frame = IsFlowFrame(m_pPart);
        auto *wmf = dynamic_cast<CLbWmfParts *>(m_pPart);
        if (wmf && page) {
            // A metafile is broken up into ordinary parts, grouped.
            CLbPage scratch(page->GetDocument());
            wmf->ConvertToParts(&scratch);
            Commit(page);
            std::vector<CLbParts *> added;
            const auto &made = scratch.GetParts();
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                if (CLbParts *copy = (*it)->Clone(0)) {
                    // The page keeps the copy when AddPart succeeds; a refused one still belongs
                    // to this code and is deleted below.
                    if (page->AddPart(copy)) {
                        page->Select(copy, 0);
                        added.push_back(copy);
                    } else {
                        delete copy;
                    }
                }
            if (!added.empty()) {
                auto *group = new CLbGroupParts;
                // The group is formed from the page's selection, which is why each added copy was
                // selected above.
                CLbParts *inFront = group->GroupSelection(page);
                page->InsertPart(group, inFront);
                page->Select(group, 0);
                AppServices::Get().AddPartToObjectList(group);
                group->Invalidate(m_pHost, 1);
            }
        } else {
            Commit(page);
        }
        startPoint = currentPoint = point;
        if (frame)
            m_pHost->PostViewCommand(ID_NEXT_FRAME);
        return;
    }
    // Building point by point.
    const bool pieces = InPieces();
    // The old tail goes before AddPoint changes the outline. Afterwards JoinPoints draws the one
    // new segment and ShowTail starts a tail at the new point.
    if (pieces)
        ShowTail(false);
    else if (HasPoints() && !m_bFresh)
        DrawFeedback();
    point = Constrain(flags, point);
    // Clamping comes after Constrain, so the host has the last word on where the point lies.
    m_pHost->ClampPoint(point);
    m_pPart->AddPoint(point);
    m_pHost->DrawFeedback(m_pPart, &point);
    startPoint = currentPoint = point;
    if (pieces) {
        JoinPoints(m_pPart->GetPointCount());
        ShowTail(true);
    } else {
        DrawFeedback();
    }
    m_bFresh = 1;
}

void CLbPointTool::OnMouseMove(CLbPage *page, int flags, CPointD point)
{
    if (m_nState == 1000) {
        m_pHost->OnToolMove(this, page, flags, point.x, point.y);
        m_bFresh = 0;
        return;
    }
    SetCursor(page, flags, point);
    if (HasPoints()) {
        if (Placing()) {
            const CPointD offset = PlacingOffset(point);
            DrawFeedback();
            // The outline goes to the adjusted position and not to the pointer: from a startPoint
            // at x 10, a pointer at 50 whose offset is held to 30 puts currentPoint at 40.
            currentPoint = CPointD(startPoint.x + offset.x, startPoint.y + offset.y);
            DrawFeedback();
        } else {
            const bool pieces = InPieces();
            if (pieces)
                ShowTail(false);
            else
                DrawFeedback();
            point = Constrain(flags, point);
            m_pHost->ClampPoint(point);
            currentPoint = point;
            if (pieces)
                ShowTail(true);
            else
                DrawFeedback();
        }
    }
    m_bFresh = 0;
}

void CLbPointTool::OnLButtonUp(CLbPage *page, int flags, CPointD point)
{
    if (m_nState == 1000) {
        m_pHost->OnToolClick(this, page, flags, point.x, point.y);
        m_nState = 0;
    }
    m_pHost->SetAutoScrollTimer(0);
}

// Adds no point of its own; it takes the outline away and commits the points already there.
void CLbPointTool::OnLButtonDblClk(CLbPage *page, int, CPointD)
{
    if (m_nState != 1000 && m_pPart) {
        if (InPieces())
            HidePieces();
        else
            DrawFeedback();
        Commit(page);
    }
}

// Answers 1 when a copy was added, otherwise 0. Without a part or a page it merely resets the
// state. It does not take the outline off the screen, so callers do that first.
int CLbPointTool::Commit(CLbPage *page)
{
    int added = 0;
    if (m_pPart && page) {
        m_pHost->PushUndo();
        CLbParts *copy = AddCopyToLabel(page, m_pPart, true);
        added = copy ? 1 : 0;
        // The part serves for the next one.
        m_pPart->RemoveLastPoint(1);
        ForgetPieces();
        RequestSwitchAfterCreate(page, copy);
    }
    m_nState = 0;
    return added;
}

void CLbPointTool::OnRButtonDown(CLbPage *page, int, CPointD)
{
    if (m_nState == 0 && HasPoints() && dynamic_cast<CBanraiStampParts *>(m_pPart)) {
        Commit(page);
    } else if (HasPoints() && !Placing()) {
        const bool pieces = InPieces();
        if (pieces) {
            ShowTail(false);
            // The segment must go while its end point still exists. With four points this takes
            // away the one from index 2 to 3, and RemoveLastPoint then drops index 3.
            JoinPoints(m_pPart->GetPointCount() - 1);
        } else {
            DrawFeedback();
        }
        m_pPart->RemoveLastPoint(0);
        if (HasPoints()) {
            const CPointD *pts = m_pPart->PointArray();
            // The next segment starts from the point that is now last, so Shift must measure from
            // there.
            startPoint = pts[m_pPart->GetPointCount() - 1];
            if (pieces)
                ShowTail(true);
            else
                DrawFeedback();
        } else {
            // The outline is gone with the last point.
            m_bFresh = 1;
            // No points are left by now, so Cancel finds nothing to take away but does request the
            // tool switch.
            Cancel(m_pToolSet->m_bSwitchPending, nullptr, 1);
        }
    } else {
        Cancel(m_pToolSet->m_bSwitchPending, nullptr, 1);
    }
    m_pHost->ContextMenuFlag() = 0;
}

void CLbPointTool::OnKeyDown(CLbPage *page, int key, int, int flags)
{
    // The context menu flag is cleared only when Cancel reports that a shape in progress was
    // removed.
    if (key == vk::Escape) {
        if (Cancel(m_pToolSet->m_bSwitchPending, nullptr, 1))
            m_pHost->ContextMenuFlag() = 0;
        return;
    }
    if (key == vk::Space && m_pPart) {
        if (InPieces()) {
            // Closing changes the tail alone.
            ShowTail(false);
            if (HasPoints())
                m_pPart->ToggleClosed();
            ShowTail(true);
            return;
        }
        // Closing changes the outline, so it is taken away with the old form and drawn again with
        // the new one.
        DrawFeedback();
        if (HasPoints())
            m_pPart->ToggleClosed();
        DrawFeedback();
        return;
    }
    (void)page;
    ScrollKey(key, flags);
}

bool CLbPointTool::Cancel(int deletePart, CLbPage *, int schedule)
{
    bool removed = false;
    // Read before ResetShapePoints below, because the decision on switching tools needs to know
    // whether there were points at the start.
    const bool hadPoints = HasPoints();
    const bool placing = Placing();
    if (m_nState == 0 && hadPoints) {
        if (dynamic_cast<CBanraiStampParts *>(m_pPart))
            m_pHost->InvalidateRect(nullptr, 1);
        else if (InPieces())
            HidePieces();
        else
            DrawFeedback();
        removed = true;
    }
    // Comes after the outline was taken away, since that drawing still needs the points.
    if (m_pPart)
        m_pPart->ResetShapePoints();
    ForgetPieces();
    if (m_pHost && m_nState != 0)
        m_pHost->ReleaseCapture();
    // Cancelling a polyline under construction keeps the tool for the next.
    if (schedule && (!m_pPart || !hadPoints || placing))
        RequestSwitchAfterCancel();
    if (deletePart) {
        delete m_pPart;
        // With the pointer cleared, later clicks take the path without a part instead of touching
        // the deleted one.
        m_pPart = nullptr;
    }
    m_nState = 0;
    return removed;
}
