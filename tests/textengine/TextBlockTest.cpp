// The stored text block, the edit buffer bracket, the style table and the
// older style forms.

#include "textengine/TextFixtures.h"

#include <gtest/gtest.h>

namespace {

// A block built field by field from the record tables, not by the packer.
std::vector<uint8_t> BuildBlock(const std::string &text, const std::vector<uint8_t> &idx,
                                const std::vector<TEXTSTYLE> &styles, const std::vector<TEXTLINE> &lines)
{
    const size_t n = text.size();
    // Each text byte costs 18 bytes: the byte itself, its style index and two doubles. With the
    // 6-byte header, 296 per style and 48 per line, "ab\ncd" with two styles and two lines comes
    // to 6 + 90 + 592 + 96 = 784.
    std::vector<uint8_t> out(6 + 18 * n + 296 * styles.size() + 48 * lines.size());
    uint8_t *p = out.data();
    textrec::storeLE<uint16_t>(p, uint16_t(n));
    textrec::storeLE<uint16_t>(p + 2, uint16_t(styles.size()));
    textrec::storeLE<uint16_t>(p + 4, uint16_t(lines.size()));
    p += 6;
    std::copy(text.begin(), text.end(), p);
    p += n;
    std::copy(idx.begin(), idx.end(), p);
    p += n;
    for (const TEXTSTYLE &s : styles) {
        std::memcpy(p, s.data(), 296);
        p += 296;
    }
    // Fields go in one by one at fixed offsets, so the padding of TEXTLINE has no influence. Bytes
    // 38 and 39 lie between the spacing mode and the spacing; they keep the zero the vector was
    // filled with.
    for (const TEXTLINE &l : lines) {
        textrec::storeLE<double>(p + 0, l.offset);
        textrec::storeLE<double>(p + 8, l.position);
        textrec::storeLE<double>(p + 16, l.thickness);
        textrec::storeLE<double>(p + 24, l.length);
        textrec::storeLE<uint16_t>(p + 32, l.first);
        textrec::storeLE<uint16_t>(p + 34, l.count);
        textrec::storeLE<uint16_t>(p + 36, l.spacingMode);
        textrec::storeLE<double>(p + 40, l.spacing);
        p += 48;
    }
    // The first n doubles are the advances, the next n the positions. Each gets its own value, so
    // a swapped or shifted array shows: for n = 5, advance[4] is 4.5 and position[0] is 5.5.
    for (size_t i = 0; i < 2 * n; ++i, p += 8)
        textrec::storeLE<double>(p, double(i) + 0.5);
    return out;
}

// Both arguments count bytes, and a line feed belongs to the line it ends: "ab\ncd" is Line(0, 3)
// and Line(3, 2). Length and spacing get values other than zero so that a round trip has something
// to lose.
TEXTLINE Line(int first, int count)
{
    TEXTLINE l;
    l.first = uint16_t(first);
    l.count = uint16_t(count);
    l.length = 12.5;
    l.spacing = 10;
    return l;
}

TEST(TextBlock, UnpackAndPackKeepEveryByte)
{
    TEXTSTYLE a = UnitStyle(20), b = UnitStyle(30);
    a.data()[34] = 0x5A; // a reserved byte survives
    const std::string text = "ab\ncd";
    auto block = BuildBlock(text, {0, 1, 1, 0, 0}, {a, b}, {Line(0, 3), Line(3, 2)});
    // Checks the hand-built layout against the engine's size formula first, so a disagreement
    // shows here and not as a refused load.
    ASSERT_EQ(block.size(), TextBlockSize(5, 2, 2));

    CTextEngine e;
    ASSERT_EQ(e.LoadTextBlock(block.data(), block.size()), TextBlockError::None);
    ASSERT_EQ(e.UnpackEditBuffer(), 1);
    const TEXTBUFF &buf = *e.Buff();
    EXPECT_EQ(buf.nBytes, 5);
    EXPECT_EQ(buf.nStyles, 2);
    EXPECT_EQ(buf.nLines, 2);
    EXPECT_EQ(buf.styles[0], a);
    EXPECT_EQ(buf.lines[1].first, 3);
    EXPECT_EQ(buf.advance[4], 4.5);
    EXPECT_EQ(buf.position[0], 5.5);
    // The checks through buf come before this call, because packing closes the edit buffer that
    // buf refers to.
    ASSERT_EQ(e.PackEditBuffer(), 1);
    EXPECT_FALSE(e.IsUnpacked());
    EXPECT_EQ(e.TextBlock(), block);
}

TEST(TextBlock, EmptyTextLeavesNoBlockAndUnpacksEmpty)
{
    CTextEngine e;
    // With no stored block, unpacking still succeeds and opens a buffer whose counts are zero.
    ASSERT_EQ(e.UnpackEditBuffer(), 1);
    EXPECT_EQ(e.Buff()->nBytes, 0);
    EXPECT_EQ(e.Buff()->nLines, 0);
    EXPECT_EQ(e.PackEditBuffer(), 1);
    EXPECT_FALSE(e.HasTextBlock());

    // A stored block with no text (older documents keep one) also unpacks.
    auto block = BuildBlock("", {}, {UnitStyle(20)}, {Line(0, 0)});
    ASSERT_EQ(e.LoadTextBlock(block.data(), block.size()), TextBlockError::None);
    ASSERT_EQ(e.UnpackEditBuffer(), 1);
    EXPECT_EQ(e.Buff()->nBytes, 0);
    // The loaded block had a style and a line, yet packing keeps nothing of it: a byte count of
    // zero decides that no block remains.
    e.PackEditBuffer();
    EXPECT_FALSE(e.HasTextBlock());
}

TEST(TextBlock, NestedUnpackLeavesTheOuterBufferAlone)
{
    FakeTextMetrics dc;
    CTextEngine e;
    e.SetTextFrame({0, 0, 200, 100});
    SetText(e, &dc, "abc", UnitStyle(20));
    TEXTBUFF *outer = e.Buff();
    // The return value tells who owns the bracket: 1 means this call opened the buffer, 0 that it
    // was open already. Only a caller that got 1 should pack, or it would close the buffer under
    // the outer user.
    EXPECT_EQ(e.UnpackEditBuffer(), 0);
    EXPECT_EQ(e.Buff(), outer);
    // An operation that brackets itself packs only what it unpacked.
    TextAttrValue v;
    EXPECT_TRUE(e.QueryStyleAttribute(2, v));
    EXPECT_TRUE(e.IsUnpacked());
    e.PackEditBuffer();
    ASSERT_TRUE(e.HasTextBlock());
    // Three bytes, one style and one line: 6 + 54 + 296 + 48 = 404 bytes.
    EXPECT_EQ(e.TextBlock().size(), TextBlockSize(3, 1, 1));
}

// Each bad block breaks one rule and is otherwise as consistent as it can be, so the error code
// shows which check refused it.
TEST(TextBlock, RefusesBlocksPastTheLimitsOrTheBlock)
{
    const TEXTSTYLE s = UnitStyle(20);
    struct Case {
        const char *name;
        std::vector<uint8_t> block;
        TextBlockError want;
    };
    std::vector<Case> cases;
    auto good = BuildBlock("ab", {0, 0}, {s}, {Line(0, 2)});
    // Two bytes cannot hold even the 6-byte header with its three counts.
    cases.push_back({"counts only", {2, 0}, TextBlockError::TooShort});
    {
        auto b = good;
        b.pop_back();
        cases.push_back({"one byte short", b, TextBlockError::TooShort});
    }
    {
        std::string text(8192, 'a');
        auto b = BuildBlock(text, std::vector<uint8_t>(8192, 0), {s}, {Line(0, 8192)});
        cases.push_back({"8192 bytes", b, TextBlockError::TooManyBytes});
    }
    {
        // The vector has exactly the size that 257 styles and one line need, so the style limit
        // refuses it and not the length. Style indexes are single bytes, which is why 256 entries
        // are the most that can be addressed.
        std::vector<uint8_t> b(6 + 296 * 257 + 48, 0);
        textrec::storeLE<uint16_t>(b.data() + 2, 257);
        textrec::storeLE<uint16_t>(b.data() + 4, 1);
        cases.push_back({"257 styles", b, TextBlockError::TooManyStyles});
    }
    {
        // Lines of no bytes cover an empty text correctly, which leaves their number as the only
        // thing wrong.
        std::vector<TEXTLINE> lines(512, Line(0, 0));
        cases.push_back({"512 lines", BuildBlock("", {}, {s}, lines), TextBlockError::TooManyLines});
    }
    {
        // Counts that claim far more than the block holds.
        auto b = good;
        // 8000 is within the limit of 8191 bytes, so only the size can refuse it: the block would
        // need 6 + 144000 + 296 + 48 = 144350 bytes and has 386.
        textrec::storeLE<uint16_t>(b.data(), 8000);
        cases.push_back({"byte count past the block", b, TextBlockError::TooShort});
    }
    // With one style in the table, 0 is the only valid index; the second byte asks for 1.
    cases.push_back(
        {"style index past the table", BuildBlock("ab", {0, 1}, {s}, {Line(0, 2)}), TextBlockError::BadStyleIndex});
    cases.push_back({"lines short of the text", BuildBlock("ab", {0, 0}, {s}, {Line(0, 1)}), TextBlockError::BadLines});
    cases.push_back({"lines past the text", BuildBlock("ab", {0, 0}, {s}, {Line(0, 3)}), TextBlockError::BadLines});
    // The second line starts at byte 1 although the first ends at 2. Lines have to follow one
    // another without overlap and together cover the text.
    cases.push_back(
        {"overlapping lines", BuildBlock("ab", {0, 0}, {s}, {Line(0, 2), Line(1, 1)}), TextBlockError::BadLines});
    {
        TEXTLINE l = Line(0, 2);
        l.length = std::numeric_limits<double>::quiet_NaN();
        cases.push_back({"NaN in a line", BuildBlock("ab", {0, 0}, {s}, {l}), TextBlockError::BadNumber});
    }
    {
        auto b = good;
        // The last eight bytes of a block are the position of its last text byte.
        textrec::storeLE<double>(b.data() + b.size() - 8, std::numeric_limits<double>::infinity());
        cases.push_back({"infinite position", b, TextBlockError::BadNumber});
    }

    for (const Case &c : cases) {
        CTextEngine e;
        // A new engine holding a good block for every case keeps the cases independent and gives
        // the refused load something to preserve.
        ASSERT_EQ(e.LoadTextBlock(good.data(), good.size()), TextBlockError::None);
        EXPECT_EQ(e.LoadTextBlock(c.block.data(), c.block.size()), c.want) << c.name;
        // A refused block leaves what was there.
        EXPECT_EQ(e.TextBlock(), good) << c.name;
    }

    // The limits themselves are fine.
    std::string text(8191, 'a');
    // Index 255 is the highest a byte can hold and is valid here only because the table has all
    // 256 entries.
    auto full = BuildBlock(text, std::vector<uint8_t>(8191, 255), std::vector<TEXTSTYLE>(256, s), {Line(0, 8191)});
    EXPECT_EQ(CheckTextBlock(full.data(), full.size()), TextBlockError::None);
    std::vector<TEXTLINE> lines(511, Line(0, 0));
    auto many = BuildBlock("", {}, {s}, lines);
    EXPECT_EQ(CheckTextBlock(many.data(), many.size()), TextBlockError::None);
}

TEST(TextStyles, FindOrAddDeduplicatesAndCompacts)
{
    CTextEngine e;
    e.UnpackEditBuffer();
    TEXTBUFF &b = *e.Buff();
    TEXTSTYLE a = UnitStyle(10), c = UnitStyle(20), d = UnitStyle(30);
    EXPECT_EQ(e.FindOrAddStyle(a), 0);
    EXPECT_EQ(e.FindOrAddStyle(a), 0);
    // Unreferenced entries go when the table is compacted for a new style.
    b.nBytes = 2;
    b.styleIndex[0] = 0;
    b.styleIndex[1] = 0;
    EXPECT_EQ(e.FindOrAddStyle(c), 1);
    // The second byte now refers to c, so both entries are in use when d is added and d lands at
    // 2.
    b.styleIndex[1] = 1;
    EXPECT_EQ(e.FindOrAddStyle(d), 2);
    b.styleIndex[0] = 2; // nothing refers to style 0 any more
    // The surviving styles keep their order and move down, c from 1 to 0 and d from 2 to 1. The
    // indexes must follow: {2, 1} becomes {1, 0}.
    e.CompactStyles();
    EXPECT_EQ(b.nStyles, 2);
    EXPECT_EQ(b.styles[0], c);
    EXPECT_EQ(b.styles[1], d);
    EXPECT_EQ(b.styleIndex[0], 1);
    EXPECT_EQ(b.styleIndex[1], 0);

    // Styles differing only after a face name's NUL are different entries.
    TEXTSTYLE tail = c;
    // Byte 30 lies behind the NUL that ends the name, so JpnFace() reads the same while the
    // records differ. Comparing whole records keeps such bytes through a round trip.
    tail.data()[ts::FontNameJpn + 30] = 0x41;
    EXPECT_EQ(tail.JpnFace(), c.JpnFace());
    EXPECT_EQ(e.FindOrAddStyle(tail), 2);
}

TEST(TextStyles, ApplyingOneStyleToAllLeavesOneEntry)
{
    FakeTextMetrics dc;
    CTextEngine e;
    // ApplyAttributesToRange takes no device argument, so the engine needs its own pointer to
    // measure with.
    e.m_pMetrics = &dc;
    e.SetTextFrame({0, 0, 1000, 100});
    SetText(e, &dc, "abc", UnitStyle(20));
    TEXTBUFF &b = *e.Buff();
    b.styles[1] = UnitStyle(30);
    b.styles[2] = UnitStyle(40);
    b.nStyles = 3;
    b.styleIndex[1] = 1;
    b.styleIndex[2] = 2;
    bool sizeChanged = false;
    int result = TEXT_OK;
    // Attribute 2 is the size. The three styles differ only in that, so setting 50 on all three
    // bytes makes them equal, and they must merge into one entry.
    EXPECT_TRUE(e.ApplyAttributesToRange({{2, 50}}, 0, 3, sizeChanged, result));
    EXPECT_TRUE(sizeChanged);
    EXPECT_EQ(result, TEXT_OK);
    EXPECT_EQ(b.nStyles, 1);
    EXPECT_EQ(b.styles[0].Size(), 50);
}

TEST(TextStyles, FirstCharStyleSkipsLineFeeds)
{
    FakeTextMetrics dc;
    CTextEngine e;
    e.SetTextFrame({0, 0, 1000, 100});
    SetText(e, &dc, "\na", UnitStyle(20));
    TEXTBUFF &b = *e.Buff();
    b.styles[1] = UnitStyle(33);
    b.nStyles = 2;
    // The line feed at byte 0 keeps style 0 of size 20, while the "a" gets size 33; the result
    // tells which byte was used.
    b.styleIndex[1] = 1;
    TEXTSTYLE s;
    e.GetFirstCharStyle(s);
    EXPECT_EQ(s.Size(), 33);
}

TEST(TextStyles, OlderFormsConvert)
{
    // 136 bytes: one face and one set of bits for both faces.
    uint8_t old[136] = {};
    std::string face = Sjis("ＭＳ ゴシック");
    // The name is copied without a terminator; the zeroed array supplies it.
    std::memcpy(old, face.data(), face.size());
    textrec::storeLE<uint16_t>(old + 36, 140);
    textrec::storeLE<uint16_t>(old + 48, 120);
    // The bits are split up: from 5, the 1 goes to the decoration of both faces and the 4 stays in
    // the common field.
    textrec::storeLE<uint16_t>(old + 50, 0x5);
    textrec::storeLE<int32_t>(old + 64 + 20, 1);   // old outline flag
    textrec::storeLE<uint16_t>(old + 64 + 32, 20); // width 2.0 mm
    textrec::storeLE<uint32_t>(old + 64 + 36, 0x123456);
    textrec::storeLE<uint16_t>(old + 104, 1); // shadow on
    textrec::storeLE<int16_t>(old + 106, 7);
    TEXTSTYLE s = TextStyleFromLegacy(old, 136);
    EXPECT_EQ(s.JpnFace(), face);
    EXPECT_EQ(s.EngFace(), face);
    EXPECT_EQ(s.DecoJpn(), 1);
    EXPECT_EQ(s.DecoEng(), 1);
    EXPECT_EQ(s.get<uint16_t>(ts::Deco), 4);
    EXPECT_EQ(s.WidthJpn(), 120);
    EXPECT_EQ(s.WidthEng(), 60);
    EXPECT_EQ(s.get<uint16_t>(ts::Outline), 1);
    // Outline widths are stored per mille of the character size. 2.0 mm on 14 pt, about 4.9 mm, is
    // 20 * 1000 / 49 = 408.16, cut to 408.
    EXPECT_EQ(s.get<uint16_t>(ts::OtlSWidth), 408); // 20 * 1000 / 49
    EXPECT_EQ(s.get<uint32_t>(ts::OtlSColor), 0x123456u);
    EXPECT_EQ(s.get<uint16_t>(ts::OtlLineNum), 1);
    EXPECT_EQ(s.get<uint16_t>(ts::Shadow), 1);
    EXPECT_EQ(s.get<int16_t>(ts::ShadHorzOffset), 7);
    EXPECT_EQ(s.get<int32_t>(ts::ShadHutiWidth), 1);

    // A wide old outline is cut to 500 per mille.
    textrec::storeLE<uint16_t>(old + 64 + 32, 40);
    EXPECT_EQ(TextStyleFromLegacy(old, 136).get<uint16_t>(ts::OtlSWidth), 500);

    // 184 bytes: the shadow block moves from 152 to 256.
    uint8_t mid[184] = {};
    TEXTSTYLE base = DefaultTextStyle();
    // The first 152 bytes are laid out alike in both forms. The outline fields have no source in
    // the shorter one, so the conversion must fill them: outline off, colour 0x7A7A7A.
    std::memcpy(mid, base.data(), 152);
    textrec::storeLE<uint16_t>(mid + 152, 1);
    textrec::storeLE<uint32_t>(mid + 152 + 16, 0xABCDEF); // shadow face colour
    TEXTSTYLE m = TextStyleFromLegacy(mid, 184);
    EXPECT_EQ(m.get<uint16_t>(ts::Shadow), 1);
    EXPECT_EQ(m.get<uint32_t>(ts::ShadFColor), 0xABCDEFu);
    EXPECT_EQ(m.get<uint16_t>(ts::Outline), 0);
    EXPECT_EQ(m.get<uint32_t>(ts::OtlSColor), 0x7A7A7Au);

    // 288 bytes: copied, the two newer shadow fields set.
    uint8_t late[288];
    std::memcpy(late, base.data(), 288);
    // A leftover value where the newer shadow fields begin; the conversion has to overwrite it,
    // yet leave the 262 bytes before it alone.
    late[262] = 0x77;
    TEXTSTYLE l = TextStyleFromLegacy(late, 288);
    EXPECT_EQ(l.data()[262], 0);
    EXPECT_EQ(std::memcmp(l.data(), base.data(), 262), 0);
    EXPECT_EQ(l.get<int32_t>(ts::ShadSyncro), 0);
    EXPECT_EQ(l.get<int32_t>(ts::ShadHutiWidth), 1);

    // The results are the present record size and the three older sizes converted above, chosen by
    // the version number.
    EXPECT_EQ(TextStyleStoredSize(0xF00), 296u);
    EXPECT_EQ(TextStyleStoredSize(0xBFF), 288u);
    EXPECT_EQ(TextStyleStoredSize(0xA00), 184u);
    EXPECT_EQ(TextStyleStoredSize(0x700), 136u);
}

TEST(TextStyles, DefaultsMatchTheRecordTables)
{
    TEXTSTYLE s = DefaultTextStyle();
    EXPECT_EQ(s.JpnFace(), Sjis("ＭＳ 明朝"));
    EXPECT_EQ(s.Size(), 140);
    EXPECT_EQ(s.get<double>(ts::ItalicAngle), 14.0);
    EXPECT_EQ(s.get<uint32_t>(ts::BackColor), 0xFFFFFFu);
    EXPECT_EQ(s.get<uint32_t>(ts::ringColor(9)), 0x7A7A7Au);
    TEXTLAYOUT l = DefaultTextLayout();
    EXPECT_EQ(l.Direction(), 1);
    EXPECT_EQ(l.LineSpacing(), 10);
    TEXTGRAD g = DefaultTextGrad();
    EXPECT_EQ(g.ColorCount(), 2);
    EXPECT_EQ(g.ColorPos(1), 100);
    EXPECT_EQ(g.Color(1), 0x0080FFu);
}

} // namespace
