// The text pane typed into with the keyboard as a user does.
#include "TestApp.h"

#include "platform/Codepage.h"

namespace {

struct TextPaneKeys : DesignWindowFixture {
};

} // namespace

// A character typed at the end of a text whose box fits it wraps onto a new
// last line; BackSpace takes it away and leaves the caret at the end, where
// what is typed next goes.
TEST_F(TextPaneKeys, BackSpaceOverAWrappedLastCharacterKeepsTheCaretAtTheEnd)
{
    ASSERT_TRUE(ShowLayout());
    struct Case {
        const char *start, *typed, *then, *expected;
    };
    const Case cases[] = {
        {"HELLO", "X", "Y", "HELLOY"},
        {"打ち合わせ 10時", "会議室A", "B", "打ち合わせ 10時会議室B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        auto *part = new CLbTextParts;
        part->m_layout.SetDirection(1);
        part->SetTextFrame({-300, -40, 300, 40});
        part->ReplaceText(codepage::fromUtf8(c.start).value_or(""));
        // The box fits the text.
        part->MakeSquare();
        Page().AddPart(part);
        const CRectD f = part->GetTextFrame();
        const QPoint at = OnSheet((f.left + f.right) / 2, (f.top + f.bottom) / 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        Idle();
        ASSERT_EQ(Page().m_pInPlaceEditPart, part);
        Key(Qt::Key_End);
        QInputMethodEvent typed;
        typed.setCommitString(QString::fromUtf8(c.typed));
        QApplication::sendEvent(QApplication::focusWidget(), &typed);
        Idle();
        ASSERT_GT(part->Buff()->nLines, 1) << "the typing should wrap";
        Key(Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.then));
        Idle();
        Key(Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(Page().m_pInPlaceEditPart, nullptr);
        EXPECT_EQ(codepage::toUtf8(part->GetText()), c.expected);
        Page().RemovePart(part, true);
    }
}
