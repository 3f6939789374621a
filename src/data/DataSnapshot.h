#pragma once
// Snapshots of the merge table for the data window's undo: the column types,
// titles, extraction state and every record, in the archive form the
// history keeps in memory. Column widths are not part of it.

#include "document/MergeRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CVeskDocData;

// A table read back from a snapshot, not yet in any document.
struct DataTableState {
    std::vector<uint32_t> types;
    std::vector<std::string> titles;
    uint16_t state = 0; // the document's data-state word (bit 0: extracting)
    std::vector<std::shared_ptr<MERGERECORD>> records; // shown list
    std::vector<std::shared_ptr<MERGERECORD>> all;     // filled while extracting
};

// The undo history's snapshots kept by what changed: the newest whole, each
// older one as the bytes where it differs from the one after it (a change of
// a few cells keeps a few bytes, not the table again).
class SnapshotHistory
{
public:
    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    void Push(std::string bytes);
    void DropOldest();
    void Clear() { m_entries.clear(); }
    // Snapshot i whole (0 the oldest).
    std::string Get(size_t i) const;
    // Every snapshot whole, oldest first; and putting them back (tests).
    std::vector<std::string> All() const;
    void Assign(std::vector<std::string> all);
    // Bytes the history holds.
    size_t Bytes() const;

private:
    struct Entry {
        std::string data;
        size_t prefix = 0; // bytes shared with the next snapshot's start
        size_t suffix = 0; // and its end
    };
    std::vector<Entry> m_entries;
};

namespace datasnapshot {
// The table of the document as snapshot bytes.
std::string Write(const CVeskDocData &doc);
// Reads snapshot bytes into out; false (out unspecified) when they are
// damaged. Nothing of a document is touched.
bool Read(const std::string &bytes, DataTableState &out);
// Puts a table that was read in place of the document's.
void Apply(CVeskDocData &doc, DataTableState &&table);
} // namespace datasnapshot
