// Which record each label slot shows, how many pages a run needs and where
// a record lands, for every combination of the merge switches.
#include "view/RecordMap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

RecordMap::Settings Sheet(int slotCount, int records, int start = -1)
{
    RecordMap::Settings s;
    s.slotCount = slotCount;
    s.startLabel = start;
    s.marks.assign(size_t(slotCount), 1);
    s.checks.assign(size_t(records), true);
    return s;
}

} // namespace

TEST(RecordMap, OrderPrintAllRecords)
{
    // 12 slots, slots 10 and 11 unmarked: 10 marked per page; start label 2
    // leaves 8 marked slots on the first page.
    RecordMap::Settings s = Sheet(12, 25, 2);
    s.marks[10] = s.marks[11] = 0;
    const RecordMap m(s);
    EXPECT_EQ(m.PageCount(), 3);
    struct {
        int page, slot, record;
    } cases[] = {
        {0, 0, -1}, {0, 1, -1}, {0, 2, 0}, {0, 9, 7}, {0, 10, -1}, {1, 0, 8}, {1, 9, 17}, {2, 6, 24}, {2, 7, 25},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.RecordIndexOfSlot(c.page, c.slot), c.record) << c.page << "/" << c.slot;
    EXPECT_EQ(m.PageOfRecord(7), 0);
    EXPECT_EQ(m.PageOfRecord(8), 1);
    EXPECT_EQ(m.PageOfRecord(24), 2);
    // Without a start label the pages fill from slot 0.
    const RecordMap plain(Sheet(12, 10));
    EXPECT_EQ(plain.PageCount(), 1);
    EXPECT_EQ(plain.RecordIndexOfSlot(0, 9), 9);
    EXPECT_EQ(plain.RecordIndexOfSlot(0, 10), 10); // past the records: shows nothing
    EXPECT_EQ(RecordMap(Sheet(12, 25)).PageCount(), 3);
}

TEST(RecordMap, UnmarkedSlotTakesNoRecord)
{
    RecordMap::Settings s = Sheet(4, 10);
    s.marks[1] = 0;
    const RecordMap m(s);
    EXPECT_EQ(m.RecordIndexOfSlot(0, 1), -1);
    EXPECT_EQ(m.RecordIndexOfSlot(0, 2), 1);
    EXPECT_EQ(m.RecordIndexOfSlot(1, 0), 3);
    EXPECT_EQ(m.PageCount(), 4); // 10 records, 3 a page
    EXPECT_EQ(m.RecordIndexOfSlot(0, 4), -1); // off the sheet
    EXPECT_EQ(m.RecordIndexOfSlot(-1, 0), -1);
}

TEST(RecordMap, CheckedRecordsOnly)
{
    // Records 0, 2 and 3 unchecked: the first printed slot shows record 1.
    for (int start : {-1, 0, 3}) {
        RecordMap::Settings s = Sheet(4, 8, start);
        s.checkedOnly = true;
        s.checks = {false, true, false, false, true, true, true, true};
        const RecordMap m(s);
        const int first = std::max(start, 0);
        EXPECT_EQ(m.RecordIndexOfSlot(0, first), 1) << start;
        EXPECT_EQ(m.PageOfRecord(1), 0);
        if (start == 3) {
            EXPECT_EQ(m.RecordIndexOfSlot(0, 2), -1);
            EXPECT_EQ(m.RecordIndexOfSlot(1, 0), 4);
            EXPECT_EQ(m.RecordIndexOfSlot(1, 3), 7);
            EXPECT_EQ(m.RecordIndexOfSlot(2, 0), 8); // used up
            EXPECT_EQ(m.PageCount(), 2);
            EXPECT_EQ(m.PageOfRecord(7), 1);
            EXPECT_EQ(m.PageOfRecord(3), 1); // unchecked: where the walk passes it
        } else {
            EXPECT_EQ(m.RecordIndexOfSlot(0, 1), 4);
            EXPECT_EQ(m.RecordIndexOfSlot(1, 0), 7);
            EXPECT_EQ(m.PageCount(), 2);
        }
    }
}

