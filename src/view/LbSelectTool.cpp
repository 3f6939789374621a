/*
 * Turns mouse and key input into selecting, moving, copying and reshaping parts. The press decides
 * what is dragged and stores it in m_nState; OnMouseMove and OnLButtonUp branch on that state, and
 * Cancel drops the drag without applying it. startPoint and currentPoint give the offset last
 * shown, and the release applies that offset rather than its own point. Outlines are removed by
 * drawing them again with the same values, so currentPoint, m_nHandle and m_pPart must stay
 * unchanged until the old outline is off.
 */
#include "view/LbSelectTool.h"
#include "view/ViewCommandIds.h"
#include "foundation/Geometry.h"

#include "parts/AppServices.h"
#include "parts/LbBezierParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/LbPolyParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/LbToolSet.h"
#include "view/VeskEvent.h"

#include <cmath>
#include <vector>

namespace {

using geom::kDegToRad;

// Parts whose points may be dragged freely in point editing: HandleOffset skips the Shift
// constraint for them and TryHandleFeedback the test for a collapsed frame.
bool IsCurve(CLbParts *part)
{
    return dynamic_cast<CLbPolyParts *>(part) || dynamic_cast<CLbBezierParts *>(part);
}

// The single selected part when it is a table being edited cell by cell.
CLbHyouParts *TableInCellEdit(CLbPage *page)
{
    if (!page || page->GetSelection().size() != 1)
        return nullptr;
    auto *table = dynamic_cast<CLbHyouParts *>(page->GetSelection().front());
    return table && table->IsTableModeOn() ? table : nullptr;
}

// A vector turned by degrees (counter-clockwise on the screen).
CPointD TurnVector(CPointD v, double degrees)
{
    if (degrees != 0)
        RotatePoint(degrees * kDegToRad, 0, 0, v);
    return v;
}

double KeepSign(double magnitude, double like)
{
    return std::copysign(magnitude, like);
}

} // namespace

// --- press ---

