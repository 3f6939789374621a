#include "foundation/AddressText.h"
#include "platform/Codepage.h"

#include <gtest/gtest.h>

namespace {

std::string sj(const char *utf8) { return *codepage::fromUtf8(utf8); }
std::string u8(const std::string &cp932) { return codepage::toUtf8(cp932); }

TEST(AddressText, KanjiHouseNumbersBecomeDigits)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"三丁目二十番地", "３丁目２０番地"},
        {"十三丁目", "１３丁目"},
        {"中十三丁目", "中１３丁目"},
        {"二十三丁目", "２３丁目"},
        {"東京都港区麻布十番一丁目", "東京都港区麻布十番１丁目"},
        {"丸の内一丁目１番", "丸の内１丁目１番"},
        {"本町一丁目二番三号", "本町１丁目２番３号"},
        {"本町二丁目十番", "本町２丁目１０番"},
        {"四丁目十五番地", "４丁目１５番地"},
        {"三の二", "３の２"},
        // 番 counts only with a numeral after it: 三番町 is a name.
        {"三番町", "三番町"},
        // A word that must be followed by a numeral, with one numeral at the
        // very end: left as it is.
        {"丁目ノ三", "丁目ノ三"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = sj(c.in);
        NormalizeAddressNumbers(s);
        EXPECT_EQ(u8(s), c.out);
    }
    // 丁 inside 丁目 is followed by 目: the call for 丁 ends there.
    std::string s = sj("一丁目");
    ConvertKanjiNumeralsAround(s, sj("丁"), true);
    EXPECT_EQ(u8(s), "一丁目");
}

TEST(AddressText, FindingAndSplittingTheNumber)
{
    EXPECT_EQ(FindFirstDigit(sj("本町一２")), 6);
    EXPECT_EQ(FindFirstDigit(sj("本町12")), -1) << "single-byte digits do not count";
    EXPECT_EQ(FindFirstDigit("a"), -1);
    EXPECT_EQ(FindAddressNumberEnd(sj("本町１０１号室")), 12) << "号室 is taken as 号";
    EXPECT_EQ(FindAddressNumberEnd(sj("本町１２－３")), -1) << "runs to the end";
    EXPECT_EQ(FindAddressNumberEnd(sj("本町北１条西２丁目ビル")), 8) << "条 ends the number";
    EXPECT_EQ(FindAddressNumberEnd(sj("本町１東２ビル")), 10) << "a direction before a digit goes on";
    EXPECT_EQ(FindAddressNumberEnd(sj("本町１東ビル")), 6);

    struct Case {
        const char *in, *before, *number, *rest;
    } cases[] = {
        {"本町１２－３ビル５階", "本町", "１２－３", "ビル５階"},
        {"本町－１２", "本町", "－１２", ""},
        {"本町", "本町", "", ""},
        {"丸の内１丁目１番", "丸の内", "１丁目１番", ""},
        {"丸の内１丁目１番　ビル", "丸の内", "１丁目１番", "　ビル"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::string before, number, rest;
        SplitAddress(sj(c.in), before, number, rest);
        EXPECT_EQ(u8(before), c.before);
        EXPECT_EQ(u8(number), c.number);
        EXPECT_EQ(u8(rest), c.rest);
    }
    // A number after a line break stays out of the number part.
    std::string before, number, rest;
    SplitAddressAtLineBreak(sj("本町") + "\r\n" + sj("１２"), before, number, rest);
    EXPECT_EQ(number, "");
    EXPECT_EQ(u8(rest), "１２");
    SplitAddress(sj("本町") + "\r\n" + sj("１２"), before, number, rest);
    EXPECT_EQ(u8(number), "１２");
    std::string n = sj("１") + "\r\n" + sj("２");
    RemoveLineBreaks(before, n, rest);
    EXPECT_EQ(u8(n), "１２");
}

TEST(AddressText, DigitAndDashRewriting)
{
    EXPECT_EQ(LongestDigitRun(sj("１２－３４５６ビル")), 4);
    EXPECT_EQ(LongestDigitRun(sj("なし")), 0);
    std::string s = sj("１２３");
    DigitsToHalfWidth(s);
    EXPECT_EQ(s, "123");
    s = sj("１０２号");
    DigitsToKanji(s);
    EXPECT_EQ(u8(s), "一〇二号");
    // The long-vowel mark is a dash between numerals only.
    s = sj("１－２ーコーポ―３‐４ー５ー六メゾン・ド・ルーブルー");
    ReplaceDashes(s);
    EXPECT_EQ(u8(s), "１‐２ーコーポ‐３‐４‐５‐六メゾン・ド・ルーブルー");
    s = sj("１－２");
    ReplaceDashes(s, "-");
    EXPECT_EQ(u8(s), "１-２");
}

} // namespace
