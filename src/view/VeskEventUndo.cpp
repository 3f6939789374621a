// The design view's host object: undo and redo of whole labels, and what the
// tools need of the view around an edit.
#include "view/VeskEvent.h"

#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/ui/Frames.h"
#include "platform/Profile.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/TextEditPane.h"
#include "textparts/table/LbHyouParts.h"
#include "platform/ui/View.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QMetaObject>
#include <QScrollBar>

#include <algorithm>
#include <new>
#include <utility>
#include <unordered_map>
#include <vector>

namespace {
// The most label copies a history keeps, whatever the settings say.
constexpr int kMaxUndoDepth = 16;

} // namespace

CVeskEvent::~CVeskEvent()
{
    ClearUndoHistory();
}

// --- copies of a label ---

void CVeskEvent::CopyLabel(CLbPage &destination, const CLbPage &source, int light,
                           const std::vector<CLbParts *> &leaveOut)
{
    destination.RemoveAll();
    destination.m_pDocument = source.GetDocument();
    // A copy is never in in-place editing: undo and redo are refused while a
    // part is edited, and a restored label has no edit window for it.
    destination.m_pInPlaceEditPart = nullptr;
    std::unordered_map<const CLbParts *, CLbParts *> copies;
    const auto &parts = source.GetParts();
    // AddPart puts a part in front: add from the back to keep the order.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (std::find(leaveOut.begin(), leaveOut.end(), *it) != leaveOut.end())
            continue;
        CLbParts *copy = (*it)->Clone(light);
        if (!copy)
            continue;
        // A step's copy is the same part at another time, not a duplicate:
        // the data window's steps find it again by its identity.
        copy->TakeIdentityOf(**it);
        if (!destination.AddPart(copy)) {
            delete copy;
            continue;
        }
        copies[*it] = copy;
    }
    const auto &selection = source.GetSelection();
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        if (auto found = copies.find(*it); found != copies.end())
            destination.Select(found->second, 0);
    if (CLbParts *background = source.GetBackground())
        destination.SetBackground(background->Clone(1));
}

