// Measurement, line breaking with the forbidden-character rules, spacing,
// alignment and frame fitting, against the exact fake device.

#include "textengine/TextEngineTest.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

class TextLayoutTest : public TextEngineTest<FakeTextMetrics>
{
protected:
    std::string lineText(int i)
    {
        const TEXTLINE &l = b().lines[size_t(i)];
        return std::string(reinterpret_cast<const char *>(b().text.data()) + l.first, l.count);
    }
};

TEST_F(TextLayoutTest, MeasuresFullAndHalfWidthWithFallbacks)
{
    e.SetTextFrame({0, 0, 1000, 100});
    SetText(e, &dc, Sjis("あaｱ\n"), UnitStyle(20));
    EXPECT_EQ(b().advance[0], 20); // full width
    EXPECT_EQ(b().advance[1], 0);  // trail byte
    EXPECT_EQ(b().advance[2], 10); // Latin
    EXPECT_EQ(b().advance[3], 10); // half-width katakana
    EXPECT_EQ(b().advance[4], 0);  // line feed
    // Fonts of a style are made per character, in the class's face.
    EXPECT_EQ(dc.lastSpec.faceName, Sjis("ＭＳ 明朝"));
    EXPECT_EQ(dc.lastSpec.height, -20);

    // A face that is not installed leaves the device's font, which measures
    // nothing here: one em, or half of it.
    TEXTSTYLE missing = UnitStyle(20);
    missing.SetJpnFace("NoSuchFace");
    missing.SetEngFace("NoSuchFace");
    SetText(e, &dc, Sjis("あa"), missing);
    EXPECT_EQ(b().advance[0], 20);
    EXPECT_EQ(b().advance[2], 10);
}

TEST_F(TextLayoutTest, SpacingIsAPercentOfTheMeanAdvanceWithAFloor)
{
    e.SetTextFrame({0, 0, 1000, 100});
    struct Case {
        int spacing;
        double second; // start of the second of two characters of advance 10
    } cases[] = {{0, 10}, {10, 11}, {-20, 8}, {-100, 5}, {-200, 5}};
    for (const Case &c : cases) {
        e.m_layout.SetColumnSpacing(int16_t(c.spacing));
        SetText(e, &dc, "ab", UnitStyle(20));
        EXPECT_DOUBLE_EQ(b().position[1], c.second) << c.spacing;
        EXPECT_DOUBLE_EQ(b().lines[0].length, c.second + 10) << c.spacing;
        EXPECT_DOUBLE_EQ(b().position[2], c.second + 10) << "end of text";
        e.DiscardEditBuffer();
    }
}

