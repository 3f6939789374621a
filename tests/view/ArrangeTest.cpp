// The arrange commands of the design view: stacking order, equal spacing,
// centring, flips and turns, grouping (and a group that cannot be made),
// block alignment at a click through the arrange dialog, and the order the
// object list hands back.
#include "ViewFixture.h"

#include "../textparts/TextPartTestSupport.h"

#include "parts/AppServices.h"
#include "parts/LbGroupParts.h"
#include "platform/Strings.h"
#include "platform/ui/CmdTarget.h"
#include "view/ArrangeDlg.h"
#include "view/ArrangeOrder.h"
#include "support/PartBox.h"

#include <QPushButton>
#include <QRadioButton>

#include <new>
#include <string>

namespace {

// Command numbers as the view receives them through OnCmdMsg; they have to agree with the numbers
// the view handles.
constexpr unsigned kToFront = 32841, kForward = 32840, kBackward = 32838, kToBack = 32839;
constexpr unsigned kFlipH = 32835, kTurnRight = 32845, kCentreH = 32834, kCentreV = 32848;
constexpr unsigned kSpaceH = 32836, kLock = 32837, kGroup = 32833, kUngroup = 32846;
constexpr unsigned kAlignAtClick = 32831, kAlignToBlock = 32830, kAlignToLabel = 32997;

// Runs MoveInStack on a string in which each letter is a part and the first letter is the
// front-most one.
std::string Stacked(std::string order, const std::string &chosen, arrange::StackMove how)
{
    std::list<char> list(order.begin(), order.end());
    arrange::MoveInStack<char>(list, [&](const char &c) { return chosen.find(c) != std::string::npos; }, how);
    return std::string(list.begin(), list.end());
}

TEST(StackOrder, SelectedPartsMoveAsTheCommandsSay)
{
    // Selected parts pass unselected ones: with B and D chosen, B passes A and D passes C. A run
    // of chosen parts moves as a block, as B and C do past D. When the run already stands at the
    // end it is moving to, its parts pass each other instead, so DE at the back becomes ED.
    struct Case {
        const char *order, *chosen;
        arrange::StackMove how;
        const char *expected;
    } cases[] = {
        // The rear one of two selected parts at the front passes the front one.
        {"ABCD", "AB", arrange::Forward, "BACD"},
        {"ABCDE", "BD", arrange::Forward, "BADCE"},
        {"ABCDE", "CE", arrange::ToFront, "CEABD"},
        // To the back, three parts keep their order among themselves.
        {"ABCDE", "ACD", arrange::ToBack, "BEACD"},
        {"ABCDE", "BC", arrange::Backward, "ADBCE"},
        {"ABCDE", "DE", arrange::Backward, "ABCED"},
        {"ABCDE", "A", arrange::ToFront, "ABCDE"},
        {"ABCDE", "E", arrange::ToBack, "ABCDE"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Stacked(c.order, c.chosen, c.how), c.expected) << c.order << " " << c.chosen << " " << c.how;
}

TEST(EqualSpacing, OuterEdgesStayAndTheGapsBecomeEqual)
{
    // Widths 10, 20, 30 between 0 and 100: gaps of 20; given out of order.
    const std::vector<arrange::Span> spans = {{70, 100}, {0, 10}, {15, 35}};
    // The offsets come back in the order of the spans given, not from left to right. The free
    // space is 100 - 60 = 40, so two gaps of 20; the span from 15 to 35 starts after 10 + 20 = 30
    // and moves by 15.
    const std::vector<double> d = arrange::EqualSpacingOffsets(spans);
    EXPECT_DOUBLE_EQ(d[1], 0);
    EXPECT_DOUBLE_EQ(15 + d[2], 30);
    EXPECT_DOUBLE_EQ(d[0], 0);

    // Boxes overlapping by more than their width: negative gaps, the outer
    // edges still at the union's ends.
    const std::vector<arrange::Span> overlap = {{0, 60}, {5, 65}, {20, 80}};
    // The widths add up to 180 in a union of 80, which gives (80 - 180) / 2 = -50 for each gap:
    // the second box starts at 60 - 50 = 10.
    const std::vector<double> o = arrange::EqualSpacingOffsets(overlap);
    EXPECT_DOUBLE_EQ(0 + o[0], 0);
    EXPECT_DOUBLE_EQ(5 + o[1], 10); // a gap of -50 after the first
    EXPECT_DOUBLE_EQ(80 + o[2], 80);

    // Equal centres keep the order given; fewer than three stay put.
    const std::vector<double> same = arrange::EqualSpacingOffsets({{0, 10}, {0, 10}, {50, 100}});
    EXPECT_DOUBLE_EQ(same[0], 0);
    // Of the 100 units 30 are free, so the gaps are 15 and the second of the equal spans starts at
    // 10 + 15 = 25.
    EXPECT_DOUBLE_EQ(same[1], 25);
    EXPECT_EQ(arrange::EqualSpacingOffsets({{0, 10}, {50, 60}}), std::vector<double>(2, 0.0));
}

// Puts three figures on the first label and drives the view by command number. The raw pointers
// stay usable because the page holds the parts after AddPart.
struct ArrangeFixture : ViewFixture {
    CLbFigParts *a = nullptr, *b = nullptr, *c = nullptr;

    void Open3()
    {
        Open(0);
        view->SetCurrentLabel(0);
        // The sizes differ (a is 100 by 50, b 100 by 60, c 150 by 100), and the boxes do not
        // overlap, so the expected places below can be told apart.
        a = sample::Figure(0, -300, -100, -200, -50, RGB(255, 0, 0));
        b = sample::Figure(0, -50, 0, 50, 60, RGB(0, 255, 0));
        c = sample::Figure(0, 150, 50, 300, 150, RGB(0, 0, 255));
        for (CLbParts *p : {c, b, a})
            view->CurPage->AddPart(p); // a front-most
    }
    std::vector<CLbParts *> Order() const { return {view->CurPage->GetParts().begin(), view->CurPage->GetParts().end()}; }
    // With a CmdUI the command is not run but asked whether it is available; with a null pointer,
    // as in Run, it is carried out.
    bool Enabled(unsigned id)
    {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state.m_enabled;
    }
    void Run(unsigned id) { view->OnCmdMsg(id, nullptr); }
    // Parts are selected one at a time in the order given, which matters to commands that act on
    // the last one selected.
    void Select(std::initializer_list<CLbParts *> parts)
    {
        view->CurPage->Deselect(nullptr);
        for (CLbParts *p : parts)
            view->CurPage->Select(p, 0);
    }
    static CRectD Box(CLbParts *part) { return PartBox(part); }
};

TEST_F(ArrangeFixture, StackingCommandsReorderTheLabelAsOneUndoStep)
{
    Open3();
    Select({b, c});
    ASSERT_TRUE(Enabled(kToFront));
    Run(kToFront);
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{b, c, a}));
    EXPECT_EQ(view->CurPage->GetSelection().size(), 2u);
    Run(kToBack);
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{a, b, c}));
    // One step for each command, although two parts moved each time.
    EXPECT_EQ(view->Host.UndoCount(), 2u);
    // Every part selected: nothing left to pass.
    Select({a, b, c});
    EXPECT_FALSE(Enabled(kForward));
    Select({a});
    a->SetLocked(1);
    // As the front-most part a would have room to move back; it is the lock that forbids it.
    EXPECT_FALSE(Enabled(kBackward));
    EXPECT_TRUE(Enabled(32847));
}

