// Outline tracing: the mask size, the curves around a ring, how the two modes
// place their anchors on a square, and curves that keep off what is painted.
#include "VectorTestSupport.h"
#include "foundation/FDC.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/TraceOutline.h"
#include "platform/DcRaster.h"

#include <algorithm>
#include <cmath>

namespace {

// Owns the parts TraceOutline puts into the list and deletes them when the scope ends, also when a
// failed ASSERT leaves the test early. The mode loops declare it inside the loop body, so the
// second mode starts with an empty list.
struct Traced {
    std::list<CLbParts *> curves;
    ~Traced()
    {
        for (CLbParts *p : curves)
            delete p;
    }
    CLbBezierParts &at(size_t i)
    {
        auto it = curves.begin();
        // Steps through the list from its start, so i must be below curves.size(). The cast below
        // is unchecked and relies on the list holding Bezier parts.
        std::advance(it, i);
        return static_cast<CLbBezierParts &>(**it);
    }
};

// Neighbouring segments share an anchor and have two control points between, so n segments give n
// + 1 anchors at every third index: for n = 2 these are 0, 3 and 6.
std::vector<CPointD> Anchors(CLbBezierParts &c)
{
    std::vector<CPointD> out;
    for (int i = 0; i <= c.GetSegmentCount(); ++i)
        out.push_back(c.PointArray()[3 * i]);
    return out;
}

std::unique_ptr<CLbFigParts> Square(double side)
{
    auto fig = std::make_unique<CLbFigParts>();
    fig->AddPoint({0, 0});
    fig->MoveHandle(nullptr, 4, side, side);
    fig->SetKind(CLbFigParts::RECTANGLE);
    // The solid fill leaves no opening inside, which is why ModesOnASquare expects one curve where
    // the unfilled ring gives two.
    fig->Look().fill.nFillMode = 1;
    fig->Look().fill.crFace = RGB(0, 0, 0);
    return fig;
}

} // namespace

TEST(TraceOutline, MaskSize)
{
    // The expected sizes fit two bounds, a shorter side of 100 and a longer side of at most 1000.
    // 500x250 is divided by 2.5 to bring 250 down to 100; 2000x100 already has its short side at
    // 100 but is halved for the long one. A zero side gives 0x0.
    struct Case {
        int lw, lh, w, h;
    } cases[] = {{500, 250, 200, 100}, {2000, 100, 1000, 50}, {250, 500, 100, 200}, {100, 1000, 100, 1000},
                 {100, 100, 100, 100}, {0, 50, 0, 0}};
    for (const Case &c : cases) {
        int w, h;
        TraceMaskSize(c.lw, c.lh, w, h);
        EXPECT_EQ(w, c.w) << c.lw << "x" << c.lh;
        EXPECT_EQ(h, c.h) << c.lw << "x" << c.lh;
    }
}

TEST(TraceOutline, RingGivesItsOuterBoundaryAndItsHole)
{
    auto ring = std::make_unique<CLbFigParts>();
    ring->AddPoint({0, 0});
    ring->MoveHandle(nullptr, 4, 400, 400);
    ring->SetKind(CLbFigParts::ELLIPSE);
    ring->Look().pen.dWidth = 60;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Traced t;
        ASSERT_TRUE(TraceOutline(ring.get(), t.curves, mode));
        ASSERT_EQ(t.curves.size(), 2u);
        // The outer boundary comes first in the list, the hole second. The boxes take in control
        // points as well as anchors; a Bezier stays within its control points, so the hole's box
        // bounds the whole curve.
        const CRectD outer = BoxOf(int(t.at(0).GetPointCount()), t.at(0).PointArray());
        const CRectD hole = BoxOf(int(t.at(1).GetPointCount()), t.at(1).PointArray());
        for (size_t i = 0; i < 2; ++i)
            EXPECT_TRUE(t.at(i).IsClosed());
        // Around the pen's outer edge (-30 .. 430) and inside its inner one
        // (30 .. 370), each at the margin.
        EXPECT_LT(outer.left, -30);
        EXPECT_GT(outer.right, 430);
        EXPECT_GT(hole.left, 30);
        EXPECT_LT(hole.right, 370);
    }
}

