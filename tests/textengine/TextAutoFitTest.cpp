// Auto-fit in its three modes, and uniform and per-axis scaling.

#include "textengine/TextEngineTest.h"

#include <tuple>

namespace {

class TextAutoFitTest : public TextEngineTest<FakeTextMetrics>
{
protected:
    const TEXTSTYLE &first() { return b().styles[b().styleIndex[0]]; }
};

TEST_F(TextAutoFitTest, HeightDerivedSizeStacksTheParagraphs)
{
    e.m_layout.SetLineSpacing(10);
    e.SetTextFrame({0, 0, 2000, 300});
    SetText(e, &dc, "a\nb\nc", UnitStyle(20));
    EXPECT_EQ(e.ListParagraphs().size(), 3u);
    EXPECT_EQ(e.HeightDerivedSize(3), 265); // 300*100/320*720/254

    // A text ending in a line feed has an empty last paragraph.
    SetText(e, &dc, "a\n", UnitStyle(20));
    auto paras = e.ListParagraphs();
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(paras[1].count, 0);
}

TEST_F(TextAutoFitTest, Mode1SizesFromTheHeightAndCondenses)
{
    // 72 pt fills 254 (0.1 mm): ten kana of 254 are 1.6 times the frame.
    e.m_layout.SetAutoFit(1);
    e.SetTextFrame({0, 0, 1587.5, 254});
    SetText(e, &dc, Sjis("あいうえおかきくけこ"), UnitStyle(20));
    e.ApplyAutoFit(&dc);
    EXPECT_EQ(first().Size(), 720);
    EXPECT_EQ(first().SizeUnit(), 0); // the fitted size is in 1/10 point
    EXPECT_EQ(first().Shape(), 1);
    EXPECT_EQ(first().Tyoutai(), 62);
    EXPECT_EQ(b().nLines, 1);

    // Vertical writing flattens instead.
    e.m_layout.SetDirection(0);
    e.SetTextFrame({0, 0, 254, 1587.5});
    SetText(e, &dc, Sjis("あいうえおかきくけこ"), UnitStyle(20));
    e.ApplyAutoFit(&dc);
    EXPECT_EQ(first().Shape(), 2);
    EXPECT_EQ(first().Heitai(), 62);

    // Room enough: condense 100 sets the width mode back to normal.
    e.m_layout.SetDirection(1);
    e.SetTextFrame({0, 0, 5000, 254});
    TEXTSTYLE condensed = UnitStyle(20);
    condensed.SetShape(1);
    SetText(e, &dc, Sjis("あいう"), condensed);
    e.ApplyAutoFit(&dc);
    EXPECT_EQ(first().Shape(), 0);
    EXPECT_EQ(first().Size(), 720);
}

TEST_F(TextAutoFitTest, Mode2CondensesAtTheGivenSize)
{
    e.m_layout.SetAutoFit(2);
    e.SetTextFrame({0, 0, 1587.5, 10});
    TEXTSTYLE s = UnitStyle(720);
    s.set<int32_t>(ts::FontSizeUnit, 0);
    SetText(e, &dc, Sjis("あいうえおかきくけこ"), s);
    int condense = 0, size = 720;
    ASSERT_TRUE(e.CalcAutoFitSize(&dc, condense, size));
    EXPECT_EQ(size, 720);
    EXPECT_EQ(condense, 62);
    e.m_layout.SetAutoFit(0);
    EXPECT_FALSE(e.CalcAutoFitSize(&dc, condense, size));
}

TEST_F(TextAutoFitTest, Mode2StartsFromTheSizeInItsOwnUnit)
{
    // 4.9 mm is 13.9 pt: with room enough the fitted size is that, not the
    // bare number 49 taken as 4.9 pt.
    e.m_layout.SetAutoFit(2);
    e.SetTextFrame({0, 0, 5000, 100});
    for (auto [unit, size, tenthsPt] : {std::tuple{1, 49, 139}, {2, 49, 139}, {0, 140, 140}}) {
        TEXTSTYLE s = UnitStyle(size);
        s.set<int32_t>(ts::FontSizeUnit, unit);
        SetText(e, &dc, Sjis("あいう"), s);
        e.ApplyAutoFit(&dc);
        EXPECT_EQ(first().SizeUnit(), 0) << unit;
        EXPECT_EQ(first().Size(), tenthsPt) << unit;
        e.DiscardEditBuffer();
    }
}

TEST_F(TextAutoFitTest, Mode3SizesFromBothDimensions)
{
    e.m_layout.SetAutoFit(3);
    e.SetTextFrame({0, 0, 200, 100});
    SetText(e, &dc, "abcdef", UnitStyle(20));
    int condense = 0, size = 0;
    ASSERT_TRUE(e.CalcAutoFitSize(&dc, condense, size));
    // 283 from the height gives 300 along; 191 is the largest that fits 200.
    EXPECT_EQ(condense, 100);
    EXPECT_EQ(size, 191);
    EXPECT_LE(e.MeasureParagraphAt(&dc, e.ListParagraphs()[0], size, 100), 200);
    EXPECT_GT(e.MeasureParagraphAt(&dc, e.ListParagraphs()[0], size + 1, 100), 200);

    // Tall enough already: the height-derived size stands.
    e.SetTextFrame({0, 0, 2000, 100});
    ASSERT_TRUE(e.CalcAutoFitSize(&dc, condense, size));
    EXPECT_EQ(size, 283);

    // An empty text is only re-broken.
    SetText(e, &dc, "", UnitStyle(20));
    e.ApplyAutoFit(&dc);
    EXPECT_EQ(b().nLines, 1);
}

TEST_F(TextAutoFitTest, UniformScalingKeepsTheLineCount)
{
    e.SetTextFrame({0, 0, 100, 100});
    SetText(e, &dc, "abcdefghijkl", UnitStyle(20));
    ASSERT_EQ(b().nLines, 2);
    // Halved, the paragraph fits one line: the sizes grow by 5 % a step
    // until it breaks into two lines again.
    e.ScaleTextUniform(&dc, 0.5);
    EXPECT_EQ(b().nLines, 2);
    EXPECT_EQ(first().Size(), 18);

    // Sizes stay within 10 and 9990.
    TEXTSTYLE big = UnitStyle(9990);
    big.SetShape(3);
    big.set<uint16_t>(ts::FontWidth, 5000);
    SetText(e, &dc, "a", big);
    e.ScaleStyleSizes(2);
    EXPECT_EQ(first().Size(), 9990);
    EXPECT_EQ(first().WidthJpn(), 9990);
    SetText(e, &dc, "a", UnitStyle(10));
    e.ScaleStyleSizes(0.5);
    EXPECT_EQ(first().Size(), 10);
}

TEST_F(TextAutoFitTest, ScalingOneAxisCondensesOrFlattens)
{
    // Narrower: condensed, the frame keeps its scaled size.
    e.SetTextFrame({0, 0, 50, 20});
    SetText(e, &dc, "abcd", UnitStyle(20));
    e.ScaleTextNonUniform(&dc, 0.5, 1);
    EXPECT_EQ(first().Shape(), 1);
    EXPECT_EQ(first().Tyoutai(), 50);
    EXPECT_EQ(b().advance[0], 5);
    EXPECT_EQ(e.GetTextFrame(), CRectD(0, 0, 50, 20));

    // Taller: twice the size, condensed back to the old width.
    e.SetTextFrame({0, 0, 100, 40});
    SetText(e, &dc, "abcd", UnitStyle(20));
    e.ScaleTextNonUniform(&dc, 1, 2);
    EXPECT_EQ(first().Size(), 40);
    EXPECT_EQ(first().Shape(), 1);
    EXPECT_EQ(first().Tyoutai(), 50);
    EXPECT_EQ(b().advance[0], 10);
    EXPECT_EQ(e.GetTextFrame().bottom, 40);

    // Wider again: a condensed style first regains its ratio.
    e.ScaleStylesAlongX(&dc, 1.5);
    EXPECT_EQ(first().Size(), 40);
    EXPECT_EQ(first().Tyoutai(), 75);
    // Explicit widths scale the widths across x, the size across y.
    TEXTSTYLE w = UnitStyle(20);
    w.SetShape(3);
    SetText(e, &dc, "ab", w);
    e.ScaleStylesAlongX(&dc, 0.5);
    EXPECT_EQ(first().WidthJpn(), 60);
    EXPECT_EQ(first().WidthEng(), 30);
    e.ScaleStylesAlongY(&dc, 3);
    EXPECT_EQ(first().Size(), 60);
}

TEST_F(TextAutoFitTest, FindSizeForMetricStepsToTheTarget)
{
    TEXTSTYLE s = UnitStyle(200); // average width 100
    EXPECT_EQ(e.FindSizeForMetric(&dc, 50, s, CTextEngine::MetricX), 100);
    EXPECT_EQ(e.FindSizeForMetric(&dc, 1e9, s, CTextEngine::MetricX), 9990);
    EXPECT_EQ(e.FindSizeForMetric(&dc, 1, s, CTextEngine::MetricX), 10);
    EXPECT_EQ(e.FindSizeForMetric(&dc, 120, s, CTextEngine::MetricY), 120);
}

} // namespace
