#include "SheetFixtures.h"

#include "platform/DcRaster.h"
#include "platform/DcRecording.h"

#include <gtest/gtest.h>

namespace {

// A 2 x 6 label sheet in 0.1 mm, like the most common address labels.
FORMDATA labels2x6()
{
    std::vector<double> rows;
    for (int r = 0; r < 6; ++r)
        rows.push_back(225 + 420 * r);
    return makeGridSheet(2, 2100, 2970, {makeGrid(SHAPE_RECT, 900, 420, {150, 1050}, rows)});
}

std::vector<const DcOp *> opsOf(const RecordingDc &dc, DcOp::Kind kind)
{
    std::vector<const DcOp *> out;
    for (const auto &op : dc.ops)
        if (op.kind == kind)
            out.push_back(&op);
    return out;
}

// Draws the sheet at one device pixel per millimetre. The frame is one
// pixel taller than the sheet so that the centre falls on whole pixels: the
// sheet then runs from y = 0.5 (rounded up to 1) to 297.5.
void mapOnePixelPerMm(Dc &dc, const FORMDATA &fd)
{
    fd.SetPreviewMapping(dc, nullptr, true, IntRect{0, 0, 210, 298});
}

uint32_t rgbAt(RasterDc &dc, int x, int y)
{
    return dc.Image().pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(SheetDrawing, PreviewOfALabelSheet)
{
    const FORMDATA fd = labels2x6();
    RecordingDc dc(210, 298);
    mapOnePixelPerMm(dc, fd);
    std::vector<int> marks(12, 0);
    marks[3] = 1;
    fd.DrawPreview(dc, true, true, false, 5, &marks);

    // The sheet's outline, then one rectangle per label in numbering order.
    const auto rects = opsOf(dc, DcOp::Rectangle);
    ASSERT_EQ(rects.size(), 12u);
    EXPECT_EQ(rects[0]->rect, (IntRect{15, 23, 105, 65})); // rounded to device pixels
    EXPECT_EQ(rects[1]->rect, (IntRect{105, 23, 195, 65}));
    EXPECT_EQ(rects[11]->rect, (IntRect{105, 233, 195, 275}));
    EXPECT_FALSE(rects[0]->fill);
    EXPECT_TRUE(rects[3]->fill); // marked: hatched
    EXPECT_EQ(rects[3]->brush.style, BS_HATCHED);
    EXPECT_EQ(rects[5]->pen.color, RGB(255, 0, 0)); // selected: red
    EXPECT_EQ(rects[4]->pen.color, RGB(0, 0, 0));
    const auto lines = opsOf(dc, DcOp::Polyline);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->points.front(), (IntPoint{0, 1}));
    EXPECT_EQ(lines[1]->points.back(), (IntPoint{210, 298}));

    // Pixels: the frame of label 0 is drawn, its inside stays white.
    RasterDc raster(210, 298);
    drawInFrame(raster, fd, IntRect{0, 0, 210, 298});
    raster.End();
    EXPECT_EQ(rgbAt(raster, 15, 40), 0u);
    EXPECT_EQ(rgbAt(raster, 60, 40), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(raster, 60, 23), 0u);
}

TEST(SheetDrawing, DiscWithCentreHoleAndDecorations)
{
    FORMDATA_FIXED disc = makeGrid(SHAPE_DISC, 116, 116, {2}, {2});
    disc.cdCaliber = 43;
    disc.decos = {{SHAPE_LINE, 0, 58, 116, 58, 0}};
    const FORMDATA cd = makeGridSheet(0, 120, 120, {disc});

    RecordingDc dc(120, 120);
    drawInFrame(dc, cd, IntRect{0, 0, 120, 120});
    const auto ellipses = opsOf(dc, DcOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(ellipses[0]->rect, (IntRect{2, 2, 118, 118}));
    EXPECT_EQ(ellipses[1]->rect, (IntRect{60 - 21, 60 - 21, 60 - 21 + 43, 60 - 21 + 43}));
    EXPECT_FALSE(ellipses[1]->fill);
    // The decoration is drawn from the label's corner, dotted.
    const auto lines = opsOf(dc, DcOp::Polyline);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4]->points.front(), (IntPoint{2, 60}));
    EXPECT_EQ(lines[4]->pen.Kind(), PS_DOT);
}

