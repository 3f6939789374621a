/*
 * Checks string helpers that work on code page 932 bytes: width conversion, truncation, splitting
 * and joining of separated lines, column names and combo box filling. Expected text is written as
 * UTF-8 literals, turned into bytes by sj and often turned back by utf8 for the comparison. Many
 * tests run a table of cases through one helper and stream the input into the failure message.
 * Splitting and joining are first checked against literal text, then against each other, since
 * both must agree on quoting and on the field limit.
 */
#include "foundation/StringHelpers.h"

#include "platform/Codepage.h"
#include "platform/CodepageWidth.h"

#include <QComboBox>
#include <QDialog>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Test text is written in UTF-8 and turned into code page 932 bytes.
std::string sj(const char *utf8)
{
    // A failed conversion is recorded but does not stop the test, because the fatal ASSERT macros
    // need a function returning void. The caller goes on with an empty string.
    auto bytes = codepage::fromUtf8(utf8);
    EXPECT_TRUE(bytes.has_value()) << utf8;
    return bytes.value_or(std::string());
}

std::string utf8(const std::string &cp932)
{
    return codepage::toUtf8(cp932);
}

// Puts the high byte first, the order of lead and trail byte in a string: 0x8140 becomes 0x81
// 0x40. A result of 0 would become two NUL bytes, so characters without a full-width form are
// compared as numbers instead.
std::string fullChar(unsigned char c)
{
    uint16_t f = codepage::toFullWidthChar(c);
    return {char(f >> 8), char(f & 0xFF)};
}

} // namespace

TEST(KanaTables, EveryPrintableCharacterHasTheFullWidthFormOfItsOwnShape)
{
    // Both Unicode runs have the same order, so 'A' (0x41) expects 0xFF01 + 0x20 = 0xFF21. The
    // space is checked after the loop because its wide form, U+3000, lies outside that run.
    for (int c = 0x21; c <= 0x7E; ++c) {
        QString full = codepage::toUnicode(fullChar(static_cast<unsigned char>(c)));
        ASSERT_EQ(full.size(), 1) << c;
        // Japanese text takes the closing typographic quotes for the two
        // quotation marks; everything else is the Unicode full-width form.
        char16_t want = c == '"' ? u'\u201D' : c == '\'' ? u'\u2019' : char16_t(0xFF01 + (c - 0x21));
        EXPECT_EQ(full[0].unicode(), want) << "character " << c;
        EXPECT_EQ(codepage::toHalfWidthChar(codepage::toFullWidthChar(static_cast<unsigned char>(c))), c);
    }
    EXPECT_EQ(codepage::toUnicode(fullChar(' ')), QString(QChar(0x3000)));
    // NFKC normalization supplies the expected wide kana without a second table. The loop stops
    // before 0xDE and 0xDF because NFKC turns those two sound marks into combining characters, not
    // the spacing marks wanted here.
    for (int c = 0xA1; c <= 0xDD; ++c) {
        const char half = char(c);
        QString expected = codepage::toUnicode(std::string(1, half)).normalized(QString::NormalizationForm_KC);
        EXPECT_EQ(codepage::toUnicode(fullChar(static_cast<unsigned char>(c))), expected) << "character " << c;
        EXPECT_EQ(codepage::toHalfWidthChar(codepage::toFullWidthChar(static_cast<unsigned char>(c))), c);
    }
    EXPECT_EQ(utf8(fullChar(0xDE)), "゛");
    EXPECT_EQ(utf8(fullChar(0xDF)), "゜");
    EXPECT_EQ(codepage::toFullWidthChar(0x1F), 0);
    EXPECT_EQ(codepage::toFullWidthChar(0xA0), 0);
}

