/*
 * Pins down how the Dc drawing contexts map coordinates, combine colours, clip, stroke and place
 * text, following the GDI rules that callers rely on. RasterDc draws on a picture that can be read
 * back, RecordingDc keeps operations in device coordinates, ClientDc draws on a ScreenMirror that
 * reports changed areas, and DeviceDc paints on a Qt paint device. Many tests send one drawing
 * function through two of these routes and compare the results, so such functions must draw the
 * same thing on every call. The PDF tests print a page, run pdftotext and pdftoppm on it, and
 * compare its ink with the outlines filled by RasterDc.
 */
#include "platform/Codepage.h"
#include "platform/DcClient.h"
#include "platform/DcDevice.h"
#include "platform/DcRaster.h"
#include "platform/DcPaint.h"
#include "platform/DcRecording.h"
#include "platform/PdfTextMap.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// COLORREF keeps red in the low byte while QRgb keeps it in the third; white is the same value in
// both.
const COLORREF kWhite = 0xFFFFFF;

// The picture a test fixture draws through a mask: red left half, blue right.
QImage TwoColourImage(int w, int h)
{
    // The two halves differ, so that a mirrored or shifted copy is noticed.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

} // namespace

TEST(DcMapping, AnisotropicRoundsLikeDeviceCoordinates)
{
    RecordingDc dc(1000, 1000, 600);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(600, 600);
    dc.SetViewportOrg(500, 500);
    IntPoint p[3] = {{0, 0}, {1, 1}, {-1, -1}};
    dc.LPtoDP(p, 3);
    // 600 / 254 = 2.3622: 2.36 rounds to 2, -2.36 to -2.
    EXPECT_EQ(p[0], (IntPoint{500, 500}));
    EXPECT_EQ(p[1], (IntPoint{502, 502}));
    EXPECT_EQ(p[2], (IntPoint{498, 498}));
    // Only the first point is converted back; the count of 1 leaves the others as device
    // coordinates.
    ASSERT_TRUE(dc.DPtoLP(p, 1));
    EXPECT_EQ(p[0], (IntPoint{0, 0}));

    // Sizes: extents' magnitudes only, nearest with halves away from zero.
    IntSize s{3, -3};
    // A size takes no origin, so the viewport origin of 500 must not show up: 3 * 600 / 254 =
    // 7.087 gives 7, and the sign is kept.
    dc.LPtoDP(s);
    EXPECT_EQ(s, (IntSize{7, -7})); // 7.087
    IntSize d{6, 6};
    dc.DPtoLP(d);
    EXPECT_EQ(d, (IntSize{3, 3})); // 2.54
}

TEST(DcMapping, IsotropicKeepsUnitsSquareAndExtentsNeedTheirModes)
{
    RecordingDc dc(1000, 1000, 96);
    dc.SetWindowExt(10, 10); // ignored in MM_TEXT
    EXPECT_EQ(dc.GetWindowExt(), (IntSize{1, 1}));
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    // With a window of 100 x 100 the axes would get 4 and 2 pixels a unit. The smaller scale wins
    // for both, so the width shrinks from 400 to 200 while the height keeps its minus sign.
    dc.SetViewportExt(400, -200);
    EXPECT_EQ(dc.GetViewportExt(), (IntSize{200, -200}));
    // A zero extent would give a scale that cannot be inverted, so the old extents stay, the valid
    // 5 included.
    dc.SetViewportExt(0, 5); // refused
    EXPECT_EQ(dc.GetViewportExt(), (IntSize{200, -200}));
    // Units are 0.1 mm with y pointing up: 254 units are one inch, or 96 pixels, and the positive
    // y comes out as -96.
    dc.SetMapMode(MM_LOMETRIC);
    IntPoint p{254, 254};
    dc.LPtoDP(&p, 1);
    EXPECT_EQ(p, (IntPoint{96, -96}));
}

TEST(DcMapping, WorldTransformOnlyInAdvancedModeAndSaveRestore)
{
    RecordingDc dc;
    // The fields are m11, m12, m21, m22, dx, dy: x' = x * m11 + y * m21 + dx and y' = x * m12 + y
    // * m22 + dy. The point (10, 0) therefore goes to (100, 10).
    XFORM turn{0, 1, -1, 0, 100, 0}; // a quarter turn, then right by 100
    EXPECT_FALSE(dc.SetWorldTransform(turn));
    dc.SetGraphicsMode(GM_ADVANCED);
    // Saved after the switch to advanced mode but before the transform, so restoring this level
    // brings back the identity.
    int level = dc.SaveDC();
    ASSERT_TRUE(dc.SetWorldTransform(turn));
    IntPoint p{10, 0};
    dc.LPtoDP(&p, 1);
    EXPECT_EQ(p, (IntPoint{100, 10}));
    // A matrix of zeros maps the whole plane to one point and has no inverse, so it is refused.
    EXPECT_FALSE(dc.SetWorldTransform(XFORM{0, 0, 0, 0, 0, 0}));
    dc.SetViewportOrg(5, 5);
    dc.SaveDC();
    dc.SetViewportOrg(9, 9);
    // A positive level goes straight back to that save and drops the later one with it. Nothing is
    // left on the stack afterwards, so the relative -1 below must fail.
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetViewportOrg(), (IntPoint{0, 0}));
    EXPECT_EQ(dc.GetWorldTransform(), XFORM{});
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(DcRaster, ShapesLeaveOutTheirRightAndBottomEdges)
{
    RasterDc dc(20, 20);
    dc.SelectPen(Pen::Null());
    dc.SelectBrush(Brush::Solid(0));
    // Without a pen the fill covers pixels 2 to 9 in both directions; column 10 stays white.
    dc.Rectangle(2, 2, 10, 10);
    EXPECT_EQ(dc.GetPixel(2, 2), 0u);
    EXPECT_EQ(dc.GetPixel(9, 9), 0u);
    EXPECT_EQ(dc.GetPixel(10, 9), kWhite);
    dc.SelectPen(Pen::Create(PS_SOLID, 0, RGB(255, 0, 0)));
    dc.MoveTo(0, 15);
    // The line leaves out its end pixel, yet the current position moves to that point, so a
    // following LineTo would draw it as its own start.
    dc.LineTo(10, 15);
    EXPECT_EQ(dc.GetPixel(9, 15), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 15), kWhite);
    EXPECT_EQ(dc.GetCurrentPosition(), (IntPoint{10, 15}));
    // Reading beyond the 20 x 20 surface gives the error colour, not a pixel value.
    EXPECT_EQ(dc.GetPixel(25, 0), CLR_INVALID);
}

