// Header and footer texts and the band count of banded printing.
#include "document/HeaderFooter.h"
#include "document/VeskDoc.h"

#include <gtest/gtest.h>

TEST(HeaderFooter, Placeholders)
{
    struct {
        const char *text;
        int page, count;
        const char *expected;
    } cases[] = {
        {"Page %n of %a", 2, 5, "Page 3 of 5"},
        {"100%", 0, 1, "100%"},
        {"%%n", 6, 9, "%7"},
        {"%x%N%A", 0, 1, "%x%N%A"},
        {"", 0, 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CHeaderFooter::ExpandText(c.text, c.page, c.count), c.expected) << c.text;
}

TEST(SheetBands, CountIsComputedIn64Bits)
{
    // Continuous paper 100 m long at 800 dpi: the pixel count times three
    // bytes is far beyond 32 bits.
    const int64_t w = 6614, h = 3149606;
    EXPECT_EQ(CVeskDoc::BandCount(w, h, 3), w * h * 3 / 5242880 + 1);
    EXPECT_GT(CVeskDoc::BandCount(w, h, 3), 10000);
    EXPECT_EQ(CVeskDoc::BandCount(1000, 500, 3), 1);
    EXPECT_EQ(CVeskDoc::BandCount(0, 500, 3), 1);
    EXPECT_EQ(CVeskDoc::GetPrintResolution(0), 400);
    EXPECT_EQ(CVeskDoc::GetPrintResolution(1), 800);
}
