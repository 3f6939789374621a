// Rectangle parts: angles, handle drags in the part's own turned frame,
// scales, flips, the lock rule and zero-size rectangles.
#include "PartsTestSupport.h"
#include "parts/LbRectParts.h"
#include "parts/PartGeometry.h"

#include <gtest/gtest.h>

namespace {
// Edits rectangles by handle drag, scale, turn, flip and resize, and compares the corners with
// values worked out by hand or by a small rotation helper. A rectangle keeps two unturned corners
// and a separate angle: PointArray shows the stored corners, GetBoundPolygon the four turned ones.
// Most checks rely on this split, since a turn must leave the stored size alone and a drag of a
// turned rectangle must keep its opposite corner in place.
constexpr double kPi = 3.14159265358979323846;

// Allows for the rounding of sine and cosine in turned corners; what names the failing point in
// the message.
void ExpectNear(const CPointD &a, const CPointD &b, const char *what)
{
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
}

// A vector given in the frame of a part turned by `degrees`, in layout axes
// (counter-clockwise on the screen with y down).
CPointD FromOwnFrame(double degrees, double ox, double oy)
{
    // At 90 degrees the vector (12, -7) becomes (-7, -12): the part's own right points up on the
    // screen.
    double a = degrees * kPi / 180;
    return {ox * std::cos(a) + oy * std::sin(a), -ox * std::sin(a) + oy * std::cos(a)};
}
} // namespace

TEST(RectParts, AnglesAreNormalised)
{
    CLbRectParts r(CRectD(0, 0, 100, 50));
    r.SetAngle(370);
    // Angles are brought into one full turn from 0: 370 becomes 10, and -90 becomes 270.
    EXPECT_DOUBLE_EQ(r.GetAngle(), 10);
    r.SetAngle(-90);
    EXPECT_DOUBLE_EQ(r.GetAngle(), 270);
}

TEST(RectParts, RotateTwiceKeepsTheCentre)
{
    CLbRectParts r(CRectD(0, 0, 100, 50));
    r.Rotate(30, nullptr);
    r.Rotate(30, nullptr);
    EXPECT_NEAR(r.GetAngle(), 60, 1e-9);
    ExpectNear(BoxOf(2, r.PointArray()).CenterPoint(), {50, 25}, "centre");
    // The box of the two stored corners is still 100 x 50, so repeated turns do not make the
    // rectangle grow.
    CRectD unturned = BoxOf(2, r.PointArray());
    EXPECT_NEAR(unturned.Width(), 100, 1e-9);
    EXPECT_NEAR(unturned.Height(), 50, 1e-9);
}

TEST(RectParts, NewRectangleSpansTheFirstDrag)
{
    CLbRectParts r;
    r.AddPoint({10, 20});
    // The first point creates both corners, the second a placeholder one unit to the right and one
    // up.
    EXPECT_EQ(r.PointArray()[1], CPointD(11, 19));
    r.MoveHandle(nullptr, 4, 200, 100);
    EXPECT_EQ(r.PointArray()[0], CPointD(10, 20));
    // The drag is measured from the first corner: 10 + 200 = 210, not 211 from the placeholder.
    EXPECT_EQ(r.PointArray()[1], CPointD(210, 120));
}

TEST(RectParts, DragPastTheAnchorNormalises)
{
    CLbRectParts r(CRectD(0, 0, 100, 50));
    r.MoveHandle(nullptr, 0, 150, 80); // top-left dragged past bottom-right
    // The dragged corner lands at (150, 80), beyond the fixed one at (100, 50), so the two change
    // places and the first stays top left.
    EXPECT_EQ(r.PointArray()[0], CPointD(100, 50));
    EXPECT_EQ(r.PointArray()[1], CPointD(150, 80));
}

