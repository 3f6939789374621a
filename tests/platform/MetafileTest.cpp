#include "platform/DcRaster.h"
#include "platform/DcRecording.h"
#include "platform/metafile/Metafile.h"
#include "support/MetafileBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using mfbytes::Emf;
using mfbytes::Wmf;

// The metafile proper (without its placeable header).
std::span<const uint8_t> Body(const std::vector<uint8_t> &file)
{
    const bool placeable = file.size() >= 4 && file[0] == 0xD7 && file[1] == 0xCD;
    return std::span<const uint8_t>(file).subspan(placeable ? 22 : 0);
}

const DcOp *Find(const RecordingDc &dc, DcOp::Kind kind, int nth = 0)
{
    for (const DcOp &op : dc.ops)
        if (op.kind == kind && nth-- == 0)
            return &op;
    return nullptr;
}

std::vector<IntPoint> Pts(std::initializer_list<IntPoint> p)
{
    return p;
}

} // namespace

// A placeable file's window fills the destination: a 1000 x 500 window into
// (100, 100)-(300, 200) scales by 0.2.
TEST(WmfPlayer, PlaysPrimitivesScaledIntoTheDestination)
{
    Wmf w;
    w.objects = 3;
    w.Window(0, 0, 1000, 500)
        .Pen(0, 0, 0x0000FF)
        .Select(0)
        .Brush(0, 0xFF0000)
        .Select(1)
        .Polygon({{0, 0}, {1000, 0}, {500, 500}})
        .Font(100, "Arial", 0)
        .Select(2)
        .Text(500, 250, "AB")
        .StretchDib(0, 0, 500, 250, 4, 2, 0x00FF00)
        .ClipRect(0, 0, 500, 500)
        .Rec(0x041B, {500, 1000, 250, 0}); // Rectangle(0, 250, 1000, 500)
    const auto file = w.Bytes(1000, 0, 0, 1000, 500);
    RecordingDc dc;
    const auto stats = metafile::PlayWmf(dc, Body(file), {0, 0, 1000, 500}, {100, 100, 300, 200});
    EXPECT_FALSE(stats.cutShort);
    EXPECT_EQ(stats.refused, 0);

    const DcOp *poly = Find(dc, DcOp::Polygon);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->points, Pts({{100, 100}, {300, 100}, {200, 200}}));
    EXPECT_EQ(poly->pen.color, 0x0000FFu);
    EXPECT_EQ(poly->brush.color, 0xFF0000u);
    EXPECT_FALSE(poly->clipped);

    const DcOp *text = Find(dc, DcOp::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("AB"));
    EXPECT_EQ(text->points[0], (IntPoint{200, 150}));

    const DcOp *blit = Find(dc, DcOp::Blit);
    ASSERT_TRUE(blit);
    EXPECT_EQ(blit->rect, (IntRect{100, 100, 200, 150}));
    EXPECT_EQ(blit->image.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);

    const DcOp *rect = Find(dc, DcOp::Rectangle);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->rect, (IntRect{100, 150, 300, 200}));
    ASSERT_TRUE(rect->clipped);
    EXPECT_EQ(rect->clip.boundingRect().toRect(), QRect(100, 100, 100, 100));

    // The caller's state comes back as it was.
    EXPECT_EQ(dc.GetGraphicsMode(), GM_COMPATIBLE);
    Region r;
    EXPECT_EQ(dc.GetClipRgn(r), 0);
}

// The picture lands on top of the caller's own mapping and world transform.
TEST(WmfPlayer, ComposesWithTheCallersTransform)
{
    Wmf w;
    w.Window(0, 0, 100, 100).Polyline({{0, 0}, {100, 0}});
    const auto file = w.Bytes();
    RecordingDc dc;
    dc.SetGraphicsMode(GM_ADVANCED);
    XFORM turn; // a quarter turn: (x, y) -> (-y, x), then moved by (500, 0)
    turn.eM11 = 0;
    turn.eM12 = 1;
    turn.eM21 = -1;
    turn.eM22 = 0;
    turn.eDx = 500;
    dc.SetWorldTransform(turn);
    metafile::PlayWmf(dc, Body(file), {0, 0, 254, 254}, {0, 0, 200, 200});
    const DcOp *line = Find(dc, DcOp::Polyline);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->points, Pts({{500, 0}, {500, 200}}));
    EXPECT_EQ(dc.GetWorldTransform(), turn);
}