TEST(SheetDrawing, TurnedPreviewAndInches)
{
    // A landscape picture of a portrait sheet: the mapping is turned too.
    const FORMDATA fd = labels2x6();
    RecordingDc dc(297, 210);
    fd.SetPreviewMapping(dc, nullptr, false, IntRect{0, 0, 297, 210});
    fd.DrawPreview(dc, true, false, false);
    const auto rects = opsOf(dc, DcOp::Rectangle);
    ASSERT_EQ(rects.size(), 12u);
    // Turned clockwise, label 0 lies at the top right.
    EXPECT_EQ(rects[0]->rect, (IntRect{297 - 23 - 42, 15, 297 - 23, 105}));

    // A sheet in inches is drawn by tenths of an inch, its labels too.
    const FORMDATA inch = makeGridSheet(1, 4, 11, {makeGrid(SHAPE_RECT, 3.5, 1, {0.25}, {0, 1})});
    RecordingDc idc(40, 110);
    drawInFrame(idc, inch, IntRect{0, 0, 40, 110});
    const auto lines = opsOf(idc, DcOp::Polyline);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]->points.back(), (IntPoint{40, 110}));
    const auto labels = opsOf(idc, DcOp::Rectangle);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1]->rect, (IntRect{2, 10, 37, 20})); // 0.25 in: 2.5 tenths, truncated
}

TEST(SheetDrawing, ShapesAndLabelOutlines)
{
    RecordingDc dc;
    // A Bezier outline without points draws nothing; with points one curve.
    std::vector<CPointD> none;
    DrawSheetShape(dc, SHAPE_BEZIER, nullptr, &none, CRectD(0, 0, 10, 10), 0);
    EXPECT_TRUE(dc.ops.empty());
    std::vector<CPointD> pts{{0, 0}, {5, 0}, {10, 5}, {10, 10}, {3, 3}};
    DrawSheetShape(dc, SHAPE_BEZIER, nullptr, &pts, CRectD(100, 200, 110, 210), 0);
    ASSERT_EQ(dc.ops.size(), 1u);
    EXPECT_EQ(dc.ops[0].kind, DcOp::PolyBezier);
    EXPECT_EQ(dc.ops[0].points.size(), 4u);
    EXPECT_EQ(dc.ops[0].points[3], (IntPoint{110, 210}));
    dc.ops.clear();
    DrawSheetShape(dc, 5, nullptr, nullptr, CRectD(0, 0, 10, 10), 0);
    DrawSheetShape(dc, 6, nullptr, nullptr, CRectD(0, 0, 10, 10), 0);
    EXPECT_TRUE(dc.ops.empty());

    // The circle-clipped rectangle: an arc of the circle inside the box,
    // the box's outline inside the circle.
    DrawSheetShape(dc, SHAPE_CIRCLE_CLIP, nullptr, nullptr, CRectD(0, 20, 100, 80), 0);
    ASSERT_EQ(dc.ops.size(), 2u);
    EXPECT_EQ(dc.ops[0].kind, DcOp::Ellipse);
    EXPECT_EQ(dc.ops[0].rect, (IntRect{0, 0, 100, 100}));
    EXPECT_TRUE(dc.ops[0].clipped);
    EXPECT_EQ(dc.ops[1].kind, DcOp::Rectangle);
    EXPECT_TRUE(dc.ops[1].clipped);
    EXPECT_TRUE(dc.ops[1].clip.contains(QPointF(50, 21)));
    EXPECT_FALSE(dc.ops[1].clip.contains(QPointF(2, 21)));

    // One label alone: a rounded label as a plain rectangle, a Bezier label
    // as nothing.
    FORMDATA fd = labels2x6();
    fd.front.fixed[0].shape = SHAPE_ROUNDRECT;
    fd.front.fixed[0].cornerRadius = 40;
    RecordingDc one(210, 298);
    mapOnePixelPerMm(one, fd);
    fd.DrawLabelOutline(one, 2);
    ASSERT_EQ(one.ops.size(), 1u);
    EXPECT_EQ(one.ops[0].rect, (IntRect{15, 65, 105, 107}));
    EXPECT_EQ(one.ops[0].corner, (IntSize{0, 0}));
    fd.front.fixed[0].shape = SHAPE_BEZIER;
    fd.front.fixed[0].outline = pts;
    one.ops.clear();
    fd.DrawLabelOutline(one, 2);
    fd.DrawLabelOutline(one, 99);
    EXPECT_TRUE(one.ops.empty());
}
