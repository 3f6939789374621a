/*
 * Keeps the undo history of a document's table as snapshots whose unchanged records are shared.
 * Push compares each live record with the frozen copy it had at the last Push or Restore, and
 * reuses or replaces that copy; Restore builds fresh editable records from a snapshot. m_seen
 * links the two: both replace it, so it describes the table as last seen, and its raw pointers are
 * compared but never followed.
 */
#include "data/DataSnapshot.h"

#include "document/VeskDoc.h"

#include <unordered_map>
#include <unordered_set>

namespace {
// A frozen copy still stands for a record when nothing of it changed since
// the copy was made: the cells by their version, the two numbers the grid
// sets directly by their values.
bool StillSame(const MERGERECORD &frozen, const MERGERECORD &live)
{
    return frozen.Version() == live.Version() && frozen.check == live.check && frozen.rowHeight == live.rowHeight;
}
} // namespace

void SnapshotHistory::Push(const CVeskDocData &doc, const ColumnIds &ids, FrameColumns frames)
{
    auto snap = std::make_shared<TableSnapshot>();
    snap->frames = std::move(frames);
    snap->types = doc.ColumnTypes;
    snap->titles = doc.ColumnTitles;
    snap->state = doc.Extracting;
    snap->addressData = doc.AddressData;
    snap->columnIds = ids;
    const auto &live = doc.TableRecords();
    // Filled only while extracting. Membership goes by address, as a shown record is the same
    // object in both lists.
    std::unordered_set<const MERGERECORD *> shown;
    if (doc.IsExtracting())
        for (const auto &r : doc.Records)
            shown.insert(r.get());
    // Records the table moved (sorted, inserted before) are found by
    // address; the index is built only when the table moved.
    std::unordered_map<const MERGERECORD *, size_t> byAddress;
    std::vector<Seen> seen;
    seen.reserve(live.size());
    snap->records.reserve(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        const MERGERECORD *r = live[i].get();
        const std::shared_ptr<const MERGERECORD> *copy = nullptr;
        if (i < m_seen.size() && m_seen[i].live == r) {
            copy = &m_seen[i].frozen;
        } else {
            if (byAddress.empty())
                for (size_t k = 0; k < m_seen.size(); ++k)
                    byAddress.emplace(m_seen[k].live, k);
            if (auto at = byAddress.find(r); at != byAddress.end())
                copy = &m_seen[at->second].frozen;
        }
        std::shared_ptr<const MERGERECORD> frozen =
            copy && StillSame(**copy, *r) ? *copy : std::make_shared<const MERGERECORD>(*r);
        snap->records.push_back(frozen);
        seen.push_back({r, std::move(frozen)});
        if (doc.IsExtracting())
            snap->shown.push_back(shown.count(r) != 0);
    }
    // The loop above works on locals, so an allocation that fails there leaves m_entries and
    // m_seen untouched.
    m_seen = std::move(seen);
    m_entries.push_back(std::move(snap));
}

void SnapshotHistory::DropOldest()
{
    if (!m_entries.empty())
        m_entries.erase(m_entries.begin());
}

void SnapshotHistory::Clear()
{
    m_entries.clear();
    m_seen.clear();
}

void SnapshotHistory::Restore(size_t i, CVeskDocData &doc)
{
    if (i >= m_entries.size())
        return;
    const TableSnapshot &snap = *m_entries[i];
    const bool extracting = (snap.state & 1) != 0;
    std::vector<std::shared_ptr<MERGERECORD>> all, shown;
    std::vector<Seen> seen;
    all.reserve(snap.records.size());
    seen.reserve(snap.records.size());
    for (size_t k = 0; k < snap.records.size(); ++k) {
        // The copy keeps the frozen record's version: the next snapshot
        // shares the frozen record again while it stays as restored.
        auto rec = std::make_shared<MERGERECORD>(*snap.records[k]);
        seen.push_back({rec.get(), snap.records[k]});
        // One new record goes into both lists, so that an edit made through the shown list reaches
        // the whole table.
        if (extracting && k < snap.shown.size() && snap.shown[k])
            shown.push_back(rec);
        all.push_back(std::move(rec));
    }
    doc.ColumnTypes = snap.types;
    doc.ColumnTitles = snap.titles;
    // A snapshot with fewer titles than columns is padded with empty ones, so that each column has
    // a title to index.
    doc.ColumnTitles.resize(merge::kColumns);
    doc.Extracting = snap.state;
    doc.AddressData = snap.addressData;
    if (extracting) {
        doc.Records = std::move(shown);
        doc.AllRecords = std::move(all);
    } else {
        doc.Records = std::move(all);
        doc.AllRecords.clear();
    }
    m_seen = std::move(seen);
}

size_t SnapshotHistory::Bytes() const
{
    size_t n = 0;
    std::unordered_set<const MERGERECORD *> counted;
    for (const auto &snap : m_entries) {
        // The flags of a vector<bool> are counted as packed bits: a capacity of 32,768 comes to
        // 4,096 bytes.
        n += sizeof(TableSnapshot) + snap->records.capacity() * sizeof(snap->records[0]) + snap->shown.capacity() / 8;
        // A title with a capacity of up to 15 counts as stored inside the string object; a longer
        // one adds its buffer and the terminator.
        for (const std::string &t : snap->titles)
            n += sizeof(t) + (t.capacity() > 15 ? t.capacity() + 1 : 0);
        for (const auto &r : snap->records)
            if (counted.insert(r.get()).second)
                n += sizeof(MERGERECORD) + r->HeapBytes();
    }
    return n;
}