TEST(DcRaster, RasterOperationsOfPensAndBlits)
{
    RasterDc dc(40, 40);
    dc.FillRect({0, 0, 40, 40}, Brush::Solid(RGB(0x12, 0x34, 0x56)));
    dc.SelectBrush(Brush::Null());
    dc.SelectPen(Pen::Create(PS_SOLID, 0, kWhite));
    // Xor with white inverts the bits: 0x12 becomes 0xED, 0x34 becomes 0xCB and 0x56 becomes 0xA9.
    // Drawing the same outline once more takes it away.
    dc.SetROP2(R2_XORPEN);
    dc.Rectangle(5, 5, 30, 30);
    EXPECT_EQ(dc.GetPixel(5, 10), RGB(0xED, 0xCB, 0xA9));
    dc.Rectangle(5, 5, 30, 30);
    EXPECT_EQ(dc.GetPixel(5, 10), RGB(0x12, 0x34, 0x56));

    dc.InvertRect({0, 0, 2, 2});
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0xED, 0xCB, 0xA9));
    // BLACKNESS needs no pattern, so it works although the null brush is still selected.
    dc.PatBlt(0, 0, 1, 1, BLACKNESS);
    EXPECT_EQ(dc.GetPixel(0, 0), 0u);

    // Picture xor, mask and, picture xor: the picture inside the black of the
    // mask, the old pixels elsewhere.
    QImage pic = TwoColourImage(10, 10);
    QImage mask(10, 10, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    // For a pixel d and a picture p, a black mask gives ((d ^ p) & 0) ^ p = p, and a white mask
    // gives ((d ^ p) & 0xFFFFFF) ^ p = d. Column 21 lies in the black half and turns red, while
    // column 27 lies in the white half and keeps the ground.
    dc.StretchDIBits(20, 20, 10, 10, 0, 0, 10, 10, pic, SRCINVERT);
    dc.StretchDIBits(20, 20, 10, 10, 0, 0, 10, 10, mask, SRCAND);
    dc.StretchDIBits(20, 20, 10, 10, 0, 0, 10, 10, pic, SRCINVERT);
    EXPECT_EQ(dc.GetPixel(21, 25), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(27, 25), RGB(0x12, 0x34, 0x56));
}

TEST(DcRaster, StretchMirrorsWithNegativeExtentsAndBlitsFromAnotherContext)
{
    QImage pic = TwoColourImage(10, 10);
    RasterDc src(10, 10);
    src.StretchDIBits(0, 0, 10, 10, 0, 0, 10, 10, pic, SRCCOPY);
    RasterDc dc(40, 20);
    dc.StretchBlt(0, 0, 20, 10, &src, 0, 0, 10, 10, SRCCOPY);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(19, 9), RGB(0, 0, 255));
    // A width of -20 from x = 40 covers columns 20 to 39 and turns the picture round, so its blue
    // right half comes first.
    dc.StretchBlt(40, 10, -20, 10, &src, 0, 0, 10, 10, SRCCOPY);
    EXPECT_EQ(dc.GetPixel(21, 11), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(39, 19), RGB(255, 0, 0));
}

TEST(DcRaster, HatchesAreEightPixelCellsFromTheDeviceOrigin)
{
    // The surface holds two cells each way, so (15, 8) is (7, 0) of the cell at (8, 8). In opaque
    // mode the gaps between the lines take the background colour.
    RasterDc dc(16, 16);
    dc.SetBkColor(RGB(0, 255, 0));
    dc.FillRect({0, 0, 16, 16}, Brush::Hatch(HS_BDIAGONAL, 0));
    // Rising to the right: x + y == 7 within each cell.
    EXPECT_EQ(dc.GetPixel(7, 0), 0u);
    EXPECT_EQ(dc.GetPixel(0, 7), 0u);
    EXPECT_EQ(dc.GetPixel(15, 8), 0u);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 255, 0));
    // In transparent mode the gaps leave the ground alone. The white fill before the hatch removes
    // the green, so row 9 must read white, while row 8 is the first row of a new cell and carries
    // the line.
    dc.SetBkMode(TRANSPARENT);
    dc.FillRect({0, 0, 16, 16}, Brush::Solid(kWhite));
    dc.FillRect({0, 0, 16, 16}, Brush::Hatch(HS_HORIZONTAL, 0));
    EXPECT_EQ(dc.GetPixel(3, 8), 0u);
    EXPECT_EQ(dc.GetPixel(3, 9), kWhite);
}

