// Ruled tables: layout of the rules, changes of the counts, cell editing
// (rules, selections, merging, settings), turning, drawing and the stored
// form.

#include "parts/PartsTestSupport.h"
#include "platform/DcRaster.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/table/LbHyouParts.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr COLORREF kTableRed = RGB(255, 0, 0), kTableBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);

HYOUHEADER Header(int rows, int cols, PENPARAM outer = {1, 0, 0}, PENPARAM inner = {1, 0, 0})
{
    CLbHyouParts defaults;
    HYOUHEADER h = defaults.Header();
    h.SetCounts(rows, cols);
    h.SetOuterPen(outer);
    h.SetInnerPen(inner);
    return h;
}

// A table of rows x cols at (0, 0) of 254 x 254, or of the given size.
std::unique_ptr<CLbHyouParts> Table(int rows, int cols, double w = 254, double h = 254)
{
    auto t = std::make_unique<CLbHyouParts>();
    t->AddPoint({0, 0});
    t->SetTableSize(w, h);
    t->ApplyHeader(Header(rows, cols));
    return t;
}

FILLPARAM Solid(COLORREF c)
{
    FILLPARAM f;
    f.nFillMode = 1;
    f.crFace = c;
    return f;
}

// Selects the cells (c0, r0) to (c1, r1) by their centres, as a drag does.
void SelectCells(CLbHyouParts &t, int c0, int r0, int c1, int r1)
{
    const CRectD a = t.GetCellRectByIndex(c0, r0), b = t.GetCellRectByIndex(c1, r1);
    const CPointD start = a.CenterPoint(), end = b.CenterPoint();
    t.ClearSelection();
    t.BeginCellSelection(start);
    t.ExtendCellSelection({end.x - start.x, end.y - start.y});
}

int EdgeType(const CLbHyouParts &t, int r, int c, int edge)
{
    return t.Cell(r, c).EdgePen(edge).nLineType;
}

} // namespace

TEST(TableParts, RulesAreEvenlySpacedAndCountsChangeKeepingCells)
{
    auto t = Table(3, 4);
    ASSERT_EQ(t->HRules().size(), 4u);
    const double ys[] = {0, 84.666666666, 169.333333333, 254};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(t->HRules()[size_t(i)].p1.y, ys[i], 1e-6);
    for (int j = 0; j < 5; ++j)
        EXPECT_DOUBLE_EQ(t->VRules()[size_t(j)].p1.x, 63.5 * j);

    // 3 x 3 to 2 x 4: rows 0-1 and columns 0-2 keep their cells, column 3
    // gets solid black hairlines and no fill.
    t = Table(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t->Cell(r, c).SetFill(Solid(RGB(r * 40, c * 40, 200)));
    t->Cell(1, 2).SetEdgePen(HYOUCELL::RIGHT, {3, 5, kTableRed});
    t->SetRowsCols(2, 4);
    EXPECT_EQ(t->Rows(), 2);
    EXPECT_EQ(t->Cols(), 4);
    EXPECT_EQ(t->Header().Count(), 8);
    EXPECT_EQ(t->Cell(1, 2).Fill().crFace, RGB(40, 80, 200));
    EXPECT_EQ(t->Cell(1, 2).EdgePen(HYOUCELL::RIGHT).crColor, kTableRed);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(t->Cell(r, 3).Fill().nFillMode, 0);
        for (int e = 0; e < 4; ++e) {
            const PENPARAM p = t->Cell(r, 3).EdgePen(e);
            EXPECT_TRUE(p.nLineType == 1 && p.dWidth == 0 && p.crColor == 0);
        }
    }
    EXPECT_DOUBLE_EQ(t->VRules()[3].p1.x, 190.5);
    EXPECT_DOUBLE_EQ(t->HRules()[1].p1.y, 127);
}

