// The document: pages for the sheet, labels and pages, records, the page
// editing helpers.
#include "codeparts/LbQRcodeParts.h"
#include "codeparts/QRCodeData.h"
#include "document/PaperScaling.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"
#include "../support/SampleLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Smallest upright rectangle around a part's points. It starts from point 0 rather than from
// zeros, otherwise a part lying wholly to one side of the origin would get a box stretched to the
// origin. The part must have at least one point.
CRectD Box(const CLbParts *p)
{
    const CPointD *pts = p->PointArray();
    CRectD r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (uint32_t i = 1; i < p->GetPointCount(); ++i) {
        r.left = std::min(r.left, pts[i].x);
        r.top = std::min(r.top, pts[i].y);
        r.right = std::max(r.right, pts[i].x);
        r.bottom = std::max(r.bottom, pts[i].y);
    }
    return r;
}

// Builds a block of labels that touch each other. The lists hold left and top edges, not centres:
// Grid(3, 2, 600, 400, 100, 100) gives columns 100, 700, 1300 and rows 100, 500.
FORMDATA_FIXED Grid(int columns, int rows, double w, double h, double x0, double y0)
{
    FORMDATA_FIXED b;
    b.labelWidth = w;
    b.labelHeight = h;
    for (int c = 0; c < columns; ++c)
        b.columns.push_back(x0 + c * w);
    for (int r = 0; r < rows; ++r)
        b.rows.push_back(y0 + r * h);
    return b;
}

// An A4 sheet of one block on both sides.
void UseA4Sheet(CVeskDoc &doc, const FORMDATA_FIXED &block)
{
    // Lengths are in tenths of a millimetre, so 2100 x 2970 is 210 x 297 mm. This helper only
    // fills the sheet; the caller still has to run BuildPages to get pages that fit it.
    doc.Sheet.width = 2100;
    doc.Sheet.height = 2970;
    doc.Sheet.layoutKind = 1;
    doc.Sheet.front.fixed = {block};
    doc.Sheet.back = doc.Sheet.front;
}

// Two blocks: 3 x 2 labels of 60 x 40 mm, then 2 x 2 of 80 x 50 mm.
void MakeTwoBlockSheet(CVeskDoc &doc, int sameLayout)
{
    doc.Sheet.layoutKind = 1;
    // Labels are numbered row by row and block after block: 0 to 5 are in the first block, 6 to 9
    // in the second, ten in all. The first block ends at 100 + 2 x 400 = 900, above the second
    // one's start at 1000.
    doc.Sheet.front.fixed = {Grid(3, 2, 600, 400, 100, 100), Grid(2, 2, 800, 500, 100, 1000)};
    doc.Sheet.back = doc.Sheet.front;
    doc.SameLayout = sameLayout;
    // The pages are built last because their number depends on the blocks and on SameLayout, both
    // set above.
    doc.BuildPages(false);
}

void MakeFreeSheet(CVeskDoc &doc, int labels)
{
    doc.Sheet.layoutKind = 2;
    doc.Sheet.front.free.clear();
    for (int i = 0; i < labels; ++i) {
        FORMDATA_FREE f;
        f.x = 100 + i * 700;
        f.y = 100;
        // The third label is 500 wide and the others 600, which gives the tests that choose labels
        // by size one that must be left out. Labels start every 700, at 100, 800 and 1500, so a
        // gap remains between neighbours.
        f.labelWidth = i == 2 ? 500 : 600;
        f.labelHeight = 400;
        doc.Sheet.front.free.push_back(f);
    }
    doc.Sheet.back = doc.Sheet.front;
    doc.BuildPages(false);
}

} // namespace

