// The data window's commands that change the table's shape or fill it in
// blocks: rows and columns inserted and deleted, a column's title and type,
// column widths, row heights and the numbering of a block.
#include "data/DataView.h"

#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "data/RowColumnDialogs.h"
#include "document/VeskDoc.h"
#include "foundation/NumberText.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "view/VeskView.h"

#include <QApplication>

#include <unordered_map>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kLastColumn = merge::kColumns - 1;

using RecordList = std::vector<std::shared_ptr<MERGERECORD>>;

void RemoveRecord(RecordList &list, const MERGERECORD *rec)
{
    auto at = std::find_if(list.begin(), list.end(), [rec](const auto &r) { return r.get() == rec; });
    if (at != list.end())
        list.erase(at);
}

// Calls f(column) for every merge column a frame of the list refers to,
// groups included: f gets the column and gives it back changed.
template <typename F> void ForEachFrameColumn(const std::list<CLbParts *> &parts, F &&f)
{
    for (CLbParts *p : parts) {
        if (auto *group = dynamic_cast<CLbGroupParts *>(p))
            ForEachFrameColumn(group->GetChildren(), f);
        else if (auto *frame = dynamic_cast<CLbFrameParts *>(p))
            frame->m_nColumn = f(frame->m_nColumn);
        else if (auto *qr = dynamic_cast<CLbFrameQRcodeParts *>(p))
            for (int32_t &column : qr->m_nColumns)
                column = f(column);
    }
}

// Calls f(frame, columns) for every merge frame of the list, groups
// included, with the addresses of its columns.
template <typename F> void ForEachMergeFrame(const std::list<CLbParts *> &parts, F &&f)
{
    for (CLbParts *p : parts) {
        if (auto *group = dynamic_cast<CLbGroupParts *>(p)) {
            ForEachMergeFrame(group->GetChildren(), f);
        } else if (auto *frame = dynamic_cast<CLbFrameParts *>(p)) {
            f(p, std::vector<int32_t *>{&frame->m_nColumn});
        } else if (auto *qr = dynamic_cast<CLbFrameQRcodeParts *>(p)) {
            std::vector<int32_t *> columns;
            for (int32_t &column : qr->m_nColumns)
                columns.push_back(&column);
            f(p, std::move(columns));
        }
    }
}

void ForEachPage(CVeskDoc &doc, const std::function<void(CLbPage &)> &f)
{
    for (auto *side : {&doc.FrontPages, &doc.BackPages})
        for (auto &page : *side)
            if (page)
                f(*page);
}

// The columns of every merge frame of both sides, in one order.
std::vector<int32_t> FrameColumnsOf(CVeskDoc &doc)
{
    std::vector<int32_t> columns;
    ForEachPage(doc, [&columns](CLbPage &page) {
        ForEachFrameColumn(page.GetParts(), [&columns](int32_t b) {
            columns.push_back(b);
            return b;
        });
    });
    return columns;
}

} // namespace

int CDataView::RunDialog(ui::Dialog &dlg)
{
    return runDialog ? runDialog(dlg) : dlg.DoModal();
}

// ---- Merge frames ------------------------------------------------------------

// Both kinds of merge frame go back to their columns: a merge QR code too,
// whose slots would otherwise show the column that moved into their place.
FrameColumns CDataView::FramesNow()
{
    FrameColumns frames;
    if (CVeskDoc *doc = GetDocument())
        ForEachPage(*doc, [&frames](CLbPage &page) {
            ForEachMergeFrame(page.GetParts(), [&frames](CLbParts *frame, const std::vector<int32_t *> &columns) {
                FrameState state;
                state.part = frame->Identity();
                for (const int32_t *c : columns)
                    state.columns.push_back(*c);
                if (auto *merge = dynamic_cast<CLbFrameParts *>(frame))
                    state.shown = std::make_shared<const FrameShownValue>(merge->ShownValue());
                frames.push_back(std::move(state));
            });
        });
    return frames;
}