// A frame of (0, 0)-(2000, 1000) in 0.01 mm on a 10-pixel-per-millimetre
// reference device is 200 x 100 pixels; into (0, 0)-(400, 200) it scales by 2.
TEST(EmfPlayer, PlaysPrimitivesThroughTheFrame)
{
    Emf e;
    e.handles = 4;
    e.Pen(1, 0, 0, 0x0000FF)
        .Select(1)
        .Brush(2, 0, 0xFF0000)
        .Select(2)
        .Polygon({{0, 0}, {200, 0}, {100, 100}})
        .PolyBezier({{0, 100}, {50, 0}, {150, 0}, {200, 100}})
        .Font(3, 20, QStringLiteral("Arial"))
        .Select(3)
        .TextW(10, 10, QStringLiteral("Hi"))
        .StretchDib(100, 50, 100, 50, 2, 2, 0xFF0000)
        .Rec(33, {})                      // SaveDC
        .ClipRect(0, 0, 50, 50)
        .Select(0x80000005u)              // the null brush
        .Rec(43, {0, 0, 100, 100})        // Rectangle
        .Rec(34, {uint32_t(-1)})          // RestoreDC
        .Rec(42, {0, 0, 100, 100});       // Ellipse
    const auto file = e.Bytes(0, 0, 2000, 1000);
    RecordingDc dc;
    const auto stats = metafile::PlayEmf(dc, file, {0, 0, 400, 200});
    EXPECT_FALSE(stats.cutShort);
    EXPECT_EQ(stats.refused, 0);

    const DcOp *poly = Find(dc, DcOp::Polygon);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->points, Pts({{0, 0}, {400, 0}, {200, 200}}));
    EXPECT_EQ(poly->brush.color, 0xFF0000u);
    const DcOp *bezier = Find(dc, DcOp::PolyBezier);
    ASSERT_TRUE(bezier);
    EXPECT_EQ(bezier->points, Pts({{0, 200}, {100, 0}, {300, 0}, {400, 200}}));
    const DcOp *text = Find(dc, DcOp::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("Hi"));
    const DcOp *blit = Find(dc, DcOp::Blit);
    ASSERT_TRUE(blit);
    EXPECT_EQ(blit->rect, (IntRect{200, 100, 400, 200}));

    const DcOp *rect = Find(dc, DcOp::Rectangle);
    ASSERT_TRUE(rect);
    EXPECT_FALSE(rect->fill); // the null stock brush
    ASSERT_TRUE(rect->clipped);
    EXPECT_EQ(rect->clip.boundingRect().toRect(), QRect(0, 0, 100, 100));
    const DcOp *ellipse = Find(dc, DcOp::Ellipse);
    ASSERT_TRUE(ellipse);
    EXPECT_FALSE(ellipse->clipped); // the restore took the clip and brush back
    EXPECT_TRUE(ellipse->fill);
}

TEST(EmfPlayer, MappingModesAndWorldTransform)
{
    // Anisotropic mapping: a 1000 x 1000 window onto a 200 x 100 viewport,
    // then a world transform doubling x.
    Emf e;
    e.Rec(17, {MM_ANISOTROPIC})
        .Rec(9, {1000, 1000})  // window extent
        .Rec(11, {200, 100})   // viewport extent
        .Rec(35, {0x40000000u, 0, 0, 0x3F800000u, 0, 0}) // world: x * 2
        .Rec(54, {500, 1000}); // LineTo from (0, 0)
    const auto file = e.Bytes(0, 0, 2000, 1000);
    RecordingDc dc;
    metafile::PlayEmf(dc, file, {0, 0, 200, 100});
    const DcOp *line = Find(dc, DcOp::Polyline);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->points, Pts({{0, 0}, {200, 100}}));
}

