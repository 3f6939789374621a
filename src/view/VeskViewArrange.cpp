// The design view's arrange commands on the selected parts of the current
// label: stacking order, flips, quarter turns, free rotation and its reset,
// centring on the label, equal spacing, locking, grouping and the standard
// proportions; block alignment at a click (the arrange dialog asks what to
// line up, the next press of the point tool says where); and the stacking
// order the object list hands back after a drop.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "textparts/LbTextParts.h"
#include "view/ArrangeDlg.h"
#include "view/ArrangeOrder.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <new>

namespace {
constexpr unsigned ID_TO_FRONT = 32841;
constexpr unsigned ID_FORWARD = 32840;
constexpr unsigned ID_BACKWARD = 32838;
constexpr unsigned ID_TO_BACK = 32839;
constexpr unsigned ID_FLIP_H = 32835;
constexpr unsigned ID_FLIP_V = 32849;
constexpr unsigned ID_TURN_RIGHT = 32845;
constexpr unsigned ID_TURN_LEFT = 32844;
constexpr unsigned ID_FREE_ROTATE = 32842;
constexpr unsigned ID_RESET_ROTATION = 32843;
constexpr unsigned ID_CENTRE_H = 32834;
constexpr unsigned ID_CENTRE_V = 32848;
constexpr unsigned ID_SPACE_H = 32836;
constexpr unsigned ID_SPACE_V = 32850;
constexpr unsigned ID_LOCK = 32837;
constexpr unsigned ID_UNLOCK = 32847;
constexpr unsigned ID_GROUP = 32833;
constexpr unsigned ID_UNGROUP = 32846;
constexpr unsigned ID_STANDARD_RATIO = 32832;
constexpr unsigned ID_ALIGN_AT_CLICK = 32831;
constexpr unsigned ID_ALIGN_TO_BLOCK = 32830;
constexpr unsigned ID_ALIGN_TO_LABEL = 32997;

// RegisterArrangeCommands walks this table, so an id that has a case in CanArrange and Arrange but
// no entry here gets neither a command handler nor an enable state.
constexpr unsigned kArrangeIds[] = {
    ID_TO_FRONT,  ID_FORWARD, ID_BACKWARD, ID_TO_BACK,        ID_FLIP_H,         ID_FLIP_V,
    ID_TURN_RIGHT, ID_TURN_LEFT, ID_FREE_ROTATE, ID_RESET_ROTATION, ID_CENTRE_H, ID_CENTRE_V,
    ID_SPACE_H,   ID_SPACE_V, ID_LOCK,     ID_UNLOCK,         ID_GROUP,          ID_UNGROUP,
    ID_STANDARD_RATIO, ID_ALIGN_AT_CLICK, ID_ALIGN_TO_BLOCK, ID_ALIGN_TO_LABEL};

// The box the arrange commands measure a part by: its bound polygon
// without margin, boxed.
CRectD BoxOf(CLbParts *part)
{
    // Boxing the four corners gives an axis-aligned rectangle whatever way the polygon lies, so
    // spacing, centring and alignment compare plain left, right, top and bottom values.
    CPointD poly[4];
    part->GetBoundPolygon(poly, 0);
    CRectD box;
    GetBoundingRectD(4, poly, box);
    return box;
}

// A plain function, so that it can be handed to std::any_of and std::all_of as it stands.
bool Locked(CLbParts *part)
{
    return part->IsLocked(1);
}

} // namespace

