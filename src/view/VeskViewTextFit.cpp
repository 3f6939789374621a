// Text frames made as wide (horizontal writing) or as tall (vertical
// writing) as the label, or as the text part selected last: the characters
// keep their size and the lines break anew.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/ui/CmdTarget.h"
#include "textparts/LbTextParts.h"

namespace {

// Resizes selected text frames to the label, to the first selected text, or to their own content.
// The first two share ResizeTextFrame, which works on the unturned frame and hands the result to a
// callback that shifts it into place. Horizontal text is fitted by width and vertical text by
// height. Each command takes its texts from SelectedTextParts, passes over locked ones, and pushes
// a single undo step before the first change.
constexpr unsigned ID_FIT_TO_LABEL = 32988;
constexpr unsigned ID_FIT_TO_BLOCK_FIRST = 32989; // left (top), centre, right (bottom)
constexpr unsigned ID_FIT_TO_BLOCK_LAST = 32991;
constexpr unsigned ID_FIT_FRAME_TO_TEXT = 33025;

// The frame as the part would have it unturned.
CRectD UnturnedFrame(CLbTextParts *t)
{
    const double angle = t->GetAngle();
    // Measured at angle 0, so width and height run along the text's own axes. The angle is put
    // back before returning, which makes this a query for the caller.
    t->SetAngle(0);
    const CRectD frame = t->GetTextFrame();
    t->SetAngle(angle);
    return frame;
}

} // namespace

// Resizes by dragging one of the part's own handles by the difference between the wanted and the
// present extent: a frame 300 wide with an extent of 500 has handle 4 moved by +200. Vertical text
// uses handle 6 and the height instead.
void CVeskView::ResizeTextFrame(CLbTextParts *t, double extent, const std::function<void(const CRectD &)> &place)
{
    static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
    const double angle = t->GetAngle();
    t->SetAngle(0);
    const CRectD before = t->GetTextFrame();
    // The frame changes and the characters keep their size.
    t->m_nDragFlags = TEXT_DRAG_REFLOW;
    if (t->IsVertical())
        t->MoveHandle(&Host, 6, 0, extent - before.Height());
    else
        t->MoveHandle(&Host, 4, extent - before.Width(), 0);
    // Cleared straight after the drag, so that the reflow flag governs this one MoveHandle call.
    t->m_nDragFlags = 0;
    // Must run before the angle is restored: the callback compares this frame with other unturned
    // edges.
    place(t->GetTextFrame());
    t->SetAngle(angle);
    static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
}

void CVeskView::FitTextToLabel()
{
    CVeskDoc *doc = GetDocument();
    if (SheetView || !CurPage || !doc)
        return;
    const CPointD size = doc->GetLabelSize(CurPage);
    // The label is centred on the origin: a size of 1000 by 600 gives -500 to 500 across and -300
    // to 300 down.
    const CRectD label(-size.x / 2, -size.y / 2, size.x / 2, size.y / 2);
    Host.PushUndo();
    for (CLbTextParts *t : SelectedTextParts()) {
        if (t->IsLocked(1))
            continue;
        const bool vertical = t->IsVertical();
        // Only the fitted axis is moved. Horizontal text goes to the label's left edge and keeps
        // its height on the label; a frame whose left is -200 on a label starting at -500 moves by
        // -300.
        ResizeTextFrame(t, vertical ? size.y : size.x, [&](const CRectD &f) {
            if (vertical)
                t->Move(0, label.top - f.top);
            else
                t->Move(label.left - f.left, 0);
        });
    }
    doc->SetModifiedFlag(true);
}

void CVeskView::FitTextToBlock(int anchor)
{
    CVeskDoc *doc = GetDocument();
    const std::vector<CLbTextParts *> texts = SelectedTextParts();
    if (SheetView || !doc || texts.size() < 2)
        return;
    // The text part selected last (a locked one too) gives the extent.
    const CRectD reference = UnturnedFrame(texts.front());
    Host.PushUndo();
    for (size_t i = 1; i < texts.size(); ++i) {
        CLbTextParts *t = texts[i];
        if (t->IsLocked(1))
            continue;
        const bool vertical = t->IsVertical();
        // The target's own direction picks which side of the reference counts, not the reference's
        // direction.
        const double extent = vertical ? reference.Height() : reference.Width();
        // Taken before the resize, because the callback needs the old edges after the frame has
        // changed.
        const CRectD was = UnturnedFrame(t);
        ResizeTextFrame(t, extent, [&](const CRectD &f) {
            // The remembered edge (or centre) stays where it was.
            auto keep = [anchor](double lo, double hi, double nowLo, double nowHi) {
                // Say a frame spanned 100 to 300 and now spans 100 to 600. Anchor 0 moves it by 0,
                // anchor 1 by 200 - 350 = -150, and anchor 2 by 300 - 600 = -300.
                if (anchor == 0)
                    return lo - nowLo;
                if (anchor == 1)
                    return (lo + hi) / 2 - (nowLo + nowHi) / 2;
                return hi - nowHi;
            };
            if (vertical)
                t->Move(0, keep(was.top, was.bottom, f.top, f.bottom));
            else
                t->Move(keep(was.left, was.right, f.left, f.right), 0);
        });
    }
    doc->SetModifiedFlag(true);
}