TEST(TableParts, MergingAndUnmerging)
{
    auto t = Table(3, 3);
    t->Cell(0, 0).SetFill(Solid(kTableRed));
    t->Cell(1, 1).SetFill(Solid(kTableBlue));
    SelectCells(*t, 0, 0, 0, 0);
    EXPECT_FALSE(t->CanMergeCells()); // one cell
    // Dragged up and to the left: the same range as down and to the right.
    SelectCells(*t, 1, 1, 0, 0);
    EXPECT_TRUE(t->CanMergeCells());
    t->MergeSelectedCells();
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        EXPECT_EQ(t->Cell(r, c).MergeNo(), 1);
        EXPECT_EQ(t->Cell(r, c).Fill().crFace, kTableRed);
    }
    // The inner cross has no line; the block's outline keeps its lines.
    EXPECT_EQ(EdgeType(*t, 0, 0, HYOUCELL::RIGHT), 0);
    EXPECT_EQ(EdgeType(*t, 0, 0, HYOUCELL::BOTTOM), 0);
    EXPECT_EQ(EdgeType(*t, 1, 1, HYOUCELL::TOP), 0);
    EXPECT_EQ(EdgeType(*t, 1, 1, HYOUCELL::LEFT), 0);
    EXPECT_EQ(EdgeType(*t, 1, 1, HYOUCELL::RIGHT), 1);
    EXPECT_EQ(EdgeType(*t, 0, 0, HYOUCELL::TOP), 1);
    EXPECT_EQ(t->Cell(1, 1).EdgePen(HYOUCELL::TOP).dWidth, 0); // only the type cleared

    // A range touching the block takes in all of it.
    SelectCells(*t, 1, 2, 2, 2);
    int c0, r0, c1, r1;
    t->ExpandSelection(c0, r0, c1, r1);
    EXPECT_EQ(c0, 1);
    EXPECT_EQ(r0, 2);
    SelectCells(*t, 1, 1, 2, 2);
    t->ExpandSelection(c0, r0, c1, r1);
    EXPECT_TRUE(c0 == 0 && r0 == 0 && c1 == 2 && r1 == 2);

    // Numbers: 1 in use, the next block gets 2; freeing 1 lets the next take 1.
    SelectCells(*t, 2, 0, 2, 1);
    t->MergeSelectedCells();
    EXPECT_EQ(t->Cell(0, 2).MergeNo(), 2);
    SelectCells(*t, 0, 0, 0, 0);
    EXPECT_TRUE(t->SelectionHasMergedCell());
    t->UnmergeSelectedCells();
    EXPECT_EQ(t->Cell(1, 1).MergeNo(), 0);
    EXPECT_EQ(t->Cell(1, 1).Fill().nFillMode, 0);
    EXPECT_EQ(EdgeType(*t, 1, 1, HYOUCELL::TOP), 1);
    EXPECT_EQ(t->Cell(0, 2).MergeNo(), 2);
    SelectCells(*t, 0, 2, 1, 2);
    EXPECT_FALSE(t->SelectionHasMergedCell());
    t->MergeSelectedCells();
    EXPECT_EQ(t->Cell(2, 0).MergeNo(), 1);
}

TEST(TableParts, RuleStylesSkipSegmentsInsideMergedBlocks)
{
    auto t = Table(3, 3);
    FakeHost host;
    host.fine = true;
    // Merge rows 0-1 of column 1: the middle segment of horizontal rule 1 is
    // inside the block.
    SelectCells(*t, 1, 0, 1, 1);
    t->MergeSelectedCells();
    t->Cell(0, 0).SetEdgePen(HYOUCELL::BOTTOM, {3, 4, kTableBlue});
    t->Cell(1, 2).SetEdgePen(HYOUCELL::TOP, {3, 4, kTableBlue});
    // Select horizontal rule 1 by clicking on it in the first column.
    ASSERT_TRUE(t->HitTest(20, t->HRules()[1].w1.y, &host));
    ASSERT_EQ(t->SelectedRule(), &t->HRules()[1]);
    EXPECT_FALSE(t->IsSelectedRuleVertical());
    PENPARAM p = t->GetSelectedRuleStyle();
    EXPECT_EQ(p.nLineType, 3);
    EXPECT_EQ(p.dWidth, 4);
    EXPECT_EQ(p.crColor, kTableBlue);
    t->Cell(1, 2).SetEdgePen(HYOUCELL::TOP, {3, 4, kTableRed});
    p = t->GetSelectedRuleStyle();
    EXPECT_EQ(p.nLineType, 3);
    EXPECT_EQ(p.crColor, kMixedColor);

    // Setting the style: the type only, both edges of each segment, not the
    // one inside the block.
    t->SetSelectedRuleStyle(5, kMixedWidth, kMixedColor);
    EXPECT_EQ(EdgeType(*t, 0, 0, HYOUCELL::BOTTOM), 5);
    EXPECT_EQ(EdgeType(*t, 1, 0, HYOUCELL::TOP), 5);
    EXPECT_EQ(EdgeType(*t, 0, 1, HYOUCELL::BOTTOM), 0);
    EXPECT_EQ(t->Cell(1, 2).EdgePen(HYOUCELL::TOP).crColor, kTableRed);
    EXPECT_EQ(t->Cell(0, 0).EdgePen(HYOUCELL::BOTTOM).dWidth, 4);

    // A vertical rule is picked when no horizontal one is hit.
    ASSERT_TRUE(t->HitTest(t->VRules()[2].w1.x, 220, &host));
    EXPECT_TRUE(t->IsSelectedRuleVertical());
    // Outside cell-edit mode a click selects nothing.
    host.fine = false;
    t->ClearSelection();
    ASSERT_TRUE(t->HitTest(t->VRules()[2].w1.x, 220, &host));
    EXPECT_EQ(t->SelectedRule(), nullptr);
}

