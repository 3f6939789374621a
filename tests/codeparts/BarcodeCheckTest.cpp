/*
 * Runs tables of texts through CBarcodeCheckSub and pins down the 1 or 0 it answers for numeric,
 * CODE39, CODE128, customer and NW-7 data. Texts are code page 932 bytes, so double-byte
 * characters and the 0xDB marker have cases of their own. NW-7 runs both silently and with
 * messages, which a MessageRecorder catches.
 */
#include "codeparts/BarcodeCheckSub.h"
#include "platform/Messages.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

namespace {

const std::string kFullWidthA = "\x82\x60"; // Ａ
const std::string kMarker = "\xDB";

} // namespace

TEST(BarcodeCheck, CharactersPerCheck)
{
    CBarcodeCheckSub c;
    struct Case {
        std::string text;
        int numeric, code39, code128, customer;
    } cases[] = {
        {"", 1, 1, 1, 1},
        {"0123456789", 1, 1, 1, 1},
        {"12A", 0, 1, 1, 1},
        {"AB-. $/+%", 0, 1, 1, 0},
        {"A-1", 0, 1, 1, 1},
        {"abc", 0, 0, 1, 0},
        {"a~{}", 0, 0, 1, 0},
        {"A*B", 0, 0, 1, 0},
        {"A\tB", 0, 0, 0, 0},
        {"A\x7F", 0, 0, 0, 0},
        {"1" + kFullWidthA, 0, 0, 0, 0},
        {kMarker, 0, 0, 0, 0}, // a marker with no special code to match
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(c.IsNumeric(k.text), k.numeric);
        EXPECT_EQ(c.IsCode39(k.text), k.code39);
        EXPECT_EQ(c.IsCode128(k.text, 0), k.code128);
        EXPECT_EQ(c.IsCustomerCode(k.text.c_str()), k.customer);
        // NW-7 needs a start and a stop letter, so no text in this table passes but the empty one;
        // the NW-7 test below covers the accepted forms.
        EXPECT_EQ(c.IsNW7(k.text, 0), k.text.empty() ? 1 : 0);
    }
}

TEST(BarcodeCheck, Code128MarkersMustMatchTheSpecialCodeCount)
{
    CBarcodeCheckSub c;
    const std::string two = "A" + kMarker + "b" + kMarker;
    // The text holds two markers, so a count of 2 passes while one too few or one too many fails.
    EXPECT_EQ(c.IsCode128(two, 2), 1);
    EXPECT_EQ(c.IsCode128(two, 1), 0);
    EXPECT_EQ(c.IsCode128(two, 3), 0);
    // The trail byte of a double-byte character is never counted (0x83 0xDB
    // is one katakana), and the character itself fails.
    EXPECT_EQ(c.CheckSpecialCodeCount("\x83\xDB" "\xDB", 1), 1);
    EXPECT_EQ(c.CheckSpecialCodeCount("\x83\xDB", 0), 1);
    EXPECT_EQ(c.IsCode128("\x83\xDB", 1), 0);
    EXPECT_EQ(c.CheckSpecialCodeCount(nullptr, 0), 1);
}

TEST(BarcodeCheck, Nw7StartStopAndMessages)
{
    CBarcodeCheckSub c;
    struct Case {
        std::string text;
        int ok;
        // 42013 reports a missing start or stop letter, 42012 a character NW-7 cannot hold there.
        // The character check wins: a full-width A before "1B" lacks a proper start letter too,
        // yet gives 42012.
        uint32_t message; // 0: none
    } cases[] = {
        {"", 1, 0},
        {"A", 1, 0},
        {"1", 0, 42013},
        {"a123b", 1, 0},
        {"A-$:/.+0D", 1, 0},
        {"A12", 0, 42013},
        {"1A2B", 0, 42013},
        {"A1E2B", 0, 42012},
        {"A1*B", 0, 42012},
        {kFullWidthA + "1B", 0, 42012},
        {"AB", 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        MessageRecorder quiet;
        EXPECT_EQ(c.IsNW7(k.text, 0), k.ok);
        EXPECT_TRUE(quiet.shown.empty());
        MessageRecorder told;
        EXPECT_EQ(c.IsNW7(k.text, 1), k.ok);
        if (k.message) {
            // Stops here when nothing was shown, since the next lines read the last message.
            ASSERT_EQ(told.shown.size(), 1u);
            EXPECT_EQ(told.lastText(), strings::text(k.message));
            EXPECT_FALSE(told.lastText().isEmpty());
        } else {
            EXPECT_TRUE(told.shown.empty());
        }
    }
}
