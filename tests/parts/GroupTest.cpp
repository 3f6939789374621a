// Groups: drawing order when grouping and ungrouping, scales of children,
// the archive form and degenerate boxes.
#include "PartsTestSupport.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"
#include "parts/PartGeometry.h"

#include <gtest/gtest.h>

namespace {

// Keeps its proportions: scaled by the mean of the two factors.
class CTestStiffPart : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CTestStiffPart)
public:
    using CLbRectParts::CLbRectParts;
    CTestStiffPart(const CTestStiffPart &) = default;
    // Tells the group to work out this child's real growth first and to hold the freely scaling
    // children to it.
    bool ScalesFreely() override { return false; }
    void Scale(CLbEventDefine *, double sx, double sy, CPointD centre) override
    {
        // Factors of 2 and 1 become 1.5 in both directions, so a square stays square.
        CLbRectParts::Scale(nullptr, (sx + sy) / 2, (sx + sy) / 2, centre);
    }
    CLbParts *Clone(int) override { return new CTestStiffPart(*this); }
};
VESK_IMPLEMENT_SERIAL(CTestStiffPart, CLbRectParts, CLbParts::kSchema)

CLbRectParts *Rect(double l, double t, double r, double b)
{
    // Returns a bare pointer that the tests hand to a page or a group and do not delete
    // themselves.
    return new CLbRectParts(CRectD(l, t, r, b));
}

std::vector<CLbParts *> Order(const std::list<CLbParts *> &list)
{
    return {list.begin(), list.end()};
}

} // namespace

TEST(Group, GroupingAndUngroupingKeepTheDrawingOrder)
{
    ServicesScope services;
    CLbPage page;
    CLbParts *c = Rect(0, 0, 10, 10), *b = Rect(20, 0, 30, 10), *a = Rect(40, 0, 50, 10);
    page.AddPart(c);
    page.AddPart(b);
    page.AddPart(a); // a is front-most
    // Selected front part first, yet the group below lists c before a: the drawing order counts,
    // not the order of selection.
    page.Select(a, 0);
    page.Select(c, 0);

    auto *group = new CLbGroupParts;
    // Returns the part directly in front of the selection, or null when the selection reaches the
    // front, as it does here with a.
    EXPECT_EQ(group->GroupSelection(&page), nullptr);
    // Children run from back to front, while the page's list runs from front to back. Ungrouping
    // has to turn the order round again, which is why a comes before c on the page afterwards.
    EXPECT_EQ(Order(group->GetChildren()), (std::vector<CLbParts *>{c, a}));
    EXPECT_EQ(a->GetParentGroup(), group);
    EXPECT_EQ(a->GetPage(), nullptr);
    EXPECT_TRUE(page.GetSelection().empty());
    EXPECT_EQ(services.services.removed, (std::vector<CLbParts *>{c, a}));
    EXPECT_EQ(services.services.purges, 1);
    EXPECT_EQ(group->PointArray()[0], CPointD(0, 0));
    EXPECT_EQ(group->PointArray()[1], CPointD(50, 10));
    // GroupSelection takes the parts off the page but does not put the group there; that is the
    // caller's step. A null neighbour places it at the front.
    page.InsertPart(group, nullptr);
    EXPECT_EQ(Order(page.GetParts()), (std::vector<CLbParts *>{group, b}));

    page.Ungroup(group);
    EXPECT_EQ(Order(page.GetParts()), (std::vector<CLbParts *>{a, c, b}));
    EXPECT_TRUE(page.IsSelected(a) && page.IsSelected(c));
    EXPECT_EQ(a->GetParentGroup(), nullptr);
    EXPECT_EQ(a->GetPage(), &page);

    // With a part in front of the selection the group goes directly behind it.
    CLbParts *x = Rect(60, 0, 70, 10);
    page.AddPart(x);
    auto *second = new CLbGroupParts;
    // Ungrouping left a and c selected, so they are grouped again without a new selection.
    CLbParts *inFront = second->GroupSelection(&page);
    EXPECT_EQ(inFront, x);
    page.InsertPart(second, inFront);
    EXPECT_EQ(Order(page.GetParts()), (std::vector<CLbParts *>{x, second, b}));
}

