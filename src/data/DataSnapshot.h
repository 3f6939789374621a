#pragma once
// Snapshots of the merge table for the data window's undo: the column types,
// titles, extraction state and every record. Column widths are not part of
// it.
//
// A record that did not change between two snapshots is one frozen copy
// that both share, so a snapshot costs what the edit changed (a pointer a
// record for the rest), not a copy of the whole table: before every edit of
// a table of 32,767 records of 64 cells.

#include "document/MergeRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CVeskDocData;

// A name for each column that stays with the column's cells when a column
// is inserted or deleted before it: two snapshots tell by it where a column
// of one stands in the other, and so where a merge frame's column goes.
using ColumnIds = std::array<uint32_t, merge::kColumns>;

struct FrameShownValue;

// A merge frame of the layout as a data change leaves it: the frame by its
// identity (never its address: the layout's undo and a new paper rebuild its
// parts as new objects), its merge columns and, for a merge frame that shows
// a value, what showing it left in the frame. An undo gives a frame that
// still shows the same columns what it showed then. Where the frames' columns
// go is not the snapshot's to say: they follow the column names, and what a
// column command moved against the names the frame itself remembers
// (MergeColumnMove).
struct FrameState {
    uint64_t part = 0;
    std::vector<int32_t> columns;
    std::shared_ptr<const FrameShownValue> shown;
};
using FrameColumns = std::vector<FrameState>;

struct TableSnapshot {
    std::array<uint32_t, merge::kColumns> types{};
    std::vector<std::string> titles;
    uint16_t state = 0; // the document's data-state word (bit 0: extracting)
    int32_t addressData = 0; // address data (1) or generic data (0)
    ColumnIds columnIds{};
    FrameColumns frames;
    // The whole table: the all-records list while extracting, else the
    // shown list. Never changed once taken.
    std::vector<std::shared_ptr<const MERGERECORD>> records;
    // While extracting: whether each record is also in the shown list.
    std::vector<bool> shown;
};

class SnapshotHistory
{
public:
    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    // Takes a snapshot of the document's table, whose columns bear the
    // names ids, and appends it.
    void Push(const CVeskDocData &doc, const ColumnIds &ids = {}, FrameColumns frames = {});
    void DropOldest();
    void Clear();
    // Puts snapshot i in place of the document's table; the document gets
    // records of its own to edit.
    void Restore(size_t i, CVeskDocData &doc);
    const TableSnapshot &At(size_t i) const { return *m_entries.at(i); }
    // The snapshots, oldest first (tests compare them).
    const std::vector<std::shared_ptr<const TableSnapshot>> &All() const { return m_entries; }
    // Bytes the history holds, each shared record counted once.
    size_t Bytes() const;

private:
    std::vector<std::shared_ptr<const TableSnapshot>> m_entries;
    // Each record of the document as the last snapshot taken or restored
    // saw it, with its frozen copy, in the table's order: where the table
    // has not moved, a record finds its copy at its own index.
    struct Seen {
        const MERGERECORD *live;
        std::shared_ptr<const MERGERECORD> frozen;
    };
    std::vector<Seen> m_seen;
};
