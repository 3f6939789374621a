// The design view's side switch, merge column types, delete all, the hand
// tool and the snug text frame, run through the view's commands.
#include "ViewFixture.h"

#include "codeparts/LbFrameParts.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "platform/ui/CmdTarget.h"
#include "view/LbToolSet.h"

#include <QMouseEvent>
#include <QTest>

namespace {

// State and Run use the same entry: with a CmdUI the view fills in how the command would look,
// with null it carries the command out. Run does not ask State first, so a command that must be
// refused has to be refused inside OnCmdMsg.
struct ViewModesTest : ViewFixture {
    ui::CmdUI State(unsigned id)
    {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state;
    }
    void Run(unsigned id) { view->OnCmdMsg(id, nullptr); }
};

constexpr unsigned kBackSide = 32993, kCode128 = 32774, kText = 32782, kHandTool = 33023, kDeleteAll = 33041,
                   kSnugFrame = 33046, kUndo = 57643;

} // namespace

TEST_F(ViewModesTest, BackSideFollowsTheLabelAndStartsWithoutHistory)
{
    Open(2);
    view->SetCurrentLabel(3);
    view->CurPage->Select(view->CurPage->GetParts().front(), 0);
    Run(32785); // 削除
    // An undo copy has to exist here, or the empty history after the switch would prove nothing.
    ASSERT_TRUE(view->Host.CanUndo());

    doc->BackSideEnabled = 0;
    ui::CmdUI off = State(kBackSide);
    EXPECT_FALSE(off.m_enabled);
    // The text names the side the command leads to: the front offers the back, and the back offers
    // the front.
    EXPECT_EQ(off.m_text, QStringLiteral("裏面表示(&U)"));

    doc->BackSideEnabled = 1;
    Run(kBackSide);
    // 0 is the back side here, not the front; the label index 3 stays the same across the switch.
    EXPECT_EQ(doc->ActiveSide, 0);
    EXPECT_EQ(view->CurPage, doc->BackPages[3].get());
    EXPECT_FALSE(view->Host.CanUndo());
    ui::CmdUI back = State(kBackSide);
    EXPECT_TRUE(back.m_enabled);
    EXPECT_EQ(back.m_check, 1);
    EXPECT_EQ(back.m_text, QStringLiteral("表面表示(&U)"));
    Run(kBackSide);
    EXPECT_EQ(view->CurPage, doc->FrontPages[3].get());
}

TEST_F(ViewModesTest, ColumnTypeOfAMergeFrame)
{
    Open();
    auto *frame = new CLbFrameParts;
    frame->m_nColumn = 2;
    view->CurPage->AddPart(frame);
    view->CurPage->Select(frame, 0);
    doc->SetModifiedFlag(false);

    Run(kCode128);
    // The type belongs to the document's column, found through the frame's m_nColumn of 2, not to
    // the frame.
    EXPECT_EQ(doc->ColumnTypes[2], 5u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(State(kCode128).m_check, 1);
    EXPECT_EQ(State(kText).m_check, 0);
    doc->SetModifiedFlag(false);
    Run(kCode128);
    EXPECT_FALSE(doc->IsModified()) << "the same type again changes nothing";

    // While Extracting is set the command is both disabled and without effect, so the type stays
    // 5.
    doc->Extracting = 1;
    EXPECT_FALSE(State(kText).m_enabled);
    Run(kText);
    EXPECT_EQ(doc->ColumnTypes[2], 5u);
}

TEST_F(ViewModesTest, DeleteAllKeepsLockedPartsAndUndoesInOneStep)
{
    Open(6);
    CLbPage *page = view->CurPage;
    // The third of six, so the deletion has to pass over it with unlocked parts on either side.
    CLbParts *locked = *std::next(page->GetParts().begin(), 2);
    locked->SetLocked(1);
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(State(kDeleteAll).m_enabled);
    Run(kDeleteAll);
    ASSERT_EQ(page->GetParts().size(), 1u);
    EXPECT_EQ(page->GetParts().front(), locked);
    EXPECT_TRUE(doc->IsModified());
    Run(kUndo);
    // The page is looked up again, so the check does not rest on the old page object living
    // through the undo.
    EXPECT_EQ(view->CurPage->GetParts().size(), 6u);

    // In sheet view the label goes whole, background too, after a question;
    // one undo brings it back.
    auto *bg = new CLbBackGround;
    // The label is 864 x 423 units with its origin at the centre, hence half of each on either
    // side.
    bg->SetRect(CRectD(-432, -211.5, 432, 211.5));
    view->CurPage->SetBackground(bg);
    view->ToggleSheetView();
    doc->SetModifiedFlag(false);
    messages.answers = {IDNO};
    view->DeleteAllParts();
    EXPECT_EQ(view->CurPage->GetParts().size(), 6u);
    messages.answers = {IDYES};
    view->DeleteAllParts();
    EXPECT_TRUE(view->CurPage->GetParts().empty());
    EXPECT_EQ(view->CurPage->GetBackground(), nullptr);
    EXPECT_TRUE(doc->IsModified());
    Run(kUndo);
    EXPECT_EQ(doc->FrontPages[0]->GetParts().size(), 6u);
    EXPECT_NE(doc->FrontPages[0]->GetBackground(), nullptr);
}

TEST_F(ViewModesTest, ARightDoubleClickShowsNoMenu)
{
    Open(1);
    int menus = 0;
    // Counts the menus instead of opening them.
    view->showContextMenu = [&](const ui::MenuItem &, QPoint) { ++menus; };
    view->OnContextMenu(QPoint(10, 10));
    EXPECT_EQ(menus, 1);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // No real mouse is behind this event, so the menu request that would follow it is made by
    // hand.
    QApplication::sendEvent(view, &twice);
    view->OnContextMenu(QPoint(10, 10));
    EXPECT_EQ(menus, 1);
    view->OnContextMenu(QPoint(10, 10));
    EXPECT_EQ(menus, 2) << "only the one after the double click";
}

TEST_F(ViewModesTest, HandToolAndSnugFrameGiveBackWhatTheyChanged)
{
    Open();
    Run(kHandTool);
    EXPECT_EQ(State(kHandTool).m_check, 1);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Scroll);
    // The tool is changed directly, not by a command, so the check mark has to follow the tool in
    // use.
    view->ToolSet.SetTool(view->CurPage, CLbToolSet::Select);
    EXPECT_EQ(State(kHandTool).m_check, 0) << "another tool unchecks the hand";

    // Continuous creation off: the snug frame turns it on while it is
    // drawn and gives the off back when the user leaves the tool with Esc.
    view->ContinuousCreate = 0;
    Run(kSnugFrame);
    EXPECT_EQ(view->ContinuousCreate, 1);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rect);
    EXPECT_EQ(doc->DefaultAttributes.textDirection, 1);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->ContinuousCreate, 0);
}