// Every handle, at several angles, dragged by a vector given in the part's
// own frame: the anchor stays, the dragged corner follows (side handles
// only along their own axis), and the angle is kept.
TEST(RectParts, EveryHandleDragsInTheTurnedFrame)
{
    // Corner that follows each handle; the anchor below is the corner diagonally across. Right
    // middle handle 3 uses corner 1 and anchor 3.
    static constexpr int kCorner[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    static constexpr int kAnchor[8] = {2, 2, 3, 3, 0, 0, 1, 1};
    FakeHost host;
    // Without fine selection a turned rectangle offers the corners of its surrounding box instead
    // of its own eight handles.
    host.fine = true;
    for (double angle : {0.0, 30.0, 90.0, 135.0, 300.0}) {
        for (int h = 0; h < 8; ++h) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " handle " << h);
            CLbRectParts r(CRectD(-40, -20, 60, 30));
            r.SetAngle(angle);
            CPointD before[4];
            r.GetBoundPolygon(before, 0);

            // Outward on both axes of the corner, so nothing crosses.
            double ox = (kCorner[h] == 1 || kCorner[h] == 2) ? 12 : -12;
            // Corners 2 and 3 are the bottom ones, so for them outward means down.
            double oy = (kCorner[h] >= 2) ? 7 : -7;
            CPointD d = FromOwnFrame(angle, ox, oy);
            r.MoveHandle(&host, h, d.x, d.y);

            CPointD after[4];
            r.GetBoundPolygon(after, 0);
            EXPECT_DOUBLE_EQ(r.GetAngle(), angle);
            // The rectangle turns about its centre and a drag moves that centre, so the stored
            // corners have to be shifted to hold the anchor still.
            ExpectNear(after[kAnchor[h]], before[kAnchor[h]], "anchor");
            // Top and bottom middle handles ignore the sideways share of the drag, left and right
            // middle handles the upright share.
            double ex = (h == 1 || h == 5) ? 0 : ox;
            double ey = (h == 3 || h == 7) ? 0 : oy;
            CPointD step = FromOwnFrame(angle, ex, ey);
            CPointD corner = before[kCorner[h]];
            ExpectNear(after[kCorner[h]], {corner.x + step.x, corner.y + step.y}, "dragged corner");
        }
    }
}

TEST(RectParts, HandleCountsAndPositions)
{
    FakeHost host;
    CLbRectParts r(CRectD(0, 0, 100, 50));
    EXPECT_EQ(r.GetHandleCount(&host), 8);
    CPointD h;
    EXPECT_EQ(r.GetHandlePoint(h, &host, 3), CPointD(100, 25));
    r.SetAngle(30);
    // Only a turned rectangle outside fine selection drops to four handles.
    EXPECT_EQ(r.GetHandleCount(&host), 4);
    host.fine = true;
    EXPECT_EQ(r.GetHandleCount(&host), 8);
    host.fine = false;
    // Outside fine selection the handles are the corners of the box around
    // the turned frame.
    CPointD c[4];
    CRectD box = BoxOf(4, r.GetBoundPolygon(c, 0));
    // With four handles index 2 is the bottom-right corner; with eight that corner has index 4.
    EXPECT_EQ(r.GetHandlePoint(h, &host, 2), CPointD(box.right, box.bottom));
}

TEST(RectParts, TurnedPartScaledFromABoxHandleKeepsItsProportions)
{
    FakeHost host;
    CLbRectParts r(CRectD(0, 0, 100, 50));
    r.SetAngle(30);
    r.Scale(&host, 2, 1.5, {50, 25});
    CRectD unturned = BoxOf(2, r.PointArray());
    // Both sides take the factor 1.5, the smaller of the two given, so 100 x 50 becomes 150 x 75.
    EXPECT_NEAR(unturned.Width(), 150, 1e-9);
    EXPECT_NEAR(unturned.Height(), 75, 1e-9);
    EXPECT_NEAR(r.GetAngle(), 30, 1e-9);

    CLbRectParts plain(CRectD(0, 0, 100, 50));
    plain.Scale(&host, 2, 1.5, {0, 0});
    // Without a turn each axis keeps its own factor: 100 * 2 and 50 * 1.5.
    EXPECT_EQ(plain.PointArray()[1], CPointD(200, 75));
}

