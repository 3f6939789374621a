// Attribute codes applied to styles and ranges, mixed reads, and the fonts
// made from a style.

#include "textengine/TextEngineTest.h"

#include <cmath>

namespace {

TEST(TextAttributes, ApplyReportsChangesAsCallersExpect)
{
    TEXTSTYLE s = UnitStyle(140);
    bool sizeChanged = false;
    // The current size: no change at all.
    EXPECT_FALSE(ApplyAttributesToStyle({{2, 140}}, s, sizeChanged));
    EXPECT_FALSE(sizeChanged);
    EXPECT_TRUE(ApplyAttributesToStyle({{2, 150}}, s, sizeChanged));
    EXPECT_TRUE(sizeChanged);

    // Italic on italic text still reports a change; the bits stay.
    s.set<uint16_t>(ts::DecoJpn, 2);
    sizeChanged = false;
    EXPECT_TRUE(ApplyAttributesToStyle({{8, 1}}, s, sizeChanged));
    EXPECT_EQ(s.DecoJpn(), 2);
    EXPECT_FALSE(sizeChanged);
    // Bold re-measures; a colour does not.
    EXPECT_TRUE(ApplyAttributesToStyle({{7, 1}}, s, sizeChanged));
    EXPECT_TRUE(sizeChanged);
    sizeChanged = false;
    EXPECT_TRUE(ApplyAttributesToStyle({{23, uint32_t(0x0000FF)}}, s, sizeChanged));
    EXPECT_FALSE(sizeChanged);

    // Doubles: ring widths are cut, ratios rounded.
    ApplyAttributesToStyle({{66, 12.9}, {4, 74.5}, {42, -2.5}}, s, sizeChanged);
    EXPECT_EQ(s.get<uint16_t>(ts::ringWidth(0)), 12);
    EXPECT_EQ(s.Tyoutai(), 75);
    EXPECT_EQ(s.get<int16_t>(ts::ShadHorzOffset), -3);

    // Switches stored as 0/1; codes without a field are ignored.
    ApplyAttributesToStyle({{41, uint32_t(7)}, {52, uint32_t(9)}}, s, sizeChanged);
    EXPECT_EQ(s.get<uint16_t>(ts::Shadow), 1);
    EXPECT_EQ(s.get<int32_t>(ts::ShadSyncro), 1);
    TEXTSTYLE before = s;
    EXPECT_FALSE(ApplyAttributesToStyle({{20, 1}, {33, 1}, {88, 1}, {0, 1}}, s, sizeChanged));
    EXPECT_EQ(s, before);

    // Code 19: the Latin face takes the Japanese face (or the other way
    // round when the Japanese face is empty).
    s.SetEngFace("Arial");
    EXPECT_TRUE(ApplyAttributesToStyle({{19, 0}}, s, sizeChanged));
    EXPECT_EQ(s.EngFace(), s.JpnFace());
    s.SetJpnFace("");
    s.SetEngFace("Arial");
    ApplyAttributesToStyle({{19, 0}}, s, sizeChanged);
    EXPECT_EQ(s.JpnFace(), "Arial");
}

TEST(TextAttributes, SlantAngleKeepsWithinTheBound)
{
    // Near 90 degrees a character leans almost without end, and drawing it
    // (with a gradient, say) takes many seconds: an angle from an attribute
    // is held to the same bound as one from a file or the settings.
    const struct {
        double given, kept;
    } cases[] = {{20.0, 20.0}, {89.9, ts::kMaxItalicAngle}, {-90.0, -ts::kMaxItalicAngle},
                 {1e300, ts::kMaxItalicAngle}, {std::nan(""), 14.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        TEXTSTYLE s = UnitStyle(140);
        s.set<double>(ts::ItalicAngle, 30.0);
        bool sizeChanged = false;
        EXPECT_TRUE(ApplyAttributesToStyle({{11, c.given}}, s, sizeChanged));
        EXPECT_EQ(s.get<double>(ts::ItalicAngle), c.kept);
    }
}

TEST(TextAttributes, LatinFaceFollowsUnlessInstalledLatin)
{
    FakeTextMetrics faces;
    TEXTSTYLE s = UnitStyle(140);
    s.SetEngFace("Arial");
    bool sizeChanged = false;
    ApplyAttributesToStyle({{1, Sjis("ＭＳ ゴシック")}}, s, sizeChanged);
    EXPECT_FALSE(NormalizeLatinFace(s, &faces, sizeChanged));
    EXPECT_EQ(s.EngFace(), "Arial");

    s.SetEngFace("Missing Face");
    s.set<uint16_t>(ts::DecoJpn, 3);
    sizeChanged = false;
    EXPECT_TRUE(NormalizeLatinFace(s, &faces, sizeChanged));
    EXPECT_TRUE(sizeChanged);
    EXPECT_EQ(s.EngFace(), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(s.DecoEng() & 3, 3);
    // A Japanese-charset Latin face follows too, bits included.
    s.set<uint16_t>(ts::DecoJpn, 0);
    EXPECT_TRUE(NormalizeLatinFace(s, &faces, sizeChanged));
    EXPECT_EQ(s.DecoEng() & 3, 0);
}

class TextRangeTest : public TextEngineTest<FakeTextMetrics>
{
protected:
    void SetUp() override
    {
        TextEngineTest::SetUp();
        e.SetTextFrame({0, 0, 1000, 100});
    }
    void giveStyle(int byte, const TEXTSTYLE &s)
    {
        int index = e.FindOrAddStyle(s);
        ASSERT_GE(index, 0);
        b().styleIndex[size_t(byte)] = uint8_t(index);
    }
};

TEST_F(TextRangeTest, MixedReadsCountOnlyValidFields)
{
    SetText(e, &dc, "abc", UnitStyle(20));
    TEXTSTYLE shadowed = UnitStyle(20);
    shadowed.set<uint16_t>(ts::Shadow, 1);
    shadowed.set<int16_t>(ts::ShadHorzOffset, 5);
    giveStyle(1, shadowed);
    TextAttrValue v;
    EXPECT_TRUE(e.QueryAttributeOverRange(0, 3, 42, v));
    EXPECT_EQ(std::get<double>(v), 5.0);
    // The shadow switch itself differs.
    EXPECT_FALSE(e.QueryAttributeOverRange(0, 3, 41, v));
    EXPECT_EQ(std::get<int>(v), 0);
    TEXTSTYLE bigger = UnitStyle(30);
    giveStyle(2, bigger);
    EXPECT_FALSE(e.QueryAttributeOverRange(0, 3, 2, v));
    EXPECT_TRUE(e.QueryAttributeOverRange(0, 2, 2, v));
    EXPECT_EQ(std::get<int>(v), 20);
    EXPECT_TRUE(e.QueryAttributeOverRange(0, 3, 1, v));
    EXPECT_EQ(std::get<std::string>(v), Sjis("ＭＳ 明朝"));

    // Code 19 reads the Latin face, or mixed when it is an installed Latin face.
    EXPECT_TRUE(e.QueryAttributeOverRange(0, 1, 19, v));
    TEXTSTYLE latin = UnitStyle(20);
    latin.SetEngFace("Arial");
    giveStyle(0, latin);
    EXPECT_FALSE(e.QueryAttributeOverRange(0, 1, 19, v));
    EXPECT_EQ(std::get<std::string>(v), "");
}

TEST_F(TextRangeTest, FullStyleTableStopsWithResult101)
{
    // 300 characters, 256 distinct styles (by colour) in use.
    SetText(e, &dc, std::string(300, 'a'), UnitStyle(20));
    for (int i = 0; i < 300; ++i) {
        TEXTSTYLE s = UnitStyle(20);
        s.set<uint32_t>(ts::FaceColor, uint32_t(i % 256));
        giveStyle(i, s);
    }
    e.CompactStyles();
    ASSERT_EQ(b().nStyles, 256);
    std::vector<uint8_t> before(b().styleIndex.begin(), b().styleIndex.begin() + 300);
    bool sizeChanged = false;
    int result = TEXT_OK;
    e.ApplyAttributesToRange({{2, 40}}, 0, 300, sizeChanged, result);
    EXPECT_EQ(result, TEXT_STYLES_FULL);
    EXPECT_EQ(std::vector<uint8_t>(b().styleIndex.begin(), b().styleIndex.begin() + 300), before);

    // Once characters share a style again the change goes through.
    result = TEXT_OK;
    e.ApplyAttributesToRange({{23, uint32_t(0)}}, 0, 300, sizeChanged, result);
    EXPECT_EQ(result, TEXT_OK);
    EXPECT_EQ(b().nStyles, 1);
}

TEST_F(TextRangeTest, ApplyStyleAttributeRelaysAndKeepsInsertionStyleWhileEditing)
{
    e.SetTextFrame({0, 0, 50, 20});
    SetText(e, &dc, "abcd", UnitStyle(20));
    e.PackEditBuffer();
    int result = 0;
    // A larger size re-measures and re-breaks; the frame never shrinks.
    EXPECT_TRUE(e.ApplyStyleAttribute(&dc, {{2, 40}}, result, true, true, false));
    EXPECT_EQ(result, TEXT_OK);
    EXPECT_FALSE(e.IsUnpacked());
    e.UnpackEditBuffer();
    EXPECT_EQ(b().advance[0], 20);
    EXPECT_GE(e.GetTextFrame().right, 80);
    EXPECT_EQ(e.GetTextFrame().bottom, 40);
    // While editing without a selection only the insertion style changes.
    e.m_bEditing = true;
    e.m_nCurStyle = 0;
    EXPECT_FALSE(e.ApplyStyleAttribute(&dc, {{23, uint32_t(0xFF)}}, result, true, false, false));
    EXPECT_EQ(e.m_insertStyle.get<uint32_t>(ts::FaceColor), 0xFFu);
    EXPECT_EQ(e.m_nCurStyle, -1);
    EXPECT_EQ(b().styles[0].get<uint32_t>(ts::FaceColor), 0u);
    EXPECT_TRUE(e.IsUnpacked());
}

TEST_F(TextRangeTest, PartLevelSettersAndReads)
{
    SetText(e, &dc, "ab", UnitStyle(20));
    e.PackEditBuffer();
    int result = 0;
    TextStyleFlags flags;
    flags.apply[0] = true; // Japanese bold
    flags.value[0] = 1;
    flags.apply[2] = true; // underline
    flags.value[2] = 1;
    EXPECT_TRUE(e.SetFontStyleFlags(&dc, flags, result));
    TextCommonAttrs common;
    bool sameFace = false;
    EXPECT_TRUE(e.GetCommonAttributes(common, 3, sameFace));
    EXPECT_EQ(common.flags[0], 1);
    EXPECT_EQ(common.flags[2], 1);
    EXPECT_EQ(common.flags[4], 1); // the Latin face follows the Japanese bits
    EXPECT_TRUE(sameFace);

    EXPECT_TRUE(e.SetFontAttribute(&dc, 30, 2, result));
    EXPECT_TRUE(e.GetCommonAttributes(common, 2, sameFace));
    EXPECT_EQ(common.size, 30);
    // The size is the fit's in auto-fit mode 1.
    e.m_layout.SetAutoFit(1);
    EXPECT_FALSE(e.SetFontAttribute(&dc, 40, 2, result));
    EXPECT_EQ(result, TEXT_OK);
}

TEST(TextFonts, StyleFontsFollowDirectionAndWidthMode)
{
    FakeTextMetrics dc;
    CTextEngine e;
    TEXTSTYLE s = UnitStyle(40);
    s.SetEngFace("Arial");
    s.set<uint16_t>(ts::DecoJpn, 3);

    auto spec = e.StyleFontSpec(&dc, s, true, 0.0);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->faceName, Sjis("ＭＳ 明朝"));
    EXPECT_EQ(spec->height, -40);
    EXPECT_EQ(spec->width, 0);
    EXPECT_EQ(spec->weight, 700);
    EXPECT_TRUE(spec->italic);
    EXPECT_EQ(spec->charSet, 128);

    // Condensed: the probe's average width (20) times the ratio.
    s.SetShape(1);
    s.SetTyoutai(75);
    EXPECT_EQ(e.StyleFontSpec(&dc, s, true, 0.0)->width, 15);
    // Flattened: the height shrinks.
    s.SetShape(2);
    s.SetHeitai(50);
    spec = e.StyleFontSpec(&dc, s, true, 0.0);
    EXPECT_EQ(spec->height, -20);
    EXPECT_EQ(spec->width, 20);
    // Explicit widths, per face.
    s.SetShape(3);
    s.set<uint16_t>(ts::FontWidth, 30);
    s.set<uint16_t>(ts::FontWidthEng, 12);
    EXPECT_EQ(e.StyleFontSpec(&dc, s, true, 0.0)->width, 30);
    EXPECT_EQ(e.StyleFontSpec(&dc, s, false, 0.0)->width, 12);

    // Vertical: the "@" face for Shift-JIS faces, turned by -90 degrees;
    // the width ratio works on the other axis.
    e.m_layout.SetDirection(0);
    s.SetShape(0);
    spec = e.StyleFontSpec(&dc, s, true, 0.0);
    EXPECT_EQ(spec->faceName, "@" + Sjis("ＭＳ 明朝"));
    EXPECT_EQ(spec->escapement, -900);
    EXPECT_EQ(spec->orientation, 0);
    spec = e.StyleFontSpec(&dc, s, false, 0.0);
    EXPECT_EQ(spec->faceName, "Arial");
    EXPECT_EQ(spec->escapement, -900);
    s.SetShape(1);
    s.SetTyoutai(50);
    spec = e.StyleFontSpec(&dc, s, true, 0.0);
    EXPECT_EQ(spec->height, -20);
    EXPECT_EQ(spec->width, 20);

    // Rotation in tenths of a degree.
    e.m_layout.SetDirection(1);
    s.SetShape(0);
    spec = e.StyleFontSpec(&dc, s, true, 3.14159265358979 / 6);
    EXPECT_EQ(spec->escapement, 300);
    EXPECT_EQ(spec->orientation, 300);

    // No font for a face that is not installed.
    s.SetJpnFace("Missing");
    EXPECT_FALSE(e.StyleFontSpec(&dc, s, true, 0.0));
    EXPECT_TRUE(IsJapaneseChar(0x82A0));
    EXPECT_TRUE(IsJapaneseChar(0xB1));
    EXPECT_FALSE(IsJapaneseChar('a'));
    EXPECT_FALSE(IsJapaneseChar(0x827F));
}

} // namespace
