// Conversion of native glyph outlines to cubic contours.
#include "platform/Codepage.h"
#include "platform/DcRecording.h"
#include "textengine/TTBezier.h"

#include <gtest/gtest.h>

namespace {

POINTFX pt(double x, double y)
{
    return POINTFX{FIXED::fromRaw(int32_t(x * 65536)), FIXED::fromRaw(int32_t(y * 65536))};
}

// Builds a native outline: one contour per call of start(), curves after it.
struct OutlineBuilder {
    NativeOutline o;
    void start(double x, double y)
    {
        o.contours.push_back(NativeOutline::Contour{pt(x, y), uint32_t(o.curves.size()), 0});
    }
    void curve(uint16_t type, std::initializer_list<std::pair<double, double>> points)
    {
        o.curves.push_back(NativeOutline::Curve{type, uint32_t(o.points.size()), uint32_t(points.size())});
        for (auto [x, y] : points)
            o.points.push_back(pt(x, y));
        ++o.contours.back().curveCount;
    }
};

std::vector<std::pair<double, double>> contourPoints(const TTCONTOUR *c)
{
    std::vector<std::pair<double, double>> v;
    const double *p = CTTBezier::ContourPoints(c);
    for (uint32_t i = 0; i < c->count; ++i)
        v.emplace_back(p[2 * i], p[2 * i + 1]);
    return v;
}

Font font(const char *utf8Face, int height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.setFaceName(*codepage::fromUtf8(utf8Face));
    return Font::create(lf);
}

using Pts = std::vector<std::pair<double, double>>;

} // namespace

TEST(TTBezier, LinesGetControlsAtThirdsAndTheContourCloses)
{
    OutlineBuilder b;
    b.start(0, 0);
    b.curve(TT_PRIM_LINE, {{30, 0}, {30, 30}}); // the line back to (0, 0) is implicit
    CTTBezier bz;
    ASSERT_EQ(bz.Convert(b.o), 1);
    const TTCONTOUR *c = bz.Points();
    EXPECT_EQ(c->zero, 0u);
    EXPECT_EQ(contourPoints(c),
              (Pts{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}, {20, 20}, {10, 10}, {0, 0}}));
    EXPECT_EQ(bz.BlockSize(), 24u + 48u * 3);
    EXPECT_EQ(bz.NextContour(c), nullptr);

    // Already back on the start point: no closing segment.
    OutlineBuilder closed;
    closed.start(0, 0);
    closed.curve(TT_PRIM_LINE, {{30, 0}, {30, 30}, {0, 0}});
    ASSERT_EQ(bz.Convert(closed.o), 1);
    EXPECT_EQ(bz.Points()->count, 10u);
}