TEST(DcClip, RectanglesPathsAndRegionCombinations)
{
    RasterDc dc(40, 40);
    dc.IntersectClipRect(10, 10, 30, 30);
    // The hole lies inside the clip, so the box stays the same and only the kind of region changes
    // from simple to complex.
    dc.ExcludeClipRect(15, 15, 20, 20);
    IntRect box;
    EXPECT_EQ(dc.GetClipBox(box), COMPLEXREGION);
    EXPECT_EQ(box, (IntRect{10, 10, 30, 30}));
    dc.FillRect({0, 0, 40, 40}, Brush::Solid(0));
    // Outside the clip nothing is drawn, and nothing can be read.
    EXPECT_EQ(dc.GetPixel(9, 12), CLR_INVALID);
    // The picture is read directly here because GetPixel answers only inside the clip.
    EXPECT_EQ(dc.Image().pixel(9, 12), qRgb(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(12, 12), 0u);
    EXPECT_EQ(dc.Image().pixel(17, 17), qRgb(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(29, 29), 0u);

    dc.SelectClipRgn(nullptr);
    dc.FillRect({0, 0, 40, 40}, Brush::Solid(kWhite));
    dc.BeginPath();
    // Between BeginPath and EndPath the ellipse goes into the path and is not drawn.
    dc.Ellipse(0, 0, 40, 40);
    dc.EndPath();
    // Saved before the path becomes the clip, so that RestoreDC brings back the state without one.
    // The checks that follow can then read the corner pixel, which GetPixel would refuse under the
    // ellipse clip.
    dc.SaveDC();
    ASSERT_TRUE(dc.SelectClipPath(RGN_AND));
    dc.FillRect({0, 0, 40, 40}, Brush::Solid(0));
    dc.RestoreDC(-1);
    EXPECT_EQ(dc.GetPixel(20, 20), 0u);
    EXPECT_EQ(dc.GetPixel(1, 1), kWhite);
    Region none;
    EXPECT_EQ(dc.GetClipRgn(none), 0); // restored: no clip

    // The rectangles share columns 5 to 9. Their intersection is one rectangle, while xor leaves
    // two separate pieces with the shared part missing.
    Region a = Region::FromRect({0, 0, 10, 10}), b = Region::FromRect({5, 0, 15, 10}), r;
    EXPECT_EQ(r.Combine(a, b, RGN_AND), SIMPLEREGION);
    EXPECT_EQ(r.Box(), (IntRect{5, 0, 10, 10}));
    EXPECT_EQ(r.Combine(a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_TRUE(r.Contains(2, 2));
    EXPECT_FALSE(r.Contains(7, 2));
    EXPECT_TRUE(r.Contains(12, 2));
    EXPECT_EQ(r.Combine(a, a, RGN_DIFF), NULLREGION);
    // 99 is not a combination mode, so the call reports an error and not an empty region.
    EXPECT_EQ(r.Combine(a, b, 99), RGN_ERROR);
}

TEST(DcClip, TurnedFiguresCutByARectangleHoldTheSamePixels)
{
    // Overlapping rectangles turned by 30 degrees: cut by a rectangle that
    // crosses them, the region holds the pixels whose centres lie in a
    // rectangle (turned back) and in the cutter.
    std::vector<QRectF> rects;
    QPainterPath figures;
    for (int i = 0; i < 6; ++i) {
        // Each rectangle is 14 x 9 and starts 7 right of and 3 below the last, so neighbours
        // overlap by 7 x 6. The overlap must count as inside, where an even-odd fill would leave a
        // hole.
        rects.emplace_back(4 + i * 7, 6 + i * 3, 14, 9);
        figures.addRect(rects.back());
    }
    QTransform turn;
    turn.translate(32, 32).rotate(30).translate(-32, -32);
    // Turning pixel centres back lets them be tested against upright rectangles, without using the
    // region code under test.
    const QTransform back = turn.inverted();
    const Region turned = Region::FromFigures(turn.map(figures));
    const Region cutter = Region::FromRect({10, 12, 50, 40});
    Region cut, reversed;
    // Both orders of the operands are tried, since an intersection must not depend on which side
    // holds the plain rectangle.
    cut.Combine(cutter, turned, RGN_AND);
    reversed.Combine(turned, cutter, RGN_AND);
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QPointF centre = back.map(QPointF(x + 0.5, y + 0.5));
            // Centres within a hair of an edge may fall either way.
            bool near = false, want = false;
            for (const QRectF &r : rects) {
                want = want || r.contains(centre);
                // A centre is near an edge when it lies in the rectangle grown by 0.01 but not in
                // the one shrunk by 0.01. Floating point rounding could put such a pixel on either
                // side, so it is not compared.
                near = near || (r.adjusted(-0.01, -0.01, 0.01, 0.01).contains(centre) &&
                                !r.adjusted(0.01, 0.01, -0.01, -0.01).contains(centre));
            }
            want = want && x >= 10 && x < 50 && y >= 12 && y < 40;
            if (near)
                continue;
            inside += want;
            ASSERT_EQ(cut.Contains(x, y), want) << x << "," << y;
            ASSERT_EQ(reversed.Contains(x, y), want) << x << "," << y;
        }
    // Guards against a test that proves nothing, since two empty regions would agree wherever no
    // pixel is wanted.
    EXPECT_GT(inside, 200);
}

TEST(DcPath, WidenAndStrokeAndFill)
{
    RasterDc dc(40, 40);
    // Flat caps end at the line's end points, so the band is 5 to 35 wide and 20 - 5 to 20 + 5
    // high. Round or square caps would add 5 pixels at each end.
    dc.SelectPen(Pen::Geometric(PS_SOLID | PS_ENDCAP_FLAT, 10, 0));
    dc.BeginPath();
    dc.MoveTo(5, 20);
    dc.LineTo(35, 20);
    dc.EndPath();
    ASSERT_TRUE(dc.WidenPath());
    // Making a region consumes the path, which is why the FillPath below has nothing to fill.
    Region band = dc.PathToRegion();
    EXPECT_EQ(band.Box(), (IntRect{5, 15, 35, 25}));
    EXPECT_FALSE(dc.FillPath()); // used up

    dc.SelectBrush(Brush::Solid(RGB(0, 0, 255)));
    dc.SelectPen(Pen::Create(PS_SOLID, 0, RGB(255, 0, 0)));
    dc.BeginPath();
    IntPoint tri[3] = {{0, 0}, {30, 0}, {0, 30}};
    dc.Polygon(tri, 3);
    dc.EndPath();
    ASSERT_TRUE(dc.StrokeAndFillPath());
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));
    // The triangle's left side runs along x = 0, so this pixel shows the pen drawn over the fill.
    EXPECT_EQ(dc.GetPixel(0, 10), RGB(255, 0, 0));
}

TEST(DcClient, ExclusiveOrOutlineErasesItselfAndReportsWhatChanged)
{
    std::vector<IntRect> changed;
    // The callback collects one rectangle for each reported change, in drawing order.
    ScreenMirror mirror([&](const IntRect &r) { changed.push_back(r); });
    mirror.Resize(50, 50);
    QImage before = mirror.Image().copy();
    {
        ClientDc dc(mirror);
        // Xor with the black of the dots changes nothing. What shows is the gaps, which are filled
        // with the background colour in opaque mode. To be erased, the dot pattern must start at
        // the same place both times.
        dc.SelectPen(Pen::Create(PS_DOT, 0, 0));
        dc.SelectBrush(Brush::Null());
        dc.SetROP2(R2_XORPEN);
        dc.Rectangle(10, 10, 40, 30);
        // Drawing is ended here so that the mirror can be looked at; the same context goes on
        // drawing afterwards.
        dc.End();
        EXPECT_NE(mirror.Image(), before);
        dc.Rectangle(10, 10, 40, 30);
        dc.DrawFocusRect({5, 5, 20, 20});
        dc.DrawFocusRect({5, 5, 20, 20});
    }
    EXPECT_EQ(mirror.Image(), before);
    // Two rectangles and two focus rectangles: erasing an outline changes the screen too and must
    // be reported like drawing it. The first report may be larger than the outline, but it must
    // cover it.
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_LE(changed[0].left, 10);
    EXPECT_GE(changed[0].right, 40);
}

namespace {

// A raster operation drawn the plain way: a fresh transparent layer of the
// op's area, painted, then every pixel it covers combined with the picture.
void FreshLayerRop2(QImage &img, const DcOp &op)
{
    using namespace dcpaint;
    // The bounds are cut to the picture first, so that the pixel loop below never addresses a
    // pixel outside it.
    IntRect a = Intersect(Bounds(op), {0, 0, img.width(), img.height()});
    if (op.clipped && !a.IsRectEmpty()) {
        // The rectangle of the control points encloses the clip path, curves included. It may be
        // too large, which costs only time, as the clip itself is applied to the layer.
        const QRectF cb = op.clip.controlPointRect();
        a = Intersect(a, {int(std::floor(cb.left())), int(std::floor(cb.top())), int(std::ceil(cb.right())) + 1,
                          int(std::ceil(cb.bottom())) + 1});
    }
    if (a.IsRectEmpty())
        return;
    QImage layer(a.Width(), a.Height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(0);
    {
        QPainter lp(&layer);
        // The layer starts at the corner of the area, so the shift lets the operation keep its
        // device coordinates. It comes before ApplyClip, so that the clip shifts along with the
        // shape.
        lp.translate(-a.left, -a.top);
        ApplyClip(lp, op);
        Paint(lp, op);
    }
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const QRgb s = layer.pixel(x, y);
            // Coverage is decided at half: a pixel with an alpha below 128 is treated as not
            // drawn, so no partly covered edge gets into the raster operation.
            if (qAlpha(s) < 128)
                continue;
            const QRgb d = img.pixel(a.left + x, a.top + y);
            // The operation works on the 24 colour bits only, and the alpha byte is set again
            // afterwards. It is bitwise, so the order of the colour bytes makes no difference.
            img.setPixel(a.left + x, a.top + y, 0xFF000000u | Rop2(op.rop2, s & 0xFFFFFF, d & 0xFFFFFF));
        }
}

QImage Noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same ground on each run. Random colours make a wrong operation
    // show, where a plain white or black ground could hide it.
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFF));
    return img;
}

