// The "文字" page: what its reader gives the previews and what its writer
// hands back for OK, Apply and the default button.
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_text/FontStylePage.h"
#include "foundation/widgets/FontComboBox.h"
#include "textparts/TextAttrSet.h"
#include "support/Sjis.h"

#include <gtest/gtest.h>

namespace {

// Drives the page without a sheet: a test sets the page's members, Write stores them into style
// and layout, and set tells by id which values were written.
struct StylePage : ::testing::Test {
    MessageRecorder messages;
    CFontStylePage page;
    TEXTSTYLE style = DefaultTextStyle();
    TEXTLAYOUT layout = DefaultTextLayout();
    TEXTATTRSET set;

    void SetUp() override
    {
        // The members are filled before OnInitDialog, which builds the controls from them. All of
        // them are definite here, so a test makes undecided just what it is about.
        page.m_strJpnFace = Sjis("ＭＳ 明朝");
        page.m_strSize = "10";
        page.m_nJpnBold = page.m_nJpnItalic = page.m_nEngBold = page.m_nEngItalic = page.m_nUnderline = 0;
        page.m_nWidthMode = 0;
        page.m_nSizeMode = 0;
        page.OnInitDialog();
        InitTextAttributeSetNone(set);
    }
    // Moves the members into the controls first, since the writer reads those, and clears the ids
    // so that set speaks for this call alone. Mode 0 is OK or Apply, 1 the default button. The
    // result is 1 when stored and 0 when refused.
    int Write(int mode = 0)
    {
        page.PutControls();
        InitTextAttributeSetNone(set);
        return page.WriteAttributes(style, layout, set, mode);
    }
};

} // namespace

