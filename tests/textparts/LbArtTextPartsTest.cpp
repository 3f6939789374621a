// The art-text part: archive forms, attributes, flipping, outline-only
// drawing and the render-cache key.
#include "../support/ArchiveBytes.h"
#include "parts/LbEventDefine.h"
#include "platform/DcRaster.h"
#include "textengine/ArtTextFixtures.h"
#include "textparts/LbArtTextParts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a part from a measured parameter block. The geometry selects the engine, 0 or 1, and the
// fill is set to black so that drawing leaves ink on white paper.
std::unique_ptr<CLbArtTextParts> NewPart(const char *text, int geometry, int kind)
{
    auto part = std::make_unique<CLbArtTextParts>();
    ARTTEXTPARAM p = MeasuredArtParam(text, geometry, kind);
    p.set<uint32_t>(art::FillColor, 0);
    part->CreateFromParam(p, 254.0, {100, 100});
    return part;
}

// Reads one part back from archive bytes and hands its ownership to the caller. The archive keeps
// only the address of the document, which supplies the file version, so that object has to stay
// alive during the read.
std::unique_ptr<CLbArtTextParts> ReadPart(const QByteArray &bytes, uint32_t version = 3840)
{
    ArchiveOverBytes in(bytes);
    ArchiveDocument doc{version};
    in.ar->m_pDocument = &doc;
    CObject *obj = in.ar->ReadObject(RUNTIME_CLASS(CLbArtTextParts));
    return std::unique_ptr<CLbArtTextParts>(static_cast<CLbArtTextParts *>(obj));
}

// Counts every pixel that is not pure white, including the blended ones along smoothed edges. The
// surface must therefore be whitened before drawing.
int Ink(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

} // namespace

TEST(LbArtTextParts, RoundTripThroughTheArchiveForBothEngines)
{
    for (int geometry : {0, 1}) {
        auto part = NewPart("アート文字", geometry, geometry ? 22 : 1);
        // The role, the outline flag and the angle get values other than zero, so that a field
        // lost on the way cannot pass as a default.
        part->m_nWizardRole = 3;
        part->m_wOutlineOnly = 1;
        part->SetAngle(30);
        const QByteArray bytes = storeToBytes([&](Archive &ar) { ar.WriteObject(part.get()); });
        auto back = ReadPart(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nGeometry, geometry);
        EXPECT_EQ(back->m_nWizardRole, 3);
        EXPECT_EQ(back->m_wOutlineOnly, 1);
        EXPECT_EQ(back->GetText(), ArtSjis("アート文字"));
        EXPECT_EQ(back->m_param, part->m_param);
        // Storing the part a second time must give the same bytes, which also covers fields that
        // have no check of their own here.
        EXPECT_EQ(storeToBytes([&](Archive &ar) { ar.WriteObject(back.get()); }), bytes);
        EXPECT_FALSE(back->IsEmpty());
    }
    // Without text the part reads back empty (the page drops it).
    auto empty = NewPart("", 0, 4);
    auto back = ReadPart(storeToBytes([&](Archive &ar) { ar.WriteObject(empty.get()); }));
    EXPECT_TRUE(back->IsEmpty());
}

TEST(LbArtTextParts, SchemaOneHasNoWizardRoleOrOutlineFlag)
{
    auto part = NewPart("AB", 0, 4);
    // Only the engine's own block comes from the current code; the class header and the part's
    // fields around it are written by hand in the schema 1 layout.
    const QByteArray engine = storeToBytes([&](Archive &ar) { part->m_typeAlign.Serialize(ar); });
    const QByteArray bytes = storeToBytes([&](Archive &ar) {
        const std::string name = "CLbArtTextParts";
        // A new-class tag comes first, then the schema number and the length of the class name,
        // which is followed by the name without a terminating zero.
        ar << uint16_t(0xFFFF) << uint16_t(1) << uint16_t(name.size());
        ar.Write(name.data(), name.size());
        // The type of each operand decides how many bytes are written, so the casts and the
        // decimal points are part of the layout.
        ar << uint32_t(2) << 100.0 << 100.0 << 300.0 << 200.0 << int32_t(0); // points, lock
        ar << 0.0 << uint16_t(0);                                            // angle, flips
        ar << uint8_t(0) << 254.0;                                           // geometry, scale
        ar.Write(engine.data(), size_t(engine.size()));
    });
    auto back = ReadPart(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nWizardRole, 0);
    EXPECT_EQ(back->m_wOutlineOnly, 0);
    EXPECT_EQ(back->GetText(), "AB");
}

