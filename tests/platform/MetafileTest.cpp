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
            if (!c.cutShort) {
                EXPECT_GT(stats.refused, 0);
            }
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

namespace {

QRectF Bounds(const DcOp *op, bool stroke)
{
    return op ? (stroke ? op->strokeLine : op->fillArea).boundingRect() : QRectF();
}

bool Near(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
           std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

} // namespace

// A mapping that counts y upward (or x leftward) mirrors the picture's
// geometry but not its text: the text stands upright and runs rightward
// from its reference point, and arcs turn the way the device sees the arc
// direction. Each case draws the same device picture once through the
// mirroring mapping and once through a plain one of the same scale.
TEST(MetafilePlayer, MirroringMappingsKeepTextUprightAndArcsTurning)
{
    struct Mapping {
        int mode;
        int winX, winY, vpX, vpY; // extents (the metric modes set none)
    };
    struct Case {
        const char *name;
        Mapping mirrored, plain;
        int fx, fy; // the axes the mirrored mapping turns
        int k;      // logical units per 100 device pixels
    };
    const Case cases[] = {
        {"lometric", {MM_LOMETRIC}, {MM_ANISOTROPIC, 1, 1, 1, 1}, 1, -1, 100},
        {"himetric", {MM_HIMETRIC}, {MM_ANISOTROPIC, 10, 10, 1, 1}, 1, -1, 1000},
        {"loenglish", {MM_LOENGLISH}, {MM_ANISOTROPIC, 100, 100, 254, 254}, 1, -1, 40},
        {"hienglish", {MM_HIENGLISH}, {MM_ANISOTROPIC, 1000, 1000, 254, 254}, 1, -1, 400},
        {"twips", {MM_TWIPS}, {MM_ANISOTROPIC, 1440, 1440, 254, 254}, 1, -1, 576},
        {"anisotropic, y up", {MM_ANISOTROPIC, 1, -1, 1, 1}, {MM_ANISOTROPIC, 1, 1, 1, 1}, 1, -1, 100},
        {"isotropic, y up", {MM_ISOTROPIC, 2, -2, 2, 2}, {MM_ANISOTROPIC, 1, 1, 1, 1}, 1, -1, 100},
        {"anisotropic, x left", {MM_ANISOTROPIC, -1, 1, 1, 1}, {MM_ANISOTROPIC, 1, 1, 1, 1}, -1, 1, 100},
        {"anisotropic, both", {MM_ANISOTROPIC, -1, -1, 1, 1}, {MM_ANISOTROPIC, 1, 1, 1, 1}, -1, -1, 100},
    };
    // A 100 mm square picture played at one device pixel per reference pixel.
    auto play = [](const Mapping &map, int fx, int fy, int k) {
        auto P = [&](int x, int y) { return std::pair{uint32_t(fx * x * k / 100), uint32_t(fy * y * k / 100)}; };
        Emf e;
        e.handles = 2;
        e.Rec(17, {uint32_t(map.mode)});
        if (map.winX)
            e.Rec(9, {uint32_t(map.winX), uint32_t(map.winY)}).Rec(11, {uint32_t(map.vpX), uint32_t(map.vpY)});
        e.Font(1, -40 * k / 100, QStringLiteral("Arial"), 0).Select(1);
        const auto [tx, ty] = P(200, 300);
        e.TextW(int(tx), int(ty), QStringLiteral("F"));
        const auto [l, t] = P(500, 500);
        const auto [r, b] = P(700, 700);
        const auto [sx, sy] = P(800, 600); // the radial to the right
        const auto [ex, ey] = P(600, 400); // the radial upward on the device
        e.Rec(45, {l, t, r, b, sx, sy, ex, ey});
        auto dc = std::make_unique<RecordingDc>();
        metafile::PlayEmf(*dc, e.Bytes(0, 0, 10000, 10000), {0, 0, 1000, 1000});
        return dc;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto mirrored = play(c.mirrored, c.fx, c.fy, c.k);
        const auto plain = play(c.plain, 1, 1, c.k);
        const DcOp *plainText = Find(*plain, DcOp::Text);
        ASSERT_TRUE(plainText);
        const QRectF text = Bounds(plainText, false);
        ASSERT_GE(text.left(), plainText->points[0].x - 1); // right of and below its point
        ASSERT_GE(text.top(), plainText->points[0].y - 1);
        EXPECT_TRUE(Near(Bounds(Find(*mirrored, DcOp::Text), false), text, 0.5));
        // Counter-clockwise on the device from the right to the top: the
        // upper right quarter of the circle.
        const DcOp *plainArc = Find(*plain, DcOp::Arc);
        ASSERT_TRUE(plainArc);
        const QRectF arc = Bounds(plainArc, true), circle(QPoint(plainArc->rect.left, plainArc->rect.top),
                                                          QPoint(plainArc->rect.right, plainArc->rect.bottom));
        ASSERT_TRUE(Near(arc, QRectF(QPointF(circle.center().x(), circle.top()), QPointF(circle.right(), circle.center().y())), 1.5));
        EXPECT_TRUE(Near(Bounds(Find(*mirrored, DcOp::Arc), true), arc, 1.5));
    }

    // The same in a 16-bit metafile whose window counts y upward; a text
    // recorded in the advanced graphics mode follows the mapping.
    // The metric modes count y upward whatever extent the window is given.
    auto wmf = [](bool up, int mode = MM_ANISOTROPIC) {
        auto Y = [&](int y) { return up ? 1000 - y : y; };
        Wmf w;
        w.objects = 1;
        w.Rec(0x0103, {mode}).Window(0, up ? 1000 : 0, 1000, up && mode == MM_ANISOTROPIC ? -1000 : 1000);
        w.Font(-40, "Arial", 0).Select(0).Text(200, Y(300), "F");
        w.Rec(0x0817, {Y(400), 600, Y(600), 800, Y(700), 700, Y(500), 500});
        auto dc = std::make_unique<RecordingDc>();
        metafile::PlayWmf(*dc, Body(w.Bytes()), {0, 0, 1000, 1000}, {0, 0, 1000, 1000});
        return dc;
    };
    const auto down = wmf(false);
    for (const auto &up : {wmf(true), wmf(true, MM_LOMETRIC)}) {
        EXPECT_TRUE(Near(Bounds(Find(*up, DcOp::Text), false), Bounds(Find(*down, DcOp::Text), false), 0.5));
        EXPECT_TRUE(Near(Bounds(Find(*up, DcOp::Arc), true), Bounds(Find(*down, DcOp::Arc), true), 1.5));
    }

    Emf advanced;
    advanced.handles = 2;
    advanced.Rec(17, {MM_LOMETRIC}).Font(1, -40, QStringLiteral("Arial"), 0).Select(1);
    advanced.Rec(84, {0, 0, 0, 0, GM_ADVANCED, 0, 0, 200, uint32_t(-300), 1, 76, 0, 0, 0, 0, 0, 0}, {'F', 0});
    RecordingDc dc;
    metafile::PlayEmf(dc, advanced.Bytes(0, 0, 10000, 10000), {0, 0, 1000, 1000});
    const QRectF turned = Bounds(Find(dc, DcOp::Text), false);
    EXPECT_LE(turned.bottom(), 300.5); // above its point: mirrored with the page
}

// A 16-bit metafile that moves its window's origin but sets no extent keeps
// the frame's size: the picture is moved, not blown up.
TEST(WmfPlayer, WindowOriginAloneKeepsTheFramesExtent)
{
    Wmf w;
    w.Rec(0x020B, {100, 200}).Polygon({{200, 100}, {1200, 100}, {700, 600}});
    RecordingDc dc;
    metafile::PlayWmf(dc, Body(w.Bytes()), {0, 0, 1000, 500}, {0, 0, 100, 50});
    const DcOp *poly = Find(dc, DcOp::Polygon);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->points, Pts({{0, 0}, {100, 0}, {50, 50}}));
}