TEST(RectParts, FlipChangesOnlyTheBits)
{
    CLbRectParts r(CRectD(0, 0, 100, 50));
    r.SetAngle(180);
    r.Flip(nullptr, 1);
    r.Flip(nullptr, 0);
    // Each flip only toggles its bit; both set make 3, while corners and angle stay as they were.
    EXPECT_EQ(r.GetFlipFlags(), 3);
    ExpectNear(r.PointArray()[1], {100, 50}, "corner");
    EXPECT_DOUBLE_EQ(r.GetAngle(), 180);
    // The flip service folds a half turn with both flips into neither.
    r.Flip(nullptr, 1);
    // The flip before cleared the horizontal bit and this call sets it again. Mirroring both ways
    // equals a half turn, so with the 180 degrees everything cancels to 0.
    r.ToggleFlipHorizontal();
    EXPECT_EQ(r.GetFlipFlags(), 0);
    EXPECT_DOUBLE_EQ(r.GetAngle(), 0);
}

TEST(RectParts, LockedRectangleIgnoresEveryEdit)
{
    CLbRectParts r(CRectD(0, 0, 100, 50));
    // Must come before the lock, because setting the angle is one of the edits a locked part
    // refuses.
    r.SetAngle(20);
    r.SetLocked(1);
    EXPECT_EQ(r.Move(5, 5), 0);
    r.Scale(nullptr, 2, 2, {0, 0});
    r.MoveHandle(nullptr, 4, 10, 10);
    r.Rotate(10, nullptr);
    r.SetAngle(50);
    r.SetSize(nullptr, 10, 10, {0, 0});
    r.Flip(nullptr, 1);
    ExpectNear(r.PointArray()[0], {0, 0}, "corner 0");
    ExpectNear(r.PointArray()[1], {100, 50}, "corner 1");
    EXPECT_DOUBLE_EQ(r.GetAngle(), 20);
    EXPECT_EQ(r.GetFlipFlags(), 0);
}

TEST(RectParts, MoveAndSetSize)
{
    CLbRectParts r(CRectD(0, 0, 100, 50));
    EXPECT_EQ(r.Move(-10, 5), 1);
    EXPECT_EQ(r.PointArray()[0], CPointD(-10, 5));
    r.SetSize(nullptr, 30, 40, {-10, 5});
    // The given point becomes the top left, so the far corner is (-10 + 30, 5 + 40).
    EXPECT_EQ(r.PointArray()[1], CPointD(20, 45));
    r.MakeSquare();
    // The shorter side, 30, is kept, so the bottom moves up from 45 to 35.
    EXPECT_EQ(r.PointArray()[1], CPointD(20, 35));
}

TEST(RectParts, MakeSquareOfATurnedRectangleKeepsItsAngle)
{
    // 200 x 100 at 30 degrees becomes 100 x 100 at 30 degrees, its corner 0
    // where it was.
    CLbRectParts r(CRectD(0, 0, 200, 100));
    r.SetAngle(30);
    CPointD before[4];
    r.GetBoundPolygon(before, 0);
    r.MakeSquare();
    EXPECT_DOUBLE_EQ(r.GetAngle(), 30);
    CPointD after[4];
    r.GetBoundPolygon(after, 0);
    ExpectNear(after[0], before[0], "corner 0 stays");
    for (int i = 0; i < 4; ++i) {
        // The modulo joins corner 3 back to corner 0, so all four sides are measured.
        const CPointD a = after[i], b = after[(i + 1) % 4];
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 100, 1e-9) << "side " << i;
    }
}

