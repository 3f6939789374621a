// The image sheet's rules without windows: preview sizes and fits, the
// die-cut codes, the quality and effect mappings, the fade presets and sum
// rule, the check page's key colours, the levelling angle, the crop
// geometry and the user outline.
#include "image/DIB.h"
#include "image/DibAdjust.h"
#include "props_image/BezierOutline.h"
#include "props_image/CropGeometry.h"
#include "props_image/ImageAdjustRules.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imageadjust;

namespace {

TEST(ImageAdjustRules, PreviewSizeAndFits)
{
    const struct {
        int w, h, pw, ph;
    } previews[] = {{300, 150, 256, 128}, {100, 400, 64, 256}, {256, 256, 256, 256}, {257, 257, 256, 256},
                    {1000, 3, 256, 1}};
    for (const auto &c : previews) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(PreviewSize(c.w, c.h), QSize(c.pw, c.ph));
    }
    // Enlarges as well as shrinks, on the side that limits.
    EXPECT_EQ(FitSizeIntoBox({10, 10}, {300, 100}), QSize(100, 100));
    EXPECT_EQ(FitSizeIntoBox({300, 100}, {150, 150}), QSize(150, 50));
    EXPECT_EQ(FitSizeIntoBox({0, 10}, {150, 150}), QSize(0, 0));
    // The preview rectangle never enlarges and is centred.
    EXPECT_EQ(PreviewImageRect({50, 20}, QRect(0, 0, 200, 100)), QRect(75, 40, 50, 20));
    EXPECT_EQ(PreviewImageRect({400, 100}, QRect(0, 0, 220, 100)), QRect(10, 25, 200, 50));
}

TEST(ImageAdjustRules, DieCutCodesFollowTheShapeTable)
{
    EXPECT_EQ(DieCutShapeName(14), QStringLiteral("さくら"));
    EXPECT_EQ(DieCutCodeOfRow(14), 56);
    EXPECT_EQ(DieCutCodeOfRow(26), 57);
    EXPECT_EQ(DieCutCodeOfRow(27), 58);
    EXPECT_EQ(DieCutCodeOfRow(8), 8);
    EXPECT_EQ(DieCutShapeName(8), QStringLiteral("ハート"));
    EXPECT_EQ(DieCutCodeOfRow(55), 55);
    EXPECT_EQ(DieCutShapeName(20), QStringLiteral("No.20"));
    EXPECT_EQ(DieCutRowOfCode(56), 14);
    // 14, 26 and 27 are no codes of the grid: their rows store others.
    EXPECT_EQ(DieCutRowOfCode(14), -1);
    EXPECT_EQ(DieCutRowOfCode(255), -1);
}

TEST(ImageAdjustRules, QualityChoicesMapTheStoredNumbers)
{
    const struct {
        int blur, choice;
    } blurs[] = {{0, 0}, {25, 1}, {50, 2}, {75, 3}, {100, 3}, {-10, 0}, {900, 3}};
    for (const auto &c : blurs)
        EXPECT_EQ(BlurChoiceOfRecord(c.blur), c.choice) << c.blur;
    EXPECT_EQ(BlurOfChoice(3), 100);
    EXPECT_EQ(BlurOfChoice(1), 25);
    EXPECT_DOUBLE_EQ(BlurSigma(25), 0.5);
    EXPECT_DOUBLE_EQ(BlurSigma(50), 1.0);
    EXPECT_DOUBLE_EQ(BlurSigma(75), 5.0);

    const struct {
        int mosaic, index;
    } mosaics[] = {{0, 0}, {4, 1}, {8, 2}, {12, 3}, {16, 3}, {24, 4}, {32, 5}, {200, 5}, {-4, 0}};
    for (const auto &c : mosaics)
        EXPECT_EQ(MosaicIndexOfRecord(c.mosaic), c.index) << c.mosaic;
    EXPECT_EQ(MosaicOfIndex(4), 24);
}

