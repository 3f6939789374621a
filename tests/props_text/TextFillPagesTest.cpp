// The characters', shadow and box pages of the text sheet: the colours a
// page remembers across fill kinds, the gradient checks, the shadow's linked
// offsets and the box's margin and transparency.
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/PaletteColors.h"
#include "platform/Messages.h"
#include "props_figure/GradientTools.h"
#include "props_text/FontDecoPage.h"
#include "props_text/FontPaintPage.h"
#include "props_text/FontShadowPage.h"
#include "textparts/TextAttrSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// A COLORREF keeps red in its lowest byte and blue in the third, the reverse of the usual RRGGBB
// notation.
constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
using Fill = TextFillBlock;

// A block loaded as the sheet loads it, laid out.
Fill Loaded(int kind, COLORREF face, COLORREF back, bool gradients = true, int hint = 0)
{
    // Whether gradients are offered is set before Load, the hint after it. Layout comes last, when
    // everything is in place, and gives the buttons their colours.
    Fill f;
    f.gradients = gradients;
    f.Load(kind, face, back);
    f.fillHint = hint;
    f.Layout();
    return f;
}

// Returns the face colour that a preview would get and fails the test if the block cannot be read.
int ReadFace(const Fill &f)
{
    int kind = 0;
    COLORREF face = 0, back = 0;
    EXPECT_TRUE(f.Read(kind, face, back));
    return int(face);
}

} // namespace

// ChangeKind takes the row of the list: 0 solid, 1 transparent, 2 gradient, 3 hatch. The colours
// must survive the way from one row to another although the buttons change their meaning.
TEST(TextFillBlock, ColoursAreRememberedAcrossKinds)
{
    // Solid red text over a blue back colour: to pattern, the back colour
    // draws the hatch over the text colour; back to solid, red again.
    Fill f = Loaded(Fill::Solid, kRed, kBlue);
    Fill::Shown s = f.ChangeKind(3);
    EXPECT_TRUE(s.patternList && s.patternButton && s.ownButton);
    EXPECT_EQ(f.patternButton, kBlue);
    EXPECT_EQ(f.ownButton, kRed);
    f.ChangeKind(0);
    EXPECT_EQ(f.ownButton, kRed);

    // A hatch switched to solid takes the hatch background.
    f = Loaded(Fill::Pattern, kRed, kBlue);
    f.ChangeKind(0);
    EXPECT_EQ(f.ownButton, kBlue);
    EXPECT_EQ(ReadFace(f), int(kBlue));

    // A colour picked in the solid layout reaches the preview at once, but
    // a trip through the hatch brings back the hatch background.
    f = Loaded(Fill::Solid, kRed, kBlue);
    f.ownButton = kGreen;
    // A colour set on a button counts only once it is saved into the block, which Read then uses.
    f.SaveButtonColours();
    EXPECT_EQ(ReadFace(f), int(kGreen));
    f.ChangeKind(3);
    f.ChangeKind(0);
    EXPECT_EQ(f.ownButton, kRed);

    // Transparent shows no colour control at all.
    s = f.ChangeKind(1);
    EXPECT_FALSE(s.ownButton || s.patternButton || s.patternList || s.gradient);
}

