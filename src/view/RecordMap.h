#pragma once
// Which merge record a label slot of a printed page shows, and on which page
// a record lands. Label slots are counted over one side of the sheet; the
// marked slots (print mark non-zero) are the only ones that take records.
// The first page starts at the start label, every later page at slot 0.
//
// Every question is answered from a running index: the marked slots up to
// each slot and the list of checked records are counted once when the map
// is built, so a lookup costs no walk over the earlier pages.

#include <cstdint>
#include <vector>

class CVeskDoc;

class RecordMap
{
public:
    struct Settings {
        bool continuousMerge = true;
        bool checkedOnly = false; // MergeRecordChoice 1
        bool groupPrint = false;  // MergeOrder 1
        int groupCount = 1;       // labels per record in group print
        int startLabel = -1;
        int slotCount = 1;        // label slots of one side
        std::vector<uint32_t> marks; // one per slot; a missing entry prints
        std::vector<bool> checks;    // print check of every record
    };

    RecordMap() = default;
    explicit RecordMap(Settings settings);
    // The document's records and print settings.
    static Settings FromDocument(const CVeskDoc &doc);

    int RecordCount() const { return int(m_s.checks.size()); }
    // Pages one side of a print run needs (at least 1).
    int PageCount() const;
    // The record slot s of page p shows; -1 for a slot that shows none
    // (unmarked, before the start label, or outside the sheet). Once the
    // records are used up the result is the record count or more.
    int RecordIndexOfSlot(int page, int slot) const;
    // The page on which record r lands (0 without continuous merge).
    int PageOfRecord(int record) const;
    // Marked slots of a full page and of the first page.
    int MarkedPerPage() const { return m_perPage; }
    int MarkedOnFirstPage() const { return m_firstPage; }
    const Settings &GetSettings() const { return m_s; }

private:
    bool Marked(int slot) const;
    // Position of slot s of page p among all marked slots of the run.
    int64_t MarkedIndex(int page, int slot) const;
    // The slots a number of records fill.
    int64_t SlotsNeeded() const;
    int PageOfMarkedIndex(int64_t index) const;

    Settings m_s;
    std::vector<int> m_markedBefore; // marked slots before each slot (size slotCount + 1)
    std::vector<int> m_checked;      // indices of the checked records
    int m_start = 0;
    int m_perPage = 0;
    int m_firstPage = 0;
};
