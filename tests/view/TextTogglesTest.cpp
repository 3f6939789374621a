// The text style toggles, the writing direction and the alignment commands:
// on the selected texts as one undo step, or on the defaults for new text.
#include "../textengine/ArtTextFixtures.h"
#include "../textparts/TextPartTestSupport.h"
#include "ViewFixture.h"
#include "parts/LbPage.h"
#include "platform/ui/CmdTarget.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/TextAttrSet.h"
#include "view/CopyFontAttrDlg.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// Sends text commands to the view by id and checks which parts change, what the menu state reports
// and how many undo steps result. The fixture's helpers share one path: a text is added to the
// current page and selected, then OnCmdMsg either queries a command or runs it. With no text
// selected, the style commands go to the document's defaults for new text. Selection order matters
// in the fit and copy tests, because the text selected last is the reference the others follow.
constexpr unsigned ID_JPN_BOLD = 32876, ID_UNDERLINE = 32879, ID_SHADOW = 32878, ID_LATIN_BOLD = 33007;
constexpr unsigned ID_VERTICAL = 32872, ID_HORIZONTAL = 32875, ID_ALIGN_CENTRE = 32865;

struct TextToggles : ViewFixture {
    CLbPage &Page() { return *view->CurPage; }
    // The page takes over the released part, so the returned pointer is only borrowed. Selecting
    // adds to the selection instead of replacing it, and the newest text becomes the one selected
    // last. Direction 1 is horizontal, 0 vertical.
    CLbTextParts *Text(const char *utf8, int direction = 1)
    {
        CLbTextParts *t = TextPart(Sjis(utf8), direction).release();
        Page().AddPart(t);
        Page().Select(t, 0);
        return t;
    }
    // A non-null CmdUI makes OnCmdMsg report the enabled and check state without running the
    // command; Run passes null to execute it.
    ui::CmdUI State(unsigned id)
    {
        ui::CmdUI ui(id);
        view->OnCmdMsg(id, &ui);
        return ui;
    }
    void Run(unsigned id) { view->OnCmdMsg(id, nullptr); }
};

// Reads flag 0, Japanese bold, from the part itself, so the expectations do not rest on the menu
// state.
int Bold(CLbTextParts *t)
{
    TextCommonAttrs a;
    t->GetProperty(CLbTextParts::KIND_STYLE_FLAGS, &a, nullptr);
    return a.flags[0];
}

