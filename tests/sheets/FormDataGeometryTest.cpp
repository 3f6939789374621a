/*
 * Checks the geometry of FORMDATA: numbering and finding labels, turning the sheet, deriving a
 * mirrored back, changing units and copying. Most tests start from the small grid of grid3x2 or
 * from a default record with a few fields set, call one operation and compare coordinates worked
 * out by hand. Coordinates run right and down from the top left; decorations and outlines of a
 * label are relative to that label, not to the sheet. The values are whole numbers, so exact
 * comparison of doubles works even after turning there and back.
 */
#include "SheetFixtures.h"

#include <gtest/gtest.h>

namespace {

// Three columns by two rows of 600 x 400 labels, touching each other, on a 2100 x 2970 sheet. The
// last column ends at 1900, so the margins of 100 and 200 differ and a mirrored sheet can be told
// from the original.
FORMDATA grid3x2()
{
    FORMDATA_FIXED b = makeGrid(SHAPE_RECT, 600, 400, {100, 700, 1300}, {200, 600});
    b.decos = {{2, 10, 20, 110, 30, 0}};
    return makeGridSheet(2, 2100, 2970, {b});
}

// EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value. If
// the label is not found, the test is marked failed and the rectangle is still returned.
CRectD rectOf(const FORMDATA &fd, bool front, int n)
{
    CRectD r;
    EXPECT_TRUE(fd.GetLabelRect(r, front, n));
    return r;
}

} // namespace

TEST(SheetGeometry, LabelsAreNumberedRowByRowAcrossBlocks)
{
    FORMDATA fd = grid3x2();
    FORMDATA_FIXED second;
    second.shape = SHAPE_ELLIPSE;
    second.labelWidth = second.labelHeight = 300;
    second.columns = {100, 500};
    second.rows = {1500, 1900, 2300};
    fd.front.fixed.push_back(second);

    int cols = 0, rows = 0;
    EXPECT_EQ(fd.GetLabelCount(&cols, &rows), 12);
    // Columns add up over the blocks, 3 + 2, but rows do not: 2 and 3 give 3. The product of the
    // two is therefore not the label count.
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(rows, 3);

    EXPECT_EQ(rectOf(fd, true, 0), CRectD(100, 200, 700, 600));
    EXPECT_EQ(rectOf(fd, true, 2), CRectD(1300, 200, 1900, 600)); // 0, 1, 2 are the first row
    EXPECT_EQ(rectOf(fd, true, 3), CRectD(100, 600, 700, 1000));
    int shape = -1;
    CRectD r;
    // The first block holds labels 0 to 5, so 7 is the second label of the next block: column 500,
    // row 1500.
    ASSERT_TRUE(fd.GetLabelRect(r, true, 7, &shape));
    EXPECT_EQ(r, CRectD(500, 1500, 800, 1800));
    EXPECT_EQ(shape, SHAPE_ELLIPSE);
    EXPECT_FALSE(fd.GetLabelRect(r, true, 12));
    EXPECT_FALSE(fd.GetLabelRect(r, true, -1));

    std::vector<BlockGrid> grids;
    EXPECT_EQ(fd.GetBlockGrids(grids), 12);
    EXPECT_EQ(grids, (std::vector<BlockGrid>{{3, 2}, {2, 3}}));

    std::vector<FORMDATA_FREE> free;
    FORMDATA::ExpandFixedToFree(fd.front.fixed, free);
    ASSERT_EQ(free.size(), 12u);
    // Label 4 is the second in the second row. The expanded list keeps the numbering, so an index
    // means the same label in both forms.
    EXPECT_EQ(free[4].x, 700);
    EXPECT_EQ(free[4].y, 600);
    EXPECT_EQ(free[0].decos.size(), 1u);
}

TEST(SheetGeometry, CountsOfFreeAndSingleSheets)
{
    FORMDATA single;
    int cols = 0, rows = 0;
    EXPECT_EQ(single.GetLabelCount(&cols, &rows), 1);
    EXPECT_EQ(cols, 1);
    EXPECT_EQ(rows, 1);
    CRectD r;
    // The sheet counts as one label above, yet it has no rectangle, so callers must check the
    // result even for a number below the count.
    EXPECT_FALSE(single.GetLabelRect(r, true, 0));

    FORMDATA free;
    free.layoutKind = 2;
    free.front.free.resize(3);
    free.front.free[1].x = 5;
    free.front.free[1].labelWidth = 10;
    EXPECT_EQ(free.GetLabelCount(&cols, &rows), 3);
    // Free labels have no grid: the columns are reported as 0 and the rows carry the count.
    EXPECT_EQ(cols, 0);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(rectOf(free, true, 1), CRectD(5, 0, 15, 0));
}