TEST_F(ArrangeFixture, EqualSpacingMovesThePartsOfTheLabel)
{
    Open3();
    // The selection order is neither that of the stack nor that of the places, since spacing must
    // go by position alone.
    Select({c, a, b});
    ASSERT_TRUE(Enabled(kSpaceH));
    Run(kSpaceH);
    // a from -300 to -200, b 100 wide, c from 150 to 300: gaps of 125.
    EXPECT_DOUBLE_EQ(Box(a).left, -300);
    EXPECT_DOUBLE_EQ(Box(b).left, -75);
    EXPECT_DOUBLE_EQ(Box(c).right, 300);
    // Two parts have one gap between them and nothing to even out, so the command is not offered.
    Select({a, b});
    EXPECT_FALSE(Enabled(kSpaceH));
}

TEST_F(ArrangeFixture, CentringAnAlreadyCentredSelectionStillTakesAnUndoStep)
{
    Open3();
    Select({b});
    Run(kCentreH);
    EXPECT_DOUBLE_EQ((Box(b).left + Box(b).right) / 2, 0);
    // The flag is cleared so that the second run, which moves nothing, has to set it again by
    // itself.
    doc->SetModifiedFlag(false);
    Run(kCentreH);
    EXPECT_EQ(view->Host.UndoCount(), 2u);
    EXPECT_TRUE(doc->IsModified());
    Run(kCentreV);
    const CRectD label = view->CurrentLabelRect();
    EXPECT_DOUBLE_EQ((Box(b).top + Box(b).bottom) / 2, (label.top + label.bottom) / 2);
    Select({b, c});
    // One locked part is enough to withhold the command from the whole selection, though b is free
    // to move.
    c->SetLocked(1);
    EXPECT_FALSE(Enabled(kCentreH));
}