TEST_F(TextToggles, WithoutTextTheDefaultsChangeAndNothingElse)
{
    Open(2);
    // Cleared so that the IsModified check below sees only what the commands do.
    doc->SetModifiedFlag(false);
    Page().Select(Page().GetParts().front(), 0); // a figure
    const int paints = view->PaintCount();
    const TEXTSTYLE before = doc->DefaultAttributes.textStyle;
    Run(ID_JPN_BOLD);
    // The expected bit is worked out from the old one, so the test holds whether the defaults
    // start bold or plain: 0 gives 1, 1 gives 0.
    EXPECT_EQ(doc->DefaultAttributes.textStyle.DecoJpn() & 1, (before.DecoJpn() & 1) ^ 1);
    EXPECT_EQ(State(ID_JPN_BOLD).m_check, (before.DecoJpn() & 1) ^ 1);
    Run(ID_ALIGN_CENTRE);
    EXPECT_EQ(doc->DefaultAttributes.textAlign, 1);
    Run(ID_VERTICAL);
    EXPECT_EQ(doc->DefaultAttributes.textDirection, 0);
    EXPECT_EQ(State(ID_VERTICAL).m_check, 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->Host.UndoCount(), 0u);
    // Carries out a pending repaint, if the commands asked for one, before the paint counts are
    // compared.
    view->UpdateWindow();
    EXPECT_EQ(view->PaintCount(), paints);

    // The Latin style of the defaults matters only when the faces differ.
    ASSERT_EQ(doc->DefaultAttributes.textStyle.JpnFace(), doc->DefaultAttributes.textStyle.EngFace());
    EXPECT_FALSE(State(ID_LATIN_BOLD).m_enabled);
    doc->DefaultAttributes.textStyle.SetEngFace("Arial");
    EXPECT_TRUE(State(ID_LATIN_BOLD).m_enabled);

    // A locked part among the selected ones: every toggle is off.
    Page().GetParts().front()->SetLocked(1);
    // The locked figure is still the only part selected, so a lock turns the commands off even
    // where they would reach only the defaults.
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
    // Both texts are plain again at this point. Running the command on b alone and then selecting
    // a again gives the mixed state a = 0, b = 1.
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
    // a and b are horizontal and the new text is vertical; the command gives all three direction
    // 0, so the item can be checked.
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
    // Bold() takes a CLbTextParts, so the art text's style is read through its own query. Only a
    // non-zero style is required, not a particular value.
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
    // Run twice while the text is turned by 30 degrees: each run is an undo step of its own, hence
    // the count of 2. The angle goes back to 0 before the frame is measured.
    view->OnCmdMsg(32988, nullptr);
    view->OnCmdMsg(32988, nullptr);
    a->SetAngle(0);
    CRectD f = a->GetTextFrame();
    EXPECT_NEAR(f.Width(), label.x, 0.5);
    // Label coordinates have their origin in the middle, so a frame as wide as the label starts at
    // minus half its width.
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
    // Taken before the command, since both edges move when the width changes and only their
    // midpoint should stay.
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

namespace {

struct TextAttrCopy : TextToggles {
    static int Flag(CLbTextParts *t, int index)
    {
        TextCommonAttrs a;
        t->GetProperty(CLbTextParts::KIND_STYLE_FLAGS, &a, nullptr);
        return a.flags[index];
    }
    // Only the flag marked in apply is written, so setting shadow after bold leaves bold on. The
    // result is not looked at; a failed set would show up in the later expectations.
    static void SetFlag(CLbTextParts *t, int index)
    {
        TextStyleFlags flags;
        flags.apply[index] = true;
        flags.value[index] = 1;
        int result = 1;
        t->SetTextAttribute(nullptr, CLbTextParts::KIND_STYLE_FLAGS, {}, &flags, result);
    }
    static void SetSize(CLbTextParts *t, int tenths)
    {
        int result = 1;
        t->SetTextAttribute(nullptr, CLbTextParts::KIND_SIZE, tenths, nullptr, result);
    }
};

TEST_F(TextFit, FitFrameToTextShrinksTheFramesOfTheSelectedTexts)
{
    Open(0);
    CLbTextParts *justified = Text("abc");
    justified->m_layout.SetAlign(3);
    const CRectD kept = justified->GetTextFrame();
    ASSERT_FALSE(State(33025).m_enabled) << "justified text keeps its frame";
    // The justified text stays selected. One text that can be fitted is enough to enable the
    // command, which then passes over the justified one.
    CLbTextParts *a = Text("abc");
    a->Move(-200, 0);
    const CRectD before = a->GetTextFrame();
    ASSERT_TRUE(State(33025).m_enabled);
    view->OnCmdMsg(33025, nullptr);
    const CRectD after = a->GetTextFrame();
    EXPECT_LT(after.Width(), before.Width() / 2);
    // Left-aligned: the top-left corner stays.
    EXPECT_NEAR(after.left, before.left, 0.5);
    EXPECT_NEAR(after.top, before.top, 0.5);
    EXPECT_EQ(justified->GetTextFrame(), kept);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());
    // A locked part among the selected ones: off.
    justified->SetLocked(1);
    EXPECT_FALSE(State(33025).m_enabled);
}

TEST_F(TextAttrCopy, EachGroupCopiesItsAttributesFromTheTextSelectedLast)
{
    Open(0);
    CLbTextParts *target = Text("abc");
    CLbTextParts *vertical = Text("def", 0);
    CLbTextParts *reference = Text("ghi");
    SetSize(reference, 240);
    SetFlag(reference, 0); // Japanese bold
    SetFlag(reference, 3); // shadow
    ASSERT_TRUE(State(32992).m_enabled);

    ASSERT_TRUE(view->CopyTextAttributes(CVeskView::kCopySize));
    EXPECT_EQ(target->FirstCharStyle().Size(), 240);
    EXPECT_EQ(Flag(target, 0), 0);
    EXPECT_EQ(Flag(target, 3), 0);
    // The font group brings bold but not shadow; shadow arrives only with the decoration group,
    // ticked in the dialog below.
    ASSERT_TRUE(view->CopyTextAttributes(CVeskView::kCopyFont));
    EXPECT_EQ(Flag(target, 0), 1);
    EXPECT_EQ(Flag(target, 3), 0);
    EXPECT_EQ(view->Host.UndoCount(), 2u);

    // Through the dialog, every group ticked: the shadow too; each text
    // keeps its own writing direction.
    {
        // Must exist before the command runs, because the dialog is answered while OnCmdMsg is
        // still executing. The cast relies on this command opening a CCopyFontAttrDlg.
        SheetDialog::ModalResponder responder([](SheetDialog &d) {
            auto &dlg = static_cast<CCopyFontAttrDlg &>(d);
            EXPECT_TRUE(dlg.m_font->isChecked() && dlg.m_size->isChecked() && dlg.m_decoration->isChecked());
            d.OnOK();
        });
        view->OnCmdMsg(32992, nullptr);
        EXPECT_EQ(responder.shown, 1);
    }
    EXPECT_EQ(Flag(target, 3), 1);
    EXPECT_EQ(Flag(vertical, 3), 1);
    EXPECT_EQ(vertical->FirstCharStyle().Size(), 240);
    EXPECT_TRUE(vertical->m_layout.IsVertical());
    // Three groups copied through the dialog add one step to the two direct copies.
    EXPECT_EQ(view->Host.UndoCount(), 3u);

    // A locked reference still gives; a locked text to change turns it off.
    reference->SetLocked(1);
    EXPECT_TRUE(State(32992).m_enabled);
    target->SetLocked(1);
    EXPECT_FALSE(State(32992).m_enabled);
}

TEST_F(TextAttrCopy, TheDialogNeedsOneGroupTicked)
{
    Open(0);
    CCopyFontAttrDlg dlg(view);
    dlg.OnInitDialog();
    auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("id1"));
    ASSERT_NE(ok, nullptr);
    // All three boxes start ticked, so these clicks clear font and size and leave decoration as
    // the last one.
    for (QCheckBox *box : {dlg.m_font, dlg.m_size})
        box->click();
    EXPECT_TRUE(ok->isEnabled());
    dlg.m_decoration->click();
    EXPECT_FALSE(ok->isEnabled());
    dlg.m_size->click();
    EXPECT_TRUE(ok->isEnabled());
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 1);
    // The weights 1, 2 and 4 give each combination its own sum; 2 means size alone was chosen.
    EXPECT_EQ(dlg.m_bFont + dlg.m_bSize * 2 + dlg.m_bDecoration * 4, 2);
}