void CDataView::PutFramesBack(const FrameColumns &frames)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    std::unordered_map<uint64_t, const FrameState *> byFrame;
    for (const FrameState &state : frames)
        byFrame.emplace(state.part, &state);
    // A frame shows what it showed then only on the columns it had then: one
    // the user bound to another column since keeps what that one shows.
    auto putBack = [&byFrame](CLbParts *frame, const std::vector<int32_t *> &columns) {
        const auto at = byFrame.find(frame->Identity());
        if (at == byFrame.end() || !at->second->shown || at->second->columns.size() != columns.size())
            return;
        for (size_t i = 0; i < columns.size(); ++i)
            if (*columns[i] != at->second->columns[i])
                return;
        if (auto *merge = dynamic_cast<CLbFrameParts *>(frame))
            merge->PutShownValue(*at->second->shown);
    };
    ForEachPage(*doc, [&](CLbPage &page) { ForEachMergeFrame(page.GetParts(), putBack); });
    // A frame deleted in the layout since comes back by the layout's undo
    // as its copy holds it: the copy shows the value as the table now
    // stands too, or a column type taken back here would come back with it
    // (a text column's frame saved with the barcode's settings).
    for (ui::View *view : doc->GetViews())
        if (auto *design = dynamic_cast<CVeskView *>(view))
            design->Host.ForEachKeptLabel([&](CLbPage &page) { ForEachMergeFrame(page.GetParts(), putBack); });
}

uint32_t CDataView::NewColumnName()
{
    static uint32_t next = 0;
    return next++;
}

namespace {

MergeColumnMoves *MovesOf(CLbParts *frame)
{
    if (auto *merge = dynamic_cast<CLbFrameParts *>(frame))
        return &merge->m_columnMoves;
    if (auto *qr = dynamic_cast<CLbFrameQRcodeParts *>(frame))
        return &qr->m_columnMoves;
    return nullptr;
}

// One frame's columns from the names from to the names to.
void Rebind(const std::vector<int32_t *> &columns, MergeColumnMoves &moves, const ColumnIds &from,
            const ColumnIds &to)
{
    auto named = [&to](uint32_t name) { return std::find(to.begin(), to.end(), name); };
    MergeColumnMoves kept;
    for (size_t slot = 0; slot < columns.size(); ++slot) {
        int32_t &b = *columns[slot];
        MergeColumnMoves mine;
        for (const MergeColumnMove &m : moves)
            if (m.slot == int32_t(slot))
                mine.push_back(m);
        // A slot that names no column has no column to follow.
        if (b < 0 || b > kLastColumn)
            continue;
        uint32_t name = from[size_t(b)];
        // Newest first: a frame still where a move left it goes back to the
        // column it lost once that one is there again. A frame that stands
        // elsewhere was bound there since: its moves no longer apply.
        while (!mine.empty()) {
            const MergeColumnMove &m = mine.back();
            if (m.landed != name) {
                mine.clear();
                break;
            }
            if (named(m.lost) == to.end())
                break;
            name = m.lost;
            mine.pop_back();
        }
        if (const auto at = named(name); at != to.end()) {
            b = int32_t(at - to.begin());
        } else {
            // Its column went: the frame stays at its place and shows the
            // column that took it.
            mine.push_back({int32_t(slot), name, to[size_t(b)]});
        }
        kept.insert(kept.end(), mine.begin(), mine.end());
    }
    moves = std::move(kept);
}

} // namespace

void CDataView::RebindFrames(const ColumnIds &from, const ColumnIds &to)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || from == to)
        return;
    auto rebind = [&from, &to](CLbParts *frame, const std::vector<int32_t *> &columns) {
        if (MergeColumnMoves *moves = MovesOf(frame))
            Rebind(columns, *moves, from, to);
    };
    ForEachPage(*doc, [&](CLbPage &page) { ForEachMergeFrame(page.GetParts(), rebind); });
    // The layout's undo and redo put back frames as their copies hold them:
    // the copies follow the columns as the frames on the labels do.
    for (ui::View *view : doc->GetViews())
        if (auto *design = dynamic_cast<CVeskView *>(view))
            design->Host.ForEachKeptLabel([&](CLbPage &page) { ForEachMergeFrame(page.GetParts(), rebind); });
}

void CDataView::DecrementFrameColumns(const std::list<CLbParts *> &parts, int column)
{
    ForEachFrameColumn(parts, [column](int32_t b) { return b > column ? b - 1 : b; });
}

void CDataView::IncrementFrameColumns(const std::list<CLbParts *> &parts, int column)
{
    ForEachFrameColumn(parts, [column](int32_t b) { return b >= column && b >= 0 && b < kLastColumn ? b + 1 : b; });
}

