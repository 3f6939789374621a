// Editing by hand in the design view: gestures sent to the window as mouse
// and key events (click and Shift-click selection, rubber band, moves and
// Ctrl copies, handle drags, turning, nudges, scrolling, drawing and
// building parts), the tool set's switching rules, and undo and redo held
// back while a gesture still holds a part.
#include "../textparts/TextPartTestSupport.h"
#include "ToolFixture.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "textengine/ArtTextFixtures.h"
#include "textparts/LbArtTextParts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

TEST_F(ToolFixture, ClickAndShiftClickSelect)
{
    OpenUnitZoom();
    CLbParts *a = AddFigure(-300, -100, -200, 0);
    CLbParts *b = AddFigure(0, -100, 100, 0);
    Click(-250, -50);
    EXPECT_EQ(Selection(), std::vector<CLbParts *>{a});
    // A plain click on another part selects it alone.
    Click(50, -50);
    EXPECT_EQ(Selection(), std::vector<CLbParts *>{b});
    // Shift adds; Shift on a selected part takes it away and starts no drag.
    Click(-250, -50, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), (std::vector<CLbParts *>{a, b}));
    Press(50, -50, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), std::vector<CLbParts *>{a});
    Move(90, -20, Qt::ShiftModifier);
    Release(90, -20, Qt::ShiftModifier);
    EXPECT_EQ(Box(b).left, 0);
    EXPECT_FALSE(doc->IsModified());
    // A click on the empty label clears the selection.
    Click(300, 150);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ToolFixture, RubberBandSelectsWhatItTouchesOrWithShiftWhatLiesWhollyInside)
{
    OpenUnitZoom();
    CLbParts *a = AddFigure(-300, -100, -200, 0);
    CLbParts *b = AddFigure(-150, -100, -50, 0);
    CLbParts *c = AddFigure(100, -100, 200, 0);
    // Dragged from bottom right to top left, reaching half into b.
    Drag(-100, 20, -320, -120);
    EXPECT_EQ(Page().GetSelection().size(), 2u);
    EXPECT_TRUE(Page().IsSelected(a) && Page().IsSelected(b));
    Drag(-100, 20, -320, -120, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), std::vector<CLbParts *>{a});
    Drag(220, 20, 150, -120);
    EXPECT_EQ(Selection(), std::vector<CLbParts *>{c});
}

TEST_F(ToolFixture, MoveIsUndoneAndRedoneAndANullMoveChangesNothing)
{
    OpenUnitZoom();
    CLbParts *a = AddFigure(-300, -100, -200, 0);
    Click(-250, -50);
    // Pressed and released on the spot: no snapshot, nothing modified.
    Drag(-250, -50, -250, -50);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
    EXPECT_FALSE(doc->IsModified());

    Drag(-250, -50, -130, 10);
    const CRectD moved = Box(Page().GetParts().front());
    EXPECT_EQ(moved.left, -180);
    EXPECT_EQ(moved.top, -40);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(view->Host.UndoCount(), 1u);

    view->OnCmdMsg(57643, nullptr);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(Box(Page().GetParts().front()).left, -300);
    // The copy put back is selected as the part was.
    EXPECT_EQ(Page().GetSelection().size(), 1u);
    view->OnCmdMsg(57644, nullptr);
    EXPECT_EQ(Box(Page().GetParts().front()).left, -180);
    (void)a;
}

TEST_F(ToolFixture, TheMoveOutlineOfAFigureShowsAndTheNextStepTakesItAway)
{
    OpenUnitZoom();
    AddFigure(-300, -100, -200, 0);
    Click(-250, -50);
    view->UpdateWindow();
    const QImage start = view->Mirror().Image().copy();
    // Pixels changed near the outline's top edge (three rows about y),
    // between x0 and x1; one unit is one pixel.
    auto changedNearTop = [&](double y, double x0, double x1) {
        const QImage &img = view->Mirror().Image();
        const QPointF a = Device(x0, y), b = Device(x1, y);
        int n = 0;
        for (int py = int(a.y()) - 1; py <= int(a.y()) + 1; ++py)
            for (int px = int(a.x()); px < int(b.x()); ++px)
                n += img.pixel(px, py) != start.pixel(px, py);
        return n;
    };
    Press(-250, -50);
    Move(-130, -50);
    EXPECT_GT(changedNearTop(-100, -170, -90), 20);
    Move(-10, -50);
    EXPECT_EQ(changedNearTop(-100, -170, -90), 0);
    EXPECT_GT(changedNearTop(-100, -50, 30), 20);
    Key(Qt::Key_Escape);
}

