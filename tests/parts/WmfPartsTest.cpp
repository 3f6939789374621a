/*
 * Builds small 16-bit metafiles in memory, puts them into picture parts and checks how those draw,
 * break up into vector parts, turn, get stored and are cloned. Part() loads the bytes into the
 * part's own metafile holder; the tests then look at the drawing operations on a recording context
 * or at pixels on a raster one. The break-up tests pass a page that receives the new parts and,
 * for single lines, play the same picture again, because a marker that became a part must no
 * longer be drawn by the picture. Strokes that are not markers have to stay.
 */
#include "image/WMF.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "parts/LbWmfParts.h"
#include "PartsTestSupport.h"
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"
#include "support/MetafileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using mfbytes::Wmf;

// A part of (0, 0)-(w, h) holding the 16-bit metafile.
std::unique_ptr<CLbWmfParts> Part(const std::vector<uint8_t> &file, double w = 144, double h = 144)
{
    auto part = std::make_unique<CLbWmfParts>(CRectD(0, 0, w, h));
    // A failed load is reported here, but the part is still returned and the calling test goes on.
    EXPECT_EQ(part->EnsureMetafile().LoadWindowsBytes(file), CWMF::kOk);
    return part;
}

// One inch square at 1,440 units per inch, with a line drawn in the given
// pen from (0, 0) to (1440, 720).
std::vector<uint8_t> MarkerLine(COLORREF color, int width)
{
    Wmf w;
    w.objects = 2;
    w.Window(0, 0, 1440, 1440).Pen(0, width, color).Select(0).MoveTo(0, 0).LineTo(1440, 720);
    return w.Bytes(1440, 0, 0, 1440, 1440);
}

// Called before and after ConvertToParts on the same part, so a change from true to false shows
// that the marker was switched off.
bool PlaysAStrokedLine(CLbWmfParts &part)
{
    RecordingDc dc;
    part.DrawDirect(&dc, nullptr);
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::Polyline && op.stroke)
            return true;
    return false;
}

} // namespace

TEST(WmfParts, CutMarkerLineBecomesACutLinePart)
{
    // Cut width (1440 + 36) / 288 = 5, fold width (1440 + 36) / 144 = 10.
    struct Case {
        COLORREF color;
        int width;
        int lineType; // 0: not a marker
    } cases[] = {{kCutMarkerColor, 5, 6}, {kFoldMarkerColor, 10, 7}, {kCutMarkerColor, 6, 0}, {0xFAFAF8, 5, 0}};
    // The quotients are 5.125 and 10.25, cut to 5 and 10. The third case has the cut colour with a
    // width one too large, the fourth the right width with another colour; both must leave the
    // page empty and the stroke in the picture.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        auto part = Part(MarkerLine(c.color, c.width));
        ASSERT_TRUE(PlaysAStrokedLine(*part));
        CLbPage page;
        part->ConvertToParts(&page);
        if (!c.lineType) {
            EXPECT_TRUE(page.GetParts().empty());
            EXPECT_TRUE(PlaysAStrokedLine(*part));
            continue;
        }
        ASSERT_EQ(page.GetParts().size(), 1u);
        auto *line = dynamic_cast<CLbLineParts *>(page.GetParts().front());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->Look().pen.nLineType, c.lineType);
        const CPointD *p = line->PointArray();
        // Orders the ends by x, so the test does not depend on the direction in which the line
        // part stores them.
        const CPointD a = p[0].x < p[1].x ? p[0] : p[1], b = p[0].x < p[1].x ? p[1] : p[0];
        EXPECT_NEAR(a.x, 0, 1e-9);
        EXPECT_NEAR(a.y, 0, 1e-9);
        // The window of 1440 units fills a part 144 wide, a factor of 0.1, so (1440, 720) lands on
        // (144, 72).
        EXPECT_NEAR(b.x, 144, 1e-9);
        EXPECT_NEAR(b.y, 72, 1e-9);
        EXPECT_FALSE(PlaysAStrokedLine(*part)); // switched off in the picture
    }
}

