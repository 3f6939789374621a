// Straight lines: geometry, outline and region, the archive form at every
// stored version, and the drawing passes.
#include "VectorTestSupport.h"
#include "foundation/Screen.h"
#include "parts/LbLineParts.h"
#include "platform/DcRaster.h"

#include <cmath>

namespace {

// AddPoint puts both ends on a, so handle 1 has to be moved by the difference, not to b itself:
// {10, 50} to {110, 50} is a move of (100, 0).
std::unique_ptr<CLbLineParts> Line(CPointD a, CPointD b)
{
    auto line = std::make_unique<CLbLineParts>();
    line->AddPoint(a);
    line->MoveHandle(nullptr, 1, b.x - a.x, b.y - a.y);
    return line;
}

// Reduces the four outline corners to their bounding box. An m0 of 0 lets the line work out its
// own margin; another value is used in its place.
CRectD Outline(CLbLineParts &line, double m0)
{
    CPointD c[4];
    line.GetOutlinePolygon(c, m0);
    return BoxOf(4, c);
}

} // namespace

TEST(LineParts, PlacingAndTurning)
{
    CLbLineParts line;
    // One point sets both ends, so a line just begun has no length and still has to report an
    // angle of 0.
    line.AddPoint({30, 40});
    EXPECT_EQ(line.GetPoints()[0], CPointD(30, 40));
    EXPECT_EQ(line.GetPoints()[1], CPointD(30, 40));
    EXPECT_EQ(line.GetAngle(), 0);
    EXPECT_EQ(line.GetHandleCount(nullptr), 2);
    EXPECT_TRUE(line.IsLine());

    auto l = Line({0, 0}, {100, 0});
    // The midpoint (50, 0) stays put, so the ends go to about (50, 50) and (50, -50). With y
    // growing down the page, the second end is then the upper one.
    l->SetAngle(90);
    CPointD *p = l->GetPoints();
    EXPECT_NEAR(l->GetAngle(), 90, 1e-9);
    EXPECT_NEAR(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), 100, 1e-9);
    EXPECT_NEAR(p[0].x, 50, 1e-9); // turned about the midpoint
    EXPECT_LT(p[1].y, p[0].y);     // counter-clockwise: up the page
    EXPECT_EQ(l->GetAngle(), l->GetAngle());

    // A locked line ignores SetAngle without any error, so the angle stays at 90.
    l->SetLocked(1);
    l->SetAngle(0);
    EXPECT_NEAR(l->GetAngle(), 90, 1e-9);
}

TEST(LineParts, OutlineMargins)
{
    struct Case {
        double pen;
        int shadowX;
        int ringCount;
        double m0;
        double margin;
    } cases[] = {
        {0, 0, 1, 0, 16},    // 16 percent of the length
        {10, 20, 1, 0, 26},  // pen margin 6 + 20 percent
        {100, 0, 1, 0, 60},  // a thick line reaches past its points without a shadow too
        {0, 0, 2, 0, 21},    // rings of 3 and 2 count whether or not they are on
        {0, 0, 1, 40, 40},   // the caller's margin
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.margin);
        auto line = Line({0, 0}, {100, 0});
        line->Look().pen.dWidth = c.pen;
        if (c.ringCount == 2) {
            line->Look().rings.wRingCount = 2;
            line->Look().rings.rings[0].wWidth = 3;
            line->Look().rings.rings[1].wWidth = 2;
        }
        if (c.shadowX) {
            ASSERT_TRUE(line->SetShadow(1, c.shadowX, 0, 0, 0));
        }
        // The margin is added on all four sides, past the ends as well as across. A margin of 26
        // gives a box from (-26, -26) to (126, 26).
        EXPECT_EQ(Outline(*line, c.m0), CRectD(-c.margin, -c.margin, 100 + c.margin, c.margin));
    }
}