TEST_F(ToolFixture, CtrlDragCopiesTheUnlockedPartsAndSelectsTheCopies)
{
    OpenUnitZoom();
    CLbParts *a = AddFigure(-300, -100, -200, 0);
    CLbParts *locked = AddFigure(-150, -100, -50, 0);
    locked->SetLocked(1);
    Click(-250, -50);
    Click(-100, -50, Qt::ShiftModifier);
    ASSERT_EQ(Page().GetSelection().size(), 2u);
    Drag(-250, -50, -250, 150, Qt::ControlModifier);
    ASSERT_EQ(Page().GetParts().size(), 3u);
    EXPECT_EQ(Box(a).top, -100);
    EXPECT_EQ(Box(locked).top, -100);
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    CLbParts *copy = Page().GetSelection().front();
    EXPECT_NE(copy, a);
    EXPECT_EQ(Box(copy).left, -300);
    EXPECT_EQ(Box(copy).top, 100);
    // Undo takes the copy away again.
    view->OnCmdMsg(57643, nullptr);
    EXPECT_EQ(Page().GetParts().size(), 2u);
}

TEST_F(ToolFixture, CornerHandlesKeepProportionsUnlessCtrlAndEdgesNever)
{
    OpenUnitZoom();
    CLbParts *fig = AddFigure(0, 0, 200, 100);
    Click(100, 50);
    // Bottom-right corner (handle 4) dragged 100 right and 20 down: the
    // smaller factor wins.
    Drag(200, 100, 300, 120);
    EXPECT_EQ(Box(fig).right, 240);
    EXPECT_EQ(Box(fig).bottom, 120);
    // Ctrl makes the corner free.
    Drag(240, 120, 300, 130, Qt::ControlModifier);
    EXPECT_EQ(Box(fig).right, 300);
    EXPECT_EQ(Box(fig).bottom, 130);
    // Ctrl with Shift keeps it proportional.
    Drag(300, 130, 330, 200, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Box(fig).right, 330);
    EXPECT_NEAR(Box(fig).bottom, 143, 1);
    // The right edge (handle 3) with Shift still changes the width only.
    const CRectD before = Box(fig);
    Drag(330, (before.top + before.bottom) / 2, 360, before.bottom + 40, Qt::ShiftModifier);
    EXPECT_EQ(Box(fig).right, 360);
    EXPECT_EQ(Box(fig).top, before.top);
    EXPECT_EQ(Box(fig).bottom, before.bottom);
    EXPECT_EQ(view->Host.UndoCount(), 4u);
}

TEST_F(ToolFixture, AHandleDragToZeroSizeFreezesAtTheLastValidSize)
{
    OpenUnitZoom();
    CLbParts *fig = AddFigure(0, 0, 200, 100);
    Click(100, 50);
    // The right edge handle goes past 150, then onto the left edge.
    Press(200, 50);
    Move(150, 50);
    Move(0, 50);
    Release(0, 50);
    EXPECT_EQ(Box(fig).left, 0);
    EXPECT_EQ(Box(fig).right, 150);
}

TEST_F(ToolFixture, EscDuringAHandleDragLeavesThePartAsItWas)
{
    OpenUnitZoom();
    CLbParts *fig = AddFigure(0, 0, 200, 100);
    Click(100, 50);
    Press(200, 100);
    Move(260, 140);
    Key(Qt::Key_Escape);
    Release(260, 140);
    EXPECT_EQ(Box(fig).right, 200);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
    EXPECT_FALSE(view->HasCapture());
}