// Lines, dotted and dashed rectangles, ellipses, round rectangles, polylines
// (crossing themselves, folding back at sharp angles) and polygons; cosmetic,
// dashed on an opaque background and wide pens, null, solid and hatched
// brushes; unclipped, clipped to a rectangle or to an ellipse; inside the
// picture and across its edges. Only operations that undo themselves when
// `inverting`.
void DrawRopShapes(Dc &dc, int w, int h, bool inverting)
{
    // Seeded anew on each call, so that equal arguments give the same shapes. The recorded, the
    // drawn and the erasing pass all depend on this.
    std::mt19937 rng(11);
    // Gives -40 to extent + 39, so with a width of 240 x runs from -40 to 279 and some shapes
    // cross the picture's edges.
    auto coord = [&](int extent) { return int(rng() % unsigned(extent + 80)) - 40; };
    const Pen pens[] = {Pen::Create(PS_DOT, 0, RGB(255, 255, 255)), Pen::Create(PS_SOLID, 0, RGB(200, 30, 90)),
                        Pen::Create(PS_DASH, 0, RGB(0, 0, 0)), Pen::Create(PS_DASHDOT, 0, RGB(20, 140, 250)),
                        Pen::Geometric(PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5, RGB(90, 90, 10))};
    const Brush brushes[] = {Brush::Null(), Brush::Solid(RGB(200, 30, 90)), Brush::Solid(RGB(10, 250, 120)),
                             Brush::Hatch(HS_CROSS, RGB(255, 255, 0))};
    const int allRops[] = {R2_XORPEN, R2_NOTXORPEN, R2_NOT, R2_MASKPEN, R2_MERGEPENNOT, R2_NOTCOPYPEN};
    // These three flip bits by a pattern that does not depend on the pixel: xor with the pen, xor
    // with its complement, and xor with ones. Drawing twice therefore gives the old pixel back,
    // which masking or merging cannot do.
    const int selfUndoing[] = {R2_XORPEN, R2_NOTXORPEN, R2_NOT};
    const Region oval = Region::FromEllipse({w / 5, h / 6, w * 4 / 5, h * 5 / 6});
    // The choices step at different rates (i, i / 2, i / 3, i / 5, i / 7), so that pens, brushes,
    // modes, operations, clips and shapes meet in many combinations.
    for (int i = 0; i < 150; ++i) {
        dc.SelectPen(pens[i % 5]);
        dc.SelectBrush(brushes[(i / 5) % 4]);
        dc.SetBkMode((i / 3) % 2 ? OPAQUE : TRANSPARENT);
        dc.SetBkColor(RGB(0, 200, 0));
        dc.SetROP2(inverting ? selfUndoing[i % 3] : allRops[(i / 2) % 6]);
        switch ((i / 7) % 3) {
        case 0:
            dc.SelectClipRgn(nullptr);
            break;
        case 1:
            // IntersectClipRect only narrows the current clip, so the clip left by an earlier
            // shape has to be removed first.
            dc.SelectClipRgn(nullptr);
            dc.IntersectClipRect(w / 4, h / 5, w * 3 / 4, h * 4 / 5);
            break;
        default:
            dc.SelectClipRgn(&oval);
            break;
        }
        const int x0 = coord(w), y0 = coord(h), x1 = coord(w), y1 = coord(h);
        switch (i % 6) {
        case 0:
            dc.MoveTo(x0, y0);
            dc.LineTo(x1, y1);
            break;
        case 1:
            dc.Rectangle(x0, y0, x1, y1);
            break;
        case 2:
            dc.Ellipse(x0, y0, x1, y1);
            break;
        case 3:
            dc.RoundRect(x0, y0, x1, y1, 24, 18);
            break;
        default: {
            std::vector<IntPoint> pts{{x0, y0}, {x1, y1}};
            // None to six further points, so a polyline or polygon has two to eight in all.
            const int more = int(rng() % 7);
            // Every third added point lies 3 right of and 1 below the point before the last, so
            // the line folds back almost on itself and makes a sharp join. The braces evaluate x
            // before y, which keeps the random sequence the same everywhere.
            for (int k = 0; k < more; ++k)
                pts.push_back(k % 3 == 2 ? IntPoint{pts[pts.size() - 2].x + 3, pts[pts.size() - 2].y + 1}
                                         : IntPoint{coord(w), coord(h)});
            if (i % 6 == 4)
                dc.Polyline(pts.data(), int(pts.size()));
            else
                dc.Polygon(pts.data(), int(pts.size()));
            break;
        }
        }
    }
    dc.SelectClipRgn(nullptr);
}

} // namespace