TEST(TableParts, DraggedRuleStopsShortOfItsNeighbours)
{
    auto t = Table(3, 3);
    FakeHost host;
    host.fine = true;
    ASSERT_TRUE(t->HitTest(t->VRules()[1].w1.x, 200, &host));
    ASSERT_EQ(t->SelectedRule(), &t->VRules()[1]);
    EXPECT_EQ(t->GetHandleCount(&host), 2);
    t->Move(500, 0);
    EXPECT_DOUBLE_EQ(t->VRules()[1].p1.x, t->VRules()[2].p1.x - 1.0);
    t->Move(-1000, 0);
    EXPECT_DOUBLE_EQ(t->VRules()[1].p1.x, 1.0);
    // The frame stayed where it was.
    EXPECT_DOUBLE_EQ(t->PointArray()[0].x, 0);
    EXPECT_DOUBLE_EQ(t->PointArray()[1].x, 254);
    // With cells selected nothing moves.
    SelectCells(*t, 0, 0, 1, 1);
    t->Move(10, 10);
    EXPECT_DOUBLE_EQ(t->PointArray()[0].x, 0);
}

TEST(TableParts, CellSettingsShowMixedValuesAndKeepThem)
{
    auto t = Table(2, 2);
    t->Cell(0, 0).SetFill(Solid(kTableRed));
    t->Cell(0, 1).SetFill(Solid(kTableBlue));
    SelectCells(*t, 0, 0, 1, 0);
    HYOUHEADER rec = t->GetCellSettings();
    EXPECT_EQ(rec.Fill().nFillMode, 1);
    EXPECT_EQ(rec.Fill().crFace, kMixedColor);
    EXPECT_EQ(rec.OuterPen().nLineType, 1);
    // The pens changed, the colour left mixed: each cell keeps its colour.
    rec.SetOuterPen({4, 3, kGreen});
    rec.SetInnerPen({2, kMixedWidth, kMixedColor});
    t->SetCellSettings(rec);
    EXPECT_EQ(t->Cell(0, 0).Fill().crFace, kTableRed);
    EXPECT_EQ(t->Cell(0, 1).Fill().crFace, kTableBlue);
    EXPECT_EQ(EdgeType(*t, 0, 0, HYOUCELL::TOP), 4);
    EXPECT_EQ(EdgeType(*t, 0, 1, HYOUCELL::BOTTOM), 4);
    EXPECT_EQ(EdgeType(*t, 1, 1, HYOUCELL::TOP), 4); // the facing edge below
    EXPECT_EQ(EdgeType(*t, 0, 0, HYOUCELL::RIGHT), 2);
    EXPECT_EQ(EdgeType(*t, 0, 1, HYOUCELL::LEFT), 2);
    EXPECT_EQ(t->Cell(0, 0).EdgePen(HYOUCELL::RIGHT).dWidth, 0);
    EXPECT_EQ(EdgeType(*t, 1, 0, HYOUCELL::BOTTOM), 1); // outside the range
    rec = t->GetCellSettings();
    EXPECT_EQ(rec.OuterPen().nLineType, 4);
    EXPECT_EQ(rec.InnerPen().nLineType, 2);

    // Without a selection the whole table, and the header with it.
    t->ClearSelection();
    rec = t->GetCellSettings();
    EXPECT_EQ(rec.Fill().nFillMode, kMixedFillMode);
    rec.SetFill(Solid(kGreen));
    t->SetCellSettings(rec);
    EXPECT_EQ(t->Cell(1, 1).Fill().crFace, kGreen);
    EXPECT_EQ(t->Header().Fill().crFace, kGreen);
    EXPECT_EQ(t->Header().Rows(), 2);
}

