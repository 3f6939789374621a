// The object list bar beside a layout window: it lists the current label's
// parts front-most first, keeps its selection and the view's in step both
// ways without calling itself back, hides parts by their check boxes,
// follows the stacking commands, and turns a drop into one undo step.
#include "../support/SampleLayout.h"
#include "app/MainFrame.h"
#include "app/PartsDlgBar.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include "TestApp.h"

#include <gtest/gtest.h>

namespace {

struct ObjectList : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    CVeskView *view = nullptr;
    CPartsDlgBar *bar = nullptr;
    CLbParts *a = nullptr, *b = nullptr, *c = nullptr;

    void SetUp() override
    {
        Profile::setApp(&profile);
        app = MakeTestApp(tmp, profile);
        ASSERT_TRUE(app->InitInstance());
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        bar = app->MainFrame()->m_partsList;
        ASSERT_NE(bar, nullptr);
        a = sample::Figure(0, -300, -100, -200, -50, RGB(255, 0, 0));
        b = sample::Line(-50, 0, 50, 60);
        c = sample::Figure(3, 150, 50, 300, 150, RGB(0, 0, 255));
        for (CLbParts *p : {c, b, a})
            view->CurPage->AddPart(p);
        app->MainFrame()->OnIdleUpdateCmdUI();
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
        Profile::setApp(nullptr);
    }
    QListWidget &List() { return *bar->List(); }
    std::vector<CLbParts *> Order() const { return {view->CurPage->GetParts().begin(), view->CurPage->GetParts().end()}; }
    std::vector<QString> Names()
    {
        std::vector<QString> out;
        for (int i = 0; i < List().count(); ++i)
            out.push_back(List().item(i)->text());
        return out;
    }
};

TEST_F(ObjectList, ListsTheLabelsPartsFrontMostFirst)
{
    EXPECT_EQ(bar->Parts(), (std::vector<CLbParts *>{a, b, c}));
    EXPECT_EQ(Names(), (std::vector<QString>{QStringLiteral("四角形"), QStringLiteral("直線"), QStringLiteral("円形")}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(List().item(i)->checkState(), Qt::Checked);
}

TEST_F(ObjectList, SelectionGoesBothWaysWithoutCallingItselfBack)
{
    // A click in the list selects in the view, once.
    List().item(1)->setSelected(true);
    EXPECT_TRUE(view->CurPage->IsSelected(b));
    EXPECT_EQ(bar->ViewActions(), 1);
    // A selection made in the view shows in the list, and the list does
    // not act on the view for it.
    view->CurPage->Select(c, 0);
    view->GetDocument()->UpdateAllViews(nullptr, 3, nullptr);
    EXPECT_TRUE(List().item(2)->isSelected());
    EXPECT_TRUE(List().item(1)->isSelected());
    view->CurPage->Deselect(b);
    view->GetDocument()->UpdateAllViews(nullptr, 3, nullptr);
    EXPECT_FALSE(List().item(1)->isSelected());
    EXPECT_EQ(bar->ViewActions(), 1);
    EXPECT_EQ(view->CurPage->GetSelection(), (std::list<CLbParts *>{c}));
}

TEST_F(ObjectList, ACheckBoxHidesItsPartWhichThenCannotBeSelected)
{
    List().item(0)->setSelected(true);
    ASSERT_TRUE(view->CurPage->IsSelected(a));
    List().item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(view->CurPage->IsSelected(a));
    EXPECT_FALSE(List().item(0)->isSelected());
    List().item(0)->setSelected(true);
    EXPECT_FALSE(List().item(0)->isSelected());
    EXPECT_TRUE(view->CurPage->GetSelection().empty());
    List().item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(a->IsVisible());
}

TEST_F(ObjectList, ADropIsOneUndoStepAndUndoListsTheOldOrderAgain)
{
    const size_t steps = view->Host.UndoCount();
    const QRect last = List().visualItemRect(List().item(2));
    // The top item dropped below the last one goes to the back.
    bar->DropItem(0, last.bottom() + 5, 2);
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{b, c, a}));
    EXPECT_EQ(bar->Parts(), Order());
    EXPECT_EQ(view->Host.UndoCount(), steps + 1);
    EXPECT_EQ(view->CurPage->GetSelection(), (std::list<CLbParts *>{a}));
    EXPECT_TRUE(List().item(2)->isSelected());

    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(57643));
    const std::vector<CLbParts *> restored = Order();
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_EQ(bar->Parts(), restored);
    EXPECT_EQ(Names()[0], QStringLiteral("四角形"));
    EXPECT_EQ(Names()[2], QStringLiteral("円形"));
}

TEST_F(ObjectList, DraggingAnItemWithTheMouseMovesItsPart)
{
    QWidget *port = List().viewport();
    auto send = [port](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, port->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(port, &e);
    };
    const QRect first = List().visualItemRect(List().item(0));
    const QRect last = List().visualItemRect(List().item(2));
    const QPoint grab = first.center();
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(0, 8), Qt::NoButton, Qt::LeftButton);
    // A right click cancels the drag: nothing moves.
    send(QEvent::MouseButtonPress, grab + QPoint(0, 8), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::MouseButtonRelease, last.bottomLeft() + QPoint(4, 4), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{a, b, c}));

    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(0, 8), Qt::NoButton, Qt::LeftButton);
    const QPoint drop(grab.x(), last.bottom() + 4);
    send(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{b, c, a}));
    EXPECT_EQ(bar->Parts(), Order());

    // With two items selected a drag does not start.
    List().item(0)->setSelected(true);
    List().item(1)->setSelected(true);
    const QPoint second = List().visualItemRect(List().item(1)).center();
    send(QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Order(), (std::vector<CLbParts *>{b, c, a}));
}

TEST_F(ObjectList, DropSlotsFollowTheMiddleOfTheDraggedItem)
{
    // Four items 20 pixels high; the item is grabbed 10 pixels down.
    const std::vector<int> tops = {0, 20, 40, 60, 80};
    struct Case {
        int source, y, expected;
    } cases[] = {
        {0, 25, -1}, // the top item over the upper half of the second: no move
        {0, 35, 1},  // over its lower half: below the second
        {0, 95, 3},  // below the last: to the back
        {3, 95, -1}, // the last already at the back
        {3, 5, 0},   // to the top
        {2, 15, 1},
        {2, 55, -1}, // its own place
    };
    for (const Case &k : cases)
        EXPECT_EQ(CPartsDlgBar::DropSlot(tops, k.source, k.y, 20, 10), k.expected) << k.source << " " << k.y;
}

TEST_F(ObjectList, StackingAndGroupingCommandsShowInTheList)
{
    view->CurPage->Select(c, 0);
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32841));
    EXPECT_EQ(bar->Parts(), (std::vector<CLbParts *>{c, a, b}));
    EXPECT_TRUE(List().item(0)->isSelected());
    view->CurPage->Select(b, 0);
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32833));
    ASSERT_EQ(bar->Parts().size(), 2u);
    EXPECT_EQ(bar->Parts(), Order());
    EXPECT_EQ(Names()[0], QStringLiteral("ｸﾞﾙｰﾌﾟ"));
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32846));
    EXPECT_EQ(bar->Parts(), Order());
    EXPECT_EQ(bar->Parts().size(), 3u);
}

} // namespace