TEST_F(ToolFixture, UndoAndRedoWaitUntilTheGestureHasLetGoOfItsPart)
{
    OpenUnitZoom();
    AddFigure(0, 0, 200, 100);
    Click(100, 50);
    Drag(100, 50, 100, 60);
    Drag(100, 60, 100, 70);
    view->OnCmdMsg(57643, nullptr);
    ASSERT_EQ(Box(Page().GetParts().front()).top, 10);
    ASSERT_TRUE(view->Host.CanUndo() && view->Host.CanRedo());
    auto enabled = [&](unsigned id) {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state.m_enabled;
    };
    struct Case {
        const char *gesture;
        CPointD press, release;
        double right, top;
    };
    // The right edge's handle, then the part itself.
    for (const Case &c : {Case{"handle", {200, 60}, {300, 60}, 300, 10}, Case{"move", {100, 60}, {100, 100}, 300, 50}}) {
        SCOPED_TRACE(c.gesture);
        Press(c.press.x, c.press.y);
        Move((c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2);
        EXPECT_FALSE(enabled(57643));
        EXPECT_FALSE(enabled(57644));
        for (unsigned command : {57643u, 57644u}) {
            view->OnCmdMsg(command, nullptr);
            ASSERT_EQ(Page().GetParts().size(), 1u);
            ASSERT_EQ(Box(Page().GetParts().front()).top, 10) << "the label was replaced under the gesture";
        }
        Move(c.release.x, c.release.y);
        Release(c.release.x, c.release.y);
        EXPECT_EQ(Box(Page().GetParts().front()).right, c.right);
        EXPECT_EQ(Box(Page().GetParts().front()).top, c.top);
        EXPECT_TRUE(enabled(57643));
        // The gesture is a new edit: what was undone before cannot come back.
        EXPECT_FALSE(enabled(57644));
    }
    // The drags are steps of their own: undo takes the move back first.
    view->OnCmdMsg(57643, nullptr);
    EXPECT_EQ(Box(Page().GetParts().front()).top, 10);
    EXPECT_EQ(Box(Page().GetParts().front()).right, 300);
}

TEST_F(ToolFixture, ArtTextInPointEditingStopsAtItsSmallestFrameWhenDraggedByAHandle)
{
    OpenUnitZoom();
    for (double angle : {0.0, 30.0}) {
        SCOPED_TRACE(angle);
        Page().RemoveAll();
        auto *art = new CLbArtTextParts;
        art->CreateFromParam(MeasuredArtParam("ABC", 1, 9), 254.0, {-150, -100});
        art->SetAngle(angle);
        Page().AddPart(art);
        Page().Select(art, 0);
        view->PointEditMode = 1;
        // The frame before turning: the part's two points.
        auto frame = [art] {
            const CPointD *p = art->PointArray();
            return CPointD(std::fabs(p[1].x - p[0].x), std::fabs(p[1].y - p[0].y));
        };
        const CPointD minimum = art->MinimumExtent();
        ASSERT_GT(frame().x, minimum.x + 40);
        // The bottom-right handle dragged almost onto the top-left one.
        CPointD from, to;
        art->GetHandlePoint(from, &view->Host, 4);
        art->GetHandlePoint(to, &view->Host, 0);
        const size_t steps = view->Host.UndoCount();
        Drag(from.x, from.y, to.x + (from.x - to.x) / 20, to.y + (from.y - to.y) / 20);
        ASSERT_EQ(view->Host.UndoCount(), steps + 1);
        EXPECT_GE(frame().x, minimum.x - 1);
        EXPECT_GE(frame().y, minimum.y - 1);
        EXPECT_LT(frame().x, minimum.x + 20);
    }
}

TEST_F(ToolFixture, WithContinuousCreationOnlyBuiltPartsKeepThePointTool)
{
    OpenUnitZoom();
    view->ContinuousCreate = 1;
    // A finished part placed by a click: the select tool follows, and the
    // next clicks make nothing.
    const CPointD at(-200, -100);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point,
                          sample::Figure(CLbFigParts::ELLIPSE, 0, 0, 80, 40, RGB(250, 210, 120)), &at, nullptr, 1);
    Click(100, 50);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_EQ(view->ToolSet.m_point.m_pPart, nullptr);
    DoubleClick(-300, 100);
    EXPECT_EQ(Page().GetParts().size(), 1u);

    // A polyline built point by point: the point tool stays for the next.
    auto *proto = new CLbPolyParts();
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, proto);
    Click(-200, 150);
    DoubleClick(0, 150);
    ASSERT_EQ(Page().GetParts().size(), 2u);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Point);
    EXPECT_EQ(view->ToolSet.m_point.m_pPart, proto);
}

