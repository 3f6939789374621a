// The whole sheet beside the data window, as the user works with them: the
// label picked on the sheet brings its record into view in the data window,
// one label at a time looks current, the text buttons rest while the sheet
// is shown, and a layout that holds records opens with its data window.
#include "Scenario.h"

#include "../support/SampleLayout.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "data/DataView.h"
#include "platform/ui/CommandIds.h"

#include <QMdiArea>
#include <QTest>

#include <string>

namespace {

struct SheetViewRecords : Scenario {

    // The settings the program reads are the test's own.
    void SetUp() override { Profile::setApp(&profile); }
    void TearDown() override
    {
        Scenario::TearDown();
        Profile::setApp(nullptr);
    }

    CDataView *DataView()
    {
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                return d;
        return nullptr;
    }
    // The centre of label n of the front in the sheet's units.
    CPointD LabelCentre(int n)
    {
        CRectD r;
        EXPECT_TRUE(Doc()->Sheet.GetLabelRect(r, true, n, nullptr));
        return {r.CenterPoint().x - Doc()->Sheet.width / 2, r.CenterPoint().y - Doc()->Sheet.height / 2};
    }
    // The twelve-label sheet with a page a label, 20 records with their
    // number in column A, the data window open beside the layout, the
    // whole sheet shown.
    void SheetWithRecords()
    {
        sample::MakeTwelveLabels(*Doc(), 1);
        View()->OnPaperChanged();
        for (int i = 0; i < 20; ++i) {
            auto r = Doc()->NewDataRecord(true);
            r->SetCell(0, std::to_string(i));
            Doc()->Records.push_back(r);
        }
        Menu(kOpenDataWindow);
        ASSERT_NE(DataView(), nullptr);
        Frame().MdiClient()->setActiveSubWindow(View()->GetParentFrame());
        QApplication::processEvents();
        Button(Frame().m_wndBasicBar, kSheetView);
        ASSERT_EQ(View()->SheetView, 1);
    }
};

// A click on a label, Up and Down, and the double click bring the label's
// record into the data window.
TEST_F(SheetViewRecords, TheDataWindowFollowsTheLabelPickedOnTheSheet)
{
    ASSERT_TRUE(Start());
    SheetWithRecords();
    CDataView *data = DataView();
    {
        STEP("a click on the fourth label");
        const CPointD c = LabelCentre(3);
        Click(c.x, c.y);
        ASSERT_EQ(View()->CurLabel, 3);
        EXPECT_EQ(data->CurrentRow(), 3);
    }
    {
        STEP("Down, then Up twice");
        View()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(View()->CurLabel, 4);
        EXPECT_EQ(data->CurrentRow(), 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(View()->CurLabel, 2);
        EXPECT_EQ(data->CurrentRow(), 2);
    }
    {
        STEP("a double click on the seventh label opens it");
        const CPointD c = LabelCentre(6);
        DoubleClick(c.x, c.y);
        EXPECT_EQ(View()->SheetView, 0);
        EXPECT_EQ(View()->CurLabel, 6);
        EXPECT_EQ(data->CurrentRow(), 6);
    }
}

// After a click on another label the sheet shows what a whole new paint
// shows: the label left has lost its thick frame.
TEST_F(SheetViewRecords, OneLabelAtATimeLooksCurrent)
{
    ASSERT_TRUE(Start());
    SheetWithRecords();
    auto screen = [&] {
        View()->UpdateWindow();
        return View()->Mirror().Image().copy();
    };
    for (int label : {5, 0, 11}) {
        SCOPED_TRACE(label);
        const CPointD c = LabelCentre(label);
        Click(c.x, c.y);
        ASSERT_EQ(View()->CurLabel, label);
        const QImage shown = screen();
        View()->InvalidateRect(nullptr, true);
        EXPECT_TRUE(shown == screen());
    }
}

// 縦書き文字 and 横書き文字 write a text on a label: they rest while the
// whole sheet is shown.
TEST_F(SheetViewRecords, TheTextButtonsRestOnTheWholeSheet)
{
    ASSERT_TRUE(Start());
    sample::MakeTwelveLabels(*Doc(), 0);
    View()->OnPaperChanged();
    auto enabled = [&](unsigned id) {
        app->OnIdle(0);
        return Frame().m_wndEditBar.Button(id)->isEnabled();
    };
    EXPECT_TRUE(enabled(kVerticalText));
    EXPECT_TRUE(enabled(kHorizontalText));
    Button(Frame().m_wndBasicBar, kSheetView);
    EXPECT_FALSE(enabled(kVerticalText));
    EXPECT_FALSE(enabled(kHorizontalText));
    Button(Frame().m_wndBasicBar, kSheetView);
    EXPECT_TRUE(enabled(kHorizontalText));
    {
        STEP("in label view the button of the text being drawn shows checked");
        Button(Frame().m_wndEditBar, kHorizontalText);
        app->OnIdle(0);
        EXPECT_TRUE(Frame().m_wndEditBar.IsButtonChecked(kHorizontalText));
        EXPECT_FALSE(Frame().m_wndEditBar.IsButtonChecked(kVerticalText));
    }
}

// A layout saved with records opens again with its data window beside it,
// the layout in front; with "ﾚｲｱｳﾄとﾃﾞｰﾀ" chosen, so does a new layout.
TEST_F(SheetViewRecords, ALayoutWithRecordsOpensWithItsDataWindow)
{
    ASSERT_TRUE(Start());
    const QString file = tmp.filePath("docs/records.vpf");
    {
        STEP("records typed into the data window, the layout saved and closed");
        Menu(kOpenDataWindow);
        CDataView *data = DataView();
        ASSERT_NE(data, nullptr);
        const IntRect cell = data->GetCellRect(0, 0);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
        Type(QStringLiteral("Sato"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(Doc()->Records.size(), 1u);
        Frame().MdiClient()->setActiveSubWindow(View()->GetParentFrame());
        fileAnswers = {file};
        Menu(ui::ID_FILE_SAVE_AS);
        ASSERT_FALSE(Doc()->IsModified());
        Menu(ui::ID_FILE_CLOSE);
        ASSERT_EQ(Doc(), nullptr);
    }
    {
        STEP("opened again");
        fileAnswers = {file};
        Menu(ui::ID_FILE_OPEN);
        ASSERT_NE(View(), nullptr);
        CDataView *data = DataView();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->GetParentFrame()->isVisible());
        EXPECT_EQ(Frame().MdiClient()->activeSubWindow(), View()->GetParentFrame());
    }
    {
        STEP("a new layout with both windows asked for");
        profile.WriteProfileInt("Config", "OpenType", 0);
        ASSERT_NE(ShowNewLayout(*app), nullptr);
        EXPECT_NE(DataView(), nullptr);
        EXPECT_EQ(Frame().MdiClient()->activeSubWindow(), View()->GetParentFrame());
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

} // namespace
