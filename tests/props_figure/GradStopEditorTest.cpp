// The colour-stop editor: adding and dragging stops, the drop onto another
// stop undone, the six-stop limit, space evenly, the colour of a new stop,
// deleting, and what the host hears.
#include "props_figure/GradColorDlg.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteDialog.h"
#include "platform/Messages.h"
#include "props_figure/GradButton.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a CGradColorDlg through mouse calls and reads back the gradient it produces. Open hooks
// the change notice, loads a gradient and creates the editor; At turns a stop position into a
// pixel on the bar, and Result fetches the edited stops. Inner stops are counted without the two
// ends, so a gradient of eight stops has six of them. The notices counter shows which actions
// reach the host and which stay silent. The last test grabs the picture of a CGradButton instead.
GRADPARAM Stops(std::initializer_list<std::pair<int, COLORREF>> stops)
{
    GRADPARAM g;
    g.nColorCount = int(stops.size());
    int i = 0;
    for (auto [p, c] : stops) {
        g.nPositions[i] = p;
        g.crColors[i++] = c;
    }
    return g;
}

class StopEditorTest : public ::testing::Test
{
protected:
    QWidget host;
    PaletteColors palette;
    // Declared after host and palette because it takes their addresses and has to be destroyed
    // before them.
    CGradColorDlg editor{&host, &palette};
    int notices = 0;

    void Open(const GRADPARAM &g)
    {
        host.resize(300, 100);
        // isVisible is true only under a shown parent, so without this the visibility checks would
        // prove nothing.
        host.show();
        // Set before the gradient is loaded, so a notice sent by loading would be counted; the
        // tests expect none.
        editor.onChanged = [this] { ++notices; };
        editor.SetGradient(g);
        editor.CreateAt(nullptr);
    }
    QPoint At(int position) const { return {editor.XOfPosition(position), editor.Bar().center().y()}; }
    void Drag(int from, int to)
    {
        editor.MousePress(At(from));
        editor.MouseMove(At(to));
        editor.MouseRelease(At(to));
    }
    GRADPARAM Result() const
    {
        GRADPARAM g;
        editor.GetGradient(g);
        return g;
    }
};

} // namespace

TEST_F(StopEditorTest, AClickAddsAStopInTheColourTheGradientHasThere)
{
    Open(Stops({{0, RGB(0, 0, 0)}, {100, RGB(200, 100, 50)}}));
    ASSERT_TRUE(editor.isVisible());
    editor.MousePress(At(25));
    EXPECT_TRUE(editor.Dragging());
    editor.MouseRelease(At(25));
    EXPECT_EQ(notices, 1);
    const GRADPARAM g = Result();
    ASSERT_EQ(g.nColorCount, 3);
    EXPECT_EQ(g.nPositions[1], 25);
    // A quarter of the way from black to (200, 100, 50) is 50, 25 and 12.5; the fraction is cut
    // off.
    EXPECT_EQ(g.crColors[1], RGB(50, 25, 12));
    EXPECT_EQ(g.nPositions[2], 100);
    EXPECT_EQ(g.crColors[2], RGB(200, 100, 50));
    EXPECT_EQ(editor.ColourButton()->m_color, RGB(50, 25, 12));
    // Between two inner stops, the nearest ones on either side count.
    EXPECT_EQ(editor.ColourAt(0), RGB(0, 0, 0));
    EXPECT_EQ(editor.ColourAt(100), RGB(200, 100, 50));
    // A third of the way from the new stop at 25 to the end at 100: 50 + 150 / 3 = 100, 25 + 75 /
    // 3 = 50, and 12 + 38 / 3 = 24.67, cut to 24.
    EXPECT_EQ(editor.ColourAt(50), RGB(100, 50, 24));
}

TEST_F(StopEditorTest, ADropOntoAnotherStopIsUndoneWithoutTellingTheHost)
{
    Open(Stops({{0, 0}, {30, RGB(1, 1, 1)}, {60, RGB(2, 2, 2)}, {100, 0xFFFFFF}}));
    Drag(60, 30); // a moved stop goes back
    EXPECT_EQ(editor.InnerPosition(1), 60);
    EXPECT_EQ(editor.InnerColour(1), RGB(2, 2, 2));
    // A new stop dragged onto an old one goes away.
    editor.MousePress(At(80));
    // The press alone already adds the stop, so the drop has something to take back.
    EXPECT_EQ(editor.InnerCount(), 3);
    editor.MouseMove(At(30));
    editor.MouseRelease(At(30));
    EXPECT_EQ(editor.InnerCount(), 2);
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_EQ(notices, 0);
    // Dragging past either end stops at 1 and 99; the ends never move.
    Drag(30, -500);
    Drag(60, 5000);
    EXPECT_EQ(editor.InnerPosition(0), 1);
    EXPECT_EQ(editor.InnerPosition(1), 99);
    const GRADPARAM g = Result();
    EXPECT_EQ(g.nPositions[0], 0);
    EXPECT_EQ(g.nPositions[3], 100);
    // One notice for each of the two drags that moved a stop; the undone drops added none.
    EXPECT_EQ(notices, 2);
}