TEST(TextAttrCopyIds, TheSizeGroupFollowsTheReferencesSizeMode)
{
    struct Case {
        int autoFit, shape;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {0, 0, {2, 3, 106}},
        {0, 1, {2, 3, 4, 106}},
        {0, 2, {2, 3, 5, 106}},
        {2, 1, {2, 106}},
        {1, 1, {106}}, // the frame fits the size: only the mode is copied
    };
    for (const Case &c : cases) {
        TEXTSTYLE style = DefaultTextStyle();
        style.SetShape(c.shape);
        TEXTLAYOUT layout;
        layout.SetAutoFit(c.autoFit);
        TEXTATTRSET set;
        // Starts from an empty set, so the ids found are exactly those the size group marks. With
        // auto fit 0, shape 1 adds id 4 and shape 2 adds id 5; auto fit 2 drops id 3 and the
        // shape's id, leaving 2 and 106.
        CVeskView::MarkCopiedTextAttributes(set, CVeskView::kCopySize, style, layout);
        std::vector<int> ids;
        for (int id : set.ids) {
            // A negative id ends the used part of the array.
            if (id < 0)
                break;
            ids.push_back(id);
        }
        EXPECT_EQ(ids, c.ids) << c.autoFit << " " << c.shape;
    }
}

} // namespace
