// Commands given with the keyboard while the mouse button still holds a
// part of the label in a gesture: the gesture ends first, the command works
// on the label as it stands, and the release applies nothing.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "parts/LbFigParts.h"
#include "parts/LbPage.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the real design window with simulated mouse and key events to check what happens when a
// command or a window close arrives in the middle of a drag. The fixture puts one selected
// rectangle on the page, and each test presses on it, moves twice, confirms that a gesture is
// under way and then interrupts it. The button is released only after the interruption, so a
// gesture that survived would show up as changed bounds, a returned part or an extra undo step.
constexpr unsigned kHeldUndo = 57643;

// Reduces the four corners of the part's bounding polygon to one upright rectangle, so positions
// before and after can be compared edge by edge.
CRectD HeldBoundsOf(CLbParts *part)
{
    CPointD c[4];
    part->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    return box;
}

struct HeldGesture : DesignWindowFixture {
    CLbParts *rect = nullptr;
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
        rect = sample::Figure(CLbFigParts::RECTANGLE, -100, -50, 100, 50, RGB(200, 220, 255));
        Page().AddPart(rect);
        Page().Select(rect, 0);
        Doc()->UpdateAllViews(nullptr, 3, nullptr);
        Idle();
    }
};

TEST_F(HeldGesture, DeleteOrCutWithTheButtonDownEndsTheDragAndOneUndoBringsThePartBack)
{
    struct Case {
        const char *name;
        CPointD press; // a handle, or inside the part
        int key;
        Qt::KeyboardModifiers mods;
    };
    // The rectangle spans -100 to 100 across and -50 to 50 down, so {100, 50} and {100, -50} are
    // corners and {0, 0} is its centre.
    const Case cases[] = {
        {"handle, Delete", {100, 50}, Qt::Key_Delete, Qt::NoModifier},
        {"handle, Ctrl+X", {100, 50}, Qt::Key_X, Qt::ControlModifier},
        {"move, Delete", {0, 0}, Qt::Key_Delete, Qt::NoModifier},
        {"move, Ctrl+X", {0, 0}, Qt::Key_X, Qt::ControlModifier},
        {"turn by the rotation handle, Delete", {100, -50}, Qt::Key_Delete, Qt::NoModifier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Page().GetParts().size(), 1u);
        // Fetched from the page in every round, because the part was deleted and restored by undo
        // in the round before; the fixture's rect is not relied on here.
        CLbParts *part = Page().GetParts().front();
        const CRectD before = HeldBoundsOf(part);
        Page().Select(part, 0);
        Idle();

        const QPoint from = OnSheet(c.press.x, c.press.y);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(20, 15));
        QTest::mouseMove(view, from + QPoint(40, 30));
        ASSERT_TRUE(view->ToolSet.GestureUnderWay());
        Key(c.key, c.mods);
        EXPECT_FALSE(view->ToolSet.GestureUnderWay());
        EXPECT_TRUE(Page().GetParts().empty());
        QTest::mouseMove(view, from + QPoint(60, 45), 0);
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(60, 45));
        Idle();

        EXPECT_TRUE(Page().GetParts().empty());
        // The command is the one step to undo: the part comes back as it
        // was before the drag.
        Frame().ExecuteCommand(kHeldUndo);
        Idle();
        ASSERT_EQ(Page().GetParts().size(), 1u);
        const CRectD after = HeldBoundsOf(Page().GetParts().front());
        EXPECT_DOUBLE_EQ(after.left, before.left);
        EXPECT_DOUBLE_EQ(after.top, before.top);
        EXPECT_DOUBLE_EQ(after.right, before.right);
        EXPECT_DOUBLE_EQ(after.bottom, before.bottom);
    }
}

TEST_F(HeldGesture, ClosingTheWindowDuringADragEndsItAndCancelKeepsThePartAsItWas)
{
    const CRectD before = HeldBoundsOf(rect);
    Doc()->SetModifiedFlag(true);
    const QPoint from = OnSheet(100, 50);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(20, 15));
    QTest::mouseMove(view, from + QPoint(40, 30));
    ASSERT_TRUE(view->ToolSet.GestureUnderWay());
    // Queued before close(), which asks its question before it returns; the modified flag set
    // above gives it a reason to ask.
    messages.answers = {IDCANCEL}; // to the question whether to save
    EXPECT_FALSE(Frame().close());
    EXPECT_FALSE(messages.shown.empty());
    EXPECT_FALSE(view->ToolSet.GestureUnderWay());
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(40, 30));
    Idle();
    const CRectD after = HeldBoundsOf(rect);
    // The drag held the corner at (100, 50), so an applied resize would show in these two edges.
    EXPECT_DOUBLE_EQ(after.right, before.right);
    EXPECT_DOUBLE_EQ(after.bottom, before.bottom);
    EXPECT_FALSE(view->Host.CanUndo());
}

} // namespace
