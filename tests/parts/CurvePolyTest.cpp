// Bezier curves and polylines: automatic control points, editing, the
// shared transforms, margins, the archive forms and the drawing passes.
#include "VectorTestSupport.h"
#include "parts/LbBezierParts.h"
#include "parts/LbPolyParts.h"

#include <cmath>

namespace {

// Returns a copy, so a snapshot taken before an edit can be compared with the part afterwards.
std::vector<CPointD> Points(CLbParts &p)
{
    return {p.PointArray(), p.PointArray() + p.GetPointCount()};
}

std::unique_ptr<CLbBezierParts> Curve(std::initializer_list<CPointD> anchors, bool closed = false)
{
    // The closed flag is set before the first anchor, so every AddPoint already works on a shape
    // of the wanted kind.
    auto c = std::make_unique<CLbBezierParts>();
    c->SetClosed(closed);
    for (const CPointD &a : anchors)
        c->AddPoint(a);
    return c;
}

std::unique_ptr<CLbPolyParts> Poly(std::initializer_list<CPointD> pts, bool closed = false)
{
    auto p = std::make_unique<CLbPolyParts>();
    p->SetClosed(closed);
    for (const CPointD &a : pts)
        p->AddPoint(a);
    return p;
}

// Compares with a tolerance, because the automatic control points come out of square roots and
// divisions.
void ExpectNear(CPointD a, CPointD b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

} // namespace

TEST(BezierParts, OneStraightSegment)
{
    auto c = Curve({{0, 0}, {100, 0}});
    EXPECT_EQ(c->GetSegmentCount(), 1);
    // Anchors sit at every third index, here 0 and 3, with two controls between them. Three more
    // points follow for the closing segment, which is stored even while the curve is open; with
    // just two anchors all three lie on the first one.
    EXPECT_EQ(Points(*c), (std::vector<CPointD>{{0, 0}, {0, 0}, {100, 0}, {100, 0}, {0, 0}, {0, 0}, {0, 0}}));
    c->AddPoint({100, 0}); // the last anchor again adds nothing
    EXPECT_EQ(c->GetPointCount(), 7u);
}

TEST(BezierParts, SmoothInnerAnchorAndThirdLongEnds)
{
    auto c = Curve({{0, 0}, {100, 0}, {100, 100}});
    ASSERT_EQ(c->GetPointCount(), 10u);
    const CPointD *p = c->PointArray();
    // The unit direction (1, 1) / sqrt 2 times 50 gives h = 35.36, so the controls around the
    // middle anchor are about (64.64, -35.36) and (135.36, 35.36).
    const double h = 50 / std::sqrt(2.0);
    ExpectNear(p[2], {100 - h, -h}); // incoming: along (100, 100) - (0, 0), half of 100
    ExpectNear(p[4], {100 + h, h});  // outgoing: half of 100
    // The end controls point at their neighbour's control, a third of the
    // chord long.
    EXPECT_NEAR(std::hypot(p[1].x, p[1].y), 100.0 / 3, 1e-9);
    EXPECT_NEAR(std::hypot(p[5].x - 100, p[5].y - 100), 100.0 / 3, 1e-9);
    // The open curve closes with a straight segment.
    EXPECT_EQ(p[7], p[6]);
    EXPECT_EQ(p[8], p[0]);
    EXPECT_EQ(p[9], p[0]);

    c->ToggleClosed();
    // The pointer is fetched again, since the toggle recomputes the points and nothing promises
    // that the array stays where it was.
    p = c->PointArray();
    EXPECT_NE(p[7], p[6]); // smooth closing segment
    // Anchor 0's tangent runs from anchor 2 to anchor 1, straight up.
    ExpectNear(p[1], {0, -50});
    // The incoming control lies on the other side of the anchor, at half the chord from anchor 2:
    // 141.42 / 2 = 70.71.
    ExpectNear(p[8], {0, 50 * std::sqrt(2.0)});
}

TEST(BezierParts, EditingAnchors)
{
    auto c = Curve({{0, 0}, {100, 0}, {100, 100}});
    // The last two arguments are an offset, not a position; the anchor only lands on (10, 5)
    // because it started at the origin.
    c->MoveHandle(nullptr, 0, 10, 5);
    EXPECT_EQ(c->PointArray()[0], CPointD(10, 5));
    EXPECT_EQ(c->PointArray()[9], CPointD(10, 5)); // its copy moved too

    // Removing an anchor takes its three points along, 10 to 7, and the closing copy of anchor 0
    // moves down from index 9 to 6.
    c->RemoveLastPoint(0);
    EXPECT_EQ(c->GetSegmentCount(), 1);
    EXPECT_EQ(c->GetPointCount(), 7u);
    EXPECT_EQ(c->PointArray()[6], CPointD(10, 5));
    c->RemoveLastPoint(0);
    // A lone anchor has neither controls nor a closing copy, so the count falls from 7 straight to
    // 1.
    EXPECT_EQ(c->GetPointCount(), 1u);
    c->RemoveLastPoint(0);
    EXPECT_EQ(c->GetPointCount(), 0u);

    FakeHost host;
    host.fine = true;
    auto d = Curve({{0, 0}, {50, 0}, {50, 50}});
    // In fine selection the handles are the anchors themselves, so handle 2 is the third anchor
    // and the control points get none.
    EXPECT_EQ(d->GetHandleCount(&host), 3);
    CPointD out;
    EXPECT_EQ(d->GetHandlePoint(out, &host, 2), CPointD(50, 50));
    host.fine = false;
    // Without fine selection the count no longer follows the anchors.
    EXPECT_EQ(d->GetHandleCount(&host), 8);
}

TEST(PointShapes, ScaleDoesNotMirrorAndFlipTurnsTheGradient)
{
    struct Case {
        int horizontal;
        // Expected gradient angle from a start of 30 degrees: a horizontal flip gives 180 - 30 =
        // 150, the other 360 - 30 = 330.
        double angle;
    } cases[] = {{1, 150}, {0, 330}};
    for (const Case &k : cases) {
        auto c = Curve({{0, 0}, {100, 0}, {100, 50}});
        auto p = Poly({{0, 0}, {100, 0}, {100, 50}});
        // Both shapes go through the same base-class calls, so one loop body holds them to the
        // same rules.
        for (CLbParts *part : {static_cast<CLbParts *>(c.get()), static_cast<CLbParts *>(p.get())}) {
            auto &look = const_cast<VectorLook &>(dynamic_cast<VectorPart &>(*part).Look());
            look.fill.grad.dAngle = 30;
            const std::vector<CPointD> before = Points(*part);
            // The box spans all stored points, for the curve its controls too.
            const CRectD box = BoxOf(int(before.size()), before.data());
            part->Scale(nullptr, -1, 1, {0, 0});
            // The box lands on its mirror image; the points keep their places in it.
            const double shift = -box.right - box.left;
            std::vector<CPointD> moved = Points(*part);
            for (size_t i = 0; i < moved.size(); ++i)
                EXPECT_NEAR(moved[i].x, before[i].x + shift, 1e-9);
            // Unlike the scaling by -1 before it, Flip does reverse the order of the points within
            // the box.
            part->Flip(nullptr, k.horizontal);
            EXPECT_DOUBLE_EQ(look.fill.grad.dAngle, k.angle);
        }
        // After scaling, the polyline starts at (-100, 0) in a box from (-100, 0) to (0, 50).
        // Flipping moves that point to the opposite edge, x = 0 or y = 50.
        EXPECT_EQ(p->PointArray()[0], k.horizontal ? CPointD(0, 0) : CPointD(-100, 50));
    }
}

TEST(PointShapes, OutlineMargins)
{
    struct Case {
        bool closed;
        double pen;
        int ends;
        int shadowX;
        int rings;
        // How far the outline must reach past the points' box, which is 100 x 100, so percentages
        // read directly as units.
        double margin;
    } cases[] = {
        {false, 0, 0, 0, 0, 16},   // 16 percent of 100
        {false, 50, 1, 0, 0, 130}, // 30 + 2 x 50 for the heads of an open shape
        {true, 50, 1, 0, 0, 30},   // no heads when closed
        {false, 0, 0, 40, 0, 60},  // 1.5 x 40 percent
        {true, 0, 0, 0, 2, 21},    // 16 + 3 + 2 percent
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.margin);
        // Curves share the computation; their box holds the control points.
        auto p = Poly({{0, 0}, {100, 0}, {100, 100}}, k.closed);
        {
            CLbParts *part = p.get();
            VectorLook &look = p->Look();
            look.pen.dWidth = k.pen;
            look.arrow.nEnds = k.ends;
            look.rings.wRingCount = uint16_t(k.rings);
            // Both widths are set in every case; only the ring count decides whether they add to
            // the margin.
            look.rings.rings[0].wWidth = 3;
            look.rings.rings[1].wWidth = 2;
            part->SetShadow(k.shadowX ? 1 : 0, k.shadowX, 0, 0, 0);
            CPointD out[4];
            part->GetOutlinePolygon(out, 0);
            const CRectD box = BoxOf(4, out);
            EXPECT_NEAR(box.left, -k.margin, 1e-9);
            EXPECT_NEAR(box.bottom, 100 + k.margin, 1e-9);
        }
    }
}