// The sheet of a whole table whose cells differ comes back with the mixed
// markers where they differ; an OK without a change leaves the table, its
// defaults included, as it was, so that cells unmerged or added later get
// real lines and fills.
TEST(TableParts, AnUntouchedWholeTableRecordLeavesTheDefaultsAsTheyWere)
{
    auto t = Table(2, 2);
    t->Cell(0, 0).SetFill(Solid(kTableRed));
    t->Cell(0, 0).SetEdgePen(HYOUCELL::RIGHT, {3, 4, kTableBlue});
    t->Cell(0, 1).SetEdgePen(HYOUCELL::LEFT, {3, 4, kTableBlue});
    const HYOUHEADER header = t->Header();
    const std::vector<uint8_t> before = HyouContentBytes(*t);
    const HYOUHEADER rec = t->GetCellSettings();
    ASSERT_EQ(rec.Fill().nFillMode, kMixedFillMode);
    ASSERT_EQ(rec.InnerPen().nLineType, kMixedLineType);
    t->SetCellSettings(rec);
    EXPECT_EQ(HyouContentBytes(*t), before);

    // Merged and unmerged again, the two cells take the table's defaults.
    SelectCells(*t, 0, 1, 1, 1);
    t->MergeSelectedCells();
    t->UnmergeSelectedCells();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(t->Cell(1, c).Fill().nFillMode, 0) << c;
        for (int e = 0; e < 4; ++e) {
            const PENPARAM p = t->Cell(1, c).EdgePen(e);
            EXPECT_TRUE(p.nLineType == 1 && p.dWidth == 0 && p.crColor == 0) << c << " edge " << e;
        }
    }
    // A new row gets them too.
    t->SetRowsCols(3, 2);
    EXPECT_EQ(t->Cell(2, 1).Fill().nFillMode, 0);
    EXPECT_EQ(std::memcmp(t->Header().raw.data() + 12, header.raw.data() + 12, 180), 0);
}

// A merge over part of a merged block takes in the whole block, and every
// block that the widened range reaches in turn: no cell is left L-shaped.
TEST(TableParts, AMergeTakesInEveryBlockItReaches)
{
    auto t = Table(4, 4);
    SelectCells(*t, 0, 0, 1, 1);
    t->MergeSelectedCells();
    SelectCells(*t, 2, 1, 2, 2);
    t->MergeSelectedCells();
    // Across the top row: it touches the first block, whose row 1 reaches
    // the second block, which runs down to row 2.
    SelectCells(*t, 1, 0, 2, 0);
    int c0, r0, c1, r1;
    t->ExpandSelection(c0, r0, c1, r1);
    EXPECT_TRUE(c0 == 0 && r0 == 0 && c1 == 2 && r1 == 2) << c0 << r0 << c1 << r1;
    t->MergeSelectedCells();
    const int n = t->Cell(0, 0).MergeNo();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t->Cell(r, c).MergeNo(), r <= 2 && c <= 2 ? n : 0) << r << " " << c;
}

