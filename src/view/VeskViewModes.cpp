// How the design view shows frames, which side of the sheet it shows, and the
// smaller commands of the label: table rules and merged cells, the column
// type of a merge frame, the hand tool, deleting every part of the label,
// the text-direction buttons and the snug text frame.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "textparts/LbTextParts.h"
#include "parts/VectorLook.h"
#include "textparts/table/LbHyouParts.h"
#include "view/ViewServices.h"

#include <QString>

#include <array>

namespace {
constexpr unsigned ID_FRAMES_ALL = 33002;
constexpr unsigned ID_FRAMES_MERGE = 33004;
constexpr unsigned ID_FRAMES_NONE = 33006;
constexpr unsigned ID_BACK_SIDE = 32993;
constexpr unsigned ID_RULES_BEGIN = 33000;
constexpr unsigned ID_RULES_END = 33001;
constexpr unsigned ID_MERGE_CELLS = 32998;
constexpr unsigned ID_UNMERGE_CELLS = 32999;
constexpr unsigned ID_HAND_TOOL = 33023;
constexpr unsigned ID_DELETE_ALL = 33041;
constexpr unsigned ID_TEXT_VERTICAL = 33042;
constexpr unsigned ID_TEXT_HORIZONTAL = 33043;
constexpr unsigned ID_SNUG_FRAME = 33046;
constexpr unsigned ID_INSERT_TEXT = 32881;

// The merge column types the design view sets, by command.
constexpr std::array<std::pair<unsigned, uint32_t>, 11> kColumnTypes = {{
    {32782, 0}, // ﾃｷｽﾄ
    {32777, 1}, // ｲﾒｰｼﾞ
    {32780, 2}, // JAN-8
    {32779, 3}, // JAN-13
    {32775, 4}, // CODE39
    {32774, 5}, // CODE128
    {32783, 6}, // UPC-A
    {32784, 7}, // UPC-E
    {32781, 8}, // NW-7
    {32778, 9}, // ITF
    {32776, 10}, // customer barcode
}};

// Linear search of the table, so command 32779 gives type 3. A command that is not listed gives 0,
// the same value as the entry for 32782, so a caller cannot tell the two apart. The handlers that
// lead here are registered from this same table.
uint32_t ColumnTypeOf(unsigned id)
{
    for (const auto &[command, type] : kColumnTypes)
        if (command == id)
            return type;
    return 0;
}
} // namespace

// Null stands for no page, nothing selected and several parts selected alike. Callers may hand the
// result straight to dynamic_cast, which turns null into null.
CLbParts *CVeskView::OnlySelectedPart() const
{
    if (!CurPage || CurPage->GetSelection().size() != 1)
        return nullptr;
    return CurPage->GetSelection().front();
}

CLbHyouParts *CVeskView::TableInCellEdit() const
{
    // Cell editing is on from the start of rule editing, before any cell or
    // rule is picked.
    auto *table = dynamic_cast<CLbHyouParts *>(OnlySelectedPart());
    // The host is cast because this method is const while IsInInnerEdit takes a pointer to a
    // non-const host. A table returned here is the only selected part, so CurPage is set whenever
    // the result is not null.
    return table && table->IsInInnerEdit(const_cast<CVeskEvent *>(&Host)) ? table : nullptr;
}

// The mode is held in the view, in the host and in the profile, and the three are written together
// so they cannot drift apart. The menu's check marks read the view's copy. Without a page nothing
// is stored at all.
void CVeskView::SetBlockFrameView(int mode)
{
    if (!CurPage)
        return;
    BlockFrameView = mode;
    Host.m_nBlockFrameView = mode;
    Profile::app().WriteProfileInt("Config", "BlockFrameView", mode);
    ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::ToggleBackSide()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !doc->BackSideEnabled)
        return;
    // The text being typed ends on its own side, before another label
    // comes under its pane.
    if (CurPage && CurPage->m_pInPlaceEditPart)
        EndTextEditing();
    doc->ActiveSide = doc->ActiveSide ? 0 : 1;
    // Steps recorded before the switch cannot be undone after it.
    Host.ClearUndoHistory();
    // The label with the same number is looked for on the side just made active. If there is none,
    // that side's first label is shown instead.
    if (CLbPage *page = doc->GetLabelPage(CurLabel))
        CurPage = page;
    else if (!doc->ActivePages().empty())
        CurPage = doc->ActivePages().front().get();
    ui::View::InvalidateRect(nullptr, true);
}

