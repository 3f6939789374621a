// The text style toggles, the writing direction and the alignment commands:
// on the selected texts as one undo step, or on the defaults for new text.
#include "../textengine/ArtTextFixtures.h"
#include "../textparts/TextPartTestSupport.h"
#include "ViewFixture.h"
#include "parts/LbPage.h"
#include "platform/ui/CmdTarget.h"
#include "textparts/LbArtTextParts.h"

namespace {

constexpr unsigned ID_JPN_BOLD = 32876, ID_UNDERLINE = 32879, ID_SHADOW = 32878, ID_LATIN_BOLD = 33007;
constexpr unsigned ID_VERTICAL = 32872, ID_HORIZONTAL = 32875, ID_ALIGN_CENTRE = 32865;

struct TextToggles : ViewFixture {
    CLbPage &Page() { return *view->CurPage; }
    CLbTextParts *Text(const char *utf8, int direction = 1)
    {
        CLbTextParts *t = TextPart(Sjis(utf8), direction).release();
        Page().AddPart(t);
        Page().Select(t, 0);
        return t;
    }
    ui::CmdUI State(unsigned id)
    {
        ui::CmdUI ui(id);
        view->OnCmdMsg(id, &ui);
        return ui;
    }
    void Run(unsigned id) { view->OnCmdMsg(id, nullptr); }
};

int Bold(CLbTextParts *t)
{
    TextCommonAttrs a;
    t->GetProperty(CLbTextParts::KIND_STYLE_FLAGS, &a, nullptr);
    return a.flags[0];
}

TEST_F(TextToggles, WithoutTextTheDefaultsChangeAndNothingElse)
{
    Open(2);
    doc->SetModifiedFlag(false);
    Page().Select(Page().GetParts().front(), 0); // a figure
    const int paints = view->PaintCount();
    const TEXTSTYLE before = doc->DefaultAttributes.textStyle;
    Run(ID_JPN_BOLD);
    EXPECT_EQ(doc->DefaultAttributes.textStyle.DecoJpn() & 1, (before.DecoJpn() & 1) ^ 1);
    EXPECT_EQ(State(ID_JPN_BOLD).m_check, (before.DecoJpn() & 1) ^ 1);
    Run(ID_ALIGN_CENTRE);
    EXPECT_EQ(doc->DefaultAttributes.textAlign, 1);
    Run(ID_VERTICAL);
    EXPECT_EQ(doc->DefaultAttributes.textDirection, 0);
    EXPECT_EQ(State(ID_VERTICAL).m_check, 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->Host.UndoCount(), 0u);
    view->UpdateWindow();
    EXPECT_EQ(view->PaintCount(), paints);

    // The Latin style of the defaults matters only when the faces differ.
    ASSERT_EQ(doc->DefaultAttributes.textStyle.JpnFace(), doc->DefaultAttributes.textStyle.EngFace());
    EXPECT_FALSE(State(ID_LATIN_BOLD).m_enabled);
    doc->DefaultAttributes.textStyle.SetEngFace("Arial");
    EXPECT_TRUE(State(ID_LATIN_BOLD).m_enabled);

    // A locked part among the selected ones: every toggle is off.
    Page().GetParts().front()->SetLocked(1);
    for (unsigned id : {ID_JPN_BOLD, ID_UNDERLINE, ID_VERTICAL, ID_ALIGN_CENTRE})
        EXPECT_FALSE(State(id).m_enabled) << id;
}

TEST_F(TextToggles, ToggleActsOnTheSelectedTextsAsOneStep)
{
    Open(1);
    Page().Select(Page().GetParts().front(), 0); // a figure beside the texts
    CLbTextParts *a = Text("abc");
    CLbTextParts *b = Text("def");
    EXPECT_EQ(State(ID_JPN_BOLD).m_check, 0);
    Run(ID_JPN_BOLD);
    EXPECT_EQ(Bold(a), 1);
    EXPECT_EQ(Bold(b), 1);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());