// ---- Rows ------------------------------------------------------------------------

void CDataView::OnInsertRow()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit)
        return;
    auto rec = doc->NewDataRecord(true);
    if (!rec)
        return;
    PushUndo();
    auto &records = doc->Records;
    const bool extracting = doc->IsExtracting();
    if (m_sel.row >= 0 && size_t(m_sel.row) < records.size()) {
        const auto before = records[size_t(m_sel.row)];
        records.insert(records.begin() + m_sel.row, rec);
        if (extracting) {
            auto at = std::find(doc->AllRecords.begin(), doc->AllRecords.end(), before);
            doc->AllRecords.insert(at, rec);
        }
    } else {
        records.push_back(rec);
        if (extracting)
            doc->AllRecords.push_back(rec);
    }
    Changed(true);
}

int CDataView::DeleteCurrentRow(RecordList &list, int row, bool finish)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || row < 0 || size_t(row) >= list.size())
        return 0;
    if (messageBox(QStringLiteral("現在の行を削除します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return 0;
    // One undo step per delete: without it the next undo would also take
    // back the step before.
    PushUndo();
    const auto rec = list[size_t(row)];
    list.erase(list.begin() + row);
    if (doc->IsExtracting())
        RemoveRecord(doc->AllRecords, rec.get());
    if (finish) {
        if (m_sel.row >= int(doc->Records.size())) {
            m_sel.row = int(doc->Records.size());
            ShowCurrentRecordLabel();
        }
        Changed(true);
    }
    return 1;
}

void CDataView::OnDeleteRow()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit || !m_sel.columns.empty())
        return;
    bool deleted = false;
    if (m_sel.rows.empty()) {
        if (m_sel.row < 0 || size_t(m_sel.row) >= doc->Records.size())
            return;
        deleted = DeleteCurrentRow(doc->Records, m_sel.row, false) != 0;
    } else {
        if (messageBox(QStringLiteral("選択されている行を削除します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION,
                       this) != IDYES)
            return;
        PushUndo();
        std::vector<int> rows = m_sel.rows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it < 0 || size_t(*it) >= doc->Records.size())
                continue;
            const auto rec = doc->Records[size_t(*it)];
            doc->Records.erase(doc->Records.begin() + *it);
            if (doc->IsExtracting())
                RemoveRecord(doc->AllRecords, rec.get());
            deleted = true;
        }
    }
    m_sel.Clear();
    if (!deleted) {
        Repaint();
        return;
    }
    if (m_sel.row >= int(doc->Records.size())) {
        m_sel.row = int(doc->Records.size());
        ShowCurrentRecordLabel();
    }
    Changed(true);
}

// ---- Columns -------------------------------------------------------------------