TEST(DcRaster, RasterOperationsOfPensAndBrushesLayTheSamePixelsAsAFreshLayer)
{
    const int w = 240, h = 160;
    const QImage ground = Noise(w, h);
    for (bool inverting : {false, true}) {
        SCOPED_TRACE(inverting ? "inverting" : "all operations");
        // The recording supplies the operations in device coordinates, which are then laid down
        // one after another by the plain method to build the expected picture.
        RecordingDc recorded(w, h);
        DrawRopShapes(recorded, w, h, inverting);
        QImage expected = ground.copy();
        for (const DcOp &op : recorded.ops)
            FreshLayerRop2(expected, op);

        QImage drawn = ground.copy();
        {
            // This context draws on the caller's picture. The block ends before the comparison, so
            // that the context has finished with it.
            RasterDc dc(&drawn);
            DrawRopShapes(dc, w, h, inverting);
        }
        // Counting the differing pixels tells more on failure than a bare mismatch of two
        // pictures.
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differ += drawn.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0);
        // Without this check, two routes that both drew nothing would pass.
        EXPECT_NE(drawn, ground);
        if (inverting) {
            // The same shapes again take everything away.
            {
                // Overlapping shapes need not be taken away in reverse order, because xors with
                // fixed patterns can be swapped freely.
                RasterDc dc(&drawn);
                DrawRopShapes(dc, w, h, true);
            }
            EXPECT_EQ(drawn, ground);
        }
    }
}

TEST(DcDevice, MaskAndClipSequencesShowThePictureWithoutReadBack)
{
    // The device backend on a picture (so the result can be looked at) must
    // give what the raster backend gives with real raster operations.
    QImage pic = TwoColourImage(20, 20);
    // Stretched from 8 x 8 to 20 x 20 inside the ellipse clip, it serves as the black mask between
    // the two xor blits.
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    auto draw = [&](Dc &dc) {
        dc.FillRect({0, 0, 60, 30}, Brush::Solid(RGB(0, 200, 0)));
        dc.BeginPath();
        dc.Ellipse(0, 0, 20, 20);
        dc.EndPath();
        dc.SaveDC();
        // Inside the ellipse the ground g goes to g ^ p, then black, then p, so the picture shows.
        // Outside it goes to g ^ p and back to g, because black is kept out by this clip.
        dc.SelectClipPath(RGN_AND);
        IntRect box;
        dc.GetClipBox(box);
        dc.SaveDC();
        Region rect = Region::FromRect({0, 0, 60, 30});
        // Selecting a region replaces the ellipse clip, so the xor covers the whole 20 x 20
        // square. RestoreDC then brings the ellipse back for the black blit.
        dc.SelectClipRgn(&rect);
        dc.StretchDIBits(0, 0, 20, 20, 0, 0, 20, 20, pic, SRCINVERT);
        dc.RestoreDC(-1);
        dc.StretchDIBits(0, 0, 20, 20, 0, 0, 8, 8, black, SRCCOPY);
        dc.SaveDC();
        dc.SelectClipRgn(&rect);
        dc.StretchDIBits(0, 0, 20, 20, 0, 0, 20, 20, pic, SRCINVERT);
        dc.RestoreDC(-1);
        dc.RestoreDC(-1);
    };
    RasterDc raster(60, 30);
    draw(raster);
    QImage shown(60, 30, QImage::Format_RGB32);
    {
        DeviceDc dev(&shown);
        EXPECT_FALSE(dev.IsPrinting());
        draw(dev);
    }
    // The samples are the centre, a corner outside the ellipse, one point in each half of the
    // picture, and ground the blits never reach.
    for (auto [x, y] : {std::pair{10, 10}, {1, 1}, {15, 10}, {3, 10}, {40, 10}})
        EXPECT_EQ(shown.pixel(x, y), raster.Image().pixel(x, y)) << x << "," << y;
    EXPECT_EQ(raster.GetPixel(1, 1), RGB(0, 200, 0));
    EXPECT_EQ(raster.GetPixel(5, 10), RGB(255, 0, 0));
}

TEST(DcDevice, PicturesWithAlphaBlendWhereNothingCanBeReadBack)
{
    // Off-screen renderings with a mask reach printers as pictures with
    // alpha; the raster backend copies pictures as they are.
    QImage half(4, 4, QImage::Format_ARGB32);
    half.fill(qRgba(255, 0, 0, 128));
    QImage shown(8, 8, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        DeviceDc dev(&shown);
        dev.StretchDIBits(0, 0, 8, 8, 0, 0, 4, 4, half, SRCCOPY);
    }
    EXPECT_EQ(qRed(shown.pixel(4, 4)), 255);
    // Over white, red with an alpha of 128 leaves 255 * 127 / 255 = 127 of the green; the
    // tolerance allows for rounding in the painter.
    EXPECT_NEAR(qGreen(shown.pixel(4, 4)), 127, 2);
    RasterDc raster(8, 8);
    raster.StretchDIBits(0, 0, 8, 8, 0, 0, 4, 4, half, SRCCOPY);
    EXPECT_EQ(raster.GetPixel(4, 4), RGB(255, 0, 0));
}