// Pages and print marks are counted apart: with one layout per block the ten labels share two
// pages, yet each label keeps its own mark. That is why 2 pages go with 10 marks in the second
// case.
TEST(VeskDoc, PagesAndPrintMarksFollowTheSheet)
{
    struct Case {
        const char *name;
        int kind;
        int sameLayout;
        size_t pages;
        size_t marks;
    };
    const Case cases[] = {
        {"fixed, one page per label", 1, 0, 10, 10},
        {"fixed, one page per block", 1, 1, 2, 10},
        {"free labels", 2, 0, 3, 3},
        {"free labels ignore same layout", 2, 1, 3, 3},
        {"single label, whatever the blocks", 0, 0, 1, 1},
        {"unknown kind is a single label", 7, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        if (c.kind == 2) {
            // SameLayout has to be set before the helper runs, since the helper builds the pages
            // at its end.
            doc.SameLayout = c.sameLayout;
            MakeFreeSheet(doc, 3);
        } else {
            MakeTwoBlockSheet(doc, c.sameLayout);
            // The helper has already built pages for kind 1. Building again after the change of
            // kind must replace those pages and marks, not add to them, or the single-label cases
            // would count more than one.
            doc.Sheet.layoutKind = c.kind;
            doc.BuildPages(false);
        }
        EXPECT_EQ(doc.FrontPages.size(), c.pages);
        EXPECT_EQ(doc.BackPages.size(), c.pages);
        EXPECT_EQ(doc.PrintMarks, std::vector<uint32_t>(c.marks, 1));
        // An unknown kind is also written back to the sheet as 0, so code that reads the kind
        // later sees the layout the pages really have.
        if (c.kind == 7) {
            EXPECT_EQ(doc.Sheet.layoutKind, 0);
        }
    }

    // A sheet whose blocks hold no label still gets its one page.
    CVeskDoc empty;
    empty.Sheet.layoutKind = 1;
    empty.BuildPages(false);
    EXPECT_EQ(empty.FrontPages.size(), 1u);
    EXPECT_EQ(empty.Sheet.layoutKind, 0);
}

TEST(VeskDoc, LabelsFindTheirPagesAndBlocks)
{
    CVeskDoc shared;
    MakeTwoBlockSheet(shared, 1);
    // Label 7 is in the second block (labels 6 to 9), so with shared pages it maps to page 1,
    // while label 5, the last of the first block, still maps to page 0. Numbers outside 0 to 9
    // give null.
    EXPECT_EQ(shared.GetLabelPage(7), shared.FrontPages[1].get());
    EXPECT_EQ(shared.GetLabelPage(5), shared.FrontPages[0].get());
    EXPECT_EQ(shared.GetLabelPage(10), nullptr);
    EXPECT_EQ(shared.GetLabelPage(-1), nullptr);
    // The addresses are compared because the back is a copy of the front with equal values; only
    // the address shows that a back page finds the block of its own side.
    EXPECT_EQ(shared.GetFixedBlockOfLabel(shared.BackPages[1].get()), &shared.Sheet.back.fixed[1]);
    EXPECT_EQ(shared.GetLabelSize(shared.FrontPages[1].get()), CPointD(800, 500));

    CVeskDoc own;
    MakeTwoBlockSheet(own, 0);
    EXPECT_EQ(own.GetLabelPage(7), own.FrontPages[7].get());
    EXPECT_EQ(own.GetFixedBlockOfLabel(own.FrontPages[5].get()), &own.Sheet.front.fixed[0]);
    EXPECT_EQ(own.GetFixedBlockOfLabel(own.FrontPages[6].get()), &own.Sheet.front.fixed[1]);
    CLbPage stray;
    EXPECT_EQ(own.GetFixedBlockOfLabel(&stray), nullptr);
    // Without a page the answer is the size of the whole sheet, here the size a new document
    // starts with, as the helper sets none.
    EXPECT_EQ(own.GetLabelSize(nullptr), CPointD(2100, 2970));
    EXPECT_EQ(own.GetFirstLabelSize(true), CPointD(600, 400));

    // Points in sheet coordinates (origin at the centre of 2100 x 2970).
    int label = -1;
    // Label 5 is column 2 + row 1 x 3 columns. The point is 1310, 510 from the sheet's corner;
    // taking off half the sheet, 1050 and 1485, gives 260, -975 from its centre.
    const CPointD inFifth{100 + 2 * 600 + 10 - 1050, 100 + 400 + 10 - 1485}; // column 2, row 1
    EXPECT_EQ(own.FindLabelAtPoint(&inFifth, &label), own.FrontPages[5].get());
    EXPECT_EQ(label, 5);
    // The point is at 700 from the left of the sheet, where column 0 (100 to 700) ends and column
    // 1 begins. A label therefore owns its left edge but not its right one, and a shared edge
    // never matches two labels.
    const CPointD edge{100 + 600 - 1050, 100 - 1485}; // left edge of column 1 belongs to it
    own.FindLabelAtPoint(&edge, &label);
    EXPECT_EQ(label, 1);
    // From the sheet's corner this is 2050, 2885, beyond both blocks, which reach no further than
    // 1900 across and 2000 down.
    const CPointD outside{1000, 1400};
    EXPECT_EQ(own.FindLabelAtPoint(&outside, &label), nullptr);
    // A missing point is answered with the first label rather than with null.
    EXPECT_EQ(own.FindLabelAtPoint(nullptr, &label), own.FrontPages[0].get());
    EXPECT_EQ(label, 0);

    CVeskDoc free;
    MakeFreeSheet(free, 3);
    EXPECT_EQ(free.GetFreeBlockOfLabel(free.FrontPages[2].get()), &free.Sheet.front.free[2]);
    // The third free label starts at 100 + 2 x 700 = 1500, so 5 inside it is 1505 from the sheet's
    // left, or 455 from the centre.
    const CPointD inThird{100 + 1400 + 5 - 1050, 105 - 1485};
    EXPECT_EQ(free.FindLabelAtPoint(&inThird, &label), free.FrontPages[2].get());
    EXPECT_EQ(label, 2);
}

TEST(VeskDoc, RecordLimitAndLabelsToPrint)
{
    CVeskDoc doc;
    for (int i = 0; i < merge::kMaxRecords; ++i) {
        // NewDataRecord only makes the record; the caller adds it, and the limit is tested against
        // the records already in the document. Passing true gives a record with its 64 cells,
        // false one with no cells yet.
        auto r = doc.NewDataRecord(i == 0);
        ASSERT_TRUE(r) << i;
        doc.Records.push_back(std::move(r));
    }
    EXPECT_EQ(doc.Records.front()->CellCount(), 64u);
    EXPECT_EQ(doc.Records.front()->rowHeight, 15);
    EXPECT_TRUE(doc.Records.back()->CellCount() == 0);
    // The table is now full, so the next request gives null. Callers have to test the result
    // before they use it.
    EXPECT_EQ(doc.NewDataRecord(true), nullptr);

    MakeTwoBlockSheet(doc, 0);
    // Building the pages switched every mark on, so they are cleared first. The count is -1 while
    // label selection is off, which callers must tell apart from 0, a selection with no label
    // marked.
    doc.PrintMarks.assign(10, 0);
    EXPECT_EQ(doc.CountLabelsToPrint(), -1) << "label selection off";
    doc.LabelSelection = 1;
    doc.PrintMarks[3] = doc.PrintMarks[9] = 1;
    EXPECT_EQ(doc.CountLabelsToPrint(), 2);
}

TEST(VeskDoc, EndExtractionPutsTheWholeTableBack)
{
    CVeskDoc doc;
    // On a new document both lists are empty and no extraction runs, so the call must simply do
    // nothing.
    doc.EndExtraction();
    EXPECT_TRUE(doc.Records.empty());
    for (int i = 0; i < 4; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, std::to_string(i));
        doc.AllRecords.push_back(r);
    }
    // During extraction Records holds the chosen rows and AllRecords the whole table, and both
    // refer to the same record objects. An edit made to an extracted row is thus already in the
    // full table when that is put back.
    doc.Records = {doc.AllRecords[1], doc.AllRecords[3]};
    doc.Extracting = 1;
    // The full list is copied beforehand because EndExtraction empties AllRecords when it moves
    // the table back.
    const auto all = doc.AllRecords;
    doc.EndExtraction();
    EXPECT_EQ(doc.Records, all);
    EXPECT_TRUE(doc.AllRecords.empty());
    EXPECT_FALSE(doc.IsExtracting());
    // Without extraction nothing changes.
    doc.EndExtraction();
    // AllRecords is empty by now. If the call did not look at the extraction state first, it would
    // replace the records with that empty list and lose the table.
    EXPECT_EQ(doc.Records, all);
}