// A size text is multiplied by ten and its rest dropped: "10.55" gives 105.5 and is stored as 105.
// The limits 1 and 999 are inclusive, so "999" is stored as 9990 and "1000" refused.
TEST_F(StylePage, SizeTextsAreTenthsCutTowardsZero)
{
    struct Case {
        const char *text;
        int sizeMode;
        int written;      // the size stored, -1: not written
        bool refused;     // the writer's message
        bool previewable; // the reader's answer
    };
    const Case cases[] = {
        {"10.55", 0, 105, false, true},
        {"0.5", 0, -1, true, false},
        {"999", 0, 9990, false, true},
        {"1000", 0, -1, true, false},
        {"abc", 2, -1, true, false},
        // The size box is off while the part fits its frame: a text left
        // in it is not checked with a message, and a wrong one is not
        // stored (70000 tenths would not fit the style's field).
        {"7000", 1, -1, false, false},
        {"0.5", 1, -1, false, false},
        {"12", 1, 120, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        page.m_strSize = c.text;
        page.m_nSizeMode = c.sizeMode;
        messages.shown.clear();
        // Zero is no valid size, so a size found afterwards must come from this write.
        style.SetSize(0);
        EXPECT_EQ(Write(), c.refused ? 0 : 1);
        EXPECT_EQ(messages.shown.size(), c.refused ? 1u : 0u);
        EXPECT_EQ(set.Has(2), c.written >= 0);
        if (c.written >= 0) {
            EXPECT_EQ(style.Size(), c.written);
        }
        TEXTSTYLE preview = DefaultTextStyle();
        // The reader is asked separately because it can say no where the writer says yes: "7000"
        // with the size box off is passed over by the writer but cannot be previewed.
        EXPECT_EQ(page.ReadTextFont(preview), c.previewable ? 1 : 0);
    }
}

// A Latin face that follows the Japanese one is stored as an empty name under id 19, a face of its
// own under id 15. The defaults cannot follow, so mode 1 resolves the marker to a real name.
TEST_F(StylePage, TheLatinFaceFollowingTheJapaneseFace)
{
    const std::string label = CFontStylePage::SameAsJapaneseLabel();
    const std::string gothic = Sjis("ＭＳ ゴシック");
    struct Case {
        const char *what;
        std::string jpn, eng;
        int mode;
        int id;              // 19 or 15
        std::string written; // the Latin face stored
    };
    const Case cases[] = {
        {"the label, OK", gothic, label, 0, 19, ""},
        {"the marker, OK", "", CFontStylePage::kSameAsJapanese, 0, 19, ""},
        {"a long name counts as the marker", "", std::string(40, 'x'), 0, 19, ""},
        {"a face, OK", gothic, "Arial", 0, 15, "Arial"},
        {"the marker, defaults", "", CFontStylePage::kSameAsJapanese, 1, 15, Sjis("ＭＳ 明朝")},
        {"the label, defaults", gothic, label, 1, 15, gothic},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        style = DefaultTextStyle();
        // This is the face that the marker falls back to in mode 1 when the page's own Japanese
        // face is undecided.
        style.SetJpnFace(Sjis("ＭＳ 明朝"));
        // A name that no case expects, so a Latin face left unwritten is noticed.
        style.SetEngFace("Before");
        page.m_strJpnFace = c.jpn;
        page.m_strEngFace = c.eng;
        ASSERT_EQ(Write(c.mode), 1);
        EXPECT_EQ(set.Has(19), c.id == 19);
        EXPECT_EQ(set.Has(15), c.id == 15);
        EXPECT_EQ(style.EngFace(), c.written);
    }
}

// Entry 0 of the Latin list is the label, recognised by item kind 2. Its effect depends on whether
// the Japanese face is known.
TEST_F(StylePage, ChoosingTheLabelEntryFollowsTheJapaneseFace)
{
    CFontComboBox *latin = page.LatinFaces();
    ASSERT_GT(latin->count(), 0);
    ASSERT_EQ(latin->GetItemKind(0), 2);

    // Undecided Japanese face: the marker, and OK marks id 19.
    page.m_strJpnFace.clear();
    page.OnLatinFace(0);
    EXPECT_EQ(page.m_strEngFace, CFontStylePage::kSameAsJapanese);
    ASSERT_EQ(page.WriteAttributes(style, layout, set, 0), 1);
    EXPECT_TRUE(set.Has(19));

    // A definite Japanese face becomes the Latin face, with its styles.
    page.m_strJpnFace = Sjis("ＭＳ ゴシック");
    page.m_nJpnBold = 1;
    // The face and its bold flag must reach the controls before the choice is made, because the
    // choice copies them to the Latin side.
    page.PutControls();
    page.OnLatinFace(0);
    EXPECT_EQ(page.m_strEngFace, Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(page.m_nEngBold, 1);
}

// An empty text, a 2 in a check and a -1 in a choice all mean that the edited texts disagree. The
// writer must leave their ids unmarked, or OK would level the differences.
TEST_F(StylePage, UndecidedValuesAreNotWritten)
{
    page.m_strJpnFace.clear();
    page.m_strSize.clear();
    page.m_nJpnBold = 2;
    page.m_nWidthMode = -1;
    page.m_nSizeMode = -1;
    ASSERT_EQ(Write(), 1);
    for (int id : {1, 2, 3, 7, 106, 104, 105, 102, 103})
        EXPECT_FALSE(set.Has(id)) << id;
    // A definite value is still marked, so the writer skips value by value and does not give up at
    // the first undecided one.
    EXPECT_TRUE(set.Has(8));
    TEXTSTYLE preview = DefaultTextStyle();
    EXPECT_EQ(page.ReadTextFont(preview), 0);
}

// Choice 3 takes the typed number, here -20 for the columns; choice 2 is the fixed wide spacing of
// 20 and ignores the box.
TEST_F(StylePage, SpacingChoicesAndTheirMessages)
{
    page.m_nColumnChoice = 3;
    page.m_strColumn = "-20";
    page.m_nLineChoice = 2;
    page.PutControls();
    ASSERT_EQ(page.WriteAttributes(style, layout, set, 0), 1);
    EXPECT_EQ(layout.ColumnSpacing(), -20);
    EXPECT_EQ(layout.LineSpacing(), 20);
    EXPECT_TRUE(set.Has(104) && set.Has(105));

    // From typed to wide: the text becomes 20 and the typing is off.
    page.OnColumnChoice(2);
    EXPECT_EQ(page.m_strColumn, "20");
    EXPECT_FALSE(ui::FindControl<QWidget>(&page, 1089)->isEnabled());
    EXPECT_FALSE(ui::FindControl<QWidget>(&page, 2240)->isEnabled());

    // 101 is the first value above the upper limit of 100, so the writer refuses and names the
    // line spacing.
    page.m_nLineChoice = 3;
    page.m_strLine = "101";
    EXPECT_EQ(Write(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("行間は－５０～１００の間で指定してください"));
}

// An empty rate means undecided: the condensed shape is stored under id 3, while the rate's id 4
// stays unmarked. A rate of 5 is definite but below 10, so it is refused.
TEST_F(StylePage, CondensedWithoutARate)
{
    page.m_nWidthMode = 1;
    page.m_strTyoutai.clear();
    ASSERT_EQ(Write(), 1);
    EXPECT_TRUE(set.Has(3));
    EXPECT_FALSE(set.Has(4));
    EXPECT_EQ(style.Shape(), 1);
    TEXTSTYLE preview = DefaultTextStyle();
    EXPECT_EQ(page.ReadTextFont(preview), 0) << "the preview needs the rate";

    page.m_strTyoutai = "5";
    EXPECT_EQ(Write(), 0);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("長体は１０～１００の間で指定してください。"));
}
