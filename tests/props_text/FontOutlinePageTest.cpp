// The "フチ取り" page: rings outside the characters, one ring on their edge,
// and what reaches the previews and the parts.
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_text/FontOutlinePage.h"
#include "textparts/TextAttrSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Page = CFontOutlinePage;

// The page under test, with the message boxes recorded and answered by the recorder. style is only
// a target for what the page hands back; the style loaded into the page is passed to Open.
struct OutlinePage : ::testing::Test {
    MessageRecorder messages;
    CFontOutlinePage page;
    TEXTSTYLE style = DefaultTextStyle();

    // A style with rings of the given widths (tenths of a percent).
    static TEXTSTYLE Rings(std::initializer_list<uint16_t> widths)
    {
        TEXTSTYLE s = DefaultTextStyle();
        s.set<uint16_t>(ts::Outline, 2);
        s.set<uint16_t>(ts::OtlLineNum, uint16_t(widths.size()));
        int i = 0;
        for (uint16_t w : widths) {
            s.set<uint16_t>(ts::ringWidth(i), w);
            // Each ring gets its own colour, 0x100, 0x200 and so on, so that rings of equal width
            // still differ.
            s.set<uint32_t>(ts::ringColor(i), 0x100 * uint32_t(i + 1));
            ++i;
        }
        return s;
    }
    // Load comes first, because OnInitDialog sets the controls up from the loaded style. A null
    // set means one style with every attribute known.
    void Open(const TEXTSTYLE &s, const TEXTATTRSET *set = nullptr)
    {
        page.Load(s, 1, set);
        page.OnInitDialog();
    }
    // Only the first count rings are in use; whatever the array holds beyond them is ignored.
    std::vector<int> Widths() const
    {
        std::vector<int> w;
        for (int i = 0; i < page.m_record.count; ++i)
            w.push_back(page.m_record.rings[size_t(i)].width);
        return w;
    }
    // Add, delete, delete others, inward, outward, linked.
    std::array<bool, 6> Buttons() const { return page.RingButtonsEnabled(); }
};

} // namespace

// The radio index is not the stored mode: choice 0, rings outside, stores 2, while a text without
// outline shows choice 2. Widths are tenths of a percent, so the first ring's 10 reads as "1".
TEST_F(OutlinePage, RingsOutsideOnATextWithoutOutlineStartWithOneGreyRing)
{
    Open(DefaultTextStyle());
    EXPECT_EQ(page.m_nModeRadio, 2);
    page.ChooseMode(0);
    EXPECT_EQ(page.m_record.mode, 2);
    EXPECT_EQ(page.m_record.count, 1);
    EXPECT_EQ(page.m_record.rings[0].width, 10);
    EXPECT_EQ(page.m_record.rings[0].color, Page::kRingGrey);
    EXPECT_EQ(page.m_nSelected, 0);
    EXPECT_EQ(page.m_strWidth, "1");
    EXPECT_EQ(page.RingList()->count(), 1);
    int stacking = 0;
    EXPECT_EQ(page.ReadOutline(style, stacking), 1);
    EXPECT_EQ(stacking, 1);
}

TEST_F(OutlinePage, AddingDeletingAndMovingRings)
{
    Open(Rings({10, 20, 30}));
    EXPECT_EQ(Buttons(), (std::array<bool, 6>{true, true, true, false, true, true})) << "ring 0 selected";

    page.AddRing(); // a copy of the outermost, selected
    EXPECT_EQ(Widths(), (std::vector<int>{10, 20, 30, 30}));
    EXPECT_EQ(page.m_nSelected, 3);
    EXPECT_FALSE(Buttons()[4]) << "the last ring cannot go further out";

    // The two outer rings are both 30 wide, so this move changes no width; it only takes the
    // selection to ring 2. Moving ring 0 outward then swaps it with ring 1, and the selection goes
    // along with the moved ring.
    page.MoveRing(-1);
    page.SelectRing(0);
    page.MoveRing(1);
    EXPECT_EQ(page.m_nSelected, 1);
    EXPECT_EQ(Widths(), (std::vector<int>{20, 10, 30, 30}));

    // Deleting the last ring selects the new last one.
    page.SelectRing(3);
    page.DeleteRing();
    EXPECT_EQ(page.m_record.count, 3);
    EXPECT_EQ(page.m_nSelected, 2);

    // Everything but ring 1, after asking.
    messages.answers = {IDNO, IDYES};
    page.SelectRing(1);
    page.DeleteOtherRings();
    EXPECT_EQ(page.m_record.count, 3);
    page.DeleteOtherRings();
    EXPECT_EQ(Widths(), (std::vector<int>{10}));
    EXPECT_EQ(Buttons(), (std::array<bool, 6>{true, false, false, false, false, false}));

    while (page.m_record.count < Page::kMaxRings)
        page.AddRing();
    EXPECT_FALSE(Buttons()[0]);
    // The greyed button is not the only guard: a direct call at the limit adds nothing either.
    page.AddRing();
    EXPECT_EQ(page.m_record.count, Page::kMaxRings);

    // What OK hands back: every ring with its id.
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    int stacking = -1;
    ASSERT_EQ(page.CollectOutline(set, style, stacking), 1);
    for (int id : {60, 63, 64, 65, 66, 75, 76, 85, 107})
        EXPECT_TRUE(set.Has(id)) << id;
    EXPECT_EQ(style.get<uint16_t>(ts::OtlLineNum), 10);
}