TEST(LineParts, PickRegionFollowsTheLine)
{
    FakeWindow window;
    FakeHost host;
    host.m_pWindow = &window;
    auto line = Line({10, 50}, {110, 50});
    Region region;
    // The reach is 1.5 x 4 = 6 around the line. (5, 45) lies 5 off in both directions and is
    // inside; (50, 58) and (118, 50) lie 8 off and are outside.
    ASSERT_TRUE(line->CreateRegion(region, &host, 0)); // 1.5 handle half sizes of 4
    EXPECT_TRUE(region.Contains(5, 45));
    EXPECT_TRUE(region.Contains(114, 55));
    EXPECT_FALSE(region.Contains(50, 58));
    EXPECT_FALSE(region.Contains(118, 50));

    auto diagonal = Line({0, 0}, {100, 100});
    // A test against the bounding box alone would accept both points. (90, 10) is about 57 away
    // from the diagonal.
    EXPECT_TRUE(diagonal->HitTest(50, 50, &host));
    EXPECT_FALSE(diagonal->HitTest(90, 10, &host)); // inside the box, far from the line
}

TEST(LineParts, ARepaintTakesInTheWholeShadow)
{
    // A line from top right to bottom left with a soft shadow 10 % right
    // and down: what a change repaints holds the shadow from end to end,
    // with its blur, not only the band along the line.
    FakeWindow window;
    FakeHost host;
    host.m_pWindow = &window;
    auto line = Line({200, 0}, {0, 200});
    line->Look().pen.dWidth = 2;
    // Offsets are percentages of the line's box. 10 percent of 200 moves the shadow by 20 each
    // way.
    ASSERT_TRUE(line->SetShadow(1, 10, 10, 20, 0));
    line->Invalidate(&host, 1);
    // A repaint may be asked for as rectangles or as regions, so both lists are joined before
    // looking for coverage.
    std::vector<IntRect> repainted = window.invalidRects;
    repainted.insert(repainted.end(), window.invalidRegions.begin(), window.invalidRegions.end());
    // Right and bottom edges are exclusive, so a point lying exactly on them does not count as
    // covered.
    auto covered = [&](int x, int y) {
        for (const IntRect &r : repainted)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    };
    // The shadow runs from (220, 20) to (20, 220).
    for (IntPoint p : {IntPoint{222, 20}, IntPoint{120, 120}, IntPoint{20, 222}, IntPoint{124, 124}})
        EXPECT_TRUE(covered(p.x, p.y)) << p.x << "," << p.y;
}

TEST(LineParts, ShadowOffsetsRefusedWithoutChange)
{
    CLbLineParts line;
    // Valid values go in first, so that a refused call has something to leave untouched.
    ASSERT_TRUE(line.SetShadow(1, 10, -20, 4, 1));
    // Every pair has at least one offset beyond 50 in size. The limit itself is allowed, as the
    // call with 50 and -50 shows further down.
    for (auto [x, y] : {std::pair{0, -51}, {51, 0}, {-60, 60}}) {
        // Kind 0 and vignette 9 differ from the stored 1 and 4, so a call that wrote some fields
        // before refusing would be noticed.
        EXPECT_FALSE(line.SetShadow(0, x, y, 9, 0));
        EXPECT_EQ(line.Look().shadowKind, 1);
        EXPECT_EQ(line.Look().shadowX, 10);
        EXPECT_EQ(line.Look().shadowY, -20);
        EXPECT_EQ(line.Look().shadowVignette, 4);
    }
    EXPECT_TRUE(line.SetShadow(1, 50, -50, -1, 0));
    EXPECT_EQ(line.Look().shadowVignette, 4); // -1 keeps it
}