TEST(ImageAdjustRules, ChoosingAnEffectSetsItsOwnStartingParameters)
{
    IMAGEEFFECT r;
    r.SetEffectSize(7);
    ChooseEffect(r, EFFECT_MOSAIC);
    EXPECT_EQ(r.MosaicEffectBlock(), 8);
    EXPECT_EQ(r.EffectSize(), 7); // the mosaic keeps its block apart
    EXPECT_EQ(EffectSizeOf(r), 8);
    EXPECT_EQ(EffectInfoOf(EFFECT_MOSAIC).lo, 2);
    EXPECT_EQ(EffectInfoOf(EFFECT_MOSAIC).hi, 32);

    ChooseEffect(r, EFFECT_LENS);
    EXPECT_EQ(r.EffectSize(), 80);
    EXPECT_EQ(r.EffectPercent(), 50);
    r.SetEffectSize(30);
    ChooseEffect(r, EFFECT_LENS); // the same effect again: untouched
    EXPECT_EQ(r.EffectSize(), 30);

    ChooseEffect(r, EFFECT_COLOR);
    EXPECT_FALSE(EffectInfoOf(EFFECT_COLOR).size);
    EXPECT_TRUE(EffectInfoOf(EFFECT_COLOR).colour && EffectInfoOf(EFFECT_COLOR).percent);
    r.SetEffectColor(0x123456);
    EXPECT_TRUE(ResetEffectParameters(r));
    EXPECT_EQ(r.EffectColor(), 0x00FF00u);
    ChooseEffect(r, EFFECT_EMBOSS);
    EXPECT_FALSE(ResetEffectParameters(r));
}

TEST(ImageAdjustRules, FadePresetsAndTheSumRule)
{
    EXPECT_EQ(MatchingFadePreset(FadePreset(0)), 0);
    FADEMASKPARAM f;
    f.kind = 2, f.centred = 9, f.direction = 7;
    EXPECT_EQ(MatchingFadePreset(f), 14);
    f.kind = 1, f.centred = 9, f.direction = 5;
    EXPECT_EQ(MatchingFadePreset(f), -1);
    f.start = 33, f.transparent = 44;
    ApplyFadePreset(f, 0);
    EXPECT_EQ(f.kind, 1);
    EXPECT_EQ(f.centred, 8);
    EXPECT_EQ(f.direction, 7);
    EXPECT_EQ(f.start, 33); // a preset brings only its pattern
    EXPECT_EQ(f.transparent, 44);

    // The part the user did not touch gives way.
    f.start = 70, f.transparent = 40;
    EXPECT_TRUE(KeepFadeSumBelow100(f, true));
    EXPECT_EQ(f.transparent, 29);
    f.start = 70, f.transparent = 40;
    EXPECT_TRUE(KeepFadeSumBelow100(f, false));
    EXPECT_EQ(f.start, 59);
    f.start = 60, f.transparent = 39;
    EXPECT_FALSE(KeepFadeSumBelow100(f, true));
}

TEST(ImageAdjustRules, CheckPageKeyColoursFollowTheToneAndTint)
{
    CDIB dib;
    {
        // A 2 x 1 picture, grey and white.
        MemBlock bits = MemBlock::Alloc(40 + 8);
        std::memset(bits.data(), 0, bits.size());
        uint8_t *h = bits.data();
        h[0] = 40, h[4] = 2, h[8] = 1, h[12] = 1, h[14] = 24;
        std::memset(h + 40, 128, 3);
        std::memset(h + 43, 255, 3);
        ASSERT_EQ(dib.Attach(bits), 0);
    }
    IMAGEEFFECT r;
    r.SetTransparencyOn(1);
    r.SetKeyColor(0, RGB(128, 128, 128));
    r.SetKeyColor(1, IMAGEEFFECT::kUnusedKey);
    r.SetBrightness(50);
    IMAGEEFFECT adjusted = r;
    AdjustKeyColorsLikePicture(dib, adjusted);
    EXPECT_EQ(adjusted.KeyColor(0), AdjustToneOfColor(dib, 0, 50, RGB(128, 128, 128), 1.0));
    EXPECT_NE(adjusted.KeyColor(0), r.KeyColor(0));
    EXPECT_EQ(adjusted.KeyColor(1), IMAGEEFFECT::kUnusedKey);
    // The picture itself turns the key's grey into the same colour.
    CDIB copy;
    ASSERT_TRUE(copy.Copy(dib));
    ASSERT_TRUE(AdjustTone(copy, 0, 50, 1.0));
    EXPECT_EQ(copy.GetPixelColor(0, 0), adjusted.KeyColor(0));
    // Transparency off: the keys stay as they are.
    r.SetTransparencyOn(0);
    adjusted = r;
    AdjustKeyColorsLikePicture(dib, adjusted);
    EXPECT_EQ(adjusted.KeyColor(0), r.KeyColor(0));
}

TEST(ImageAdjustRules, LevellingAngleOfALine)
{
    const struct {
        QPoint start, end;
        double degrees;
    } cases[] = {
        {{0, 10}, {100, 0}, -5.71}, {{100, 0}, {0, 10}, 174.29}, {{0, 0}, {0, 10}, 90}, {{0, 10}, {0, 0}, 270},
        {{0, 0}, {100, 0}, 0},      {{100, 0}, {0, 0}, 180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.degrees);
        double a = -1;
        ASSERT_TRUE(LevelingAngle(c.start, c.end, a));
        EXPECT_NEAR(a, c.degrees, 0.005);
    }
    // A line of one point has no direction: refused, and no NaN comes out.
    double a = -1;
    EXPECT_FALSE(LevelingAngle({5, 5}, {5, 5}, a));
    EXPECT_EQ(a, 0);
}

