// Envelope text: the templates, fitting, bounds, the archive form, the
// mapping of glyphs into the rails and drawing.
#include "../support/ArchiveBytes.h"
#include "ArtTextFixtures.h"
#include "platform/DcRaster.h"
#include "textengine/Henkei.h"
#include "textengine/Text3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The envelope templates as the shape table lists them: frame w, h, then
// P0..P7.
constexpr int kListedTemplates[31][18] = {
    {150, 100, 0, 0, 25, 0, 75, 0, 100, 0, -25, 100, 0, 100, 100, 100, 125, 100},
    {100, 100, 0, 0, 0, -67, 100, -67, 100, 0, 0, 0, 0, 67, 100, 67, 100, 0},
    {100, 125, 0, 0, 33, 33, 67, 33, 100, 0, 0, 100, 33, 133, 67, 133, 100, 100},
    {125, 100, 0, 0, 33, 33, 33, 67, 0, 100, 100, 0, 133, 33, 133, 67, 100, 100},
    {100, 125, 0, 0, 33, -33, 67, -33, 100, 0, 15, 100, 35, 67, 65, 67, 85, 100},
    {125, 100, 0, 15, 33, 35, 33, 65, 0, 85, 100, 0, 133, 33, 133, 67, 100, 100},
    {100, 120, 0, 0, 33, -33, 67, 33, 100, 0, 0, 100, 33, 67, 67, 133, 100, 100},
    {120, 100, 0, 0, 33, 33, -33, 67, 0, 100, 100, 0, 133, 33, 67, 67, 100, 100},
    {100, 150, 0, 0, 33, -33, 67, -33, 100, 0, 0, 100, 33, 133, 67, 133, 100, 100},
    {100, 100, 0, 0, 33, 33, 67, 33, 100, 0, 0, 100, 33, 67, 67, 67, 100, 100},
    {100, 100, 0, 0, 33, 11, 67, 22, 100, 33, 0, 100, 33, 89, 67, 78, 100, 67},
    {100, 100, 0, 33, 33, 22, 67, 11, 100, 0, 0, 67, 33, 78, 67, 89, 100, 100},
    {100, 125, 0, 0, 33, -33, 67, -33, 100, 0, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 125, 0, 0, 33, 0, 67, 0, 100, 0, 0, 100, 33, 133, 67, 133, 100, 100},
    {100, 100, 0, 0, 33, 33, 67, 33, 100, 0, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 0, 100, 33, 67, 67, 67, 100, 100},
    {100, 100, 0, 0, 33, 17, 67, 33, 100, 50, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 100, 0, 50, 33, 33, 67, 17, 100, 0, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 0, 100, 33, 83, 67, 67, 100, 50},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 0, 50, 33, 67, 67, 83, 100, 100},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 33, 100, 42, 100, 58, 100, 67, 100},
    {100, 125, 0, 0, 33, -33, 67, -33, 100, 0, 0, 100, 33, 67, 67, 67, 100, 100},
    {100, 100, 15, 0, 37, 47, 63, 47, 85, 0, 0, 47, 22, 118, 78, 118, 100, 47},
    {100, 150, 0, 0, 33, -17, 67, -33, 100, -50, 0, 100, 33, 83, 67, 67, 100, 50},
    {100, 150, 0, 0, 33, 17, 67, 33, 100, 50, 0, 100, 33, 117, 67, 133, 100, 150},
    {100, 125, 0, 0, 33, -8, 67, -17, 100, -25, 0, 100, 33, 75, 67, 50, 100, 25},
    {100, 125, 0, 0, 33, 8, 67, 17, 100, 25, 0, 50, 33, 75, 67, 100, 100, 125},
    {100, 125, 0, 50, 33, 25, 67, 0, 100, -25, 0, 100, 33, 92, 67, 83, 100, 75},
    {100, 125, 0, 0, 33, 25, 67, 50, 100, 75, 0, 100, 33, 108, 67, 117, 100, 125},
    {100, 100, 0, 35, 33, 53, 67, 43, 100, 0, 0, 85, 33, 105, 67, 105, 100, 85},
    {100, 100, 0, 0, 33, 43, 67, 53, 100, 15, 0, 85, 33, 105, 67, 105, 100, 85},
};

ARTTEXTPARAM Envelope(int kind, const char *text = "ABC")
{
    return MeasuredArtParam(text, 1, kind);
}