// Single-byte text in a Western font reads as the Western Windows code page
// (0x80 to 0x9F included); a Japanese font's text stays code page 932.
TEST(MetafilePlayer, SingleByteTextFollowsTheFontsCharacterSet)
{
    const std::string western = "\x80\x91\x92\x93\x94\x85\x96\xE9";
    const QString westernText = QStringLiteral("€‘’“”…–é");
    struct Case {
        const char *name;
        int charset;
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"western", 0, western, westernText},
        {"japanese", 128, "\x82\xA0\x83\x65", QStringLiteral("あテ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Wmf w;
        w.objects = 1;
        w.Window(0, 0, 100, 100).Font(20, "Arial", c.charset).Select(0).Text(0, 0, c.bytes);
        RecordingDc wdc;
        metafile::PlayWmf(wdc, Body(w.Bytes()), {0, 0, 100, 100}, {0, 0, 100, 100});
        const DcOp *text = Find(wdc, DcOp::Text);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, c.text);

        Emf e;
        e.handles = 2;
        e.Font(1, 20, QStringLiteral("Arial"), c.charset).Select(1).TextA(0, 0, c.bytes);
        RecordingDc edc;
        metafile::PlayEmf(edc, e.Bytes(0, 0, 1000, 1000), {0, 0, 100, 100});
        text = Find(edc, DcOp::Text);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, c.text);
    }
}