TEST_F(ArrangeFixture, FlipTakesTheLastSelectedPartAndTurnsNeedTheSelectTool)
{
    Open3();
    // Both lines are alike, so whichever one the flip changed can be told by its points: mirrored
    // in its own box, the start goes from x -100 to 0.
    CLbLineParts *first = sample::Line(-100, -100, 0, 0);
    CLbLineParts *last = sample::Line(-100, -100, 0, 0);
    view->CurPage->AddPart(first);
    view->CurPage->AddPart(last);
    Select({first, last}); // last selected last
    Run(kFlipH);
    EXPECT_EQ(first->PointArray()[0].x, -100);
    EXPECT_EQ(last->PointArray()[0].x, 0);
    EXPECT_EQ(view->Host.UndoCount(), 1u);

    // c is 150 wide and 100 high: a quarter turn stands it up.
    Select({c});
    // With a drawing tool active the turn must do nothing and leave no undo step; the count stays
    // at the 1 of the flip.
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rect);
    Run(kTurnRight);
    EXPECT_DOUBLE_EQ(Box(c).Width(), 150);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Select);
    Run(kTurnRight);
    EXPECT_NEAR(Box(c).Width(), 100, 1e-9);
    EXPECT_NEAR(Box(c).Height(), 150, 1e-9);
}

// Services whose object list fails when a part is listed, as it may when
// memory runs out.
struct FailingList : AppServices {
    void AddPartToObjectList(CLbParts *) override { throw std::bad_alloc(); }
};

TEST_F(ArrangeFixture, AGroupThatCannotBeMadeGivesItsPartsBackToTheLabel)
{
    Open3();
    Select({c, a});
    const std::vector<CLbParts *> before = Order();
    FailingList failing;
    AppServices *previous = AppServices::Install(&failing);
    Run(kGroup);
    // The services are put back before the first assertion, because a failing ASSERT leaves the
    // test at once and would keep a pointer to the local object installed.
    AppServices::Install(previous);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.lastText(), strings::text(42041));
    // The failure strikes while the group is being made, so everything already done has to be
    // undone: stacking order, parent group, page and selection are checked one after the other.
    EXPECT_EQ(Order(), before);
    for (CLbParts *p : before) {
        EXPECT_EQ(p->GetParentGroup(), nullptr);
        EXPECT_EQ(p->GetPage(), view->CurPage);
    }
    EXPECT_TRUE(view->CurPage->IsSelected(a) && view->CurPage->IsSelected(c));
    EXPECT_FALSE(view->CurPage->IsSelected(b));
}

TEST_F(ArrangeFixture, GroupTakesThePlaceOfTheFrontMostPartAndUngroupGivesThePartsBack)
{
    Open3();
    Select({b, c});
    Run(kGroup);
    ASSERT_EQ(view->CurPage->GetParts().size(), 2u);
    // With b and c in it the group stands where b stood, behind a, which makes it the last in the
    // list.
    auto *group = dynamic_cast<CLbGroupParts *>(view->CurPage->GetParts().back());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(view->CurPage->GetParts().front(), a);
    Select({group});
    group->SetLocked(1);
    EXPECT_FALSE(Enabled(kUngroup));
    group->SetLocked(0);
    Run(kUngroup);
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{a, b, c}));
}

