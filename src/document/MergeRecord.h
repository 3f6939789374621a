#pragma once
// One record of the merge table: the address list or generic table whose
// rows flow into the labels one by one.
//
// A table holds up to 32,767 records of 64 cells, most of them empty. The
// cells of a record live in one buffer (the end offsets of the cells up to
// the last non-empty one, then their bytes), so a record of five short
// fields costs about a hundred bytes instead of 64 strings.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merge {
constexpr int kColumns = 64;        // merge columns of every table
constexpr int kMaxRecords = 32767;  // records a document holds at most
constexpr int kDefaultRowHeight = 15;
constexpr uint32_t kDefaultColumnWidth = 50;
constexpr size_t kMaxCellBytes = 65535; // longest cell a file may hold
} // namespace merge

class MERGERECORD
{
public:
    int32_t check = 0;                            // print check of the data window
    int32_t rowHeight = merge::kDefaultRowHeight; // row height in the data window

    MERGERECORD() = default;
    MERGERECORD(const MERGERECORD &) = default;
    MERGERECORD &operator=(const MERGERECORD &) = default;
    // A record moved from is left empty, under a version of its own.
    MERGERECORD(MERGERECORD &&other) noexcept;
    MERGERECORD &operator=(MERGERECORD &&other) noexcept;

    // Changes with every change of the cells and never comes back: two
    // records with the same version have the same cells (a copy keeps the
    // version of what it copied). The undo history shares the records
    // whose version stayed.
    uint64_t Version() const { return m_version; }

    // Cells the record has: 0 for a record made without cells, else the
    // merge columns (or what a file gave).
    size_t CellCount() const { return m_count; }
    // Gives the record n cells (at most the merge columns), keeping those
    // below n.
    void ResizeCells(size_t n);
    // The text of cell c (code page 932); empty past the record's cells.
    std::string_view Cell(size_t c) const;
    // Sets cell c, growing the record to c + 1 cells when it has fewer.
    // c must be below the merge columns.
    void SetCell(size_t c, std::string_view text);
    std::vector<std::string> Cells() const;
    // Replaces every cell; more than the merge columns are dropped.
    void SetCells(const std::vector<std::string> &cells);
    // Bytes held beyond the record itself.
    size_t HeapBytes() const { return m_data.capacity() > 15 ? m_data.capacity() + 1 : 0; }

    bool operator==(const MERGERECORD &o) const
    {
        return check == o.check && rowHeight == o.rowHeight && m_count == o.m_count && m_stored == o.m_stored &&
               m_data == o.m_data;
    }

private:
    // Rebuilds the buffer from the cells' texts (views into anything but the
    // buffer itself).
    void Store(const std::string_view *texts, size_t n);

    void Touch() { m_version = s_versions.fetch_add(1, std::memory_order_relaxed) + 1; }

    uint8_t m_count = 0;  // cells the record has
    uint8_t m_stored = 0; // cells in the buffer: up to the last non-empty one
    std::string m_data;   // m_stored 32-bit end offsets, then the texts
    uint64_t m_version = 0; // 0: no cells, as made
    static std::atomic<uint64_t> s_versions;
};