TEST(RotateTool, WholeDegreesRoundTheTenthsAwayFromZero)
{
    const std::pair<double, int> cases[] = {{12.96, 13}, {12.94, 12}, {-12.96, -13}, {-12.94, -12},
                                            {0.04, 0},   {359.95, 360}, {89.5, 89}};
    for (const auto &[angle, whole] : cases)
        EXPECT_EQ(CLbRotateTool::WholeDegrees(angle), whole) << angle;
}

TEST_F(ToolFixture, TheRotationHandleTurnsThePartByWholeDegrees)
{
    OpenUnitZoom();
    CLbParts *fig = AddFigure(-100, -50, 100, 50);
    Click(0, 0);
    // The top-right corner handle hands the press to the rotate tool;
    // releasing on the spot turns nothing and takes no snapshot.
    Click(100, -50);
    EXPECT_EQ(fig->GetAngle(), 0);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rotate);
    EXPECT_EQ(view->Host.UndoCount(), 0u);

    Press(100, -50);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rotate);
    Move(100, -80);
    Move(80, -110);
    Release(80, -110);
    const double angle = fig->GetAngle();
    EXPECT_EQ(angle, std::round(angle));
    EXPECT_GT(angle, 10);
    EXPECT_LT(angle, 60);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

TEST_F(ToolFixture, RotateToolFirstEscCancelsTheTurnTheSecondLeavesTheTool)
{
    OpenUnitZoom();
    CLbParts *fig = AddFigure(-100, -50, 100, 50);
    Click(0, 0);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rotate);
    // A press away from every handle starts nothing.
    Click(300, 150);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rotate);
    Press(-100, 50);
    Move(-140, 60);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rotate);
    Release(-140, 60);
    EXPECT_EQ(fig->GetAngle(), 0);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
}

TEST_F(ToolFixture, ArrowKeysNudgeByOneUnitOnlyWhenIdle)
{
    OpenUnitZoom();
    CLbParts *fig = AddFigure(0, 0, 100, 100);
    Click(50, 50);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    EXPECT_EQ(Box(fig).left, 2);
    EXPECT_EQ(Box(fig).top, -1);
    EXPECT_EQ(view->Host.UndoCount(), 3u);
    // Not during a drag.
    Press(50, 50);
    Key(Qt::Key_Left);
    Release(50, 50);
    EXPECT_EQ(Box(fig).left, 2);
    // A locked selection does not move.
    fig->SetLocked(1);
    Key(Qt::Key_Down);
    EXPECT_EQ(Box(fig).top, -1);
    view->OnCmdMsg(57643, nullptr);
    EXPECT_EQ(Box(Page().GetParts().front()).top, 0);
}

TEST_F(ToolFixture, TheScrollToolMovesThePictureWithTheMouseAndEscLeavesIt)
{
    OpenUnitZoom();
    view->SetFixedZoom(7);
    const IntPoint start = view->GetScrollPosition();
    view->ToolSet.SetTool(nullptr, CLbToolSet::Scroll);
    const QPointF from(400, 300), to(340, 260);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, at, view->mapToGlobal(at), b, held, {});
        QApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const IntPoint end = view->GetScrollPosition();
    // The mouse's point goes through whole layout units on the way.
    EXPECT_NEAR(end.x - start.x, 60, 2);
    EXPECT_NEAR(end.y - start.y, 40, 2);
    // Page Down scrolls a line, with Ctrl sideways.
    Key(Qt::Key_PageDown);
    EXPECT_GT(view->GetScrollPosition().y, end.y);
    EXPECT_EQ(view->GetScrollPosition().x, end.x);
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_LT(view->GetScrollPosition().x, end.x);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
}