TEST_F(ArrangeFixture, StandardRatioResetsOnlyTheCharacterShapeOfAText)
{
    Open3();
    // The part is released from its owner here because the page takes it over at AddPart.
    CLbTextParts *text = TextPart("abc").release();
    // The attribute value is a variant, so numbers of any type are turned into double for
    // comparing; a value that is not a number gives -1.
    auto attr = [text](int code) {
        TextAttrValue v;
        text->QueryStyleAttribute(code, v);
        return std::visit(
            [](auto x) -> double {
                if constexpr (std::is_arithmetic_v<decltype(x)>)
                    return double(x);
                else
                    return -1;
            },
            v);
    };
    int result = 0;
    // Sets attributes 3 and 4 before the part joins the page, so that the command has something to
    // reset; attribute 2 is read beforehand to show that it stays.
    text->ApplyStyleAttribute(nullptr, {{3, 1}, {4, 50.0}}, result, false, true, false);
    ASSERT_EQ(attr(3), 1);
    const double size = attr(2);
    view->CurPage->AddPart(text);
    Select({text});
    ASSERT_TRUE(Enabled(32832));
    Run(32832);
    EXPECT_EQ(attr(3), 0);
    EXPECT_EQ(attr(2), size);
    EXPECT_TRUE(doc->IsModified());
    // A justified text keeps its frame: the command is not offered.
    text->m_layout.SetAlign(3);
    EXPECT_FALSE(Enabled(32832));
}

TEST_F(ArrangeFixture, AlignmentModesLineTheSelectionUpOnThePoint)
{
    Open3();
    // Modes 0, 1 and 2 bring the near edge, the centre or the far edge to the point, and 3 leaves
    // the axis alone. Since b is 100 by 60, centring on (100, 80) puts its corner at (50, 50), and
    // far edges put it at (0, 20).
    struct Case {
        int h, v;
        double left, top; // where b's box lands for a click at (100, 80)
    } cases[] = {{0, 0, 100, 80}, {1, 1, 50, 50}, {2, 2, 0, 20}, {3, 0, -50, 80}, {2, 3, 0, 0}};
    for (const Case &k : cases) {
        Select({b});
        view->AlignH = k.h;
        view->AlignV = k.v;
        EXPECT_TRUE(view->AlignSelectionAt(100, 80));
        EXPECT_DOUBLE_EQ(Box(b).left, k.left) << k.h << k.v;
        EXPECT_DOUBLE_EQ(Box(b).top, k.top) << k.h << k.v;
        // Moves b back to (-50, 0), so that the next case, above all one with an axis left alone,
        // starts from the same place.
        b->Move(-50 - Box(b).left, 0 - Box(b).top);
    }
}

TEST_F(ArrangeFixture, LabelEdgeAlignmentCountsOnlyClicksNearTheEdge)
{
    Open3();
    Select({b, c});
    view->AlignH = 2;
    view->AlignV = 3;
    const CRectD label = view->CurrentLabelRect();
    const CRectD bBefore = Box(b);
    // The point lies too far from the label's edge to mean it, so the call returns false and moves
    // nothing.
    EXPECT_FALSE(view->AlignSelectionToLabelEdge(0, 0));
    EXPECT_EQ(Box(b).left, bBefore.left);
    EXPECT_TRUE(view->AlignSelectionToLabelEdge(label.right + 10, 0)); // 1 mm outside
    EXPECT_DOUBLE_EQ(Box(b).right, label.right);
    // Both parts reach the edge on their own; moved as one block, b would have stopped short of it
    // by its distance from c.
    EXPECT_DOUBLE_EQ(Box(c).right, label.right);
    EXPECT_DOUBLE_EQ(Box(b).top, bBefore.top);
}