TEST(SheetGeometry, QuarterTurnAndBack)
{
    const FORMDATA start = grid3x2();
    FORMDATA fd = start;
    // true turns counterclockwise: a point (x, y) goes to (y, old width - x). For a label, whose
    // corner must stay its top left, the new top is the old width - x - label width, here 2100 -
    // 100 - 600 = 1400.
    fd.Rotate90(true);
    EXPECT_EQ(fd.width, 2970);
    EXPECT_EQ(fd.height, 2100);
    const auto &b = fd.front.fixed[0];
    EXPECT_EQ(b.labelWidth, 400);
    EXPECT_EQ(b.labelHeight, 600);
    EXPECT_EQ(b.columns, (std::vector<double>{200, 600}));
    // Rows run from the bottom of the turned sheet upwards.
    EXPECT_EQ(b.rows, (std::vector<double>{2100 - 700, 2100 - 1300, 2100 - 1900}));
    CRectD r0 = rectOf(fd, true, 0);
    EXPECT_EQ(r0, CRectD(200, 1400, 600, 2000)); // label 0 at the bottom-left
    EXPECT_EQ(b.decos[0].x1, 20);
    // Inside a label the same rule uses the label's own old width of 600, not that of the sheet.
    EXPECT_EQ(b.decos[0].y1, 600 - 10);

    fd.Rotate90(false);
    EXPECT_EQ(fd.front, start.front);
    EXPECT_EQ(fd.width, start.width);
    EXPECT_EQ(fd.height, start.height);

    // The same for free labels and sheet decorations, the other way round.
    FORMDATA free;
    free.layoutKind = 2;
    free.width = 1000;
    free.height = 1480;
    free.front.free.resize(1);
    free.front.free[0].x = 100;
    free.front.free[0].y = 200;
    free.front.free[0].labelWidth = 300;
    free.front.free[0].labelHeight = 50;
    FORMDATA turned = free;
    turned.Rotate90(false);
    // Clockwise, the new left is the old height less the label's bottom edge: 1480 - (200 + 50) =
    // 1230.
    EXPECT_EQ(turned.front.free[0].x, 1480 - 250);
    EXPECT_EQ(turned.front.free[0].y, 100);
    turned.Rotate90(true);
    EXPECT_EQ(turned.front, free.front);

    FORMDATA single;
    single.width = 1000;
    single.height = 1480;
    single.front.decos = {{2, 0, 740, 1000, 740, 0}};
    single.Rotate90(true);
    // Decorations of the sheet turn with the sheet's width: (0, 740) goes to (740, 1000) and
    // (1000, 740) to (740, 0). The end points keep their order.
    EXPECT_EQ(single.front.decos[0], (FORMDATA_DECO{2, 740, 1000, 740, 0, 0}));
}

TEST(SheetGeometry, OutlinesTurnWithTheirLabelAndBelongToTheirBlock)
{
    FORMDATA fd = makeGridSheet(2, 1000, 1480,
                                {makeGrid(SHAPE_RECT, 100, 50, {0}, {0}), makeGrid(SHAPE_BEZIER, 100, 50, {0, 200}, {300})});
    fd.front.fixed[1].outline = {{0, 0}, {100, 50}};
    EXPECT_EQ(fd.GetBezierOutline(0), nullptr); // the first block has none
    ASSERT_NE(fd.GetBezierOutline(2), nullptr);
    // The result points at the block's own vector rather than a copy, so it must not be used after
    // the blocks change. Labels 1 and 2 share this block and its outline.
    EXPECT_EQ(fd.GetBezierOutline(2), &fd.front.fixed[1].outline);
    EXPECT_EQ(fd.GetBezierOutline(3), nullptr);

    fd.Rotate90(false); // (x, y) -> (h - y, x) within the label
    EXPECT_EQ(fd.front.fixed[1].outline, (std::vector<CPointD>{{50, 0}, {0, 100}}));
    fd.Rotate90(true);
    EXPECT_EQ(fd.front.fixed[1].outline, (std::vector<CPointD>{{0, 0}, {100, 50}}));
}