TEST_F(ToolFixture, ShiftPressedDuringADragUpdatesTheFeedbackAtOnce)
{
    OpenUnitZoom();
    CLbParts *fig = AddFigure(0, 0, 100, 100);
    Click(50, 50);
    Press(50, 50);
    Move(110, 80);
    const CPointD before = view->ToolSet.m_select.LastPoint();
    EXPECT_EQ(before.y - 50, 30);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(view, &shift);
    QApplication::processEvents();
    // Only the larger component of the move is left.
    EXPECT_EQ(view->ToolSet.m_select.LastPoint().y, 50);
    Release(110, 80, Qt::ShiftModifier);
    EXPECT_EQ(Box(fig).left, 60);
    EXPECT_EQ(Box(fig).top, 0);
}

TEST_F(ToolFixture, AnArcNeedsTheFrameDragAndASecondPressForItsEnd)
{
    OpenUnitZoom();
    auto *proto = new CLbFigParts();
    proto->SetKind(CLbFigParts::ARC);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rect, proto);
    Drag(-100, -100, 100, 60);
    // The frame stands but nothing is on the label yet.
    EXPECT_TRUE(Page().GetParts().empty());
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rect);
    Move(150, 0, {}, Qt::NoButton);
    Press(150, 0);
    Move(0, 150);
    Release(0, 150);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    auto *arc = dynamic_cast<CLbFigParts *>(Page().GetParts().front());
    ASSERT_NE(arc, nullptr);
    EXPECT_NE(arc, proto);
    EXPECT_EQ(arc->GetKind(), CLbFigParts::ARC);
    const CRectD box = Box(arc);
    EXPECT_NEAR(box.Width(), 200, 2);
    EXPECT_NEAR(box.Height(), 160, 2);
    // The arc runs from the second press towards the release.
    EXPECT_GT(arc->GetShape().ptArc1.x, 0);
    EXPECT_NEAR(arc->GetShape().ptArc1.y, 0, 200);
    EXPECT_GT(arc->GetShape().ptArc2.y, 0);
    EXPECT_TRUE(Page().IsSelected(arc));
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

TEST_F(ToolFixture, EscDuringTheArcEndCancelsWithoutAPart)
{
    OpenUnitZoom();
    auto *proto = new CLbFigParts();
    proto->SetKind(CLbFigParts::PIE);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rect, proto);
    Drag(-100, -100, 100, 60);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Page().GetParts().empty());
    EXPECT_FALSE(view->HasCapture());
    // The prototype starts afresh: the next drag is a frame again.
    Drag(-50, -50, 50, 50);
    EXPECT_TRUE(Page().GetParts().empty());
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rect);
}

TEST_F(ToolFixture, ShiftDrawsSquaresAndLevelLines)
{
    OpenUnitZoom();
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rect, new CLbFigParts());
    Drag(-300, -100, -100, 20, Qt::ShiftModifier);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    const CRectD sq = Box(Page().GetParts().front());
    EXPECT_NEAR(sq.Width(), 120, 1);
    EXPECT_NEAR(sq.Height(), 120, 1);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rect, new CLbLineParts());
    Drag(0, 0, 150, 30, Qt::ShiftModifier);
    ASSERT_EQ(Page().GetParts().size(), 2u);
    const CLbParts *line = Page().GetParts().front();
    ASSERT_EQ(line->GetPointCount(), 2u);
    EXPECT_EQ(line->PointArray()[1].y, line->PointArray()[0].y);
    EXPECT_NEAR(line->PointArray()[1].x - line->PointArray()[0].x, 150, 1);
}

TEST_F(ToolFixture, APolylineLosesItsLastPointToARightClickAndEndsWithADoubleClick)
{
    OpenUnitZoom();
    auto *proto = new CLbPolyParts();
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, proto);
    Click(-200, -100);
    Move(0, -100, {}, Qt::NoButton);
    Click(0, -100);
    Click(0, 100);
    EXPECT_EQ(proto->GetPointCount(), 3u);
    RightClick(0, 100);
    EXPECT_EQ(proto->GetPointCount(), 2u);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Point);
    DoubleClick(200, 0);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    const CLbParts *made = Page().GetParts().front();
    ASSERT_EQ(made->GetPointCount(), 3u);
    EXPECT_EQ(made->PointArray()[2].x, 200);
    EXPECT_EQ(made->PointArray()[1].y, -100);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);

    // On one point a right click cancels the polyline and leaves the tool.
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, new CLbPolyParts());
    Click(-100, 0);
    RightClick(-100, 0);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_EQ(Page().GetParts().size(), 1u);
}

