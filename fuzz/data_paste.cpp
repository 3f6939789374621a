// Pasting clipboard text into the merge table: a selection taken from the
// first bytes (rows, columns, union, current cell), then the text in code
// page 932, valid or not. The table must stay within its limits, only
// selected cells may change, and a paste with a selection never adds records.
#include "data/DataEdit.h"
#include "document/VeskDoc.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    static CVeskDoc doc;
    doc.Records.clear();
    doc.AllRecords.clear();
    doc.Extracting = 0;
    const int records = data[0] % 8;
    for (int i = 0; i < records; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(size_t(i), "x");
        doc.Records.push_back(r);
    }
    DataSelection sel;
    sel.row = int(data[1] % 10) - 1;
    sel.column = int(data[2] % 66) - 1;
    sel.unionFlag = data[3] & 1;
    const int rows = (data[3] >> 1) & 3, cols = (data[3] >> 3) & 3;
    size_t pos = 4;
    for (int i = 0; i < rows && pos < size; ++i)
        sel.rows.push_back(int(data[pos++] % 10) - 1);
    for (int i = 0; i < cols && pos < size; ++i)
        sel.columns.push_back(int(data[pos++] % 70) - 2);
    const int shown = 1 + (data[2] & 63);
    const std::string_view text(reinterpret_cast<const char *>(data) + pos, size - pos);

    std::vector<MERGERECORD> before;
    for (const auto &r : doc.Records)
        before.push_back(*r);
    int snapshots = 0;
    const bool changed = dataedit::Paste(doc, sel, shown, text, [&] { ++snapshots; });
    if (snapshots != (changed ? 1 : 0) || doc.Records.size() > size_t(merge::kMaxRecords))
        std::abort();
    if (!sel.Empty() && doc.Records.size() != before.size())
        std::abort();
    for (size_t i = 0; i < doc.Records.size(); ++i) {
        const MERGERECORD &r = *doc.Records[i];
        if (r.CellCount() != size_t(merge::kColumns))
            std::abort();
        if (sel.Empty() || i >= before.size())
            continue;
        const bool rowSelected =
            sel.rows.empty() || std::find(sel.rows.begin(), sel.rows.end(), int(i)) != sel.rows.end();
        for (int c = 0; c < merge::kColumns; ++c) {
            const bool colSelected = sel.columns.empty() || (sel.unionFlag && !sel.rows.empty()) ||
                                     std::find(sel.columns.begin(), sel.columns.end(), c) != sel.columns.end();
            if (!(rowSelected && colSelected && c < shown) && r.Cell(size_t(c)) != before[i].Cell(size_t(c)))
                std::abort();
        }
    }
    // What a copy of the whole table gives pastes back unchanged (unless a
    // last cell holds a CR, which the last field of a line loses).
    for (const auto &r : doc.Records)
        if (r->Cell(merge::kColumns - 1).find('\r') != std::string_view::npos)
            return 0;
    DataSelection all;
    for (size_t i = 0; i < doc.Records.size(); ++i)
        all.rows.push_back(int(i));
    const std::string copied = dataedit::CopyText(doc, all);
    snapshots = 0;
    if (dataedit::Paste(doc, all, merge::kColumns, copied, [&] { ++snapshots; }) || snapshots)
        std::abort();
    return 0;
}
