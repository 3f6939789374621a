#include "foundation/FDC.h"
#include "foundation/HyouFDC.h"
#include "foundation/LbFDC.h"
#include "platform/DcDevice.h"
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
using Seg = std::pair<IntPoint, IntPoint>;

// The two-point strokes a context drew, in order.
std::vector<Seg> Segments(const RecordingDc &dc)
{
    std::vector<Seg> out;
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::Polyline && op.points.size() == 2)
            out.push_back({op.points[0], op.points[1]});
    return out;
}

const DcOp *FirstOf(const RecordingDc &dc, DcOp::Kind kind)
{
    for (const DcOp &op : dc.ops)
        if (op.kind == kind)
            return &op;
    return nullptr;
}

} // namespace

TEST(FDCStroke, NothingWithoutStyleOrColourAndNoHeadsOnOnePoint)
{
    RecordingDc dc;
    CFDC fdc(&dc);
    const CPointD pts[2] = {{0, 0}, {10, 0}};
    fdc.m_nLineStyle = 0;
    EXPECT_FALSE(fdc.StrokePoints(pts, 2, false));
    fdc.m_nLineStyle = 1;
    fdc.m_crLine = kNoColor;
    EXPECT_FALSE(fdc.StrokePoints(pts, 2, false));
    fdc.m_crLine = 0;
    fdc.m_nArrowEnds = 3;
    fdc.DrawPolyline(1, pts);
    EXPECT_TRUE(dc.ops.empty());
    EXPECT_THROW(CFDC(nullptr), DcResourceError);
}

TEST(FDCStroke, WideDashesCarryOverCornersAndDotsAreZeroRuns)
{
    {
        // Dash runs of 2w = 20 and gaps of 2w = 20: the first dash ends 3
        // units past the corner at x = 17.
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nLineStyle = 3;
        fdc.m_dLineWidth = 10;
        const CPointD pts[3] = {{0, 0}, {17, 0}, {17, 100}};
        EXPECT_TRUE(fdc.StrokePoints(pts, 3, false));
        auto segs = Segments(dc);
        ASSERT_GE(segs.size(), 3u);
        EXPECT_EQ(segs[0], Seg({0, 0}, {17, 0}));
        EXPECT_EQ(segs[1], Seg({17, 0}, {17, 3}));
        EXPECT_EQ(segs[2], Seg({17, 23}, {17, 43}));
        EXPECT_TRUE(dc.ops[0].pen.IsGeometric());
        EXPECT_DOUBLE_EQ(dc.ops[0].penWidth, 10.0);
    }
    {
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nLineStyle = 2;
        fdc.m_dLineWidth = 20;
        const CPointD pts[2] = {{0, 0}, {100, 0}};
        fdc.StrokePoints(pts, 2, false);
        EXPECT_EQ(Segments(dc), (std::vector<Seg>{{{0, 0}, {0, 0}}, {{40, 0}, {40, 0}}, {{80, 0}, {80, 0}}}));
    }
    {
        // A slanted segment measures along its length.
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nLineStyle = 3;
        fdc.m_dLineWidth = 10;
        const CPointD pts[2] = {{0, 0}, {30, 40}};
        fdc.StrokePoints(pts, 2, false);
        auto segs = Segments(dc);
        ASSERT_EQ(segs.size(), 2u);
        EXPECT_EQ(segs[0], Seg({0, 0}, {12, 16}));
        EXPECT_EQ(segs[1], Seg({24, 32}, {30, 40}));
        EXPECT_DOUBLE_EQ(fdc.m_dDashRest, 10.0);
    }
}

TEST(FDCStroke, ClosedOutlinesAndHugeSegmentsEnd)
{
    RecordingDc dc;
    CFDC fdc(&dc);
    fdc.m_nLineStyle = 2;
    fdc.m_dLineWidth = 20;
    const CPointD closedSquare[5] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
    fdc.StrokePoints(closedSquare, 5, true);
    const auto once = Segments(dc).size();
    dc.ops.clear();
    fdc.StrokePoints(closedSquare, 4, true); // the same outline, closed by the stroke
    EXPECT_EQ(Segments(dc).size(), once);

    // A width just above one unit on a segment of a billion units would take
    // a billion dash runs: drawn solid instead.
    dc.ops.clear();
    fdc.m_dLineWidth = 1.01;
    fdc.DrawDashedSegment(0, 0, 1e9, 0);
    EXPECT_EQ(Segments(dc).size(), 1u);
    dc.ops.clear();
    fdc.DrawDashedSegment(0, 0, NAN, 5);
    EXPECT_TRUE(dc.ops.empty());
}