// Decides from the page's selection, the locks and the current tool whether a command is offered.
// It changes nothing, and an id it does not know is refused.
bool CVeskView::CanArrange(unsigned id) const
{
    if (SheetView || !CurPage)
        return false;
    const auto &sel = CurPage->GetSelection();
    const size_t n = sel.size();
    const bool anyLocked = std::any_of(sel.begin(), sel.end(), Locked);
    // On an empty selection any_of yields false but all_of yields true, which is why cases that
    // need a part also test n.
    const bool allLocked = std::all_of(sel.begin(), sel.end(), Locked);
    const int tool = CurrentToolKind();
    switch (id) {
    case ID_TO_FRONT:
    case ID_FORWARD:
    case ID_BACKWARD:
    case ID_TO_BACK:
        // With every part of the page selected there is nothing left to pass in front of or
        // behind, so a page of 4 parts allows 1 to 3 selected.
        return n >= 1 && n < CurPage->GetParts().size() && !anyLocked;
    case ID_FLIP_H:
    case ID_FLIP_V:
        return n == 1 && sel.front()->CanFlip() && !anyLocked;
    case ID_TURN_RIGHT:
    case ID_TURN_LEFT:
    case ID_FREE_ROTATE:
        return n == 1 && !anyLocked;
    case ID_RESET_ROTATION:
        // No count is needed here: any_of over an empty selection is already false. One turned
        // part among several is enough.
        return (tool == CLbToolSet::Select || tool == CLbToolSet::Rotate) && !anyLocked &&
               std::any_of(sel.begin(), sel.end(), [](CLbParts *p) { return p->GetAngle() != 0; });
    case ID_CENTRE_H:
    case ID_CENTRE_V:
    case ID_ALIGN_AT_CLICK:
    case ID_ALIGN_TO_LABEL:
        return n >= 1 && !anyLocked;
    case ID_SPACE_H:
    case ID_SPACE_V:
        // Two parts have a single gap between them, so equal gaps mean something only from three
        // parts on.
        return n >= 3 && !anyLocked;
    case ID_LOCK:
        // A partly locked selection enables both locking and unlocking, since each has some part
        // left to change.
        return n >= 1 && !allLocked;
    case ID_UNLOCK:
        return anyLocked;
    case ID_GROUP:
    case ID_ALIGN_TO_BLOCK:
        return n >= 2 && !anyLocked;
    case ID_UNGROUP:
        // The selection may mix groups with other parts; one group is enough, and UngroupSelected
        // passes over the rest.
        return !anyLocked && std::any_of(sel.begin(), sel.end(), [](CLbParts *p) {
                   return dynamic_cast<CLbGroupParts *>(p) != nullptr;
               });
    case ID_STANDARD_RATIO:
        return n >= 1 && !anyLocked &&
               std::all_of(sel.begin(), sel.end(), [](CLbParts *p) { return p->CanFitToContent(); });
    default:
        return false;
    }
}

void CVeskView::RegisterArrangeCommands()
{
    for (unsigned id : kArrangeIds) {
        OnCommand(id, [this](unsigned cmd) { Arrange(cmd); });
        // The id is captured by value because the handler runs long after the loop variable is
        // gone.
        CmdTarget::OnUpdate(id, [this, id](ui::CmdUI &ui) {
            ui.Enable(CanArrange(id));
            if (id == ID_FREE_ROTATE)
                ui.SetCheck(CurrentToolKind() == CLbToolSet::Rotate ? 1 : 0);
        });
    }
}