TEST(PolyParts, FlagsAndPoints)
{
    auto p = Poly({{0, 0}, {10, 0}});
    EXPECT_TRUE(p->IsOpenPolyline());
    const std::vector<CPointD> before = Points(*p);
    p->ToggleClosed();
    EXPECT_TRUE(p->IsClosed());
    // A polyline stores no closing segment, so toggling changes the flag and leaves the points
    // alone, unlike a curve.
    EXPECT_EQ(Points(*p), before);
    p->ToggleClosed();
    p->SetFreehand(true);
    // The shape is open again at this point, so it is the freehand flag alone that makes the
    // answer false.
    EXPECT_FALSE(p->IsOpenPolyline());

    const IntPoint pts[] = {{0, 0}, {5, 0}, {5, 5}, {10, 10}, {20, 10}};
    const int counts[] = {3, 2};
    // With a table of counts the second argument is the number of polygons, and the points are
    // their sum, 3 + 2 = 5. Without a table it is the number of points itself.
    p->SetPoints(pts, 2, counts);
    EXPECT_EQ(p->GetPointCount(), 5u);
    EXPECT_EQ(p->GetPolygonCount(), 2u);
    p->SetPoints(pts, 4, nullptr);
    EXPECT_EQ(p->GetPointCount(), 4u);
}