void CDataView::OnInsertColumn()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit || doc->IsExtracting() || doc->Records.empty())
        return;
    const int c = m_sel.column;
    if (c < 0 || c > kLastColumn)
        return;
    // The last column has no room to move into: its texts would be lost
    // without a word.
    if (c == kLastColumn) {
        messageBox(QStringLiteral("最後の列には列を挿入できません。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // One step of the data window's undo knows both the records and the
    // frames: the column names tell its undo where the frames go back to.
    PushUndo();
    const ColumnIds before = m_columnIds;
    std::move_backward(m_columnIds.begin() + c, m_columnIds.end() - 1, m_columnIds.end());
    m_columnIds[size_t(c)] = NewColumnName();
    for (auto &rec : doc->Records) {
        std::vector<std::string> cells = rec->Cells();
        cells.resize(merge::kColumns);
        std::move_backward(cells.begin() + c, cells.end() - 1, cells.end());
        cells[size_t(c)].clear();
        rec->SetCells(cells);
    }
    doc->ColumnTitles.resize(merge::kColumns);
    std::move_backward(doc->ColumnTitles.begin() + c, doc->ColumnTitles.end() - 1, doc->ColumnTitles.end());
    doc->ColumnTitles[size_t(c)].clear();
    std::move_backward(doc->ColumnTypes.begin() + c, doc->ColumnTypes.end() - 1, doc->ColumnTypes.end());
    doc->ColumnTypes[size_t(c)] = 0;
    RebindFrames(before, m_columnIds);
    Changed(true);
}

void CDataView::OnDeleteColumn()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || m_pEdit || doc->IsExtracting() || doc->Records.empty())
        return;
    std::vector<int> columns;
    if (m_sel.columns.empty()) {
        if (messageBox(QStringLiteral("現在の列を削除します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return;
        columns = {m_sel.column};
    } else {
        if (messageBox(QStringLiteral("選択されている列を削除します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION,
                       this) != IDYES)
            return;
        columns = m_sel.columns;
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    }
    PushUndo();
    bool changed = false;
    doc->ColumnTitles.resize(merge::kColumns);
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
        const int c = *it;
        if (c < 0 || c > kLastColumn)
            continue;
        for (auto &rec : doc->Records) {
            std::vector<std::string> cells = rec->Cells();
            cells.resize(merge::kColumns);
            if (std::all_of(cells.begin() + c, cells.end(), [](const std::string &s) { return s.empty(); }))
                continue;
            std::move(cells.begin() + c + 1, cells.end(), cells.begin() + c);
            cells.back().clear();
            rec->SetCells(cells);
            changed = true;
        }
        auto &titles = doc->ColumnTitles;
        auto &types = doc->ColumnTypes;
        changed = changed || std::any_of(titles.begin() + c, titles.end(), [](const auto &s) { return !s.empty(); }) ||
                  std::any_of(types.begin() + c, types.end(), [](uint32_t t) { return t != 0; });
        std::move(titles.begin() + c + 1, titles.end(), titles.begin() + c);
        titles.back().clear();
        std::move(types.begin() + c + 1, types.end(), types.begin() + c);
        types.back() = 0;
        // One column at a time, from the last: a frame on a deleted column
        // lands on the one that takes its place as each delete leaves it.
        const ColumnIds names = m_columnIds;
        std::move(m_columnIds.begin() + c + 1, m_columnIds.end(), m_columnIds.begin() + c);
        m_columnIds.back() = NewColumnName();
        const auto before = FrameColumnsOf(*doc);
        RebindFrames(names, m_columnIds);
        // A frame that moved changed the layout even where no cell did.
        changed = changed || FrameColumnsOf(*doc) != before;
    }
    m_sel.Clear();
    if (changed)
        Changed(true);
    else
        Repaint();
}

void CDataView::OnColumnTitle()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->IsExtracting() || m_sel.column < 0 || m_sel.column > kLastColumn)
        return;
    if (!m_sel.Empty()) {
        m_sel.Clear();
        Repaint();
    }
    doc->ColumnTitles.resize(merge::kColumns);
    CColumnTitle dlg(this);
    dlg.m_strTitle = doc->ColumnTitles[size_t(m_sel.column)];
    // A save or a quit while the dialog is open stores what it holds typed.
    m_pColumnTitle = &dlg;
    m_nTitleColumn = m_sel.column;
    const int answer = RunDialog(dlg);
    m_pColumnTitle = nullptr;
    if (answer == IDOK)
        StoreColumnTitle(dlg.m_strTitle);
    m_nTitleColumn = -1;
}

bool CDataView::StoreColumnTitle(const std::string &title)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || m_nTitleColumn < 0 || size_t(m_nTitleColumn) >= doc->ColumnTitles.size())
        return false;
    std::string &stored = doc->ColumnTitles[size_t(m_nTitleColumn)];
    if (stored == title)
        return true;
    PushUndo();
    stored = title;
    doc->SetModifiedFlag(true);
    Repaint();
    return true;
}

void CDataView::SetColumnType(uint32_t type)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->IsExtracting() || m_sel.column < 0 || m_sel.column > kLastColumn ||
        doc->ColumnTypes[size_t(m_sel.column)] == type)
        return;
    PushUndo();
    doc->ColumnTypes[size_t(m_sel.column)] = type;
    Changed(true);
}

void CDataView::OnColumnTypeDialog()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->IsExtracting() || m_sel.column < 0 || m_sel.column > kLastColumn)
        return;
    CColumnTypeDialog dlg(this);
    dlg.m_nType = int(doc->ColumnTypes[size_t(m_sel.column)]);
    if (RunDialog(dlg) == IDOK)
        SetColumnType(uint32_t(dlg.m_nType));
}

// ---- Widths and heights --------------------------------------------------------