// Linking gives every ring the selected ring's width, here 20. While linked, a typed 7 is stored
// as 70 in all of them. Unlinking keeps the widths and frees only the next change, so 4 reaches
// ring 1 alone.
TEST_F(OutlinePage, LinkedWidthsMoveTogether)
{
    Open(Rings({10, 20, 30}));
    page.SelectRing(1);
    page.SetLinked(true);
    EXPECT_EQ(Widths(), (std::vector<int>{20, 20, 20}));
    page.TypeWidth("7");
    EXPECT_EQ(Widths(), (std::vector<int>{70, 70, 70}));
    page.SetLinked(false);
    page.TypeWidth("4");
    EXPECT_EQ(Widths(), (std::vector<int>{70, 40, 70}));
}

TEST_F(OutlinePage, WidthsFromOneToFiftyPercent)
{
    Open(Rings({10}));
    page.ChooseMode(1);
    struct Case {
        const char *text;
        int stored; // the single width after typing
        bool accepted;
    };
    const Case cases[] = {{"50", 500, true}, {"1", 10, true}, {"0.5", 10, false}, {"51", 10, false}, {"12.5", 125, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Start each case from a stored 10, so that a refused entry shows it left the last valid
        // width alone and did not keep one from the case before.
        page.TypeWidth("1");
        messages.shown.clear();
        page.TypeWidth(c.text);
        EXPECT_EQ(page.m_record.singleWidth, c.stored);
        TEXTATTRSET set;
        InitTextAttributeSetNone(set);
        int stacking = 0;
        // The collection goes by the typed text, not the stored width: after "51" a valid 10 is
        // still stored, yet OK is refused with one message.
        EXPECT_EQ(page.CollectOutline(set, style, stacking), c.accepted ? 1 : 0);
        EXPECT_EQ(messages.shown.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(messages.lastText(), QStringLiteral("太さは 1 ～ 50 の間で指定してください"));
        }
    }
    // A step goes to the next whole percent: 12.5 becomes 13, not 13.5. At 50 a further step
    // changes nothing.
    page.StepWidth(1);
    EXPECT_EQ(page.m_strWidth, "13");
    page.TypeWidth("50");
    page.StepWidth(1);
    EXPECT_EQ(page.m_strWidth, "50");
}

// Clearing ids 64 to 85 stands for parts that disagree about their rings while the mode, id 60, is
// still common. The page then shows the mode with an empty list, and the preview gets nothing.
TEST_F(OutlinePage, PartsWithDifferentRingCountsLeaveTheCountUnknown)
{
    TEXTATTRSET set;
    InitTextAttributeSetAll(set);
    for (int id = 64; id <= 85; ++id)
        set.Unmark(id);
    Open(Rings({10, 20}), &set);
    EXPECT_EQ(page.m_nModeRadio, 0);
    EXPECT_EQ(page.RingList()->count(), 0);
    int stacking = 0;
    EXPECT_EQ(page.ReadOutline(style, stacking), 0);

    TEXTATTRSET out;
    InitTextAttributeSetNone(out);
    // OK still succeeds, but the unknown ids stay out of the result, so applying it does not
    // overwrite each part's own rings.
    ASSERT_EQ(page.CollectOutline(out, style, stacking), 1);
    EXPECT_TRUE(out.Has(60));
    for (int id = 64; id <= 85; ++id)
        EXPECT_FALSE(out.Has(id)) << id;

    // A ring added now starts the list afresh; the preview still waits
    // for the join, which the parts did not agree on either.
    page.AddRing();
    EXPECT_EQ(page.m_record.count, 1);
    EXPECT_EQ(page.ReadOutline(style, stacking), 0);
    ui::FindControl<QPushButton>(&page, 2114)->click();
    EXPECT_EQ(page.m_record.join, 1);
    EXPECT_EQ(page.ReadOutline(style, stacking), 1);
}

TEST_F(OutlinePage, TheTextViewHidesTheStackingOrder)
{
    // Set before Open, since the page decides which controls to show while it is being
    // initialised.
    page.m_bEditedText = 1;
    Open(Rings({10}));
    // isVisible is false for any control of an unshown window, so without this the check on the
    // hidden control would prove nothing.
    page.show();
    EXPECT_FALSE(ui::FindControl<QWidget>(&page, 2134)->isVisible());
    EXPECT_TRUE(ui::FindControl<QWidget>(&page, 1318)->isVisible());
}

// A width typed past what an int holds is as far past 50 % as any other:
// cut to an int, 4294967296 % put the slider at 1 %.
TEST_F(OutlinePage, AWidthPastAnIntKeepsTheSliderAtFiftyPercent)
{
    Open(Rings({10}));
    page.ChooseMode(1);
    page.show();
    // Qt reports a focus widget only for the active window, and the keys below are sent to that
    // widget.
    QApplication::setActiveWindow(&page);
    auto *width = ui::FindControl<QLineEdit>(&page, 1128);
    auto *slider = ui::FindControl<QSlider>(&page, 1540);
    ASSERT_TRUE(width && slider);
    QTest::mouseClick(width, Qt::LeftButton);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_EQ(focus, width);
    // Select the old text so the digits replace it instead of being added to it.
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    // 4294967296 is 2 to the power of 32, whose low 32 bits are all zero.
    QTest::keyClicks(focus, QStringLiteral("4294967296"));
    EXPECT_EQ(slider->value(), 50);
    page.StepWidth(1);
    EXPECT_EQ(page.m_strWidth, "50");
}
