#include "platform/Codepage.h"

#include <gtest/gtest.h>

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