TEST(Group, ChildrenThatKeepTheirProportionsLimitTheOthers)
{
    CLbGroupParts group;
    auto *stiff = new CTestStiffPart(CRectD(0, 0, 100, 100));
    auto *rect = Rect(100, 0, 200, 100);
    std::list<CLbParts *> parts{rect, stiff};
    // AddParts takes its list front to back, like a page's, so the children end up in the opposite
    // order: stiff first.
    group.AddParts(parts);
    ASSERT_EQ(Order(group.GetChildren()), (std::vector<CLbParts *>{stiff, rect}));

    // Right edge dragged to twice the width: the stiff child reaches 1.5,
    // and the rectangle follows it.
    auto factors = group.ComputeChildScales(nullptr, 2, 1, {0, 100});
    // Factors come in the order of the children. The stiff child is still asked for (2, 1) and
    // averages that itself; the rectangle gets the 1.5 that results, so its left edge at 100 moves
    // to 150 and still meets the stiff child.
    EXPECT_EQ(factors[0], std::make_pair(2.0, 1.0));
    EXPECT_EQ(factors[1], std::make_pair(1.5, 1.0));
    // Handle 3 is the right edge; 200 more on a width of 200 asks for a factor of 2.
    group.MoveHandle(nullptr, 3, 200, 0);
    EXPECT_EQ(rect->PointArray()[0], CPointD(150, 0));
    EXPECT_EQ(rect->PointArray()[1], CPointD(300, 100));
    // The stiff child grew by 1.5 about the anchor (the bottom-left corner).
    EXPECT_EQ(group.PointArray()[0], CPointD(0, -50));
    // The stiff child's height becomes 150 above the fixed bottom at 100, so the box now begins at
    // -50, although the drag had no vertical part.
    EXPECT_EQ(group.PointArray()[1], CPointD(300, 100));
}

TEST(Group, ScaleWithAHostKeepsProportionsWhenAChildIsTurned)
{
    FakeHost host;
    CLbGroupParts group;
    auto *turned = Rect(0, 0, 100, 50);
    turned->SetAngle(30);
    auto *plain = Rect(200, 0, 300, 100);
    std::list<CLbParts *> parts{turned, plain};
    group.AddParts(parts);
    // With a turned child the group offers only its 4 corner handles instead of 8.
    EXPECT_FALSE(group.IsFineSelect(&host));
    EXPECT_EQ(group.GetHandleCount(&host), 4);

    // The smaller factor is used both ways: the right edge goes to 200 + 100 x 1.5 = 350 and the
    // bottom to 150.
    group.Scale(&host, 2, 1.5, {200, 0});
    EXPECT_EQ(plain->PointArray()[1], CPointD(350, 150));

    // A handle drag applies the requested factors as they are.
    CPointD c[4];
    // The turned child reaches beyond its own stored corners, so the width to double is taken from
    // the group's outline.
    group.GetBoundPolygon(c, 0);
    group.MoveHandle(&host, 4, c[2].x - c[0].x, 0); // twice the width, same height
    CRectD box = BoxOf(2, plain->PointArray());
    EXPECT_NEAR(box.Width(), 300, 1e-9);
    EXPECT_NEAR(box.Height(), 150, 1e-9);
}

