// A text being typed meets the ways its typing ends besides the keys of the
// pane: a save with Ctrl+S, a new paper from the menu, the block editing
// tool. A text without a character goes on every one of them; a text with
// characters is kept.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "parts/LbPage.h"
#include "view/VeskTextView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kHorizontalText = 33043, kBlockEdit = 32880;

struct TypingEnd : DesignWindowFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
    }
    // A click on a button of the tool bars, found by its command.
    void Button(unsigned id)
    {
        auto *button = Frame().findChild<QAbstractButton *>(QStringLiteral("id%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        Idle();
    }
    // The horizontal text tool, a click on the label, and the typed keys
    // to the pane that takes them.
    void StartText(const char *typed)
    {
        Button(kHorizontalText);
        const QPoint at = OnSheet(-300, 0);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        Idle();
        ASSERT_NE(Page().m_pInPlaceEditPart, nullptr);
        ASSERT_NE(view->TextPane, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), view->TextPane);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        Idle();
    }
};

TEST_F(TypingEnd, CtrlSWritesATextBeingTypedOnlyWhenItHasCharacters)
{
    const QString path = tmp.filePath(QStringLiteral("typed.VPF"));
    ASSERT_TRUE(Doc()->DoSave(path));
    for (const char *typed : {"", "ab"}) {
        SCOPED_TRACE(typed);
        StartText(typed);
        Key(Qt::Key_S, Qt::ControlModifier);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Each kind of part written names its class once.
        EXPECT_EQ(file.readAll().contains("CLbTextParts"), *typed != 0);
        view->EndTextEditing();
        Idle();
    }
}

TEST_F(TypingEnd, ANewPaperTakesNoEmptyTextIntoItsLabels)
{
    StartText("");
    app->paperChoiceHook = [](FORMDATA &chosen, int &portrait, int &sameLayout) {
        chosen.CopyFrom(sample::TwelveLabelSheet());
        portrait = 1;
        sameLayout = 0;
        return true;
    };
    // Nothing of a design stands on the label: no question about its size.
    app->paperChangeQuestionHook = [](bool hasParts, bool &scale) {
        EXPECT_FALSE(hasParts);
        scale = false;
        return true;
    };
    messages.answers = {IDYES};
    Menu(CVeskPrintApp::ID_PAPER_SETUP);
    ASSERT_EQ(Doc()->FrontPages.size(), 12u);
    EXPECT_EQ(view->TextPane, nullptr);
    for (const auto *side : {&Doc()->FrontPages, &Doc()->BackPages})
        for (const auto &page : *side)
            EXPECT_TRUE(page->GetParts().empty());
}

TEST_F(TypingEnd, TheBlockEditToolEndsTheTyping)
{
    for (const char *typed : {"", "ab"}) {
        SCOPED_TRACE(typed);
        StartText(typed);
        CLbParts *text = Page().m_pInPlaceEditPart;
        Button(kBlockEdit);
        EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
        EXPECT_EQ(view->TextPane, nullptr);
        EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
        EXPECT_TRUE(Frame().QueryCommand(kBlockEdit).m_check);
        EXPECT_FALSE(Frame().QueryCommand(kHorizontalText).m_check);
        if (*typed) {
            ASSERT_EQ(Page().GetParts().size(), 1u);
            EXPECT_EQ(Page().GetParts().front(), text);
            EXPECT_TRUE(Page().IsSelected(text));
        } else {
            EXPECT_TRUE(Page().GetParts().empty());
        }
    }
}

} // namespace