// Collect must never swap the texts' face and back colours just because the layout in use shows
// them on other buttons or not at all.
TEST(TextFillBlock, DisagreeingKindsShowTheTextsColourAndCollectItAsTheFace)
{
    // Texts of a solid and a gradient fill: no kind, only the own button,
    // which shows the texts' colour.
    Fill f = Loaded(-1, kRed, kBlue, true, Fill::FillBit);
    int kind = 0;
    COLORREF face = 0, back = 0;
    EXPECT_FALSE(f.Read(kind, face, back));
    EXPECT_EQ(f.ownButton, kRed);
    // Layout is called on a copy, so that its answer can be looked at while f stays as loaded.
    Fill g = f;
    const Fill::Shown s = g.Layout();
    EXPECT_TRUE(s.ownButton);
    EXPECT_FALSE(s.patternButton);

    // The four ids are the block's own names for its values; the first, 21, stands for the kind,
    // as the transparent case below shows.
    const Fill::Collected c = f.Collect({21, 22, 23, 24});
    EXPECT_EQ(c.kind, -1);
    EXPECT_EQ(c.face, kRed) << "the face colour stays the texts' own";
    EXPECT_EQ(c.back, kBlue);
    // The face colour's id must be reported once, not once for each button that could supply it.
    EXPECT_EQ(std::count(c.ids.begin(), c.ids.end(), 23), 1);

    // A gradient keeps the face colour too.
    Fill grad = Loaded(Fill::Gradient, kRed, kBlue);
    const Fill::Collected gc = grad.Collect({21, 22, 23, 24});
    EXPECT_EQ(gc.kind, Fill::Gradient);
    EXPECT_EQ(gc.face, kRed);
    EXPECT_EQ(gc.back, kBlue);

    // Transparent collects the kind and no colour.
    EXPECT_EQ(Loaded(Fill::Transparent, kRed, kBlue).Collect({21, 22, 23, 24}).ids, std::vector<int>{21});
}

namespace {

// The palette is declared before the page, which keeps its address, so it is built first and
// destroyed last.
struct DecoPage : ::testing::Test {
    MessageRecorder messages;
    PaletteColors palette;
    CFontDecoPage page{&palette};
    int changes = 0;

    // Loads a red text on blue with the given stored kind. The set says which values the edited
    // texts share; nullptr means that there is no disagreement to consider.
    void Open(int kind, int several = 0, const TEXTATTRSET *set = nullptr)
    {
        TEXTSTYLE s = DefaultTextStyle();
        s.set<int32_t>(ts::DecoFill, kind);
        s.set<uint32_t>(ts::FaceColor, kRed);
        s.set<uint32_t>(ts::BackColor, kBlue);
        TEXTGRAD g = DefaultTextGrad();
        // The flag comes before Load because with several texts the page offers no gradient.
        page.m_bSeveralParts = several;
        page.Load(s, g, set);
        page.m_onChange = [this] { ++changes; };
        page.show();
        page.OnInitDialog();
    }
};

} // namespace

// Just the text colour can be edited for a solid fill, but ReadFill still returns the blue back
// colour, so a hidden value is not lost.
TEST_F(DecoPage, ASolidTextShowsOnlyItsColourAndReadsItBack)
{
    Open(1);
    EXPECT_EQ(page.KindList()->currentText(), QStringLiteral("単色"));
    EXPECT_TRUE(page.OwnButton()->isVisibleTo(&page));
    EXPECT_EQ(page.OwnCaption()->text(), QStringLiteral("文字色"));
    EXPECT_EQ(page.OwnButton()->m_color, kRed);
    EXPECT_FALSE(page.PatternButton()->isVisibleTo(&page));
    EXPECT_FALSE(page.PatternList()->isVisibleTo(&page));
    TEXTSTYLE s = DefaultTextStyle();
    TEXTGRAD g = DefaultTextGrad();
    EXPECT_EQ(page.ReadFill(s, g), 1);
    EXPECT_EQ(s.get<int32_t>(ts::DecoFill), 1);
    EXPECT_EQ(s.get<uint32_t>(ts::FaceColor), kRed);
    EXPECT_EQ(s.get<uint32_t>(ts::BackColor), kBlue);
    EXPECT_EQ(g.On(), 0);
}