TEST(DcText, TextOutDrawsThePlatformFontsOutlines)
{
    LOGFONT lf;
    // A negative height asks for the em size and not the cell height, so a full-width character is
    // 40 x 40 pixels.
    lf.lfHeight = -40;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.setFaceName(codepage::fromUtf8("ＭＳ ゴシック").value());
    struct Case {
        int align;
        int escapement;
        QRect inked; // where the full-width square must lie
    } cases[] = {
        {TA_LEFT | TA_TOP, 0, {50, 50, 40, 40}},
        {TA_RIGHT | TA_TOP, 0, {10, 50, 40, 40}},
        {TA_LEFT | TA_BASELINE, 0, {50, 15, 40, 40}},
        {TA_LEFT | TA_TOP, 1800, {10, 10, 40, 40}}, // upside down, to the left
    };
    for (const Case &c : cases) {
        // The escapement is in tenths of a degree about the reference point (50, 50). At 1800 the
        // square moves from the lower right of that point to the upper left.
        lf.lfEscapement = c.escapement;
        RasterDc dc(100, 100);
        dc.SelectFont(Font::create(lf));
        dc.SetTextAlign(c.align);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 255));
        EXPECT_TRUE(dc.TextOut(50, 50, codepage::fromUtf8("■").value()));
        // Only the centre is checked, since the exact edges of the square belong to the font.
        const QPoint centre = c.inked.center();
        EXPECT_EQ(dc.GetPixel(centre.x(), centre.y()), RGB(0, 0, 255)) << c.align << " " << c.escapement;
    }
    RasterDc none(10, 10);
    EXPECT_FALSE(none.TextOut(0, 0, "a")); // no font selected
}

TEST(DcDevice, PdfWriterIsAPrinterWithItsResolution)
{
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("t.pdf"));
    pdf.setResolution(600);
    DeviceDc dc(&pdf);
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    // A PDF page keeps no pixels, so reading one gives the error colour.
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    dc.Rectangle(100, 100, 600, 600);
    EXPECT_TRUE(dc.NewPage());
}

namespace {

// What a drawing gives as a PDF page: the text pdftotext finds, and how its
// ink compares with the same drawing's filled outlines on a picture
// (aliased fills and anti-aliased glyphs differ along the edges: a pixel
// counts as misplaced only when the other picture has no ink next to it).
struct PdfPage {
    QString words;
    // The raster outlines supply the count of inked pixels. Callers compare differ with it, so the
    // allowed error grows with the amount of text.
    int inked = 0, differ = 0;
};

PdfPage PrintedAndFilled(const std::function<void(Dc &)> &draw)
{
    PdfPage out;
    QTemporaryDir dir;
    const QString file = dir.filePath("t.pdf");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return out;
        // The map sits between the writer and the file, so the PDF passes through it on its way
        // out. NoteGlyphTextIn gives the context the same map. At the end of the block the
        // context, the writer, the map and the file go in that order, so the PDF is complete
        // before the tools below open it.
        PdfTextMap map(&f);
        QPdfWriter pdf(&map);
        pdf.setResolution(150);
        pdf.setPageSize(QPageSize(QPageSize::A6));
        pdf.setPageMargins({});
        DeviceDc dc(&pdf);
        dc.NoteGlyphTextIn(&map);
        EXPECT_TRUE(dc.DrawsGlyphs());
        draw(dc);
    }
    QProcess text;
    text.start("pdftotext", {file, "-"});
    EXPECT_TRUE(text.waitForFinished(30000));
    out.words = QString::fromUtf8(text.readAllStandardOutput());
    QProcess raster;
    // The page is rendered at the writer's own 150 dpi, so its pixels can be compared one to one
    // with the raster outlines. With -singlefile the output is called page.pgm, without a page
    // number.
    raster.start("pdftoppm", {"-r", "150", "-gray", "-singlefile", file, dir.filePath("page")});
    EXPECT_TRUE(raster.waitForFinished(30000));
    const QImage page(dir.filePath("page.pgm"));
    if (page.isNull())
        return out;
    // Same size and resolution as the rendered page; DrawLines reads the resolution back through
    // GetDeviceCaps and so scales alike on both.
    RasterDc outlines(page.width(), page.height(), 150, 150);
    outlines.SetPrinting(true);
    draw(outlines);
    outlines.End();
    const QImage &own = *outlines.ReadBackImage();
    // Ink is anything darker than mid grey. A position outside the picture counts as blank, so the
    // neighbour search can run over the edges.
    auto ink = [](const QImage &img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
    };
    auto near = [&](const QImage &img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(img, x + dx, y + dy))
                    return true;
        return false;
    };
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            out.inked += ink(own, x, y);
            // Counted in both directions: an outline pixel missing from the page, and page ink
            // where no outline is. A shift of one pixel is forgiven in either case.
            out.differ += (ink(own, x, y) && !near(page, x, y)) || (ink(page, x, y) && !near(own, x, y));
        }
    return out;
}

// Positions are in 0.1 mm and the escapement in tenths of a degree. The weight comes last with a
// default, so that lines in normal weight can leave it out.
struct TextLine {
    const char *face;
    int escapement;
    int x, y;
    const char *text;
    int weight = FW_NORMAL;
};

// Lines of text in 0.1 mm, each by TextOut or as the pieces of PolyTextOut.
void DrawLines(Dc &dc, const std::vector<TextLine> &lines, bool pieces)
{
    dc.SetMapMode(MM_ANISOTROPIC); // 0.1 mm
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    for (const TextLine &l : lines) {
        LOGFONT lf;
        // An em of 6 mm, which is 60 * 150 / 254, or about 35 pixels, at the resolution of the PDF
        // tests.
        lf.lfHeight = -60;
        lf.lfEscapement = lf.lfOrientation = l.escapement;
        lf.lfWeight = l.weight;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.setFaceName(codepage::fromUtf8(l.face).value());
        dc.SelectFont(Font::create(lf));
        const std::string text = codepage::fromUtf8(l.text).value();
        if (pieces)
            EXPECT_TRUE(dc.PolyTextOut({{double(l.x), double(l.y), text}}));
        else
            EXPECT_TRUE(dc.TextOut(l.x, l.y, text));
    }
}

} // namespace

// PDF files keep text as text: the face is embedded, the words can be found
// and copied, and each glyph lands where the outline would have been filled.
TEST(DcDevice, PdfTextStaysTextWhereTheOutlinesWouldBe)
{
    // The face with the @ prefix holds glyphs for vertical writing. Its escapement of 2700 makes
    // the line run down the page.
    const PdfPage page = PrintedAndFilled([](Dc &dc) {
        DrawLines(dc,
                  {{"ＭＳ 明朝", 0, 100, 100, "山田 太郎 様"},
                   {"ＭＳ ゴシック", 300, 100, 500, "東京都千代田区"},
                   {"@ＭＳ ゴシック", 2700, 850, 100, "縦書きー１２３"}},
                  false);
    });
    EXPECT_TRUE(page.words.contains(QString::fromUtf8("山田"))) << page.words.toStdString();
    EXPECT_TRUE(page.words.contains(QString::fromUtf8("太郎"))) << page.words.toStdString();
    for (const char *ch : {"千", "縦", "１"}) // turned lines come out a character at a time
        EXPECT_TRUE(page.words.contains(QString::fromUtf8(ch))) << ch;
    // A page with hardly any ink would meet the next limit without showing anything.
    EXPECT_GT(page.inked, 2000);
    EXPECT_LT(page.differ, page.inked / 100);
}