TEST(LineArchive, StoredLayoutAndRoundTrip)
{
    auto line = Line({1, 2}, {30, 4});
    line->Look().pen = {3, 2.5, RGB(1, 2, 3)};
    line->Look().arrow.nEnds = 2;
    line->SetShadow(1, 7, -8, 3, 1);
    line->Look().rings.wOn = 1;
    line->Look().rings.rings[0] = {5, 0, RGB(9, 9, 9)};
    const QByteArray bytes = StorePart(*line);

    // The expected bytes are put together by hand to pin the order: points, pen, arrow, shadow
    // kind and offsets, shadow fill, rings. The last two shadow values, 3 and 1, come after the
    // rings, apart from the rest of the shadow.
    Bytes expected = RectObject("CLbLineParts", {{1, 2}, {30, 4}});
    QByteArray records = StoreBytes([&](Archive &ar) {
        StorePenParam(ar, line->Look().pen);
        StoreArrowParam(ar, line->Look().arrow);
        ar << int32_t(1) << int32_t(7) << int32_t(-8);
        StoreFillParam(ar, line->Look().shadowFill);
        StoreOutlineParam(ar, line->Look().rings);
        ar << int32_t(3) << int32_t(1);
    });
    EXPECT_EQ(bytes, expected.data + records);

    auto back = LoadPart<CLbLineParts>(bytes);
    ASSERT_TRUE(back);
    // Storing the loaded line again compares all the stored fields at once.
    EXPECT_EQ(StorePart(*back), bytes);
}

TEST(LineArchive, OldDocumentsLoadWithoutShadowAndRings)
{
    // The older form ends after the arrow, so at version 0xB00 the loader must stop there and fill
    // in the rest from defaults.
    Bytes old = RectObject("CLbLineParts", {{0, 0}, {10, 0}});
    old.data += StoreBytes([](Archive &ar) {
        StorePenParam(ar, PENPARAM{});
        StoreArrowParam(ar, ARROWPARAM{});
    });
    auto line = LoadPart<CLbLineParts>(old.data, 0xB00);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Look().shadowKind, 0);
    EXPECT_EQ(line->Look().rings.wOn, 0);
    EXPECT_EQ(line->Look().rings.wRingCount, 0);
    // Ring slots hold a default colour even while the count is 0.
    EXPECT_EQ(line->Look().rings.rings[9].crColor, RGB(0x80, 0, 0));
    EXPECT_EQ(line->Look().shadowFill.crFace, RGB(0, 0, 0));
    // The same bytes in a newer document miss the shadow block.
    EXPECT_THROW(LoadPart<CLbLineParts>(old.data, 0xB01), ArchiveException);
}

TEST(LineArchive, BadValuesAreRefused)
{
    // Values are written straight into Look(), past the checks in SetShadow. Storing lets them
    // through, so the refusal has to come from loading.
    auto stored = [](auto change) {
        auto line = Line({0, 0}, {10, 0});
        change(*line);
        return StorePart(*line);
    };
    const QByteArray bad[] = {
        stored([](CLbLineParts &l) { l.Look().pen.nLineType = 8; }),
        stored([](CLbLineParts &l) { l.Look().pen.dWidth = -1; }),
        stored([](CLbLineParts &l) { l.Look().arrow.nLengthMode = 4; }),
        stored([](CLbLineParts &l) { l.Look().shadowX = 51; }),
        stored([](CLbLineParts &l) { l.Look().shadowKind = 7; }),
        stored([](CLbLineParts &l) { l.Look().rings.wRingCount = 11; }),
        stored([](CLbLineParts &l) { l.Look().shadowFill.grad.nColorCount = 9; }),
    };
    for (const QByteArray &b : bad)
        EXPECT_THROW(LoadPart<CLbLineParts>(b), ArchiveException);
    // The last stored value is four bytes long, so cutting off three leaves it incomplete. The
    // unchanged line shows that the length alone is at fault.
    const QByteArray good = stored([](CLbLineParts &) {});
    EXPECT_THROW(LoadPart<CLbLineParts>(good.left(good.size() - 3)), ArchiveException);
}

