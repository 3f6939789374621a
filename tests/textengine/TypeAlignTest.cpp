// Path text: every path shape, spreading and placing, scaling, the archive
// form and drawing.
#include "../support/ArchiveBytes.h"
#include "ArtTextFixtures.h"
#include "platform/DcRaster.h"
#include "textengine/BezierAxis.h"
#include "textengine/TypeAlign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Builds a laid out path text for the tests. Parameters and scale go in before SetPathForShape,
// and Layout runs last, so a test that changes m_param or the arc box afterwards works on a
// finished layout and relies on later calls to read the new value.
CTypeAlign OnShape(int shape, const char *text = "ABCDE", bool horizontal = true)
{
    ARTTEXTPARAM p = MeasuredArtParam(text, 0, shape);
    p.raw[art::Direction] = horizontal ? 1 : 0;
    CTypeAlign t;
    // The same 254 goes to GetCellWidths below, so cell widths and path distances share one unit
    // and can be compared.
    t.m_dScale = 254.0;
    t.m_param = p;
    t.SetPathForShape();
    t.Layout();
    return t;
}

// Measures against the whole circle or the endless line, not just the stretch the text uses, so a
// point past the end of the path still counts as on it.
double DistanceToPath(const CTypeAlign &t, const CPointD &p)
{
    switch (t.m_wPathKind) {
    case CTypeAlign::Arc:
    case CTypeAlign::Circle: {
        const CPointD c = t.m_arcBox.CenterPoint();
        // Half the width serves as the radius and the height is ignored, so the result is exact
        // only for a round box.
        return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - t.m_arcBox.Width() / 2);
    }
    case CTypeAlign::Line: {
        const CPointD a = t.m_lineStart, b = t.m_lineEnd;
        // Cross product over length: for a line from (0,0) to (10,0) and the point (3,2) it gives
        // 20 / 10 = 2.
        return std::fabs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / std::hypot(b.x - a.x, b.y - a.y);
    }
    default: {
        const BezierCurveXY b(t.m_bez);
        double best = 1e9;
        // Both ends are sampled. The nearest sample lies on the curve, so the result can only be
        // too large, never too small.
        for (int i = 0; i <= 2000; ++i) {
            const CPointD q = b.At(i / 2000.0);
            best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
        }
        return best;
    }
    }
}

} // namespace

TEST(TypeAlign, EveryShapeWalksItsPath)
{
    for (bool horizontal : {true, false}) {
        for (int shape = 0; shape < kPathShapes; ++shape) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << (horizontal ? " horizontal" : " vertical"));
            const CTypeAlign t = OnShape(shape, "ABCDE", horizontal);
            const auto places = t.PlaceChars();
            // An assertion that stops the test, because the code below indexes the first and fifth
            // places.
            ASSERT_EQ(places.size(), 5u);
            const double L = t.PathLength();
            EXPECT_GT(L, 0);
            for (size_t i = 0; i < places.size(); ++i) {
                EXPECT_LT(DistanceToPath(t, places[i].p), 2.5) << i;
                if (i > 0) {
                    EXPECT_GT(places[i].d, places[i - 1].d);
                }
            }
            EXPECT_GT(t.m_size.x, 0);
            EXPECT_GT(t.m_size.y, 0);
            if (t.m_wPathKind != CTypeAlign::Circle) {
                // Open paths: the first character starts at 0, the last ends at L.
                double cells[kArtTextMaxChars];
                CArtShared::GetCellWidths(t.m_param, 254.0, cells);
                // d is the distance along the path to a character's centre. With cells of 40 on a
                // path of 300, the first sits at 20 and the last at 280.
                EXPECT_NEAR(places.front().d, cells[0] / 2, 1e-9);
                EXPECT_NEAR(places.back().d, L - cells[4] / 2, 1e-6);
            }
        }
    }
}

TEST(TypeAlign, SpreadingOnLinesAndCircles)
{
    // A circle: the gap from the last character back to the first equals
    // every other gap.
    const CTypeAlign c = OnShape(3, "ABCD");
    const auto pl = c.PlaceChars();
    double cells[kArtTextMaxChars];
    CArtShared::GetCellWidths(c.m_param, 254.0, cells);
    const double L = c.PathLength();
    const double gap = pl[1].d - cells[1] / 2 - (pl[0].d + cells[0] / 2);
    // The rest of the path after the last cell plus the piece before the first. With L = 400 and
    // four cells of 40 centred at 20, 120, 220 and 320, gap and wrap are both 60.
    const double wrap = L - (pl[3].d + cells[3] / 2) + (pl[0].d - cells[0] / 2);
    EXPECT_NEAR(wrap, gap, 1e-9);
    // Shape 3 reads upright at the bottom, upside down at the top.
    for (const auto &p : pl) {
        const CPointD centre = c.m_arcBox.CenterPoint();
        // y grows downwards. The margin of 1 skips characters level with the centre, which stand
        // sideways, where the sign of the cosine is down to rounding.
        if (p.p.y > centre.y + 1) {
            EXPECT_GT(std::cos(p.angle), 0) << "below the centre the text stands upright";
        } else if (p.p.y < centre.y - 1) {
            EXPECT_LT(std::cos(p.angle), 0) << "above the centre it stands on its head";
        }
    }
    // Text longer than its path: a negative gap, overlapping characters.
    CTypeAlign longText = OnShape(4, "ABCDEFGH");
    longText.ScaleShape(false, true, 0.3, 1, 0, 0);
    const auto over = longText.PlaceChars();
    // The right side equals over[0].d, half the first cell when the text starts at 0. With equal
    // cells of 40 the step must be below 20, while cells that just touch would step 40.
    EXPECT_LT(over[1].d - over[0].d, 0.5 * (over[0].d * 2));
    // One character on an open path: its centre at half its width.
    const CTypeAlign one = OnShape(4, "W");
    EXPECT_NEAR(one.PlaceChars()[0].d, one.m_param.Advance(0) / 2.0, 1e-9);
}