TEST(LbArtTextParts, AttributesByKind)
{
    auto part = NewPart("Ab字", 1, 0);
    CLbArtTextParts::AttrQuery q;
    ASSERT_EQ(part->GetFontNames(3, q), 1);
    EXPECT_EQ(q.extra, 1); // both faces equal
    // Bold on through the mask; entries without a mask stay.
    part->m_param.set<uint16_t>(art::StyleFull, 2); // italic
    CLbArtTextParts::AttrValue v;
    v.styles[0] = 1;
    // Only the first entry of the mask is set, so only the bold bit is written: full-width style 2
    // becomes 3, and then 2 again when bold is switched off.
    const int boldOnly[6] = {1, 0, 0, 0, 0, 0};
    part->SetAttribute(3, v, boldOnly);
    EXPECT_EQ(part->m_param.Style(true), 3);
    EXPECT_EQ(part->m_param.Style(false) & 1, 1);
    v.styles[0] = 0;
    part->SetAttribute(3, v, boldOnly);
    EXPECT_EQ(part->m_param.Style(true), 2);
    // A new full-width face on equal faces changes both and copies the style.
    v.face = ArtSjis("ＭＳ 明朝");
    part->SetAttribute(1, v);
    EXPECT_EQ(part->m_param.Face(false), v.face);
    EXPECT_EQ(part->m_param.Style(false), part->m_param.Style(true));
    // Colour: no re-measure, the engine takes the block.
    v.color = 0x00FF00;
    part->SetAttribute(4, v);
    // The engine holds a parameter block of its own. Looking there, and not in the part's block,
    // proves that the new colour was passed on.
    EXPECT_EQ(part->m_henkei.m_param.get<uint32_t>(art::FillColor), 0x00FF00u);
    // Font replacement.
    EXPECT_EQ(part->ReplaceFontName(1, {{v.face, ArtSjis("ＭＳ ゴシック")}}), 1);
    // The face change above left both faces equal, so this one pair replaces both, and the call
    // still returns 1.
    EXPECT_EQ(part->m_param.Face(true), ArtSjis("ＭＳ ゴシック"));
    EXPECT_EQ(part->m_param.Face(false), ArtSjis("ＭＳ ゴシック"));
    EXPECT_EQ(part->SetAttribute(99, v), 0);
}

TEST(LbArtTextParts, FlipAndNaturalSize)
{
    auto part = NewPart("ABC", 0, 4);
    const CPointD e = part->EngineExtent();
    const CPointD *p = part->PointArray();
    EXPECT_NEAR(p[1].x - p[0].x, e.x, 1e-9);
    // A half turn equals a mirroring in both axes, so the two flips cancel it, and the part must
    // end with neither an angle nor flip flags.
    part->SetAngle(180);
    part->Flip(nullptr, 0);
    part->Flip(nullptr, 1);
    EXPECT_EQ(part->GetAngle(), 0);
    EXPECT_EQ(part->GetFlipFlags(), 0);
    // Scaling without a host: uniform drags scale the text with the frame.
    auto path = NewPart("ABC", 0, 4);
    const uint16_t before = path->m_param.Size();
    path->SetAngle(10);
    // Equal factors count as a uniform drag, which enlarges the font size instead of stretching
    // the frame alone. The size is a 16-bit integer, so the frame is compared with the newly
    // measured extent, within half a unit, and not with exactly twice the old width.
    path->Scale(nullptr, 2, 2, {100, 100});
    EXPECT_GT(path->m_param.Size(), before);
    EXPECT_EQ(path->m_nDragFlags, CLbArtTextParts::DRAG_UNIFORM);
    const CPointD grown = path->EngineExtent();
    const CPointD *q = path->PointArray();
    EXPECT_NEAR(q[1].x - q[0].x, grown.x, 0.5);
}