TEST(FDCStroke, WideDottedLinesShowRoundDotsOnRasterAndDevice)
{
    // Dots are runs of no length: the wide round-capped pen must still mark
    // them, on a read-back raster and on a painter device (screen, PDF).
    for (int width : {3, 8, 20}) {
        auto draw = [&](Dc &dc) {
            CFDC fdc(&dc);
            fdc.m_nLineStyle = 2;
            fdc.m_dLineWidth = width;
            const CPointD pts[2] = {{20, 40}, {200, 40}};
            fdc.StrokePoints(pts, 2, false);
        };
        RasterDc raster(240, 80);
        draw(raster);
        raster.End();
        QImage shown(240, 80, QImage::Format_RGB32);
        shown.fill(Qt::white);
        {
            DeviceDc device(&shown);
            draw(device);
        }
        for (const QImage *img : {&raster.Image(), &shown}) {
            // The first dot sits on the start point, the next one 2w further,
            // and the middle of the gap between them stays white.
            EXPECT_EQ(qGray(img->pixel(20, 40)), 0) << width;
            EXPECT_EQ(qGray(img->pixel(20 + 2 * width, 40)), 0) << width;
            EXPECT_EQ(qGray(img->pixel(20 + width, 40)), 255) << width;
            if (width >= 8) { // round, not a square
                EXPECT_EQ(qGray(img->pixel(20 + width / 2 - 1, 40 - width / 2 + 1)), 255) << width;
            }
        }
    }
}

TEST(FDCStroke, OneUnitPensKeepTheirPatternWhenZoomed)
{
    // One layout unit over three device pixels: the wide path, with a pen one
    // unit wide, which keeps its own dash pattern.
    for (auto [style, kind] : {std::pair{2, PS_DOT}, {3, PS_DASH}, {4, PS_DASHDOT}, {5, PS_DASHDOTDOT}}) {
        RecordingDc dc(1000, 1000, 96);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        dc.SetViewportExt(3, 3);
        CFDC fdc(&dc);
        fdc.m_nLineStyle = style;
        fdc.m_dLineWidth = 1.2;
        const CPointD pts[2] = {{0, 0}, {100, 0}};
        fdc.StrokePoints(pts, 2, false);
        ASSERT_FALSE(dc.ops.empty());
        EXPECT_EQ(dc.ops[0].pen.Kind(), kind) << style;
    }
}

TEST(FDCStroke, DashSteppingEndsFarFromTheOrigin)
{
    // At 1e17 the doubles are 16 apart, so a run of one unit does not move
    // the position: the stroke must still end.
    for (int style : {2, 3, 5}) {
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nLineStyle = style;
        fdc.m_dLineWidth = 1;
        fdc.StrokePoints(nullptr, 0, false); // sets the style's dash row
        fdc.DrawDashedSegment(1e17, 5, 1e17 + 4096, 5);
        fdc.DrawDashedSegment(5, -1e17, 5, -1e17 - 4096);
        EXPECT_FALSE(dc.ops.empty());
    }
}

TEST(FDCStroke, ThinLinesUseCosmeticPensOfTheirStyle)
{
    RecordingDc dc;
    CFDC fdc(&dc);
    fdc.m_nLineStyle = 4;
    fdc.m_dLineWidth = 1;
    fdc.m_crLine = RGB(1, 2, 3);
    const CPointD pts[3] = {{0.5, 0}, {10, 0}, {10, 10}};
    fdc.StrokePoints(pts, 3, true);
    ASSERT_EQ(dc.ops.size(), 1u);
    EXPECT_EQ(dc.ops[0].kind, DcOp::Polygon);
    EXPECT_EQ(dc.ops[0].points[0], (IntPoint{1, 0})); // half away from zero
    EXPECT_EQ(dc.ops[0].pen.Kind(), PS_DASHDOT);
    EXPECT_FALSE(dc.ops[0].pen.IsGeometric());
    EXPECT_FALSE(dc.ops[0].fill);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE); // put back
}

TEST(FDCStroke, CutAndFoldLinesOnPrinterAndScreen)
{
    const CPointD pts[2] = {{0, 0}, {100, 0}};
    for (int style : {6, 7}) {
        RecordingDc printer(2000, 2000, 600, true);
        CFDC p(&printer);
        p.m_nLineStyle = style;
        p.m_crLine = RGB(0, 0, 255);
        p.m_nArrowEnds = 3;
        p.DrawLine(0, 0, 100, 0);
        ASSERT_EQ(printer.ops.size(), 1u); // a hairline, no heads
        EXPECT_EQ(printer.ops[0].pen.color, style == 6 ? RGB(0, 0, 0) : RGB(250, 0, 0));
        EXPECT_EQ(p.m_crLine, style == 6 ? 0x000000u : 0x0000FAu);

        RecordingDc screen;
        CFDC s(&screen);
        s.m_nLineStyle = style;
        s.m_crLine = RGB(0, 0, 255);
        s.StrokePoints(pts, 2, false);
        ASSERT_EQ(screen.ops.size(), 2u);
        EXPECT_DOUBLE_EQ(screen.ops[0].penWidth, 3.0);
        EXPECT_EQ(screen.ops[0].pen.color, RGB(0, 0, 255));
        EXPECT_EQ(screen.ops[1].pen.color, RGB(255, 255, 255));
        EXPECT_EQ(screen.ops[1].pen.Kind(), style == 6 ? PS_SOLID : PS_DASHDOT);
        EXPECT_EQ(s.m_nLineStyle, style == 6 ? 1 : 4);

        // Two device pixels or wider: nothing.
        RecordingDc wide;
        CFDC w(&wide);
        w.m_nLineStyle = style;
        w.m_dLineWidth = 2;
        EXPECT_TRUE(w.StrokePoints(pts, 2, false));
        EXPECT_TRUE(wide.ops.empty());
    }
}

