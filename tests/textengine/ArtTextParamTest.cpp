// The art-text block: older stored forms, loading limits, measuring and the
// fill brush.
#include "../support/ArchiveBytes.h"
#include "ArtTextFixtures.h"
#include "textengine/ArtTextParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Copies in host byte order at any offset, aligned or not. The caller names T to fix the field's
// width and must leave room for it.
template <typename T> void Put(std::vector<uint8_t> &b, size_t at, T v)
{
    std::memcpy(b.data() + at, &v, sizeof v);
}

// The measured-text tail filled with a recognisable pattern.
void FillTail(std::vector<uint8_t> &b, size_t at)
{
    for (size_t i = 0; i < art::TailSize; ++i)
        b[at + i] = uint8_t(i * 7 + 3);
    // The pattern would put bytes 73 and 80 here, a length of 20553, so small counts replace it:
    // two characters of two bytes each.
    Put<uint16_t>(b, at + 10, 4); // text length
    Put<uint16_t>(b, at + 12, 2); // characters
}

void ExpectTailAt350(const ARTTEXTPARAM &p)
{
    // The pattern depends only on the distance from the start of the tail, so one built at 0
    // matches a tail converted from any older offset.
    std::vector<uint8_t> want(art::TailSize);
    FillTail(want, 0);
    EXPECT_EQ(0, std::memcmp(p.raw.data() + 350, want.data(), art::TailSize));
}

// A form B block: one face and one style byte for both kinds of character.
std::vector<uint8_t> FormB(bool outlineOn)
{
    std::vector<uint8_t> b(kArtTextParamSizeB, 0);
    b[0] = 1;                       // envelope
    Put<uint16_t>(b, 2, 5);         // shape kind
    Put<uint16_t>(b, 4, 1);         // upright
    Put<uint32_t>(b, 6, 1);         // 3D on
    Put<uint32_t>(b, 10, 0x123456); // side colour
    Put<double>(b, 14, 80.0);
    Put<double>(b, 22, 15.0);
    Put<double>(b, 30, -20.0);
    // The rest of the 32-byte name field, up to offset 70, stays zero and ends the name.
    std::memcpy(b.data() + 38, "Arial", 5);
    Put<uint16_t>(b, 70, 200); // 20 pt
    b[72] = 3;                 // bold italic
    b[73] = 0xEE;              // reserved
    Put<uint16_t>(b, 74, outlineOn ? 1 : 0);
    Put<uint16_t>(b, 76, 10);
    Put<uint32_t>(b, 78, 0x00AA00);
    // The gradient block, offsets 82 to 205; the tail follows directly.
    for (size_t i = 0; i < 124; ++i)
        b[82 + i] = uint8_t(0x40 + i);
    FillTail(b, 206);
    return b;
}

} // namespace

TEST(ArtTextParam, FormBBecomesTheCurrentFormWithTwoFacesAndARing)
{
    // The bytes are laid out by hand and the result is read at fixed offsets, so a shifted field
    // shows up even where the accessors agree with each other.
    const std::vector<uint8_t> b = FormB(true);
    ARTTEXTPARAM p;
    ConvertArtTextParam668To812(b.data(), p);
    EXPECT_EQ(0, std::memcmp(p.raw.data(), b.data(), 38)); // geometry .. 3D block
    EXPECT_EQ(p.Face(true), "Arial");
    EXPECT_EQ(p.Face(false), "Arial");
    EXPECT_EQ(p.Style(true), 3);
    EXPECT_EQ(p.Style(false), 3);
    // In form B offsets 72 and 73 hold the style and the 0xEE byte. Here they must be 0, so
    // copying straight on past offset 38 would fail.
    EXPECT_EQ(p.get<uint16_t>(72), 0);
    EXPECT_EQ(p.get<uint16_t>(108), 0);
    EXPECT_EQ(p.raw[112], 0);
    EXPECT_EQ(p.Size(), 200);
    EXPECT_TRUE(p.OutlineOn());
    EXPECT_EQ(p.get<uint16_t>(art::OutlineWidth), 10);
    EXPECT_EQ(p.get<uint32_t>(art::OutlineColor), 0x00AA00u);
    EXPECT_EQ(0, std::memcmp(p.raw.data() + 226, b.data() + 82, 124));
    ExpectTailAt350(p);
    // Outline on: a single ring of the outline colour, its width in
    // thousandths of the 7.1 mm character: min(500, 10 * 1000 / 71).
    EXPECT_EQ(p.get<uint16_t>(122), 1);
    // 10000 / 71 is 140.8, so 141 also pins the rounding: cutting off the fraction would give 140.
    EXPECT_EQ(p.get<uint16_t>(126), 141);
    EXPECT_EQ(p.get<uint32_t>(130), 0x00AA00u);
    EXPECT_EQ(p.get<uint16_t>(136), 1);
    // Ten slots of 8 bytes, offsets 142 to 221, each with its colour 4 bytes in; the single ring
    // must leave them at zero and the default grey.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(p.get<uint16_t>(142 + 8 * i), 0);
        EXPECT_EQ(p.get<uint32_t>(146 + 8 * i), 0x7A7A7Au);
    }
}

