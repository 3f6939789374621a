// The data window beside the layout window in the running program: a column
// dragged by its type mark onto the label becomes a merge frame, group
// printing keeps the label of the current record in the middle of the
// layout window, and the data window opens where it was when the program
// last closed.
#include "TestApp.h"
#include "data/DataFrame.h"
#include "data/DataView.h"
#include "codeparts/LbFrameParts.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/WindowPlacement.h"
#include "program/ProgramWiring.h"

#include <QApplication>
#include <QMdiArea>
#include <gtest/gtest.h>

#include <utility>

namespace {

struct DataWindowLink : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    CVeskView *design = nullptr;
    CDataView *data = nullptr;

    void SetUp() override
    {
        Profile::setApp(&profile);
        StartWithDataWindow();
    }
    void StartWithDataWindow()
    {
        app = MakeTestApp(tmp, profile);
        ASSERT_TRUE(app->InitInstance());
        app->dataTemplate = MakeDataWindowTemplate();
        design = ShowNewLayout(*app);
        ASSERT_NE(design, nullptr);
        for (int i = 0; i < 20; ++i) {
            auto r = Doc()->NewDataRecord(true);
            r->SetCell(0, std::to_string(i));
            Doc()->Records.push_back(r);
        }
        ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32946));
        QApplication::processEvents();
        data = nullptr;
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                data = d;
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
        Profile::setApp(nullptr);
    }
    CVeskDoc *Doc() { return design->GetDocument(); }
    // A point of the design view in the data window's coordinates.
    IntPoint OverDesign(QPoint p)
    {
        const QPoint local = data->mapFromGlobal(design->mapToGlobal(p));
        return {local.x(), local.y()};
    }
};

TEST_F(DataWindowLink, AColumnDraggedByItsTypeMarkBecomesAMergeFrameOnTheLabel)
{
    ASSERT_NE(design->CurPage, nullptr);
    ASSERT_EQ(design->SheetView, 0);
    const size_t before = design->CurPage->GetParts().size();
    const IntRect title = data->GetCellRect(-1, 2);
    const IntPoint mark{title.right - 1 - 10, title.bottom - 1 - 9};
    auto drag = [&](IntPoint to) {
        data->OnLButtonDown(mark, {});
        EXPECT_EQ(data->MouseMode(), 2);
        data->OnMouseMove(to, {});
        data->OnLButtonUp(to);
        EXPECT_EQ(data->MouseMode(), 0);
    };

    // Let go over the data window itself: nothing is placed.
    drag({mark.x - 100, mark.y + 40});
    EXPECT_EQ(data->Selection().columns, std::vector<int>{2});
    EXPECT_EQ(design->CurPage->GetParts().size(), before);

    // Let go over the label: a merge frame of column C, selected.
    drag(OverDesign(design->rect().center()));
    ASSERT_EQ(design->CurPage->GetParts().size(), before + 1);
    auto *frame = dynamic_cast<CLbFrameParts *>(design->CurPage->GetParts().back());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nColumn, 2);
    EXPECT_EQ(design->CurPage->GetSelection(), std::list<CLbParts *>{frame});

    // The whole sheet takes no column.
    design->SheetView = 1;
    drag(OverDesign(design->rect().center()));
    EXPECT_EQ(design->CurPage->GetParts().size(), before + 1);
}

TEST_F(DataWindowLink, GroupPrintingCentresTheLayoutOnTheCurrentRecordsLabel)
{
    design->SetFixedZoom(7); // 400 %: the label is larger than the window
    auto scrolledAway = [&] {
        design->ScrollToPosition({0, 0});
        return design->GetScrollPosition() == IntPoint{0, 0};
    };
    auto centred = [&] {
        const IntPoint now = design->GetScrollPosition();
        design->UpdateScrollForZoom();
        return now != IntPoint{0, 0} && design->GetScrollPosition() == now;
    };
    const IntRect cell = data->GetCellRect(3, 1);
    const IntPoint click{cell.left + 5, cell.top + 5};

    Doc()->MergeOrder = 0; // order printing: the layout stays where it was
    ASSERT_TRUE(scrolledAway());
    data->OnLButtonDown(click, {});
    data->OnLButtonUp(click);
    EXPECT_EQ(design->GetScrollPosition(), (IntPoint{0, 0}));

    Doc()->MergeOrder = 1; // group printing: a click and a key move recentre
    ASSERT_TRUE(scrolledAway());
    data->OnLButtonDown(click, {});
    data->OnLButtonUp(click);
    EXPECT_TRUE(centred());
    ASSERT_TRUE(scrolledAway());
    data->OnKeyDown(Qt::Key_Down, {});
    EXPECT_EQ(data->CurrentRow(), 4);
    EXPECT_TRUE(centred());
}