// The program's own bold (for faces without one) and the vertical forms of
// small kana and the long vowel mark are no glyphs a character of the face
// names: the page shows their outlines, and the text still reads as drawn,
// by TextOut and by the pieces of PolyTextOut alike.
TEST(DcDevice, PdfTextOfBoldAndVerticalFormsReadsAsDrawn)
{
    for (bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "PolyTextOut" : "TextOut");
        const PdfPage page = PrintedAndFilled([pieces](Dc &dc) {
            DrawLines(dc,
                      {{"IPAGothic", 0, 50, 100, "BoldName太字", FW_BOLD},
                       {"@IPAGothic", 2700, 850, 50, "トウキョウノースタワー"},
                       {"@IPAGothic", 2700, 650, 50, "ショート", FW_BOLD}},
                      pieces);
        });
        // A turned line comes out of pdftotext broken between characters, so white space is
        // removed before the words are looked for.
        const QString words = QString(page.words).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char *text : {"BoldName太字", "トウキョウノースタワー", "ショート"})
            EXPECT_TRUE(words.contains(QString::fromUtf8(text))) << text << ": " << words.toStdString();
        EXPECT_GT(page.inked, 2000);
        EXPECT_LT(page.differ, page.inked / 100);
    }
}

// Text inside a clip prints as it would under the clip, which the file may
// leave out; text that crosses the clip's edge is cut there, straight and
// turned and vertical alike.
TEST(DcDevice, PdfTextIsCutWhereItCrossesTheClip)
{
    const PdfPage page = PrintedAndFilled([](Dc &dc) {
        // A rounded rectangle of about 10 to 85 mm across and 10 to 76 mm
        // down (150 dpi).
        const Region clip = Region::FromRoundRect({60, 60, 500, 450}, 80, 80);
        // The region is in device pixels, so the mapping that DrawLines sets afterwards does not
        // move it.
        dc.SelectClipRgn(&clip);
        DrawLines(dc,
                  {{"ＭＳ 明朝", 0, 250, 200, "山田 太郎 様"},
                   {"ＭＳ ゴシック", 0, 50, 400, "東京都千代田区丸の内"},
                   {"ＭＳ ゴシック", 300, 300, 700, "株式会社ベスク商事"},
                   {"@ＭＳ ゴシック", 2700, 800, 500, "縦書きー１２３"}},
                  true);
    });
    // Only a word wholly inside the clip is looked for, since text that is cut or left out need
    // not be found.
    EXPECT_TRUE(page.words.contains(QString::fromUtf8("山田"))) << page.words.toStdString();
    EXPECT_GT(page.inked, 2000);
    EXPECT_LT(page.differ, page.inked / 100);
}

namespace {

// The page content streams of a PDF file, inflated.
std::vector<QByteArray> PdfStreams(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    std::vector<QByteArray> out;
    for (qsizetype at = all.indexOf("stream\n"); at >= 0; at = all.indexOf("stream\n", at)) {
        at += 7;
        const qsizetype end = all.indexOf("endstream", at);
        if (end < 0)
            break;
        QByteArray packed = all.mid(at, end - at);
        // qUncompress expects four bytes with the length, high byte first, ahead of the zlib data,
        // and a PDF stream has none. 00 10 00 00 stands for 1 MiB.
        packed.prepend(QByteArray("\x00\x10\x00\x00", 4)); // a size hint for qUncompress
        out.push_back(qUncompress(packed));
        at = end;
    }
    return out;
}

} // namespace

// Pieces drawn together make the very page that a TextOut a piece makes, for
// turned and vertical fonts and the modes that draw piece by piece; a blank
// piece adds nothing to the page.
TEST(DcDevice, PiecesTogetherMakeThePageTextOutMakes)
{
    struct Case {
        const char *face;
        int escapement;
        int bkMode;
        int align;
    } cases[] = {
        {"ＭＳ 明朝", 0, TRANSPARENT, TA_TOP | TA_LEFT},
        {"ＭＳ ゴシック", 300, TRANSPARENT, TA_BASELINE | TA_LEFT},
        {"@ＭＳ ゴシック", 2700, TRANSPARENT, TA_TOP | TA_LEFT},
        {"ＭＳ 明朝", 0, OPAQUE, TA_TOP | TA_LEFT},
        {"ＭＳ 明朝", 0, TRANSPARENT, TA_TOP | TA_CENTER},
    };
    QTemporaryDir dir;
    auto page = [&](const Case &c, const std::vector<const char *> &texts, bool together) {
        std::vector<std::string> cp932;
        for (const char *t : texts)
            cp932.push_back(codepage::fromUtf8(t).value());
        std::vector<Dc::TextPiece> pieces;
        // A blank text is skipped when drawing apart but kept as a piece when drawing together,
        // which shows that it adds nothing. Positions come from k, so dropping one does not move
        // the others.
        for (size_t k = 0; k < cp932.size(); ++k)
            if (!cp932[k].empty() || together)
                pieces.push_back({double(100 + int(k) * 53), double(200 + int(k % 2) * 7), cp932[k]});
        const QString file = dir.filePath("t.pdf");
        {
            QPdfWriter pdf(file);
            pdf.setResolution(600);
            DeviceDc dc(&pdf);
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(254, 254);
            dc.SetViewportExt(600, 600);
            dc.SetBkMode(c.bkMode);
            dc.SetTextAlign(c.align);
            LOGFONT lf;
            lf.lfHeight = -50;
            lf.lfEscapement = lf.lfOrientation = c.escapement;
            lf.lfCharSet = SHIFTJIS_CHARSET;
            lf.setFaceName(codepage::fromUtf8(c.face).value());
            dc.SelectFont(Font::create(lf));
            // The rectangles before and after the text show that both ways of drawing leave the
            // same pen, brush and position state behind in the page.
            dc.Rectangle(10, 10, 20, 20);
            if (together) {
                EXPECT_TRUE(dc.PolyTextOut(pieces));
            } else {
                for (const Dc::TextPiece &p : pieces)
                    EXPECT_TRUE(dc.TextOut(p.x, p.y, p.cp932));
            }
            dc.Rectangle(30, 30, 40, 40);
        }
        // Read only after the block has closed the writer. The next call uses the same file name,
        // so the streams have to be taken out now.
        return PdfStreams(file);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.escapement) + " " + std::to_string(c.bkMode) +
                     " " + std::to_string(c.align));
        const auto apart = page(c, {"山", "田", "太", "郎", "A", "様", ""}, false);
        ASSERT_FALSE(apart.empty());
        // Tj is the PDF operator that shows text, so the pieces went out as glyphs and not as
        // filled outlines.
        EXPECT_TRUE(apart.front().contains("Tj"));
        EXPECT_EQ(apart, page(c, {"山", "田", "太", "郎", "A", "様", ""}, true));
        // The mask 6 picks out the horizontal alignment: left is 0, right 2 and centre 6. A space
        // is compared with an empty piece only in transparent mode, as opaque mode would paint a
        // background behind the space.
        if (c.bkMode == TRANSPARENT && (c.align & 6) == TA_LEFT) {
            EXPECT_EQ(page(c, {"山", "田", " ", "太", "郎", "A", "様"}, true),
                      page(c, {"山", "田", "", "太", "郎", "A", "様"}, true));
        }
    }
}

