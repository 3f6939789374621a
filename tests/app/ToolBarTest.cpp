// The tool bars: a button's picture state, the bar's fitted size, and check
// and enable states by command id, also as the idle pass mirrors them; the
// icon button's look.
#include "app/IconButton.h"
#include "app/ToolBars.h"
#include "platform/Profile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Frames.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(ToolButton, StateFollowsPointerButtonAndEnable)
{
    using B = CToolButton;
    struct Case {
        const char *what;
        int state;
        bool enabled, hover, captured, selected;
        int expected;
    };
    const Case cases[] = {
        {"checked stays checked, even disabled", B::Checked, false, true, true, true, B::Checked},
        {"disabled", B::Normal, false, true, false, false, B::Disabled},
        {"enabled again shows normal", B::Disabled, true, false, false, false, B::Normal},
        {"pointer over it", B::Normal, true, true, false, false, B::Hot},
        {"held down inside", B::Hot, true, true, true, true, B::Pressed},
        {"held and dragged off", B::Pressed, true, true, true, false, B::Normal},
        {"pointer gone", B::Hot, true, false, false, false, B::Normal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(B::NextState(c.state, c.enabled, c.hover, c.captured, c.selected), c.expected);
    }
}

struct BarFixture : ::testing::Test {
    Profile profile;
    ui::Application app{profile};
    ui::MainFrame frame;
    bool enabled = true;
    int checked = -1;
    BarFixture()
    {
        app.SetMainWnd(&frame);
        frame.OnCommand(57607, [](unsigned) {});
        frame.OnUpdate(57607, [this](ui::CmdUI &ui) {
            ui.Enable(enabled);
            if (checked >= 0)
                ui.SetCheck(checked);
        });
    }
    ~BarFixture() override { app.SetMainWnd(nullptr); }
};

TEST_F(BarFixture, BarsFitTheirControlsWithEqualMargins)
{
    CStdBar std(&frame);
    ASSERT_TRUE(std.Create(150));
    // The last button ends at 300 + 25, the separators at 6 + 25; margins
    // 12 and 6.
    EXPECT_EQ(std.Panel()->size(), QSize(325 + 12, 31 + 6));
    CEditBar edit(&frame);
    ASSERT_TRUE(edit.Create(133));
    // One column: 8 + 77 across, the last button ends at 587 + 25.
    EXPECT_EQ(edit.Panel()->size(), QSize(85 + 8, 612 + 12));
    CZoomBar zoom(&frame);
    ASSERT_TRUE(zoom.Create(151));
    zoom.SetZoomText(100);
    EXPECT_EQ(zoom.m_zoomText->text(), QStringLiteral("100.0"));
    // Every button has its five pictures at the bar's size.
    for (CToolButtonBar *bar : {static_cast<CToolButtonBar *>(&std), static_cast<CToolButtonBar *>(&edit)})
        for (CToolButton *b : bar->Buttons())
            for (int state = CToolButton::Normal; state <= CToolButton::Disabled; ++state)
                EXPECT_EQ(b->m_images.Get(state).size(), b->size());
}

// A caption far too long for its button goes on two lines of legible type
// rather than into one squeezed line.
TEST_F(BarFixture, ALongCaptionIsDrawnOnTwoLines)
{
    CEditBar edit(&frame);
    ASSERT_TRUE(edit.Create(133));
    struct Ink {
        int rows = 0, top = 1 << 20, bottom = -1;
    };
    auto inkOf = [](CToolButton *b) {
        const QImage img = b->m_images.Get(CToolButton::Normal).toImage();
        Ink ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 24; x < img.width(); ++x) // right of the picture
                if (qAlpha(img.pixel(x, y)) > 128 && qGray(img.pixel(x, y)) < 100) {
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    };
    const Ink continuous = inkOf(edit.Button(32882)); // 連続作成切り替え
    const Ink line = inkOf(edit.Button(32821));       // 背景
    ASSERT_GE(continuous.bottom, 0);
    ASSERT_GE(line.bottom, 0);
    EXPECT_GT(continuous.bottom - continuous.top, line.bottom - line.top + 6);
}

TEST_F(BarFixture, CheckAndEnableByCommandId)
{
    CStdBar bar(&frame);
    ASSERT_TRUE(bar.Create(150));
    // An id the bar lacks: answers false, changes nothing.
    EXPECT_FALSE(bar.HasButton(33010));
    bar.SetButtonCheck(33010, true);
    EXPECT_FALSE(bar.IsButtonChecked(33010));
    QRect r;
    EXPECT_FALSE(bar.GetButtonRect(33010, r));
    EXPECT_TRUE(r.isEmpty());

    ASSERT_TRUE(bar.HasButton(57607));
    bar.SetButtonCheck(57607, true);
    EXPECT_TRUE(bar.IsButtonChecked(57607));
    bar.SetButtonCheck(57607, false);
    EXPECT_FALSE(bar.IsButtonChecked(57607));
    bar.EnableButton(57607, false);
    EXPECT_FALSE(bar.IsButtonEnabled(57607));
    bar.EnableButton(57607, true);
    EXPECT_TRUE(bar.IsButtonEnabled(57607));

    // Idle: a command without a handler is disabled; a checked button that
    // is disabled loses its check and is normal when enabled again.
    bar.OnUpdateCmdUI();
    EXPECT_FALSE(bar.IsButtonEnabled(57603));
    bar.SetButtonCheck(57607, true);
    enabled = false;
    bar.OnUpdateCmdUI();
    EXPECT_FALSE(bar.IsButtonEnabled(57607));
    EXPECT_FALSE(bar.IsButtonChecked(57607));
    enabled = true;
    bar.OnUpdateCmdUI();
    EXPECT_TRUE(bar.IsButtonEnabled(57607));
    EXPECT_FALSE(bar.IsButtonChecked(57607));
    // The update handler's check reaches the button.
    checked = 1;
    bar.OnUpdateCmdUI();
    EXPECT_TRUE(bar.IsButtonChecked(57607));
}

} // namespace

namespace {

TEST(IconButton, OwnStateDecidesTheLookWhenSet)
{
    struct Case {
        bool own, pushed, disabled, selected, itemDisabled;
        int expected;
    };
    const Case cases[] = {
        {true, true, false, false, false, CIconButton::Pressed}, // pressed without the mouse
        {true, false, false, true, true, CIconButton::Normal},   // the item's bits ignored
        {true, true, true, false, false, CIconButton::Disabled},
        {false, true, true, false, false, CIconButton::Normal}, // the members ignored
        {false, false, false, true, false, CIconButton::Pressed},
        {false, false, false, true, true, CIconButton::Disabled},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CIconButton::StateFor(c.own, c.pushed, c.disabled, c.selected, c.itemDisabled), c.expected);

    // Classic look: the pushed member sinks the face (a shadow frame one
    // pixel in, where the raised face has its light edge).
    CIconButton b;
    b.resize(24, 24);
    b.m_bOwnState = true;
    b.m_bPushed = true;
    const QRgb shadow = b.palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(b.grab().toImage().pixel(1, 5), shadow);
    b.m_bPushed = false;
    EXPECT_NE(b.grab().toImage().pixel(1, 5), shadow);
}

} // namespace