    // One bold and one plain part read as bold; the toggle then turns both off.
    Run(ID_JPN_BOLD);
    Page().Deselect(a);
    Run(ID_JPN_BOLD);
    Page().Select(a, 0);
    ASSERT_EQ(Bold(a), 0);
    ASSERT_EQ(Bold(b), 1);
    EXPECT_EQ(State(ID_JPN_BOLD).m_check, 1);
    Run(ID_JPN_BOLD);
    EXPECT_EQ(Bold(a), 0);
    EXPECT_EQ(Bold(b), 0);

    // Two directions: neither item is marked until the command is used.
    CLbTextParts *vertical = Text("ghi", 0);
    (void)vertical;
    EXPECT_EQ(State(ID_VERTICAL).m_check, 0);
    EXPECT_EQ(State(ID_HORIZONTAL).m_check, 0);
    Run(ID_VERTICAL);
    EXPECT_EQ(State(ID_VERTICAL).m_check, 1);
    EXPECT_TRUE(a->IsVertical());
    EXPECT_TRUE(b->IsVertical());

    Run(ID_ALIGN_CENTRE);
    EXPECT_EQ(a->m_layout.Align(), 1);
    EXPECT_EQ(State(ID_ALIGN_CENTRE).m_check, 1);
}

TEST_F(TextToggles, ArtTextHasNoUnderlineOrShadow)
{
    Open(0);
    auto *art = new CLbArtTextParts;
    art->CreateFromParam(MeasuredArtParam("ABC", 0, 0), 254.0, {-150, -100});
    Page().AddPart(art);
    Page().Select(art, 0);
    EXPECT_FALSE(State(ID_UNDERLINE).m_enabled);
    EXPECT_FALSE(State(ID_SHADOW).m_enabled);
    EXPECT_TRUE(State(ID_JPN_BOLD).m_enabled);
    Run(ID_JPN_BOLD);
    CLbArtTextParts::AttrQuery q;
    art->GetFontNames(3, q);
    EXPECT_NE(q.styles[0], 0);
}

} // namespace

namespace {

struct TextFit : TextToggles {
};

TEST_F(TextFit, FramesTakeTheLabelsOrTheLastSelectedTextsExtent)
{
    Open(0);
    const CPointD label = doc->GetLabelSize(view->CurPage);
    CLbTextParts *a = Text("abc");
    a->Move(-100, -50);
    a->SetAngle(30);
    view->OnCmdMsg(32988, nullptr);
    view->OnCmdMsg(32988, nullptr);
    a->SetAngle(0);
    CRectD f = a->GetTextFrame();
    EXPECT_NEAR(f.Width(), label.x, 0.5);
    EXPECT_NEAR(f.left, -label.x / 2, 0.5);
    EXPECT_EQ(view->Host.UndoCount(), 2u);

    // Three horizontal texts: the others take the width of the one selected
    // last; with the centre kept, their centres stay put.
    Page().Deselect(a);
    CLbTextParts *b = Text("def");
    b->Move(50, 100);
    CLbTextParts *c = Text("ghi");
    c->Move(-300, 150);
    CLbTextParts *reference = Text("jkl");
    reference->SetTextFrame(CRectD(0, 0, 200, 100));
    const double bCentre = (b->GetTextFrame().left + b->GetTextFrame().right) / 2;
    ASSERT_TRUE(State(32990).m_enabled);
    view->OnCmdMsg(32990, nullptr);
    for (CLbTextParts *t : {b, c})
        EXPECT_NEAR(t->GetTextFrame().Width(), 200, 0.5);
    EXPECT_NEAR((b->GetTextFrame().left + b->GetTextFrame().right) / 2, bCentre, 0.5);
    // A vertical text among them: fitting to a block is off.
    Text("mno", 0);
    EXPECT_FALSE(State(32989).m_enabled);
}

} // namespace