std::unique_ptr<CLbPage> CVeskEvent::SnapshotOf(const CLbPage &label, int light)
{
    try {
        auto page = std::make_unique<CLbPage>(label.GetDocument());
        // A text whose typing ended empty is on its way out: undo must not
        // bring it back.
        CopyLabel(*page, label, light, EndedEmptyOn(label));
        return page;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void CVeskEvent::TrimToDepth(std::list<UndoStep> &list)
{
    const int depth = std::clamp(m_pView ? m_pView->UndoDepth : 4, 0, kMaxUndoDepth);
    while (list.size() > size_t(depth))
        list.pop_front();
}

void CVeskEvent::PushStep(UndoStep step)
{
    if (step.empty())
        return;
    m_undo.push_back(std::move(step));
    ++m_nHistoryChanges;
    TrimToDepth(m_undo);
    // A new edit starts a new branch: what was undone before it cannot come
    // back over it.
    m_redo.clear();
}

void CVeskEvent::PushStep(std::unique_ptr<CLbPage> copy)
{
    if (!copy)
        return;
    UndoStep step;
    step.push_back({nullptr, std::move(copy)});
    PushStep(std::move(step));
}

CLbPage *CVeskEvent::TargetOf(const LabelCopy &entry) const
{
    if (!m_pView)
        return nullptr;
    if (!entry.page)
        return m_pView->CurPage;
    // A page of the sheet is put back only while the document still holds
    // it (replacing the pages empties the histories, but never trust that).
    if (CVeskDoc *doc = m_pView->GetDocument())
        for (const auto *pages : {&doc->FrontPages, &doc->BackPages})
            for (const auto &p : *pages)
                if (p.get() == entry.page)
                    return entry.page;
    return nullptr;
}

void CVeskEvent::Restore(const UndoStep &step)
{
    // The labels put back share the snapshot's pictures by their use count:
    // pictures are never changed in place (a change makes a new one), and a
    // copy per step would hold a large photo many times over.
    for (const LabelCopy &entry : step)
        if (CLbPage *target = TargetOf(entry))
            CopyLabel(*target, *entry.copy, 1);
}

void CVeskEvent::PutBack(std::list<UndoStep> &from, std::list<UndoStep> &to)
{
    if (from.empty())
        return;
    UndoStep step = std::move(from.back());
    from.pop_back();
    ++m_nHistoryChanges;
    UndoStep mirror;
    for (const LabelCopy &entry : step)
        if (CLbPage *target = TargetOf(entry))
            if (auto copy = SnapshotOf(*target, 1))
                mirror.push_back({entry.page, std::move(copy)});
    Restore(step);
    if (!mirror.empty()) {
        to.push_back(std::move(mirror));
        TrimToDepth(to);
    }
}

namespace {

// A snug text frame nothing was typed in.
bool IsBlankFrame(CLbParts *part)
{
    auto *text = dynamic_cast<CLbTextParts *>(part);
    return text && text->m_bSnug && text->GetText().empty();
}

} // namespace

// --- the histories ---

void CVeskEvent::EndEditingBeforeSnapshot()
{
    // The copy would hold the text as it was before the typing began (the
    // typed characters are the pane's until editing ends), so one undo of
    // the command would take the typing with it. The text joins no
    // selection: the command works on the parts it was chosen for.
    CLbPage *page = m_pView ? m_pView->CurPage : nullptr;
    if (!page || !page->m_pInPlaceEditPart)
        return;
    // The caller is in the middle of its edit and may hold the text: an
    // empty one waits until it has returned, even outside a command.
    m_bEndingForSnapshot = true;
    const bool ended = EndInPlaceEditing(page, true, false);
    m_bEndingForSnapshot = false;
    if (ended)
        ActivateView();
    if (!m_endedEmpty.empty() && !InCommand())
        if (CVeskView *view = m_pView)
            QMetaObject::invokeMethod(view, [view] { view->Host.RemoveEndedEmptyTexts(); }, Qt::QueuedConnection);
}

void CVeskEvent::LeaveCommand()
{
    if (m_nCommandDepth > 0 && --m_nCommandDepth == 0)
        RemoveEndedEmptyTexts();
}

std::vector<CLbParts *> CVeskEvent::EndedEmptyOn(const CLbPage &page) const
{
    std::vector<CLbParts *> out;
    for (const EndedEmptyText &ended : m_endedEmpty)
        if (ended.page == &page)
            out.push_back(ended.part);
    return out;
}

bool CVeskEvent::PageOfDocument(const CLbPage *page) const
{
    if (!m_pView || !page)
        return false;
    if (page == m_pView->CurPage)
        return true;
    if (CVeskDoc *doc = m_pView->GetDocument())
        for (const auto *pages : {&doc->FrontPages, &doc->BackPages})
            for (const auto &p : *pages)
                if (p.get() == page)
                    return true;
    return false;
}

void CVeskEvent::RemoveEndedEmptyTexts()
{
    if (InCommand() || m_endedEmpty.empty())
        return;
    const std::vector<EndedEmptyText> ended = std::move(m_endedEmpty);
    m_endedEmpty.clear();
    bool removed = false;
    for (const EndedEmptyText &e : ended) {
        // The command may have deleted the part or replaced the labels:
        // only a part still on a label of the document is looked at.
        if (!PageOfDocument(e.page))
            continue;
        const auto &parts = e.page->GetParts();
        if (std::find(parts.begin(), parts.end(), e.part) == parts.end())
            continue;
        if (e.page->m_pInPlaceEditPart == e.part || !(e.part->IsEmpty() || (e.blankFrame && IsBlankFrame(e.part))))
            continue;
        e.part->Invalidate(this, 1);
        AppServices::Get().RemovePart(e.part, false);
        e.page->RemovePart(e.part, true);
        removed = true;
    }
    if (removed)
        UpdateAllViews(3, nullptr);
}

void CVeskEvent::MarkLabelEdited()
{
    // The data window's history stays: its steps never touch a label but
    // through the merge frames' columns, and a column change moves the
    // frames of this history's copies with their columns as well.
    SetModified();
}

void CVeskEvent::PushUndo()
{
    EndEditingBeforeSnapshot();
    CVeskDoc *doc = m_pView ? m_pView->GetDocument() : nullptr;
    m_bModifiedBeforeStep = !doc || doc->IsModified();
    MarkLabelEdited();
    if (!m_pView || !m_pView->CurPage)
        return;
    PushStep(SnapshotOf(*m_pView->CurPage, 1));
}

void CVeskEvent::PushLabelsUndo(const std::vector<CLbPage *> &pages)
{
    EndEditingBeforeSnapshot();
    MarkLabelEdited();
    UndoStep step;
    for (CLbPage *page : pages) {
        if (!page)
            continue;
        auto copy = SnapshotOf(*page, 1);
        // Half a step would undo part of the command: none at all then.
        if (!copy)
            return;
        step.push_back({page, std::move(copy)});
    }
    PushStep(std::move(step));
}

void CVeskEvent::Undo()
{
    if (m_undo.empty() || !m_pView || (!UndoCoversLabels() && !m_pView->CurPage))
        return;
    // The label now differs from what was saved: closing must ask.
    SetModified();
    PutBack(m_undo, m_redo);
}

void CVeskEvent::Redo()
{
    if (m_redo.empty() || !m_pView || (!RedoCoversLabels() && !m_pView->CurPage))
        return;
    MarkLabelEdited();
    PutBack(m_redo, m_undo);
}

void CVeskEvent::TakeBackLastStep()
{
    if (m_undo.empty() || !m_pView)
        return;
    UndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    ++m_nHistoryChanges;
    Restore(step);
}

void CVeskEvent::ClearUndoHistory()
{
    m_undo.clear();
    m_redo.clear();
    ++m_nHistoryChanges;
    DiscardPendingSnapshot();
}

void CVeskEvent::ForEachKeptLabel(const std::function<void(CLbPage &)> &fn)
{
    for (std::list<UndoStep> *history : {&m_undo, &m_redo})
        for (UndoStep &step : *history)
            for (LabelCopy &entry : step)
                if (entry.copy)
                    fn(*entry.copy);
    if (m_pPendingSnapshot)
        fn(*m_pPendingSnapshot);
}

void CVeskEvent::TakePendingSnapshot(CLbParts *part)
{
    if (!dynamic_cast<CLbTextParts *>(part) || !m_pView || !m_pView->CurPage)
        return;
    DiscardPendingSnapshot();
    m_pPendingSnapshot = SnapshotOf(*m_pView->CurPage, 0);
    if (m_pPendingSnapshot)
        m_pPendingPart.reset(part->Clone(0));
}

void CVeskEvent::CommitPendingSnapshot(CLbParts *part)
{
    if (!m_pPendingSnapshot || !m_pPendingPart)
        return;
    const bool same = SameEditedPart(part, m_pPendingPart.get());
    m_pPendingPart.reset();
    if (same)
        return;
    MarkLabelEdited();
    auto copy = SnapshotOf(*m_pPendingSnapshot, 1);
    m_pPendingSnapshot.reset();
    PushStep(std::move(copy));
}

void CVeskEvent::DiscardPendingSnapshot()
{
    m_pPendingSnapshot.reset();
    m_pPendingPart.reset();
}

bool CVeskEvent::SameEditedPart(CLbParts *part, CLbParts *copy)
{
    // What editing can change: the text with its styles, the layout and the
    // face and shadow gradations (not the frame, which editing refits).
    auto *a = dynamic_cast<CLbTextParts *>(part);
    auto *b = dynamic_cast<CLbTextParts *>(copy);
    if (!a || !b)
        return false;
    auto block = [](CLbTextParts *t) {
        const bool unpacked = t->IsUnpacked();
        if (unpacked)
            t->PackEditBuffer();
        std::vector<uint8_t> bytes = t->TextBlock();
        if (unpacked)
            t->UnpackEditBuffer();
        return bytes;
    };
    return a->m_nReserved == b->m_nReserved && a->m_dUnitsPerInch == b->m_dUnitsPerInch &&
           a->m_layout == b->m_layout && a->m_fillGrad == b->m_fillGrad && a->m_shadowGrad == b->m_shadowGrad &&
           a->m_nReservedFlag == b->m_nReservedFlag && a->m_wOutlineOnly == b->m_wOutlineOnly && block(a) == block(b);
}

// --- around an edit ---

const RuntimeClass *CVeskEvent::GetTextViewClass()
{
    if (!m_pView)
        return nullptr;
    if (!m_pTextViewClass) {
        CVeskView *view = m_pView;
        m_pTextViewClass = std::make_unique<RuntimeClass>(
            RuntimeClass{"CTextEditPane", 0, nullptr, [view]() -> CObject * { return new CVeskTextView(view); }});
    }
    return m_pTextViewClass.get();
}

void CVeskEvent::OnDoubleClick(CLbPage *page, int keyFlags)
{
    constexpr unsigned ID_PROPERTIES = 32870;
    constexpr unsigned ID_POINT_EDIT = 32934;
    constexpr int kControl = 0x0008;
    if (!m_pView)
        return;
    const bool control = (keyFlags & kControl) != 0;
    const bool edit = (Profile::app().GetProfileInt("Config", "DClickType", 0) == 0) != control;
    if (!edit) {
        SendViewCommand(ID_PROPERTIES);
        return;
    }
    if (!page || page->GetSelection().size() != 1)
        return;
    CLbParts *part = page->GetSelection().front();
    if (dynamic_cast<CLbDateParts *>(part)) {
        SendViewCommand(ID_PROPERTIES);
        return;
    }
    if (dynamic_cast<CLbTextParts *>(part) && part->IsLocked(0))
        return;
    if (BeginPartEditing(page, part))
        return;
    if (dynamic_cast<CLbHyouParts *>(part) && part->GetAngle() == 0)
        SendViewCommand(ID_POINT_EDIT);
    else
        SendViewCommand(ID_PROPERTIES);
}

bool CVeskEvent::BeginPartEditing(CLbPage *page, CLbParts *part)
{
    if (!page || !part)
        return false;
    if (dynamic_cast<CLbTextParts *>(part)) {
        // The text is typed in its pane, without handles around it.
        page->Deselect(part);
        DrawHandles(nullptr, part, 0, 1);
        UpdateAllViews(3, nullptr);
    }
    TakePendingSnapshot(part);
    if (part->BeginInPlaceEdit(page, this))
        return true;
    DiscardPendingSnapshot();
    return false;
}

bool CVeskEvent::EndInPlaceEditing(CLbPage *page, bool commitSnapshot, bool select, bool dropBlankFrame)
{
    CLbParts *part = page ? page->m_pInPlaceEditPart : nullptr;
    if (!part)
        return false;
    // The view still shows the frame as it stood while the text was typed,
    // under the pane; the frame fits its text once editing ends, so what
    // the old frame and the pane covered is drawn again with the new one.
    part->Invalidate(this, 1);
    if (CVeskTextView *pane = m_pView ? m_pView->TextPane : nullptr)
        pane->InvalidateViewUnder(pane->geometry());
    part->EndInPlaceEdit(page);
    page->m_pInPlaceEditPart = nullptr;
    if (commitSnapshot)
        CommitPendingSnapshot(part);
    part->Invalidate(this, 1);
    const bool blankFrame = dropBlankFrame && IsBlankFrame(part);
    const FreshText fresh = std::exchange(m_freshText, FreshText{});
    if (part->IsEmpty() || blankFrame) {
        if (InCommand() || m_bEndingForSnapshot) {
            m_endedEmpty.push_back({page, part, blankFrame});
        } else {
            AppServices::Get().RemovePart(part, false);
            page->RemovePart(part, true);
            // The text came and went without a word in it: the label is as
            // it was before it was made.
            if (fresh.part == part && fresh.history == m_nHistoryChanges) {
                if (!m_undo.empty()) {
                    m_undo.pop_back();
                    ++m_nHistoryChanges;
                }
                if (CVeskDoc *doc = m_pView ? m_pView->GetDocument() : nullptr; doc && !fresh.wasModified)
                    doc->SetModifiedFlag(false);
            }
        }
    } else {
        if (select)
            page->Select(part, 0);
        AppServices::Get().AddPartToObjectList(part);
    }
    return true;
}

void CVeskEvent::UpdateAllViews(long hint, CLbParts *part)
{
    if (CVeskDoc *doc = m_pView ? m_pView->GetDocument() : nullptr)
        doc->UpdateAllViews(nullptr, hint, part);
}

void CVeskEvent::SetModified()
{
    if (CVeskDoc *doc = m_pView ? m_pView->GetDocument() : nullptr)
        doc->SetModifiedFlag(true);
}

void CVeskEvent::ActivateView()
{
    if (!m_pView)
        return;
    if (ui::ChildFrame *frame = m_pView->GetParentFrame())
        frame->SetActiveView(m_pView, true);
    m_pView->setFocus();
}

void CVeskEvent::SendViewCommand(unsigned id)
{
    if (m_pView)
        m_pView->OnCmdMsg(id, nullptr);
}

void CVeskEvent::PostViewCommand(unsigned id)
{
    if (CVeskView *view = m_pView)
        QMetaObject::invokeMethod(view, [view, id] { view->OnCmdMsg(id, nullptr); }, Qt::QueuedConnection);
}

IntPoint CVeskEvent::ScrollPosition() const
{
    return m_pView ? m_pView->GetScrollPosition() : IntPoint{0, 0};
}

void CVeskEvent::ScrollLine(int bar, int direction)
{
    if (!m_pView)
        return;
    if (QScrollBar *b = m_pView->ScrollBar(bar))
        b->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

CPointD CVeskEvent::DeviceDistanceToLayout(int dx, int dy) const
{
    if (!m_pView)
        return {};
    const CPointD a = m_pView->DPtoLPExact({0, 0});
    const CPointD b = m_pView->DPtoLPExact({double(dx), double(dy)});
    return {b.x - a.x, b.y - a.y};
}

void CVeskEvent::LPtoDPExactPoint(CPointD &point) const
{
    if (m_pView)
        point = m_pView->LPtoDPExact(point);
}
