// The shape presets and colour samples: picking and matching, the sample
// list's stop positions, the strip's scrolling, the grid's geometry, and the
// detail dialog's slider rows.
#include "props_figure/GradButton.h"
#include "props_figure/GradDetailDlg.h"
#include "props_figure/GradPresetGrid.h"
#include "props_figure/GradientTables.h"

#include <QCheckBox>
#include <QSlider>
#include <gtest/gtest.h>

// Checks the tables and arithmetic behind the gradient pickers, then the widgets built on them.
// The functions in grad apply and recognise presets and samples; the strip and the grid turn a
// visible place into an index and pass the choice on through onPicked. The detail dialog chooses
// its rows from m_grad.nShape in OnInitDialog, so the gradient has to be set before that call.
// Moving a slider then writes straight back to m_grad.
TEST(GradientPickers, APresetChangesTheShapeAndKeepsTheStops)
{
    GRADPARAM g;
    g.nColorCount = 3;
    g.nPositions[1] = 40;
    g.nPositions[2] = 100;
    g.crColors[1] = RGB(1, 2, 3);
    grad::ApplyPreset(g, grad::ShapePresets()[5]);
    EXPECT_EQ(g.nShape, 8);
    EXPECT_EQ(g.dAngle, 45);
    EXPECT_EQ(g.ptOffset.x, 50);
    EXPECT_EQ(g.ptOffset.y, 50);
    EXPECT_EQ(grad::ExtraWords(g), (std::array<uint16_t, 5>{1, 30, 50, 0, 0}));
    EXPECT_EQ(g.nColorCount, 3);
    EXPECT_EQ(g.crColors[1], RGB(1, 2, 3));
    // Matching looks at the type and the extra words only; the first of
    // equal presets wins.
    g.dAngle = 10;
    EXPECT_EQ(grad::MatchPreset(g), 5);
    grad::ApplyPreset(g, grad::ShapePresets()[10]);
    EXPECT_EQ(grad::MatchPreset(g), 10);
    // wParam2 is one of the extra words, so this single change leaves no preset to match.
    g.wParam2 = 7;
    EXPECT_EQ(grad::MatchPreset(g), -1);
}

TEST(GradientPickers, SamplesSpreadTheirColoursAndMatchByStops)
{
    GRADPARAM g;
    const std::vector<GRADPARAM> samples = grad::BuildSampleList(g);
    ASSERT_EQ(samples.size(), 128u);
    EXPECT_EQ(samples[2].nColorCount, 3);
    EXPECT_EQ(std::vector<int>(samples[2].nPositions, samples[2].nPositions + 3), (std::vector<int>{0, 50, 100}));
    // Stop i of n sits at 100 * i / (n - 1), cut to a whole number: four colours give 33 and 66,
    // and the last is exactly 100.
    EXPECT_EQ(std::vector<int>(samples[0].nPositions, samples[0].nPositions + 4),
              (std::vector<int>{0, 33, 66, 100}));
    EXPECT_EQ(samples[0].crColors[0], RGB(0xFF, 0x55, 0x00));
    EXPECT_EQ(samples[127].crColors[3], RGB(0xFF, 0xC0, 0x00));
    for (const GRADPARAM &s : samples)
        EXPECT_TRUE(grad::StopsValid(s));
    GRADPARAM picked = samples[0];
    EXPECT_EQ(grad::MatchSample(samples, picked), 0);
    picked.crColors[0] = RGB(1, 1, 1);
    EXPECT_EQ(grad::MatchSample(samples, picked), -1);
    EXPECT_EQ(grad::MatchSample(samples, samples[125]), 125);
}

TEST(GradientPickers, TheStripScrollsInStepsOfFour)
{
    // Samples scroll in fours with eight in view: 128 make 32 steps, and taking off the 2 in view
    // leaves 30. Sample 125 would be step 31 and is held at 30.
    EXPECT_EQ(grad::SampleScrollMax(128), 30);
    EXPECT_EQ(grad::SampleScrollMax(8), 0);
    EXPECT_EQ(grad::SampleScrollFor(125, 128), 30);
    EXPECT_EQ(grad::SampleScrollFor(9, 128), 2);

    QWidget host;
    CGradSampleStrip strip(&host, QRect(0, 0, 200, 80));
    GRADPARAM g;
    strip.Rebuild(g);
    strip.ScrollTo(30);
    EXPECT_EQ(strip.First(), 120);
    strip.ScrollTo(0);
    strip.Match(strip.Samples()[125]);
    EXPECT_EQ(strip.Selected(), 125);
    EXPECT_EQ(strip.First(), 120);
    // 125 - 120 is slot 5. isVisibleTo is needed because the host itself is never shown.
    EXPECT_TRUE(strip.Button(5)->isVisibleTo(&strip));
    GRADPARAM picked;
    strip.onPicked = [&](const GRADPARAM &s) { picked = s; };
    // Pick takes the slot in view, not the sample's index: 120 + 2 is sample 122.
    strip.Pick(2);
    EXPECT_EQ(picked.crColors[0], strip.Samples()[122].crColors[0]);
}