TEST(RecordMap, GroupPrint)
{
    RecordMap::Settings s = Sheet(12, 5);
    s.groupPrint = true;
    s.groupCount = 3;
    const RecordMap m(s);
    const int expected[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ(m.RecordIndexOfSlot(0, slot), expected[slot]);
    EXPECT_EQ(m.RecordIndexOfSlot(1, 0), 4);
    EXPECT_EQ(m.RecordIndexOfSlot(1, 3), 5);
    EXPECT_EQ(m.PageCount(), 2);
    EXPECT_EQ(m.PageOfRecord(4), 1);

    // Group print of checked records with a start label.
    s.checkedOnly = true;
    s.startLabel = 2;
    s.checks = {false, true, false, true, true};
    const RecordMap c(s);
    EXPECT_EQ(c.RecordIndexOfSlot(0, 1), -1);
    EXPECT_EQ(c.RecordIndexOfSlot(0, 2), 1);
    EXPECT_EQ(c.RecordIndexOfSlot(0, 5), 3);
    EXPECT_EQ(c.RecordIndexOfSlot(0, 10), 4);
    EXPECT_EQ(c.RecordIndexOfSlot(0, 11), 5);
    EXPECT_EQ(c.PageCount(), 1);
}

TEST(RecordMap, DegenerateSettingsStayBounded)
{
    // No slot marked: one page, no slot shows a record, nothing loops.
    for (bool checked : {false, true})
        for (bool group : {false, true}) {
            RecordMap::Settings s = Sheet(12, 100, 3);
            s.marks.assign(12, 0);
            s.checkedOnly = checked;
            s.groupPrint = group;
            const RecordMap m(s);
            EXPECT_EQ(m.PageCount(), 1);
            EXPECT_EQ(m.RecordIndexOfSlot(5, 4), -1);
            EXPECT_EQ(m.PageOfRecord(50), 0);
        }
    // Only slots before the start label marked: the first page takes none.
    RecordMap::Settings s = Sheet(4, 6, 2);
    s.marks = {1, 1, 0, 0};
    const RecordMap m(s);
    EXPECT_EQ(m.PageCount(), 4);
    EXPECT_EQ(m.RecordIndexOfSlot(1, 1), 1);
    // A stored group count of 0 is taken as 1.
    RecordMap::Settings g = Sheet(12, 30);
    g.groupPrint = true;
    g.groupCount = 0;
    const RecordMap z(g);
    EXPECT_EQ(z.PageCount(), 3);
    EXPECT_EQ(z.RecordIndexOfSlot(1, 0), 12);
    // Without continuous merge one page, record pages at 0.
    RecordMap::Settings off = Sheet(12, 30);
    off.continuousMerge = false;
    EXPECT_EQ(RecordMap(off).PageCount(), 1);
    EXPECT_EQ(RecordMap(off).PageOfRecord(29), 0);
    EXPECT_EQ(RecordMap(Sheet(12, 0)).PageCount(), 1);
}

TEST(RecordMap, LookupsDoNotWalkThePages)
{
    // The data window asks for every record in turn: 32,767 checked
    // records in group print must not cost a walk over the pages each.
    RecordMap::Settings s = Sheet(12, 32767);
    s.checkedOnly = true;
    s.groupPrint = true;
    s.groupCount = 2;
    for (size_t r = 0; r < s.checks.size(); r += 3)
        s.checks[r] = false;
    const RecordMap m(s);
    int last = -1;
    long long sum = 0;
    for (int r = 0; r < 32767; ++r) {
        const int page = m.PageOfRecord(r);
        EXPECT_GE(page, last);
        last = page;
        sum += m.RecordIndexOfSlot(page, 0);
    }
    EXPECT_GT(sum, 0);
    EXPECT_EQ(last + 1, m.PageCount());
}