// A label 400 x 200 (0.1 mm) in a preview frame with a 200 x 100 picture.
CropGeometry LabelGeometry(IMAGEEFFECT &r)
{
    CropGeometry g;
    g.record = &r;
    g.image = QSize(200, 100);
    g.AddTargetOutline(0, 400, 200);
    g.RecalcLayout(QRect(0, 0, 222, 122));
    return g;
}

TEST(CropGeometry, LayoutAndPercentagesOfTheCropWindow)
{
    IMAGEEFFECT r;
    CropGeometry g = LabelGeometry(r);
    EXPECT_EQ(g.GetOutlineBounds(), QRect(-200, -100, 400, 200));
    EXPECT_EQ(g.ImageRect(), QRect(11, 11, 200, 100));
    EXPECT_EQ(g.TargetRect(), QRect(11, 11, 200, 100));
    EXPECT_EQ(g.CropWindow(), g.TargetRect());

    // A window of half the size, shifted a quarter to the right.
    r.SetWindowWidth(50);
    r.SetWindowHeight(50);
    r.SetWindowOffsetX(25);
    g.RecalcLayout(QRect(0, 0, 222, 122));
    EXPECT_EQ(g.CropWindow(), QRect(111, 36, 100, 50));
    g.UpdateCropPercent();
    EXPECT_EQ(r.WindowWidth(), 50);
    EXPECT_EQ(r.WindowOffsetX(), 25);
    EXPECT_EQ(r.WindowOffsetY(), 0);

    // Handles: corners and edge midpoints clockwise from the top-left.
    EXPECT_EQ(g.HitTestHandle({111, 36}), 0);
    EXPECT_EQ(g.HitTestHandle({161, 36}), 1);
    EXPECT_EQ(g.HitTestHandle({211, 86}), 4);
    EXPECT_EQ(g.HitTestHandle({108, 61}), 7);
    EXPECT_EQ(g.HitTestHandle({150, 60}), -1);
}

TEST(CropGeometry, HandleDragsKeepTheProportions)
{
    IMAGEEFFECT r;
    r.SetWindowWidth(50);
    r.SetWindowHeight(50);
    CropGeometry g = LabelGeometry(r);
    const QRect start = g.CropWindow(); // 61, 36, 100 x 50
    ASSERT_EQ(start, QRect(61, 36, 100, 50));
    const QRect frame(0, 0, 222, 122);
    const struct {
        int handle;
        QPoint to;
        QRect expect;
    } cases[] = {
        // Outward by 40 across and 10 down: the smaller scale (1.2) wins.
        {4, {201, 96}, QRect(61, 36, 120, 60)},
        {0, {21, 26}, QRect(41, 26, 120, 60)},
        {2, {201, 26}, QRect(61, 26, 120, 60)},
        {6, {21, 96}, QRect(41, 36, 120, 60)},
        // An edge drags the other side along.
        {5, {0, 96}, QRect(61, 36, 120, 60)},
        {3, {181, 0}, QRect(61, 36, 120, 60)},
        {7, {41, 0}, QRect(41, 36, 120, 60)},
        // Beyond the frame the point is held at its edge.
        {4, {900, 900}, QRect(61, 36, 160, 80)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handle);
        g.SetCropWindow(start);
        g.BeginDrag(c.handle, {});
        EXPECT_TRUE(g.DragTo(c.to, frame));
        EXPECT_EQ(g.CropWindow(), c.expect);
        EXPECT_EQ(g.CropWindow().width() * 50, g.CropWindow().height() * 100);
    }
    // A move keeps 10 pixels of the window over the picture; a right click
    // puts it back.
    g.SetCropWindow(start);
    g.BeginDrag(-1, {100, 60});
    g.DragTo({-400, 60}, frame);
    EXPECT_EQ(g.CropWindow().x() + g.CropWindow().width(), g.ImageRect().x() + 10);
    g.CancelDrag();
    EXPECT_EQ(g.CropWindow(), start);
}