// Carries out one command. Short cases work in place, the longer ones go to their own methods.
// Since CanArrange is a separate query, the preconditions a case depends on are tested again here
// before the undo step is taken.
void CVeskView::Arrange(unsigned id)
{
    CVeskDoc *doc = GetDocument();
    if (SheetView || !CurPage || !doc)
        return;
    CLbPage *page = CurPage;
    const int tool = CurrentToolKind();
    switch (id) {
    case ID_TO_FRONT:
        return MoveSelectionInStack(arrange::ToFront);
    case ID_FORWARD:
        return MoveSelectionInStack(arrange::Forward);
    case ID_BACKWARD:
        return MoveSelectionInStack(arrange::Backward);
    case ID_TO_BACK:
        return MoveSelectionInStack(arrange::ToBack);
    case ID_FLIP_H:
    case ID_FLIP_V: {
        // Only the part selected last: a flip of several parts about their
        // own centres would tear a composition apart.
        if (page->GetSelection().empty())
            return;
        CLbParts *part = page->GetSelection().front();
        if (!part->CanFlip())
            return;
        Host.PushUndo();
        part->Invalidate(&Host, 1);
        part->Flip(&Host, id == ID_FLIP_H ? 1 : 0);
        part->Invalidate(&Host, 1);
        doc->SetModifiedFlag();
        return;
    }
    case ID_TURN_RIGHT:
    case ID_TURN_LEFT: {
        // Quarter turns and the rotation reset run only under the select and rotate tools; under
        // another tool the command ends without an undo step.
        if (tool != CLbToolSet::Select && tool != CLbToolSet::Rotate)
            return;
        Host.PushUndo();
        // Works on a copy of the selection, so the loop does not depend on the page's own list
        // staying unchanged while parts are altered.
        const std::vector<CLbParts *> sel(page->GetSelection().begin(), page->GetSelection().end());
        for (CLbParts *p : sel) {
            // Invalidated before and after the change, so that both the area the part leaves and
            // the area it comes to occupy are repainted. The other commands that reshape or move
            // parts keep the same pair.
            p->Invalidate(&Host, 1);
            // Right is the negative direction: one turn right followed by one turn left adds -90
            // and 90 and cancels out.
            p->Rotate(id == ID_TURN_RIGHT ? -90.0 : 90.0, nullptr);
            p->Invalidate(&Host, 1);
        }
        doc->SetModifiedFlag();
        return;
    }
    case ID_FREE_ROTATE:
        // Only switches the tool, so neither an undo step nor the modified flag is due yet. The
        // check mark set in RegisterArrangeCommands follows the same tool kind.
        ToolSet.SetTool(page, CLbToolSet::Rotate);
        return;
    case ID_RESET_ROTATION: {
        if (tool != CLbToolSet::Select && tool != CLbToolSet::Rotate)
            return;
        Host.PushUndo();
        for (CLbParts *p : std::vector<CLbParts *>(page->GetSelection().begin(), page->GetSelection().end()))
            if (p->GetAngle() != 0) {
                p->Invalidate(&Host, 1);
                // Sets the angle outright instead of turning back by the current one, so no
                // rounding remainder is left.
                p->SetAngle(0.0);
                p->Invalidate(&Host, 1);
            }
        doc->SetModifiedFlag();
        return;
    }
    case ID_CENTRE_H:
    case ID_CENTRE_V: {
        if (page->GetSelection().empty())
            return;
        Host.PushUndo();
        const CRectD label = CurrentLabelRect();
        const bool horizontal = id == ID_CENTRE_H;
        // The offset is worked out for each part from its own box, so several parts end on one
        // common centre line rather than moving as a block. With a label from 0 to 100 and a part
        // from 10 to 30, the shift is 50 - 20 = 30 and the part ends at 40 to 60.
        MoveSelectionBy([&](const CRectD &b) {
            return horizontal ? CPointD((label.left + label.right) / 2 - (b.left + b.right) / 2, 0)
                              : CPointD(0, (label.top + label.bottom) / 2 - (b.top + b.bottom) / 2);
        });
        doc->SetModifiedFlag();
        return;
    }
    case ID_SPACE_H:
    case ID_SPACE_V: {
        const std::vector<CLbParts *> sel(page->GetSelection().begin(), page->GetSelection().end());
        // Tested before the undo step, so that a selection too small to space leaves no step
        // behind.
        if (sel.size() < 3)
            return;
        Host.PushUndo();
        const bool horizontal = id == ID_SPACE_H;
        std::vector<arrange::Span> spans;
        // Spans are added in the order of sel, and offsets[i] is later applied to sel[i]; sorting
        // either one in between would move the wrong parts.
        for (CLbParts *p : sel) {
            const CRectD b = BoxOf(p);
            spans.push_back(horizontal ? arrange::Span{b.left, b.right} : arrange::Span{b.top, b.bottom});
        }
        const std::vector<double> offsets = arrange::EqualSpacingOffsets(spans);
        for (size_t i = 0; i < sel.size(); ++i) {
            sel[i]->Invalidate(&Host, 1);
            sel[i]->Move(horizontal ? offsets[i] : 0, horizontal ? 0 : offsets[i]);
            sel[i]->Invalidate(&Host, 1);
        }
        doc->SetModifiedFlag();
        return;
    }
    case ID_LOCK:
    case ID_UNLOCK: {
        Host.PushUndo();
        const bool lock = id == ID_LOCK;
        bool changed = false;
        for (CLbParts *p : page->GetSelection())
            if (Locked(p) != lock) {
                p->SetLocked(lock ? 1 : 0);
                p->Invalidate(&Host, 1);
                changed = true;
            }
        if (changed)
            doc->SetModifiedFlag();
        return;
    }
    case ID_GROUP:
        return GroupSelected();
    case ID_UNGROUP:
        return UngroupSelected();
    case ID_STANDARD_RATIO:
        return RestoreStandardRatio();
    case ID_ALIGN_AT_CLICK:
    case ID_ALIGN_TO_BLOCK:
    case ID_ALIGN_TO_LABEL: {
        CArrangeDlg dlg(this);
        dlg.m_strCaption = id == ID_ALIGN_AT_CLICK   ? QStringLiteral("ブロック合わせ－マウスクリック位置で")
                           : id == ID_ALIGN_TO_BLOCK ? QStringLiteral("ブロック合わせ－ブロックに対して")
                                                     : QStringLiteral("ブロック合わせ－ラベルに対して");
        // Any result but 1 leaves the click mode, the edge choices and the tool as they were.
        if (dlg.DoModal() != 1)
            return;
        // The choice is kept in ClickMode, AlignH and AlignV until RunAlignClick reads it at the
        // press: 3 aligns at the point, 4 to a selected block, 5 to the label edge. The undo step
        // is taken then, not here, because nothing has moved yet.
        ClickMode = id == ID_ALIGN_AT_CLICK ? 3 : id == ID_ALIGN_TO_BLOCK ? 4 : 5;
        AlignH = dlg.m_nHorizontal;
        AlignV = dlg.m_nVertical;
        ToolSet.SetTool(page, CLbToolSet::Point);
        return;
    }
    default:
        return;
    }
}