TEST(ArtTextParam, FormsCAndAConvertByteForByte)
{
    // Form C: the gradient lacks its last 12 bytes and the tail sits at 198.
    std::vector<uint8_t> c(kArtTextParamSizeC, 0);
    // Values 1 to 194 are distinct and nonzero, so a byte moved or left out is noticed.
    for (size_t i = 0; i < 194; ++i)
        c[i] = uint8_t(i + 1);
    c[194] = c[195] = c[196] = c[197] = 0xFF; // unused
    FillTail(c, 198);
    // Filled with 0xCC so that the zeros expected at 194 to 205 must have been written by the
    // conversion, neither left over nor copied from the unused 0xFF bytes.
    std::vector<uint8_t> b(kArtTextParamSizeB, 0xCC);
    ConvertArtTextParam660To668(c.data(), b.data());
    EXPECT_EQ(0, std::memcmp(b.data(), c.data(), 194));
    for (size_t i = 194; i < 206; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(0, std::memcmp(b.data() + 206, c.data() + 198, art::TailSize));

    // Form A: the current form without the ring record; outline off gives
    // the grey default ring.
    std::vector<uint8_t> a(kArtTextParamSizeA, 0);
    for (size_t i = 0; i < 122; ++i)
        a[i] = uint8_t(200 - i);
    // Outline off; the pattern above would leave a nonzero value here and switch it on.
    Put<uint16_t>(a, 114, 0);
    for (size_t i = 0; i < 124; ++i)
        a[122 + i] = uint8_t(i);
    FillTail(a, 246);
    ARTTEXTPARAM p;
    ConvertArtTextParam708To812(a.data(), p);
    EXPECT_EQ(0, std::memcmp(p.raw.data(), a.data(), 114));
    // The comparison resumes after the two bytes of the outline switch at 114.
    EXPECT_EQ(0, std::memcmp(p.raw.data() + 116, a.data() + 116, 6));
    EXPECT_EQ(0, std::memcmp(p.raw.data() + 226, a.data() + 122, 124));
    ExpectTailAt350(p);
    EXPECT_EQ(p.get<uint16_t>(122), 0);
    EXPECT_EQ(p.get<uint16_t>(126), 0);
    EXPECT_EQ(p.get<uint32_t>(130), 0x7A7A7Au);
}

TEST(ArtTextParam, LoadingReadsTheSizeOfTheFileVersionAndRefusesOverlongText)
{
    struct Case {
        uint32_t version;
        size_t size;
    };
    // Versions on both sides of each change of size: 2560 still reads 708 bytes, 2561 reads 812,
    // and likewise at 1792 and 1024.
    for (const Case &c : {Case{3840, 812}, Case{2561, 812}, Case{2560, 708}, Case{1793, 708}, Case{1792, 668},
                          Case{1025, 668}, Case{1024, 660}, Case{768, 660}}) {
        // Two zero bytes follow the marker, so a load that takes one byte too few or too many
        // reads 0 next instead of 'x'.
        QByteArray bytes(int(c.size) + 3, '\0');
        bytes[int(c.size)] = 'x'; // what follows the block
        ArchiveOverBytes in(bytes);
        ArchiveDocument doc{c.version};
        // The loader learns the file version through this pointer, so it must be set before the
        // load, and doc must live until the load is done.
        in.ar->m_pDocument = &doc;
        ARTTEXTPARAM p;
        LoadArtTextParam(*in.ar, p);
        uint8_t next = 0;
        *in.ar >> next;
        EXPECT_EQ(next, 'x') << c.version;
    }
    // Stores a block and loads it back under the default document version, so a bad field passes
    // through the same checks as one from a file.
    auto load = [](const ARTTEXTPARAM &p) {
        ArchiveOverBytes in(storeToBytes([&](Archive &ar) { StoreArtTextParam(ar, p); }));
        ArchiveDocument doc;
        in.ar->m_pDocument = &doc;
        ARTTEXTPARAM out;
        LoadArtTextParam(*in.ar, out);
        return out;
    };
    ARTTEXTPARAM ok = MeasuredArtParam("ABC", 0, 4);
    EXPECT_EQ(load(ok), ok);
    // 65 is one above the limit of 64. Each count is spoiled alone, so a check on just one of them
    // would not pass.
    for (size_t field : {art::TextLength, art::CharCount}) {
        ARTTEXTPARAM bad = ok;
        bad.set<uint16_t>(field, 65);
        EXPECT_THROW(load(bad), ArchiveException);
    }
    ARTTEXTPARAM nan = ok;
    nan.set<double>(art::Depth, std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(load(nan), ArchiveException);
}

TEST(ArtTextParam, TextIsCutAt64BytesWithoutSplittingACharacter)
{
    EXPECT_EQ(CountMbcsChars(ArtSjis("あいうABC")), 6);
    EXPECT_EQ(CountMbcsChars(std::string("\x82", 1)), 1); // a lone lead byte
    ARTTEXTPARAM p;
    // 1 + 2 + 62 + 2 is 67 bytes; byte 64 falls among the x's, so the cut uses the full 64.
    p.SetText("A" + std::string(ArtSjis("あ")) + std::string(62, 'x') + ArtSjis("い"));
    EXPECT_EQ(p.TextLength(), 64);
    // 63 + 2 is 65 bytes; cutting at 64 would keep only the lead byte of the last character, so
    // the whole character goes and 63 remain.
    p.SetText(std::string(63, 'x') + ArtSjis("あ"));
    EXPECT_EQ(p.TextLength(), 63);
    EXPECT_EQ(p.CharCount(), 63);
}

TEST(ArtTextParam, MeasuringChoosesTheFaceByCharacterClass)
{
    ARTTEXTPARAM p = NewArtTextParam();
    // Gives the half-width class a face of its own, so the two classes can be told apart by their
    // metrics.
    p.SetFace(false, ArtSjis("ＭＳ 明朝"));
    p.SetText(ArtSjis("ｱA字"));
    ASSERT_TRUE(CArtShared::MeasureText(p, 254.0));
    // Reference fonts made at the same 254 units per inch as the measuring; at another resolution
    // the advances would not compare.
    Font full, half;
    ASSERT_TRUE(CArtShared::CreateArtFont(254.0, full, true, 0, p));
    ASSERT_TRUE(CArtShared::CreateArtFont(254.0, half, false, 0, p));
    GLYPHMETRICS gm;
    full.GetGlyphMetrics(0xB1, gm); // half-width katakana: the full-width face
    EXPECT_EQ(p.Advance(0), gm.gmCellIncX);
    half.GetGlyphMetrics('A', gm);
    EXPECT_EQ(p.Advance(1), gm.gmCellIncX);
    EXPECT_EQ(p.MeasuredWidth(), p.Advance(0) + p.Advance(1) + p.Advance(2));
    const TEXTMETRIC a = full.GetTextMetrics(), b = half.GetTextMetrics();
    // Both faces share a baseline, so the highest ascent and the deepest descent add up. Ascents
    // 60 and 50 with descents 10 and 15 give 75, more than either face alone.
    EXPECT_EQ(p.MeasuredHeight(), std::max(a.tmAscent, b.tmAscent) + std::max(a.tmDescent, b.tmDescent));
    EXPECT_EQ(p.Descent(1), b.tmDescent);

    // Empty text counts as measured, with size zero, not as a failure.
    ARTTEXTPARAM empty = NewArtTextParam();
    ASSERT_TRUE(CArtShared::MeasureText(empty, 254.0));
    EXPECT_EQ(empty.MeasuredWidth(), 0);
    EXPECT_EQ(empty.MeasuredHeight(), 0);

    ARTTEXTPARAM missing = p;
    missing.SetFace(true, "No Such Face Here");
    // Copied after the face is changed, so the comparison shows that a failed measuring leaves the
    // earlier measurements in place.
    const ARTTEXTPARAM before = missing;
    EXPECT_FALSE(CArtShared::MeasureText(missing, 254.0));
    EXPECT_EQ(missing, before);
}

TEST(ArtTextParam, FillBrushByKind)
{
    ARTTEXTPARAM p = NewArtTextParam();
    // Two different colours, so the brush shows which field it took: the fill colour when solid,
    // the hatch colour when hatched.
    p.set<uint32_t>(art::FillColor, 0x112233);
    p.set<uint32_t>(art::HatchColor, 0x445566);
    Brush b;
    ASSERT_TRUE(CArtShared::CreateFillBrush(p, b));
    EXPECT_EQ(b.style, BS_SOLID);
    EXPECT_EQ(b.color, 0x112233u);
    p.set<uint16_t>(art::FillKind, 2);
    p.set<uint16_t>(art::Hatch, 4);
    ASSERT_TRUE(CArtShared::CreateFillBrush(p, b));
    EXPECT_EQ(b.style, BS_HATCHED);
    EXPECT_EQ(b.hatch, 4);
    EXPECT_EQ(b.color, 0x445566u);
    // The Win32 hatch styles run from 0 to 5, so 6 is the first value that must be refused.
    p.set<uint16_t>(art::Hatch, 6);
    EXPECT_FALSE(CArtShared::CreateFillBrush(p, b));
    for (uint16_t kind : {0, 3, 7}) {
        p.set<uint16_t>(art::FillKind, kind);
        EXPECT_FALSE(CArtShared::CreateFillBrush(p, b)) << kind;
    }
}
