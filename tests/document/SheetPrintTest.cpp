// Header and footer texts and the band count of banded printing.
#include "document/HeaderFooter.h"
#include "document/VeskDoc.h"
#include "foundation/FontList.h"
#include "platform/DcRecording.h"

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

// A face missing from the program's list (a document from another
// computer, a family the list names otherwise) still prints the lines, in
// the face the name resolves to, as text parts do.
TEST(HeaderFooter, AFaceNotOnTheListStillPrintsTheLines)
{
    const CFontList none;
    for (const char *face : {"NoSuchFace Pro W9", "IPAGothic"}) {
        CHeaderFooter hf;
        hf.headerPosition = 2;
        hf.headerText = "HEAD";
        hf.footerPosition = 1;
        hf.footerText = "FOOT";
        hf.faceName = face;
        RecordingDc dc(2000, 3000, 254, true);
        hf.Draw({-1050, -1485, 1050, 1485}, {-1000, -1400, 1000, 1400}, 0, 1, dc, none);
        std::vector<QString> texts;
        for (const DcOp &op : dc.ops)
            if (op.kind == DcOp::Text && !op.fillArea.isEmpty())
                texts.push_back(op.text);
        EXPECT_EQ(texts, (std::vector<QString>{"HEAD", "FOOT"})) << face;
    }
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