void CLbSelectTool::OnLButtonDown(CLbPage *page, int flags, CPointD point)
{
    // The tests run in a fixed order and the first match takes the press: in-place editing,
    // special click, guide, handle of a selected part, part, and last the band. Handles come
    // before parts, so a handle lying over another part can still be grabbed.
    m_nState = Idle;
    m_pGuide = nullptr;
    m_pPart = nullptr;
    m_bRadiusHandle = false;
    if (page && page->m_pInPlaceEditPart) {
        // A press outside the part being edited only ends the editing.
        m_pHost->EndInPlaceEditing(page, true);
        m_pHost->ActivateView();
        return;
    }
    startPoint = currentPoint = point;
    m_nHandle = 0;
    m_bFresh = 1;
    if (m_pHost->HandleSpecialClick(this, page, flags, point.x, point.y)) {
        m_nState = Consumed;
        m_pHost->SetCapture();
        return;
    }
    if ((m_pGuide = m_pHost->BeginGuideDrag(this, page, flags, point.x, point.y)) != nullptr) {
        m_pHost->SetCapture();
        m_nState = Guide;
        return;
    }
    if (!page) {
        m_pHost->SetCapture();
        m_nState = Band;
        return;
    }
    const bool shift = (flags & mk::Shift) != 0;

    int index = 0;
    if (CLbParts *part = page->HitTestSelectionHandles(point.x, point.y, index, m_pHost, shift ? 1 : 0)) {
        if (index == m_pHost->RotationHandleOf(part) && !shift) {
            // The same press goes on to the new current tool, so the turn begins without a second
            // click. The rotate tool takes its own capture, so none is set here.
            m_pToolSet->SetTool(page, CLbToolSet::Rotate);
            m_pToolSet->Current()->OnLButtonDown(page, flags, point);
            return;
        }
        m_pHost->SetCapture();
        m_pPart = part;
        m_nHandle = index;
        m_bRadiusHandle = index == m_pHost->RadiusHandleOf(part);
        // startPoint becomes the handle's own point, so the first move brings the handle under the
        // mouse even if the press was slightly beside it. The radius handle is measured from the
        // press point instead.
        if (!m_bRadiusHandle)
            part->GetHandlePoint(startPoint, m_pHost, index);
        currentPoint = startPoint;
        m_pHost->ClampPoint(startPoint);
        m_nState = Handle;
        SetCursor(page, flags, point);
        // Feedback appears at the press, so in this state there is an outline to remove even while
        // m_bFresh is set; Cancel tests for that.
        DrawHandleFeedback(CPointD(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y));
        return;
    }

    CLbParts *part = page->PartFromPoint(point.x, point.y, m_pHost);
    if (part) {
        // A press on an inner rule of the one selected table starts editing
        // its cells.
        auto *table = dynamic_cast<CLbHyouParts *>(part);
        if (table && page->GetSelection().size() == 1 && page->GetSelection().front() == part &&
            !part->IsLocked(0) && !part->IsRotated() && !table->IsInInnerEdit(m_pHost) &&
            table->HitInnerRule(point, m_pHost)) {
            m_pHost->PushUndo();
            m_pHost->SendViewCommand(ID_POINT_EDIT);
            m_pHost->EndInPlaceEditing(page, false);
            // The command may have changed what lies under the point, so the part found before it
            // is not used again.
            part = page->PartFromPoint(point.x, point.y, m_pHost);
        }
    }
    if (part) {
        auto *table = dynamic_cast<CLbHyouParts *>(part);
        const bool wasSelected = page->IsSelected(part);
        // In a table whose cells are edited Shift does not toggle the table, so the press cannot
        // deselect it.
        const bool cellEdit = table && wasSelected && table->IsInInnerEdit(m_pHost);
        const bool toggle = shift && !cellEdit;
        // Pressing an unselected part ends a cell selection elsewhere. The views are updated while
        // the cells are still marked, and only then is the selection cleared.
        if (!wasSelected) {
            for (CLbParts *sel : page->GetSelection())
                if (auto *t = dynamic_cast<CLbHyouParts *>(sel); t && t->IsTableModeOn()) {
                    m_pHost->UpdateAllViews(2, t);
                    t->ClearSelection();
                }
        }
        // A plain press on an unselected part replaces the selection, but one on a selected part
        // keeps the group so that it can be dragged together. The list is copied first because
        // Deselect changes it.
        if (!toggle && !wasSelected && !page->GetSelection().empty()) {
            const std::vector<CLbParts *> old(page->GetSelection().begin(), page->GetSelection().end());
            for (CLbParts *sel : old) {
                page->Deselect(sel);
                AppServices::Get().AddPartToObjectList(sel);
                m_pHost->DrawHandles(nullptr, sel, 0, 1);
            }
            m_pHost->UpdateAllViews(3, nullptr);
        }
        if (cellEdit) {
            m_pHost->UpdateAllViews(2, part);
        } else if (page->Select(part, toggle ? 1 : 0)) {
            m_pHost->DrawHandles(nullptr, part, 0, page->IsSelected(part) ? 0 : 1);
            m_pHost->UpdateAllViews(3, nullptr);
            AppServices::Get().AddPartToObjectList(part);
        }
        // A Shift press may just have deselected the part; then no drag starts and the mouse is
        // not captured.
        if (page->IsSelected(part)) {
            m_pPart = part;
            m_pHost->SetCapture();
            m_nState = Moving;
            SetCursor(page, flags, point);
        }
        return;
    }

    // A press inside the table leaves its cell editing alone and ends here in Idle. One outside
    // deselects the table first and then starts a band.
    if (CLbHyouParts *table = TableInCellEdit(page)) {
        m_pHost->UpdateAllViews(2, table);
        if (table->IsInRect(CRectD(point.x, point.y, point.x + 1, point.y + 1), m_pHost, 0))
            return;
        page->Deselect(table);
        m_pHost->UpdateAllViews(3, nullptr);
        table->ClearSelection();
    }
    m_pHost->SetCapture();
    m_nState = Band;
}

