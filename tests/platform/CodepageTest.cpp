#include "platform/Codepage.h"

#include <gtest/gtest.h>

#include <random>

TEST(Codepage, RoundTripsJapaneseAndKeepsWindowsMappings)
{
    struct Case {
        const char *utf8;
        std::string cp932;
    };
    const Case cases[] = {
        {"ABC", "ABC"},
        {"\\", "\x5C"},               // backslash, not a yen sign
        {"\xEF\xBD\x9E", "\x81\x60"}, // U+FF5E full-width tilde
        {"日本", "\x93\xFA\x96\x7B"},
        {"ｱｲ", "\xB1\xB2"}, // half-width katakana
        {"①", "\x87\x40"},  // NEC special character
        {"表", "\x95\x5C"}, // trail byte 0x5C
    };
    for (const auto &c : cases) {
        auto bytes = codepage::fromUtf8(c.utf8);
        ASSERT_TRUE(bytes.has_value()) << c.utf8;
        EXPECT_EQ(*bytes, c.cp932) << c.utf8;
        EXPECT_EQ(codepage::toUtf8(c.cp932), c.utf8);
    }
}

TEST(Codepage, RefusesTextItCannotHold)
{
    EXPECT_FALSE(codepage::fromUtf8("emoji \xF0\x9F\x98\x80").has_value());
    EXPECT_FALSE(codepage::canEncode(QString::fromUtf8("한국")));
    EXPECT_EQ(codepage::fromUnicodeLossy(QString::fromUtf8("a\xF0\x9F\x98\x80z")), "a?z");
}

TEST(Codepage, BadBytesDecodeToReplacementWithoutLosingTheRest)
{
    // 0xA0 is undefined; a lone lead byte at the end stays a single unit.
    QString s = codepage::toUnicode(std::string("a\xA0"
                                                "b\x81",
                                                4));
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0], QChar('a'));
    EXPECT_EQ(s[1], QChar(0xFFFD));
    EXPECT_EQ(s[2], QChar('b'));
    EXPECT_EQ(s[3], QChar(0xFFFD));
}

TEST(Codepage, LeadBytes)
{
    EXPECT_TRUE(codepage::isLeadByte(0x81));
    EXPECT_TRUE(codepage::isLeadByte(0x9F));
    EXPECT_TRUE(codepage::isLeadByte(0xE0));
    EXPECT_TRUE(codepage::isLeadByte(0xFC));
    EXPECT_FALSE(codepage::isLeadByte(0x80));
    EXPECT_FALSE(codepage::isLeadByte(0xA0));
    EXPECT_FALSE(codepage::isLeadByte(0xB1));
    EXPECT_FALSE(codepage::isLeadByte(0xFD));
    EXPECT_EQ(codepage::charLength("\x93\xFA"
                                   "a",
                                   0),
              2u);
    EXPECT_EQ(codepage::charLength("\x93", 0), 1u);
}

// The table decoding must give exactly what iconv gives: every byte, every
// two-byte sequence, a lead byte at the end, and random byte strings; the
// encoded length of every UTF-16 unit is what the encoder makes of it.
TEST(Codepage, TableDecodingMatchesIconv)
{
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        ASSERT_EQ(codepage::toUnicode(one), codepage::toUnicodeByIconv(one)) << b;
        for (int t = 0; t < 256; ++t) {
            const std::string two{char(b), char(t)};
            ASSERT_EQ(codepage::toUnicode(two), codepage::toUnicodeByIconv(two)) << b << ' ' << t;
        }
    }
    for (uint32_t u = 0; u < 0x10000; ++u) {
        const std::optional<std::string> b = codepage::fromUnicode(QString(QChar(char16_t(u))));
        ASSERT_EQ(codepage::encodedLength(char16_t(u)), b ? int(b->size()) : 0) << u;
    }
    std::mt19937 rng(932);
    for (int n = 0; n < 2000; ++n) {
        std::string s(1 + rng() % 40, '\0');
        for (char &c : s)
            c = char(rng() % 4 == 0 ? 0x20 + rng() % 0x60 : 0x80 + rng() % 0x80);
        ASSERT_EQ(codepage::toUnicode(s), codepage::toUnicodeByIconv(s)) << n;
    }
}
