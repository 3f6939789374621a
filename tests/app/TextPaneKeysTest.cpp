// The text pane typed into with the keyboard as a user does, against a plain
// model of the text and its caret: texts of several line lengths, both
// writing directions, random keys from fixed seeds.
#include "TestApp.h"

#include "../support/TextPaneKeys.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct TextPaneKeys : DesignWindowFixture {
    // Types the script into a new text set up by config, then ends the
    // typing and takes the text away again; what differed, if anything.
    std::string Play(uint8_t config, const std::vector<uint8_t> &script)
    {
        const std::string fault =
            textkeys::PlayScript(*view, messages, config, script.data(), script.size(), [this] { Idle(); });
        if (CLbParts *part = Page().m_pInPlaceEditPart) {
            Key(Qt::Key_End, Qt::ControlModifier);
            const auto &parts = Page().GetParts();
            if (std::find(parts.begin(), parts.end(), part) != parts.end())
                Page().RemovePart(part, true);
        }
        messages.shown.clear();
        return fault;
    }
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

// Cut, copy and paste against the model, with clicks into the text between
// them: a copy with nothing selected after a click leaves on the clipboard
// what a cut put there before.
TEST_F(TextPaneKeys, CutCopyPasteAndClicksFollowThePlainModel)
{
    ASSERT_TRUE(ShowLayout());
    // Bytes of the script (see tests/support/TextPaneKeys.h): 142/143
    // Shift+Left/Right, 248 cut, 249/250 copy, 251/252 paste, 253 to 255
    // a click, 136 Home, 139 Page Down, 140 Ctrl+Z, 80 "２０".
    const std::vector<uint8_t> script = {142, 142, 249, 136, 251, 253, 143, 143, 248,
                                         139, 251, 254, 80,  255, 140, 250, 252};
    for (const uint8_t config : {0x0C, 0x0D}) { // "HELLO", horizontal and vertical
        const std::string fault = Play(config, script);
        EXPECT_TRUE(fault.empty()) << fault;
    }
}

// Every set-up (both directions, four line lengths, four starting texts)
// with random keys of fixed seeds; the fuzz harness of the same name plays
// longer.
TEST_F(TextPaneKeys, RandomKeysKeepTheTextAndCaretOfThePlainModel)
{
    ASSERT_TRUE(ShowLayout());
    for (uint8_t config = 0; config < 32; ++config) {
        std::mt19937 random(1000u + config);
        std::uniform_int_distribution<int> byte(0, 255);
        std::vector<uint8_t> script(160);
        for (uint8_t &b : script)
            b = uint8_t(byte(random));
        const std::string fault = Play(config, script);
        EXPECT_TRUE(fault.empty()) << "seed " << 1000 + config << ", " << fault;
    }
}