TEST(VeskDoc, CopyLabelToLabelsChoosesItsTargets)
{
    auto fill = [](CLbPage *p) {
        p->AddPart(new CLbRectParts(CRectD{0, 0, 100, 50}));
        p->AddPart(new CLbRectParts(CRectD{10, 10, 20, 20}));
    };
    auto copiedTo = [](CVeskDoc &doc) {
        std::vector<int> out;
        // Page 0 is the source and always has parts, so the search for targets starts at 1.
        for (size_t i = 1; i < doc.FrontPages.size(); ++i)
            if (!doc.FrontPages[i]->GetParts().empty())
                out.push_back(int(i));
        return out;
    };
    struct Case {
        const char *name;
        int kind;
        int sameLayout;
        int mode, column, row;
        std::vector<int> expect;
    };
    // One entry per label. The marks are handed over in all cases, but only mode 4 goes by them;
    // the other expected lists show they are otherwise ignored.
    std::vector<int> marks(10, 0);
    marks[4] = marks[8] = 1;
    // Rows and columns are counted inside each block. Row 1 is labels 3 to 5 of the first block
    // and 6 + 2 = 8 and 9 of the second; column 0 is 0, 3, 6 and 8, less the source 0. Mode 3 on
    // the free sheet leaves out label 2, which is 500 wide instead of 600.
    const Case cases[] = {
        {"every label", 1, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"row 1 of each block", 1, 0, 1, 0, 1, {3, 4, 5, 8, 9}},
        {"column 0 of each block", 1, 0, 2, 0, 0, {3, 6, 8}},
        {"same shape and size", 1, 0, 3, 0, 0, {1, 2, 3, 4, 5}},
        {"marked labels", 1, 0, 4, 0, 0, {4, 8}},
        {"shared pages copy nothing", 1, 1, 0, 0, 0, {}},
        {"free sheet: no rows", 2, 0, 1, 0, 0, {}},
        {"free sheet: same size", 2, 0, 3, 0, 0, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        if (c.kind == 1)
            MakeTwoBlockSheet(doc, c.sameLayout);
        else
            MakeFreeSheet(doc, 3);
        fill(doc.FrontPages[0].get());
        // Cleared after the source is filled, so that the flag checked below can come only from
        // the copy. A copy that finds no target must leave the document unmodified.
        doc.SetModifiedFlag(false);
        doc.CopyLabelToLabels(doc.FrontPages[0].get(), c.mode, c.column, c.row, &marks);
        EXPECT_EQ(copiedTo(doc), c.expect);
        EXPECT_EQ(doc.IsModified(), !c.expect.empty());
    }

    // A copy keeps the drawing order and owns new parts.
    CVeskDoc doc;
    MakeTwoBlockSheet(doc, 0);
    CLbPage *src = doc.FrontPages[0].get();
    fill(src);
    doc.CopyLabelPage(doc.FrontPages[1].get(), src);
    const auto &a = src->GetParts();
    const auto &b = doc.FrontPages[1]->GetParts();
    // The loop below tests only the end of the first list, so equal lengths must be certain before
    // it runs.
    ASSERT_EQ(a.size(), b.size());
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        EXPECT_NE(*i, *j);
        EXPECT_EQ(Box(*i), Box(*j));
        EXPECT_EQ((*j)->GetPage(), doc.FrontPages[1].get());
    }
}

