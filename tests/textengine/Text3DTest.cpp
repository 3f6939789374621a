// Extrusion: vertices, faces, bounds and the limits of the outline.
#include "ArtTextFixtures.h"
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"
#include "textengine/Henkei.h"
#include "textengine/Text3D.h"
#include "textengine/TypeAlign.h"

#include <gtest/gtest.h>

TEST(Text3D, FacesBetweenFrontAndShrunkBack)
{
    ARTTEXTPARAM p = NewArtTextParam();
    p.set<uint32_t>(art::SideColor, RGB(5, 120, 240));
    // Two contours, the first with a repeated point.
    CPointD pts[] = {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 0}, {200, 0}, {300, 0}, {200, 0}};
    int counts[] = {5, 3};
    int contours = 2, total = 8;
    CText3D t;
    t.Setup(p, 0, 0, 300, 100, nullptr, nullptr);
    RecordingDc dc(400, 200);
    ASSERT_TRUE(t.DrawSides(dc, pts, counts, contours, total));
    EXPECT_EQ(counts[0], 4); // the repeated point dropped
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(total, 7);
    // Edges inside each contour only: (3 + 2) * 6 strips.
    EXPECT_EQ(t.m_nFaces, 30);
    int polygons = 0;
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::Polygon)
            ++polygons;
    EXPECT_EQ(polygons, 30);
    // Angles 0: the front face stays where it was (up to the perspective);
    // the back face is 80 % of it about the text box centre.
    const CText3D::Vertex back{0.8 * -150, 0.8 * -50, 25};
    const CPointD b = t.Place(t.Project(back));
    EXPECT_NEAR(b.x, 150 - 120 * 65536 / 65561.0, 1e-6);
    EXPECT_NEAR(pts[0].x, 150 - 150 * 65536 / (65536 - 25.0), 1e-6);
    // The darkest shade comes first (farthest), and a component below 6 is
    // the same in every shade.
    const DcOp *firstFace = nullptr;
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::Polygon) {
            firstFace = &op;
            break;
        }
    ASSERT_NE(firstFace, nullptr);
    EXPECT_EQ(GetRValue(firstFace->brush.color), 5);
    EXPECT_EQ(GetGValue(firstFace->brush.color), 120 - 6 * 20);
}

TEST(Text3D, BoundsGrowWithDepthAndAngle)
{
    ARTTEXTPARAM p = NewArtTextParam();
    p.set<double>(art::AngleX, 40);
    p.set<double>(art::AngleY, -30);
    const CPointD box[5] = {{10, 10}, {110, 10}, {110, 60}, {10, 60}, {10, 10}};
    const int counts[1] = {5};
    CText3D t;
    double w = 100, h = 50;
    const CPointD off = t.CalcBounds(box, p, w, h, counts, 1, 10, 10);
    EXPECT_GT(w, 100);
    EXPECT_GT(h, 50);
    EXPECT_GT(off.x, 0);
    EXPECT_GT(off.y, 0);
}

TEST(Text3D, TextAtTheContourLimitDrawsWhatFits)
{
    // 32 characters (64 bytes) of many contours each: far beyond 300.
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += "驚";
    for (int geometry : {0, 1}) {
        ARTTEXTPARAM p = MeasuredArtParam(text.c_str(), geometry, geometry ? 0 : 4, 100);
        ASSERT_EQ(p.CharCount(), 32);
        p.set<uint32_t>(art::On3D, 1);
        p.set<double>(art::AngleY, 20);
        RasterDc dc(2400, 600, 254, 254);
        dc.PatBlt(0, 0, 2400, 600, WHITENESS);
        int contours = 0, chars = 0;
        if (geometry) {
            CHenkei h;
            h.SetParams(p, 254.0);
            ASSERT_TRUE(h.Draw(0, dc, 0, {}, 10, 10, 0));
            contours = h.m_outline.contours;
            chars = int(std::count_if(h.m_outline.perChar, h.m_outline.perChar + 64, [](int n) { return n > 0; }));
        } else {
            CTypeAlign t;
            t.m_dScale = 254.0;
            t.m_param = p;
            t.SetPathForShape();
            t.Layout();
            ASSERT_TRUE(t.Draw(nullptr, dc, 0, 0, 10, 10, 0));
            contours = t.m_outline.contours;
            chars = int(std::count_if(t.m_outline.perChar, t.m_outline.perChar + 64, [](int n) { return n > 0; }));
        }
        EXPECT_LE(contours, kArt3DMaxContours);
        EXPECT_GT(contours, kArt3DMaxContours - 20);
        EXPECT_GT(chars, 5);
        EXPECT_LT(chars, 32);
        const QImage &img = *dc.ReadBackImage();
        int ink = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    ++ink;
        EXPECT_GT(ink, 1000) << geometry;
    }
}

TEST(Text3D, PreviewDrawsAWireFrameWhileDraggingElseShadedFaces)
{
    ARTTEXTPARAM p = MeasuredArtParam("Ab", 0, 4);
    p.set<double>(art::Depth, 10);
    auto count = [&](bool dragging, DcOp::Kind kind) {
        CText3D t;
        t.Setup(p, 0, 0, p.MeasuredWidth(), p.MeasuredHeight(), nullptr, nullptr);
        RecordingDc dc(400, 200);
        EXPECT_TRUE(t.DrawPreview(dc, dragging, 254.0));
        int n = 0;
        for (const DcOp &op : dc.ops)
            n += op.kind == kind ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(true, DcOp::Polygon), 0);
    EXPECT_GT(count(true, DcOp::Polyline), 50); // edges and front-to-back lines
    EXPECT_GT(count(false, DcOp::Polygon), 50);
    // Without a face installed there is nothing to show and no failure to
    // draw with.
    p.SetFace(true, "No Such Face Here");
    CText3D t;
    RecordingDc dc;
    EXPECT_FALSE(t.DrawPreview(dc, false, 254.0));
}