TEST(SheetGeometry, MirroredBackSide)
{
    FORMDATA fd = grid3x2();
    fd.BuildBackSide();
    ASSERT_EQ(fd.back.fixed.size(), 1u);
    // A derived back does not count as one defined by the record.
    EXPECT_EQ(fd.backDefined, 0);
    for (int n = 0; n < 6; ++n) {
        const CRectD f = rectOf(fd, true, n);
        const CRectD b = rectOf(fd, false, n);
        // Label 0 spans 100 to 700 in front and so starts at 2100 - 700 = 1400 on the back. Equal
        // numbers thus name the two sides of the same label.
        EXPECT_EQ(b.left, fd.width - f.right) << n;
        EXPECT_EQ(b.top, f.top) << n;
    }
    // Decorations of fixed labels are mirrored inside the label.
    EXPECT_EQ(fd.back.fixed[0].decos[0].x1, 600 - 10);
    // The ends are not swapped to restore their order: x1 becomes 590 and x2 becomes 490.
    EXPECT_EQ(fd.back.fixed[0].decos[0].x2, 600 - 110);

    FORMDATA free;
    free.layoutKind = 2;
    free.width = 1000;
    free.front.free.resize(1);
    free.front.free[0].x = 100;
    free.front.free[0].labelWidth = 300;
    free.front.free[0].decos = {{0, 1, 2, 3, 4, 0}};
    free.BuildBackSide();
    EXPECT_EQ(free.back.free[0].x, 600);
    EXPECT_EQ(free.back.free[0].decos, free.front.free[0].decos); // not mirrored

    FORMDATA empty;
    empty.layoutKind = 1;
    // The old back block must go, even though the front has nothing to replace it with.
    empty.back.fixed.resize(1);
    empty.BuildBackSide();
    EXPECT_TRUE(empty.back.empty());
}

TEST(SheetGeometry, ConversionToTenthMm)
{
    FORMDATA mm = grid3x2();
    mm.unit = 0;
    mm.width = 210;
    mm.height = 297;
    mm.ConvertToTenthMm();
    EXPECT_EQ(mm.unit, 2);
    EXPECT_EQ(mm.width, 2100);
    EXPECT_EQ(mm.height, 2970);
    // Positions and decorations are scaled along with the sheet, 700 to 7000, or the labels would
    // no longer fit it.
    EXPECT_EQ(mm.front.fixed[0].columns[1], 7000);
    EXPECT_EQ(mm.front.fixed[0].decos[0].x2, 1100);
    mm.ConvertToTenthMm(); // a second time does nothing
    EXPECT_EQ(mm.width, 2100);

    FORMDATA inch;
    inch.unit = 1;
    inch.layoutKind = 5;
    inch.width = 10;
    inch.height = 11;
    inch.ConvertToTenthMm();
    // One inch is 254 tenths of a millimetre, so 10 inches give 2540. The conversion also turns
    // the unknown layout kind 5 into 0.
    EXPECT_EQ(inch.width, 2540);
    EXPECT_EQ(inch.layoutKind, 0);
}

TEST(SheetGeometry, FirstLabelAccessors)
{
    FORMDATA fd;
    fd.layoutKind = 1;
    FORMDATA_FIXED disc;
    disc.shape = SHAPE_DISC;
    disc.labelWidth = disc.labelHeight = 1160;
    disc.cdCaliber = 430;
    fd.front.fixed = {disc};
    EXPECT_EQ(fd.GetCdCaliber(), 430);
    // A negative caliber is ignored and the old one stays.
    fd.SetCdCaliber(-1);
    EXPECT_EQ(fd.GetCdCaliber(), 430);
    fd.SetCdCaliber(210);
    EXPECT_EQ(fd.GetCdCaliber(), 210);
    fd.SetFirstLabelSize(760, 760);
    CPointD size(1, 1);
    fd.GetFirstLabelSize(size);
    EXPECT_EQ(size, CPointD(760, 760));

    FORMDATA single;
    single.GetFirstLabelSize(size);
    EXPECT_EQ(size, CPointD(760, 760)); // left unchanged
    EXPECT_EQ(single.GetCdCaliber(), 0);

    fd.mediaTypesE = {7, 9};
    // Only the first code is shown, padded to three characters; the 9 does not appear.
    EXPECT_EQ(fd.FormatMediaTypeE(), "  7");
    EXPECT_EQ(fd.FormatMediaTypeC(), "");
}

TEST(SheetGeometry, CopyAndClear)
{
    FORMDATA src = grid3x2();
    src.version = 0x0300;
    FORMDATA copy(src);
    // A copy takes the current version, not the 0x0300 of its source.
    EXPECT_EQ(copy.version, FORMDATA::kCurrentVersion);
    copy.front.fixed[0].columns[0] = 5;
    EXPECT_EQ(src.front.fixed[0].columns[0], 100);
    EXPECT_TRUE(copy.IsSameMakerAndModel(src));

    copy.Clear();
    EXPECT_EQ(copy.sheetOption, 999);
    EXPECT_EQ(copy.width, 0);
    EXPECT_EQ(copy.groupName, "");
    EXPECT_TRUE(copy.front.empty());
    EXPECT_EQ(copy.version, FORMDATA::kCurrentVersion);
}