// A rectangle without extent must stay finite under every handle drag and
// grow along the dragged side.
TEST(RectParts, ZeroSizeRectangleNeverGoesNonFinite)
{
    for (double angle : {0.0, 45.0}) {
        for (int h = 0; h < 8; ++h) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " handle " << h);
            // Both sides are 0, so a factor taken as new size over old size would divide by zero.
            CLbRectParts r(CRectD(10, 10, 10, 10));
            r.SetAngle(angle);
            r.MoveHandle(nullptr, h, 30, 20);
            EXPECT_TRUE(AllFinite(r));
            CRectD box = BoxOf(2, r.PointArray());
            // One grown side is enough, since a side handle stretches only its own axis.
            EXPECT_TRUE(box.Width() > 0 || box.Height() > 0);
            double sx = 0, sy = 0;
            // After a side-handle drag the other side can still be zero, so the factors are tested
            // on a flat rectangle too.
            CLbRectParts::ComputeHandleDragRect(sx, sy, 5, 5, h, &r);
            EXPECT_TRUE(std::isfinite(sx) && std::isfinite(sy));
            EXPECT_TRUE(AllFinite(r));
        }
    }
    CLbRectParts line(CRectD(0, 0, 100, 0));
    // Factors that are NaN or infinite leave the corners as they were.
    line.Scale(nullptr, std::nan(""), 1, {0, 0});
    line.Scale(nullptr, 1, INFINITY, {0, 0});
    EXPECT_EQ(line.PointArray()[1], CPointD(100, 0));
    // Bottom middle handle 5 gives the flat line a height of 40 and keeps its width.
    line.MoveHandle(nullptr, 5, 0, 40);
    EXPECT_EQ(line.PointArray()[1], CPointD(100, 40));
    CLbRectParts dot(CRectD(5, 5, 5, 5));
    dot.MakeSquare();
    EXPECT_TRUE(AllFinite(dot));
}

TEST(RectParts, ContentFactorsOfAHandleDrag)
{
    CLbRectParts r(CRectD(0, 0, 100, 50));
    double sx = 0, sy = 0;
    CLbRectParts::ComputeHandleDragRect(sx, sy, 50, -25, 4, &r);
    // The factors are new size over old: 150 / 100 and 25 / 50. The call also applies the drag to
    // the rectangle itself.
    EXPECT_DOUBLE_EQ(sx, 1.5);
    EXPECT_DOUBLE_EQ(sy, 0.5);
    EXPECT_EQ(r.PointArray()[1], CPointD(150, 25));
}

TEST(RectParts, ArchiveFormAndDamagedCornerCounts)
{
    CLbRectParts r(CRectD(1, 2, 3, 4));
    r.SetAngle(33);
    r.Flip(nullptr, 0);
    QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(&r); });
    CObject *obj = nullptr;
    LoadBytes(bytes, [&](Archive &ar) { obj = ar.ReadObject(RUNTIME_CLASS(CLbParts)); });
    std::unique_ptr<CLbRectParts> back(dynamic_cast<CLbRectParts *>(obj));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->GetAngle(), 33);
    EXPECT_EQ(back->GetFlipFlags(), CLbRectParts::FLIP_VERTICAL);
    ExpectNear(back->GetPoints()[0], r.GetPoints()[0], "turned corner");

    // An object of schema 1 still carries the angle and the flip word.
    Bytes old;
    // Two points and the lock word are followed at once by the angle and the flip word: schema 1
    // has no not-printed, flags or effect fields.
    old.newClass("CLbRectParts", 1).u32(2).f64(0).f64(0).f64(10).f64(10).u32(0).f64(90).u16(1);
    LoadBytes(old.data, [&](Archive &ar) { obj = ar.ReadObject(); });
    // The first object already belongs to back, so reusing obj above lost nothing; reset deletes
    // it and takes the new one.
    back.reset(dynamic_cast<CLbRectParts *>(obj));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->GetAngle(), 90);
    EXPECT_EQ(back->GetFlipFlags(), 1);

    Bytes three;
    // All other fields are present and valid, so the third corner alone must cause the refusal.
    three.newClass("CLbRectParts", 10).basePart({{0, 0}, {1, 1}, {2, 2}}).f64(0).u16(0);
    EXPECT_THROW(LoadBytes(three.data, [&](Archive &ar) { delete ar.ReadObject(); }), ArchiveException);
}