TEST(PointShapeArchive, RoundTripsAndOldVersions)
{
    auto c = Curve({{0, 0}, {100, 0}, {100, 100}}, true);
    c->SetLibraryShape(1);
    c->SetShadow(1, 5, 5, 3, 0);
    auto p = Poly({{0, 0}, {30, 0}, {30, 30}}, true);
    p->SetFreehand(true);
    p->SetLibraryShape(1);
    const IntPoint pts[] = {{0, 0}, {5, 0}, {5, 5}};
    const int counts[] = {3};
    // Sets a polygon count of 1 on purpose, so that finding 0 after loading shows that it was
    // dropped.
    p->SetPoints(pts, 1, counts);
    for (CLbParts *part : {static_cast<CLbParts *>(c.get()), static_cast<CLbParts *>(p.get())}) {
        const QByteArray bytes = StorePart(*part);
        std::unique_ptr<CLbParts> back(LoadPart<CLbParts>(bytes));
        ASSERT_TRUE(back);
        // Storing the loaded part again and comparing bytes covers every stored field without
        // naming each one.
        EXPECT_EQ(StorePart(*back), bytes);
        EXPECT_EQ(Points(*back), Points(*part));
    }
    auto polyBack = LoadPart<CLbPolyParts>(StorePart(*p));
    EXPECT_TRUE(polyBack->IsFreehand());
    EXPECT_EQ(polyBack->GetPolygonCount(), 0u); // point counts are not stored

    // The curve's fields after the base part, in the form of old versions.
    auto fields = [](uint32_t version, int segments) {
        return StoreBytes([&](Archive &ar) {
            StorePenParam(ar, PENPARAM{});
            StoreArrowParam(ar, ARROWPARAM{});
            StoreFillParam(ar, FILLPARAM{});
            ar << int32_t(1) << int32_t(segments);
            // Later fields exist only past their version limits. The writer must follow the same
            // limits as the reader, or everything after a missing field would be read from the
            // wrong place.
            if (version > kLastNoLibraryFlagFileVersion)
                ar << int32_t(1);
            if (version > kLastNoShadowFileVersion)
                VectorLook{}.StoreShadowBlock(ar);
        });
    };
    // One segment needs seven points: two anchors, their two controls and three for the closing
    // segment.
    std::vector<CPointD> seven(7, CPointD(1, 1));
    for (uint32_t version : {0x900u, 0xB00u}) {
        Bytes b;
        b.newClass("CLbBezierParts", uint16_t(CLbParts::kSchema & 0xFFFF)).basePart(seven);
        b.data += fields(version, 1);
        // The version given here must match the one the fields were written for.
        auto old = LoadPart<CLbBezierParts>(b.data, version);
        ASSERT_TRUE(old) << version;
        // The stored flag is 1, but 0x900 predates it and must fall back to 0.
        EXPECT_EQ(old->GetLibraryShape(), version > 0x900 ? 1 : 0);
        EXPECT_EQ(old->Look().shadowKind, 0);
        EXPECT_EQ(old->Look().rings.rings[3].crColor, RGB(0x80, 0, 0));
    }
    // Points that do not belong to the stored segments are refused.
    for (auto [count, segments] : {std::pair{7, 2}, {6, 1}, {2, 0}, {7, -1}}) {
        Bytes b;
        b.newClass("CLbBezierParts", uint16_t(CLbParts::kSchema & 0xFFFF))
            .basePart(std::vector<CPointD>(size_t(count), CPointD(1, 1)));
        // Two segments would need 10 points and one needs 7, so 7 and 6 do not fit; two points
        // without a segment and a negative segment count fit no curve at all.
        b.data += fields(0xF00, segments);
        EXPECT_THROW(LoadPart<CLbBezierParts>(b.data), ArchiveException) << count << " " << segments;
    }
}