// Several texts cannot share one gradient, so the list has three rows and the stored kind 3 finds
// none of them: the index is -1 and ReadFill answers 0 until a kind is chosen.
TEST_F(DecoPage, SeveralGradientTextsOfferNoGradientAndNoKind)
{
    TEXTATTRSET set;
    InitTextAttributeSetAll(set);
    // The hint says which fills occur among the texts; with the pattern bit the pattern list is
    // shown although no kind is selected.
    set.extra[TEXTATTRSET::FillHint] = Fill::FillBit | Fill::PatternBit;
    Open(3, 1, &set);
    EXPECT_EQ(page.KindList()->count(), 3);
    EXPECT_EQ(page.KindList()->currentIndex(), -1);
    EXPECT_TRUE(page.PatternList()->isVisibleTo(&page));
    TEXTSTYLE s = DefaultTextStyle();
    TEXTGRAD g = DefaultTextGrad();
    EXPECT_EQ(page.ReadFill(s, g), 0);
    page.ChooseKind(2); // the hatch, without gradients
    EXPECT_EQ(page.ReadFill(s, g), 1);
    EXPECT_EQ(s.get<int32_t>(ts::DecoFill), 2);
}

// The angle may be 0 to 360 and the start 0 to 100, limits included. A wrong value is refused with
// a message both by CollectFill and on leaving the page, while ReadFill only answers 0.
TEST_F(DecoPage, TheGradientsAngleAndStartAreCheckedWhenCollected)
{
    Open(3);
    EXPECT_TRUE(page.Gradient().IsShown());
    const struct {
        const char *angle, *x;
        bool ok;
        const char *message;
    } cases[] = {{"0", "0", true, ""},
                 {"360", "100", true, ""},
                 {"361", "50", false, "グラデーションの角度は 0～360°の範囲で指定してください"},
                 {"-1", "50", false, "グラデーションの角度は 0～360°の範囲で指定してください"},
                 {"400", "50", false, "グラデーションの角度は 0～360°の範囲で指定してください"},
                 {"90", "101", false, "グラデーションの位置は 0～100　の範囲で指定してください"},
                 {"", "50", true, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        messages.shown.clear();
        page.m_grad.angle = QString::fromUtf8(c.angle);
        page.m_grad.startX = QString::fromUtf8(c.x);
        TEXTSTYLE s = DefaultTextStyle();
        TEXTATTRSET set;
        InitTextAttributeSetNone(set);
        TEXTGRAD g = DefaultTextGrad();
        EXPECT_EQ(page.CollectFill(s, set, g), c.ok ? 1 : 0);
        EXPECT_EQ(messages.shown.empty() ? QString() : messages.shown.back().text, QString::fromUtf8(c.message));
        EXPECT_EQ(page.OnKillActive(), c.ok);
        if (c.ok) {
            // The empty angle passes as undecided: collecting succeeds, but id 203 stays unmarked
            // so that the texts keep their own angles.
            EXPECT_EQ(set.Has(203), *c.angle != 0) << "an empty angle is not known";
        }
        // A preview never asks; an empty or wrong angle only makes it invalid.
        messages.shown.clear();
        TEXTGRAD r = DefaultTextGrad();
        // An empty angle is good enough to store but not to draw, so the reader answers 1 only if
        // the angle is both valid and filled in.
        EXPECT_EQ(page.ReadFill(s, r), c.ok && *c.angle ? 1 : 0);
        EXPECT_TRUE(messages.shown.empty());
    }
}

// Preset 0 replaces the angle of 45 and the start by its own, 0 and 0, while the colours the user
// has chosen survive a change of preset.
TEST_F(DecoPage, APresetKeepsTheStopsAndTakesItsAngleAndStart)
{
    Open(3);
    page.m_grad.angle = QStringLiteral("45");
    page.Gradient().PickPreset(0);
    EXPECT_EQ(page.m_grad.shape, 0);
    EXPECT_EQ(page.m_grad.angle, QStringLiteral("0"));
    EXPECT_EQ(page.m_grad.startX, QStringLiteral("0"));
    const COLORREF first = page.m_grad.first;
    page.Gradient().PickPreset(1);
    EXPECT_EQ(page.m_grad.shape, 1);
    EXPECT_EQ(page.m_grad.first, first);
    EXPECT_GT(changes, 1);
}

namespace {

// Works like the fixture above, for the shadow page: the palette again precedes the page that
// points to it.
struct ShadowPage : ::testing::Test {
    MessageRecorder messages;
    PaletteColors palette;
    CFontShadowPage page{&palette};

    // The horizontal offset is put in after Load, which would overwrite it, and before
    // OnInitDialog fills the boxes. A nullptr keeps the loaded offset.
    void Open(int on, const char *h = "5", int link = 0)
    {
        TEXTSTYLE s = DefaultTextStyle();
        s.set<uint16_t>(ts::Shadow, uint16_t(on));
        s.set<int32_t>(ts::ShadFill, 1);
        s.set<int32_t>(ts::ShadSyncro, link);
        page.Load(s, DefaultTextGrad(), nullptr);
        if (h)
            page.m_strHorz = QString::fromUtf8(h);
        page.show();
        page.OnInitDialog();
    }
};

} // namespace

// Typing in one box writes to the other as long as the link is on, and the two sliders follow.
TEST_F(ShadowPage, LinkedOffsetsMoveTogetherAndTheHorizontalIsCheckedFirst)
{
    Open(1, "5", 1);
    page.OffsetEdit(true)->setText("12");
    EXPECT_EQ(page.OffsetEdit(false)->text(), QStringLiteral("12"));
    EXPECT_EQ(page.OffsetSlider(true)->value(), 12);
    EXPECT_EQ(page.OffsetSlider(false)->value(), 12);

    // 70 is beyond the limit of 50. Its own slider stays at the last good 12, the linked box takes
    // the text, and that box's slider stops at its end, 50.
    page.OffsetEdit(true)->setText("70");
    EXPECT_EQ(page.OffsetSlider(true)->value(), 12);
    EXPECT_EQ(page.OffsetEdit(false)->text(), QStringLiteral("70"));
    EXPECT_EQ(page.OffsetSlider(false)->value(), 50);
    TEXTSTYLE s = DefaultTextStyle();
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    TEXTGRAD g = DefaultTextGrad();
    EXPECT_EQ(page.CollectShadow(s, set, g), 0);
    // Both offsets are wrong at this point, and the one message names the horizontal.
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("水平は－５０～５０の間で指定してください"));
    EXPECT_EQ(page.ReadShadow(s, g), 0);

    // Unlinked, the vertical offset stays; linking takes the horizontal.
    page.OffsetEdit(true)->setText("-8");
    // LinkClicked switches the link over: the first click turns it off, the second turns it on
    // again and copies the horizontal -9 over the vertical -8.
    page.LinkClicked();
    EXPECT_EQ(page.m_nLink, 0);
    page.OffsetEdit(true)->setText("-9");
    EXPECT_EQ(page.OffsetEdit(false)->text(), QStringLiteral("-8"));
    page.LinkClicked();
    EXPECT_EQ(page.OffsetEdit(false)->text(), QStringLiteral("-9"));
    EXPECT_EQ(page.OffsetSlider(false)->value(), -9);
}