TEST(KanaTables, HiraganaAndVoicedKatakanaHaveTheHalfWidthKatakanaOfTheirSound)
{
    auto half = [](const char *u) {
        std::string b = sj(u);
        // The casts matter where char is signed: a trail byte above 0x7F would otherwise
        // sign-extend and overwrite the lead byte in the OR.
        return codepage::toHalfWidthChar(
            uint16_t(static_cast<unsigned char>(b[0]) << 8 | static_cast<unsigned char>(b[1])));
    };
    EXPECT_EQ(half("ぁ"), 0xA7);
    EXPECT_EQ(half("み"), 0xD0);
    // Hiragana run on from 0x82DD to 0x82DE here, while katakana go from 0x837E to 0x8380, so a
    // constant offset between the two would be off by one from this character on.
    EXPECT_EQ(half("む"), 0xD1); // the katakana skip a trail byte here
    EXPECT_EQ(half("ん"), 0xDD);
    // One byte cannot hold the sound mark as well, so a voiced character gives its plain kana.
    EXPECT_EQ(half("が"), 0xB6);
    EXPECT_EQ(half("ぽ"), 0xCE);
    EXPECT_EQ(half("ヅ"), 0xC2);
    EXPECT_EQ(half("ヴ"), 0xB3);
    for (const char *none : {"ヵ", "ヶ", "ヮ", "ゐ", "漢", "“"})
        EXPECT_EQ(half(none), 0) << none;
}

TEST(StringHelpers, TruncateNeverSplitsADoubleByteCharacter)
{
    std::string s = sj("日本語");
    // The limit counts bytes. Three bytes would end inside the second character, so two remain,
    // and the result true reports that something was cut.
    EXPECT_TRUE(TruncateMbcsString(s, 3));
    EXPECT_EQ(utf8(s), "日");
    s = sj("日本語");
    EXPECT_FALSE(TruncateMbcsString(s, 6));
    EXPECT_FALSE(TruncateMbcsString(s, 100));
    EXPECT_EQ(utf8(s), "日本語");
    std::string empty;
    EXPECT_FALSE(TruncateMbcsString(empty, 0));
    s = "a" + sj("日") + "b";
    EXPECT_TRUE(TruncateMbcsString(s, 2));
    EXPECT_EQ(s, "a");
    // A trail byte that looks like a lead byte is not taken as one.
    s = sj("ポポ"); // 0x837C 0x837C
    EXPECT_TRUE(TruncateMbcsString(s, 3));
    EXPECT_EQ(utf8(s), "ポ");
}

TEST(StringHelpers, HalfAndFullWidthConversion)
{
    struct Case {
        const char *in, *out;
        bool ok;
    };
    // A kana and a following sound mark merge into one character where a voiced form exists;
    // otherwise the mark becomes a character of its own. CR and LF stay as they are, while TAB and
    // 0x01 are dropped without making the result false.
    const Case toFull[] = {
        {"ｶﾞ", "ガ", true},         {"ｳﾞ", "ヴ", true},
        {"ﾊﾟﾋﾞﾌﾟ", "パビプ", true}, {"ｱﾞ", "ア゛", true},
        {"ﾟﾞ", "゜゛", true},       {"Ab1 -~", "Ａｂ１　－～", true},
        {"ｶﾞ漢字", "ガ漢字", true}, {"a\r\nb\tc\x01", "ａ\r\nｂｃ", true},
    };
    for (const auto &c : toFull) {
        std::string s = sj(c.in);
        EXPECT_EQ(ToFullWidth(s), c.ok) << c.in;
        EXPECT_EQ(utf8(s), c.out) << c.in;
    }
    // A byte with no wide form stays in place and makes the result false, but the text before it
    // is still converted.
    std::string undefined = "a\x80";
    EXPECT_FALSE(ToFullWidth(undefined));
    EXPECT_EQ(undefined, sj("ａ") + "\x80");

    // A voiced character grows into kana plus mark, and hiragana come out as katakana. The kanji
    // has no half-width form: it is kept and the result is false, though its neighbours are
    // converted.
    const Case toHalf[] = {
        {"ガ", "ｶﾞ", true},
        {"が", "ｶﾞ", true},
        {"ヴ", "ｳﾞ", true},
        {"パぴ", "ﾊﾟﾋﾟ", true},
        {"ＡＢ１　ｘ", "AB1 x", true},
        {"ア漢ア", "ｱ漢ｱ", false},
        {"abcｱ", "abcｱ", true},
    };
    for (const auto &c : toHalf) {
        std::string s = sj(c.in);
        EXPECT_EQ(ToHalfWidth(s), c.ok) << c.in;
        EXPECT_EQ(utf8(s), c.out) << c.in;
    }

    // The flag decides whether the hyphen is widened too. The result is a new string, and the
    // source must stay unchanged.
    const std::string source = sj("ｱ-1");
    EXPECT_EQ(utf8(ToFullWidthKeepBreaks(source, false)), "ア-１");
    EXPECT_EQ(utf8(ToFullWidthKeepBreaks(source, true)), "ア－１");
    EXPECT_EQ(utf8(source), "ｱ-1");
}