TEST(WmfParts, BreakUpWithoutAPageOnlySwitchesMarkersOff)
{
    auto part = Part(MarkerLine(kCutMarkerColor, 5));
    // With no page to receive them no parts can be added, yet the markers must still vanish from
    // the picture.
    part->ConvertToParts(nullptr);
    EXPECT_FALSE(PlaysAStrokedLine(*part));
}

TEST(WmfParts, BreakUpMakesPolylinesAndKeepsIndicesInStep)
{
    // Deleting the marker pen frees slot 1 and the black pen takes it again. A walk that lost
    // count of the slots, for instance by passing over the font, would take the wrong object for
    // the selected pen.
    Wmf w;
    w.objects = 4;
    // A font takes slot 0, so the marker pen is slot 1.
    w.Window(0, 0, 1440, 1440)
        .Font(10, "Arial")
        .Pen(0, 5, kCutMarkerColor)
        .Select(1)
        .Polygon({{0, 0}, {1440, 0}, {1440, 1440}})
        .Rec(0x0538, {2, 2, 3, 0, 0, 10, 10, 0, 0, 20, 0, 20, 20}) // two polygons
        .Delete(1)
        .Pen(0, 1, 0)
        .Select(1)
        .Polyline({{0, 0}, {1, 1}}); // an ordinary pen: stays in the picture
    auto part = Part(w.Bytes(1440, 0, 0, 1440, 1440));
    CLbPage page;
    part->ConvertToParts(&page);
    // One from the plain polygon and two from the record with point counts 2 and 3; the black
    // polyline adds none.
    ASSERT_EQ(page.GetParts().size(), 3u);
    for (CLbParts *p : page.GetParts()) {
        auto *poly = dynamic_cast<CLbPolyParts *>(p);
        ASSERT_TRUE(poly);
        EXPECT_TRUE(poly->IsClosed());
        EXPECT_EQ(poly->Look().pen.nLineType, 6);
    }
}

TEST(WmfParts, DamagedBreakUpStopsSafely)
{
    Wmf w;
    w.objects = 1;
    w.Pen(0, 5, kCutMarkerColor)
        .Select(0)
        .Select(300)
        .Delete(1000)
        .Rec(0x0324, {20000, 0, 0})     // polygon count past the record
        .Rec(0x0538, {60000, 1, 2, 3})  // poly-polygon count past the record
        .Rec(0x0538, {1, 60000, 0, 0})  // its points past the record
        .Raw(0, 0x0213, {0, 0});        // a zero-size record ends the walk
    for (int i = 0; i < 300; ++i)
        w.Pen(0, 5, kCutMarkerColor); // more pens than the table holds
    // Part() expects kOk, so the loader accepts these records and the damage is met when
    // ConvertToParts walks them.
    auto part = Part(w.Bytes(1440, 0, 0, 1440, 1440));
    CLbPage page;
    part->ConvertToParts(&page);
    EXPECT_TRUE(page.GetParts().empty());
}

TEST(WmfParts, TurnedPartPlaysTurnedAboutItsCentre)
{
    Wmf w;
    w.Window(0, 0, 100, 100).Polyline({{0, 0}, {100, 0}});
    auto part = Part(w.Bytes(), 100, 100);
    part->SetAngle(30);
    RecordingDc dc;
    part->DrawDirect(&dc, nullptr);
    const DcOp *line = nullptr;
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::Polyline)
            line = &op;
    ASSERT_TRUE(line);
    // (100, 0) turned by 30 degrees counter-clockwise (y down) about (50, 50).
    const double t = 30 * std::numbers::pi / 180;
    // With the sine 0.5 and the cosine 0.866 this gives about (68.3, -18.3).
    const double x = 50 + 50 * std::cos(t) + -50 * std::sin(t), y = 50 - 50 * std::sin(t) + -50 * std::cos(t);
    // (The end pixel of a line is left out, as lines end on devices.)
    EXPECT_NEAR(line->points[1].x, x, 2);
    EXPECT_NEAR(line->points[1].y, y, 2);

    // Turning inside a group turns about the part's own centre.
    part->Rotate(15, nullptr);
    CPointD far{1000, 1000};
    part->Rotate(15, &far);
    // 30 + 15 + 15. The far point adds to the angle but does not move the part, so its first
    // corner stays at x = 0.
    EXPECT_DOUBLE_EQ(part->GetAngle(), 60);
    EXPECT_NEAR(part->PointArray()[0].x, 0, 1e-9);
}