TEST(TraceOutline, ModesOnASquare)
{
    auto square = Square(300);
    Traced even, corners;
    ASSERT_TRUE(TraceOutline(square.get(), even.curves, 0));
    ASSERT_TRUE(TraceOutline(square.get(), corners.curves, 1));
    ASSERT_EQ(even.curves.size(), 1u);
    ASSERT_EQ(corners.curves.size(), 1u);

    // Mode 0: anchors evenly along the boundary.
    const std::vector<CPointD> a = Anchors(even.at(0));
    std::vector<double> gaps;
    for (size_t i = 1; i < a.size(); ++i)
        gaps.push_back(std::hypot(a[i].x - a[i - 1].x, a[i].y - a[i - 1].y));
    const auto [lo, hi] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_GT(a.size(), 20u);
    // The gaps leave out the stretch from the last anchor back to the first. A shortest gap of 10
    // allows a longest just under 25.
    EXPECT_LT(*hi, 2.5 * *lo);

    // Mode 1: few anchors, two at each corner, the corners kept sharp.
    const std::vector<CPointD> b = Anchors(corners.at(0));
    // Two anchors at each of four corners make 8, so the limit leaves room for four more.
    EXPECT_LE(b.size(), 12u);
    EXPECT_LT(b.size(), a.size());
    const CRectD box = BoxOf(int(b.size()), b.data());
    for (CPointD corner : {CPointD(box.left, box.top), CPointD(box.right, box.top), CPointD(box.right, box.bottom),
                           CPointD(box.left, box.bottom)}) {
        double nearest = 1e9;
        for (const CPointD &p : b)
            nearest = std::min(nearest, std::hypot(p.x - corner.x, p.y - corner.y));
        EXPECT_LT(nearest, 20) << corner.x << "," << corner.y;
    }
    // Close around the square: within about two cells of 4 units.
    EXPECT_NEAR(box.left, 0, 10);
    EXPECT_NEAR(box.right, 300, 10);
    EXPECT_NEAR(box.top, 0, 10);
    EXPECT_NEAR(box.bottom, 300, 10);
}

TEST(TraceOutline, CurvesNeverCrossWhatThePartPaints)
{
    // A filled star (sharp tips, deep notches) and a ring, at odd places:
    // drawn 4 pixels to the unit, every point along every traced curve,
    // in both modes, lands on a pixel the part leaves white.
    auto star = std::make_unique<CLbFigParts>();
    star->AddPoint({1635.3, 2290.6});
    star->MoveHandle(nullptr, 4, 310, 310);
    star->SetKind(CLbFigParts::POLYGON);
    SHAPEPARAM shape = star->GetShape();
    shape.nStar = 1;
    star->SetShape(shape);
    star->Look().pen = {1, 4.0, RGB(40, 120, 200)};
    star->Look().fill.nFillMode = 1;
    star->Look().fill.crFace = RGB(255, 200, 60);
    auto ring = std::make_unique<CLbFigParts>();
    ring->AddPoint({-37.7, 12.2});
    ring->MoveHandle(nullptr, 4, 333.3, 281.9);
    ring->SetKind(CLbFigParts::ELLIPSE);
    ring->Look().pen = {1, 45.0, RGB(40, 120, 200)};
    for (CLbFigParts *part : {star.get(), ring.get()}) {
        CPointD c[4];
        part->GetOutlinePolygon(c, 80.0);
        // The image covers this whole-number box, and its left and top serve both as window origin
        // and in the pixel lookup below, so curve points and painted pixels share one mapping.
        const IntRect box = BoxOf(4, c).ToCRect();
        constexpr int kScale = 4;
        RasterDc dc(box.Width() * kScale, box.Height() * kScale);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetViewportExt(box.Width() * kScale, box.Height() * kScale);
        dc.SetWindowOrg(box.left, box.top);
        dc.SetWindowExt(box.Width(), box.Height());
        part->Draw(&dc, nullptr);
        dc.End();
        for (int mode : {0, 1}) {
            SCOPED_TRACE(mode);
            Traced t;
            ASSERT_TRUE(TraceOutline(part, t.curves, mode));
            ASSERT_FALSE(t.curves.empty());
            for (size_t k = 0; k < t.curves.size(); ++k) {
                CLbBezierParts &curve = t.at(k);
                const CPointD *p = curve.PointArray();
                int crossings = 0;
                // The pass with i equal to GetSegmentCount() starts at the last anchor Anchors
                // would return, so it covers the stretch that closes the curve.
                for (int i = 0; i < curve.GetSegmentCount() + 1; ++i)
                    for (int j = 0; j < 16; ++j) {
                        // Stops at 15/16, as the end of one segment is the start of the next and
                        // would be counted twice.
                        const CPointD q = BezierPointAt(j / 16.0, p + 3 * i);
                        const int x = int((q.x - box.left) * kScale), y = int((q.y - box.top) * kScale);
                        ASSERT_TRUE(x >= 0 && y >= 0 && x < dc.Image().width() && y < dc.Image().height());
                        // The mask drops the alpha byte. A blended edge pixel is not pure white
                        // either, so it counts as painted.
                        if ((dc.Image().pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                            ++crossings;
                    }
                EXPECT_EQ(crossings, 0) << "curve " << k;
            }
        }
    }
}