TEST(FDCArrow, HeadShapes)
{
    auto head = [](int shape, double angle, double dx) {
        auto dc = std::make_unique<RecordingDc>();
        CFDC fdc(dc.get());
        fdc.m_nArrowShape = shape;
        fdc.m_dArrowAngle = angle;
        fdc.DrawArrowHead(100, 100, dx, 0);
        return dc;
    };
    {
        auto dc = head(0, 30, 100); // open V: wings at tan 15° · 10
        EXPECT_EQ(Segments(*dc), (std::vector<Seg>{{{110, 97}, {100, 100}}, {{100, 100}, {110, 103}}}));
    }
    {
        auto dc = head(1, 30, 100);
        const DcOp *op = FirstOf(*dc, DcOp::Polygon);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->points, (std::vector<IntPoint>{{111, 97}, {96, 100}, {111, 104}}));
        EXPECT_TRUE(op->pen.IsNull());
        EXPECT_EQ(op->brush.style, BS_SOLID);
    }
    {
        auto dc = head(2, 30, 100);
        const DcOp *op = FirstOf(*dc, DcOp::Polygon);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->points, (std::vector<IntPoint>{{111, 97}, {96, 100}, {111, 104}, {106, 100}}));
    }
    {
        auto dc = head(3, 30, 100);
        const DcOp *op = FirstOf(*dc, DcOp::Ellipse);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->rect, (IntRect{95, 95, 105, 105}));
    }
    // Angles clamp to 1..80; a zero direction points the head to the left.
    auto narrow = head(0, 0, 100), clamped = head(0, 1, 100);
    EXPECT_EQ(Segments(*narrow), Segments(*clamped));
    auto wideOpen = head(0, 100, 100), eighty = head(0, 80, 100);
    EXPECT_EQ(Segments(*wideOpen), Segments(*eighty));
    auto zero = head(0, 30, 0);
    EXPECT_EQ(Segments(*zero)[0].first, (IntPoint{110, 97}));
}

TEST(FDCArrow, LineAndPolylineHeadsFollowTheirSegments)
{
    RecordingDc dc;
    CFDC fdc(&dc);
    fdc.m_nArrowEnds = 3;
    const CPointD pts[3] = {{0, 0}, {100, 0}, {100, 100}};
    fdc.DrawPolyline(3, pts);
    auto segs = Segments(dc);
    ASSERT_EQ(segs.size(), 4u);                      // the polyline is one op of three points
    EXPECT_EQ(segs[0].second, (IntPoint{0, 0}));     // start head tip
    EXPECT_EQ(segs[2].second, (IntPoint{100, 100})); // end head tip
    EXPECT_EQ(segs[2].first, (IntPoint{97, 90}));
    IntPoint x;
    EXPECT_FALSE(IntersectLines(x, 0, 0, 0, 10, 5, 0, 5, 10));
    EXPECT_FALSE(IntersectLines(x, 0, 0, 10, 10, 0, 5, 10, 15));
    ASSERT_TRUE(IntersectLines(x, 0, 0, 10, 10, 0, 10, 10, 0));
    EXPECT_EQ(x, (IntPoint{5, 5}));
}

TEST(FDCCurves, EllipseAndArcPoints)
{
    CPointD e[13];
    ASSERT_TRUE(GetEllipseBezierPoints(0, 0, 320, 160, e, 13));
    EXPECT_EQ(e[1], CPointD(320, 35));
    EXPECT_EQ(e[2], CPointD(250, 0));
    EXPECT_FALSE(GetEllipseBezierPoints(0, 0, 320, 160, e, 12));

    CPointD arc[25];
    // Start and end in the first quarter, the end before the start: almost
    // the whole ellipse, five segments.
    int n = GetArcBezierPoints(25, 0, 0, 320, 160, 320, 20, 320, 60, arc);
    EXPECT_EQ(n, 16);
    // An end straight above the middle ends at the top of the ellipse.
    n = GetArcBezierPoints(25, 0, 0, 320, 160, 320, 80, 160, -50, arc);
    ASSERT_EQ(n, 7);
    EXPECT_NEAR(arc[n - 1].x, 160, 1e-9);
    EXPECT_NEAR(arc[n - 1].y, 0, 1e-9);
    EXPECT_EQ(arc[0], CPointD(320, 80));
    // A start on the ellipse at 45 degrees of its own circle.
    n = GetArcBezierPoints(25, 0, 0, 200, 200, 200, 0, 0, 100, arc);
    ASSERT_EQ(n, 10);
    // Found along y (the ellipse is not wider than high); the curve only
    // approximates the circle, so x is near.
    EXPECT_NEAR(arc[0].y, 100 - 100 / std::sqrt(2.0), 0.001);
    EXPECT_NEAR(arc[0].x, 100 + 100 / std::sqrt(2.0), 1.0);
    EXPECT_EQ(arc[9], CPointD(0, 100));
    EXPECT_EQ(GetArcBezierPoints(24, 0, 0, 1, 1, 0, 0, 0, 0, arc), 0);
}