// Keeps the order of the page's selection and drops parts of other kinds. Callers rely on that
// order, since they take entry 0 as the reference. Without a current page the list is empty.
std::vector<CLbTextParts *> CVeskView::SelectedTextParts() const
{
    std::vector<CLbTextParts *> out;
    if (CurPage)
        for (CLbParts *p : CurPage->GetSelection())
            if (auto *t = dynamic_cast<CLbTextParts *>(p))
                out.push_back(t);
    return out;
}

bool CVeskView::FitFramesToText()
{
    CVeskDoc *doc = GetDocument();
    std::vector<CLbTextParts *> texts;
    // Locked texts are filtered out first, so a selection with nothing to change returns false
    // before an undo step is pushed.
    for (CLbTextParts *t : SelectedTextParts())
        if (!t->IsLocked(1))
            texts.push_back(t);
    if (!doc || texts.empty())
        return false;
    Host.PushUndo();
    for (CLbTextParts *t : texts) {
        static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
        // Justified text keeps its frame: its lines are spread to it.
        t->MakeSquare();
        static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
    }
    doc->SetModifiedFlag(true);
    return true;
}

void CVeskView::RegisterTextFitCommands()
{
    using ui::CmdUI;
    OnCommand(ID_FIT_FRAME_TO_TEXT, [this](unsigned) { FitFramesToText(); });
    CmdTarget::OnUpdate(ID_FIT_FRAME_TO_TEXT, [this](CmdUI &ui) {
        bool any = false;
        for (CLbTextParts *t : SelectedTextParts())
            any |= t->CanFitToContent();
        ui.Enable(any && !SelectionLocked());
    });
    OnCommand(ID_FIT_TO_LABEL, [this](unsigned) { FitTextToLabel(); });
    CmdTarget::OnUpdate(ID_FIT_TO_LABEL, [this](CmdUI &ui) {
        bool any = false;
        for (CLbTextParts *t : SelectedTextParts())
            any |= !t->IsLocked(1);
        ui.Enable(!SheetView && any && !SelectionLocked());
    });
    // The three ids must stay consecutive: the offset from the first is the anchor (32989 gives 0,
    // 32991 gives 2) and also the index into the captions below.
    OnCommandRange(ID_FIT_TO_BLOCK_FIRST, ID_FIT_TO_BLOCK_LAST,
                   [this](unsigned id) { FitTextToBlock(int(id - ID_FIT_TO_BLOCK_FIRST)); });
    CmdTarget::OnUpdateRange(ID_FIT_TO_BLOCK_FIRST, ID_FIT_TO_BLOCK_LAST, [this](CmdUI &ui) {
        const std::vector<CLbTextParts *> texts = SelectedTextParts();
        bool enable = !SheetView && texts.size() >= 2;
        // Entry 0 is left out because the reference is only read, so it may be locked.
        for (size_t i = 1; enable && i < texts.size(); ++i)
            enable = !texts[i]->IsLocked(1);
        for (size_t i = 1; enable && i < texts.size(); ++i)
            enable = texts[i]->IsVertical() == texts.front()->IsVertical();
        ui.Enable(enable);
        // Leaves before texts.front() is used for the caption, since the list may be empty here.
        if (!enable)
            return;
        static const char *const horizontal[] = {"ブロックに合わせる（左基準）(&H)", "ブロックに合わせる（中央基準）(&N)",
                                                  "ブロックに合わせる（右基準）(&M)"};
        static const char *const vertical[] = {"ブロックに合わせる（上基準）(&H)", "ブロックに合わせる（中央基準）(&N)",
                                                "ブロックに合わせる（下基準）(&M)"};
        const unsigned i = ui.m_nID - ID_FIT_TO_BLOCK_FIRST;
        ui.SetText(QString::fromUtf8(texts.front()->IsVertical() ? vertical[i] : horizontal[i]));
    });
}