// With the shadow off, its greyed settings must not be read, or a preview would change values that
// the user cannot see in use.
TEST_F(ShadowPage, WithoutAShadowOnlyTheSwitchIsReadAndTheSettingsAreGreyed)
{
    Open(0);
    EXPECT_FALSE(page.ShadowCheck()->isChecked());
    EXPECT_FALSE(page.OffsetEdit(true)->isEnabled());
    EXPECT_FALSE(page.BlurSlider()->isEnabled());
    EXPECT_FALSE(page.KindList()->isEnabled());
    TEXTSTYLE s = DefaultTextStyle();
    // The style starts with its shadow on, so the 0 read afterwards can only come from the page.
    s.set<uint16_t>(ts::Shadow, 1);
    const TEXTSTYLE before = s;
    TEXTGRAD g = DefaultTextGrad();
    EXPECT_EQ(page.ReadShadow(s, g), 1);
    EXPECT_EQ(s.get<uint16_t>(ts::Shadow), 0);
    // The one expected difference is undone, and comparing the whole style then covers all the
    // other fields at once.
    s.set<uint16_t>(ts::Shadow, 1);
    EXPECT_EQ(s, before) << "nothing else is written";
}

// Covers the settings beside the offsets. A blur slider at 10 stands for a stored 40, and the fit
// check disappears for the kind in row 3.
TEST_F(ShadowPage, BlurFitAndAnEmptyOffset)
{
    Open(1, "");
    EXPECT_EQ(page.OffsetSlider(true)->value(), 3) << "an empty offset opens the slider at 3";
    page.BlurSlider()->setValue(10);
    EXPECT_EQ(page.m_nBlur, 40);
    EXPECT_TRUE(page.FitCheck()->isVisibleTo(&page));
    page.ChooseKind(3);
    EXPECT_FALSE(page.FitCheck()->isVisibleTo(&page));
    page.ChooseKind(0);
    // The click switches the fit off, and that is stored as a ShadHutiWidth of 0.
    page.FitClicked();
    EXPECT_EQ(page.m_nFit, 0);
    // The page opened with an empty horizontal offset, so a number is typed before the shadow is
    // read.
    page.OffsetEdit(true)->setText("4");
    TEXTSTYLE s = DefaultTextStyle();
    TEXTGRAD g = DefaultTextGrad();
    ASSERT_EQ(page.ReadShadow(s, g), 1);
    EXPECT_EQ(s.get<int32_t>(ts::ShadHutiWidth), 0);
    EXPECT_EQ(s.get<int32_t>(ts::ShadVignette), 40);
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    ASSERT_EQ(page.CollectShadow(s, set, g), 1);
    for (int id : {41, 42, 43, 44, 46, 51, 52, 53, 301})
        EXPECT_TRUE(set.Has(id)) << id;
}

