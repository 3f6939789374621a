// One act of the user is one undo step: a size typed into the font bar and
// confirmed with Enter, a sector drawn with its frame and angle and a click
// on a handle that drags nothing. An empty step would push a real one out of
// the short history.
#include "../support/SampleLayout.h"
#include "../textparts/TextPartTestSupport.h"
#include "TestApp.h"
#include "app/MainFrame.h"
#include "parts/LbPage.h"
#include "textparts/LbTextParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kStepUndo = 57643, kSectorTool = 32888;

struct UndoSteps : DesignWindowFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
    }
    size_t Steps() const { return view->Host.UndoCount(); }
};

TEST_F(UndoSteps, ASizeTypedIntoTheFontBarWithEnterIsOneStep)
{
    CLbTextParts *text = TextPart(Sjis("abc")).release();
    Page().AddPart(text);
    Page().Select(text, 0);
    Idle();
    const int before = text->FirstCharStyle().Size();
    ASSERT_NE(before, 200);

    // A click into the size box; the keys go where the focus is. 20 is one
    // of the box's sizes.
    QComboBox *box = Frame().m_wndFontBar.m_size;
    QWidget *under = box->childAt(box->rect().center());
    QTest::mouseClick(under ? under : box, Qt::LeftButton);
    Idle();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == box || box->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, QStringLiteral("20"));
    QTest::keyClick(focus, Qt::Key_Return);
    Idle();
    EXPECT_EQ(text->FirstCharStyle().Size(), 200);
    EXPECT_NE(QApplication::focusWidget(), focus) << "the keys go back to the label";
    EXPECT_EQ(Steps(), 1u);

    ASSERT_TRUE(Frame().ExecuteCommand(kStepUndo));
    Idle();
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(static_cast<CLbTextParts *>(Page().GetParts().front())->FirstCharStyle().Size(), before);
}

TEST_F(UndoSteps, ASectorAndAClickOnItsHandleAreOneStep)
{
    auto *button = Frame().findChild<QAbstractButton *>(QStringLiteral("id%1").arg(kSectorTool));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    Idle();
    // The frame's drag, then the press and release of the angle.
    const QPoint from = OnSheet(-200, -200), to = OnSheet(200, 200), edge = OnSheet(200, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    QTest::mouseMove(view, edge);
    QTest::mouseClick(view, Qt::LeftButton, {}, edge);
    Idle();
    ASSERT_EQ(Page().GetParts().size(), 1u);
    CLbParts *sector = Page().GetParts().front();
    ASSERT_TRUE(Page().IsSelected(sector));
    EXPECT_EQ(Steps(), 1u);

    // A second click where the angle was, on the selected sector's handle
    // at its right edge, as for a second angle: nothing changes.
    QTest::mouseClick(view, Qt::LeftButton, {}, edge);
    Idle();
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(Page().GetParts().front(), sector);

    ASSERT_TRUE(Frame().ExecuteCommand(kStepUndo));
    Idle();
    EXPECT_TRUE(Page().GetParts().empty()) << "one undo takes the sector away";
}

} // namespace
