// The data window's commands for sorting, extracting, finding and
// replacing, and the command table of every table operation.
#include "data/DataView.h"
#include "data/DataCommandIds.h"

#include "data/CardSel.h"
#include "data/DataReplaceDlg.h"
#include "data/DataSort.h"
#include "data/TextFind.h"
#include "document/VeskDoc.h"
#include "platform/Messages.h"

#include <QApplication>

#include <algorithm>

namespace {

// The column type commands, by type.
constexpr unsigned kTypeCommands[11] = {32782, 32777, 32780, 32779, 32775, 32774, 32783, 32784, 32781, 32778, 32776};

} // namespace

// Each table command gets a handler that runs it and an update handler that enables or disables
// it. The tests mostly repeat the guards at the top of the handlers, such as two records for
// sorting, so when a guard changes, its test here has to change with it.
void CDataView::RegisterTableCommands()
{
    using ui::CmdUI;
    // These three small lambdas look the document up anew on each call. The handlers below keep
    // copies of them, so they go on working after this function has returned and follow whatever
    // document the view has at that moment.
    auto doc = [this] { return GetDocument(); };
    auto count = [this] { return GetDocument() ? int(GetDocument()->Records.size()) : 0; };
    auto extracting = [this] { return GetDocument() && GetDocument()->IsExtracting(); };
    // Both functions are captured by value because the registered handlers outlive this call; a
    // reference to the parameters would dangle.
    auto command = [this](unsigned id, std::function<void()> run, std::function<bool()> enabled) {
        OnCommand(id, [run](unsigned) { run(); });
        CmdTarget::OnUpdate(id, [enabled](CmdUI &ui) { ui.Enable(enabled()); });
    };
    // Deleting rows needs no open cell editor and no selected columns. Without selected rows the
    // current cell's row will do, provided it is a record: with 5 records row 4 passes and row 5
    // does not.
    command(ID_ROW_DELETE, [this] { OnDeleteRow(); }, [=, this] {
        return doc() && !m_pEdit && m_sel.columns.empty() &&
               (!m_sel.rows.empty() || (m_sel.row >= 0 && m_sel.row < count()));
    });
    // Inserting stops at the table's limit: with merge::kMaxRecords records present the command is
    // disabled.
    command(ID_ROW_INSERT, [this] { OnInsertRow(); },
            [=, this] { return doc() && !m_pEdit && count() < merge::kMaxRecords; });
    // Column changes are barred during an extraction. A count above 0 already implies a document,
    // so it is not tested separately.
    command(ID_COLUMN_DELETE, [this] { OnDeleteColumn(); },
            [=, this] { return !m_pEdit && !extracting() && count() > 0; });
    command(ID_COLUMN_INSERT, [this] { OnInsertColumn(); },
            [=, this] { return !m_pEdit && !extracting() && count() > 0; });
    command(ID_COLUMN_TITLE, [this] { OnColumnTitle(); }, [=] { return doc() && !extracting(); });
    command(ID_COLUMN_TYPE_DIALOG, [this] { OnColumnTypeDialog(); }, [=] { return doc() && !extracting(); });
    // A type's number is its index in kTypeCommands, so type 4 is run by command 32775. The check
    // mark goes to the type of the current column, and to none when the current column lies
    // outside the table.
    for (uint32_t type = 0; type < 11; ++type) {
        OnCommand(kTypeCommands[type], [this, type](unsigned) { SetColumnType(type); });
        CmdTarget::OnUpdate(kTypeCommands[type], [=, this](CmdUI &ui) {
            const CVeskDoc *d = doc();
            ui.Enable(d && !extracting());
            ui.SetCheck(d && m_sel.column >= 0 && m_sel.column < merge::kColumns &&
                                d->ColumnTypes[size_t(m_sel.column)] == type
                            ? 1
                            : 0);
        });
    }
    command(ID_SORT, [this] { OnSort(); }, [=, this] { return !m_pEdit && count() >= 2; });
    command(ID_NUMBERING, [this] { OnNumbering(); }, [=, this] { return doc() && !m_pEdit && !m_sel.Empty(); });
    command(ID_FIND, [this] { OnFind(); }, [=, this] { return !m_pEdit && count() >= 1; });
    command(ID_REPLACE, [this] { OnReplace(); }, [=, this] { return !m_pEdit && count() >= 1; });
    command(ID_EXTRACT, [this] { OnExtract(); }, [=, this] { return !m_pEdit && count() >= 1; });
    // The extraction test itself serves as the enabling condition, the same one OnEndExtraction
    // starts with.
    command(ID_END_EXTRACTION, [this] { OnEndExtraction(); }, extracting);
    command(ID_ROW_HEIGHT, [this] { OnRowHeight(); }, [=] { return doc() != nullptr; });
    command(ID_COLUMN_WIDTH, [this] { OnColumnWidth(); }, [=] { return doc() != nullptr; });
    command(ID_FILE_PRINT, [this] { OnListPrint(false); }, [=] { return count() > 0; });
    command(ID_FILE_PRINT_PREVIEW, [this] { OnListPrint(true); }, [=] { return count() > 0; });
}