// Text written before the picture selects a font uses the default font of
// the device the picture was made for: a cell a sixth of an inch high.
TEST(MetafilePlayer, TextBeforeAnyFontUsesTheDefaultFont)
{
    Emf e; // 10 reference pixels per millimetre: a 42-pixel cell
    e.TextW(0, 0, QStringLiteral("Ag"));
    RecordingDc edc;
    metafile::PlayEmf(edc, e.Bytes(0, 0, 1000, 1000), {0, 0, 100, 100});
    Wmf w; // 1440 units per inch played at 96 pixels per inch: a 16-pixel cell
    w.Window(0, 0, 1440, 1440).Text(0, 0, "Ag");
    RecordingDc wdc;
    metafile::PlayWmf(wdc, Body(w.Bytes()), {0, 0, 1440, 1440}, {0, 0, 96, 96}, 1440);
    for (auto [dc, cell] : {std::pair{&edc, 42.3}, std::pair{&wdc, 16.0}}) {
        const DcOp *text = Find(*dc, DcOp::Text);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, QStringLiteral("Ag"));
        const QRectF ink = text->fillArea.boundingRect();
        EXPECT_GT(ink.height(), cell * 0.5);
        EXPECT_LE(ink.bottom(), cell + 0.5);
    }
}

// Blended and band-wise bitmaps of enhanced metafiles, probed on a white
// raster (one device pixel per reference pixel).
TEST(EmfPlayer, AlphaBlendAndSetDibitsToDevice)
{
    constexpr uint32_t kSrcAlpha = 0x01000000u;
    auto blend = [](int constant) { return uint32_t(constant) << 16; };
    struct Case {
        const char *name;
        std::function<void(Emf &)> record;
        std::vector<std::pair<IntPoint, QRgb>> probes;
    };
    // Rows, top to bottom: red, green, blue, black (0xBBGGRR), in storage order.
    const std::vector<uint32_t> bottomUp = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const std::vector<uint32_t> topDown = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000};
    auto rows = [](std::vector<uint32_t> r, size_t first, size_t n) {
        return std::vector<uint32_t>(r.begin() + long(first), r.begin() + long(first + n));
    };
    const Case cases[] = {
        {"constant alpha", [&](Emf &e) { e.AlphaBlend(10, 10, 8, 8, blend(128), mfbytes::Dib24(2, 2, 0x0000FF)); },
         {{{13, 13}, qRgb(255, 127, 127)}, {{18, 13}, qRgb(255, 255, 255)}}},
        {"per-pixel alpha",
         [&](Emf &e) { e.AlphaBlend(10, 10, 8, 4, blend(255) | kSrcAlpha, mfbytes::Dib32(2, 1, {0x80000080, 0})); },
         {{{12, 12}, qRgb(127, 127, 255)}, {{16, 12}, qRgb(255, 255, 255)}}},
        {"both alphas",
         [&](Emf &e) { e.AlphaBlend(10, 10, 4, 4, blend(128) | kSrcAlpha, mfbytes::Dib32(1, 1, {0xFF00FF00})); },
         {{{12, 12}, qRgb(127, 255, 127)}}},
        // The record holds the second and third rows from the bottom only.
        {"bottom-up band",
         [&](Emf &e) { e.SetDibits(10, 20, 0, 0, 2, 4, 1, 2, mfbytes::DibRows24(2, 4, rows(bottomUp, 1, 2))); },
         {{{10, 20}, qRgb(255, 255, 255)}, {{11, 21}, qRgb(0, 255, 0)}, {{10, 22}, qRgb(0, 0, 255)},
          {{10, 23}, qRgb(255, 255, 255)}, {{12, 21}, qRgb(255, 255, 255)}}},
        {"top-down band",
         [&](Emf &e) { e.SetDibits(10, 20, 0, 0, 2, 4, 1, 2, mfbytes::DibRows24(2, -4, rows(topDown, 1, 2))); },
         {{{10, 20}, qRgb(255, 255, 255)}, {{11, 21}, qRgb(0, 255, 0)}, {{10, 22}, qRgb(0, 0, 255)},
          {{10, 23}, qRgb(255, 255, 255)}}},
        // Source rows 1 and 2 counted from the bottom, from a whole picture.
        {"source rectangle",
         [&](Emf &e) { e.SetDibits(10, 20, 1, 1, 1, 2, 0, 4, mfbytes::DibRows24(2, 4, bottomUp)); },
         {{{10, 20}, qRgb(0, 255, 0)}, {{10, 21}, qRgb(0, 0, 255)}, {{10, 22}, qRgb(255, 255, 255)},
          {{11, 20}, qRgb(255, 255, 255)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Emf e;
        c.record(e);
        RasterDc dc(64, 64);
        const auto stats = metafile::PlayEmf(dc, e.Bytes(0, 0, 640, 640), {0, 0, 64, 64});
        EXPECT_EQ(stats.refused, 0);
        for (auto [pt, want] : c.probes) {
            const QRgb got = dc.Image().pixel(pt.x, pt.y);
            EXPECT_NEAR(qRed(got), qRed(want), 2) << pt.x << "," << pt.y;
            EXPECT_NEAR(qGreen(got), qGreen(want), 2) << pt.x << "," << pt.y;
            EXPECT_NEAR(qBlue(got), qBlue(want), 2) << pt.x << "," << pt.y;
        }
    }
}

// A clip region's rectangles make their union, whichever way a rectangle
// is given and however they overlap; what lies outside all of them stays.
TEST(EmfPlayer, ClipRegionIsTheUnionOfItsRectangles)
{
    Emf e;
    e.handles = 2;
    e.ClipRegion({{0, 0, 20, 10}, {10, 5, 30, 20}, {40, 30, 32, 22}}).Brush(1, 0, 0).Select(1).Rec(43, {0, 0, 64, 64});
    RasterDc dc(64, 64);
    metafile::PlayEmf(dc, e.Bytes(0, 0, 640, 640), {0, 0, 64, 64});
    const std::pair<IntPoint, bool> probes[] = {{{1, 1}, true},   {{15, 7}, true},   {{25, 15}, true},
                                                {{35, 25}, true}, {{25, 2}, false},  {{5, 15}, false},
                                                {{31, 21}, false}, {{50, 50}, false}};
    for (auto [pt, inside] : probes)
        EXPECT_EQ(dc.Image().pixel(pt.x, pt.y) & 0xFFFFFF, inside ? 0u : 0xFFFFFFu) << pt.x << "," << pt.y;
}

// Inside a caller's clip that cuts through the rectangles, every pixel is
// painted exactly where a rectangle and the caller's clip both hold it: a
// few overlapping rectangles, and a picture cut into thousands of runs.
TEST(EmfPlayer, ClipRegionCutByTheCallersClipKeepsEveryPixel)
{
    std::vector<std::array<int, 4>> runs;
    for (int y = 0; y < 64; ++y)
        for (int x = y % 3; x + 2 <= 64; x += 3)
            runs.push_back({x, y, x + 2, y + 1});
    const std::vector<std::vector<std::array<int, 4>>> cases = {
        {{0, 0, 20, 10}, {10, 5, 30, 20}, {40, 30, 32, 22}, {50, 2, 60, 60}}, runs};
    for (const auto &rects : cases) {
        SCOPED_TRACE(rects.size());
        Emf e;
        e.handles = 2;
        e.ClipRegion(rects).Brush(1, 0, 0).Select(1).Rec(43, {0, 0, 64, 64});
        RasterDc dc(64, 64);
        dc.IntersectClipRect(12, 8, 55, 40);
        metafile::PlayEmf(dc, e.Bytes(0, 0, 640, 640), {0, 0, 64, 64});
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                bool inside = false;
                for (const auto &r : rects)
                    inside = inside || (x >= std::min(r[0], r[2]) && x < std::max(r[0], r[2]) &&
                                        y >= std::min(r[1], r[3]) && y < std::max(r[1], r[3]));
                inside = inside && x >= 12 && x < 55 && y >= 8 && y < 40;
                ASSERT_EQ(dc.Image().pixel(x, y) & 0xFFFFFF, inside ? 0u : 0xFFFFFFu) << x << "," << y;
            }
    }
}
