/*
 * Turns a grid selection into clipboard text, and applies pastes and deletions to the records it
 * covers. A row number indexes doc.Records; while the document is extracting, records added to or
 * removed from that list are added to or removed from doc.AllRecords too. Each edit carries one
 * changed flag through all its steps, so the caller's callback runs once, ahead of the first real
 * change, and not at all when nothing changes. Typed text is cleaned here as well, and the wording
 * of its refusal depends on a flag that a scope object sets.
 */
#include "data/DataEdit.h"

#include "document/VeskDoc.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <set>

namespace dataedit {

namespace {
// A row outside the list gives null, negative rows included; callers skip such a row or, in a
// paste without a selection, make a record for it.
MERGERECORD *RecordAt(const CVeskDocData &doc, int row)
{
    if (row < 0 || size_t(row) >= doc.Records.size())
        return nullptr;
    return doc.Records[size_t(row)].get();
}

// Ascending order without duplicates: 3, 1, 3 becomes 1, 3. A paste then runs in grid order
// whatever the order of selection, and a row listed twice is not deleted twice.
std::vector<int> Sorted(const std::vector<int> &list)
{
    std::vector<int> out(list);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void AppendCells(std::string &out, const MERGERECORD &r, const std::vector<int> &columns)
{
    for (size_t k = 0; k < columns.size(); ++k) {
        if (k)
            out += '\t';
        out += r.Cell(size_t(columns[k]));
    }
}

// Sets a cell; true when it changed.
bool Set(MERGERECORD &r, int column, std::string_view text, bool &changed, const BeforeChange &before)
{
    // Equal text counts as no change only if the record already has that cell; past CellCount the
    // text is stored even when empty, and reported as a change.
    if (r.Cell(size_t(column)) == text && size_t(column) < r.CellCount())
        return false;
    if (!changed && before)
        before();
    changed = true;
    r.SetCell(size_t(column), text);
    return true;
}
} // namespace

std::string CopyText(const CVeskDocData &doc, const DataSelection &sel)
{
    std::string out;
    std::vector<int> all(merge::kColumns);
    for (int c = 0; c < merge::kColumns; ++c)
        all[size_t(c)] = c;
    const bool rows = !sel.rows.empty(), cols = !sel.columns.empty();
    if (sel.unionFlag && (rows || cols)) {
        const std::set<int> rowSet(sel.rows.begin(), sel.rows.end());
        const std::set<int> colSet(sel.columns.begin(), sel.columns.end());
        for (size_t i = 0; i < doc.Records.size(); ++i) {
            if (i)
                out += "\r\n";
            const bool wholeRow = rowSet.count(int(i)) != 0;
            for (int c = 0; c < merge::kColumns; ++c) {
                if (c)
                    out += '\t';
                if (wholeRow || colSet.count(c))
                    out += doc.Records[i]->Cell(size_t(c));
            }
        }
    } else if (rows && !cols) {
        // A flag rather than the index decides on the separator, since the first selected row may
        // have no record. Rows come out in the order they were selected.
        bool first = true;
        for (int r : sel.rows) {
            if (const MERGERECORD *rec = RecordAt(doc, r)) {
                if (!first)
                    out += "\r\n";
                first = false;
                AppendCells(out, *rec, all);
            }
        }
    } else if (rows || cols) {
        // A block or whole columns: every line ends with CR LF.
        std::vector<const MERGERECORD *> lines;
        if (rows) {
            for (int r : sel.rows)
                if (const MERGERECORD *rec = RecordAt(doc, r))
                    lines.push_back(rec);
        } else {
            for (const auto &rec : doc.Records)
                lines.push_back(rec.get());
        }
        for (const MERGERECORD *rec : lines) {
            AppendCells(out, *rec, sel.columns);
            out += "\r\n";
        }
    } else if (const MERGERECORD *rec = RecordAt(doc, sel.row)) {
        if (sel.column >= 0)
            out += rec->Cell(size_t(sel.column));
        out += "\r\n";
    }
    return out;
}

std::vector<std::vector<std::string>> SplitPasteText(std::string_view text)
{
    std::vector<std::vector<std::string>> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        // A line that ends with a TAB ends with an empty field: a copied row
        // whose last cells are empty pastes back as it was, instead of its
        // first fields starting again in those cells.
        std::vector<std::string> fields;
        while (!line.empty()) {
            const size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                // The CR of a CR LF is still in the line here. In "a", TAB, CR LF it is all that
                // follows the TAB and becomes the empty last field; with a bare line feed the
                // check after the TAB adds that field instead.
                std::string last;
                for (char ch : line)
                    if (ch != '\r')
                        last += ch;
                fields.push_back(std::move(last));
                break;
            }
            fields.emplace_back(line.substr(0, tab));
            line.remove_prefix(tab + 1);
            if (line.empty())
                fields.emplace_back();
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

bool Paste(CVeskDoc &doc, const DataSelection &sel, int columnsShown, std::string_view text,
           const BeforeChange &before)
{
    const auto lines = SplitPasteText(text);
    if (lines.empty())
        return false;
    columnsShown = std::clamp(columnsShown, 0, merge::kColumns);
    bool changed = false;
    if (!sel.Empty()) {
        // The selected cells only: the rows of the rows list (every record
        // when only columns are selected), the columns of the columns list
        // (every shown column when only rows are selected, or when whole rows
        // and columns are selected together).
        std::vector<int> rows, cols;
        if (sel.rows.empty()) {
            for (size_t r = 0; r < doc.Records.size(); ++r)
                rows.push_back(int(r));
        } else {
            rows = Sorted(sel.rows);
        }
        if (sel.columns.empty() || (sel.unionFlag && !sel.rows.empty())) {
            for (int c = 0; c < columnsShown; ++c)
                cols.push_back(c);
        } else {
            for (int c : Sorted(sel.columns))
                if (c >= 0 && c < columnsShown)
                    cols.push_back(c);
        }
        // Lines and fields wrap around separately. Two lines over five rows go in as 0, 1, 0, 1,
        // 0, and the fields a, b over three columns as a, b, a. The line advances before the
        // record is looked up, so a skipped row still uses up its line and the pattern stays tied
        // to the rows.
        size_t line = 0;
        for (int r : rows) {
            const auto &fields = lines[line];
            line = (line + 1) % lines.size();
            MERGERECORD *rec = RecordAt(doc, r);
            if (!rec || fields.empty())
                continue;
            for (size_t k = 0; k < cols.size(); ++k)
                Set(*rec, cols[k], fields[k % fields.size()], changed, before);
        }
        return changed;
    }
    if (sel.row < 0 || sel.column < 0)
        return false;
    int row = sel.row;
    for (const auto &fields : lines) {
        MERGERECORD *rec = RecordAt(doc, row);
        if (!rec) {
            // Reaching the limit ends the paste but keeps the lines already placed; the result
            // still tells whether anything changed.
            if (doc.TableRecords().size() >= size_t(merge::kMaxRecords))
                break;
            auto made = doc.NewDataRecord(true);
            if (!made)
                break;
            // Runs only once a record has been obtained, so a refused one takes no snapshot, and
            // before the record joins the list, so the snapshot does not hold it.
            if (!changed && before)
                before();
            changed = true;
            rec = made.get();
            doc.Records.push_back(made);
            // Both lists share the one record. Left out of AllRecords, it would be lost when the
            // extraction ends.
            if (doc.IsExtracting())
                doc.AllRecords.push_back(made);
            // The current row may lie further down than the first free place: with 4 records and
            // row 9, the record lands at index 4 and the next line goes to 5.
            row = int(doc.Records.size()) - 1;
        }
        // Fields beyond the last shown column are dropped, not wrapped to the next row.
        for (size_t k = 0; k < fields.size() && sel.column + int(k) < columnsShown; ++k)
            Set(*rec, sel.column + int(k), fields[k], changed, before);
        ++row;
    }
    return changed;
}

bool DeleteSelection(CVeskDocData &doc, const DataSelection &sel, const BeforeChange &before)
{
    bool changed = false;
    auto touch = [&] {
        if (!changed && before)
            before();
        changed = true;
    };
    auto clear = [&](MERGERECORD &r, int c) {
        if (c >= 0 && !r.Cell(size_t(c)).empty()) {
            touch();
            r.SetCell(size_t(c), "");
        }
    };
    auto deleteRows = [&] {
        std::vector<int> rows = Sorted(sel.rows);
        // From the highest row down, because each erase shifts the rows after it and would make
        // the remaining numbers point at other records.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it < 0 || size_t(*it) >= doc.Records.size())
                continue;
            touch();
            const MERGERECORD *gone = doc.Records[size_t(*it)].get();
            // AllRecords is searched by identity, as its positions differ from the shown rows. It
            // goes first: the entry in Records still keeps the record alive while its address is
            // compared.
            if (doc.IsExtracting())
                std::erase_if(doc.AllRecords, [&](const auto &r) { return r.get() == gone; });
            doc.Records.erase(doc.Records.begin() + *it);
        }
    };
    const bool rows = !sel.rows.empty(), cols = !sel.columns.empty();
    if (sel.unionFlag && (rows || cols)) {
        // Rows go first, so the columns are then emptied only in the records that remain.
        deleteRows();
        for (int c : sel.columns)
            for (const auto &r : doc.Records)
                clear(*r, c);
    } else if (rows && !cols) {
        deleteRows();
    } else if (rows && cols) {
        for (int r : sel.rows)
            if (MERGERECORD *rec = RecordAt(doc, r))
                for (int c : sel.columns)
                    clear(*rec, c);
    } else if (cols) {
        for (int c : sel.columns)
            for (const auto &r : doc.Records)
                clear(*r, c);
    } else if (MERGERECORD *rec = RecordAt(doc, sel.row)) {
        clear(*rec, sel.column);
    }
    return changed;
}

std::string CleanCellText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = codepage::charLength(text, i);
        // Only a TAB or a full CR LF pair is dropped; a lone CR or LF stays. "a", TAB, "b", CR LF,
        // "c" becomes "abc".
        if (n == 1 && text[i] == '\t') {
            ++i;
        } else if (n == 1 && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            i += 2;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {
bool g_settling = false;
}

QString UnencodableText()
{
    const QString refused = QStringLiteral("入力された文字の中に使用できない文字が含まれています。");
    if (!g_settling)
        return refused;
    return refused + QStringLiteral("\n保存や終了などの操作は中止しました。使用できない文字を直してから、もう一度行ってください。");
}

SettlingForCommand::SettlingForCommand() : m_previous(g_settling)
{
    g_settling = true;
}

SettlingForCommand::~SettlingForCommand()
{
    // Restores the earlier value instead of clearing the flag, so the end of a nested scope leaves
    // the outer one in force.
    g_settling = m_previous;
}

} // namespace dataedit