// The outline of a polyline being built is redrawn piece by piece: a move
// changes the screen only about the last segment however long the line is,
// and every piece drawn is taken away again when the line is given up.
TEST_F(ToolFixture, APolylineBeingBuiltRedrawsOnlyItsTailAndLeavesNoTrace)
{
    OpenUnitZoom();
    view->UpdateWindow();
    const QImage start = view->Mirror().Image().copy();
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, new CLbPolyParts());
    // A zigzag across the label, ending at its right.
    for (int i = 0; i <= 8; ++i) {
        const double x = -400 + 100 * i, y = i % 2 ? 150 : -150;
        Move(x, y, {}, Qt::NoButton);
        Click(x, y);
    }
    Move(380, 100, {}, Qt::NoButton);
    IntRect changed;
    view->Mirror().SetUpdate([&](const IntRect &r) {
        changed = changed.IsRectEmpty() ? r
                                        : IntRect{std::min(changed.left, r.left), std::min(changed.top, r.top),
                                                  std::max(changed.right, r.right), std::max(changed.bottom, r.bottom)};
    });
    Move(330, 60, {}, Qt::NoButton);
    ASSERT_FALSE(changed.IsRectEmpty());
    // The tail ran from (400, -150) to (380, 100) and now to (330, 60).
    const QPointF a = Device(330, -150), b = Device(400, 100);
    // (The mirror reports a few pixels more about what it drew.)
    EXPECT_GE(changed.left, int(a.x()) - 8);
    EXPECT_LE(changed.right, int(b.x()) + 8);
    EXPECT_GE(changed.top, int(a.y()) - 8);
    EXPECT_LE(changed.bottom, int(b.y()) + 8);

    // The earlier segments are still shown: the middle of the first one.
    auto changedAround = [&](double x, double y) {
        const QPointF p = Device(x, y);
        int n = 0;
        for (int py = int(p.y()) - 3; py <= int(p.y()) + 3; ++py)
            for (int px = int(p.x()) - 3; px <= int(p.x()) + 3; ++px)
                n += view->Mirror().Image().pixel(px, py) != start.pixel(px, py);
        return n;
    };
    EXPECT_GT(changedAround(-350, 0), 0);
    // Closing, losing the last point and moving on, then Esc: nothing stays.
    Key(Qt::Key_Space);
    EXPECT_GT(changedAround(250, 37), 0); // on the closing segment back to the first point
    RightClick(330, 60);
    Move(200, 0, {}, Qt::NoButton);
    Key(Qt::Key_Space);
    Click(200, 0);
    Move(100, 100, {}, Qt::NoButton);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->Mirror().Image(), start);
}

TEST_F(ToolFixture, APlacedPartFollowsTheCursorAndLandsWhereClicked)
{
    OpenUnitZoom();
    CLbParts *made = sample::Figure(CLbFigParts::ELLIPSE, 0, 0, 80, 40, RGB(250, 210, 120));
    const CPointD at(-200, -100);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, made, &at, nullptr, 1);
    EXPECT_EQ(view->ToolSet.m_bPlacing, 1);
    EXPECT_EQ(Box(made).CenterPoint().x, -200);
    Move(-150, -80, {}, Qt::NoButton);
    Click(100, 50);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(Box(Page().GetParts().front()).CenterPoint().x, 100);
    EXPECT_EQ(Box(Page().GetParts().front()).CenterPoint().y, 50);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ToolFixture, ToolSetSwitchesOnlyAfterAButtonMessageOrEsc)
{
    OpenUnitZoom();
    CLbToolSet &set = view->ToolSet;
    // A switch asked for during a move stays pending.
    set.SetTool(view->CurPage, CLbToolSet::Scroll);
    set.m_nNextType = CLbToolSet::Select;
    set.m_bSwitchPending = 1;
    Move(10, 10, {}, Qt::NoButton);
    EXPECT_EQ(set.m_nType, CLbToolSet::Scroll);
    Key(Qt::Key_Right);
    EXPECT_EQ(set.m_nType, CLbToolSet::Scroll);
    Click(10, 10);
    EXPECT_EQ(set.m_nType, CLbToolSet::Select);
    EXPECT_EQ(set.m_bSwitchPending, 0);

    // Switching to the current type keeps the tool's part; a new SetTool
    // with another placing part frees the first (the sanitizers watch).
    auto *first = sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 50, 50, 0);
    const CPointD at(0, 0);
    set.SetTool(view->CurPage, CLbToolSet::Point, first, &at, nullptr, 1);
    set.m_nNextType = CLbToolSet::Point;
    set.SwitchTool();
    EXPECT_EQ(set.m_point.m_pPart, first);
    set.SetTool(view->CurPage, CLbToolSet::Point, sample::Figure(0, 0, 0, 50, 50, 0), &at, nullptr, 1);
    EXPECT_NE(set.m_point.m_pPart, first);
    // Without a point nothing is placed.
    set.SetTool(view->CurPage, CLbToolSet::Point, sample::Figure(0, 10, 10, 50, 50, 0));
    EXPECT_EQ(set.m_bPlacing, 0);
    EXPECT_EQ(Box(set.m_point.m_pPart).left, 10);
}