TEST(LineDrawing, ArrowHeadAtTheEnd)
{
    RecordingDc dc;
    auto line = Line({10, 10}, {110, 10});
    line->Look().pen.dWidth = 0;
    line->Look().arrow = {1, 2, 1, 30, 3, 20.0}; // filled head, 20 long, at the end
    line->Draw(&dc, nullptr);
    // The loop keeps the last polygon recorded, and stays null if no head was drawn.
    const DcOp *head = nullptr;
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::Polygon)
            head = &op;
    ASSERT_NE(head, nullptr);
    int minX = 1 << 30, maxX = -(1 << 30);
    for (IntPoint p : head->points)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    // About 20 long, on the line's axis, at its end only.
    EXPECT_NEAR(minX, 90, 2);
    EXPECT_GE(maxX, 110);
    EXPECT_LE(maxX, 115);
    ASSERT_EQ(head->points.size(), 3u);
    // Points 0 and 2 are the back corners, mirrored about the axis at y = 10, so their y values
    // add up to 20. Point 1 is the tip, on the axis.
    EXPECT_NEAR(head->points[0].y + head->points[2].y, 20, 1);
    EXPECT_EQ(head->points[1].y, 10);
}

TEST(LineDrawing, RingsReplaceTheLine)
{
    RecordingDc dc;
    auto line = Line({10, 10}, {110, 10});
    // A width of 30 would stand out in the list of strokes if the line still drew itself.
    line->Look().pen.dWidth = 30;
    line->Look().rings.wOn = 1;
    line->Look().rings.wRingCount = 2;
    line->Look().rings.rings[0] = {3, 0, RGB(255, 0, 0)};
    line->Look().rings.rings[1] = {2, 0, RGB(0, 0, 255)};
    line->Draw(&dc, nullptr);
    // Ring 1 goes down first at width 8 and ring 0 covers its middle at width 4. That leaves (8 -
    // 4) / 2 = 2 of ring 1 showing on each side, which is its own width.
    EXPECT_EQ(StrokeWidths(dc), (std::vector<double>{8, 4})); // outer ring first; no stroke of its own
    EXPECT_EQ(dc.ops.back().pen.color, RGB(255, 0, 0));
}

TEST(LineDrawing, ShadowMovedByAShareOfTheBox)
{
    RecordingDc dc;
    auto line = Line({0, 0}, {100, 40});
    // Each offset is a share of its own side of the box: 10 percent of 100 is 10, 50 percent of 40
    // is 20. The shadow is drawn first so that the line lies on top of it.
    ASSERT_TRUE(line->SetShadow(1, 10, 50, 0, 0));
    line->Look().shadowFill.crFace = RGB(0, 200, 0);
    line->Draw(&dc, nullptr);
    ASSERT_EQ(dc.ops.size(), 2u);
    EXPECT_EQ(dc.ops[0].pen.color, RGB(0, 200, 0));
    EXPECT_EQ(dc.ops[0].points, (std::vector<IntPoint>{{10, 20}, {110, 60}}));
    EXPECT_EQ(dc.ops[1].points, (std::vector<IntPoint>{{0, 0}, {100, 40}}));
}

TEST(LineDrawing, ThickShortLineIsWhollyInItsRendering)
{
    ServicesScope services;
    RasterDc dc(200, 200);
    dc.FillRect({0, 0, 200, 200}, Brush::Solid(RGB(255, 255, 255)));
    auto line = Line({95, 100}, {105, 100});
    line->Look().pen.dWidth = 40;
    // With a block effect the line leaves a cached image behind. The box of the two points is 10
    // wide and has no height, so an image of that size would cut off nearly all of the pen.
    line->SetBlockEffect({10, 0});
    line->Draw(&dc, nullptr);
    dc.End();
    // The pen reaches 20 above and below the line, 20 beyond each end.
    EXPECT_NE(dc.Image().pixel(100, 82), qRgb(255, 255, 255));
    EXPECT_NE(dc.Image().pixel(78, 100), qRgb(255, 255, 255));
    EXPECT_NE(line->GetCachedImage(), nullptr);
}