TEST(Group, ZeroSizeBoxesGiveNoNonFiniteCoordinates)
{
    CLbGroupParts group;
    auto *line = Rect(10, 0, 10, 100); // no width
    auto *stiff = new CTestStiffPart(CRectD(10, 50, 10, 50));
    std::list<CLbParts *> parts{line, stiff};
    group.AddParts(parts);
    for (int h = 0; h < 8; ++h) {
        // The group's box has no width, so a drag factor taken as new width over old would divide
        // by zero. The same group goes through all eight handles, and each round starts from
        // whatever the previous one left.
        group.MoveHandle(nullptr, h, 25, 25);
        // A factor of 0 flattens the children as well, so a later round must cope with that too.
        group.Scale(nullptr, 0, 3, {0, 0});
        EXPECT_TRUE(AllFinite(*line)) << h;
        EXPECT_TRUE(AllFinite(*stiff)) << h;
        EXPECT_TRUE(AllFinite(group)) << h;
    }
    for (auto &f : group.ComputeChildScales(nullptr, 2, 3, {5, 5}))
        EXPECT_TRUE(std::isfinite(f.first) && std::isfinite(f.second));
}

TEST(Group, EditsThatGroupsIgnore)
{
    CLbGroupParts group;
    std::list<CLbParts *> parts{Rect(0, 0, 10, 10), Rect(20, 20, 30, 30)};
    group.AddParts(parts);
    group.Flip(nullptr, 1);
    group.AddPoint({100, 100});
    EXPECT_EQ(group.PointArray()[1], CPointD(30, 30));
    EXPECT_FALSE(group.CanFlip());
    // A lock stops both moving and turning; Move reports it by returning 0.
    group.SetLocked(1);
    EXPECT_EQ(group.Move(5, 5), 0);
    group.Rotate(90, nullptr);
    EXPECT_EQ(group.PointArray()[0], CPointD(0, 0));
    group.SetLocked(0);
    // Without a given centre the group turns about its own, (15, 15). The children swap places,
    // and the right edge of the box is still at 30.
    group.Rotate(180, nullptr);
    EXPECT_NEAR(group.GetChildren().front()->GetAngle(), 180, 1e-9);
    EXPECT_NEAR(group.PointArray()[1].x, 30, 1e-9);
    // Removing the points of a group removes its children too.
    group.RemoveAllPoints();
    EXPECT_TRUE(group.GetChildren().empty());
}

TEST(Group, CloneIsDeep)
{
    CLbGroupParts group;
    std::list<CLbParts *> parts{Rect(0, 0, 10, 10)};
    group.AddParts(parts);
    group.SetLocked(1);
    std::unique_ptr<CLbParts> copy(group.Clone());
    auto *g = dynamic_cast<CLbGroupParts *>(copy.get());
    ASSERT_TRUE(g);
    ASSERT_EQ(g->GetChildren().size(), 1u);
    EXPECT_NE(g->GetChildren().front(), group.GetChildren().front());
    // A child names a single parent group, so a copied child has to point to the copy and not to
    // the source.
    EXPECT_EQ(g->GetChildren().front()->GetParentGroup(), g);
    EXPECT_TRUE(g->IsLocked(1));
}

TEST(Group, ArchiveFormKeepsChildrenAndLockOnly)
{
    CLbGroupParts group;
    std::list<CLbParts *> parts{new CLbParts};
    group.AddParts(parts);
    group.SetLocked(1);
    group.SetBlockEffect({50, 8});
    group.SetFixed(1);
    QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(&group); });
    Bytes expected;
    // The class tag, the number of children, the child itself and the lock. The block effect and
    // the fixed flag set above have no place in these bytes, which is why they come back at their
    // starting values.
    expected.newClass("CLbGroupParts", 10).u16(1).newClass("CLbParts", 10).basePart({}).u32(1);
    EXPECT_EQ(bytes, expected.data);

    CObject *obj = nullptr;
    LoadBytes(bytes, [&](Archive &ar) { obj = ar.ReadObject(RUNTIME_CLASS(CLbParts)); });
    std::unique_ptr<CLbGroupParts> back(dynamic_cast<CLbGroupParts *>(obj));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsLocked(1));
    EXPECT_FALSE(back->IsFixed());
    EXPECT_EQ(back->GetBlockEffect().nTransparency, 0);
    ASSERT_EQ(back->GetChildren().size(), 1u);
    // The link to the parent is not stored; loading has to set it again.
    EXPECT_EQ(back->GetChildren().front()->GetParentGroup(), back.get());
}