// ---- Sorting --------------------------------------------------------------------

bool CDataView::SortRecords(int key1, int key2, int key3, int order)
{
    // Returns true only when the order of the records really changed; otherwise neither the table
    // nor the undo steps are touched.
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->Records.size() < 2)
        return false;
    auto &records = doc->Records;
    const std::array<int, 3> keys{key1, key2, key3};
    std::vector<std::string> sortKeys;
    sortKeys.reserve(records.size());
    for (const auto &r : records)
        sortKeys.push_back(datasort::SortKey(*r, keys));
    // Entry i names the old position of the record that comes to position i: {2, 0, 1} puts the
    // third record first. An order of {0, 1, 2} therefore means that nothing moves.
    const std::vector<size_t> order_ = datasort::ExchangeOrder(sortKeys, order == 1);
    bool moved = false;
    for (size_t i = 0; i < order_.size() && !moved; ++i)
        moved = order_[i] != i;
    if (!moved)
        return false;
    // Only the shared pointers are rearranged; the records themselves are not copied.
    std::vector<std::shared_ptr<MERGERECORD>> sorted;
    sorted.reserve(records.size());
    for (size_t i : order_)
        sorted.push_back(records[i]);
    PushUndo(); // only an order that changes is a step to undo
    records = std::move(sorted);
    Changed(true);
    return true;
}

void CDataView::OnSort()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit || doc->Records.size() < 2)
        return;
    // The selection is given up before the dialog opens, so it is gone even if the dialog is
    // cancelled.
    if (!m_sel.Empty()) {
        m_sel.Clear();
        Repaint();
    }
    CDataSort dlg(*doc, this);
    if (RunDialog(dlg) != IDOK)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SortRecords(dlg.m_nKeys[0], dlg.m_nKeys[1], dlg.m_nKeys[2], dlg.m_nOrder);
    QApplication::restoreOverrideCursor();
}

// ---- Extraction ---------------------------------------------------------------------

void CDataView::ResetShownColumns()
{
    // IsExtracting is read here, so an extraction has to be started or ended before this is
    // called. Records that fill no column still give max(1, 0) = 1 shown column. The count is set
    // before the scroll bars are updated and the first cell is selected.
    const CVeskDoc *doc = GetDocument();
    // An extraction shows the columns its records fill, at least one so
    // that the grid keeps a cell to stand on.
    m_nColumnsShown = doc && doc->IsExtracting() ? std::max(1, CountFilledColumns()) : merge::kColumns;
    UpdateScrollBars();
    SelectCellAndShow(0, 0);
}

void CDataView::OnExtract()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit)
        return;
    if (!doc->Records.empty()) {
        CCardSel dlg(*doc, this);
        // Each data view of the document gets an undo step of its own, not just the one whose
        // command was chosen.
        dlg.beforeChange = [doc] {
            for (ui::View *v : doc->GetViews())
                if (auto *data = dynamic_cast<CDataView *>(v))
                    data->PushUndo();
        };
        // The other data views are sent back to their first cell here; this view gets the same
        // from ResetShownColumns below, which also runs after a cancelled dialog.
        if (RunDialog(dlg) == IDOK)
            for (ui::View *v : doc->GetViews())
                if (auto *data = dynamic_cast<CDataView *>(v); data && data != this)
                    data->SelectCells(0, 0, 0);
    }
    ResetShownColumns();
}

void CDataView::OnEndExtraction()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !doc->IsExtracting())
        return;
    // The undo step is taken while the extraction is still in force. ResetShownColumns comes last
    // because it has to find the extraction ended to show all merge::kColumns columns again.
    PushUndo();
    doc->EndExtraction();
    ResetShownColumns();
}

// ---- Find and replace ---------------------------------------------------------------

void CDataView::OnFind()
{
    const CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit || doc->Records.empty())
        return;
    // The view is passed twice, as the table to search and as the parent widget.
    CTextFind dlg(*this, this);
    RunDialog(dlg);
}

void CDataView::OnReplace()
{
    const CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit || doc->Records.empty())
        return;
    CDataReplaceDlg dlg(*this, this);
    RunDialog(dlg);
}
