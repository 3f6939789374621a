// Drawing of parts: the render cache (mask values over a known background,
// reuse and rebuilding, reduction, the print-job rules), grey frames, handles
// and exclusive-or feedback, and the render-cache keys.
#include "PartsTestSupport.h"
#include "foundation/Screen.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"
#include "parts/OffscreenCompose.h"
#include "parts/StockParamParts.h"
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"

#include <gtest/gtest.h>

namespace {

// A rectangle filled red without an outline, counting its renderings.
class CTestPaintPart : public CLbRectParts
{
public:
    using CLbRectParts::CLbRectParts;
    // Tells which way Draw went: a direct drawing adds one, building the cached image adds two,
    // and reusing it adds nothing.
    int renders = 0;
    int64_t largestSurface = 0; // pixels of the largest device drawn on
    void DrawDirect(Dc *dc, DRAWOPTIONS *) override
    {
        ++renders;
        const IntSize size = dc->DeviceSize();
        largestSurface = std::max(largestSurface, int64_t(size.cx) * size.cy);
        dc->SelectPen(Pen::Null());
        dc->SelectBrush(Brush::Solid(RGB(255, 0, 0)));
        CPointD c[4];
        GetBoundPolygon(c, 0);
        // Corners 0 and 2 are diagonally opposite, so they are enough to span the rectangle.
        dc->Rectangle(RoundToInt(c[0].x), RoundToInt(c[0].y), RoundToInt(c[2].x), RoundToInt(c[2].y));
    }
};

// Has no red, while the part is pure red: the red channel then shows the part's share of a blend
// and the blue channel the ground's.
constexpr COLORREF kGround = RGB(0, 0, 200);

struct Canvas {
    RasterDc dc{200, 200};
    Canvas() { dc.FillRect({0, 0, 200, 200}, Brush::Solid(kGround)); }
    COLORREF at(int x, int y)
    {
        // Ends pending painting so that the image is complete before a pixel is read. Drawing can
        // go on afterwards, as the reuse test does on its canvas.
        dc.End();
        QRgb p = dc.Image().pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
};

// What the blend gives per byte: (image × m + ground × (256 − m)) >> 8.
int Blend(int image, int ground, int m)
{
    // At 50 percent m is 127, so red over the ground gives 255 x 127 >> 8 = 126 in red and 200 x
    // 129 >> 8 = 100 in blue. The shift cuts, so even m = 255 turns 255 over 0 into 254.
    return (image * m + ground * (256 - m)) >> 8;
}

// The mask value of a transparency: 255 − 2.55 × percent, cut toward zero.
int MaskOf(int transparency)
{
    // 50 percent gives 127.5, cut to 127; 99 percent gives 2.55, cut to 2, so such a part still
    // leaves a trace.
    return int(255 - transparency * 2.55);
}

} // namespace

TEST(RenderCache, TransparentPartOverAKnownBackground)
{
    ServicesScope services;
    for (int transparency : {0, 20, 50, 99}) {
        SCOPED_TRACE(transparency);
        Canvas canvas;
        CTestPaintPart part(CRectD(20, 20, 80, 60));
        part.SetBlockEffect({transparency, 0});
        part.Draw(&canvas.dc, nullptr);
        int m = MaskOf(transparency);
        COLORREF inside = canvas.at(50, 40);
        // With no effect at all the part must skip the cache: the blend could reach only 254 in
        // red, not the full 255 expected here.
        if (transparency == 0) {
            EXPECT_EQ(inside, RGB(255, 0, 0)); // drawn directly
            EXPECT_EQ(part.GetCachedImage(), nullptr);
            continue;
        }
        EXPECT_EQ(GetRValue(inside), Blend(255, 0, m));
        EXPECT_EQ(GetGValue(inside), 0);
        EXPECT_EQ(GetBValue(inside), Blend(0, 200, m));
        EXPECT_EQ(canvas.at(17, 17), kGround); // in the extent, not in the part
        EXPECT_EQ(canvas.at(120, 120), kGround);
        ASSERT_NE(part.GetCacheKey(), nullptr);
        // The part is 60 x 40 and its extent adds 5 pixels on each side, giving 70 x 50. That is
        // why (17, 17) above lies in the extent but outside the part.
        EXPECT_EQ(part.GetCacheKey()->deviceWidth, 70);
        EXPECT_EQ(part.GetCacheKey()->deviceHeight, 50);
    }
}

TEST(RenderCache, ReusedWhileTheKeyHoldsAndRebuiltOtherwise)
{
    ServicesScope services;
    Canvas canvas;
    CTestPaintPart part(CRectD(20, 20, 80, 60));
    part.SetBlockEffect({30, 0});
    part.Draw(&canvas.dc, nullptr);
    // Rendering over two different grounds is what lets covered pixels be told from empty ones.
    EXPECT_EQ(part.renders, 2); // over white and over black
    CScreen *first = part.GetCachedImage();
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(part.renders, 2);

    // Position is not part of the key, so a moved part is laid down from the same image.
    part.Move(37, 11);
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(part.renders, 2);
    EXPECT_EQ(part.GetCachedImage(), first);
    // The point (87, 51) lies right of the first position, whose part ended at x = 80, so it has
    // been blended just once despite three drawings.
    EXPECT_EQ(GetRValue(canvas.at(50 + 37, 40 + 11)), Blend(255, 0, MaskOf(30)));

    part.MoveHandle(nullptr, 4, 5, 0); // one corner moved relative to the other
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(part.renders, 4);

    // A single percent of transparency is enough to make the stored key stale.
    part.SetBlockEffect({31, 0});
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(part.renders, 6);

    // A zoom changes the device size; going back renders again too.
    canvas.dc.SetMapMode(MM_ANISOTROPIC);
    canvas.dc.SetViewportExt(2, 2);
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(part.renders, 8);
    canvas.dc.SetMapMode(MM_TEXT);
    part.Draw(&canvas.dc, nullptr);
    // A part holds one image, the latest, so the rendering for the earlier size is gone.
    EXPECT_EQ(part.renders, 10);

    part.SetAngle(10);
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(part.renders, 12);

    CLbPage page;
    auto *owned = new CTestPaintPart(CRectD(0, 0, 10, 10));
    owned->SetBlockEffect({10, 0});
    // The page takes over the part, which is therefore not deleted here, and can clear its cache
    // along with it.
    page.AddPart(owned);
    owned->Draw(&canvas.dc, nullptr);
    EXPECT_NE(owned->GetCachedImage(), nullptr);
    page.FreeRenderCaches();
    EXPECT_EQ(owned->GetCachedImage(), nullptr);
    std::unique_ptr<CLbParts> copy(part.Clone());
    // A clone starts without an image, although the part it came from holds one.
    EXPECT_EQ(copy->GetCachedImage(), nullptr);
}

TEST(RenderCache, WhenTheCacheIsUsed)
{
    ServicesScope services;
    Canvas canvas;
    CTestPaintPart part(CRectD(20, 20, 80, 60));
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(part.renders, 1); // no effect: always direct

    // The second number alone calls for the cache, even with transparency 0.
    part.SetBlockEffect({0, 8});
    CLbEventDefine options;
    options.m_bNoRenderCache = 1;
    part.Draw(&canvas.dc, &options);
    // The option forces one direct drawing and leaves no image behind.
    EXPECT_EQ(part.renders, 2);
    EXPECT_EQ(part.GetCachedImage(), nullptr);
    options.m_bNoRenderCache = 0;
    part.Draw(&canvas.dc, &options);
    EXPECT_EQ(part.renders, 4);
    EXPECT_NE(part.GetCachedImage(), nullptr);

    // Printing straight to the printer when the profile asks for it.
    services.services.printDirect = 1;
    RecordingDc printer(2000, 2000, 600, true);
    // The image from the screen drawing is dropped first; otherwise the null check below could not
    // show that the printer drawing made none.
    part.FreeRenderCache();
    part.Draw(&printer, nullptr);
    EXPECT_EQ(part.renders, 5);
    EXPECT_EQ(part.GetCachedImage(), nullptr);
    part.Draw(&canvas.dc, nullptr);
    // The setting concerns printers only: on the screen the same part goes through the cache
    // again, which adds two renderings.
    EXPECT_EQ(part.renders, 7);
}

TEST(RenderCache, PrintJobKeepsThePrinterCache)
{
    ServicesScope services;
    CTestPaintPart part(CRectD(20, 20, 80, 60));
    part.SetBlockEffect({40, 0});
    // Stands in for a printer with real pixels; twice the device resolution makes its cached image
    // differ in size from the one a screen would need.
    RasterDc printer(400, 400, 192, 192);
    printer.SetPrinting(true);
    printer.SetMapMode(MM_ANISOTROPIC);
    printer.SetViewportExt(2, 2);
    // While this is set, an image made for the printer is kept and drawings on the screen must not
    // replace it.
    services.services.printJob = true;
    part.Draw(&printer, nullptr);
    CScreen *printerCache = part.GetCachedImage();
    ASSERT_NE(printerCache, nullptr);
    int renders = part.renders;

    Canvas canvas;
    part.Draw(&canvas.dc, nullptr);
    // The screen gets an image of its own size and correct colours, not the printer's image.
    EXPECT_EQ(GetRValue(canvas.at(50, 40)), Blend(255, 0, MaskOf(40)));
    // A fresh canvas, because a second blend on the first one would no longer start from the plain
    // ground.
    Canvas again;
    part.Draw(&again.dc, nullptr);
    // Two screen drawings at two renderings each; neither result was kept, or the second would
    // have added nothing.
    EXPECT_EQ(part.renders, renders + 4); // afresh each time
    EXPECT_EQ(part.GetCachedImage(), printerCache);
}

TEST(RenderCache, LargePartsAreReducedOnScreen)
{
    ServicesScope services;
    RecordingDc screen(4000, 4000);
    CTestPaintPart part(CRectD(5, 5, 1995, 995)); // 2000 × 1000 with the margin
    part.SetBlockEffect({10, 0});
    part.Draw(&screen, nullptr);
    ASSERT_NE(part.GetCacheKey(), nullptr);
    // Held at half size in each direction, a quarter of the pixels.
    EXPECT_EQ(part.GetCacheKey()->deviceWidth, 1000);
    EXPECT_EQ(part.GetCacheKey()->deviceHeight, 500);
    EXPECT_FALSE(screen.ops.empty());
}

TEST(RenderCache, PartOutsideTheClipSetsNoPixel)
{
    ServicesScope services;
    Canvas canvas;
    canvas.dc.IntersectClipRect(0, 0, 10, 10);
    CTestPaintPart part(CRectD(100, 100, 150, 150));
    part.SetBlockEffect({10, 0});
    part.Draw(&canvas.dc, nullptr);
    // The image is built and kept even though the clip hides the whole part; only the final copy
    // is cut off.
    EXPECT_NE(part.GetCachedImage(), nullptr);
    EXPECT_EQ(canvas.at(120, 120), kGround);
}

TEST(RenderCache, HugeUnblurredPartRendersOnlyWhatTheDeviceShows)
{
    // A part reaching far past the device (small enough to be rendered at
    // full resolution), printed and on the screen: its edges inside the
    // device blend as ever, and what is rendered off-screen is no larger
    // than the device.
    ServicesScope services;
    for (bool printing : {true, false}) {
        SCOPED_TRACE(printing);
        Canvas canvas;
        canvas.dc.SetPrinting(printing);
        CTestPaintPart part(CRectD(50, 60, 1000, 1100));
        part.SetBlockEffect({40, 0});
        // The part is 950 x 1050 and the device shows just its upper left 150 x 140.
        part.Draw(&canvas.dc, nullptr);
        EXPECT_LE(part.largestSurface, 200 * 200);
        // An image of the visible piece alone is not kept for later drawings.
        EXPECT_EQ(part.GetCachedImage(), nullptr);
        const int m = MaskOf(40);
        EXPECT_EQ(canvas.at(49, 100), kGround);
        EXPECT_EQ(canvas.at(100, 59), kGround);
        // The part's own corner, the last pixel of the device and a point on the top edge:
        // together with the two ground pixels just outside, they pin the edges to the exact pixel.
        for (auto [x, y] : {std::pair{50, 60}, {199, 199}, {120, 60}})
            EXPECT_EQ(canvas.at(x, y), RGB(Blend(255, 0, m), 0, Blend(0, 200, m))) << x << "," << y;
    }
}

TEST(RenderCache, ClippedHatchedPartShowsWhatTheWholeShows)
{
    // A large transparent hatched part that the device shows a piece of:
    // the piece shows the hatch where the whole rendering has it, printed
    // (the whole in two bands; the piece across their seam) and on the
    // screen (held at half size).
    class CHatchPart : public CLbRectParts
    {
    public:
        using CLbRectParts::CLbRectParts;
        void DrawDirect(Dc *dc, DRAWOPTIONS *) override
        {
            dc->SelectPen(Pen::Null());
            dc->SelectBrush(Brush::Hatch(HS_DIAGCROSS, RGB(255, 0, 0)));
            // The size is fixed rather than taken from the part, so the whole and the clipped run
            // issue the same call.
            dc->Rectangle(0, 0, 1800, 1800);
        }
    };
    ServicesScope services;
    // Odd starting coordinates keep the piece off the grid of a half-size rendering, where a shift
    // of one pixel would show.
    const IntRect window{1003, 851, 1181, 961};
    for (bool printing : {true, false}) {
        SCOPED_TRACE(printing);
        auto render = [&](bool clipped) {
            RasterDc dc(1800, 1800);
            dc.SetPrinting(printing);
            dc.FillRect({0, 0, 1800, 1800}, Brush::Solid(kGround));
            if (clipped)
                dc.IntersectClipRect(window.left, window.top, window.right, window.bottom);
            // Made anew for each run, so the clipped run cannot reuse the image of the whole.
            CHatchPart part(CRectD(0, 0, 1800, 1800));
            part.SetBlockEffect({40, 0});
            part.Draw(&dc, nullptr);
            dc.End();
            // A deep copy, because the device context and its image end with this call.
            return dc.Image().copy();
        };
        const QImage whole = render(false), clipped = render(true);
        int differ = 0, lines = 0;
        for (int y = window.top; y < window.bottom; ++y)
            for (int x = window.left; x < window.right; ++x) {
                differ += whole.pixel(x, y) != clipped.pixel(x, y);
                // Counts pixels unlike the window's first one; without enough of them the window
                // would be plain and the comparison would prove nothing.
                lines += whole.pixel(x, y) != whole.pixel(window.left, window.top);
            }
        EXPECT_GT(lines, 1000);
        EXPECT_EQ(differ, 0);
    }
}

TEST(Drawing, GreyFramesFollowTheBlockFrameView)
{
    auto greyLines = [](RecordingDc &dc) {
        int n = 0;
        for (const DcOp &op : dc.ops)
            if (op.kind == DcOp::Polyline && op.pen.color == RGB(200, 200, 200))
                ++n;
        return n;
    };
    CLbRectParts part(CRectD(0, 0, 50, 50));
    CLbEventDefine options;
    for (int view : {0, 1, 2}) {
        options.m_nBlockFrameView = view;
        RecordingDc dc;
        part.Draw(&dc, &options);
        // Value 1 alone brings the frame; 0 and 2 both leave it out.
        EXPECT_EQ(greyLines(dc), view == 1 ? 1 : 0) << view;
    }
    options.m_nBlockFrameView = 1;
    options.m_bNoFrames = 1;
    RecordingDc dc;
    part.Draw(&dc, &options);
    // The no-frames option wins over a view that asks for frames.
    EXPECT_EQ(greyLines(dc), 0);
    RecordingDc printer(2000, 2000, 600, true);
    options.m_bNoFrames = 0;
    part.Draw(&printer, &options);
    // The options are the ones that gave a frame on the screen, so it is the printer that
    // suppresses it.
    EXPECT_EQ(greyLines(printer), 0);
}

TEST(Drawing, BaseHandlesAreRedBlueAndBlack)
{
    FakeWindow window;
    CLbEventDefine host;
    host.m_pWindow = &window;
    CLbRectParts part(CRectD(0, 0, 100, 50));
    RecordingDc dc;
    part.DrawHandles(&dc, &host, 0, 0);
    ASSERT_EQ(dc.ops.size(), 8u);
    // Drawn from the last handle to the first.
    EXPECT_EQ(dc.ops.back().brush.color, RGB(255, 0, 0));
    // In reverse order ops[1] is handle 6 and ops[0] handle 7. Handle 0 is drawn last and so stays
    // on top where handles overlap.
    EXPECT_EQ(dc.ops[1].brush.color, RGB(0, 0, 255));
    EXPECT_EQ(dc.ops[0].brush.color, RGB(0, 0, 0));
    // Half size 3 pixels in fine selection with the base host.
    EXPECT_EQ(dc.ops.back().rect, (IntRect{-3, -3, 3, 3}));
}

TEST(Drawing, FeedbackDrawnTwiceLeavesTheWindowAsItWas)
{
    ScreenMirror mirror;
    mirror.Resize(300, 300);
    mirror.Image().fill(Qt::white);
    // A separate copy, since the feedback changes the mirror's image in place.
    QImage before = mirror.Image().copy();
    FakeWindow window;
    window.mirror = &mirror;
    CLbEventDefine host;
    host.m_pWindow = &window;
    CLbRectParts part(CRectD(20, 20, 120, 80));
    part.SetAngle(20);

    // Exclusive-or drawing undoes itself only when repeated with the same arguments, so each call
    // here has an exact twin.
    host.TrackPartOffset(&part, {15, 10});
    EXPECT_NE(mirror.Image(), before);
    host.TrackPartOffset(&part, {15, 10});
    EXPECT_EQ(mirror.Image(), before);

    part.TrackHandle(&host, 4, 30, 5);
    part.TrackScale(&host, 1.5, 2, {70, 50});
    part.TrackRotate(&host, 45);
    // Shows that the overlapping feedback did draw something; without it the final comparison
    // could pass on a window never touched.
    EXPECT_NE(mirror.Image(), before);
    part.TrackRotate(&host, 45);
    part.TrackScale(&host, 1.5, 2, {70, 50});
    part.TrackHandle(&host, 4, 30, 5);
    EXPECT_EQ(mirror.Image(), before);
}

TEST(CacheKeys, WhatMakesAKeyStale)
{
    IntSize size{40, 30};
    CLbRectParts rect(CRectD(0, 0, 10, 10));
    CStockParamRectParts key;
    key.Store(&rect, size);
    EXPECT_TRUE(key.IsSame(&rect, size));
    EXPECT_FALSE(key.IsSame(&rect, {41, 30}));
    // Even a fractional move keeps the key, since only a change relative to the part itself
    // counts.
    rect.Move(3.25, -7);
    EXPECT_TRUE(key.IsSame(&rect, size));
    rect.Flip(nullptr, 1);
    EXPECT_FALSE(key.IsSame(&rect, size));

    CLbGroupParts group;
    auto *a = new CLbRectParts(CRectD(0, 0, 10, 10));
    auto *b = new CLbRectParts(CRectD(20, 0, 30, 10));
    std::list<CLbParts *> parts{a, b};
    group.AddParts(parts);
    // The group supplies its own kind of key, which takes its children into account.
    std::unique_ptr<CStockParamParts> groupKey(group.CreateStockParam());
    groupKey->Store(&group, size);
    EXPECT_TRUE(groupKey->IsSame(&group, size));

    // Children in another order, or one replaced by an equal copy.
    CLbGroupParts reordered;
    // Clones are needed because the originals already belong to the first group.
    std::list<CLbParts *> swapped{b->Clone(), a->Clone()};
    reordered.AddParts(swapped);
    EXPECT_FALSE(groupKey->IsSame(&reordered, size));
    CLbGroupParts copied;
    std::list<CLbParts *> same{a->Clone(), b->Clone()};
    copied.AddParts(same);
    // The children match in shape and order, yet the key is refused, so looking alike is not
    // enough for a match.
    EXPECT_FALSE(groupKey->IsSame(&copied, size));
}

TEST(Drawing, GroupDrawsTheChildrenInsideTheClipOnScreen)
{
    CLbGroupParts group;
    auto *near = new CTestPaintPart(CRectD(0, 0, 20, 20));
    auto *far = new CTestPaintPart(CRectD(500, 500, 520, 520));
    std::list<CLbParts *> parts{near, far};
    group.AddParts(parts);
    RecordingDc screen(1000, 1000);
    // Leaves the first child inside and the second, at 500, well outside.
    screen.IntersectClipRect(0, 0, 100, 100);
    group.Draw(&screen, nullptr);
    EXPECT_EQ(near->renders, 1);
    EXPECT_EQ(far->renders, 0);
    RecordingDc printer(1000, 1000, 600, true);
    printer.IntersectClipRect(0, 0, 100, 100);
    group.Draw(&printer, nullptr);
    // A printer gets every child whatever the clip, so the far one is rendered here for the first
    // time.
    EXPECT_EQ(far->renders, 1);
}

TEST(OffscreenCompose, AClippedMagnifiedRenderingLaysTheSamePixelsInsideTheClip)
{
    // A 10 x 10 rendering with a graded picture and mask, held at a quarter
    // of its 40 x 40 device size.
    CScreen image;
    ASSERT_TRUE(image.CreateBlank({10, 10}, true));
    DibLayout il, ml;
    ASSERT_TRUE(GetDibLayout(image.Image()->Block(), il) && GetDibLayout(image.Mask()->Block(), ml));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The factors keep the bytes in range and distinct: at most 9 x 25 = 225 here and 18 x
            // 13 = 234 in the mask, so a pixel taken from the wrong place gives another colour.
            uint8_t *p = il.row(image.Image()->GetData(), y) + 3 * x;
            p[0] = uint8_t(x * 25), p[1] = uint8_t(y * 25), p[2] = 200;
            ml.row(image.Mask()->GetData(), y)[x] = uint8_t((x + y) * 13);
        }
    // 40 x 40 device pixels for the 10 x 10 image, which is the magnification of 4 passed below.
    const IntRect device{10, 10, 50, 50};
    auto ground = [](RasterDc &dc) {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                dc.Image().setPixel(x, y, qRgb(x * 4, y * 4, 90));
    };
    RasterDc whole(60, 60), clipped(60, 60);
    ground(whole);
    ground(clipped);
    ComposeOffscreen(whole, image, device, 4);
    // A clip that starts and ends off the magnification's grid.
    clipped.IntersectClipRect(23, 27, 45, 41);
    // Relative to the device rectangle the clip runs from 13 to 35 across and from 17 to 31 down,
    // none a multiple of 4, so the magnified pixels at its borders are cut through.
    ComposeOffscreen(clipped, image, device, 4);
    whole.End();
    clipped.End();
    // Supplies the expected colours outside the clip, where nothing may change.
    RasterDc untouched(60, 60);
    ground(untouched);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Right and bottom are exclusive, as in the clip rectangle.
            const bool inside = x >= 23 && x < 45 && y >= 27 && y < 41;
            const QRgb want = inside ? whole.Image().pixel(x, y) : untouched.Image().pixel(x, y);
            // Stops at the first wrong pixel, so a shifted image does not report hundreds of
            // failures.
            ASSERT_EQ(clipped.Image().pixel(x, y), want) << x << ", " << y;
        }
}
