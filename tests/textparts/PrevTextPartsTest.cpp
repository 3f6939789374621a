// The sample text of the text attribute sheet.

#include "platform/DcRaster.h"
#include "textengine/FontTextMetrics.h"
#include "textengine/TextFixtures.h"
#include "textparts/PrevTextParts.h"

#include <gtest/gtest.h>

namespace {

class PrevTextPartsTest : public ::testing::Test
{
protected:
    FontTextMetrics fonts;
    CPrevTextParts part;
    TEXTLAYOUT layout = DefaultTextLayout();
    TEXTSTYLE style = UnitStyle(100);
    FILLPARAM frameFill;

    void SetUp() override
    {
        layout.SetColumnSpacing(0);
        layout.SetLineSpacing(0);
        frameFill.nFillMode = 0;
    }
    void Sample(const std::string &text)
    {
        part.SetPreviewText(layout, int(text.size()), &fonts, DefaultTextGrad(), DefaultTextGrad(), style, frameFill,
                            text.data());
    }
    // Runs f on the unpacked buffer.
    template <class F> void Inspect(F &&f)
    {
        const int unpacked = part.UnpackEditBuffer();
        f(*part.Buff());
        if (unpacked == 1)
            part.PackEditBuffer();
    }
};

TEST_F(PrevTextPartsTest, LinesBreakOnlyAtNewlinesAndSizeTheFrame)
{
    // Three Latin letters (half an em each in the monospaced face), a
    // newline and three hiragana (an em each): two lines, the frame as wide
    // as the longer plus one unit and as high as both lines.
    Sample("abc\n" + Sjis("あいう"));
    Inspect([](const TEXTBUFF &b) {
        ASSERT_EQ(b.nLines, 2);
        EXPECT_EQ(b.lines[0].count, 4);
        EXPECT_DOUBLE_EQ(b.lines[0].length, 150);
        EXPECT_DOUBLE_EQ(b.lines[1].length, 300);
    });
    CRectD f = part.GetTextFrame();
    EXPECT_DOUBLE_EQ(f.Width(), 301);
    Inspect([&](const TEXTBUFF &b) { EXPECT_DOUBLE_EQ(f.Height(), b.lines[1].position + b.lines[1].thickness); });

    // Vertical writing swaps the sides.
    layout.SetDirection(0);
    Sample("abc\n" + Sjis("あいう"));
    f = part.GetTextFrame();
    EXPECT_NEAR(f.Height(), 301, 1);
    EXPECT_GT(f.Width(), 150);

    // Only a newline: two empty lines, one unit long.
    layout.SetDirection(1);
    Sample("\n");
    Inspect([](const TEXTBUFF &b) { EXPECT_EQ(b.nLines, 2); });
    EXPECT_DOUBLE_EQ(part.GetTextFrame().Width(), 1);

    // Nothing of the earlier sample survives.
    Sample("z");
    Inspect([](const TEXTBUFF &b) {
        EXPECT_EQ(b.nBytes, 1);
        EXPECT_EQ(b.nLines, 1);
        EXPECT_EQ(b.nStyles, 1);
    });
}

TEST_F(PrevTextPartsTest, ControlBytesShowAsFullStops)
{
    TEXTSTYLE p = UnitStyle(100);
    p.SetEngFace(Sjis("ＭＳ Ｐゴシック"));
    p.SetJpnFace(Sjis("ＭＳ Ｐゴシック"));
    style = p;
    Sample("a\tb");
    double dot = 0;
    Inspect([&](const TEXTBUFF &b) {
        ASSERT_EQ(b.nBytes, 3);
        EXPECT_EQ(b.text[1], '.');
        dot = b.advance[1];
    });
    Sample("a.b");
    Inspect([&](const TEXTBUFF &b) { EXPECT_DOUBLE_EQ(b.advance[1], dot); });
    EXPECT_GT(dot, 0);
    EXPECT_LT(dot, 50); // a proportional full stop, not half an em
}

TEST_F(PrevTextPartsTest, DrawsTheSampleInItsStyleOverTheFrameFill)
{
    style.set<uint32_t>(ts::FaceColor, RGB(255, 0, 0));
    frameFill.nFillMode = 1;
    frameFill.crFace = RGB(0, 0, 255);
    part.SetTextFrame({20, 20, 21, 21});
    Sample(Sjis("■"));
    const CRectD f = part.GetTextFrame();
    EXPECT_DOUBLE_EQ(f.left, 20);
    RasterDc dc(300, 200);
    part.Draw(&dc, nullptr);
    dc.End();
    const QImage &img = dc.Image();
    int red = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            red += img.pixel(x, y) == qRgb(255, 0, 0);
            blue += img.pixel(x, y) == qRgb(0, 0, 255);
        }
    EXPECT_GT(red, 3000); // most of the 100-unit square
    EXPECT_GT(blue, 100); // the frame around it
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
}

} // namespace
