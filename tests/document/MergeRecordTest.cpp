/*
 * Sets, clears, resizes and compares the cells of a record, checking that neighbouring texts
 * survive each change and that empty cells cost no storage.
 */
#include "document/MergeRecord.h"

#include <gtest/gtest.h>

TEST(MergeRecord, CellsKeepTheirTextsWhateverOrderTheyAreSet)
{
    MERGERECORD r;
    r.ResizeCells(merge::kColumns);
    EXPECT_EQ(r.CellCount(), 64u);
    EXPECT_EQ(r.HeapBytes(), 0u); // empty cells cost nothing
    r.SetCell(3, "\x8e\x52\x93\x63"); // 山田
    r.SetCell(0, "a");
    r.SetCell(63, std::string(300, 'z'));
    r.SetCell(3, "");
    r.SetCell(1, r.Cell(0)); // a text taken from the record itself
    EXPECT_EQ(r.Cell(0), "a");
    EXPECT_EQ(r.Cell(1), "a");
    EXPECT_EQ(r.Cell(3), "");
    EXPECT_EQ(r.Cell(63), std::string(300, 'z'));
    // Reading past the last cell gives an empty text, not an error.
    EXPECT_EQ(r.Cell(64), "");
    r.SetCell(63, "");
    EXPECT_LT(r.HeapBytes(), 16u); // trailing empty cells are not stored
    EXPECT_EQ(r.Cells(), [] {
        std::vector<std::string> v(64);
        v[0] = v[1] = "a";
        return v;
    }());
}

TEST(MergeRecord, ResizingAndReplacingKeepTheCellsBelowTheNewCount)
{
    MERGERECORD r;
    EXPECT_EQ(r.CellCount(), 0u);
    r.SetCells({"x", "y", "zz"});
    EXPECT_EQ(r.CellCount(), 3u);
    r.ResizeCells(2);
    EXPECT_EQ(r.Cells(), (std::vector<std::string>{"x", "y"}));
    r.SetCell(5, "w"); // grows the record
    EXPECT_EQ(r.CellCount(), 6u);
    MERGERECORD same;
    same.SetCells({"x", "y", "", "", "", "w"});
    // Setting cell 5 fills cells 2 to 4 with empty texts, so the record equals one given all six
    // at once. The "zz" cut off by the resize must not return in cell 2.
    EXPECT_EQ(r, same);
}