// Damaged pictures: every case plays to its end on a raster and a recording
// device, refusing what does not fit and cutting the walk short where a
// record size is impossible.
TEST(MetafilePlayer, DamagedRecordsAreRefusedOrCutShort)
{
    struct Case {
        const char *name;
        std::function<void(Wmf &)> wmf;
        std::function<void(Emf &)> emf;
        bool cutShort;
    };
    const Case cases[] = {
        {"wmf zero-size record", [](Wmf &w) { w.Raw(0, 0x0213, {1, 1}); }, nullptr, true},
        {"wmf record past the end", [](Wmf &w) { w.Raw(0x7FFFFFFF, 0x0213, {1, 1}); }, nullptr, true},
        {"wmf huge polygon count", [](Wmf &w) { w.Rec(0x0324, {30000, 1, 1, 2, 2}); }, nullptr, false},
        {"wmf poly-polygon counts beyond the points", [](Wmf &w) { w.Rec(0x0538, {2, 3, 60000, 0, 0, 1, 1, 2, 2}); },
         nullptr, false},
        {"wmf bad object indices",
         [](Wmf &w) {
             w.objects = 2;
             w.Select(9999).Delete(65535).Select(2).Pen(0, 1, 0).Pen(0, 1, 0).Pen(0, 1, 0);
         },
         nullptr, false},
        {"wmf text longer than its record", [](Wmf &w) { w.Rec(0x0521, {5000, 0x4141}); }, nullptr, false},
        {"wmf bitmap header lies", [](Wmf &w) {
             auto dib = mfbytes::Dib24(2, 2, 0);
             dib[4] = 0xFF; dib[5] = 0xFF; dib[6] = 0xFF; // width 16 million
             w.Rec(0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 2, 2, 0, 0}, dib);
         }, nullptr, false},
        {"emf record size below 8", nullptr, [](Emf &e) { e.Raw(3, 4, {}); }, true},
        {"emf record past the end", nullptr, [](Emf &e) { e.Raw(3, 0x10000000, {0, 0, 0, 0, 3}); }, true},
        {"emf huge point count", nullptr, [](Emf &e) { e.Rec(3, {0, 0, 0, 0, 0x40000000u, 1, 1}); }, false},
        {"emf poly-polygon counts lie", nullptr,
         [](Emf &e) { e.Rec(8, {0, 0, 0, 0, 2, 3, 0xFFFFFFFFu, 4, 1, 1, 2, 2, 3, 3}); }, false},
        {"emf bad object indices", nullptr,
         [](Emf &e) { e.Select(1000000).Rec(40, {77}).Pen(5000, 0, 1, 0).Brush(0xFFFFFFFFu, 0, 0); }, false},
        {"emf bitmap offsets outside the record", nullptr,
         [](Emf &e) { e.Rec(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0xFFFFFFF0u, 40, 80, 16, 0, 0xCC0020, 2, 2}); },
         false},
        {"emf text count beyond the record", nullptr,
         [](Emf &e) { e.Rec(84, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0}); }, false},
        {"emf clip region count lies", nullptr,
         [](Emf &e) { e.Rec(75, {48, RGN_COPY, 32, 1, 0x10000, 0, 0, 0, 0, 0, 0, 0, 10, 10}); }, false},
        {"emf non-finite world transform", nullptr, [](Emf &e) { e.Rec(35, {0x7F800000u, 0, 0, 0, 0, 0}); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file;
        if (c.wmf) {
            Wmf w;
            w.Window(0, 0, 100, 100);
            c.wmf(w);
            file = w.Bytes();
        } else {
            Emf e;
            c.emf(e);
            file = e.Bytes(0, 0, 1000, 1000);
        }
        RecordingDc rec;
        RasterDc raster(64, 64);
        for (Dc *dc : {static_cast<Dc *>(&rec), static_cast<Dc *>(&raster)}) {
            const auto stats = c.wmf ? metafile::PlayWmf(*dc, file, {0, 0, 100, 100}, {0, 0, 64, 64})
                                     : metafile::PlayEmf(*dc, file, {0, 0, 64, 64});
            EXPECT_EQ(stats.cutShort, c.cutShort);
            if (!c.cutShort)
                EXPECT_GT(stats.refused, 0);
        }
    }
}

// Every prefix of good pictures plays without harm (files cut off anywhere).
TEST(MetafilePlayer, TruncatedFilesPlaySafely)
{
    Wmf w;
    w.objects = 2;
    w.Window(0, 0, 100, 100).Pen(0, 3, 0xFF).Select(0).Polygon({{0, 0}, {50, 0}, {50, 50}}).Text(1, 1, "x");
    Emf e;
    e.handles = 3;
    e.Pen(1, 0, 2, 0xFF).Select(1).PolyBezier({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).TextW(0, 0, QStringLiteral("y"));
    const auto wmf = w.Bytes(), emf = e.Bytes(0, 0, 100, 100);
    RecordingDc dc;
    for (size_t n = 0; n <= wmf.size(); ++n)
        metafile::PlayWmf(dc, std::span(wmf).first(n), {0, 0, 100, 100}, {0, 0, 50, 50});
    for (size_t n = 0; n <= emf.size(); ++n)
        metafile::PlayEmf(dc, std::span(emf).first(n), {0, 0, 50, 50});
    EXPECT_FALSE(dc.ops.empty());
}