TEST_F(DataWindowLink, TheDataWindowOpensWhereItWasWhenTheProgramClosed)
{
    auto *frame = data->GetParentFrame();
    ui::WindowPlacement wp;
    wp.normalPosition = IntRect{200, 40, 800, 500}; // wholly inside the area
    ui::SetWindowPlacement(frame, wp);
    QApplication::processEvents();
    const ui::WindowPlacement layout = ui::GetWindowPlacement(design->GetParentFrame());
    // Minimised at closing: stored as shown normally, at its last place.
    frame->showMinimized();
    QApplication::processEvents();
    app->MainFrame()->close();
    const auto saved = ui::WindowPlacement::FromProfileText(profile.GetProfileString("Settings", "WndDataPosition"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->normalPosition, wp.normalPosition);
    EXPECT_EQ(saved->showCmd, ui::SW_SHOWNORMAL);
    const auto child = ui::WindowPlacement::FromProfileText(profile.GetProfileString("Settings", "WndChildPosition"));
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ(child->normalPosition, layout.normalPosition);

    app->CloseAllDocuments(true);
    app.reset();
    StartWithDataWindow();
    EXPECT_EQ(ui::GetWindowPlacement(data->GetParentFrame()).normalPosition, wp.normalPosition);
    EXPECT_EQ(ui::GetWindowPlacement(design->GetParentFrame()).normalPosition, layout.normalPosition);
}

TEST_F(DataWindowLink, AMaximisedLayoutWindowKeepsThePlaceItReturnsTo)
{
    auto *layout = design->GetParentFrame();
    ui::WindowPlacement wp;
    wp.normalPosition = IntRect{20, 30, 600, 500};
    ui::SetWindowPlacement(layout, wp);
    QApplication::processEvents();
    const IntRect normal = ui::GetWindowPlacement(layout).normalPosition;
    layout->showMaximized();
    QApplication::processEvents();
    app->MainFrame()->close();
    const auto child = ui::WindowPlacement::FromProfileText(profile.GetProfileString("Settings", "WndChildPosition"));
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ(child->showCmd, ui::SW_SHOWMAXIMIZED);
    EXPECT_EQ(child->normalPosition, normal);

    // A layout window stored without a rectangle has no placement: the next
    // data window sits beside it instead of over it.
    profile.WriteProfileString("Settings", "WndChildPosition", "0,1,0,0,0,0,0,0,0,0");
    profile.WriteProfileString("Settings", "WndDataPosition", "0,1,0,0,0,0,300,40,900,500");
    app->CloseAllDocuments(true);
    app.reset();
    StartWithDataWindow();
    const QRect a = design->GetParentFrame()->geometry(), b = data->GetParentFrame()->geometry();
    EXPECT_FALSE(a.isEmpty());
    EXPECT_FALSE(a.intersects(b)) << a.x() << "," << a.width() << " " << b.x() << "," << b.width();
}

TEST_F(DataWindowLink, WindowsSavedOutsideTheAreaComeBackWhollyIntoIt)
{
    const QRect area = app->MainFrame()->MdiClient()->viewport()->rect();
    ASSERT_GT(area.width(), 700);
    ASSERT_GT(area.height(), 500);
    const int w = area.width(), h = area.height();
    auto place = [](int left, int top, int right, int bottom) {
        return QStringLiteral("0,1,-1,-1,-1,-1,%1,%2,%3,%4").arg(left).arg(top).arg(right).arg(bottom).toStdString();
    };
    // Saved while the main window was larger, or on a screen that is gone:
    // wholly out of the area, with only a corner in it, or larger than the
    // area is now (it then fills the area, its title bar and borders in it).
    const struct {
        const char *what;
        std::string layout, data;
        bool larger;
    } cases[] = {
        {"wholly outside", place(2400, 1800, 2900, 2200), place(-3000, 200, -2400, 600), false},
        {"a corner inside", place(w - 60, h - 40, w + 440, h + 360), place(-560, -360, 40, 40), false},
        {"larger than the area", place(-100, -50, w + 300, h + 200), place(40, 30, 40 + 2 * w, 30 + 2 * h), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        profile.WriteProfileString("Settings", "WndChildPosition", c.layout);
        profile.WriteProfileString("Settings", "WndDataPosition", c.data);
        app->CloseAllDocuments(true);
        app.reset();
        StartWithDataWindow();
        ASSERT_EQ(app->MainFrame()->MdiClient()->viewport()->rect(), area);
        const std::pair<ui::ChildFrame *, QSize> windows[] = {{design->GetParentFrame(), QSize(500, 400)},
                                                              {data->GetParentFrame(), QSize(600, 400)}};
        for (const auto &[frame, size] : windows) {
            const QRect r = frame->geometry();
            EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_EQ(r.size(), c.larger ? area.size() : size);
        }
    }
}

} // namespace