// The type is kept in the document by column number and not in the frame, so frames that share a
// column share its type. Anything but a single selected merge frame with a valid column is
// ignored.
void CVeskView::SetMergeColumnType(unsigned id)
{
    CVeskDoc *doc = GetDocument();
    auto *frame = dynamic_cast<CLbFrameParts *>(OnlySelectedPart());
    // The column is checked at both ends before it is cast to size_t and used as an index: with
    // three column types, 0 to 2 pass, while -1 and 3 are turned away.
    if (!doc || SheetView || doc->IsExtracting() || !frame || frame->m_nColumn < 0 ||
        frame->m_nColumn >= int(doc->ColumnTypes.size()))
        return;
    uint32_t &type = doc->ColumnTypes[size_t(frame->m_nColumn)];
    const uint32_t chosen = ColumnTypeOf(id);
    // Choosing the type already set neither marks the document modified nor refreshes the views.
    if (type == chosen)
        return;
    type = chosen;
    // The last argument is the number -1 carried in a pointer, not an address, so a view must
    // compare it and never follow it.
    doc->UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
    doc->SetModifiedFlag(true);
}

// There are two ways through. In the sheet view the user is asked first, and then the background
// and the parts go, locked ones included. In the design view there is no question, and locked
// parts and the background stay.
void CVeskView::DeleteAllParts()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return;
    if (SheetView) {
        if (messageBox(QStringLiteral("ﾗﾍﾞﾙを削除します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return;
        // One step that undo brings back whole, like the label copies.
        Host.PushLabelsUndo({CurPage});
        CurPage->SetBackground(nullptr);
        // The pointers are copied first because RemovePart changes the list that would otherwise
        // be walked.
        const std::vector<CLbParts *> all(CurPage->GetParts().begin(), CurPage->GetParts().end());
        for (CLbParts *part : all)
            CurPage->RemovePart(part, true);
        doc->SetModifiedFlag(true);
        ui::View::InvalidateRect(nullptr, true);
        return;
    }
    if (CurPage->GetParts().empty())
        return;
    Host.PushUndo();
    bool deleted = false;
    const std::vector<CLbParts *> all(CurPage->GetParts().begin(), CurPage->GetParts().end());
    for (CLbParts *part : all) {
        if (part->IsLocked(0))
            continue;
        // The part leaves the selection before it leaves the label, so the selection does not go
        // on naming it.
        CurPage->Deselect(part);
        CurPage->RemovePart(part, true);
        deleted = true;
    }
    if (deleted) {
        doc->SetModifiedFlag(true);
        // The part whose points were being edited may be among those deleted, so the mode is
        // worked out again.
        RecheckPointEditMode();
    }
    ui::View::InvalidateRect(nullptr, true);
    // This view is passed as the sender, as it has already asked for its own redraw.
    doc->UpdateAllViews(this, 3, nullptr);
}

void CVeskView::OnMainWindowClosing()
{
    // A drag under way ends before the documents are asked about: the
    // question's window would take the button's release, and the document
    // may go with its parts.
    EndGestureForCommand();
    // The cast fails both for null and for a part of another class, so only an OLE part's editing
    // is ended here.
    if (CurPage && dynamic_cast<CLbOLEParts *>(CurPage->m_pInPlaceEditPart))
        Host.EndInPlaceEditing(CurPage, true);
}

void CVeskView::StartSnugTextFrame()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return;
    // Direction 1 is the value the horizontal text button sets too. It is written before
    // StartNewText runs on these same defaults, and it stays the document's default afterwards.
    doc->DefaultAttributes.textDirection = 1;
    HandTool = 0;
    auto *text = new CLbTextParts;
    doc->DefaultAttributes.StartNewText(*text);
    // Set after StartNewText, so nothing done there can overwrite it.
    text->m_bSnug = 1;
    DeselectAll();
    ToolSet.SetTool(CurPage, CLbToolSet::Rect, text);
    // Only the first start saves the user's setting. If ContinuousCreate was 0, the first press
    // saves 0 and sets 1; a second press that saved again would store 1, and EndSnugTextFrame
    // would then leave it on for good.
    if (!m_bSnugPending)
        SavedContinuous = ContinuousCreate;
    m_bSnugPending = true;
    ContinuousCreate = 1;
    ClickMode = 0;
}

// Puts back the ContinuousCreate value saved by StartSnugTextFrame. Without a pending snug frame
// it does nothing, so a stale saved value never overwrites the current one.
void CVeskView::EndSnugTextFrame()
{
    if (!m_bSnugPending)
        return;
    ContinuousCreate = SavedContinuous;
    SavedContinuous = 0;
    m_bSnugPending = false;
}

void CVeskView::RegisterModeCommands()
{
    using ui::CmdUI;
    const std::array<std::pair<unsigned, int>, 3> frameModes = {
        {{ID_FRAMES_ALL, 1}, {ID_FRAMES_MERGE, 2}, {ID_FRAMES_NONE, 0}}};
    for (const auto &[id, mode] : frameModes) {
        // The mode is copied into the handler because frameModes is gone once this function
        // returns, while the handlers live on.
        OnCommand(id, [this, mode = mode](unsigned) { SetBlockFrameView(mode); });
        CmdTarget::OnUpdate(id, [this, mode = mode](CmdUI &ui) {
            ui.Enable(CurPage != nullptr);
            ui.SetCheck(BlockFrameView == mode ? 1 : 0);
        });
    }

    OnCommand(ID_BACK_SIDE, [this](unsigned) { ToggleBackSide(); });
    CmdTarget::OnUpdate(ID_BACK_SIDE, [this](CmdUI &ui) {
        CVeskDoc *doc = GetDocument();
        const bool enabled = doc && doc->BackSideEnabled;
        // ActiveSide 0 is the back. The text names the side the command would bring up, so while
        // the back is shown the item is checked and offers the front.
        const bool back = enabled && doc->ActiveSide == 0;
        ui.Enable(enabled);
        ui.SetCheck(back ? 1 : 0);
        ui.SetText(back ? QStringLiteral("表面表示(&U)") : QStringLiteral("裏面表示(&U)"));
    });

    OnCommand(ID_RULES_BEGIN, [this](unsigned) { Host.SendViewCommand(ID_POINT_EDIT); });
    CmdTarget::OnUpdate(ID_RULES_BEGIN, [this](CmdUI &ui) {
        // The mode is refreshed first, so that the check mark does not show an old state.
        RecheckPointEditMode();
        ui.SetCheck(PointEditMode ? 1 : 0);
        ui.Enable(CurrentToolKind() == 0);
    });
    OnCommand(ID_RULES_END, [this](unsigned) {
        // The table is fetched once, up front: TableInCellEdit finds it through the selection and
        // would return null after the Deselect below.
        CLbHyouParts *table = TableInCellEdit();
        if (!table)
            return;
        CVeskDoc *doc = GetDocument();
        doc->UpdateAllViews(nullptr, 2, table);
        CurPage->Deselect(table);
        doc->UpdateAllViews(nullptr, 3, nullptr);
        // The cells picked inside the table are a selection of their own, apart from the page's,
        // and are cleared separately.
        table->ClearSelection();
        ui::View::InvalidateRect(nullptr, true);
    });
    CmdTarget::OnUpdate(ID_RULES_END, [this](CmdUI &ui) { ui.Enable(TableInCellEdit() != nullptr); });
    OnCommand(ID_MERGE_CELLS, [this](unsigned) {
        if (CLbHyouParts *table = TableInCellEdit(); table && table->CanMergeCells()) {
            // The undo step is taken after the test, so a refused command leaves no empty step,
            // and before the merge, so it holds the cells as they were.
            Host.PushUndo();
            table->MergeSelectedCells();
            table->Invalidate(&Host, 1);
            GetDocument()->SetModifiedFlag(true);
        }
    });
    CmdTarget::OnUpdate(ID_MERGE_CELLS, [this](CmdUI &ui) {
        CLbHyouParts *table = TableInCellEdit();
        ui.Enable(table && table->CanMergeCells());
    });
    OnCommand(ID_UNMERGE_CELLS, [this](unsigned) {
        if (CLbHyouParts *table = TableInCellEdit(); table && table->SelectionHasMergedCell()) {
            Host.PushUndo();
            table->UnmergeSelectedCells();
            table->Invalidate(&Host, 1);
            GetDocument()->SetModifiedFlag(true);
        }
    });
    CmdTarget::OnUpdate(ID_UNMERGE_CELLS, [this](CmdUI &ui) {
        CLbHyouParts *table = TableInCellEdit();
        ui.Enable(table && table->SelectionHasMergedCell());
    });

    for (const auto &[id, type] : kColumnTypes) {
        OnCommand(id, [this](unsigned command) { SetMergeColumnType(command); });
        CmdTarget::OnUpdate(id, [this, type = type](CmdUI &ui) {
            CVeskDoc *doc = GetDocument();
            CLbParts *only = OnlySelectedPart();
            ui.Enable(doc && only && !doc->IsExtracting());
            auto *frame = dynamic_cast<CLbFrameParts *>(only);
            // The range tests stand before the index, and && stops at the first that fails, so a
            // frame without a valid column is simply shown unchecked.
            ui.SetCheck(doc && frame && frame->m_nColumn >= 0 && frame->m_nColumn < int(doc->ColumnTypes.size()) &&
                                doc->ColumnTypes[size_t(frame->m_nColumn)] == type
                            ? 1
                            : 0);
        });
    }

    OnCommand(ID_HAND_TOOL, [this](unsigned) {
        if (!CurPage || SheetView)
            return;
        HandTool = !HandTool;
        if (HandTool) {
            ToolSet.SetTool(CurPage, CLbToolSet::Scroll);
        } else {
            ToolSet.SetTool(CurPage, CLbToolSet::Select);
        }
    });
    CmdTarget::OnUpdate(ID_HAND_TOOL, [this](CmdUI &ui) {
        // Another tool may have been chosen elsewhere while HandTool was still 1. Without this
        // reset the next press would toggle it to 0 and pick the select tool instead of the hand.
        if (CurrentToolKind() != CLbToolSet::Scroll)
            HandTool = 0;
        ui.Enable(CurPage != nullptr && !SheetView);
        ui.SetCheck(HandTool ? 1 : 0);
    });

    OnCommand(ID_DELETE_ALL, [this](unsigned) { DeleteAllParts(); });
    CmdTarget::OnUpdate(ID_DELETE_ALL, [this](CmdUI &ui) {
        ui.Enable(!SheetView && CurPage && !CurPage->GetParts().empty());
    });

    for (const auto &[id, direction] : std::array<std::pair<unsigned, int>, 2>{
             {{ID_TEXT_VERTICAL, 0}, {ID_TEXT_HORIZONTAL, 1}}})
        OnCommand(id, [this, direction = direction](unsigned) {
            // The direction is stored before the insert command is sent, so the new text can start
            // with it. It remains the default for later text as well.
            if (CVeskDoc *doc = GetDocument())
                doc->DefaultAttributes.textDirection = direction;
            Host.SendViewCommand(ID_INSERT_TEXT);
        });
    OnCommand(ID_SNUG_FRAME, [this](unsigned) { StartSnugTextFrame(); });
    for (unsigned id : {ID_TEXT_VERTICAL, ID_TEXT_HORIZONTAL, ID_SNUG_FRAME})
        CmdTarget::OnUpdate(id, [this](CmdUI &ui) { UpdateTextToolButtons(ui); });

    // "デフォルトに設定": one unlocked text part, or a line or figure.
    OnCommand(ID_SET_AS_DEFAULT, [this](unsigned) {
        if (CLbParts *part = OnlySelectedPart(); part && !SheetView && !part->IsLocked(0))
            ViewServices::Get().SetPartAsDefault(*part);
    });
    CmdTarget::OnUpdate(ID_SET_AS_DEFAULT, [this](CmdUI &ui) {
        CLbParts *part = OnlySelectedPart();
        ui.Enable(part && !SheetView && !part->IsLocked(0) &&
                  (dynamic_cast<CLbTextParts *>(part) || dynamic_cast<VectorPart *>(part)));
    });
}
