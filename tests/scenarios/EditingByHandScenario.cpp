// Editing by hand: three shapes drawn with the tools on a sheet of twelve
// labels, moved, turned and resized with the mouse, centred and grouped,
// three steps undone and two redone, then copied to every label.
#include "Scenario.h"

#include "../support/SampleLayout.h"

#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbLineParts.h"
#include "platform/ui/CommandIds.h"

namespace {

constexpr unsigned kSelectAll = 32795, kCentreHorizontally = 32834, kGroup = 32833, kCopyToEveryLabel = 32772,
                   kSheetOrLabelView = 32939;

// The parts must not be empty: the first box seeds the result, and front() of an empty vector is
// undefined. Starting from an empty rectangle at 0, 0 instead would pull the origin into every
// union.
CRectD Union(const std::vector<CLbParts *> &parts)
{
    CRectD u = Scenario::Box(parts.front());
    for (CLbParts *p : parts) {
        const CRectD b = Scenario::Box(p);
        u = CRectD(std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right),
                   std::max(u.bottom, b.bottom));
    }
    return u;
}

// How many parts each label of the front holds.
std::vector<size_t> PartsPerLabel(CVeskDoc &doc)
{
    std::vector<size_t> counts;
    for (auto &page : doc.FrontPages)
        counts.push_back(page->GetParts().size());
    return counts;
}

} // namespace