// Tables saved while an untouched sheet could write its markers into them
// open with the defaults in their place; everything else stays as stored.
TEST(TableParts, StoredMarkersLoadAsTheDefaults)
{
    // Every cell made from such defaults carries them as well.
    auto t = Table(2, 2);
    FILLPARAM mixed = Solid(kMixedColor);
    mixed.nFillMode = kMixedFillMode;
    HYOUHEADER h = Header(2, 2, {kMixedLineType, kMixedWidth, kMixedColor}, {2, kMixedWidth, kTableBlue});
    h.SetFill(mixed);
    t->ApplyHeader(h);
    t->Cell(0, 0).SetFill(Solid(kTableRed));
    t->Cell(0, 1).SetEdgePen(HYOUCELL::TOP, {4, 3, kGreen});
    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(t.get()); });
    std::unique_ptr<CObject> obj;
    LoadBytes(bytes, [&](Archive &ar) { obj.reset(ar.ReadObject()); });
    auto *back = dynamic_cast<CLbHyouParts *>(obj.get());
    ASSERT_TRUE(back);

    const PENPARAM outer = back->Header().OuterPen(), inner = back->Header().InnerPen();
    EXPECT_TRUE(outer.nLineType == 1 && outer.dWidth == 0 && outer.crColor == 0);
    EXPECT_TRUE(inner.nLineType == 2 && inner.dWidth == 0 && inner.crColor == kTableBlue);
    EXPECT_EQ(back->Header().Fill().nFillMode, 0);
    EXPECT_NE(back->Header().Fill().crFace, kMixedColor);
    EXPECT_EQ(back->Cell(1, 0).Fill().nFillMode, 0);
    EXPECT_NE(back->Cell(1, 0).Fill().crFace, kMixedColor);
    // A border edge falls back to the frame, an inner one to the rules.
    const PENPARAM bottom = back->Cell(1, 0).EdgePen(HYOUCELL::BOTTOM), right = back->Cell(1, 0).EdgePen(HYOUCELL::RIGHT);
    EXPECT_TRUE(bottom.nLineType == 1 && bottom.dWidth == 0 && bottom.crColor == 0);
    EXPECT_TRUE(right.nLineType == 2 && right.dWidth == 0 && right.crColor == kTableBlue);
    EXPECT_EQ(back->Cell(0, 0).Fill().crFace, kTableRed);
    EXPECT_EQ(back->Cell(0, 1).EdgePen(HYOUCELL::TOP).crColor, kGreen);
}

TEST(TableParts, TurningSnapsRulesAtQuarterTurnsOnly)
{
    auto t = Table(3, 4);
    t->Rotate(90, nullptr);
    for (const HYOURULE &r : t->HRules())
        EXPECT_EQ(r.w1.x, r.w2.x);
    for (const HYOURULE &r : t->VRules())
        EXPECT_EQ(r.w1.y, r.w2.y);
    // The unrotated rules are where they were.
    EXPECT_NEAR(t->HRules()[1].p1.y, 84.6666666, 1e-6);
    EXPECT_NEAR(t->VRules()[1].p1.x, 63.5, 1e-6);
    t->Rotate(-60, nullptr); // 30 degrees
    EXPECT_DOUBLE_EQ(t->GetAngle(), 30);
    for (const HYOURULE &r : t->HRules())
        EXPECT_GT(std::fabs(r.w1.y - r.w2.y), 1);
    t->Rotate(-30, nullptr);
    EXPECT_NEAR(t->HRules()[1].p1.y, 84.6666666, 1e-6);
    EXPECT_NEAR(t->HRules()[1].w1.y, 84.6666666, 1e-6);

    // Moving, scaling and dragging a handle carry the rules along.
    t->Move(10, 20);
    EXPECT_NEAR(t->VRules()[1].p1.x, 73.5, 1e-9);
    EXPECT_NEAR(t->HRules()[3].p1.y, 274, 1e-9);
    t->Scale(nullptr, 2, 1, {10, 20});
    EXPECT_NEAR(t->VRules()[1].p1.x, 137, 1e-9);
    EXPECT_NEAR(t->TableSize().x, 508, 1e-9);
    t->MoveHandle(nullptr, 4, -254, 0); // bottom-right corner back left
    EXPECT_NEAR(t->VRules()[4].p1.x, 264, 1e-9);
    EXPECT_NEAR(t->VRules()[1].p1.x, 73.5, 1e-9);
    // A horizontal flip mirrors the rules across the frame.
    t->VRules(); // (rules 73.5 apart from the left edge at 10)
    t->Flip(nullptr, 1);
    EXPECT_EQ(t->GetFlipFlags(), CLbRectParts::FLIP_HORIZONTAL);
    EXPECT_NEAR(t->VRules()[0].p1.x, 10, 1e-9);
    EXPECT_NEAR(t->VRules()[3].p1.x, 264 - 63.5, 1e-9);
}