TEST(VeskDoc, ScalePagePartsScalesLockedPartsAndKeepsTheirLock)
{
    CVeskDoc doc;
    CLbPage *page = doc.FrontPages[0].get();
    auto *part = new CLbRectParts(CRectD{-100, -50, 100, 50});
    part->SetLocked(1);
    page->AddPart(part);
    // The factors apply across and down separately, about the label's centre: 200 x 100 becomes
    // 100 x 200. The lock must not stop the scaling, and it has to be back in place afterwards.
    doc.ScalePageParts(page, 0.5, 2.0);
    EXPECT_EQ(Box(part), (CRectD{-50, -100, 50, 100}));
    EXPECT_EQ(part->GetLockWord(), 1);
    EXPECT_TRUE(doc.IsModified());
}

// A barcode above a QR code on a single A4 label, scaled onto small labels:
// both codes keep a size that prints, larger than the rest of the design,
// and where the barcode would come to cover the QR code one of them moves
// clear, by 2 mm, inside the label. A label narrower than the barcode at
// its finest printable bars names the barcode, which goes with the design
// and leaves the QR code its room.
TEST(VeskDoc, ScaledPaperChangeKeepsCodesClearOfEachOther)
{
    struct Case {
        const char *name;
        double w, h; // the new labels
        bool barNamed;
    } cases[] = {
        {"beside each other", 902, 423, false},
        {"above each other", 420, 900, false},
        {"no room for the bars", 300, 250, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        UseA4Sheet(doc, Grid(1, 1, 2100, 2970, 0, 0));
        doc.BuildPages(true);
        CLbParts *bar = sample::Jan13({-400, -500});
        CLbParts *qr = sample::QrCode("https://example.jp/vesk/labels", {-125, -150}, 250);
        doc.FrontPages[0]->AddPart(bar);
        doc.FrontPages[0]->AddPart(qr);
        ASSERT_LE(Box(bar).bottom, Box(qr).top);

        FORMDATA chosen;
        chosen.width = 2100;
        chosen.height = 2970;
        chosen.layoutKind = 1;
        // The back is left empty, so the change mirrors the front onto it.
        chosen.front.fixed = {Grid(1, 1, c.w, c.h, 100, 100)};
        const std::vector<CVeskDoc::UnreadableCode> unreadable = doc.ChangePaper(chosen, 1, 0, true);
        ASSERT_EQ(doc.FrontPages[0]->GetParts().size(), 2u);
        // The paper change may leave other part objects in another order on the page, so both
        // pointers are set again by class instead of being trusted from before. The bracketed
        // choice picks which of the two variables is assigned.
        for (CLbParts *part : doc.FrontPages[0]->GetParts())
            (dynamic_cast<CLbBarcodeParts *>(part) ? bar : qr) = part;
        const CRectD b = Box(bar), q = Box(qr);
        // The barcode cannot fit here, so only its report is checked: side 1 is the front and
        // pages count from 0. The bounds test covers the QR code alone.
        if (c.barNamed) {
            ASSERT_EQ(unreadable.size(), 1u);
            EXPECT_EQ(unreadable[0].side, 1);
            EXPECT_EQ(unreadable[0].page, 0u);
            EXPECT_EQ(unreadable[0].part, bar);
            EXPECT_EQ(unreadable[0].reason, CodeTrouble::kOutside);
            EXPECT_TRUE(q.left >= -c.w / 2 - 0.5 && q.right <= c.w / 2 + 0.5 && q.top >= -c.h / 2 - 0.5 &&
                        q.bottom <= c.h / 2 + 0.5);
            continue;
        }
        EXPECT_TRUE(unreadable.empty());
        // The four values are the distances between facing edges, negative where the boxes overlap
        // in that direction. The largest is the real clearance: 20 apart across and -30 down gives
        // 20, while overlapping boxes give a negative number. The limit of 19.5 is 2 mm less a
        // twentieth of a millimetre for rounding.
        const double gap = std::max({q.left - b.right, b.left - q.right, q.top - b.bottom, b.top - q.bottom});
        EXPECT_GE(gap, 19.5) << b.left << "," << b.top << " " << b.right << "," << b.bottom << " / " << q.left << ","
                             << q.top << " " << q.right << "," << q.bottom;
        // Part coordinates start at the label's centre, so a label 902 wide reaches from -451 to
        // 451, here with half a unit allowed for rounding.
        for (const CRectD &r : {b, q})
            EXPECT_TRUE(r.left >= -c.w / 2 - 0.5 && r.right <= c.w / 2 + 0.5 && r.top >= -c.h / 2 - 0.5 &&
                        r.bottom <= c.h / 2 + 0.5);
    }
}

// A QR code near a corner of an A4 design, scaled onto labels whose shape
// cuts the corners of their rectangle, or holes their middle: it comes to
// lie inside the shape the print keeps, with cells that still print, and
// nothing is named. Kept inside the label's rectangle only, the round
// labels' edge cut it.
TEST(VeskDoc, ScaledCodesLieInsideTheLabelsShape)
{
    struct Case {
        const char *name;
        int shape;
        double w, h, radius, hole;
    } cases[] = {
        {"round", SHAPE_ELLIPSE, 400, 400, 0, 0},
        {"oval", SHAPE_ELLIPSE, 700, 300, 0, 0},
        {"rectangle cut by a circle", SHAPE_CIRCLE_CLIP, 500, 300, 0, 0},
        {"rounded corners", SHAPE_ROUNDRECT, 400, 300, 160, 0},
        {"disc", SHAPE_DISC, 1160, 1160, 0, 410},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        UseA4Sheet(doc, Grid(1, 1, 2100, 2970, 0, 0));
        doc.BuildPages(true);
        // The sheet reaches 1050 and 1485 from its centre, so this point lies far into the lower
        // right corner, the part of a design that a round or rounded label cuts away first.
        doc.FrontPages[0]->AddPart(sample::QrCode("https://example.jp/vesk/labels", {700, 1150}, 300));

        FORMDATA chosen;
        chosen.width = 2100;
        chosen.height = 2970;
        chosen.layoutKind = 1;
        FORMDATA_FIXED block = Grid(1, 1, c.w, c.h, 100, 100);
        block.shape = c.shape;
        block.cornerRadius = c.radius;
        block.cdCaliber = c.hole;
        chosen.front.fixed = {block};
        EXPECT_TRUE(doc.ChangePaper(chosen, 1, 0, true).empty());
        CLbPage *page = doc.FrontPages[0].get();
        ASSERT_EQ(page->GetParts().size(), 1u);
        auto *qr = dynamic_cast<CLbQRcodeParts *>(page->GetParts().front());
        ASSERT_NE(qr, nullptr);
        // The corners are held against the label's outline, not its rectangle. On the 400 x 400
        // round label a corner at 190, 190 is within the rectangle, yet about 269 from the centre
        // and so past the radius of 200.
        std::array<CPointD, 4> corners;
        qr->GetBoundPolygon(corners.data(), 0);
        const LabelOutline outline = LabelOutline::Of(doc.GetLabelShape(page), {c.w, c.h});
        EXPECT_TRUE(outline.Holds(corners)) << Box(qr).left << "," << Box(qr).top << " " << Box(qr).right << ","
                                            << Box(qr).bottom;
        // The symbol is fitted again from the part's own data at its new size. Lying inside the
        // shape is not enough, as the cells could have shrunk too far to print; 0.005 is allowed
        // for rounding.
        const CLbQRcodeParts::FittedSymbol fit = qr->FitSymbol(BuildQRCodeText(qr->m_data));
        EXPECT_TRUE(fit.fits);
        EXPECT_GE(fit.settings.m_dCellSize, kPrintableQrCell - 0.005);
    }
}

TEST(VeskDoc, ChangePaperCarriesEachDesignToItsLabel)
{
    // Page i of the old sheet holds one rectangle whose right edge tells i
    // (front) or 100 + i (back), so every design can be traced.
    auto marker = [](const CLbPage *page, double sx) {
        if (page->GetParts().size() != 1)
            return -1;
        // Undoes the scaling and the fixed 10 of the rectangle's right edge. Old label 7 has its
        // edge at 17; scaled by 500 / 900 that is 9.44, and dividing by the same factor gives 17
        // again, hence 7. The result is rounded because the division need not be exact.
        return int(std::lround(Box(page->GetParts().front()).right / sx)) - 10;
    };
    struct Case {
        const char *name;
        int oldColumns, oldRows, oldPortrait;
        int kind, columns, rows, portrait;
        bool scale;
        int backEnabled;
        std::vector<int> front; // the old label each new page shows, -1 none
        double sx, sy;
    };
    // In the turned grids a row of the new sheet is a column of the old one. From 2 x 5 to 5 x 2,
    // row r, column c shows old label 2c + r, so row 1 reads 1, 3, 5, 7, 9; turning back uses 5c +
    // r.
    const Case cases[] = {
        {"12 labels to 8 keep the first 8", 3, 4, 1, 1, 2, 4, 1, false, 1, {0, 1, 2, 3, 4, 5, 6, 7}, 1, 1},
        {"8 labels to 12 leave the last 4 empty", 2, 4, 1, 1, 3, 4, 1, false, 1, {0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1}, 1, 1},
        // A 2 x 5 sheet turned to 5 x 2: the label of row 1, column 2 goes to
        // row 2, column 1, and every design takes the turned label's size.
        {"portrait grid turned to landscape", 2, 5, 1, 1, 2, 5, 0, true, 1, {0, 2, 4, 6, 8, 1, 3, 5, 7, 9}, 500.0 / 900,
         900.0 / 500},
        {"landscape grid turned back", 2, 5, 0, 1, 2, 5, 1, true, 1, {0, 5, 1, 6, 2, 7, 3, 8, 4, 9}, 900.0 / 500,
         500.0 / 900},
        {"a single-label paper keeps the first design", 3, 4, 1, 0, 0, 0, 1, false, 1, {0}, 1, 1},
        {"scaled to a single-label paper", 3, 4, 1, 0, 0, 0, 1, true, 1, {0}, 2100.0 / 900, 2970.0 / 500},
        {"without the back side the back starts empty", 3, 4, 1, 1, 2, 4, 1, false, 0, {0, 1, 2, 3, 4, 5, 6, 7}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        UseA4Sheet(doc, Grid(c.oldColumns, c.oldRows, 900, 500, 100, 100));
        doc.Portrait = c.oldPortrait;
        doc.SameLayout = 0;
        doc.BuildPages(true);
        doc.BackSideEnabled = c.backEnabled;
        for (size_t i = 0; i < doc.FrontPages.size(); ++i) {
            doc.FrontPages[i]->AddPart(new CLbRectParts(CRectD{-10, -10, 10.0 + double(i), 10}));
            doc.BackPages[i]->AddPart(new CLbRectParts(CRectD{-10, -10, 110.0 + double(i), 10}));
        }
        // A mark, the selection, the active side and the modified flag are all moved away from
        // what the checks below expect, so those checks show that the paper change itself sets
        // them.
        doc.PrintMarks[1] = 0;
        doc.LabelSelection = 1;
        doc.ActiveSide = 0;
        doc.SetModifiedFlag(false);

        FORMDATA chosen;
        chosen.width = 2100;
        chosen.height = 2970;
        chosen.layoutKind = c.kind;
        if (c.kind == 1)
            chosen.front.fixed = {Grid(c.columns, c.rows, 900, 500, 100, 100)}; // no back: mirrored
        doc.ChangePaper(chosen, c.portrait, 0, c.scale);

        ASSERT_EQ(doc.FrontPages.size(), c.front.size());
        ASSERT_EQ(doc.BackPages.size(), c.front.size());
        for (size_t i = 0; i < c.front.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(marker(doc.FrontPages[i].get(), c.sx), c.front[i]);
            // A back page shows 100 + the old number only if the back side was in use and the new
            // label has an old one behind it; otherwise it must be empty.
            EXPECT_EQ(marker(doc.BackPages[i].get(), c.sx), c.backEnabled && c.front[i] >= 0 ? 100 + c.front[i] : -1);
            if (!doc.FrontPages[i]->GetParts().empty()) {
                // The top edge started at -10 on both sides, so it gives the vertical factor on
                // its own: with 900 / 500 it comes to -18.
                EXPECT_NEAR(Box(doc.FrontPages[i]->GetParts().front()).top, -10 * c.sy, 1e-9);
                EXPECT_EQ(doc.FrontPages[i]->GetParts().front()->GetPage(), doc.FrontPages[i].get());
            }
        }
        // The chosen paper is always given upright; a landscape choice swaps its sides, so the
        // width becomes 2970.
        EXPECT_EQ(doc.Sheet.width, c.portrait ? 2100 : 2970);
        EXPECT_EQ(doc.Sheet.back.fixed.size(), c.kind == 1 ? 1u : 0u);
        EXPECT_EQ(doc.PrintMarks, std::vector<uint32_t>(c.front.size(), 1));
        EXPECT_EQ(doc.LabelSelection, 0);
        EXPECT_EQ(doc.ActiveSide, 1);
        EXPECT_EQ(doc.Portrait, c.portrait);
        EXPECT_TRUE(doc.IsModified());
    }
}
