#pragma once
// What a merge frame keeps of the columns it was moved off against its will.

#include <cstdint>
#include <vector>

// A column command took away the column a frame showed (it was deleted, or
// pushed past the last column by an insert), and the frame landed on the
// column that took its place. While the frame stays there, that column
// coming back (an undo, a redo) takes the frame back to it; a frame the
// user bound to another column since keeps the user's choice. Columns are
// named by the data window's column names, which are never used twice in a
// run. The record goes with every copy of the frame (undo steps, a changed
// paper, label copies), so whatever rebuilds the frame keeps it; it is not
// stored in files.
struct MergeColumnMove {
    int32_t slot = 0; // which of the frame's columns (0 but in a merge QR code)
    uint32_t lost = 0;
    uint32_t landed = 0;
    bool operator==(const MergeColumnMove &) const = default;
};
using MergeColumnMoves = std::vector<MergeColumnMove>;