TEST(FDCCurves, FlatteningToleranceAndLimits)
{
    // A straight segment gives its end point alone.
    const CPointD straight[4] = {{0, 0}, {0, 0}, {100, 0}, {100, 0}};
    CPointD out[64];
    EXPECT_EQ(FlattenBezierTol(straight, out, 1, 6, 64), 2);
    EXPECT_EQ(out[1], CPointD(100, 0));

    // One curved segment: about (mid-point detour) / tolerance steps, the
    // inner points half a unit off the curve.
    const CPointD curve[4] = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
    int n = FlattenBezierTol(curve, out, 1, 6, 64);
    EXPECT_EQ(n, 0); // needs 126 points: not even the first segment fits
    std::vector<CPointD> big(8192);
    n = FlattenBezierTol(curve, big.data(), 1, 6, 8192);
    ASSERT_EQ(n, 126); // M = (150, 225): L = 750, 750 / 6 = 125 steps
    CPointD at = BezierPointAt(0.2, curve);
    EXPECT_NEAR(big[25].x, at.x + 0.5, 1e-9);
    EXPECT_NEAR(big[25].y, at.y + 0.5, 1e-9);
    EXPECT_EQ(big[125], CPointD(300, 0));

    // Many segments: the tolerance doubles until the polyline fits.
    std::vector<CPointD> many(1 + 3 * 3000);
    for (int s = 0; s < 3000; ++s) {
        many[3 * s + 1] = {s * 100.0, 300};
        many[3 * s + 2] = {s * 100.0 + 100, 300};
        many[3 * s + 3] = {s * 100.0 + 100, 0};
    }
    n = FlattenBezier(6, big.data(), int(many.size()), many.data(), 8192);
    EXPECT_GT(n, 6000);
    EXPECT_LE(n, 8192);
    EXPECT_LT(FlattenBezierTol(many.data(), big.data(), 3000, 6, 8192), 0);
    // 10,000 segments never fit (each needs two points at least): none.
    std::vector<CPointD> huge(1 + 3 * 10000, CPointD(0, 0));
    for (size_t i = 1; i < huge.size(); ++i)
        huge[i] = {double(i), double(i % 7)};
    EXPECT_EQ(FlattenBezier(6, big.data(), int(huge.size()), huge.data(), 8192), 0);
    // A tolerance that cannot grow still ends.
    EXPECT_GT(FlattenBezier(0, big.data(), 4, curve, 8192), 0);
    EXPECT_GT(FlattenBezier(NAN, big.data(), 4, curve, 8192), 0);
}

TEST(FDCShapes, PolygonsPiesAndRoundRects)
{
    {
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nFillMode = 1;
        const CPointD pts[4] = {{0, 0}, {10, 0}, {10, 10}, {5, 5}};
        const int counts[2] = {3, 1};
        fdc.DrawPolyPolygon(pts, counts, 2, 0);
        EXPECT_TRUE(dc.ops.empty());
    }
    {
        // A pie turned by 90 degrees turns about its rectangle's middle.
        RecordingDc a, b;
        CFDC fa(&a), fb(&b);
        fa.DrawPie(0, 0, 100, 100, 100, 50, 50, 0, 90, 0, 0);
        fb.DrawPie(0, 0, 100, 100, 100, 50, 50, 0, 90, 999, -999);
        ASSERT_EQ(a.ops.size(), 1u);
        EXPECT_EQ(a.ops[0].points, b.ops[0].points);
        // The quarter from the right to the top, turned: from the top to the left.
        EXPECT_EQ(a.ops[0].points.front(), (IntPoint{50, 0}));
    }
    {
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.DrawRoundRect(0, 0, 100, 50, 20, 20, 0, 50, 25);
        ASSERT_EQ(dc.ops.size(), 1u);
        const auto &p = dc.ops[0].points;
        EXPECT_EQ(p.front(), (IntPoint{10, 0}));
        for (const IntPoint &q : p) {
            EXPECT_GE(q.x, 0);
            EXPECT_LE(q.x, 100);
            EXPECT_GE(q.y, 0);
            EXPECT_LE(q.y, 50);
        }
    }
    {
        // Zero-size shapes draw without dividing by zero.
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nFillMode = 3;
        fdc.DrawEllipse(5, 5, 5, 5, 30, 5, 5);
        fdc.DrawRoundRect(5, 5, 5, 5, 0, 0, 0, 5, 5);
        fdc.DrawArc(5, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0);
        for (const DcOp &op : dc.ops)
            EXPECT_NE(op.kind, DcOp::Blit);
    }
}