TEST_F(ToolFixture, TextEditedInPlaceIsOneUndoStepAndAClickOutsideOnlyEndsTheEditing)
{
    OpenUnitZoom();
    CLbTextParts *text = TextPart("abc").release();
    view->CurPage->AddPart(text);
    CLbParts *fig = AddFigure(-300, -100, -200, 0);
    Click(250, 50);
    ASSERT_TRUE(Page().IsSelected(text));
    DoubleClick(250, 50);
    ASSERT_EQ(Page().m_pInPlaceEditPart, text);
    auto *pane = dynamic_cast<CTextEditPane *>(text->EditWindow());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentWidget(), view);
    QTest::keyClick(pane, Qt::Key_End);
    QTest::keyClicks(pane, "xy");
    EXPECT_EQ(text->GetText(), "abcxy");
    // The press on the other part only ends the editing.
    Click(-250, -50);
    EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
    EXPECT_FALSE(Page().IsSelected(fig));
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());
    Click(-250, -50);
    EXPECT_TRUE(Page().IsSelected(fig));
    view->OnCmdMsg(57643, nullptr);
    auto *back = dynamic_cast<CLbTextParts *>(Page().GetParts().back());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetText(), "abc");

    // Edited without a change, the label takes no snapshot.
    Click(250, 50);
    DoubleClick(250, 50);
    ASSERT_NE(Page().m_pInPlaceEditPart, nullptr);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}

TEST_F(ToolFixture, SheetViewPicksWalksAndCopiesLabels)
{
    OpenUnitZoom();
    doc->SameLayout = 0;
    view->OnCmdMsg(32939, nullptr);
    ASSERT_EQ(view->SheetView, 1);
    doc->GetLabelPage(0)->AddPart(sample::Figure(0, 0, 0, 50, 50, 0));
    view->SetCurrentLabel(0);
    // Label 1 is the right one of the first row.
    CRectD r1;
    ASSERT_TRUE(doc->Sheet.GetLabelRect(r1, true, 1, nullptr));
    const CPointD centre1(r1.CenterPoint().x - doc->Sheet.width / 2, r1.CenterPoint().y - doc->Sheet.height / 2);
    CRectD r0;
    ASSERT_TRUE(doc->Sheet.GetLabelRect(r0, true, 0, nullptr));
    const CPointD centre0(r0.CenterPoint().x - doc->Sheet.width / 2, r0.CenterPoint().y - doc->Sheet.height / 2);
    view->SetCurrentLabel(0);
    messages.answers = {IDYES};
    Drag(centre0.x, centre0.y, centre1.x, centre1.y, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(doc->GetLabelPage(1)->GetParts().size(), 1u);
    EXPECT_EQ(doc->GetLabelPage(0)->GetParts().size(), 1u);
    // A click picks a label; Up from the first wraps to the last.
    Click(centre0.x, centre0.y);
    EXPECT_EQ(view->CurLabel, 0);
    Key(Qt::Key_Up);
    EXPECT_EQ(view->CurLabel, 11);
    Key(Qt::Key_Down);
    EXPECT_EQ(view->CurLabel, 0);
}

TEST_F(ToolFixture, StatusBarCountsWholeMillimetresFromTheRulersOrigin)
{
    profile.WriteProfileInt("Settings", "DisplayRulerPos", 0);
    OpenUnitZoom();
    const CRectD label = view->CurrentLabelRect();
    EXPECT_EQ(view->StatusCoordinates({label.left, label.top}).x, 0);
    EXPECT_EQ(view->StatusCoordinates({label.left, label.top}).y, 0);
    EXPECT_EQ(view->StatusCoordinates({label.left + 129, label.top + 31}).x, 12);
    QString shown;
    view->onStatusText = [&](const QString &t) { shown = t; };
    Move(label.left, label.top, {}, Qt::NoButton);
    EXPECT_EQ(shown, QString("   0 ,    0 "));
}

} // namespace