// The steps build on one another: each takes its mouse positions from the geometry the step before
// left, so changing one drag means recalculating those after it. Positions are tenths of a
// millimetre from the label's centre, with y growing downwards. A failed ASSERT ends the whole
// test, while a failed EXPECT lets it go on.
TEST_F(Scenario, EditingByHand)
{
    ASSERT_TRUE(Start());
    CVeskDoc &doc = *Doc();
    sample::MakeTwelveLabels(doc, 0);
    // The sheet was changed directly in the document, so the view is told before any mouse
    // position is used.
    View()->OnPaperChanged();
    QApplication::processEvents();

    CLbParts *rect = nullptr, *line = nullptr, *curve = nullptr;
    {
        STEP("draw a rectangle with the rectangle tool");
        ASSERT_TRUE(Command(CVeskView::kRectangleCommand));
        Drag(-350, -150, -150, -30);
        ASSERT_EQ(Parts().size(), 1u);
        rect = Parts().front();
        EXPECT_TRUE(dynamic_cast<CLbFigParts *>(rect));
        const CRectD b = Box(rect);
        EXPECT_NEAR(b.left, -350, 2);
        EXPECT_NEAR(b.top, -150, 2);
        EXPECT_NEAR(b.right, -150, 2);
        EXPECT_NEAR(b.bottom, -30, 2);
    }
    {
        STEP("draw a line with the line tool");
        ASSERT_TRUE(Command(CVeskView::kLineCommand));
        Drag(0, -150, 200, -60);
        ASSERT_EQ(Parts().size(), 2u);
        // A new part comes first in the list, so front() is the one just drawn. The pointers kept
        // here serve the later selection and geometry checks.
        line = Parts().front();
        ASSERT_TRUE(dynamic_cast<CLbLineParts *>(line));
        EXPECT_NEAR(line->PointArray()[1].x, 200, 2);
        EXPECT_NEAR(line->PointArray()[1].y, -60, 2);
    }
    {
        STEP("build a Bezier curve with the curve tool");
        ASSERT_TRUE(Command(CVeskView::kBezierCommand));
        Click(-300, 60);
        Click(-200, 170);
        DoubleClick(-100, 60);
        Key(Qt::Key_Escape);
        ASSERT_EQ(Parts().size(), 3u);
        curve = Parts().front();
        ASSERT_TRUE(dynamic_cast<CLbBezierParts *>(curve));
        EXPECT_NEAR(Box(curve).left, -300, 3);
        EXPECT_NEAR(Box(curve).right, -100, 3);
        // The next step selects with a plain click, so the curve tool must have given way to the
        // select tool.
        EXPECT_EQ(View()->CurrentToolKind(), CLbToolSet::Select);
    }
    {
        STEP("move the rectangle by its edge");
        Click(-300, -150); // on the top edge, away from the handles
        ASSERT_EQ(Selection(), std::vector<CLbParts *>{rect});
        // The drag shifts by 50 and 30, so left goes from -350 to -300 and top from -150 to -120,
        // with the size kept at 200 by 120.
        Drag(-300, -150, -250, -120);
        const CRectD b = Box(rect);
        EXPECT_NEAR(b.left, -300, 2);
        EXPECT_NEAR(b.top, -120, 2);
        EXPECT_NEAR(b.right, -100, 2);
        EXPECT_NEAR(b.bottom, 0, 2);
    }
    {
        STEP("turn the rectangle by its corner");
        Click(-100, -120); // the corner handle hands the next press to the turning tool
        // Seen from the rectangle's centre at -200, -60, the pointer goes from about 31 to about
        // 56 degrees above the horizontal. That is a turn of some 25 degrees, well inside the
        // limits below.
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, -100, -120);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, -100, -150);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, -120, -180);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, -120, -180);
        const double angle = rect->GetAngle();
        // The turn must end on a whole degree.
        EXPECT_EQ(angle, std::round(angle));
        EXPECT_GT(angle, 10);
        EXPECT_LT(angle, 60);
        EXPECT_EQ(View()->CurrentToolKind(), CLbToolSet::Select);
    }
    {
        STEP("lengthen the line by its end");
        // The midpoint of the line from 0, -150 to 200, -60, away from both ends.
        Click(100, -105);
        ASSERT_EQ(Selection(), std::vector<CLbParts *>{line});
        Drag(200, -60, 260, -40);
        EXPECT_NEAR(line->PointArray()[0].x, 0, 2);
        EXPECT_NEAR(line->PointArray()[1].x, 260, 2);
        EXPECT_NEAR(line->PointArray()[1].y, -40, 2);
    }
    // Taken after the turning and lengthening but before the centring, as the reference for the
    // centring and undo checks.
    const CRectD drawn = Union(Parts());
    {
        STEP("select all and centre each across the label");
        ASSERT_TRUE(Command(kSelectAll));
        ASSERT_EQ(Selection().size(), 3u);
        ASSERT_TRUE(Command(kCentreHorizontally));
        for (CLbParts *p : Parts()) {
            const CRectD b = Box(p);
            EXPECT_NEAR((b.left + b.right) / 2, 0, 1);
        }
        // Centring across the label must leave the heights alone.
        EXPECT_NEAR(Union(Parts()).top, drawn.top, 0.01);
    }
    {
        STEP("group them");
        ASSERT_TRUE(Command(kGroup));
        ASSERT_EQ(Parts().size(), 1u);
        auto *group = dynamic_cast<CLbGroupParts *>(Parts().front());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->GetChildren().size(), 3u);
    }
    {
        STEP("undo three times: the group, the centring and the lengthening go");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Command(ui::ID_EDIT_UNDO)) << "undo " << i + 1;
        ASSERT_EQ(Parts().size(), 3u);
        // The line starts at 0, right of the other two shapes, so undoing its lengthening cannot
        // move this edge. The comparison is exact because undo has to restore the position, not
        // come near it.
        EXPECT_EQ(Union(Parts()).left, drawn.left);
        for (CLbParts *p : Parts())
            if (dynamic_cast<CLbLineParts *>(p)) {
                // The line is found by its type, so the check does not rely on undo keeping the
                // same objects. Its end goes back from 260 to 200.
                EXPECT_NEAR(p->PointArray()[1].x, 200, 2);
            }
    }
    {
        STEP("redo twice: lengthened and centred again, not grouped");
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(Command(ui::ID_EDIT_REDO)) << "redo " << i + 1;
        ASSERT_EQ(Parts().size(), 3u);
        for (CLbParts *p : Parts()) {
            const CRectD b = Box(p);
            EXPECT_NEAR((b.left + b.right) / 2, 0, 1);
        }
        // This third redo also leaves the single group that the copy step needs on the first
        // label.
        ASSERT_TRUE(Command(ui::ID_EDIT_REDO)) << "the grouping is still there to redo";
        ASSERT_EQ(Parts().size(), 1u);
    }
    {
        STEP("in the sheet view, copy the first label to every label");
        // Changing between the views starts a new undo history.
        ASSERT_TRUE(Command(kSheetOrLabelView));
        ASSERT_TRUE(View()->SheetView);
        ASSERT_TRUE(Command(kCopyToEveryLabel));
        // Twelve counts of 1: the first label must not receive a second copy of its own group.
        EXPECT_EQ(PartsPerLabel(doc), std::vector<size_t>(12, 1));
        for (auto &page : doc.FrontPages)
            EXPECT_TRUE(dynamic_cast<CLbGroupParts *>(page->GetParts().front()));
    }
    {
        STEP("the copy over the sheet is one step to undo and redo");
        ASSERT_TRUE(Command(ui::ID_EDIT_UNDO));
        std::vector<size_t> want(12, 0);
        // One undo has to empty the other eleven labels together, while the first keeps its group.
        want[0] = 1;
        EXPECT_EQ(PartsPerLabel(doc), want);
        ASSERT_TRUE(Command(ui::ID_EDIT_REDO));
        EXPECT_EQ(PartsPerLabel(doc), std::vector<size_t>(12, 1));
        EXPECT_TRUE(doc.IsModified());
    }
    Shot("editing-by-hand");
}