TEST(TypeAlign, AnglesOnArcsAndUprightText)
{
    // Shape 0 with an odd text of equal widths: the middle one stands upright
    // on top of the arc.
    const CTypeAlign arc = OnShape(0, "OOOOO");
    const auto pl = arc.PlaceChars();
    EXPECT_NEAR(pl[2].angle, 0, 1e-6);
    for (const auto &p : pl)
        EXPECT_GE(p.p.y, pl[2].p.y - 1e-6);
    // Orientation 1 keeps every character upright whatever the path.
    CTypeAlign upright = OnShape(2, "ABCDE");
    upright.m_param.set<uint16_t>(art::Orientation, 1);
    for (const auto &p : upright.PlaceChars())
        EXPECT_EQ(p.angle, 0);
    // An ellipse whose radii differ by under 1 % is placed as a circle of rx.
    CTypeAlign almost = OnShape(1, "ABC");
    // With a width of 200 the height becomes 201.8, so the radii are 100 and 100.9. The centre
    // moves too, so it is read only after this change.
    almost.m_arcBox.bottom = almost.m_arcBox.top + almost.m_arcBox.Width() * 1.009;
    const auto q = almost.PlaceChars();
    const CPointD c = almost.m_arcBox.CenterPoint();
    EXPECT_NEAR(std::hypot(q[1].p.x - c.x, q[1].p.y - c.y), almost.m_arcBox.Width() / 2, 1e-9);
}

TEST(TypeAlign, ScalingWithTheFontIsHeldTo1To999Points)
{
    CTypeAlign up = OnShape(4, "AB");
    up.ScaleShape(true, true, 100, 100, 0, 0);
    // Sizes are in tenths of a point: 9990 is 999 points, and the 10 below is 1 point.
    EXPECT_EQ(up.m_param.Size(), 9990);
    CTypeAlign down = OnShape(4, "AB");
    down.ScaleShape(true, true, 0.01, 0.01, 0, 0);
    EXPECT_EQ(down.m_param.Size(), 10);
    // Two passes end at the target size.
    CTypeAlign two = OnShape(5, "ABC");
    two.ScaleShape(true, false, 2, 2, two.m_frameSize.x * 2, two.m_frameSize.y * 2);
    EXPECT_GT(two.m_frameSize.x, 0);
}

TEST(TypeAlign, ArchiveRoundTripForEveryPathKind)
{
    for (int shape : {0, 2, 4, 5}) {
        for (bool with3D : {false, true}) {
            CTypeAlign t = OnShape(shape, "あいA");
            t.m_param.set<uint32_t>(art::On3D, with3D ? 1 : 0);
            t.m_dAngle = 12;
            const QByteArray bytes = storeToBytes([&](Archive &ar) { t.Serialize(ar); });
            ArchiveOverBytes in(bytes);
            ArchiveDocument doc;
            in.ar->m_pDocument = &doc;
            CTypeAlign back;
            back.Serialize(*in.ar);
            // Storing the loaded object again compares every stored field at once. A value that
            // was never written would go unnoticed, hence the separate checks that follow.
            EXPECT_EQ(storeToBytes([&](Archive &ar) { back.Serialize(ar); }), bytes) << shape;
            EXPECT_EQ(back.m_wPathKind, t.m_wPathKind);
            // The angle is stored only with 3D on; otherwise the loaded object keeps its initial
            // 0.
            EXPECT_EQ(back.m_dAngle, with3D ? 12 : 0);
        }
    }
}

TEST(TypeAlign, DrawsOnTheLineAndMirrors)
{
    CTypeAlign t = OnShape(4, "ABC");
    t.m_param.set<uint32_t>(art::FillColor, 0);
    const int w = int(t.m_frameSize.x) + 40, h = int(t.m_frameSize.y) + 40;
    auto render = [&](uint16_t flip) {
        auto dc = std::make_unique<RasterDc>(w, h, 254, 254);
        dc->PatBlt(0, 0, w, h, WHITENESS);
        const CPointD centre{20 + t.m_frameSize.x / 2, 20 + t.m_frameSize.y / 2};
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda must
        // return the device.
        EXPECT_TRUE(t.Draw(&centre, *dc, flip, 0, 20, 20, 0));
        return dc;
    };
    auto plain = render(0);
    const QImage &img = *plain->ReadBackImage();
    // The extremes start at opposite ends so the first ink pixel replaces both. A blank image
    // would pass both limits below, so the ink count has to be checked as well.
    int ink = 0, lowest = 0, highest = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ++ink;
                lowest = std::max(lowest, y);
                highest = std::min(highest, y);
            }
    EXPECT_GT(ink, 50);
    // The cells stand inside the frame.
    EXPECT_GE(highest, 18);
    EXPECT_LE(lowest, 22 + int(t.m_frameSize.y));
    // Mirrored top to bottom about the frame's centre line.
    auto flipped = render(2);
    const QImage &f = *flipped->ReadBackImage();
    int same = 0, total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ++total;
                // Row y covers y to y + 1, hence the extra - 1. With a frame height of 100 the
                // centre line is at 70, and row 20 maps to row 119.
                const int my = int(std::lround(2 * (20 + t.m_frameSize.y / 2) - y - 1));
                if (my >= 0 && my < h && qGray(f.pixel(x, my)) < 128)
                    ++same;
            }
    // Leaves a fifth of the pixels for edge rounding: of 500 ink pixels, more than 400 must match.
    EXPECT_GT(same, total * 8 / 10);
}
