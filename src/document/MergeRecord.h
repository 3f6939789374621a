#pragma once
// One record of the merge table: the address list or generic table whose
// rows flow into the labels one by one.

#include <cstdint>
#include <string>
#include <vector>

namespace merge {
constexpr int kColumns = 64;        // merge columns of every table
constexpr int kMaxRecords = 32767;  // records a document holds at most
constexpr int kDefaultRowHeight = 15;
constexpr uint32_t kDefaultColumnWidth = 50;
constexpr size_t kMaxCellBytes = 65535; // longest cell a file may hold
} // namespace merge

struct MERGERECORD {
    int32_t check = 0;                       // print check of the data window
    int32_t rowHeight = merge::kDefaultRowHeight; // row height in the data window
    std::vector<std::string> cells;          // one per merge column (code page 932)

    bool operator==(const MERGERECORD &) const = default;
};