TEST_F(ArrangeFixture, BlockAlignmentAsksTheEdgesThenWaitsForTheClick)
{
    Open3();
    Select({a, b});
    {
        // The responder answers the dialog that Run opens. It lives in a block of its own so that
        // it is gone before the next one is set up.
        SheetDialog::ModalResponder none([](SheetDialog &d) {
            auto &dlg = static_cast<CArrangeDlg &>(d);
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ブロック合わせ－ブロックに対して"));
            // Nothing chosen: OK greyed, and Enter ends it as a cancel.
            EXPECT_FALSE(dlg.findChild<QPushButton *>("id1")->isEnabled());
            dlg.OnOK();
            // With nothing chosen OK has to end as a cancel, result 2, and so no click is waited
            // for afterwards.
            EXPECT_EQ(dlg.Result(), 2);
        });
        Run(kAlignToBlock);
    }
    EXPECT_EQ(view->ClickMode, 0);
    {
        SheetDialog::ModalResponder left([](SheetDialog &d) {
            auto &dlg = static_cast<CArrangeDlg &>(d);
            dlg.findChild<QRadioButton *>("id1199")->click(); // 左端
            EXPECT_TRUE(dlg.findChild<QPushButton *>("id1")->isEnabled());
            dlg.OnOK();
        });
        Run(kAlignToBlock);
    }
    EXPECT_EQ(view->ClickMode, 4);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Point);
    // A click beside every selected part does not count: the mode stays.
    const CRectD bBox = Box(b);
    // The mouse handlers take device points, so the logical place is converted first; the exact
    // form avoids rounding the click off a part's edge.
    auto press = [this](double x, double y) {
        const CPointD d = view->LPtoDPExact({x, y});
        view->OnLButtonDown(0, d);
        view->OnLButtonUp(0, d);
    };
    press(250, -150);
    EXPECT_EQ(view->ClickMode, 4);
    EXPECT_EQ(Box(b).left, bBox.left);
    // A click inside a: b's left edge goes to a's.
    press(-250, -75);
    EXPECT_EQ(view->ClickMode, 0);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_DOUBLE_EQ(Box(b).left, -300);
    EXPECT_DOUBLE_EQ(Box(b).top, bBox.top);
}

TEST_F(ArrangeFixture, ARightClickCancelsAPendingAlignment)
{
    Open3();
    Select({a, b});
    {
        SheetDialog::ModalResponder right([](SheetDialog &d) {
            auto &dlg = static_cast<CArrangeDlg &>(d);
            dlg.findChild<QRadioButton *>("id1201")->click();
            dlg.OnOK();
        });
        Run(kAlignAtClick);
    }
    ASSERT_EQ(view->ClickMode, 3);
    // The right button ends the waiting without moving anything, and the align commands are
    // offered again.
    view->OnRButtonDown(0, view->LPtoDPExact({0, 0}));
    EXPECT_EQ(view->ClickMode, 0);
    EXPECT_TRUE(Enabled(kAlignToLabel));
}

TEST(ArrangeDialog, PreviewScattersTheShapesOnAnAxisLeftAlone)
{
    const QRect frame(0, 0, 60, 60);
    const auto left = CArrangeDlg::PreviewBoxes(frame, 0, 1);
    // The first two boxes are equally large, so once aligned on both axes they coincide.
    EXPECT_EQ(left[0], left[1]);
    EXPECT_EQ(left[0].left(), 12 - 10);
    const auto none = CArrangeDlg::PreviewBoxes(frame, 3, 3);
    // Mode 3 on both axes shifts the boxes by 10 from (12, 12) in different directions. The
    // left-most then begins at 2, the same edge the left-aligned boxes share above.
    EXPECT_EQ(none[0].topLeft(), QPoint(12 + 10, 12));
    EXPECT_EQ(none[1].topLeft(), QPoint(12 - 10, 12 - 10));
    EXPECT_EQ(none[2].topLeft(), QPoint(12, 12 + 10));
}

TEST_F(ArrangeFixture, TheListOrderBecomesTheStackingOrderAsOneUndoStep)
{
    Open3();
    Select({a});
    // The list names the front-most part first, as Order() does. Applying it also drops the
    // selection, and the whole reordering makes one undo step.
    view->ApplyListOrder({c, a, b});
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{c, a, b}));
    EXPECT_TRUE(view->CurPage->GetSelection().empty());
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());
}

} // namespace