// An offset the edited parts disagree on opens empty and, left so, is
// neither refused nor collected; one that opened with a number and was
// emptied is refused where it was emptied.
TEST_F(ShadowPage, AnEmptyOffsetIsLeftAsItIsOnlyWhenItOpenedEmpty)
{
    TEXTSTYLE s = DefaultTextStyle();
    s.set<uint16_t>(ts::Shadow, 1);
    s.set<int32_t>(ts::ShadFill, 1);
    TEXTATTRSET loaded;
    InitTextAttributeSetAll(loaded);
    // Without the mark on id 42 the page takes the horizontal offset as one the texts disagree on
    // and opens its box empty.
    loaded.Unmark(42);
    page.Load(s, DefaultTextGrad(), &loaded);
    page.show();
    page.OnInitDialog();
    ASSERT_TRUE(page.OffsetEdit(true)->text().isEmpty());
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    TEXTGRAD g = DefaultTextGrad();
    ASSERT_EQ(page.CollectShadow(s, set, g), 1);
    EXPECT_FALSE(set.Has(42));
    EXPECT_TRUE(set.Has(43));
    EXPECT_TRUE(messages.shown.empty());

    // The vertical box opened with a number, so emptying it is an error and not an undecided
    // value. The horizontal box is still empty and still not objected to.
    page.OffsetEdit(false)->setText(QString());
    InitTextAttributeSetNone(set);
    EXPECT_EQ(page.CollectShadow(s, set, g), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("垂直は－５０～５０の間で指定してください"));
}

namespace {

// Holds a box page loaded with a solid red fill; changes counts the refreshes that the page asks
// of its sheet.
struct PaintPage : ::testing::Test {
    MessageRecorder messages;
    PaletteColors palette;
    CFontPaintPage page{&palette};
    int changes = 0;

    void SetUp() override
    {
        FILLPARAM f;
        f.nFillMode = 1;
        f.crFace = kRed;
        page.Load(f, 0, 0);
        page.m_onChange = [this] { ++changes; };
        page.show();
        page.OnInitDialog();
        // Opening the page may report changes too, so the count starts again and holds only what
        // the test itself causes.
        changes = 0;
    }
};

} // namespace