TEST(TableParts, DrawingFillsRulesAndEditGuides)
{
    auto t = Table(2, 3, 300, 200);
    t->Cell(0, 0).SetFill(Solid(kTableBlue));
    t->Cell(0, 1).SetFill(Solid(kTableBlue));
    SelectCells(*t, 0, 1, 1, 1);
    t->MergeSelectedCells(); // two cells of the second row, no fill
    t->ClearSelection();
    auto draw = [&](CLbEventDefine *options, bool printing) {
        auto dc = std::make_unique<RasterDc>(320, 220);
        dc->SetPrinting(printing);
        t->Draw(dc.get(), options);
        dc->End();
        return dc;
    };
    auto dc = draw(nullptr, false);
    EXPECT_EQ(dc->GetPixel(150, 95), kTableBlue); // one fill across the first two columns
    EXPECT_EQ(dc->GetPixel(100, 50), RGB(0, 0, 0)); // the rule drawn over it
    EXPECT_EQ(dc->GetPixel(250, 50), RGB(255, 255, 255));
    EXPECT_EQ(dc->GetPixel(100, 100), RGB(0, 0, 0)); // the rule between the rows
    EXPECT_EQ(dc->GetPixel(100, 150), RGB(255, 255, 255)); // no line inside the block
    EXPECT_EQ(dc->GetPixel(200, 150), RGB(0, 0, 0));
    EXPECT_EQ(dc->GetPixel(300, 10), RGB(0, 0, 0)); // the outer frame
    // In cell-edit mode the line-less segment shows as a grey dotted guide.
    FakeHost host;
    host.fine = true;
    dc = draw(&host, false);
    int grey = 0;
    for (int y = 101; y < 200; ++y)
        grey += dc->GetPixel(100, y) == RGB(0xA0, 0xA0, 0xA0);
    EXPECT_GT(grey, 20);
    EXPECT_LT(grey, 99);

    // A cut-line outline prints, and shows nothing on the screen.
    HYOUHEADER h = Header(1, 1, {6, 5, kTableRed});
    t->ApplyHeader(h);
    dc = draw(nullptr, false);
    EXPECT_EQ(dc->GetPixel(150, 0), RGB(255, 255, 255));
    auto printed = draw(nullptr, true);
    int ink = 0;
    for (int x = 0; x < 300; ++x)
        ink += printed->GetPixel(x, 0) != RGB(255, 255, 255);
    EXPECT_GT(ink, 100);
}

TEST(TableParts, StoredFormRoundTripsAndBadCountsAreRefused)
{
    auto t = Table(2, 3);
    t->Cell(1, 2).SetFill(Solid(kGreen));
    t->Cell(1, 2).raw[4] = 0x5A; // the reserved word survives
    SelectCells(*t, 0, 0, 1, 0);
    t->MergeSelectedCells();
    t->Rotate(30, nullptr);
    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(t.get()); });
    std::unique_ptr<CObject> obj;
    LoadBytes(bytes, [&](Archive &ar) { obj.reset(ar.ReadObject()); });
    auto *back = dynamic_cast<CLbHyouParts *>(obj.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(HyouContentBytes(*back), HyouContentBytes(*t));
    EXPECT_DOUBLE_EQ(back->GetAngle(), 30);
    std::unique_ptr<CLbParts> copy(t->Clone());
    EXPECT_EQ(HyouContentBytes(*static_cast<CLbHyouParts *>(copy.get())), HyouContentBytes(*t));

    // The rectangle data comes after the table's: the header right after
    // the class record, size and gap.
    const int classRecord = 2 + 2 + 2 + int(std::strlen("CLbHyouParts"));
    const int headerAt = classRecord + 24;
    EXPECT_EQ(std::memcmp(bytes.constData() + headerAt, t->Header().raw.data(), 192), 0);

    auto withHeader = [&](int rows, int cols, int count, int cut = 0) {
        QByteArray b = bytes;
        auto put = [&](int at, int v) {
            for (int i = 0; i < 4; ++i)
                b[headerAt + at + i] = char(uint32_t(v) >> (8 * i));
        };
        put(0, rows);
        put(4, cols);
        put(8, count);
        b.chop(cut);
        return b;
    };
    struct Bad {
        int rows, cols, count, cut;
    } bad[] = {
        {0, 3, 0, 0},       {2, 0, 0, 0},  {-1, -3, 3, 0}, {2, 3, 5, 0},        {3, 3, 9, 0},
        {300, 300, 90000, 0}, {2, 3, 6, 40}, {65536, 65536, 0, 0},
    };
    for (const Bad &c : bad) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols << " count " << c.count << " cut " << c.cut);
        EXPECT_THROW(LoadBytes(withHeader(c.rows, c.cols, c.count, c.cut), [](Archive &ar) { delete ar.ReadObject(); }),
                     ArchiveException);
    }
    // A rule that is not a number is refused too.
    QByteArray nan = bytes;
    const double q = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(nan.data() + headerAt + 192 + 8, &q, 8);
    EXPECT_THROW(LoadBytes(nan, [](Archive &ar) { delete ar.ReadObject(); }), ArchiveException);
}