TEST(PointShapeDrawing, ClosedWithTooFewPointsDrawsOpen)
{
    RecordingDc dc;
    auto c = Curve({{0, 0}, {100, 0}}, true);
    // A fill is requested so that its absence in the recording means something.
    c->Look().fill.nFillMode = 1;
    c->Draw(&dc, nullptr);
    for (const DcOp &op : dc.ops)
        EXPECT_FALSE(op.fill);
    // Guards the loop above, which would also pass if nothing had been drawn.
    EXPECT_FALSE(dc.ops.empty());

    RecordingDc dc2;
    auto p = Poly({{0, 0}, {100, 0}}, true);
    p->Look().fill.nFillMode = 1;
    p->SetShadow(1, 10, 10, 0, 0);
    // Shadow and rings are switched on as well, so those passes too must fall back to an open
    // polyline.
    p->Look().rings.wOn = 1;
    p->Draw(&dc2, nullptr);
    for (const DcOp &op : dc2.ops) {
        EXPECT_FALSE(op.fill);
        EXPECT_EQ(op.kind, DcOp::Polyline);
    }
}

TEST(PointShapeDrawing, RingsShadowAndBodyWidths)
{
    auto setRings = [](VectorLook &look, int join) {
        look.rings.wOn = 1;
        look.rings.wRingCount = 2;
        look.rings.wJoin = uint16_t(join);
        look.rings.rings[0] = {3, 0, RGB(255, 0, 0)};
        look.rings.rings[1] = {2, 0, RGB(0, 0, 255)};
    };
    {
        // Curve: shadow as wide as the pen grown by 3 + 2 x 2, rings 8 and 4,
        // body 3.
        RecordingDc dc;
        auto c = Curve({{0, 0}, {100, 0}, {100, 100}}, true);
        c->Look().pen.dWidth = 2;
        setRings(c->Look(), 0);
        c->SetShadow(1, 10, 10, 0, 0);
        c->Draw(&dc, nullptr);
        // Wider strokes come first, so each narrower one laid over them leaves a border visible:
        // shadow 2 + 3 + 4 = 9, then the rings, then the body.
        EXPECT_EQ(StrokeWidths(dc), (std::vector<double>{9, 8, 4, 3}));
    }
    {
        // Polygon with mitred rings: the limit is 6 while drawing and put back.
        RecordingDc dc;
        // A starting value other than 6 makes a missing restore show up.
        dc.SetMiterLimit(10.0);
        auto p = Poly({{0, 0}, {100, 0}, {100, 100}}, true);
        setRings(p->Look(), 1);
        p->Draw(&dc, nullptr);
        EXPECT_EQ(StrokeWidths(dc), (std::vector<double>{8, 4, 3}));
        EXPECT_EQ(dc.GetMiterLimit(), 10.0);
    }
}

TEST(PointShapeDrawing, ShadowFilledOnlyUnderAFilledShape)
{
    for (int mode : {0, 1}) {
        RecordingDc dc;
        auto p = Poly({{0, 0}, {100, 0}, {100, 100}}, true);
        p->Look().fill.nFillMode = mode;
        p->Look().shadowFill.nFillMode = 2; // its own mode does not count
        p->SetShadow(1, 10, 10, 0, 0);
        p->Draw(&dc, nullptr);
        const DcOp *shadow = nullptr;
        // The shadow is offset by (10, 10) and the shape starts at the origin, so a filled
        // operation starting at (10, 10) is the shadow and not the body.
        for (const DcOp &op : dc.ops)
            if (!op.points.empty() && op.points.front() == IntPoint{10, 10} && op.fill)
                shadow = &op;
        EXPECT_EQ(shadow != nullptr, mode != 0);
        if (shadow) {
            // The shadow's fill is solid even though its own mode was set to 2.
            EXPECT_EQ(shadow->brush.style, BS_SOLID);
        }
    }
}