TEST(LbArtTextParts, OutlineOnlyPartsOnScreenAndOnPaper)
{
    auto part = NewPart("ABC", 1, 9);
    part->m_wOutlineOnly = 1;
    part->m_param.set<uint32_t>(art::FillColor, RGB(255, 0, 0));
    // The lambda refers to the part itself, so a change to m_wOutlineOnly between two calls takes
    // effect in the next one. On paper, m_bNoRenderCache selects which parts appear: with it only
    // outline-only parts draw, without it only normal ones.
    auto render = [&](bool printing, bool noCache) {
        RasterDc dc(700, 500, 254, 254);
        dc.PatBlt(0, 0, 700, 500, WHITENESS);
        dc.SetPrinting(printing);
        CLbEventDefine options;
        options.m_bNoRenderCache = noCache;
        part->DrawDirect(&dc, &options);
        // The image is returned by value, because the device context that produced it ends with
        // this call.
        return *dc.ReadBackImage();
    };
    EXPECT_EQ(Ink(render(true, false)), 0); // normal output: nothing
    const QImage outline = render(true, true);
    EXPECT_GT(Ink(outline), 20);
    // Only pure red, the fill colour set above, is ruled out. ASSERT stops at the first such pixel
    // instead of reporting thousands.
    for (int y = 0; y < outline.height(); ++y)
        for (int x = 0; x < outline.width(); ++x)
            ASSERT_NE(outline.pixel(x, y), qRgb(255, 0, 0)); // no fill
    EXPECT_GT(Ink(render(false, false)), 20);
    // A normal part prints, but not when the output asks for outlines only.
    part->m_wOutlineOnly = 0;
    EXPECT_GT(Ink(render(true, false)), 20);
    EXPECT_EQ(Ink(render(true, true)), 0);
}

TEST(LbArtTextParts, RenderCacheKeyFollowsTheEngines)
{
    auto part = NewPart("ABC", 0, 5);
    // The key must notice a changed parameter, here the colour, yet match a clone: it compares
    // what the part would draw, not which object it is.
    std::unique_ptr<CStockParamParts> key(part->CreateStockParam());
    key->Store(part.get(), {100, 100});
    EXPECT_TRUE(key->IsSame(part.get(), {100, 100}));
    CLbArtTextParts::AttrValue v;
    v.color = 0x123456;
    part->SetAttribute(4, v);
    EXPECT_FALSE(key->IsSame(part.get(), {100, 100}));
    std::unique_ptr<CLbParts> clone(part->Clone());
    // The key still holds the state from before the colour change, so it is stored anew before the
    // clone is compared with it.
    key->Store(part.get(), {100, 100});
    EXPECT_TRUE(key->IsSame(clone.get(), {100, 100}));
}

TEST(LbArtTextParts, HandleDragsStopAtTheMinimumExtent)
{
    struct FineHost : CLbEventDefine {
        bool IsFineSelect(CLbParts *) override { return true; }
    } host;
    auto part = NewPart("ABC", 1, 9);
    struct Case {
        int handle;
        CRectD proposed;
        CRectD expected;
    };
    // The envelope's minimum is 50 x 50; the edge the handle moves goes out.
    for (const Case &c : {Case{0, {100, 100, 110, 120}, {60, 70, 110, 120}},
                          Case{4, {100, 100, 110, 120}, {100, 100, 150, 150}},
                          Case{1, {100, 100, 300, 120}, {100, 70, 300, 120}},
                          Case{3, {100, 100, 300, 300}, {100, 100, 300, 300}}}) {
        // KeepMinimumExtent changes the rectangle in place, so it works on a copy. For handle 0
        // the right and bottom edges stay at 110 and 120, and the others move out to 110 - 50 = 60
        // and 120 - 50 = 70. Handle 1 is wide enough already, so only its top moves, and the last
        // case is large enough to stay as it is.
        CRectD r = c.proposed;
        part->KeepMinimumExtent(c.handle, r);
        EXPECT_EQ(r, c.expected) << "handle " << c.handle;
    }
    // One flip mirrors the handle.
    part->SetFlipFlags(CLbRectParts::FLIP_HORIZONTAL);
    // The handle is passed by reference and comes back changed: with the horizontal flip set, 0
    // turns into 6.
    int handle = 0;
    CPointD offset(5, 5);
    part->DragHandleContent(&host, 0, handle, offset, 0, 0, 0, 0);
    EXPECT_EQ(handle, 6);
}