// The transparency slider at 10 is kept as 110, while 0 stays a plain 0. The margin is kept in
// tenths, so the box's 2.6 is the slider's 26.
TEST_F(PaintPage, TransparencyAndMarginControls)
{
    page.TransparencySlider()->setValue(10);
    EXPECT_EQ(page.m_nTransparency, 110);
    page.TransparencySlider()->setValue(0);
    EXPECT_EQ(page.m_nTransparency, 0);

    // Typed text stays as typed until the box is left.
    page.MarginEdit()->setText("2");
    EXPECT_EQ(page.MarginEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(page.MarginSlider()->value(), 20);
    // Leaving the box accepts the margin and writes it out with one decimal, so "2" becomes "2.0".
    EXPECT_TRUE(page.MarginLeft());
    EXPECT_EQ(page.MarginEdit()->text(), QStringLiteral("2.0"));
    page.MarginEdit()->setText("2.5");
    // One step is a tenth: 2.5 becomes 2.6. A step down from 0.0 stays there, since a margin
    // cannot be negative.
    page.MarginStepped(1);
    EXPECT_EQ(page.MarginEdit()->text(), QStringLiteral("2.6"));
    EXPECT_EQ(page.m_nMargin, 26);
    page.MarginSlider()->setValue(0);
    EXPECT_EQ(page.MarginEdit()->text(), QStringLiteral("0.0"));
    page.MarginStepped(-1);
    EXPECT_EQ(page.MarginEdit()->text(), QStringLiteral("0.0"));
}

// A margin of 25 is not accepted, so the last good one, 2 or 20 tenths, stays in m_nMargin and on
// the slider while the box keeps the typed text.
TEST_F(PaintPage, AMarginOutOfRangeIsRefusedOnLeavingTheBoxAndNeverReachesTheSheet)
{
    page.MarginEdit()->setText("2");
    // The valid "2" has been reported already; from here the count shows whether the bad text is
    // reported too.
    changes = 0;
    page.MarginEdit()->setText("25");
    EXPECT_EQ(page.MarginEdit()->text(), QStringLiteral("25"));
    EXPECT_EQ(page.MarginSlider()->value(), 20);
    EXPECT_EQ(changes, 0) << "no preview refresh while typing out of range";
    EXPECT_EQ(page.m_nMargin, 20);
    EXPECT_FALSE(page.MarginLeft());
    EXPECT_EQ(messages.shown.size(), 1u);
    // The box keeps what was typed, to be typed over; the slider shows the
    // margin the sheet keeps.
    EXPECT_EQ(page.MarginEdit()->text(), QStringLiteral("25"));
    EXPECT_EQ(page.MarginSlider()->value(), 20);
    page.MarginEdit()->setText("-1");
    // Switching to another page runs the same check as leaving the box, so a negative margin holds
    // the user on this page.
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(page.m_nMargin, 20);
}

// An angle of 400 makes ReadFill answer 0 silently, because it runs during typing. CollectFill,
// which serves OK and Apply, refuses the same value with one message.
TEST_F(PaintPage, ThePreviewReadsTheBoxWithoutMessages)
{
    page.ChooseKind(2);
    page.m_grad.angle = QStringLiteral("400");
    FILLPARAM f;
    EXPECT_EQ(page.ReadFill(f), 0);
    EXPECT_TRUE(messages.shown.empty());
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    EXPECT_EQ(page.CollectFill(set, f), 0);
    EXPECT_EQ(messages.shown.size(), 1u);

    page.m_grad.angle = QStringLiteral("30");
    // Back on the solid fill, the red face loaded at the start must still be there after the visit
    // to the gradient.
    page.ChooseKind(0);
    InitTextAttributeSetNone(set);
    ASSERT_EQ(page.CollectFill(set, f), 1);
    EXPECT_EQ(f.nFillMode, 1);
    EXPECT_EQ(f.crFace, kRed);
    EXPECT_TRUE(set.Has(401));
    EXPECT_TRUE(set.Has(403));
    EXPECT_EQ(page.OwnCaption()->text(), QStringLiteral("面色"));
}
