// The position page: proportional sizes while typing, arrows that step by a
// tenth, the angle's range and the wizard role.
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/PositionPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

struct PositionPage : ::testing::Test {
    Profile profile;
    MessageRecorder messages;
    CPositionPage page;

    void SetUp() override { Profile::setApp(&profile); }
    void TearDown() override { Profile::setApp(nullptr); }
    QLineEdit *Edit(unsigned id) { return ui::FindControl<QLineEdit>(&page, id); }
    void Open(const char *w, const char *h, bool keepRatio = false)
    {
        page.m_strX = "12.3";
        page.m_strY = "4.0";
        page.m_strWidth = w;
        page.m_strHeight = h;
        page.m_strAngle = "330.0";
        page.m_bKeepRatio = keepRatio;
        ASSERT_TRUE(page.OnInitDialog());
    }
};

} // namespace

TEST_F(PositionPage, TypingOneSideKeepsTheProportion)
{
    const struct {
        const char *w0, *h0;
        unsigned typedInto;
        const char *typed, *other;
    } cases[] = {
        {"40.0", "10.0", 1128, "30", "7.5"},   {"40.0", "10.0", 1128, "33", "8.2"},
        {"40.0", "10.0", 1113, "5", "20"},     {"10.0", "10.0", 1113, "12.34", "12.3"},
        {"10.0", "20.0", 1128, "15", "30"},    {"0.0", "20.0", 1128, "15", "0"},
        {"0.0", "20.0", 1128, "7.5", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.w0) + " x " + c.h0 + ", typed " + c.typed);
        CPositionPage page;
        page.m_strWidth = c.w0;
        page.m_strHeight = c.h0;
        page.m_bKeepRatio = true;
        page.OnInitDialog();
        const unsigned otherId = c.typedInto == 1128 ? 1113 : 1128;
        ui::FindControl<QLineEdit>(&page, c.typedInto)->setText(c.typed);
        EXPECT_EQ(ui::FindControl<QLineEdit>(&page, otherId)->text(), c.other);
        EXPECT_FALSE(page.m_bWidthChanging || page.m_bHeightChanging) << "one edit, one update";
        EXPECT_TRUE(page.IsModified());
    }
    // Without the flag the other side stays.
    CPositionPage free;
    free.m_strWidth = "40.0";
    free.m_strHeight = "10.0";
    free.OnInitDialog();
    ui::FindControl<QLineEdit>(&free, 1128)->setText("30");
    EXPECT_EQ(ui::FindControl<QLineEdit>(&free, 1113)->text(), "10.0");
}

TEST_F(PositionPage, ArrowsStepTheirBoxByATenthWithoutLimit)
{
    Open("20.0", "10.0", true);
    page.StepControl(1526, 1);
    EXPECT_EQ(Edit(1129)->text(), "12.4");
    for (int i = 0; i < 200; ++i)
        page.StepControl(1526, -1);
    EXPECT_EQ(Edit(1129)->text(), "-7.6");
    EXPECT_TRUE(page.IsModified());
    // The width's arrows step the width, and the height follows it.
    page.StepControl(1525, 1);
    EXPECT_EQ(Edit(1128)->text(), "20.1");
    EXPECT_EQ(Edit(1113)->text(), "10");
    // The angle's arrows set whole degrees and stop at 0 and 360.
    for (int i = 0; i < 40; ++i)
        page.StepControl(1503, 1);
    EXPECT_EQ(Edit(1106)->text(), "360");
}

TEST_F(PositionPage, AnglesOutsideTheCircleAreRefused)
{
    Open("20.0", "10.0");
    const struct {
        const char *angle;
        bool ok;
    } cases[] = {{"-1", false}, {"361", false}, {"0", true}, {"360", true}, {"359.5", true}, {"360.9", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        messages.shown.clear();
        Edit(1106)->setText(c.angle);
        EXPECT_EQ(page.OnKillActive(), c.ok);
        EXPECT_EQ(messages.shown.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            EXPECT_EQ(messages.lastText(), QStringLiteral("角度は 0～360°の範囲で指定してください。"));
        }
    }
    // After the sheet's own check failed, the page refuses once, silently.
    messages.shown.clear();
    page.m_bSkipNextCheck = true;
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_TRUE(messages.shown.empty());
    // A page never shown has nothing to check.
    CPositionPage unseen;
    unseen.m_strAngle = "999";
    EXPECT_TRUE(unseen.CheckAngle());
}

TEST_F(PositionPage, WizardRoleAndTheOpenersFlags)
{
    page.m_nWizardFlag = 52;
    page.m_bSizeEditable = false;
    page.m_bAngleEditable = false;
    Open("20.0", "10.0");
    EXPECT_TRUE(ui::FindControl(&page, 1776)->isHidden());
    EXPECT_TRUE(ui::FindControl(&page, 1777)->isHidden());
    EXPECT_TRUE(page.CheckAngle());
    EXPECT_EQ(page.m_nWizardFlag, 52);
    // Read-only size, no angle.
    EXPECT_TRUE(Edit(1128)->isHidden());
    EXPECT_FALSE(ui::FindControl(&page, 1568)->isHidden());
    EXPECT_EQ(ui::FindControl<QLabel>(&page, 1546)->text(), "10.0");
    EXPECT_FALSE(Edit(1106)->isEnabled());

    profile.WriteProfileInt("Settings", "WizardMode", 1);
    CPositionPage wizard;
    wizard.m_nWizardFlag = 52;
    wizard.OnInitDialog();
    auto *list = ui::FindControl<QComboBox>(&wizard, 1776);
    ASSERT_EQ(list->count(), 21);
    EXPECT_EQ(list->currentText(), QStringLiteral("  52 : 部署名2(宛名)"));
    list->setCurrentIndex(1);
    EXPECT_TRUE(wizard.CheckAngle());
    EXPECT_EQ(wizard.m_nWizardFlag, 10);
    // A role the list does not know shows the first entry.
    CPositionPage unknown;
    unknown.m_nWizardFlag = 33;
    unknown.OnInitDialog();
    EXPECT_EQ(ui::FindControl<QComboBox>(&unknown, 1776)->currentIndex(), 0);
}