TEST(WmfParts, GeometryPropertiesAndArchive)
{
    Wmf w;
    w.Polyline({{0, 0}, {5, 5}});
    auto part = Part(w.Bytes(1000, 0, 0, 400, 200), 100, 100);
    // The bounds of 400 by 200 turn the 100 by 100 part into 100 by 50; fitting into 100 by 100
    // afterwards gives the same size.
    part->MakeSquare(); // to the picture's 2:1
    EXPECT_DOUBLE_EQ(part->PointArray()[1].x, 100);
    EXPECT_DOUBLE_EQ(part->PointArray()[1].y, 50);
    double maxSize[2] = {100, 100};
    part->FitToContent(maxSize, nullptr);
    EXPECT_DOUBLE_EQ(part->PointArray()[1].x, 100);
    EXPECT_DOUBLE_EQ(part->PointArray()[1].y, 50);
    EXPECT_TRUE(part->GetProperty(1, nullptr, nullptr));
    EXPECT_FALSE(part->GetProperty(60, nullptr, nullptr));
    EXPECT_FALSE(part->CanFitToContent());

    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(part.get()); });
    std::unique_ptr<CObject> back;
    LoadBytes(bytes, [&](Archive &ar) { back.reset(ar.ReadObject()); });
    auto *copy = dynamic_cast<CLbWmfParts *>(back.get());
    ASSERT_TRUE(copy && copy->GetMetafile());
    EXPECT_EQ(copy->GetMetafile()->Bounds(), part->GetMetafile()->Bounds());
    // Asserted first because the comparison below reads this many bytes from both buffers.
    ASSERT_EQ(copy->GetMetafile()->Size(), part->GetMetafile()->Size());
    EXPECT_EQ(std::memcmp(copy->GetMetafile()->Bits().data(), part->GetMetafile()->Bits().data(),
                          part->GetMetafile()->Size()),
              0);

    std::unique_ptr<CLbParts> clone(part->Clone());
    auto *c = static_cast<CLbWmfParts *>(clone.get());
    EXPECT_NE(c->GetMetafile(), part->GetMetafile());
    EXPECT_EQ(c->GetMetafile()->Size(), part->GetMetafile()->Size());
}

TEST(WmfParts, RenderCacheShowsAPictureLoadedIntoTheSameHolder)
{
    // Transparency draws through the render cache; a picture loaded into
    // the holder the part already has is a new picture all the same.
    auto filled = [](COLORREF colour) {
        Wmf w;
        w.objects = 1;
        // The polygon reaches 10 units past the window on each side, so its outline stays away
        // from the pixel tested.
        w.Window(0, 0, 100, 100).Brush(0, colour).Select(0).Polygon({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}});
        return w.Bytes();
    };
    auto part = Part(filled(RGB(255, 0, 0)), 100, 100);
    BLOCKEFFECT effect = part->GetBlockEffect();
    effect.nTransparency = 10;
    part->SetBlockEffect(effect);
    auto centre = [&] {
        RasterDc dc(120, 120);
        dc.FillRect({0, 0, 120, 120}, Brush::Solid(RGB(255, 255, 255)));
        part->Draw(&dc, nullptr);
        dc.End();
        return QColor(dc.Image().pixel(50, 50));
    };
    // This first draw has to come before the reload so that the cache holds the red picture. A
    // cache that knew its picture by the holder alone would still show red afterwards. The colour
    // limits leave room for the white that shows through.
    const QColor red = centre();
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.blue(), 60);
    ASSERT_EQ(part->EnsureMetafile().LoadWindowsBytes(filled(RGB(0, 0, 255))), CWMF::kOk);
    const QColor blue = centre();
    EXPECT_GT(blue.blue(), 200);
    EXPECT_LT(blue.red(), 60);
}