TEST_F(ToolFixture, TheCursorFollowsTheGestureAndTheHoveredHandle)
{
    OpenUnitZoom();
    CLbFigParts *fig = AddFigure(-100, -50, 100, 50);
    Click(0, 0);
    ASSERT_TRUE(Page().IsSelected(fig));
    auto is = [&](const QCursor &c) { return view->cursor() == c; };
    auto handle = [&](int index) {
        CPointD p;
        fig->GetHandlePoint(p, &view->Host, index);
        return p;
    };
    const QCursor arrow(Qt::ArrowCursor);

    // Hovering: the resize arrow of each handle, the turning cursor on the
    // rotation handle, the arrow elsewhere.
    struct Hover {
        int handle;
        QCursor cursor;
    };
    for (const Hover &h : {Hover{0, QCursor(Qt::SizeFDiagCursor)}, Hover{3, QCursor(Qt::SizeHorCursor)},
                           Hover{2, CVeskEvent::ProgramCursor(323)}}) {
        Move(handle(h.handle).x, handle(h.handle).y, {}, Qt::NoButton);
        EXPECT_TRUE(is(h.cursor)) << "handle " << h.handle;
    }
    Move(300, 200, {}, Qt::NoButton);
    EXPECT_TRUE(is(arrow));

    // Moving, copying with Ctrl, and back to the arrow at the drop.
    Press(0, 0);
    Move(20, 10);
    EXPECT_TRUE(is(CVeskEvent::ProgramCursor(334)));
    Move(30, 10, Qt::ControlModifier);
    EXPECT_TRUE(is(CVeskEvent::ProgramCursor(335)));
    Release(30, 10);
    EXPECT_TRUE(is(arrow));

    // A handle drag keeps the handle's resize arrow.
    const CPointD corner = handle(6);
    Press(corner.x, corner.y);
    Move(corner.x + 20, corner.y + 20);
    EXPECT_TRUE(is(QCursor(Qt::SizeBDiagCursor)));
    Release(corner.x + 20, corner.y + 20);

    // Drawing text shows the I-beam, other frames the drawing cross.
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rect, TextPart(Sjis("文字")).release());
    Press(-200, -150);
    Move(-150, -120);
    EXPECT_TRUE(is(QCursor(Qt::IBeamCursor)));
    Key(Qt::Key_Escape);
    auto *frame = new CLbFigParts();
    frame->SetKind(CLbFigParts::RECTANGLE);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Rect, frame);
    Press(-200, -150);
    Move(-150, -120);
    EXPECT_TRUE(is(CVeskEvent::ProgramCursor(321)));
    Key(Qt::Key_Escape);

    // Building point by point, and placing a finished part.
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, new CLbPolyParts());
    Click(-200, -150);
    Move(-150, -120, {}, Qt::NoButton);
    EXPECT_TRUE(is(CVeskEvent::ProgramCursor(321)));
    Key(Qt::Key_Escape);
    const CPointD at(-200, -100);
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, sample::Figure(CLbFigParts::ELLIPSE, 0, 0, 80, 40, 0),
                          &at, nullptr, 1);
    Move(-150, -80, {}, Qt::NoButton);
    EXPECT_TRUE(is(QCursor(Qt::SizeAllCursor)));
}