void CDataView::OnColumnWidth()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    std::vector<int> targets;
    if (!m_sel.columns.empty())
        for (int c : m_sel.columns) {
            if (c >= 0 && c <= kLastColumn)
                targets.push_back(c);
        }
    else if (!m_sel.rows.empty())
        for (int c = 0; c <= kLastColumn; ++c)
            targets.push_back(c);
    else if (m_sel.column >= 0 && m_sel.column <= kLastColumn)
        targets.push_back(m_sel.column);
    if (targets.empty())
        return;
    const unsigned first = m_widths[size_t(targets[0])];
    const bool same =
        std::all_of(targets.begin(), targets.end(), [&](int c) { return m_widths[size_t(c)] == first; });
    CColWidthDlg dlg(this);
    dlg.m_strValue = same ? QString::number(first) : QString();
    if (RunDialog(dlg) != IDOK)
        return;
    if (unsigned(dlg.m_nValue) == (same ? first : 0u))
        return;
    for (int c : targets) {
        m_widths[size_t(c)] = unsigned(dlg.m_nValue);
        doc->ColumnWidths[size_t(c)] = unsigned(dlg.m_nValue);
    }
    doc->SetModifiedFlag(true);
    Repaint();
}

void CDataView::OnRowHeight()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    const bool onRecord = m_sel.row >= 0 && size_t(m_sel.row) < doc->Records.size();
    const int shown = onRecord ? doc->Records[size_t(m_sel.row)]->rowHeight : merge::kDefaultRowHeight;
    CLineHeightDlg dlg(this);
    dlg.m_strValue = QString::number(shown);
    if (RunDialog(dlg) != IDOK || dlg.m_nValue == shown)
        return;
    for (auto &rec : doc->Records)
        rec->rowHeight = dlg.m_nValue;
    // The heights are saved with the document: without the mark, closing
    // would drop the change without asking.
    doc->SetModifiedFlag(true);
    Repaint();
}

// ---- Numbering -------------------------------------------------------------------

bool CDataView::NumberingBlock(int &row, int &rows, int &column, int &columns) const
{
    const CVeskDoc *doc = GetDocument();
    if (!doc || m_sel.Empty())
        return false;
    // A block from the first entry, as many as are selected: the selection
    // lists hold a run, and a scattered selection numbers the run from its
    // first entry on.
    if (!m_sel.rows.empty()) {
        row = m_sel.rows.front();
        rows = int(m_sel.rows.size());
    } else {
        row = 0;
        rows = int(doc->Records.size());
    }
    if (!m_sel.columns.empty()) {
        column = m_sel.columns.front();
        columns = int(m_sel.columns.size());
    } else {
        column = 0;
        columns = m_nColumnsShown;
    }
    return true;
}

void CDataView::FillNumbers(uint64_t start, uint64_t step)
{
    // Every digit of a serial number is written, however large: a value
    // past 32 bits in exponent form ("4.294967e+09") lost its last digits.
    // 16 digits plus a block's count of steps lie beyond 64 bits.
    auto digits = [](unsigned __int128 v) {
        std::string out;
        do {
            out.insert(out.begin(), char('0' + int(v % 10)));
            v /= 10;
        } while (v);
        return out;
    };
    CVeskDoc *doc = GetDocument();
    int row = 0, rows = 0, column = 0, columns = 0;
    if (!doc || !NumberingBlock(row, rows, column, columns))
        return;
    bool changed = false;
    for (int i = 0; i < rows; ++i) {
        const int r = row + i;
        if (r < 0 || size_t(r) >= doc->Records.size())
            continue;
        for (int j = 0; j < columns; ++j) {
            const int c = column + j;
            if (c < 0 || c > kLastColumn)
                continue;
            const std::string text = digits(start + (unsigned __int128)(i + j) * step);
            MERGERECORD &rec = *doc->Records[size_t(r)];
            if (rec.Cell(size_t(c)) == text)
                continue;
            // The snapshot before the first cell that changes: numbering
            // that changes nothing is no step to undo.
            if (!changed)
                PushUndo();
            changed = true;
            rec.SetCell(size_t(c), text);
        }
    }
    if (!changed)
        return;
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
    Repaint();
}

void CDataView::OnNumbering()
{
    int row = 0, rows = 0, column = 0, columns = 0;
    if (m_pEdit || !NumberingBlock(row, rows, column, columns))
        return;
    CAutoNumDlg dlg(this);
    if (RunDialog(dlg) == IDOK)
        FillNumbers(dlg.m_nStart, dlg.m_nStep);
}