TEST(DcRecording, KeepsDeviceGeometryAndState)
{
    RecordingDc dc(1000, 1000, 96);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    // Two pixels a unit: the recorded points and the pen width of 3 must both come out doubled.
    dc.SetViewportExt(2, 2);
    dc.SelectPen(Pen::Geometric(PS_SOLID | PS_JOIN_MITER, 3, RGB(1, 2, 3)));
    dc.SetROP2(R2_MASKPEN);
    IntPoint pts[3] = {{0, 0}, {10, 0}, {10, 5}};
    dc.Polyline(pts, 3);
    // A single point makes no line, so nothing is recorded and the count below stays at 1.
    dc.Polyline(pts, 1); // refused
    ASSERT_EQ(dc.ops.size(), 1u);
    const DcOp &op = dc.ops[0];
    EXPECT_EQ(op.kind, DcOp::Polyline);
    EXPECT_EQ(op.points, (std::vector<IntPoint>{{0, 0}, {20, 0}, {20, 10}}));
    EXPECT_DOUBLE_EQ(op.penWidth, 6.0);
    EXPECT_EQ(op.rop2, R2_MASKPEN);
    EXPECT_FALSE(op.clipped);
}

TEST(DcPackedDib, DecodesCheckedBitmaps)
{
    // A 2 x 2, 1 bit per pixel bitmap: bottom row 10, top row 01.
    std::vector<uint8_t> dib(40 + 8 + 8, 0);
    // Writes little-endian, low byte first, as the fields of a DIB are stored.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = uint8_t(v >> (8 * i));
    };
    // A header of 40 bytes, then width and height. The positive height means that the bottom row
    // is stored first.
    put32(0, 40);
    put32(4, 2);
    put32(8, 2);
    dib[12] = 1;
    dib[14] = 1;
    put32(40, 0x000000); // colour 0 black
    // Stored as FF 00 00 00 in the order blue, green, red, so colour 1 is pure blue, as the pixel
    // checks expect.
    put32(44, 0x0000FF); // colour 1 red (b, g, r order: r = 0)... blue byte first
    // The highest bit is the leftmost pixel, and rows are padded to 4 bytes, so the next one
    // starts at 52.
    dib[48] = 0x80;      // bottom row: 1 0
    dib[52] = 0x40;      // top row: 0 1
    QImage img = DecodePackedDib(dib);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    // Cut after the first stored row, so the second lies beyond the buffer and the bitmap must be
    // refused.
    dib.resize(52); // short of its rows
    EXPECT_TRUE(DecodePackedDib(dib).isNull());
    // With this width, rounding a row up to 32 bits would overflow a signed 32-bit sum, so the
    // size check must not be fooled by a wrapped value.
    put32(4, 0x7FFFFFFF);
    EXPECT_TRUE(DecodePackedDib(dib).isNull());
}

namespace {

// The horizontal strokes of 日 in the middle column of its ink, on a white
// surface, at an em height of size pixels.
int StrokesOfHi(RasterDc &dc, int size)
{
    LOGFONT lf;
    lf.lfHeight = -size;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.setFaceName(codepage::fromUtf8("ＭＳ 明朝").value());
    dc.SelectFont(Font::create(lf));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(4, 4, codepage::fromUtf8("日").value());
    dc.End();
    const QImage &img = dc.Image();
    // The limit is close to white, so that a stroke drawn only in light grey still counts.
    auto ink = [&](int x, int y) { return qGray(img.pixel(x, y)) < 230; };
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (ink(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Nothing was drawn, so there is no middle column to look at.
    if (right < left)
        return 0;
    // The middle column misses the two upright sides of the character and crosses only its
    // horizontal strokes.
    const int x = (left + right) / 2;
    int runs = 0;
    // A stroke is counted at its first ink pixel from the top. Two strokes that run together count
    // as one, and so lower the result.
    for (int y = 0; y < img.height(); ++y)
        if (ink(x, y) && (y == 0 || !ink(x, y - 1)))
            ++runs;
    return runs;
}

} // namespace

TEST(DcText, SmallTextOnScreenKeepsEveryStrokeAndPrintingStaysSharp)
{
    for (int size = 8; size <= 16; ++size) {
        // The text starts at (4, 4), so the extra 8 pixels leave a margin of 4 around the em
        // square.
        RasterDc screen(size + 8, size + 8);
        screen.SetSmoothText(true);
        EXPECT_EQ(StrokesOfHi(screen, size), 3) << size << " pixels";
    }
    // Printing keeps the device's own look: no grey levels.
    RasterDc band(20, 20);
    band.SetPrinting(true);
    // Smooth text is asked for on purpose: the printing flag must win over it.
    band.SetSmoothText(true);
    // The stroke count does not matter here; the call only draws the text whose pixels are checked
    // next.
    StrokesOfHi(band, 12);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int g = qGray(band.Image().pixel(x, y));
            ASSERT_TRUE(g == 0 || g == 255) << x << "," << y;
        }
}