// --- handle feedback ---

bool CLbSelectTool::DragsHandleOutline() const
{
    return m_bRadiusHandle || (m_pPart && m_pPart->IsFineSelect(m_pHost));
}

// Outline drags round the offset and scaled drags do not. The release rounds in the same way, so
// what is applied matches what was shown.
void CLbSelectTool::DrawHandleFeedback(const CPointD &offset)
{
    if (!m_pPart)
        return;
    if (DragsHandleOutline()) {
        m_pPart->TrackHandle(m_pHost, m_nHandle, RoundUnits(offset.x), RoundUnits(offset.y));
        return;
    }
    CPointD opposite;
    double sx = 1, sy = 1;
    ScaleFactorsFor(m_pPart, m_pHost, m_nHandle, offset, opposite, sx, sy);
    m_pPart->TrackScale(m_pHost, sx, sy, opposite);
}

// Needs m_pPart. Draws nothing and returns false when a scale factor is exactly 0; a negative
// factor passes, so a part can be dragged through to its mirrored side.
bool CLbSelectTool::TryHandleFeedback(const CPointD &offset)
{
    if (!m_bRadiusHandle && !m_pPart->IsLine() && !(IsCurve(m_pPart) && m_pPart->IsFineSelect(m_pHost))) {
        CPointD opposite;
        double sx = 1, sy = 1;
        ScaleFactorsFor(m_pPart, m_pHost, m_nHandle, offset, opposite, sx, sy);
        // A part never collapses to no width or height (a line dragged by
        // its points excepted).
        if (sx == 0 || sy == 0)
            return false;
    }
    DrawHandleFeedback(offset);
    return true;
}

// Needs m_pPart. First settles what Shift and Control mean for this handle, then constrains the
// distance from startPoint to the mouse, and last passes it through the part's DragHandleContent.
CPointD CLbSelectTool::HandleOffset(int flags, CPointD point) const
{
    CLbParts *part = m_pPart;
    const bool pointEdit = part->IsFineSelect(m_pHost);
    const bool curvePoints = pointEdit && IsCurve(part);
    const int n = part->GetHandleCount(m_pHost);
    // With 8 or 9 handles the handle decides instead of the Shift key: handle 2, a corner, scales
    // as if Shift were held, and handle 3, an edge, as if it were not. Control hands the choice
    // back to the key, so Control alone scales a corner freely.
    if (!(flags & mk::Control) && (n == 8 || n == 9) && !curvePoints) {
        // Corners scale in proportion, edges never do.
        if (m_nHandle < 8 && m_nHandle % 2 == 0)
            flags |= mk::Shift;
        else
            flags &= ~mk::Shift;
    }
    if ((flags & mk::Control) && (flags & mk::Shift))
        flags &= ~mk::Control;
    CPointD offset(point.x - startPoint.x, point.y - startPoint.y);
    if ((flags & mk::Shift) && !curvePoints) {
        if (pointEdit || m_bRadiusHandle) {
            // The offset is worked out in the part's own axes, so the turn is removed first and
            // put back at the end. Flips change the angle: 30 becomes 150 with flag 1, 330 with
            // flag 2 and 210 with both.
            double angle = part->GetAngle();
            const int flips = part->GetFlipFlags();
            if (flips & 1)
                angle = 180 - angle;
            if (flips & 2)
                angle = 360 - angle;
            CPointD h, o;
            part->GetHandlePoint(h, m_pHost, m_nHandle);
            part->GetOppositeHandle(o, m_pHost, m_nHandle);
            const CPointD span = TurnVector(CPointD(h.x - o.x, h.y - o.y), -angle);
            CPointD d = TurnVector(offset, -angle);
            if (m_bRadiusHandle) {
                CPointD c[4];
                part->GetBoundPolygon(c, 0);
                CRectD box;
                GetBoundingRectD(4, c, box);
                // The radius handle moves equally along both axes, from 0 up to half the shorter
                // side. In an 80 by 40 box the limit is 20, so (35, 28) gives (20, 20) and (12,
                // -5) gives (0, 0).
                const double limit = std::min(box.Width(), box.Height()) / 2;
                const double m = std::min({std::max(d.x, 0.0), std::max(d.y, 0.0), limit});
                d = CPointD(m, m);
            } else if (part->IsLine()) {
                if (std::fabs(d.x) >= std::fabs(d.y))
                    d.y = 0;
                else
                    d.x = 0;
            } else {
                // Both axes take the smaller of the two scale factors, each with its own sign so
                // that mirroring survives. A span of (100, 50) dragged by (20, 30) has factors 1.2
                // and 1.6, so 1.2 is used and the offset becomes (20, 10). A span of 0 counts as
                // factor 1 to avoid dividing by it.
                const double fx = span.x != 0 ? (d.x + span.x) / span.x : 1;
                const double fy = span.y != 0 ? (d.y + span.y) / span.y : 1;
                const double s = std::min(std::fabs(fx), std::fabs(fy));
                d = CPointD((KeepSign(s, fx) - 1) * span.x, (KeepSign(s, fy) - 1) * span.y);
            }
            offset = TurnVector(d, angle);
        } else {
            // Outside point editing the smaller distance is used on both axes: (30, -50) becomes
            // (30, -30).
            const double m = std::min(std::fabs(offset.x), std::fabs(offset.y));
            offset = CPointD(KeepSign(m, offset.x), KeepSign(m, offset.y));
        }
    }
    int handle = m_nHandle;
    part->DragHandleContent(m_pHost, flags, handle, offset, int(startPoint.x), int(startPoint.y), 0, 0);
    return offset;
}

