// Copies of the current label over the sheet (its row, its column, every
// label, the labels of its shape, the labels the user picks) and the page
// commands that step through the pages of merge records on the screen.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "view/ScreenMerge.h"
#include "view/SelectLblDlg.h"

#include <QString>

namespace {
constexpr unsigned ID_COPY_ROW = 32787;
constexpr unsigned ID_COPY_COLUMN = 32803;
constexpr unsigned ID_COPY_ALL = 32772;
constexpr unsigned ID_COPY_SAME = 32794;
constexpr unsigned ID_COPY_CHOSEN = 32798;
constexpr unsigned ID_PAGE_PREV = 32923;
constexpr unsigned ID_PAGE_NEXT = 32921;
constexpr unsigned ID_PAGE_FIRST = 32943;

// Modes of CVeskDoc::CopyLabelToLabels.
enum CopyMode { kAll = 0, kRow = 1, kColumn = 2, kSameShape = 3, kChosen = 4 };

// Sheets whose labels have pages of their own: a grid without shared
// pages, or free labels.
bool OwnPages(const CVeskDoc &doc)
{
    return (doc.Sheet.layoutKind == 1 && !doc.SameLayout) || doc.Sheet.layoutKind == 2;
}

size_t ActiveBlocks(const CVeskDoc &doc)
{
    return doc.Sheet.GetBlockList(doc.ActiveSide != 0).fixed.size();
}
} // namespace

bool CVeskView::CanCopyLabel(unsigned id) const
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !SheetView || !CurPage)
        return false;
    const bool grid = doc->Sheet.layoutKind == 1 && !doc->SameLayout;
    switch (id) {
    case ID_COPY_ROW:
    case ID_COPY_COLUMN:
        // The label's row and column are counted in its block: offered only
        // where the side has one block.
        return grid && ActiveBlocks(*doc) < 2;
    case ID_COPY_ALL:
        return OwnPages(*doc);
    case ID_COPY_SAME:
        return (grid && ActiveBlocks(*doc) > 1) || doc->Sheet.layoutKind == 2;
    case ID_COPY_CHOSEN:
        // A grid of one label has nothing to choose.
        return doc->Sheet.layoutKind == 2 || (grid && (ActiveBlocks(*doc) > 1 || doc->LabelCount() >= 2));
    default:
        return false;
    }
}

void CVeskView::CopyCurrentLabel(unsigned id)
{
    if (!CanCopyLabel(id))
        return;
    CVeskDoc *doc = GetDocument();
    int mode = kAll, column = 0, row = 0;
    std::vector<int> marks;
    if (id == ID_COPY_ROW || id == ID_COPY_COLUMN) {
        const FORMDATA_FIXED *block = doc->GetFixedBlockOfLabel(CurPage);
        const int columns = block ? int(block->columns.size()) : 0;
        const int rows = block ? int(block->rows.size()) : 0;
        column = columns > 0 ? CurLabel % columns : 0;
        row = columns > 0 && rows > 0 ? CurLabel / columns : 0;
        mode = id == ID_COPY_ROW ? kRow : kColumn;
    } else if (id == ID_COPY_SAME) {
        mode = kSameShape;
    } else if (id == ID_COPY_CHOSEN) {
        CSelectLblDlg dlg(doc, this);
        dlg.m_marks.assign(doc->FrontPages.size(), CSelectLblDlg::kFree);
        if (size_t(CurLabel) < dlg.m_marks.size())
            dlg.m_marks[size_t(CurLabel)] = CSelectLblDlg::kSource;
        if (dlg.DoModal() != IDOK || !CanCopyLabel(id))
            return;
        marks.assign(dlg.m_marks.begin(), dlg.m_marks.end());
        mode = kChosen;
    }
    const std::vector<CLbPage *> targets = doc->LabelCopyTargets(CurPage, mode, column, row, &marks);
    if (targets.empty())
        return;
    // The overwritten labels go on the undo list as one step: one undo
    // brings them all back.
    Host.PushLabelsUndo(targets);
    for (CLbPage *target : targets)
        doc->CopyLabelPage(target, CurPage);
    doc->FitBackgroundsToLabels(doc->ActiveSide);
    ui::View::InvalidateRect(nullptr, true);
}

bool CVeskView::CanTurnPage(unsigned id) const
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return false;
    const ScreenMerge screen(*doc, !Host.m_bPreviewRunning);
    if (!doc->ContinuousMerge)
        return false;
    const int page = ScreenCounters.PageIndex;
    return id == ID_PAGE_NEXT ? page + 1 < PageCount() : page > 0;
}

void CVeskView::TurnPage(unsigned id)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CanTurnPage(id))
        return;
    {
        const ScreenMerge screen(*doc, !Host.m_bPreviewRunning);
        int &page = ScreenCounters.PageIndex;
        page = id == ID_PAGE_NEXT ? page + 1 : id == ID_PAGE_PREV ? page - 1 : 0;
    }
    ShowPageNumber();
    SyncDataViewRecord(true);
    ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::RegisterCopyCommands()
{
    using ui::CmdUI;
    for (unsigned id : {ID_COPY_ROW, ID_COPY_COLUMN, ID_COPY_ALL, ID_COPY_SAME, ID_COPY_CHOSEN}) {
        OnCommand(id, [this](unsigned command) { CopyCurrentLabel(command); });
        CmdTarget::OnUpdate(id, [this](CmdUI &ui) { ui.Enable(CanCopyLabel(ui.m_nID)); });
    }
    for (unsigned id : {ID_PAGE_PREV, ID_PAGE_NEXT, ID_PAGE_FIRST}) {
        OnCommand(id, [this](unsigned command) { TurnPage(command); });
        CmdTarget::OnUpdate(id, [this](CmdUI &ui) { ui.Enable(CanTurnPage(ui.m_nID)); });
    }
}
