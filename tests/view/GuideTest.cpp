// Guide lines kept in the profile, the guide commands, and the grid and
// guide line settings dialogs.
#include "ViewFixture.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/SpinEdit.h"
#include "platform/Strings.h"
#include "platform/ui/CmdTarget.h"
#include "view/GridDialog.h"
#include "view/GuideDialog.h"

#include <QComboBox>

namespace {

// The tests send these raw ids through the view's OnCmdMsg, so a changed id shows up here as a
// command that is disabled or does nothing.
constexpr unsigned kGridSettings = 32915, kGuideAdd = 32916, kGuideDeleteAll = 32917, kGuideSettings = 33054;

struct GuideFixture : ViewFixture {
    // A non-null CmdUI makes OnCmdMsg report the command's state instead of running it; Run passes
    // null for the opposite.
    bool Enabled(unsigned id)
    {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state.m_enabled;
    }
    void Run(unsigned id) { view->OnCmdMsg(id, nullptr); }
    // The default "?" tells a missing entry from an empty one: "" means the key was written empty,
    // "?" that it was not written.
    std::string Key(const char *key) { return profile.GetProfileString("Config", key, "?"); }
};

TEST_F(GuideFixture, GuidesAreKeptWithOneDecimalAndComeBackInTheNextWindow)
{
    Open();
    // Saving rounds to one decimal, so 123.44 becomes 123.4 and -7.06 becomes -7.1, while 0 is
    // still written as "0.0".
    view->HorzGuides = {123.44, -7.06};
    view->VertGuides = {0};
    view->SaveGuides();
    EXPECT_EQ(profile.GetProfileInt("Config", "GuidelineData", -1), 1);
    EXPECT_EQ(Key("GuidelineHorzPos"), "123.4,-7.1");
    EXPECT_EQ(Key("GuidelineVertPos"), "0.0");

    CVeskView second;
    doc->AddView(&second);
    second.OnInitialUpdate();
    EXPECT_EQ(second.HorzGuides, (std::vector<double>{123.4, -7.1}));
    EXPECT_EQ(second.VertGuides, (std::vector<double>{0.0}));
    // The second view lives on the stack, so the document must let go of it before the scope ends.
    doc->RemoveView(&second);
}

TEST_F(GuideFixture, ProfileTextsAreReadPieceByPieceWithinBounds)
{
    Open();
    // An empty piece is a guide at 0; what is no finite position on the
    // label's workspace is dropped.
    profile.WriteProfileString("Config", "GuidelineHorzPos", "10.5,,abc,1e400,nan,-20");
    // An empty text as a whole means no guides, unlike an empty piece between two commas.
    profile.WriteProfileString("Config", "GuidelineVertPos", "");
    view->HorzGuides.clear();
    view->VertGuides.clear();
    view->LoadGuides();
    // Of six pieces four remain: 10.5, the empty one and "abc" both read as 0, and -20. The
    // overflowing 1e400 and nan are dropped.
    EXPECT_EQ(view->HorzGuides, (std::vector<double>{10.5, 0, 0, -20}));
    EXPECT_TRUE(view->VertGuides.empty());
}

TEST_F(GuideFixture, AddingPutsACrossOnTheCentreAndDeletingAllClearsTheProfile)
{
    Open();
    EXPECT_FALSE(Enabled(kGuideDeleteAll));
    ASSERT_TRUE(Enabled(kGuideAdd));
    Run(kGuideAdd);
    Run(kGuideAdd);
    const CRectD label = view->CurrentLabelRect();
    // Both runs add a line at the same place; duplicates are kept, hence two equal entries in each
    // list.
    EXPECT_EQ(view->HorzGuides, (std::vector<double>(2, (label.top + label.bottom) / 2)));
    EXPECT_EQ(view->VertGuides, (std::vector<double>(2, (label.left + label.right) / 2)));
    ASSERT_TRUE(Enabled(kGuideDeleteAll));
    Run(kGuideDeleteAll);
    EXPECT_TRUE(view->HorzGuides.empty() && view->VertGuides.empty());
    EXPECT_EQ(profile.GetProfileInt("Config", "GuidelineData", -1), 0);
    // Deleting writes empty texts over the old positions, so "" is expected here and not the "?"
    // of a missing key.
    EXPECT_EQ(Key("GuidelineHorzPos"), "");
    EXPECT_EQ(Key("GuidelineVertPos"), "");
    // Sheet view has no guides to add.
    view->SheetView = 1;
    EXPECT_FALSE(Enabled(kGuideAdd));
    EXPECT_FALSE(Enabled(32913));
}

TEST_F(GuideFixture, GridPitchOutsideOneToHundredKeepsTheDialogOpen)
{
    Open();
    for (const char *text : {"0", "101", "abc"}) {
        messages.shown.clear();
        // Starts at -1 so that the 0 checked below proves the responder ran and that OnOK left the
        // dialog without a result.
        int result = -1;
        // The responder has to exist before Run, because the command opens a modal dialog and
        // returns only when that is finished.
        SheetDialog::ModalResponder respond([&](SheetDialog &d) {
            auto &dlg = static_cast<CGridDialog &>(d);
            dlg.m_pitch->setText(QString::fromLatin1(text));
            dlg.OnOK();
            result = dlg.Result();
        });
        Run(kGridSettings);
        EXPECT_EQ(result, 0) << text;
        ASSERT_EQ(messages.shown.size(), 1u) << text;
        EXPECT_EQ(messages.lastText(), strings::text(42062));
        EXPECT_EQ(view->GridPitch, 100);
    }
}

TEST_F(GuideFixture, GridSettingsWriteOnlyWhatChanged)
{
    profile.WriteProfileInt("Config", "GridPitch", 105);
    Open();
    QString shown;
    {
        // 10.5 mm shows as 10; confirmed as it is, it becomes 10 mm.
        SheetDialog::ModalResponder respond([&](SheetDialog &d) {
            auto &dlg = static_cast<CGridDialog &>(d);
            shown = dlg.m_pitch->text();
            dlg.OnOK();
        });
        Run(kGridSettings);
    }
    EXPECT_EQ(shown, QStringLiteral("10"));
    EXPECT_EQ(view->GridPitch, 100);
    EXPECT_EQ(profile.GetProfileInt("Config", "GridPitch", 0), 100);
    // The type was not touched in the dialog, so its key must still be missing although OK was
    // pressed.
    EXPECT_EQ(Key("GridType"), "?");

    {
        SheetDialog::ModalResponder respond([](SheetDialog &d) {
            auto &dlg = static_cast<CGridDialog &>(d);
            dlg.m_colorButton->SetColor(RGB(255, 0, 0));
            dlg.m_type->setCurrentIndex(2);
            dlg.OnOK();
        });
        Run(kGridSettings);
    }
    EXPECT_EQ(view->GridColor, RGB(255, 0, 0));
    EXPECT_EQ(view->GridType, 2);
    EXPECT_EQ(profile.GetProfileInt("Config", "GridColor", 0), int(RGB(255, 0, 0)));
    EXPECT_EQ(Key("GridFront"), "?");
}

TEST_F(GuideFixture, GuideSettingsOfferTheSevenLineStyles)
{
    Open();
    {
        SheetDialog::ModalResponder respond([](SheetDialog &d) {
            auto &dlg = static_cast<CGuideDialog &>(d);
            ASSERT_EQ(dlg.m_pattern->count(), 7);
            EXPECT_EQ(dlg.m_pattern->ValueAt(0), 1);
            // The first entry has index 0 but value 1, so the two must not be mixed up; choosing
            // index 5 below is expected to give GuideType 5.
            EXPECT_EQ(dlg.m_pattern->currentIndex(), 0);
            dlg.m_pattern->setCurrentIndex(5); // cut line
            dlg.OnOK();
        });
        Run(kGuideSettings);
    }
    EXPECT_EQ(view->GuideType, 5);
    EXPECT_EQ(profile.GetProfileInt("Config", "GuidelineType", -1), 5);
    EXPECT_EQ(Key("GuidelineColor"), "?");
}

} // namespace