TEST(CropGeometry, OnlyACentreHoleIsCutOutOfTheTargetRegion)
{
    IMAGEEFFECT r;
    // A CD label: the disc with its hole.
    CropGeometry cd;
    cd.record = &r;
    cd.image = QSize(100, 100);
    cd.AddTargetOutline(3, 1200, 1200);
    cd.AddHoleElement(400);
    cd.RecalcLayout(QRect(0, 0, 122, 122));
    const QRect w = cd.CropWindow();
    QRegion disc = cd.BuildTargetRegion(w.size(), cd.GetOutlineBounds());
    const QPoint c = w.center();
    EXPECT_FALSE(disc.contains(c));
    EXPECT_TRUE(disc.contains(c + QPoint(30, 0)));
    EXPECT_FALSE(disc.contains(w.topLeft()));

    // A free rectangular label with a round guide drawn on it: the guide is
    // no hole, the whole rectangle shows.
    CropGeometry label;
    label.record = &r;
    label.image = QSize(100, 100);
    label.AddTargetOutline(0, 1000, 1000);
    label.AddDecoration(1, QRect(-200, -200, 400, 400));
    label.RecalcLayout(QRect(0, 0, 122, 122));
    const QRegion region = label.BuildTargetRegion(label.CropWindow().size(), label.GetOutlineBounds());
    EXPECT_TRUE(region.contains(label.CropWindow().center()));
    EXPECT_TRUE(region.contains(label.CropWindow().topLeft() + QPoint(1, 1)));

    // A rectangle clipped by a circle loses its corners.
    CropGeometry clipped;
    clipped.record = &r;
    clipped.image = QSize(100, 100);
    clipped.AddTargetOutline(4, 1000, 600);
    clipped.RecalcLayout(QRect(0, 0, 122, 122));
    const QRect cw = clipped.CropWindow();
    const QRegion cr = clipped.BuildTargetRegion(cw.size(), clipped.GetOutlineBounds());
    EXPECT_FALSE(cr.contains(cw.topLeft()));
    EXPECT_TRUE(cr.contains(cw.center()));
    EXPECT_TRUE(cr.contains(QPoint(cw.center().x(), cw.top() + 1)));
}

TEST(BezierOutline, GrowsToItsLimitThenCloses)
{
    BezierOutline o;
    EXPECT_EQ(o.PointCount(), 0);
    EXPECT_TRUE(o.AddAnchor({10, 10}, 0));
    EXPECT_EQ(o.PointCount(), 1);
    EXPECT_TRUE(o.AddAnchor({20, 10}, 0));
    EXPECT_EQ(o.PointCount(), 7);
    // An anchor on the last one moves a pixel to the left.
    EXPECT_TRUE(o.AddAnchor({20, 10}, 0));
    EXPECT_EQ(o.Anchors().back(), QPoint(19, 10));
    o.RemoveLastAnchor();
    EXPECT_EQ(o.AnchorCount(), 2);
    o.RemoveLastAnchor();
    EXPECT_EQ(o.AnchorCount(), 1);
    o.RemoveLastAnchor(); // fewer than 7 points: the curve goes
    EXPECT_TRUE(o.IsEmpty());

    int added = 0;
    while (o.AddAnchor({added % 500, added / 500}, 0))
        ++added;
    EXPECT_EQ(o.AnchorCount(), 999);
    EXPECT_EQ(o.PointCount(), 2998);
    EXPECT_LE(o.PointCount(), IMAGEEFFECT::kMaxOutlinePoints);
    EXPECT_EQ(o.Points().front(), o.Points().back());
}

TEST(BezierOutline, RoundTripAndDamagedRecords)
{
    BezierOutline o;
    for (QPoint p : {QPoint(10, 10), QPoint(110, 10), QPoint(110, 60), QPoint(10, 60)})
        o.AddAnchor(p, 0);
    IMAGEEFFECT r;
    o.StoreToRecord(r, QRect(10, 10, 100, 50));
    EXPECT_EQ(r.DieCutShape(), 255);
    EXPECT_EQ(r.OutlinePointCount(), 13);
    EXPECT_EQ(r.OutlineRefWidth(), 100);
    EXPECT_EQ(r.OutlinePointAt(3).x, 100);

    // Loaded into an image twice the size, the anchors scale with it.
    BezierOutline back;
    ASSERT_TRUE(back.LoadFromRecord(r, QRect(0, 0, 200, 100)));
    EXPECT_EQ(back.Anchors(), (std::vector<QPoint>{{0, 0}, {200, 0}, {200, 100}, {0, 100}}));

    // Records from documents: a count beyond the point area, a width or a
    // height of 0 give no outline instead of a division by zero.
    const struct {
        size_t offset;
        int32_t value;
    } damaged[] = {{184, 5000}, {184, -3}, {176, 0}, {180, 0}, {176, -100}};
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.offset);
        IMAGEEFFECT bad = r;
        std::memcpy(bad.data() + d.offset, &d.value, 4);
        EXPECT_FALSE(BezierOutline::RecordOutlineIsValid(bad));
        BezierOutline loaded;
        EXPECT_FALSE(loaded.LoadFromRecord(bad, QRect(0, 0, 200, 100)));
        EXPECT_TRUE(loaded.IsEmpty());
    }
}

} // namespace