void CLbSelectTool::EraseFeedback()
{
    if (m_bFresh)
        return;
    const CPointD last(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
    switch (m_nState) {
    case Handle:
        DrawHandleFeedback(last);
        break;
    case Moving:
        m_pHost->TrackSelection(m_pPart ? m_pPart->GetPage() : nullptr, last.x, last.y);
        break;
    case Band:
        m_pHost->DrawFocusRect(this);
        break;
    default:
        break;
    }
}

// --- move ---

void CLbSelectTool::OnMouseMove(CLbPage *page, int flags, CPointD point)
{
    switch (m_nState) {
    case Idle:
        m_pHost->SetToolCursorAlt(this, page, flags, point.x, point.y);
        break;
    case Consumed:
        break;
    case Handle: {
        SetCursor(page, flags, point);
        if (!m_pPart)
            break;
        // At the press the feedback was drawn at once: it is always there.
        const CPointD previous(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
        // The old outline goes before AutoScroll, which may shift the view beneath it.
        DrawHandleFeedback(previous);
        m_pHost->AutoScroll(this, flags, point.x, point.y);
        m_pHost->ClampPoint(point);
        const CPointD offset = HandleOffset(flags, point);
        if (TryHandleFeedback(offset)) {
            currentPoint = CPointD(startPoint.x + offset.x, startPoint.y + offset.y);
        } else {
            // The refused offset drew nothing, so the last accepted outline is put back and the
            // drag waits there.
            DrawHandleFeedback(previous);
            currentPoint = CPointD(startPoint.x + previous.x, startPoint.y + previous.y);
        }
        m_bFresh = 0;
        return;
    }
    case Moving: {
        SetCursor(page, flags, point);
        if (!m_pPart || !m_pHost->CanDrag())
            break;
        if (CLbHyouParts *table = DraggedTable(page)) {
            TrackInTable(table, flags, point);
            return;
        }
        // Shift limits the move to the longer axis before clamping. The clamp gets the bounds of
        // the whole selection, so it is not only the grabbed part that counts.
        CPointD offset(point.x - startPoint.x, point.y - startPoint.y);
        if (flags & mk::Shift) {
            if (std::fabs(offset.x) >= std::fabs(offset.y))
                offset.y = 0;
            else
                offset.x = 0;
        }
        CRectD bounds;
        if (page)
            page->GetSelectionBounds(bounds);
        m_pHost->ClampMoveOffset(offset, bounds);
        // The first move draws the outline at the start, where it stays
        // until the drop repaints the view.
        m_pHost->TrackSelection(page, currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
        m_pHost->AutoScroll(this, flags, point.x, point.y);
        m_pHost->TrackSelection(page, offset.x, offset.y);
        currentPoint = CPointD(startPoint.x + offset.x, startPoint.y + offset.y);
        m_bFresh = 0;
        return;
    }
    case Guide:
        if (m_pGuide)
            m_pHost->MoveGuideDrag(this, m_pGuide, flags, point.x, point.y);
        break;
    case Band:
        SetCursor(page, flags, point);
        if (!m_bFresh)
            m_pHost->DrawFocusRect(this);
        m_pHost->AutoScroll(this, flags, point.x, point.y);
        // DrawFocusRect reads the band from this tool, so currentPoint changes only between the
        // call that removes the old frame and the one that draws the new.
        currentPoint = point;
        m_pHost->DrawFocusRect(this);
        m_bFresh = 0;
        return;
    default:
        break;
    }
    m_bFresh = 0;
    currentPoint = point;
}

// --- dragging inside a table whose cells are edited ---

CLbHyouParts *CLbSelectTool::DraggedTable(CLbPage *page) const
{
    // A table returned here gets the drag for its cells or grabbed rule, instead of the outline of
    // the whole selection. It has to be the lone selection and the part that was pressed.
    if (!page || page->GetSelection().size() != 1 || page->GetSelection().front() != m_pPart)
        return nullptr;
    auto *table = dynamic_cast<CLbHyouParts *>(m_pPart);
    return table && table->IsInInnerEdit(m_pHost) && (table->IsTableModeOn() || table->SelectedRule()) ? table
                                                                                                        : nullptr;
}

void CLbSelectTool::TrackInTable(CLbHyouParts *table, int flags, CPointD point)
{
    const CPointD offset(RoundUnits(point.x - startPoint.x), RoundUnits(point.y - startPoint.y));
    const CPointD previous(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
    if (table->IsTableModeOn()) {
        // Only a move into another cell changes the range. The range shown
        // inverted (painted with the selection at the press) is inverted
        // back, then the new one inverted.
        if (!table->HitsOtherCell(offset))
            return;
        // While the mouse stays in one cell currentPoint is left alone, so previous still
        // describes the range on screen.
        table->TrackHandle(m_pHost, 0, previous.x, previous.y);
        m_pHost->AutoScroll(this, flags, point.x, point.y);
        table->TrackHandle(m_pHost, 0, offset.x, offset.y);
    } else {
        // A rule has no outline at the press, so the first move has none to remove.
        if (!m_bFresh)
            table->TrackHandle(m_pHost, 0, previous.x, previous.y);
        m_pHost->AutoScroll(this, flags, point.x, point.y);
        table->TrackHandle(m_pHost, 0, offset.x, offset.y);
    }
    currentPoint = CPointD(startPoint.x + offset.x, startPoint.y + offset.y);
    m_bFresh = 0;
}

// --- release ---

void CLbSelectTool::ApplyMove(CLbPage *page, int flags, const CPointD &offset)
{
    m_pHost->PushUndo();
    if ((flags & mk::Control) && m_pHost->AllowsGesture() && !TableInCellEdit(page)) {
        // The list is copied because Select and Deselect change the selection while the loops run.
        // Originals stay in place and lose the selection to their copies; locked parts are not
        // copied, so if all are locked nothing stays selected.
        const std::vector<CLbParts *> old(page->GetSelection().begin(), page->GetSelection().end());
        std::vector<CLbParts *> copies;
        for (CLbParts *p : old) {
            if (p->IsLocked(0))
                continue;
            CLbParts *copy = p->Clone(0);
            if (!copy)
                continue;
            // The copy belongs to this method until the page accepts it, and is deleted if the
            // page refuses.
            if (!page->AddPart(copy)) {
                delete copy;
                continue;
            }
            copy->Move(offset.x, offset.y);
            copies.push_back(copy);
        }
        for (CLbParts *p : old) {
            page->Deselect(p);
            p->Invalidate(m_pHost, 1);
            AppServices::Get().AddPartToObjectList(p);
        }
        for (CLbParts *copy : copies) {
            page->Select(copy, 0);
            copy->Invalidate(m_pHost, 1);
            AppServices::Get().AddPartToObjectList(copy);
        }
        m_pHost->UpdateAllViews(3, nullptr);
    } else {
        for (CLbParts *p : page->GetSelection()) {
            // Invalidated before and after the move, so both the old and the new place are
            // repainted.
            p->Invalidate(m_pHost, 1);
            p->Move(offset.x, offset.y);
            p->Invalidate(m_pHost, 1);
        }
    }
    m_pHost->SetModified();
}

void CLbSelectTool::OnLButtonUp(CLbPage *page, int flags, CPointD point)
{
    const CPointD offset(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
    switch (m_nState) {
    case Consumed:
        m_pHost->ClampPoint(point);
        m_pHost->OnToolClick(this, page, flags, point.x, point.y);
        break;
    case Handle: {
        if (!m_pPart)
            break;
        // The mode is read before the drag is applied and handed on to ApplyHandleDrag. An outline
        // is removed by drawing it again; scaled feedback goes with the repaint.
        const bool outline = DragsHandleOutline();
        if (outline)
            DrawHandleFeedback(offset);
        const CPointD applied = outline ? CPointD(RoundUnits(offset.x), RoundUnits(offset.y)) : offset;
        // A click on a handle, or a drag that let go where it took hold,
        // changes nothing: no step to undo, nothing to save.
        if (m_bFresh || (applied.x == 0 && applied.y == 0)) {
            m_pPart->Invalidate(m_pHost, 1);
            break;
        }
        m_pHost->PushUndo();
        m_pPart->Invalidate(m_pHost, 1);
        ApplyHandleDrag(m_pPart, m_nHandle, applied, outline);
        m_pPart->Invalidate(m_pHost, 1);
        m_pHost->SetModified();
        break;
    }
    case Moving:
        if (CLbHyouParts *table = DraggedTable(page)) {
            // A range of cells is a selection, not a change; a grabbed rule
            // moves where its outline was.
            if (!table->IsTableModeOn() && !m_bFresh) {
                table->TrackHandle(m_pHost, 0, offset.x, offset.y);
                if (offset.x != 0 || offset.y != 0)
                    ApplyMove(page, flags, offset);
                else
                    table->Invalidate(m_pHost, 1);
            }
        } else if (m_pPart && page && !m_bFresh && (offset.x != 0 || offset.y != 0))
            ApplyMove(page, flags, offset);
        else if (page && !m_bFresh)
            // The outline left at the start goes with a repaint.
            for (CLbParts *p : page->GetSelection())
                p->Invalidate(m_pHost, 1);
        break;
    case Guide:
        if (m_pGuide)
            m_pHost->EndGuideDrag(this, m_pGuide, flags, point.x, point.y);
        break;
    case Band:
        if (!m_bFresh)
            m_pHost->DrawFocusRect(this);
        if (page) {
            // The corners are passed as dragged, not sorted. After a press without a move the band
            // is empty and lies at the press point.
            const CRectD band(startPoint.x, startPoint.y, currentPoint.x, currentPoint.y);
            const std::vector<CLbParts *> changed = page->SelectInRect(band, m_pHost, (flags & mk::Shift) ? 1 : 0);
            for (CLbParts *p : changed)
                m_pHost->DrawHandles(nullptr, p, 0, page->IsSelected(p) ? 0 : 1);
            m_pHost->UpdateAllViews(3, nullptr);
        }
        break;
    default:
        break;
    }
    const int old = m_nState;
    m_pPart = nullptr;
    m_nHandle = 0;
    m_nState = Idle;
    m_pGuide = nullptr;
    EndCapture(old);
    SetCursor(page, flags, point);
}

void CLbSelectTool::OnLButtonDblClk(CLbPage *page, int flags, CPointD)
{
    m_pHost->OnDoubleClick(page, flags);
}

void CLbSelectTool::OnRButtonDown(CLbPage *page, int, CPointD)
{
    if (Cancel(m_pToolSet->m_bSwitchPending, page, 1))
        m_pHost->ContextMenuFlag() = 0;
}

void CLbSelectTool::OnKeyDown(CLbPage *page, int key, int repeat, int flags)
{
    if (key == vk::Escape) {
        Cancel(m_pToolSet->m_bSwitchPending, page, 1);
        return;
    }
    if (key < vk::Left || key > vk::Down) {
        CLbTool::OnKeyDown(page, key, repeat, flags);
        return;
    }
    if (m_nState != Idle || !page)
        return;
    // At least one unlocked part is needed, so that a fully locked selection leaves no empty undo
    // step.
    const auto &sel = page->GetSelection();
    bool anyUnlocked = false;
    for (CLbParts *p : sel)
        anyUnlocked = anyUnlocked || !p->IsLocked(1);
    if (!anyUnlocked)
        return;
    // One unit per key press, with y growing downwards, is the start value that SnapMoveOffset may
    // change for the selection as a whole.
    CPointD offset(key == vk::Left ? -1 : key == vk::Right ? 1 : 0, key == vk::Up ? -1 : key == vk::Down ? 1 : 0);
    m_pHost->PushUndo();
    CRectD bounds;
    page->GetSelectionBounds(bounds);
    m_pHost->SnapMoveOffset(offset, bounds);
    for (CLbParts *p : sel) {
        p->Invalidate(m_pHost, 1);
        p->Move(offset.x, offset.y);
        p->Invalidate(m_pHost, 1);
    }
}

bool CLbSelectTool::Cancel(int, CLbPage *page, int schedule)
{
    bool removed = false;
    if (!m_bFresh || m_nState == Handle) {
        const CPointD last(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y);
        switch (m_nState) {
        case Handle:
            DrawHandleFeedback(last);
            if (m_pPart)
                m_pPart->Invalidate(m_pHost, 1);
            removed = true;
            break;
        case Moving:
            if (!m_bFresh) {
                // Cancel may come without a page; the grabbed part then tells which page's
                // selection was being dragged.
                CLbPage *on = page ? page : (m_pPart ? m_pPart->GetPage() : nullptr);
                if (CLbHyouParts *table = DraggedTable(on))
                    table->TrackHandle(m_pHost, 0, last.x, last.y);
                else
                    m_pHost->TrackSelection(on, last.x, last.y);
                if (on)
                    for (CLbParts *p : on->GetSelection())
                        p->Invalidate(m_pHost, 1);
                removed = true;
            }
            break;
        case Guide:
            m_pHost->InvalidateRect(nullptr, 1);
            removed = true;
            break;
        case Band:
            if (!m_bFresh) {
                m_pHost->DrawFocusRect(this);
                removed = true;
            }
            break;
        default:
            break;
        }
    }
    // This runs even when nothing was dragged, so Escape on an idle tool also leaves cell editing.
    if (CLbHyouParts *table = TableInCellEdit(page)) {
        m_pHost->UpdateAllViews(2, table);
        page->Deselect(table);
        m_pHost->UpdateAllViews(3, nullptr);
        table->ClearSelection();
    }
    const int old = m_nState;
    m_pPart = nullptr;
    m_nHandle = 0;
    m_nState = Idle;
    m_pGuide = nullptr;
    EndCapture(old);
    // The switch is requested even after a drag was dropped, unlike in the rectangle and rotate
    // tools.
    if (schedule)
        RequestSwitchAfterCancel();
    return removed;
}