TEST(StringHelpers, SplitSeparatedLines)
{
    struct Case {
        std::string line;
        const char *sep;
        std::vector<std::string> fields;
    };
    // An empty line has no fields, yet "a," has two. Text after a closing quote joins the field,
    // and an unquoted line end or NUL ends the record. The NUL case passes its length, 7, because
    // the string constructor would otherwise stop at the NUL itself.
    const Case cases[] = {
        {"a,\"b,c\",d", ",", {"a", "b,c", "d"}},
        {"\"x\"\"y\"", ",", {"x\"y"}},
        {"a,", ",", {"a", ""}},
        {"a,b,", ",", {"a", "b", ""}}, // a trailing empty field is a field
        {"a,b,\r\n", ",", {"a", "b", ""}},
        {"a\t", "\t", {"a", ""}},
        {"a,b\r\n", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"", ",", {}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a\tb,c", "\t", {"a", "b,c"}},
        {"\"ab\"cd,e", ",", {"abcd", "e"}},
        {"a,b\r\nc,d", ",", {"a", "b"}},
        {"\"a\r\nb\",c", ",", {"a\r\nb", "c"}}, // line ends inside quotes belong to the field
        {"\"open,end", ",", {"open,end"}},
        {std::string("a,b\0c,d", 7), ",", {"a", "b"}},
        {sj("表,\"ソ\",能"), ",", {sj("表"), sj("ソ"), sj("能")}}, // trail bytes 0x5C
    };
    for (const auto &c : cases) {
        // The old entry shows that the result list is replaced, not appended to.
        std::vector<std::string> got{"stale"};
        EXPECT_EQ(SplitCsvLine(c.line, got, c.sep), int(c.fields.size())) << c.line;
        EXPECT_EQ(got, c.fields) << c.line;
    }
}

TEST(StringHelpers, AnOverlongFieldIsCutWithoutShiftingTheNextOnes)
{
    const std::string longField(300, 'x');
    std::vector<std::string> got;
    // The excess must be skipped up to the field's real end, quoted or not. Were it left in the
    // input, it would turn into extra fields and the count would not be 4.
    ASSERT_EQ(SplitCsvLine(longField + ",next,\"" + longField + "\",last", got, ","), 4);
    EXPECT_EQ(got[0], std::string(kCsvFieldMax, 'x'));
    EXPECT_EQ(got[1], "next");
    EXPECT_EQ(got[2], std::string(kCsvFieldMax, 'x'));
    EXPECT_EQ(got[3], "last");

    // A double-byte character across the limit is left out, not split.
    const std::string odd = std::string(kCsvFieldMax - 1, 'y') + sj("日本");
    ASSERT_EQ(SplitCsvLine(odd + ",z", got, ","), 2);
    EXPECT_EQ(got[0], std::string(kCsvFieldMax - 1, 'y'));
    EXPECT_EQ(got[1], "z");
}

TEST(StringHelpers, JoinedLinesReadBack)
{
    std::string out;
    size_t length = JoinCsvLine({"a", "b,c", "x\"y"}, ",", out);
    EXPECT_EQ(length, out.size());
    EXPECT_EQ(out, "a,\"b,c\",\"x\"\"y\"");
    // A null separator joins the fields with nothing between them.
    JoinCsvLine({"a", "b"}, nullptr, out);
    EXPECT_EQ(out, "ab");
    JoinCsvLine({"a", "b,c"}, "\t", out);
    EXPECT_EQ(out, "a\tb,c");
    // A TAB is quoted under any separator: a reader takes a TAB outside
    // quotes for the separator of a tab-separated file.
    JoinCsvLine({"\t", "x"}, ",", out);
    EXPECT_EQ(out, "\"\t\",x");

    // These lists mix separators, quotes, bare CR and LF, empty fields at either end, a field of
    // exactly the limit and a character whose trail byte is 0x5C directly before a quote.
    const std::vector<std::vector<std::string>> lists = {
        {"a", "b,c", "x\"y", "z"},
        {"line\r\nbreak", "cr\ronly", "lf\nonly", "end"},
        {"", "", sj("表\"示"), "\"\""},
        {std::string(kCsvFieldMax, 'q'), "tab\tin", "w"},
        {"trailing", "empty", ""},
    };
    for (const char *sep : {",", "\t"}) {
        for (const auto &list : lists) {
            JoinCsvLine(list, sep, out);
            std::vector<std::string> back;
            SplitCsvLine(out, back, sep);
            EXPECT_EQ(back, list) << out;
        }
    }

    // Fields are cut to what the reader keeps, never inside a double-byte
    // character; a field of 255 bytes reads back as what was written.
    JoinCsvLine({std::string(253, 'a') + sj("日")}, ",", out);
    EXPECT_EQ(out, std::string(253, 'a'));
    JoinCsvLine({std::string(255, 'b'), "c"}, ",", out);
    std::vector<std::string> back;
    SplitCsvLine(out, back, ",");
    ASSERT_EQ(back.size(), 2u);
    // Had the writer let through more than the reader keeps, the fields read back would be shorter
    // than the written line.
    EXPECT_EQ(back[0] + "," + back[1], out);

    // Whether a line goes on with the next: only an open quoted field.
    for (auto [line, open] : {std::pair{"a,\"b", true}, {"a,\"b\"", false}, {"a,b\"", false},
                              {"\"x\"\",y", true}, {"\"\"", false}, {"a,\"", true}}) {
        // A doubled quote inside a quoted field is text and leaves it open, and a quote in the
        // middle of an unquoted field opens nothing.
        EXPECT_EQ(EndsInsideQuotes(line, ','), open) << line;
    }
}

TEST(StringHelpers, ColumnNames)
{
    const std::pair<int, const char *> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {255, "IU"}};
    std::string out;
    for (const auto &[n, name] : cases) {
        GetColumnName(n, out);
        EXPECT_EQ(out, name) << n;
    }
    // Both extra strings go after the name, not around it. Past 255 the name is empty and just the
    // extras remain.
    GetColumnName(28, out, "(", ")");
    EXPECT_EQ(out, "AB()");
    GetColumnName(256, out, "x", "y");
    EXPECT_EQ(out, "xy");
    EXPECT_THROW(GetColumnName(0, out), std::invalid_argument);
}

TEST(StringHelpers, ComboBoxesAndFindHistory)
{
    QDialog dialog;
    // The dialog owns both boxes and deletes them. The helpers find them by object name: the
    // number 1200 reaches "id1200", and the find history goes to "id1799".
    auto *combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("id1799"));
    auto *other = new QComboBox(&dialog);
    other->setObjectName(QStringLiteral("id1200"));

    other->addItem(QStringLiteral("old"));
    FillComboFromList(&dialog, 1200, {sj("東京"), "b"});
    ASSERT_EQ(other->count(), 2);
    EXPECT_EQ(other->itemText(0), QStringLiteral("東京"));
    EXPECT_EQ(other->itemText(1), QStringLiteral("b"));

    std::vector<std::string> history;
    // With a limit of 3, the empty text is ignored and the second "two" leaves the order at three,
    // two, one. "four" then goes in front and pushes out "one".
    for (const char *text : {"one", "two", "", "three", "two", "four"})
        AddFindHistory(&dialog, text, history, 3);
    EXPECT_EQ(history, (std::vector<std::string>{"four", "three", "two"}));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("four"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("two"));
}