// Reorders a copy of the stack and gives the page the finished order in one call, then repeats the
// same move in the object list for the parts reported in moved, so that list and page agree.
void CVeskView::MoveSelectionInStack(int how)
{
    CLbPage *page = CurPage;
    Host.PushUndo();
    std::list<CLbParts *> order(page->GetParts().begin(), page->GetParts().end());
    std::vector<CLbParts *> moved;
    arrange::MoveInStack<CLbParts *>(
        order, [page](CLbParts *const &p) { return page->IsSelected(p); }, arrange::StackMove(how), &moved);
    page->SetPartOrder(std::vector<CLbParts *>(order.begin(), order.end()));
    for (CLbParts *p : moved) {
        p->Invalidate(&Host, 1);
        AppServices::Get().MovePartInObjectList(p, how);
    }
    if (CVeskDoc *doc = GetDocument())
        doc->SetModifiedFlag();
    // Comes after the rows have been moved, so that the selection is matched against the final
    // order.
    AppServices::Get().SyncObjectListSelection(page);
}

// Asks the callback for a shift for each selected part, passing the box as it is before that part
// moves. Locked parts are skipped. The caller takes the undo step beforehand and sets the modified
// flag afterwards.
void CVeskView::MoveSelectionBy(const std::function<CPointD(const CRectD &box)> &offset)
{
    const std::vector<CLbParts *> sel(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    for (CLbParts *p : sel) {
        if (p->IsLocked(0))
            continue;
        const CPointD d = offset(BoxOf(p));
        p->Invalidate(&Host, 1);
        p->Move(d.x, d.y);
        p->Invalidate(&Host, 1);
    }
}

void CVeskView::GroupSelected()
{
    CLbPage *page = CurPage;
    CVeskDoc *doc = GetDocument();
    if (page->GetSelection().empty())
        return;
    Host.PushUndo();
    // The order and the selection before, so that a group that cannot be
    // made gives its parts back to the page where they were.
    const std::vector<CLbParts *> before(page->GetParts().begin(), page->GetParts().end());
    const std::vector<CLbParts *> selected(page->GetSelection().begin(), page->GetSelection().end());
    // Declared outside the try block so that the handler can reach it. If the allocation itself
    // throws, it is still null and there are no parts to give back, only the message to show.
    CLbGroupParts *group = nullptr;
    try {
        group = new CLbGroupParts();
        CLbParts *inFront = group->GroupSelection(page);
        // GroupSelection hands back the part that fixes the group's place in the stack, so the
        // group goes in where its members were taken from rather than at a place chosen here.
        page->InsertPart(group, inFront);
        page->Select(group, 0);
        AppServices::Get().AddPartToObjectList(group);
        AppServices::Get().SyncObjectListSelection(page);
        ui::View::InvalidateRect(nullptr, true);
        if (doc)
            doc->SetModifiedFlag();
    } catch (...) {
        if (group)
            GiveBackGroupedParts(group, before, selected);
        messageBox(IDS_GROUP_FAILED, MB_OK, this);
    }
}

// Undoes a grouping that failed at whatever step: frees the group, relists its parts and restores
// the earlier stacking order and selection. Both vectors must have been taken before the grouping
// began.
void CVeskView::GiveBackGroupedParts(CLbGroupParts *group, const std::vector<CLbParts *> &before,
                                     const std::vector<CLbParts *> &selected)
{
    CLbPage *page = CurPage;
    // The children are taken out and their parent link cleared before the group is deleted, so
    // that none of them keeps a pointer to it.
    std::list<CLbParts *> children = group->TakeChildren();
    for (CLbParts *child : children)
        child->SetParentGroup(nullptr);
    // The page has to let go of the group before the delete, or its list would hold a dangling
    // pointer.
    page->RemovePart(group, false);
    delete group;
    // A part the group took half-way may still be listed on the page.
    for (CLbParts *p : before) {
        page->InsertPart(p, nullptr);
        p->SetPage(page);
    }
    // The insertions above only make sure the parts are listed; their stacking comes from this
    // call.
    page->SetPartOrder(before);
    page->Deselect(nullptr);
    // Selected from last to first because the newest selection stands at the front, as the flip
    // command also assumes. For A, B, C with A in front, the calls go C, B, A and A is in front
    // again.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        page->Select(*it, 0);
    // Rebuilt as a whole, because the failure may have come before or after the group's row was
    // added.
    AppServices::Get().RefreshObjectList();
    ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::UngroupSelected()
{
    CLbPage *page = CurPage;
    Host.PushUndo();
    const std::vector<CLbParts *> sel(page->GetSelection().begin(), page->GetSelection().end());
    std::vector<CLbGroupParts *> groups;
    // The groups are gathered first and dissolved in a second loop. Each is deselected beforehand
    // so that the selection does not go on naming a group that has been taken apart; a locked
    // group stays selected and whole.
    for (CLbParts *p : sel)
        if (auto *g = dynamic_cast<CLbGroupParts *>(p); g && !Locked(g)) {
            page->Deselect(g);
            groups.push_back(g);
        }
    for (CLbGroupParts *g : groups)
        page->Ungroup(g);
    ui::View::InvalidateRect(nullptr, true);
    if (CVeskDoc *doc = GetDocument())
        doc->SetModifiedFlag();
    AppServices::Get().RefreshObjectList();
}

void CVeskView::RestoreStandardRatio()
{
    CLbPage *page = CurPage;
    Host.PushUndo();
    std::vector<CLbTextParts *> texts;
    bool restored = false;
    for (CLbParts *p : std::vector<CLbParts *>(page->GetSelection().begin(), page->GetSelection().end())) {
        if (p->IsLocked(0))
            continue;
        // Texts are tested first and set aside, so a text never reaches MakeSquare even when it
        // can be fitted to its content.
        if (auto *t = dynamic_cast<CLbTextParts *>(p)) {
            texts.push_back(t);
        } else if (p->CanFitToContent()) {
            p->Invalidate(&Host, 1);
            p->MakeSquare();
            p->Invalidate(&Host, 1);
            restored = true;
        }
    }
    // A text goes back to the standard character shape only (code 3, shape
    // 0 normal); its face, size and the rest stay as they are.
    for (CLbTextParts *t : texts) {
        if (!t->CanFitToContent())
            continue;
        static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
        int result = 1;
        t->ApplyStyleAttribute(AppServices::Get().GetTextMetrics(), {{3, 0}}, result, true, true, false);
        static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
    }
    if (restored || !texts.empty())
        if (CVeskDoc *doc = GetDocument())
            doc->SetModifiedFlag();
}

// --- block alignment ---

// Moves every selected unlocked part but `except` so that its chosen edges
// or centres (AlignH, AlignV) lie on target; the document is modified only
// when a part moved.
void CVeskView::AlignSelectionOnto(CPointD target, CLbParts *except)
{
    // Takes no undo step of its own; AlignSelectionAt and AlignSelectionToPart do that before
    // calling.
    bool moved = false;
    for (CLbParts *p : std::vector<CLbParts *>(CurPage->GetSelection().begin(), CurPage->GetSelection().end())) {
        if (p == except || Locked(p))
            continue;
        const CRectD b = BoxOf(p);
        const double dx = arrange::AlignOffset(AlignH, b.left, b.right, target.x);
        const double dy = arrange::AlignOffset(AlignV, b.top, b.bottom, target.y);
        // A part already in place on both axes is left alone, so a click that shifts nothing does
        // not mark the document modified.
        if (dx == 0 && dy == 0)
            continue;
        p->Invalidate(&Host, 1);
        p->Move(dx, dy);
        p->Invalidate(&Host, 1);
        moved = true;
    }
    if (moved)
        if (CVeskDoc *doc = GetDocument())
            doc->SetModifiedFlag();
}

bool CVeskView::AlignSelectionAt(double x, double y)
{
    Host.PushUndo();
    if (CurPage)
        AlignSelectionOnto({x, y}, nullptr);
    return true;
}

// Lines up the other selected parts with the one under the click. Unselected parts are not
// considered, and a click that misses the selection returns false before any undo step is taken.
bool CVeskView::AlignSelectionToPart(double x, double y)
{
    if (!CurPage)
        return false;
    CLbParts *reference = nullptr;
    for (CLbParts *p : CurPage->GetSelection())
        if (p->HitTest(x, y, &Host)) {
            reference = p;
            break;
        }
    if (!reference)
        return false;
    // Starts as the click itself; an axis whose choice lies outside 0 to 2 keeps that coordinate.
    CPointD target(x, y);
    int handle = 0;
    // A press on a handle takes the handle's exact point for both axes, whatever edges were
    // chosen. Elsewhere the reference supplies its own edge or centre: for a box from 20 to 60,
    // AlignH 0, 1 and 2 give 20, 40 and 60.
    if (reference->HitTestHandle(x, y, handle, &Host)) {
        reference->GetHandlePoint(target, &Host, handle);
    } else {
        const CRectD b = BoxOf(reference);
        if (AlignH >= 0 && AlignH <= 2)
            target.x = AlignH == 0 ? b.left : AlignH == 1 ? (b.left + b.right) / 2 : b.right;
        if (AlignV >= 0 && AlignV <= 2)
            target.y = AlignV == 0 ? b.top : AlignV == 1 ? (b.top + b.bottom) / 2 : b.bottom;
    }
    Host.PushUndo();
    // The reference is excepted so that it stays put while the others come to it.
    AlignSelectionOnto(target, reference);
    return true;
}

// Accepts a click only in a band around the label's outline and aligns to the corner of the
// quarter it falls in. AlignSelectionAt takes the undo step, so a rejected click leaves none.
bool CVeskView::AlignSelectionToLabelEdge(double x, double y)
{
    CVeskDoc *doc = GetDocument();
    if (!CurPage || !doc)
        return false;
    const CPointD size = doc->GetLabelSize(CurPage);
    // The label is centred on the origin here and its edges are cut to whole units: a width of 100
    // gives -50 and 50.
    const int l = int(size.x * -0.5), t = int(size.y * -0.5);
    const int r = int(size.x - size.x / 2), b = int(size.y - size.y / 2);
    // The band reaches 18 pixels either side of the edge at any zoom.
    const CPointD origin = DPtoLPExact({0, 0});
    const CPointD far = DPtoLPExact({18, 18});
    // Subtracting the converted origin removes any scroll offset and leaves the length of 18
    // pixels in label units; fabs covers an axis that runs the other way.
    const double mx = std::fabs(far.x - origin.x), my = std::fabs(far.y - origin.y);
    // The band is what lies within the enlarged rectangle but not inside the shrunken one. With
    // edges at -50 and 50 and a margin of 4, x = -48 is in the band and x = -40 is not, unless y
    // is near an edge.
    const bool outer = x >= l - mx && x <= r + mx && y >= t - my && y <= b + my;
    const bool inner = x > l + mx && x < r - mx && y > t + my && y < b - my;
    if (!outer || inner)
        return false;
    const int midX = (l + r) / 2, midY = (t + b) / 2;
    // Both coordinates snap, even for a click halfway along one side. On a 100 by 60 label a click
    // at (-48, 5) gives the target (-50, 30).
    return AlignSelectionAt(x < midX ? l : r, y < midY ? t : b);
}

// Returns true when the press was used for an alignment and false when the mode is not an
// alignment one or the click missed its block or edge. ClickMode is left as it is.
bool CVeskView::RunAlignClick(CPointD at)
{
    switch (ClickMode) {
    case 3:
        AlignSelectionAt(at.x, at.y);
        return true;
    case 4:
        return AlignSelectionToPart(at.x, at.y);
    case 5:
        return AlignSelectionToLabelEdge(at.x, at.y);
    default:
        return false;
    }
}

// Takes over the given order as the page's stacking order and clears the selection. The undo step
// comes before both, and the document counts as modified without comparing the old order with the
// new.
void CVeskView::ApplyListOrder(const std::vector<CLbParts *> &parts)
{
    if (!CurPage)
        return;
    Host.PushUndo();
    CurPage->SetPartOrder(parts);
    CurPage->Deselect(nullptr);
    ui::View::InvalidateRect(nullptr, true);
    if (CVeskDoc *doc = GetDocument())
        doc->SetModifiedFlag();
}