TEST(TTBezier, SplinesSplitAtTheMidpointsOfTheirControls)
{
    struct Case {
        std::initializer_list<std::pair<double, double>> spline;
        Pts expected;
    } cases[] = {
        // Two points: one segment from the start, control raised by 2/3.
        {{{30, 30}, {60, 0}}, {{0, 0}, {20, 20}, {40, 20}, {60, 0}, {40, 0}, {20, 0}, {0, 0}}},
        // Three points: two segments through (Q0 + Q1) / 2 = (30, 30).
        {{{0, 30}, {60, 30}, {60, 0}},
         {{0, 0}, {0, 20}, {10, 30}, {30, 30}, {50, 30}, {60, 20}, {60, 0}, {40, 0}, {20, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        OutlineBuilder b;
        b.start(0, 0);
        b.curve(TT_PRIM_QSPLINE, c.spline);
        CTTBezier bz;
        ASSERT_EQ(bz.Convert(b.o), 1);
        EXPECT_EQ(contourPoints(bz.Points()), c.expected);
    }

    // Five points: four segments, each joint the midpoint of two controls.
    OutlineBuilder five;
    five.start(0, 0);
    five.curve(TT_PRIM_QSPLINE, {{0, 12}, {12, 24}, {24, 24}, {36, 12}, {36, 0}});
    five.curve(TT_PRIM_LINE, {{0, 0}});
    CTTBezier bz;
    ASSERT_EQ(bz.Convert(five.o), 1);
    Pts p = contourPoints(bz.Points());
    ASSERT_EQ(p.size(), 3u * 5 + 1);
    EXPECT_EQ(p[3], (std::pair(6.0, 18.0)));
    EXPECT_EQ(p[6], (std::pair(18.0, 24.0)));
    EXPECT_EQ(p[9], (std::pair(30.0, 18.0)));
    EXPECT_EQ(p[12], (std::pair(36.0, 0.0)));
}

TEST(TTBezier, NegativeCoordinatesAverageExactly)
{
    OutlineBuilder b;
    b.start(-1, 5);
    b.curve(TT_PRIM_QSPLINE, {{-1, 8}, {-2, 8}, {-2, 5}});
    CTTBezier bz;
    ASSERT_EQ(bz.Convert(b.o), 1);
    EXPECT_EQ(contourPoints(bz.Points())[3], (std::pair(-1.5, 8.0)));
}

TEST(TTBezier, BoundsIncludeTheControlPolygon)
{
    OutlineBuilder b;
    b.start(0, 0);
    b.curve(TT_PRIM_QSPLINE, {{30, 90}, {60, 0}});
    CTTBezier bz;
    ASSERT_EQ(bz.Convert(b.o), 1);
    EXPECT_EQ(bz.boundsMin, CPointD(0, 0));
    EXPECT_EQ(bz.boundsMax, CPointD(60, 60)); // the curve itself peaks at 45
}

TEST(TTBezier, CubicRecordsPassUnchangedAndContoursFollowEachOther)
{
    OutlineBuilder b;
    b.start(0, 0);
    b.curve(TT_PRIM_CSPLINE, {{0, 10}, {10, 20}, {20, 20}, {30, 20}, {40, 10}, {40, 0}});
    b.start(100, 100);
    b.curve(TT_PRIM_LINE, {{110, 100}, {110, 110}});
    CTTBezier bz;
    ASSERT_EQ(bz.Convert(b.o), 2);
    const TTCONTOUR *first = bz.Points();
    EXPECT_EQ(
        contourPoints(first),
        (Pts{{0, 0}, {0, 10}, {10, 20}, {20, 20}, {30, 20}, {40, 10}, {40, 0}, {80.0 / 3, 0}, {40.0 / 3, 0}, {0, 0}}));
    const TTCONTOUR *second = bz.NextContour(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->count, 10u);
    EXPECT_EQ(contourPoints(second).front(), (std::pair(100.0, 100.0)));
    EXPECT_EQ(bz.NextContour(second), nullptr);
    EXPECT_EQ(bz.BlockSize(), 2 * (24u + 48u * 3));
}

TEST(TTBezier, MalformedOutlinesAreRefused)
{
    OutlineBuilder b;
    b.start(0, 0);
    b.curve(TT_PRIM_LINE, {{1, 1}});
    b.o.curves.back().pointCount = 5; // past the points
    CTTBezier bz;
    EXPECT_EQ(bz.Convert(b.o), 0);
    EXPECT_EQ(bz.Points(), nullptr);
}

TEST(TTBezier, GlyphsOfAnInstalledFace)
{
    Font f = font("ＭＳ 明朝", -1000);
    CTTBezier bz;
    const TTCONTOUR *points = nullptr;

    // "l": one closed contour.
    ASSERT_EQ(bz.LoadGlyph(f, 'l', &points), 1);
    ASSERT_EQ(points, bz.Points());
    Pts l = contourPoints(points);
    EXPECT_EQ(l.size() % 3, 1u);
    EXPECT_EQ(l.front(), l.back());
    EXPECT_GT(bz.metrics.gmCellIncX, 0);
    EXPECT_LE(bz.boundsMin.x, bz.metrics.gmptGlyphOrigin.x + 1);

    // The space: no contour and no block, but metrics.
    EXPECT_EQ(bz.LoadGlyph(f, ' ', &points), 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(bz.Points(), nullptr);
    EXPECT_EQ(bz.metrics.gmCellIncX, 500);

    // A kanji of several contours; every contour closes.
    std::string kan = *codepage::fromUtf8("驚");
    uint32_t code = uint32_t(uint8_t(kan[0])) << 8 | uint8_t(kan[1]);
    int n = bz.LoadGlyph(f, code);
    ASSERT_GT(n, 3);
    int seen = 0;
    for (const TTCONTOUR *c = bz.Points(); c; c = bz.NextContour(c), ++seen) {
        Pts p = contourPoints(c);
        EXPECT_EQ(p.front(), p.back());
    }
    EXPECT_EQ(seen, n);

    // The same through the Unicode entry.
    CTTBezier w;
    EXPECT_EQ(w.LoadGlyphW(f, U'驚'), n);
    EXPECT_EQ(w.BlockSize(), bz.BlockSize());
}

TEST(TTBezier, GlyphsOfACffFace)
{
    // Noto CJK outlines are cubic already: they pass through, and every
    // contour still closes on its start.
    Font f = font("Noto Sans CJK JP", -1000);
    ASSERT_EQ(f.resolvedFamily(), "Noto Sans CJK JP");
    for (char32_t ch : {U'あ', U'驚', U'S'}) {
        CTTBezier bz;
        const int n = bz.LoadGlyphW(f, ch);
        ASSERT_GT(n, 0);
        int seen = 0;
        for (const TTCONTOUR *c = bz.Points(); c; c = bz.NextContour(c), ++seen) {
            Pts p = contourPoints(c);
            EXPECT_EQ(p.size() % 3, 1u);
            EXPECT_EQ(p.front(), p.back());
        }
        EXPECT_EQ(seen, n);
        EXPECT_LT(bz.boundsMin.x, bz.boundsMax.x);
    }
}

TEST(TTBezier, PointsBecomeLogicalAtTheDeviceRatio)
{
    OutlineBuilder b;
    b.start(1.5, 2.4);
    b.curve(TT_PRIM_LINE, {{-1.5, -2.5}});
    CTTBezier bz;
    ASSERT_EQ(bz.Convert(b.o), 1);
    const TTCONTOUR *c = bz.Points();
    std::vector<IntPoint> pts(c->count);
    DeviceToLogical twoToOne{2, 1, -2, 1}; // the sign of an extent plays no part
    GlyphPointsToLogical(c, pts.data(), twoToOne, 100, 200);
    // (1.5, 2.4) rounds to (2, 2), y down (2, -2), doubled (4, -4), offset.
    EXPECT_EQ(pts[0], (IntPoint{104, 196}));
    // (-1.5, -2.5) rounds half away from zero to (-2, -3): (-4, 6) after.
    EXPECT_EQ(pts[3], (IntPoint{96, 206}));

    // The same from a device context whose window is twice its viewport.
    RecordingDc dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(200, 200);
    dc.SetViewportExt(100, 100);
    dc.SetWindowOrg(7, 9); // origins play no part
    std::vector<IntPoint> fromDc(c->count);
    GlyphPointsToLogical(c, fromDc.data(), DeviceToLogicalOf(dc), 100, 200);
    EXPECT_EQ(fromDc, pts);

    std::vector<CPointD> dp(c->count);
    GlyphPointsToLogicalDouble(DeviceToLogical{1, 2, 1, 2}, c, 0.25, 0.5, dp.data());
    EXPECT_EQ(dp[0], CPointD(1.25, -0.5)); // (2, -2) halved to (1, -1)
}