TEST_F(StopEditorTest, SixInnerStopsAreTheLimitButStillDrag)
{
    Open(Stops({{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6}, {100, 7}}));
    // 85 is a free place, so only the limit keeps this press from adding a stop.
    editor.MousePress(At(85));
    EXPECT_FALSE(editor.Dragging());
    EXPECT_EQ(editor.InnerCount(), 6);
    Drag(60, 75);
    EXPECT_EQ(editor.InnerPosition(5), 75);
    EXPECT_EQ(Result().nColorCount, 8);
}

TEST_F(StopEditorTest, SpaceEvenlyRanksTheStopsByPosition)
{
    // The step is 100 / (n + 1) cut to a whole number, then multiplied by the rank: six stops give
    // 14, so the fourth lands on 56 and not 57. Stops keep their order in the list, so {80, 20}
    // becomes {66, 33}.
    struct Case {
        std::vector<int> made;
        std::vector<int> spaced;
    } cases[] = {
        {{80, 20}, {66, 33}},
        {{50, 10, 90}, {50, 25, 75}},
        {{40, 40}, {66, 33}}, // of two at one place the older ranks higher
        {{1, 2, 3, 4, 5, 6}, {14, 28, 42, 56, 70, 84}},
    };
    for (const Case &c : cases) {
        GRADPARAM g;
        g.nColorCount = int(c.made.size()) + 2;
        for (size_t i = 0; i < c.made.size(); ++i)
            g.nPositions[i + 1] = c.made[i];
        g.nPositions[g.nColorCount - 1] = 100;
        g.crColors[g.nColorCount - 1] = 0xFFFFFF;
        notices = 0;
        Open(g);
        editor.SpaceEvenly();
        std::vector<int> got;
        for (int i = 0; i < editor.InnerCount(); ++i)
            got.push_back(editor.InnerPosition(i));
        EXPECT_EQ(got, c.spaced);
        EXPECT_EQ(notices, 1);
    }
}

TEST_F(StopEditorTest, DeletingAndDoubleClickRemoveTheStop)
{
    Open(Stops({{0, 0}, {30, 1}, {60, 2}, {100, 3}}));
    auto *remove = ui::FindControl<QPushButton>(&editor, 1325);
    EXPECT_FALSE(remove->isEnabled());
    editor.MousePress(At(30));
    editor.MouseRelease(At(30));
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    ASSERT_EQ(editor.InnerCount(), 1);
    // The stop at 60 moves down to index 0 once the one at 30 is gone.
    EXPECT_EQ(editor.InnerPosition(0), 60);
    editor.DoubleClick(At(60));
    EXPECT_EQ(editor.InnerCount(), 0);
    EXPECT_EQ(Result().nColorCount, 2);
    EXPECT_FALSE(ui::FindControl(&editor, 1323)->isEnabled());
}

TEST_F(StopEditorTest, AnEndCanTakeANewColour)
{
    Open(Stops({{0, 0}, {100, 0xFFFFFF}}));
    editor.MousePress(At(100));
    EXPECT_EQ(editor.SelectedEnd(), 2);
    // Takes the place of running the palette window, so a colour is chosen without a user.
    editor.paletteRun = [](CPaletteDialog &dlg) {
        dlg.m_color = RGB(10, 20, 30);
        return IDOK;
    };
    editor.PickColour();
    EXPECT_EQ(Result().crColors[1], RGB(10, 20, 30));
    EXPECT_EQ(notices, 1);
}

TEST_F(StopEditorTest, AnEndWithoutColourHidesTheEditor)
{
    Open(Stops({{0, CColorButton::kNoColor}, {100, 0}}));
    EXPECT_FALSE(editor.isVisible());
    // No stops at all: they come out as they went in.
    GRADPARAM none;
    none.nColorCount = -1;
    Open(none);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(Result().nColorCount, -1);
}

TEST(GradButtonTest, WithoutGradientOnlyTheFaceShows)
{
    CGradButton button;
    button.resize(30, 20);
    button.m_bSelected = true;
    QImage img = button.grab().toImage();
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(15, 10), QColor(Qt::white));
    // Both stops are the same red, so the middle pixel is red whatever the gradient's direction.
    GRADPARAM g = Stops({{0, RGB(255, 0, 0)}, {100, RGB(255, 0, 0)}});
    button.SetGradient(&g);
    img = button.grab().toImage();
    EXPECT_EQ(img.pixelColor(15, 10), QColor(255, 0, 0));
}