TEST(GradientPickers, GridCellsFitTheFrameInBothLayouts)
{
    // A frame 174 wide: units of 6, cells of 36.
    const auto fill = CGradPresetGrid::Compute(CGradPresetGrid::Layout::Fill, 174, 148);
    // Four cells of 6 units and five gaps of 1 make 29 units, and 174 / 29 is 6.
    EXPECT_EQ(fill.cells[0], QRect(6, 6, 36, 36));
    EXPECT_EQ(fill.cells[3].left(), 132);
    EXPECT_EQ(fill.cells[4].top() - fill.cells[0].top(), fill.pitch);
    EXPECT_LE(fill.cells[15].bottom(), fill.total);
    const auto frame = CGradPresetGrid::Compute(CGradPresetGrid::Layout::Frame, 174, 148);
    EXPECT_EQ(frame.cells[0].left(), 4);
    EXPECT_EQ(frame.cells[1].left(), 46);
    EXPECT_EQ(frame.pitch, 148 / 3); // three rows of 36 + 1 fit in 146
    // A frame lower than one row still gets one.
    const auto low = CGradPresetGrid::Compute(CGradPresetGrid::Layout::Fill, 174, 20);
    // Rows are one pitch apart, so a pitch of 0 would lay them all on top of each other.
    EXPECT_GT(low.pitch, 0);

    QWidget host;
    CGradPresetGrid grid(&host, CGradPresetGrid::Layout::Fill, QRect(0, 0, 176, 76));
    int picked = -1;
    grid.onPicked = [&](int c) { picked = c; };
    grid.Pick(grid.Geom().cells[2].center() + QPoint(1, 1));
    EXPECT_EQ(picked, 2);
    grid.SetSelected(13);
    // Cell 13 is in the fourth row of four, below a frame 76 high, so selecting it has to scroll.
    EXPECT_GT(grid.ScrollPos(), 0);
    // Cells are kept in unscrolled coordinates, so the scroll position is taken off to get the
    // point on the widget.
    EXPECT_EQ(grid.CellAt(grid.Geom().cells[13].center() + QPoint(1, 1 - grid.ScrollPos())), 13);
}

TEST(GradDetail, RowsAndSlidersFollowTheType)
{
    // What is stored is not always the slider's value. Type 12 multiplies by 10, so 4 becomes 40;
    // type 11 multiplies by 5, so 7 becomes 35; type 5 counts backwards, so 80 becomes 100 - 80 =
    // 20.
    struct Case {
        int type;
        int code;
        int moveTo;
        int lo, hi;
        uint16_t GRADPARAM::*field;
        int stored;
    } cases[] = {
        {4, 41, 30, 0, 100, &GRADPARAM::wParam1, 30},  {12, 50, 4, 0, 10, &GRADPARAM::wParam2, 40},
        {6, 50, 4, 0, 100, &GRADPARAM::wParam2, 4},    {5, 30, 80, 0, 100, &GRADPARAM::wParam1, 20},
        {11, 70, 7, 0, 20, &GRADPARAM::wParam2, 35},   {9, 60, 3, 0, 10, &GRADPARAM::wParam2, 30},
        {4, 40, 70, 0, 100, &GRADPARAM::wParam2, 70},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type * 100 + c.code);
        CGradDetailDlg dlg;
        dlg.m_grad.nShape = c.type;
        dlg.OnInitDialog();
        QSlider *slider = dlg.SliderOf(c.code);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), c.lo);
        EXPECT_EQ(slider->maximum(), c.hi);
        slider->setValue(c.moveTo);
        EXPECT_EQ(dlg.m_grad.*c.field, c.stored);
    }
    CGradDetailDlg four;
    four.m_grad.nShape = 4;
    four.OnInitDialog();
    EXPECT_EQ(four.Rows().size(), 2u);
    EXPECT_EQ(four.SharpBox(), nullptr);
}

TEST(GradDetail, ResetRestoresEveryValueAndNoOffsetShowsAtZero)
{
    CGradDetailDlg dlg;
    dlg.m_grad.nShape = 9;
    dlg.m_grad.ptOffset = CPointD(-1, 20);
    dlg.m_grad.wParam2 = 50;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.SliderOf(10)->value(), 0);
    dlg.SliderOf(10)->setValue(70);
    EXPECT_EQ(dlg.m_grad.ptOffset.x, 70);
    dlg.SliderOf(60)->setValue(2);
    dlg.SharpBox()->setChecked(true);
    EXPECT_EQ(dlg.m_grad.wFlags & 1, 1);
    dlg.Reset();
    // The slider shows -1 as 0, so Reset has to bring back the stored value and not what the
    // slider showed.
    EXPECT_EQ(dlg.m_grad.ptOffset.x, -1);
    EXPECT_EQ(dlg.m_grad.wParam2, 50);
    EXPECT_EQ(dlg.m_grad.wFlags, 0);
    EXPECT_EQ(dlg.SliderOf(60)->value(), 5);
    EXPECT_FALSE(dlg.SharpBox()->isChecked());
}