// Dark pixels of a raster rendering inside a rectangle of device pixels.
int DarkPixels(const RasterDc &dc, int l, int t, int r, int b)
{
    const QImage &img = *dc.ReadBackImage();
    int n = 0;
    for (int y = std::max(0, t); y < std::min(img.height(), b); ++y)
        for (int x = std::max(0, l); x < std::min(img.width(), r); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

TEST(Henkei, TemplatesAreTheListedOnes)
{
    for (int k = 0; k < kEnvelopeKinds; ++k)
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(kEnvelopeTemplates[k][i], kListedTemplates[k][i]) << "kind " << k << " value " << i;
}

TEST(Henkei, FittingBoundsAndReshaping)
{
    const ARTTEXTPARAM p = Envelope(0);
    const double W = p.MeasuredWidth(), H = p.MeasuredHeight();
    CHenkei h;
    h.SetParams(p, 254.0);
    // Kind 0: the lower rail reaches a quarter of a character's height
    // beyond each end, however long the line (W is longer than H).
    ASSERT_GT(W, H);
    EXPECT_NEAR(h.m_size.x, W + 0.5 * H, 1e-9);
    EXPECT_NEAR(h.m_size.y, H, 1e-9);
    EXPECT_NEAR(h.m_offset.x, 0.25 * H, 1e-9);
    EXPECT_EQ(h.m_frameSize.x, h.m_size.x);

    // A colour change keeps a reshaped envelope; a new kind is fitted to the
    // text and keeps the length the line had.
    h.ScaleEnvelope(2, 1);
    const CPointD wide = h.m_size;
    ARTTEXTPARAM colour = p;
    colour.set<uint32_t>(art::FillColor, 0x0000FF);
    h.ChangeParams(colour);
    EXPECT_EQ(h.m_size.x, wide.x);
    ARTTEXTPARAM kind = colour;
    kind.set<uint16_t>(art::ShapeKind, 9);
    h.ChangeParams(kind);
    EXPECT_NEAR(h.m_pts[3].x, wide.x, 1e-9);
    kind.set<uint16_t>(art::ShapeKind, 0);
    h.ChangeParams(kind);
    EXPECT_NEAR(h.m_size.x, wide.x, 1e-9); // 150 wide template keeps the frame width

    // 3D: the frame holds the extrusion, the preview ignores it.
    ARTTEXTPARAM deep = p;
    deep.set<uint32_t>(art::On3D, 1);
    deep.set<double>(art::AngleX, 30);
    deep.set<double>(art::AngleY, 30);
    CHenkei h3;
    h3.SetParams(deep, 254.0);
    EXPECT_GT(h3.m_frameSize.x, h3.m_size.x);
    EXPECT_GT(h3.m_frameSize.y, h3.m_size.y);
    h3.SetParamsForPreview(deep, 254.0);
    EXPECT_EQ(h3.m_frameSize.x, h3.m_size.x);
}

// Every envelope with a mixed line, a short full-width one and the mixed
// line measured down a column: each character keeps its shape (no axis
// stretched much beyond the other), its size and its place inside the
// envelope's box. Fitting the template to the text's own box slanted,
// bulged and pinched the line in proportion to its length.
TEST(Henkei, EveryEnvelopeKeepsEachCharacterWholeAndInsideItsBox)
{
    const struct {
        const char *text;
        bool down;
    } lines[] = {{"Happy 新年 2027", false}, {"ＶＥＳＫ", false}, {"Happy 新年 2027", true}};
    for (int kind = 0; kind < kEnvelopeKinds; ++kind)
        for (const auto &line : lines) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " " << line.text << (line.down ? " down" : ""));
            ARTTEXTPARAM p = MeasuredArtParam(line.text, 1, kind, 160);
            if (line.down)
                MeasureArtDown(p);
            CHenkei h;
            h.SetParams(p, 254.0);
            const EnvelopeLegibility seen = MeasureEnvelopeLegibility(h);
            EXPECT_LT(seen.worstStretch, 3.5);
            EXPECT_GT(seen.smallest, 0.5);
            EXPECT_LT(seen.outside, 0.5);
            // A new kind on a placed envelope keeps the line as legible.
            ARTTEXTPARAM other = p;
            const int next = (kind + 1) % kEnvelopeKinds;
            other.set<uint16_t>(art::ShapeKind, uint16_t(next));
            other.set<uint16_t>(art::Orientation, next == 3 || next == 5 || next == 7 ? 1 : 0);
            h.ChangeParams(other);
            const EnvelopeLegibility changed = MeasureEnvelopeLegibility(h);
            EXPECT_LT(changed.worstStretch, 3.5);
            EXPECT_GT(changed.smallest, 0.4);
            EXPECT_LT(changed.outside, 0.5);
        }
}