TEST_F(TextLayoutTest, WrapsAndKeepsAnOverwideCharacterAlone)
{
    e.SetTextFrame({0, 0, 50, 100});
    SetText(e, &dc, "abcdefgh", UnitStyle(20)); // 10 each, 5 per line
    ASSERT_EQ(b().nLines, 2);
    EXPECT_EQ(lineText(0), "abcde");
    EXPECT_EQ(lineText(1), "fgh");
    EXPECT_EQ(b().lines[0].length, 50);

    e.SetTextFrame({0, 0, 15, 100});
    SetText(e, &dc, Sjis("あい"), UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    EXPECT_EQ(lineText(0), Sjis("あ"));
    EXPECT_EQ(lineText(1), Sjis("い"));
}

TEST_F(TextLayoutTest, LineStartForbiddenCharacterIsSqueezedIn)
{
    // Four kana of 20 and 。 in a frame of 90: 。 ends at 100, but with -50 %
    // spacing at 100 - 4 * 10 = 60. The line keeps it and fills the frame.
    e.SetTextFrame({0, 0, 90, 100});
    SetText(e, &dc, Sjis("あいうえ。か"), UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    EXPECT_EQ(lineText(0), Sjis("あいうえ。"));
    EXPECT_EQ(lineText(1), Sjis("か"));
    const TEXTLINE &l = b().lines[0];
    EXPECT_EQ(l.spacingMode, 5);
    EXPECT_DOUBLE_EQ(l.length, 90);
    EXPECT_DOUBLE_EQ(l.spacing, (90.0 - 100.0) * 200.0 / (100.0 + 20.0 * 3));

    // The paragraph's line feed stays on the squeezed line: no empty line
    // comes between it and the next paragraph.
    SetText(e, &dc, Sjis("あいうえ。\nか"), UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    EXPECT_EQ(lineText(0), Sjis("あいうえ。\n"));
    EXPECT_EQ(lineText(1), Sjis("か"));
    EXPECT_DOUBLE_EQ(b().lines[0].length, 90);
    EXPECT_DOUBLE_EQ(b().lines[1].position, 20);

    // At the end of the text the squeezed line keeps everything.
    SetText(e, &dc, Sjis("あいうえ。"), UnitStyle(20));
    EXPECT_EQ(b().nLines, 1);
    EXPECT_DOUBLE_EQ(b().lines[0].length, 90);

    // Too long even when squeezed: the character starts the next line.
    e.SetTextFrame({0, 0, 25, 100});
    SetText(e, &dc, Sjis("あ。"), UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    EXPECT_EQ(lineText(0), Sjis("あ"));
    EXPECT_EQ(lineText(1), Sjis("。"));

    // Half-width forbidden characters count too, and no rule applies in
    // auto-fit: lines end only at line feeds.
    e.SetTextFrame({0, 0, 40, 100});
    SetText(e, &dc, "abcd)", UnitStyle(20));
    EXPECT_EQ(b().nLines, 1);
    e.m_layout.SetAutoFit(1);
    SetText(e, &dc, Sjis("あいうえおかきくけこ\nさ"), UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    EXPECT_EQ(b().lines[0].count, 21);
    EXPECT_EQ(b().lines[0].spacingMode, 0);
}

TEST_F(TextLayoutTest, LineEndForbiddenCharacterMovesDown)
{
    // 「 is the last character that fits: it goes down with the next one,
    // and the shortened line is stretched to the frame.
    e.SetTextFrame({0, 0, 70, 100});
    SetText(e, &dc, Sjis("あい「うえ」"), UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    EXPECT_EQ(lineText(0), Sjis("あい"));
    EXPECT_EQ(lineText(1), Sjis("「うえ」"));
    EXPECT_EQ(b().lines[0].spacingMode, 5);
    EXPECT_DOUBLE_EQ(b().lines[0].length, 70);
    EXPECT_DOUBLE_EQ(b().position[2], 50); // い pushed to the end

    // As the first character of the line it stays.
    e.SetTextFrame({0, 0, 30, 100});
    SetText(e, &dc, Sjis("「うえ"), UnitStyle(20));
    EXPECT_EQ(lineText(0), Sjis("「"));
}

TEST_F(TextLayoutTest, NoLineStartsWithAClosingMark)
{
    // Characters of 20; the frame width and the lines it gives.
    struct Case {
        const char *text;
        double width;
        std::vector<const char *> lines;
    } cases[] = {
        // ょ does not fit: ょっ hang together, squeezed onto the line.
        {"あいうえおかきちょっと", 160, {"あいうえおかきちょっ", "と"}},
        // Too little room to hang them: ち goes down with ょっ.
        {"あちょっと", 45, {"あ", "ちょっ", "と"}},
        {"あい。」う", 45, {"あ", "い。」", "う"}},
        // The break moves back past closing marks only: 「 may start a line.
        {"あ「っ。う", 45, {"あ", "「っ。", "う"}},
        {"日本語の文字入力、テスト。ラーメン「ちょっと」", 160,
         {"日本語の文字入力、", "テスト。ラーメン", "「ちょっと」"}},
        // A middle dot joins the word before it, full or half width.
        {"北海道・東北", 65, {"北海道・", "東北"}},
        {"ﾎｯｶｲﾄﾞｳ･ﾄｳﾎｸ", 75, {"ﾎｯｶｲﾄﾞｳ･", "ﾄｳﾎｸ"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        e.SetTextFrame({0, 0, c.width, 100});
        SetText(e, &dc, Sjis(c.text), UnitStyle(20));
        std::vector<std::string> lines;
        for (int i = 0; i < b().nLines; ++i)
            lines.push_back(codepage::toUtf8(lineText(i)));
        EXPECT_EQ(lines, std::vector<std::string>(c.lines.begin(), c.lines.end()));
        e.DiscardEditBuffer();
    }

    // Every frame from two characters wide up: no line after the first
    // starts with a line-start-forbidden character.
    const std::string text = Sjis("日本語の文字入力、テスト。ラーメン「ちょっと」ね。北海道・東北");
    for (int width = 45; width <= 480; width += 5) {
        e.SetTextFrame({0, 0, double(width), 100});
        SetText(e, &dc, text, UnitStyle(20));
        for (int i = 1; i < b().nLines; ++i) {
            const TEXTLINE &l = b().lines[size_t(i)];
            EXPECT_FALSE(IsLineStartForbidden(&b().text[l.first], b().CharLen(l.first, l.first + l.count)))
                << width << ": " << codepage::toUtf8(lineText(i));
        }
        e.DiscardEditBuffer();
    }
}

// A number or a Latin word (letters and digits, half or full width, with the
// marks inside them) goes to the next line whole when it does not fit, as
// long as something stands before it on the line; only a word longer than
// the line is broken inside. Across and down alike.
TEST_F(TextLayoutTest, NumbersAndWordsMoveDownWhole)
{
    // Full-width characters of 20, half-width ones of 10.
    struct Case {
        const char *text;
        double width;
        std::vector<const char *> lines;
    } cases[] = {
        {"あいうえお23階", 110, {"あいうえお", "23階"}},
        {"HAPPY BIRTHDAY", 110, {"HAPPY ", "BIRTHDAY"}},
        {"あいうえお２３階", 125, {"あいうえお", "２３階"}},
        {"TEL 03-1234-5678", 120, {"TEL ", "03-1234-5678"}},
        {"mail taro.yamada@example.jp", 220, {"mail ", "taro.yamada@example.jp"}},
        // A comma that would be squeezed onto the line stays inside its
        // number: the number goes down, at its natural spacing.
        {"あいうえ1,000円", 95, {"あいうえ", "1,000円"}},
        // An opening bracket goes down with the number it opens.
        {"あいう(23)", 80, {"あいう", "(23)"}},
        // A closing mark that must not start a line takes the number with it.
        {"あ23。", 40, {"あ", "23。"}},
        // Longer than the line: broken where the line is full, but only once
        // it starts a line of its own.
        {"abcdefgh", 50, {"abcde", "fgh"}},
        {"あabcdefgh", 50, {"あ", "abcde", "fgh"}},
    };
    for (int direction : {1, 0}) {
        e.m_layout.SetDirection(direction);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.text) + (direction ? " across" : " down"));
            e.SetTextFrame(direction ? CRectD(0, 0, c.width, 100) : CRectD(0, 0, 100, c.width));
            SetText(e, &dc, Sjis(c.text), UnitStyle(20));
            std::vector<std::string> lines;
            for (int i = 0; i < b().nLines; ++i)
                lines.push_back(codepage::toUtf8(lineText(i)));
            EXPECT_EQ(lines, std::vector<std::string>(c.lines.begin(), c.lines.end()));
            // A line shortened for a word is not stretched: it keeps its
            // natural spacing.
            EXPECT_EQ(b().lines[0].spacingMode, 0);
            e.DiscardEditBuffer();
        }
    }

    // Every frame width from three characters up: no soft break falls
    // inside a number or a word.
    const std::string address = Sjis("東京都千代田区丸の内1-2-3 サンプルタワー23階 Room 1201");
    auto alnum = [](uint8_t c) { return std::isalnum(c) != 0 || c == '-'; };
    for (int width = 60; width <= 700; width += 5) {
        e.SetTextFrame({0, 0, double(width), 100});
        SetText(e, &dc, address, UnitStyle(20));
        for (int i = 1; i < b().nLines; ++i) {
            const TEXTLINE &l = b().lines[size_t(i)];
            EXPECT_FALSE(alnum(b().text[l.first]) && alnum(b().text[size_t(l.first) - 1]))
                << width << ": " << codepage::toUtf8(lineText(i - 1)) << " / " << codepage::toUtf8(lineText(i));
        }
        e.DiscardEditBuffer();
    }
}

TEST_F(TextLayoutTest, Alignment)
{
    e.SetTextFrame({0, 0, 100, 100});
    struct Case {
        int align;
        const char *text;
        double offset;
        double length;
        double lastPos;
    } cases[] = {
        {0, "abc", 0, 30, 20},    {1, "abc", 35, 30, 20},
        {2, "abc", 70, 30, 20},   {3, "abc", 0, 100, 90}, // spread: steps of 35
        {3, "a", 45, 10, 0},                              // one character is centred
        {3, "ab\n", 0, 100, 100},                         // the line feed moves with the last character
    };
    for (const Case &c : cases) {
        e.m_layout.SetAlign(c.align);
        SetText(e, &dc, c.text, UnitStyle(20));
        const TEXTLINE &l = b().lines[0];
        EXPECT_DOUBLE_EQ(l.offset, c.offset) << c.align << c.text;
        EXPECT_DOUBLE_EQ(l.length, c.length) << c.align << c.text;
        const int last = int(std::strlen(c.text)) - 1;
        EXPECT_DOUBLE_EQ(b().position[size_t(last)], c.lastPos) << c.align << c.text;
        e.DiscardEditBuffer();
    }

    // Justify spreads the last line of a paragraph too.
    e.m_layout.SetAlign(3);
    e.SetTextFrame({0, 0, 50, 100});
    SetText(e, &dc, "abcdefg", UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    EXPECT_DOUBLE_EQ(b().lines[1].length, 50);
    EXPECT_DOUBLE_EQ(b().position[6], 40);
}

TEST_F(TextLayoutTest, LineThicknessPositionsAndFrame)
{
    e.SetTextFrame({0, 0, 100, 10});
    e.m_layout.SetLineSpacing(-50);
    SetText(e, &dc, "a\nb\nc", UnitStyle(20));
    ASSERT_EQ(b().nLines, 3);
    EXPECT_DOUBLE_EQ(b().lines[1].position, 10);
    EXPECT_DOUBLE_EQ(b().lines[2].position, 20);
    e.FitFrameToLines(false);
    EXPECT_EQ(e.GetTextFrame(), CRectD(0, 0, 100, 40));

    e.m_layout.SetLineSpacing(10);
    SetText(e, &dc, "a\nb", UnitStyle(20));
    EXPECT_DOUBLE_EQ(b().lines[1].position, 22);

    // An empty text has one line as thick as the insertion style's height;
    // flattened styles are thinner in horizontal writing.
    SetText(e, &dc, "", UnitStyle(20));
    ASSERT_EQ(b().nLines, 1);
    EXPECT_DOUBLE_EQ(b().lines[0].thickness, 20);
    TEXTSTYLE flat = UnitStyle(20);
    flat.SetShape(2);
    flat.SetHeitai(50);
    EXPECT_DOUBLE_EQ(e.GetStyleCharHeight(flat), 10);
    flat.SetShape(1);
    flat.SetTyoutai(60);
    e.m_layout.SetDirection(0);
    EXPECT_DOUBLE_EQ(e.GetStyleCharHeight(flat), 12);
}

TEST_F(TextLayoutTest, FrameAdjustments)
{
    // Horizontal: grows right and down.
    e.SetTextFrame({0, 0, 5, 5});
    SetText(e, &dc, "abc\nde", UnitStyle(20));
    e.Reflow();
    EXPECT_EQ(e.GetTextFrame(), CRectD(0, 0, 20, 60));
    EXPECT_EQ(lineText(0), "ab");
    EXPECT_EQ(lineText(1), "c\n");
    EXPECT_FALSE(e.EnsureFrameFitsFont());
    e.LayoutCharsAndFitFrame();
    EXPECT_EQ(e.GetTextFrame().right, 22);
    e.SetTextFrame({0, 0, 100, 60});
    e.GrowFrameToLongestLine();
    EXPECT_EQ(e.GetTextFrame().right, 100); // never shrinks

    // Vertical: along is downward, lines stack leftward from the right edge.
    e.m_layout.SetDirection(0);
    e.SetTextFrame({100, 0, 110, 5});
    SetText(e, &dc, "ab\nc", UnitStyle(20));
    e.Reflow();
    EXPECT_EQ(e.GetTextFrame(), CRectD(70, -15, 110, 5));
    e.LayoutCharsAndFitFrame();
    EXPECT_EQ(e.GetTextFrame().bottom, -15 + 22);
}

TEST_F(TextLayoutTest, VerticalWritingMeasuresAlongTheColumn)
{
    e.m_layout.SetDirection(0);
    e.SetTextFrame({0, 0, 100, 45});
    SetText(e, &dc, Sjis("縦書きの文"), UnitStyle(20));
    // Japanese faces of character set 128 take their vertical form.
    EXPECT_EQ(dc.lastSpec.faceName, "@" + Sjis("ＭＳ 明朝"));
    EXPECT_EQ(dc.lastSpec.escapement, -900);
    ASSERT_EQ(b().nLines, 3);
    EXPECT_EQ(b().lines[0].count, 4);
    EXPECT_DOUBLE_EQ(b().lines[1].position, 20);
}

TEST_F(TextLayoutTest, LineLimitKeepsTheWholeText)
{
    // 300 paragraphs that each need two lines: the limit is reached half
    // way. Nothing is dropped; the rest stays unwrapped and the part is told.
    struct Engine : CTextEngine {
        int told = 0;
        void LineLimitReached() override { ++told; }
    } limited;
    limited.m_pMetrics = &dc;
    limited.m_layout.SetColumnSpacing(0);
    limited.SetTextFrame({0, 0, 30, 100});
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "abcdef\n";
    text.pop_back();
    EXPECT_EQ(SetText(limited, &dc, text, UnitStyle(20)), 0);
    const TEXTBUFF &buf = *limited.Buff();
    EXPECT_EQ(buf.nBytes, text.size());
    EXPECT_EQ(buf.nLines, 511);
    EXPECT_EQ(limited.told, 1);
    int sum = 0;
    for (int i = 0; i < buf.nLines; ++i) {
        EXPECT_EQ(buf.lines[size_t(i)].first, sum);
        sum += buf.lines[size_t(i)].count;
    }
    EXPECT_EQ(sum, buf.nBytes);
    // The last line is a whole paragraph laid out past the frame.
    EXPECT_EQ(buf.lines[510].count, 6);
    EXPECT_DOUBLE_EQ(buf.lines[510].length, 60);

    // A wider frame wraps everything again.
    limited.SetTextFrame({0, 0, 60, 100});
    EXPECT_EQ(limited.Reflow(), 1);
    EXPECT_EQ(limited.Buff()->nLines, 300);

    // A style change that would need 600 lines keeps the text too.
    limited.PackEditBuffer();
    limited.told = 0;
    int result = 0;
    EXPECT_TRUE(limited.ApplyStyleAttribute(&dc, {{2, 40}}, result, false, true, false));
    EXPECT_EQ(limited.told, 1);
    limited.UnpackEditBuffer();
    EXPECT_EQ(limited.Buff()->nBytes, text.size());
    EXPECT_EQ(limited.Buff()->nLines, 511);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(limited.Buff()->text.data()), text.size()), text);
}

} // namespace

TEST_F(TextLayoutTest, OperationsCalledWhileThePartIsPackedUnpackFirst)
{
    e.SetTextFrame({0, 0, 50, 100});
    SetText(e, &dc, "abcdefgh", UnitStyle(20));
    e.PackEditBuffer();
    ASSERT_FALSE(e.IsUnpacked());

    e.MeasureChars(&dc);
    EXPECT_EQ(e.BreakLines(0), 1);
    EXPECT_EQ(e.Reflow(), 1);
    e.ScaleText(&dc, 2, 2);
    e.ScaleTextNonUniform(&dc, 1, 1.5);
    EXPECT_FALSE(e.IsUnpacked()); // packed again, with the results kept
    ASSERT_EQ(e.UnpackEditBuffer(), 1);
    EXPECT_GT(b().styles[0].Size(), 20);
    EXPECT_EQ(b().nBytes, 8);
    e.DiscardEditBuffer();

    // A nested call leaves an outer edit unpacked.
    e.UnpackEditBuffer();
    e.ScaleTextUniform(&dc, 1);
    EXPECT_TRUE(e.IsUnpacked());
}
