// Measurement through the platform fonts on the installed IPA faces.

#include "textengine/FontTextMetrics.h"
#include "textengine/TextEngineTest.h"

namespace {

class TextMeasureFontTest : public TextEngineTest<FontTextMetrics>
{
protected:
    void SetUp() override
    {
        TextEngineTest::SetUp();
        e.SetTextFrame({0, 0, 5000, 200});
    }
};

TEST_F(TextMeasureFontTest, FontListKnowsTheDocumentFaces)
{
    auto mincho = dc.FindFace(Sjis("ＭＳ 明朝"));
    ASSERT_TRUE(mincho);
    EXPECT_EQ(mincho->charSet, 128);
    EXPECT_FALSE(dc.FindFace("No Such Face At All"));
}

TEST_F(TextMeasureFontTest, HorizontalAdvancesInLayoutUnits)
{
    // 100 layout units: full-width glyphs advance one em, the monospaced
    // face's Latin glyphs half of it.
    SetText(e, &dc, Sjis("あ漢aｱ"), UnitStyle(100));
    EXPECT_EQ(b().advance[0], 100);
    EXPECT_EQ(b().advance[2], 100);
    EXPECT_EQ(b().advance[4], 50);
    EXPECT_EQ(b().advance[5], 50);
    EXPECT_EQ(b().lines[0].length, 300);

    // A proportional face: "i" is narrower than "W".
    TEXTSTYLE p = UnitStyle(100);
    p.SetEngFace(Sjis("ＭＳ Ｐゴシック"));
    p.SetJpnFace(Sjis("ＭＳ Ｐゴシック"));
    SetText(e, &dc, "iW", p);
    EXPECT_GT(b().advance[0], 0);
    EXPECT_LT(b().advance[0], b().advance[1]);

    // 14 pt at 254 units per inch: 49 units to the em.
    SetText(e, &dc, Sjis("あ"), DefaultTextStyle());
    EXPECT_EQ(b().advance[0], 49);

    // Condensed to half: the font's width halves the advance.
    TEXTSTYLE c = UnitStyle(100);
    c.SetShape(1);
    c.SetTyoutai(50);
    SetText(e, &dc, Sjis("あ"), c);
    EXPECT_NEAR(b().advance[0], 50, 1);
}

TEST_F(TextMeasureFontTest, VerticalAdvancesAlongTheColumn)
{
    e.m_layout.SetDirection(0);
    e.SetTextFrame({0, 0, 200, 5000});
    SetText(e, &dc, Sjis("あ「ー」aｱ"), UnitStyle(100));
    // Full-width characters stand upright and advance one em down the
    // column; half-width ones lie on their side and advance their width.
    EXPECT_EQ(b().advance[0], 100);
    EXPECT_EQ(b().advance[2], 100);
    EXPECT_EQ(b().advance[4], 100);
    EXPECT_EQ(b().advance[6], 100);
    EXPECT_EQ(b().advance[8], 50);
    EXPECT_EQ(b().advance[9], 50);
    EXPECT_EQ(b().lines[0].length, 500);
    EXPECT_DOUBLE_EQ(b().lines[0].thickness, 100);
}

TEST_F(TextMeasureFontTest, AutoFitOnARealFace)
{
    e.m_layout.SetAutoFit(3);
    e.SetTextFrame({0, 0, 600, 100});
    SetText(e, &dc, Sjis("あいうえおかきくけこ"), DefaultTextStyle());
    e.ApplyAutoFit(&dc);
    EXPECT_LE(b().lines[0].length, 600);
    EXPECT_GT(b().lines[0].length, 540);
    EXPECT_EQ(b().nLines, 1);
}

} // namespace