TEST(Henkei, MappingPutsTheBoxBetweenTheRails)
{
    CHenkei h;
    h.SetParams(Envelope(9), 254.0);
    const CHenkei::CharRails r = h.RailsFor(0, 1, 0, 1);
    const CRectD box{0, 0, 10, 20}; // y up: 0 bottom, 20 top
    // The box's top edge follows the upper rail, its bottom the lower one.
    for (double s : {0.0, 0.3, 1.0}) {
        const CPointD top = h.MapPoint(r, box, 10 * s, 20), bottom = h.MapPoint(r, box, 10 * s, 0);
        EXPECT_NEAR(top.x, r.upper.x.At(s), 1e-9);
        EXPECT_NEAR(top.y, r.upper.y.At(s), 1e-9);
        EXPECT_NEAR(bottom.y, r.lower.y.At(s), 1e-9);
    }
    // Kind 1: the rails meet at both ends, so characters there are squeezed
    // to nothing.
    CHenkei lens;
    lens.SetParams(Envelope(1), 254.0);
    const CHenkei::CharRails e = lens.RailsFor(0, 1, 0, 1);
    const CPointD a = lens.MapPoint(e, box, 0, 20), b = lens.MapPoint(e, box, 0, 0);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    // A character's share of the rails: [u0, u1] of both.
    const CHenkei::CharRails part = h.RailsFor(0.25, 0.5, 0, 1);
    EXPECT_NEAR(part.upper.x.c[0], r.upper.x.At(0.25), 1e-9);
    EXPECT_NEAR(part.lower.y.c[3], r.lower.y.At(0.5), 1e-9);
}

TEST(Henkei, ArchiveRoundTripAtEveryVersion)
{
    for (bool with3D : {false, true}) {
        ARTTEXTPARAM p = Envelope(22, "あいう");
        p.set<uint32_t>(art::On3D, with3D ? 1 : 0);
        CHenkei h;
        h.SetParams(p, 254.0);
        h.ScaleEnvelope(1.5, 0.75);
        h.m_dAngle = 30;
        h.m_wFlip = 2;
        const QByteArray bytes = storeToBytes([&](Archive &ar) { h.Serialize(ar); });
        ArchiveOverBytes in(bytes);
        ArchiveDocument doc;
        in.ar->m_pDocument = &doc;
        CHenkei back;
        back.Serialize(*in.ar);
        EXPECT_EQ(storeToBytes([&](Archive &ar) { back.Serialize(ar); }), bytes);
        EXPECT_EQ(back.m_param, p);
        EXPECT_EQ(back.m_pts[5].x, h.m_pts[5].x);
        if (with3D) {
            EXPECT_EQ(back.m_size3D.x, h.m_size3D.x);
        }
    }
    // A damaged coordinate is refused.
    CHenkei h;
    h.SetParams(Envelope(0), 254.0);
    h.m_pts[2].x = 1e9;
    ArchiveOverBytes in(storeToBytes([&](Archive &ar) { h.Serialize(ar); }));
    ArchiveDocument doc;
    in.ar->m_pDocument = &doc;
    CHenkei back;
    EXPECT_THROW(back.Serialize(*in.ar), ArchiveException);
}

TEST(Henkei, DrawsInsideItsFrameMirroredAndExtruded)
{
    ARTTEXTPARAM p = Envelope(9, "ABC");
    p.set<uint32_t>(art::FillColor, 0);
    CHenkei h;
    h.SetParams(p, 254.0);
    const double w = h.m_frameSize.x, ht = h.m_frameSize.y;
    auto render = [&](const ARTTEXTPARAM &look, uint16_t flip) {
        auto dc = std::make_unique<RasterDc>(int(w) + 40, int(ht) + 40, 254, 254);
        dc->PatBlt(0, 0, int(w) + 40, int(ht) + 40, WHITENESS);
        h.m_param = look;
        const CPointD centre{20 + w / 2, 20 + ht / 2};
        EXPECT_TRUE(h.Draw(0, *dc, flip, centre, 20, 20, 0));
        return dc;
    };
    auto plain = render(p, 0);
    EXPECT_GT(DarkPixels(*plain, 20, 20, 20 + int(w), 20 + int(ht)), 50);
    EXPECT_EQ(DarkPixels(*plain, 0, 0, int(w) + 40, 18), 0);
    // "A" starts at the left: mirrored, the ink moves to the right half.
    const int half = 20 + int(w) / 2;
    auto mirrored = render(p, 1);
    EXPECT_NEAR(DarkPixels(*mirrored, 0, 0, half, int(ht) + 40), DarkPixels(*plain, half, 0, int(w) + 40, int(ht) + 40),
                DarkPixels(*plain, 0, 0, int(w) + 40, int(ht) + 40) / 10);
    // 3D on: the sides show in shades of the side colour.
    ARTTEXTPARAM deep = p;
    deep.set<uint32_t>(art::On3D, 1);
    deep.set<uint32_t>(art::SideColor, RGB(0, 0, 240));
    deep.set<double>(art::AngleY, 40);
    h.SetParams(deep, 254.0);
    auto dc = std::make_unique<RasterDc>(int(h.m_frameSize.x) + 40, int(h.m_frameSize.y) + 40, 254, 254);
    dc->PatBlt(0, 0, int(h.m_frameSize.x) + 40, int(h.m_frameSize.y) + 40, WHITENESS);
    ASSERT_TRUE(h.Draw(0, *dc, 0, {}, 20, 20, 0));
    int blue = 0;
    const QImage &img = *dc->ReadBackImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qBlue(c) > 100 && qRed(c) < 30)
                ++blue;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(h.m_outline.contours, 0);
}