TEST(FDCFill, ModesHatchAndClipping)
{
    const CPointD sq[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    {
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nFillMode = 2;
        fdc.m_nHatch = 2;
        fdc.m_crFace = RGB(0, 255, 0);
        fdc.m_crBack = RGB(255, 0, 0);
        fdc.FillPoints(sq, 4, 0, 0, 100, 100, 0, 50, 50);
        ASSERT_EQ(dc.ops.size(), 1u);
        EXPECT_EQ(dc.ops[0].brush.style, BS_HATCHED);
        EXPECT_EQ(dc.ops[0].brush.hatch, HS_BDIAGONAL);
        EXPECT_EQ(dc.ops[0].brush.color, RGB(255, 0, 0));
        EXPECT_EQ(dc.ops[0].bkColor, RGB(0, 255, 0));
        EXPECT_EQ(dc.ops[0].bkMode, OPAQUE);
        EXPECT_TRUE(dc.ops[0].pen.IsNull());
        fdc.m_crFace = kNoColor;
        for (int mode : {1, 2, 3, 4}) {
            fdc.m_nFillMode = mode;
            fdc.FillPoints(sq, 4, 0, 0, 100, 100, 0, 50, 50);
        }
        EXPECT_EQ(dc.ops.size(), 1u);
    }
    {
        // Gradients land inside the shape's outline only.
        RecordingDc dc;
        CFDC fdc(&dc);
        fdc.m_nFillMode = 3;
        fdc.DrawEllipse(0, 0, 100, 100, 0, 50, 50);
        const DcOp *blit = FirstOf(dc, DcOp::Blit);
        ASSERT_TRUE(blit);
        EXPECT_EQ(blit->rop3, SRCCOPY);
        EXPECT_NEAR(blit->image.width(), 200, 2); // twice the 100-odd pixels it covers
        ASSERT_TRUE(blit->clipped);
        EXPECT_TRUE(blit->clip.contains(QPointF(50, 50)));
        EXPECT_FALSE(blit->clip.contains(QPointF(5, 5)));
        Region none;
        EXPECT_EQ(dc.GetClipRgn(none), 0); // the clip is put back

        // The printer form: xor over the clip box, black through the shape, xor.
        dc.ops.clear();
        fdc.m_bXorClip = 1;
        fdc.m_nGradSize = 8;
        fdc.FillPoints(sq, 4, 0, 0, 100, 100, 0, 50, 50);
        std::vector<const DcOp *> blits;
        for (const DcOp &op : dc.ops)
            if (op.kind == DcOp::Blit)
                blits.push_back(&op);
        ASSERT_EQ(blits.size(), 3u);
        EXPECT_EQ(blits[0]->rop3, SRCINVERT);
        EXPECT_EQ(blits[1]->rop3, SRCCOPY);
        EXPECT_EQ(blits[2]->rop3, SRCINVERT);
        EXPECT_EQ(blits[0]->image.width(), 16);
        EXPECT_EQ(blits[1]->image.pixel(3, 3), qRgb(0, 0, 0));
        EXPECT_TRUE(blits[1]->clipped);
    }
    {
        // Hatch 2 on pixels: lines rising to the right in the back colour.
        RasterDc dc(16, 16);
        CFDC fdc(&dc);
        fdc.m_nFillMode = 2;
        fdc.m_nHatch = 2;
        fdc.m_crFace = RGB(255, 255, 0);
        fdc.m_crBack = RGB(0, 0, 255);
        const CPointD box[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
        fdc.FillPoints(box, 4, 0, 0, 16, 16, 0, 8, 8);
        EXPECT_EQ(dc.GetPixel(7, 0), RGB(0, 0, 255));
        EXPECT_EQ(dc.GetPixel(6, 1), RGB(0, 0, 255));
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 0));
    }
}