// Tables and calendars in their stored form load whole. With
// VESK_WRITE_SEEDS=<folder> they are written there as seeds of the calendar
// and table harness.
TEST(TableParts, SeedsLoadWhole)
{
    std::vector<std::pair<const char *, QByteArray>> seeds;
    auto store = [&](const char *name, CLbParts &part) {
        seeds.emplace_back(name, StoreBytes([&](Archive &ar) { ar.WriteObject(&part); }));
    };
    auto plain = Table(3, 4);
    store("table-3x4", *plain);
    auto merged = Table(4, 4);
    merged->Cell(0, 0).SetFill(Solid(kTableRed));
    SelectCells(*merged, 0, 0, 1, 1);
    merged->MergeSelectedCells();
    merged->ClearSelection();
    merged->Rotate(30, nullptr);
    store("table-merged-turned", *merged);
    auto one = Table(1, 1);
    one->ApplyHeader(Header(1, 1, {6, 0, 0}));
    store("table-cut-outline", *one);
    CLbCalendarParts cal;
    cal.AddPoint({-100, -100});
    cal.FitToContent(nullptr, nullptr);
    cal.m_param.nYear = 2024;
    cal.m_param.nMonth = 3;
    cal.m_param.nLayout = 5;
    cal.m_param.bFill = 1;
    store("calendar-2024-03", cal);
    cal.m_param.nYear = 2019;
    cal.m_param.nMonth = 5;
    cal.m_param.nLayout = 2;
    cal.m_param.bMondayFirst = 1;
    store("calendar-2019-05", cal);

    const char *folder = std::getenv("VESK_WRITE_SEEDS");
    for (auto &[name, bytes] : seeds) {
        std::unique_ptr<CObject> obj;
        LoadBytes(bytes, [&](Archive &ar) { obj.reset(ar.ReadObject()); });
        EXPECT_TRUE(dynamic_cast<CLbParts *>(obj.get())) << name;
        if (folder) {
            QFile f(QDir(folder).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
}
// A table of one cell has no inner rules: its sheet shows and takes the
// default that the rules of added rows and columns get, not the frame's pen
// (which an OK without a change used to write over that default).
TEST(TableParts, OneCellTableShowsAndKeepsTheInnerRulesDefault)
{
    auto t = std::make_unique<CLbHyouParts>();
    t->AddPoint({0, 0});
    t->SetTableSize(254, 254);
    t->ApplyHeader(Header(1, 1, {1, 3, kTableRed}, {2, 1, kTableBlue}));
    HYOUHEADER rec = t->GetCellSettings();
    EXPECT_EQ(rec.InnerPen().nLineType, 2);
    EXPECT_EQ(rec.InnerPen().crColor, kTableBlue);
    t->SetCellSettings(rec);
    EXPECT_EQ(t->Header().InnerPen().nLineType, 2);
    EXPECT_EQ(t->Header().InnerPen().dWidth, 1);

    PENPARAM inner = rec.InnerPen();
    inner.dWidth = 20;
    rec.SetInnerPen(inner);
    t->SetCellSettings(rec);
    EXPECT_EQ(t->GetCellSettings().InnerPen().dWidth, 20);
    EXPECT_EQ(t->GetCellSettings().OuterPen().dWidth, 3);
}