TEST(FDCFill, PatternPicturesAndZeroWidthShapes)
{
    std::vector<uint8_t> dib(40 + 4 * 4, 0);
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    for (int i = 40; i < 56; ++i)
        dib[i] = 0xFF; // white
    RecordingDc dc;
    CFDC fdc(&dc);
    fdc.m_nFillMode = 4;
    const CPointD sq[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    fdc.FillPoints(sq, 4, 0, 0, 100, 50, 0, 50, 25);
    EXPECT_EQ(FirstOf(dc, DcOp::Blit), nullptr); // no picture
    fdc.m_hPattern = dib;
    fdc.FillPoints(sq, 4, 0, 0, 100, 50, 0, 50, 25);
    const DcOp *blit = FirstOf(dc, DcOp::Blit);
    ASSERT_TRUE(blit);
    EXPECT_EQ(blit->rect, (IntRect{0, 0, 100, 50}));
    EXPECT_EQ(blit->image.size(), QSize(2, 2));
    dc.ops.clear();
    const CPointD line[3] = {{0, 0}, {0, 50}, {0, 100}};
    fdc.FillPoints(line, 3, 0, 0, 0, 100, 0, 0, 50);
    fdc.m_nFillMode = 3;
    fdc.FillPoints(line, 3, 0, 0, 0, 100, 0, 0, 50);
    EXPECT_EQ(FirstOf(dc, DcOp::Blit), nullptr);
    int header[10] = {};
    EXPECT_EQ(GetDibColorCount(reinterpret_cast<const uint8_t *>(header)), 0);
    EXPECT_EQ(GetDibColorCount(dib.data()), 0);
    dib[14] = 4;
    EXPECT_EQ(GetDibColorCount(dib.data()), 16);
}

TEST(FDCGradient, StopsAndLinearAxes)
{
    RecordingDc dc;
    CFDC fdc(&dc);
    fdc.m_nFillMode = 3;
    fdc.m_nGradSize = 100;
    fdc.m_crGradColor[0] = RGB(255, 0, 0);
    fdc.m_crGradColor[1] = RGB(0, 0, 255);
    QImage img = fdc.RenderGradient(0, 0, 100, 100, 0, 0, 100, 100, 0, 50, 50);
    ASSERT_EQ(img.width(), 100);
    EXPECT_EQ(img.pixel(0, 50), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(99, 50), qRgb(3, 0, 252));
    EXPECT_EQ(img.pixel(50, 0), img.pixel(50, 99));
    fdc.m_dGradAngle = 90;
    img = fdc.RenderGradient(0, 0, 100, 100, 0, 0, 100, 100, 0, 50, 50);
    EXPECT_EQ(img.pixel(50, 99), qRgb(253, 0, 2)); // red at the bottom
    EXPECT_EQ(img.pixel(50, 0), qRgb(0, 0, 255));  // blue at the top
    EXPECT_EQ(img.pixel(0, 40), img.pixel(99, 40));

    // Stops at 30 and 70: the first colour below 30 percent, the last from 70.
    fdc.m_dGradAngle = 0;
    fdc.m_nGradPos[0] = 30;
    fdc.m_nGradPos[1] = 70;
    img = fdc.RenderGradient(0, 0, 100, 100, 0, 0, 100, 100, 0, 50, 50);
    EXPECT_EQ(img.pixel(29, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(70, 0), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(50, 0), qRgb(128, 0, 127));
    // Equal positions: a hard edge.
    fdc.m_nGradPos[0] = fdc.m_nGradPos[1] = 50;
    img = fdc.RenderGradient(0, 0, 100, 100, 0, 0, 100, 100, 0, 50, 50);
    EXPECT_EQ(img.pixel(49, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(50, 0), qRgb(0, 0, 255));

    // Sizes clamp to 16..512; zero bounds give nothing.
    fdc.m_nGradSize = 8;
    EXPECT_EQ(fdc.RenderGradient(0, 0, 10, 10, 0, 0, 10, 10, 0, 5, 5).width(), 16);
    fdc.m_nGradSize = 1000;
    EXPECT_EQ(fdc.RenderGradient(0, 0, 10, 10, 0, 0, 10, 10, 0, 5, 5).width(), 512);
    EXPECT_TRUE(fdc.RenderGradient(0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 5).isNull());

    // ValidateParams sorts the stops with their colours.
    fdc.m_nGradStops = 3;
    fdc.m_nGradPos[0] = 80, fdc.m_nGradPos[1] = 150, fdc.m_nGradPos[2] = -5;
    fdc.m_crGradColor[2] = RGB(0, 255, 0);
    fdc.ValidateParams();
    EXPECT_EQ(fdc.m_nGradPos[0], 0);
    EXPECT_EQ(fdc.m_crGradColor[0], RGB(0, 255, 0));
    EXPECT_EQ(fdc.m_nGradPos[2], 100);
}

TEST(FDCGradient, MirroringNoiseAndEveryTypeStaysDefined)
{
    RecordingDc dc;
    CFDC fdc(&dc);
    fdc.m_nGradSize = 64;
    fdc.m_crGradColor[0] = RGB(255, 0, 0);
    fdc.m_crGradColor[1] = RGB(0, 0, 255);
    QImage plain = fdc.RenderGradient(0, 0, 64, 64, 0, 0, 64, 64, 0, 32, 32);
    fdc.m_wGradFlags = 0x200;
    QImage flipped = fdc.RenderGradient(0, 0, 64, 64, 0, 0, 64, 64, 0, 32, 32);
    EXPECT_NEAR(qRed(flipped.pixel(0, 5)), qRed(plain.pixel(63, 5)), 2);
    EXPECT_NEAR(qRed(flipped.pixel(63, 5)), qRed(plain.pixel(0, 5)), 2);
    EXPECT_GT(qRed(flipped.pixel(63, 5)), 240);
    fdc.m_wGradFlags = 0;

    // Noise of size 64: positions 0..33 of 33, the same picture every time.
    fdc.m_nGradType = 4;
    fdc.m_crGradColor[0] = RGB(0, 0, 0);
    fdc.m_crGradColor[1] = RGB(66, 66, 66);
    QImage n1 = fdc.RenderGradient(0, 0, 64, 64, 0, 0, 64, 64, 0, 32, 32);
    EXPECT_EQ(n1, fdc.RenderGradient(0, 0, 64, 64, 0, 0, 64, 64, 0, 32, 32));
    int maxRed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            maxRed = std::max(maxRed, qRed(n1.pixel(x, y)));
    EXPECT_EQ(maxRed, 66);
    // Parameters that make the noise range zero, and every type with odd
    // values, give a picture and no trap.
    fdc.m_wGradParam2 = 65535;
    EXPECT_FALSE(fdc.RenderGradient(0, 0, 64, 64, 0, 0, 64, 64, 0, 32, 32).isNull());
    for (int type = 0; type <= 14; ++type) {
        fdc.m_nGradType = type;
        fdc.m_wGradParam1 = type * 7;
        fdc.m_wGradParam2 = type * 13;
        fdc.m_wGradFlags = type % 2 ? 0x301 : 0;
        fdc.m_ptGradOffset = {NAN, 250};
        fdc.m_dGradAngle = type * 33.0;
        EXPECT_FALSE(fdc.RenderGradient(0, 0, 64, 30, 0, 0, 64, 30, type * 17.0, 32, 15).isNull()) << type;
    }
    EXPECT_EQ(fdc.GetGradientColorAt(0, 5), fdc.m_crGradColor[0]);
    EXPECT_DOUBLE_EQ(TriangleWave(kPi / 2), 1.0);
    EXPECT_DOUBLE_EQ(TriangleWave(3 * kPi / 2), -1.0);
    EXPECT_NEAR(SawtoothWave(-kPi / 2 + 0.001), -1.0, 0.01);
}

// A gradient fill of a part 40 mm square, drawn at several zooms: the
// picture has twice the pixels a side the fill covers, up to the gradient's
// own size, so a printer gets the full picture and a small view little.
TEST(FDCGradient, PictureHasNoMorePixelsThanTheFillCanShow)
{
    const CPointD square[4] = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
    auto pictureSide = [&](int covered, int gradSize) {
        RecordingDc dc(2000, 2000, 600, true);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(400, 400);
        dc.SetViewportExt(covered, covered);
        CFDC fdc(&dc);
        fdc.m_nFillMode = 3;
        fdc.m_nGradSize = gradSize;
        fdc.FillPoints(square, 4, 0, 0, 400, 400, 0, 200, 200);
        const DcOp *blit = FirstOf(dc, DcOp::Blit);
        return blit ? blit->image.width() : -1;
    };
    const struct {
        int covered, gradSize, side;
    } cases[] = {
        {4, 512, 16},     // never below the smallest picture
        {40, 512, 80},    // a zoomed-out view
        {255, 512, 510},  // just short of the full picture
        {256, 512, 512},  // from here on the picture of old
        {945, 512, 512},  // 600 dpi
        {4724, 512, 512}, // 3000 dpi
        {945, 100, 100},  // the gradient's own size stays the limit
        {40, 64, 64},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureSide(c.covered, c.gradSize), c.side) << c.covered << " " << c.gradSize;
}

// What a small view shows of a gradient fill is what the full picture,
// stretched down the same way, showed.
TEST(FDCGradient, SmallPictureLooksLikeTheFullOneStretched)
{
    const CPointD square[4] = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
    for (int type : {0, 1, 3, 7}) {
        auto fill = [&](bool fullPicture) {
            RasterDc dc(60, 60);
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(400, 400);
            dc.SetViewportExt(60, 60);
            CFDC fdc(&dc);
            fdc.m_nFillMode = 3;
            fdc.m_nGradType = type;
            fdc.m_crGradColor[0] = RGB(255, 0, 0);
            fdc.m_crGradColor[1] = RGB(0, 0, 255);
            if (fullPicture) {
                const QImage full = fdc.RenderGradient(0, 0, 400, 400, 0, 0, 400, 400, 0, 200, 200);
                dc.SetStretchBltMode(COLORONCOLOR);
                dc.StretchDIBits(0, 0, 400, 400, 0, 0, full.width(), full.height(), full, SRCCOPY);
            } else {
                fdc.FillPoints(square, 4, 0, 0, 400, 400, 0, 200, 200);
            }
            dc.End();
            return dc.Image().copy();
        };
        const QImage small = fill(false), full = fill(true);
        // Off by a step of the ramp at most, but for the pixels along the
        // hard edge of the conical kind, which the two pick either side of.
        int apart = 0;
        double total = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const QRgb a = small.pixel(x, y), b = full.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                apart += d > 8;
                total += d;
            }
        EXPECT_LE(total / 3600, 2.0) << type;
        EXPECT_LE(apart, 30) << type;
    }
}

TEST(LbFDC, LoadingRecords)
{
    RecordingDc dc;
    CLbFDC fdc(&dc);
    EXPECT_TRUE(fdc.IsKindOf(&CFDC::classCFDC));
    CHyouFDC table(&dc);
    EXPECT_TRUE(table.IsKindOf(&CLbFDC::classCLbFDC));
    EXPECT_FALSE(fdc.IsKindOf(&CHyouFDC::classCHyouFDC));

    fdc.m_nLineStyle = 3;
    fdc.m_nFillMode = 1;
    SetFdcDrawParams(nullptr, nullptr, nullptr, &fdc, nullptr, 1);
    EXPECT_EQ(fdc.m_nLineStyle, 0);
    EXPECT_EQ(fdc.m_nArrowEnds, 0);
    EXPECT_EQ(fdc.m_nFillMode, 0);
    EXPECT_EQ(fdc.m_nLineJoin, 1);

    PENPARAM pen;
    ARROWPARAM arrow;
    FILLPARAM fill;
    InitDrawParamDefaults(&fill, &arrow, &pen);
    pen.nLineType = 6;
    pen.dWidth = 25;
    SetFdcDrawParams(&pen, nullptr, &arrow, &fdc, nullptr, 0);
    EXPECT_EQ(fdc.m_dLineWidth, 0.0);
    EXPECT_EQ(fdc.m_dArrowLength, 50.0); // mode 1: twice the record's width

    struct Case {
        int mode;
        double width;
        double length;
    } cases[] = {{0, 2, 5}, {1, 10, 20}, {2, 10, 30}, {3, 10, 15}};
    pen.nLineType = 1;
    for (const Case &c : cases) {
        arrow.nLengthMode = c.mode;
        pen.dWidth = c.width;
        SetFdcDrawParams(&pen, nullptr, &arrow, &fdc, nullptr, 0);
        EXPECT_EQ(fdc.m_dArrowLength, c.length) << c.mode;
    }
    arrow.nAngleIndex = 4;
    arrow.nAngle = 72;
    SetFdcDrawParams(&pen, nullptr, &arrow, &fdc, nullptr, 0);
    EXPECT_EQ(fdc.m_dArrowAngle, 72.0);
    arrow.nAngleIndex = 2;
    SetFdcDrawParams(&pen, nullptr, &arrow, &fdc, nullptr, 0);
    EXPECT_EQ(fdc.m_dArrowAngle, 45.0);

    // A solid fill keeps the back colour; a gradient keeps the face colour.
    fdc.m_crBack = RGB(9, 9, 9);
    fill.nFillMode = 1;
    fill.crFace = RGB(1, 1, 1);
    SetFdcDrawParams(nullptr, &fill, nullptr, &fdc, nullptr, 0);
    EXPECT_EQ(fdc.m_crFace, RGB(1, 1, 1));
    EXPECT_EQ(fdc.m_crBack, RGB(9, 9, 9));
    fill.nFillMode = 3;
    fill.crFace = RGB(2, 2, 2);
    fill.grad.nColorCount = 3;
    for (int i = 0; i < 5; ++i) {
        fill.grad.nPositions[i] = i * 10;
        fill.grad.crColors[i] = RGB(i, 0, 0);
    }
    fdc.m_nGradPos[3] = 77;
    const std::span<const uint8_t> noPicture;
    SetFdcDrawParams(nullptr, &fill, nullptr, &fdc, &noPicture, 0);
    EXPECT_EQ(fdc.m_crFace, RGB(1, 1, 1));
    EXPECT_EQ(fdc.m_nGradStops, 3);
    EXPECT_EQ(fdc.m_nGradPos[2], 20);
    EXPECT_EQ(fdc.m_nGradPos[3], 77);
    EXPECT_TRUE(fdc.m_hPattern.empty());
    // A stored count past eight stops loads as two.
    fill.grad.nColorCount = 40;
    SetFdcDrawParams(nullptr, &fill, nullptr, &fdc, nullptr, 0);
    EXPECT_EQ(fdc.m_nGradStops, 2);

    FILLPARAM *back = InitDrawParamDefaults(&fill, nullptr, nullptr);
    EXPECT_EQ(back, &fill);
    EXPECT_EQ(fill.crBack, RGB(255, 128, 0));
    EXPECT_EQ(fill.grad.crColors[1], RGB(255, 128, 0));
    EXPECT_EQ(InitDrawParamDefaults(nullptr, nullptr, nullptr), nullptr);
}
