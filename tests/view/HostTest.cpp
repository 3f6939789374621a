// The design view's host object: snapping to parts, guide lines and the
// grid with their priorities and ties, auto-scrolling at the window's edges,
// handle sizes and drawing in both styles, guide lines moved or dropped,
// and the merge values of the label being drawn.
#include "ViewFixture.h"
#include "parts/LbPage.h"
#include "view/ViewServices.h"

#include <QImage>

namespace {

// One pixel is one layout unit at this zoom (254 pixels per inch).
constexpr double kUnitZoom = 254 * 100.0 / 96;

struct HostFixture : ViewFixture {
    CLbParts *part = nullptr;

    void OpenUnitZoom(int rulerOrigin = 2)
    {
        profile.WriteProfileInt("Settings", "DisplayRulerPos", rulerOrigin);
        Open();
        view->ZoomPercent = kUnitZoom;
        view->ZoomMode = 0;
        view->UpdateScrollForZoom(nullptr);
        // One part on the label, and guide lines and the grid at hand.
        part = sample::Figure(0, 8, 50, 108, 110, RGB(200, 200, 200));
        view->CurPage->AddPart(part);
        view->VertGuides = {3};
        view->HorzGuides = {300};
        view->GuideSnap = 1;
        view->GridShow = view->GridSnap = 1;
        view->GridPitch = 100;
    }
    CPointD Snap(double x, double y)
    {
        CPointD p(x, y);
        view->Host.ClampPoint(p);
        return p;
    }
    IntPoint Device(double x, double y)
    {
        const CPointD d = view->LPtoDPExact({x, y});
        return {int(std::lround(d.x)), int(std::lround(d.y))};
    }
};

TEST_F(HostFixture, PointSnapsToPartsThenGuidesThenGrid)
{
    OpenUnitZoom();
    struct Case {
        const char *what;
        CPointD in, out;
    };
    const Case cases[] = {
        {"part edge 3 px away wins over a guide 2 px away", {5, 200}, {8, 200}},
        {"guides win over the grid", {1, 295}, {3, 300}},
        {"exactly 4 px from a part edge is not captured", {500, 46}, {500, 0}},
        {"3.9 px is", {500, 46.1}, {500, 50}},
        {"nothing near: the grid through the label's centre", {-20, 37}, {0, 0}},
    };
    for (const Case &c : cases) {
        const CPointD p = Snap(c.in.x, c.in.y);
        EXPECT_DOUBLE_EQ(p.x, c.out.x) << c.what;
        EXPECT_DOUBLE_EQ(p.y, c.out.y) << c.what;
    }
    // Selected parts are not snapped to; without the grid shown nothing
    // snaps to it.
    view->CurPage->Select(part, 0);
    view->GridShow = 0;
    view->GuideSnap = 0;
    EXPECT_DOUBLE_EQ(Snap(5, 200).x, 5);
    // The workspace holds every point.
    EXPECT_DOUBLE_EQ(Snap(9000, -9000).x, 8000);
}

TEST(HostGrid, OriginFollowsTheRulersAndSnapsToTheNearestLine)
{
    struct Case {
        int origin;
        CPointD expect;
    };
    // A label of 86.4 x 42.3 mm, 10 mm pitch.
    const Case cases[] = {{0, {-432, -211}}, {1, {-368, -211}}, {2, {-400, -200}}, {3, {-432, -189}}, {4, {-368, -189}},
                          {7, {-432, -211}}};
    for (const Case &c : cases) {
        const CPointD o = CVeskEvent::GetGridOrigin(864, 423, 100, c.origin);
        EXPECT_EQ(o.x, c.expect.x) << c.origin;
        EXPECT_EQ(o.y, c.expect.y) << c.origin;
    }
    // From the centre a line passes through the label's centre.
    EXPECT_EQ(CVeskEvent::SnapToGrid(30, CVeskEvent::GetGridOrigin(864, 423, 100, 2).x, 100), 0);
    // 0.6 pitch right of the origin: one pitch on; 1.2 left: the origin.
    EXPECT_EQ(CVeskEvent::SnapToGrid(-432 + 60, -432, 100), -332);
    EXPECT_EQ(CVeskEvent::SnapToGrid(-432 - 120, -432, 100), -432);
    // No pitch, no snapping.
    EXPECT_EQ(CVeskEvent::SnapToGrid(17, 0, 0), 17);
}

TEST_F(HostFixture, MovingRectangleSnapsByItsNearerEdgeAndBottomOnATie)
{
    OpenUnitZoom();
    view->GuideSnap = 0;
    // Top 20 and bottom 120 are both 20 from a grid line: the bottom decides;
    // left 500 lies on a line, right 560 is 40 off: the left decides.
    CPointD offset(0, 0);
    EXPECT_TRUE(view->Host.SnapRectToGrid(offset, CRectD(500, 20, 560, 120)));
    EXPECT_DOUBLE_EQ(offset.x, 0);
    EXPECT_DOUBLE_EQ(offset.y, -20);
    // A part edge within 4 pixels wins: the moved left edge meets the
    // part's right edge (108).
    offset = {0, 0};
    view->Host.ClampMoveOffset(offset, CRectD(110, 400, 150, 420));
    EXPECT_DOUBLE_EQ(offset.x, -2);
    // A guide: the top 297 goes to the guide at 300.
    offset = {0, 0};
    view->GuideSnap = 1;
    view->Host.SnapMoveOffset(offset, CRectD(-300, 297, -250, 330));
    EXPECT_DOUBLE_EQ(offset.y, 3);
}

TEST_F(HostFixture, AutoScrollAtTheEdgesOnly)
{
    OpenUnitZoom();
    const IntRect c = view->GetClientRect();
    CLbToolContext tool;
    auto at = [&](double dx, double dy) { return view->DPtoLPExact({dx, dy}); };
    const IntPoint start = view->GetScrollPosition();
    // Left of the window: 5 pixels left, the tool's point moves with it,
    // and the timer runs.
    CPointD p = at(0, 100);
    tool.currentPoint = {10, 10};
    view->Host.AutoScroll(&tool, 0, p.x, p.y);
    EXPECT_EQ(view->GetScrollPosition().x, start.x - 5);
    EXPECT_DOUBLE_EQ(tool.currentPoint.x, 10 - 5);
    EXPECT_TRUE(view->ScrollTimerRunning());
    // Inside: the timer stops, nothing scrolls.
    p = at(100, 100);
    view->Host.AutoScroll(&tool, 0, p.x, p.y);
    EXPECT_FALSE(view->ScrollTimerRunning());
    // On the right edge of the shrunk rectangle: outside it, but nothing
    // scrolls; the timer starts all the same.
    p = at(c.right - 1, 100);
    view->Host.AutoScroll(&tool, 0, p.x, p.y);
    EXPECT_EQ(view->GetScrollPosition().x, start.x - 5);
    EXPECT_TRUE(view->ScrollTimerRunning());
    // Below the bottom: down by 5.
    p = at(100, c.bottom + 3);
    view->Host.AutoScroll(&tool, 0, p.x, p.y);
    EXPECT_EQ(view->GetScrollPosition().y, start.y + 5);
    view->Host.SetAutoScrollTimer(0);
}

// Services with the classic handle style.
struct ClassicHandles : ViewServices {
    int HandleFrameView() override { return 0; }
};

TEST_F(HostFixture, HandlesAreFourPixelsEachWayInBothStyles)
{
    OpenUnitZoom();
    CSizeD half;
    view->Host.GetHandleHalfSize(half, part);
    EXPECT_NEAR(half.cx, 4, 0.5);
    view->SetFixedZoom(7); // 400 %: four pixels are 2.6 units
    view->Host.GetHandleHalfSize(half, part);
    EXPECT_NEAR(half.cx, 4 * 254 / 384.0, 1.0); // in whole units

    view->ZoomPercent = kUnitZoom;
    view->UpdateScrollForZoom(nullptr);
    view->CurPage->Select(part, 0);
    view->InvalidateRect(nullptr, true);
    view->UpdateWindow();
    const QImage &img = view->Mirror().Image();
    // Handle 0 at the first corner: black, nine pixels wide with a white
    // rim; handle 2 turns the part: red.
    CPointD p0, p2;
    part->GetHandlePoint(p0, &view->Host, 0);
    part->GetHandlePoint(p2, &view->Host, 2);
    // Probes inside a corner handle, off the frame line along the edges.
    const IntPoint centre = Device(58, 80);
    auto inside = [&](const CPointD &p, int d) {
        const IntPoint h = Device(p.x, p.y);
        return IntPoint{h.x + (h.x > centre.x ? d : -d), h.y + (h.y > centre.y ? d : -d)};
    };
    const IntPoint h0 = inside(p0, 2), rim = inside(p0, 4), h2 = inside(p2, 2);
    EXPECT_EQ(img.pixel(h0.x, h0.y), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(rim.x, rim.y), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(h2.x, h2.y), qRgb(255, 0, 0));
    EXPECT_EQ(part->GetFrameDrawnState(), 2);
    // Shift turns the rotation handle black.
    view->ShiftHeld = 1;
    view->Host.DrawHandles(nullptr, part, 0, 0);
    EXPECT_EQ(img.pixel(h2.x, h2.y), qRgb(0, 0, 0));
    view->ShiftHeld = 0;
    // Erasing leaves the frame to the next paint.
    view->Host.DrawHandles(nullptr, part, 0, 1);
    EXPECT_EQ(part->GetFrameDrawnState(), 0);

    // The classic style inverts: twice leaves the window as it was.
    ClassicHandles classic;
    ViewServices *old = ViewServices::Install(&classic);
    view->CurPage->Deselect(nullptr);
    view->InvalidateRect(nullptr, true);
    view->UpdateWindow();
    const QImage before = img.copy();
    view->Host.DrawHandles(nullptr, part, 0, 0);
    EXPECT_NE(img, before);
    view->Host.DrawHandles(nullptr, part, 0, 0);
    EXPECT_EQ(img, before);
    ViewServices::Install(old);
}

TEST(HostHandles, RolesAndCursorsByHandleCount)
{
    EXPECT_EQ(CVeskEvent::RotationHandle(8), 2);
    EXPECT_EQ(CVeskEvent::RotationHandle(5), 1);
    EXPECT_EQ(CVeskEvent::RotationHandle(2), -1);
    EXPECT_EQ(CVeskEvent::RadiusHandle(9), 8);
    EXPECT_EQ(CVeskEvent::RadiusHandle(5), 4);
    EXPECT_EQ(CVeskEvent::RadiusHandle(8), -1);
    EXPECT_EQ(CVeskEvent::HandleCursorShape(8, 4), Qt::SizeFDiagCursor);
    EXPECT_EQ(CVeskEvent::HandleCursorShape(8, 7), Qt::SizeHorCursor);
    EXPECT_EQ(CVeskEvent::HandleCursorShape(4, 3), Qt::SizeBDiagCursor);
    EXPECT_EQ(CVeskEvent::HandleCursorShape(2, 0), Qt::CrossCursor);
    // The program's own cursors are pictures, not the stand-in cross.
    for (int id : {321, 322, 323, 324, 325, 326, 327, 328, 330, 331, 334, 335})
        EXPECT_EQ(CVeskEvent::ProgramCursor(id).shape(), Qt::BitmapCursor) << id;
}

TEST_F(HostFixture, GuideDroppedInsideMovesAndOutsideGoes)
{
    OpenUnitZoom();
    const CPointD inside = view->DPtoLPExact({200, 200});
    view->Host.MoveGuide(inside, 1, 300);
    ASSERT_EQ(view->HorzGuides.size(), 1u);
    EXPECT_DOUBLE_EQ(view->HorzGuides[0], inside.y);
    EXPECT_FALSE(profile.GetProfileString("Config", "GuidelineHorzPos", "").empty());
    // A value that is no guide changes nothing.
    view->Host.MoveGuide(inside, 1, 12345);
    EXPECT_EQ(view->HorzGuides.size(), 1u);
    const CPointD outside = view->DPtoLPExact({200, -50});
    view->Host.MoveGuide(outside, 1, view->HorzGuides[0]);
    EXPECT_TRUE(view->HorzGuides.empty());
    EXPECT_EQ(profile.GetProfileString("Config", "GuidelineHorzPos", "x"), "");
    // Grabbing takes 3 pixels.
    view->VertGuides = {0};
    int horizontal = -1;
    double value = 1;
    EXPECT_TRUE(view->Host.HitTestGuide({2.5, 0}, horizontal, value));
    EXPECT_EQ(horizontal, 0);
    EXPECT_FALSE(view->Host.HitTestGuide({3, 0}, horizontal, value));
}

TEST_F(HostFixture, MergeValuesOfTheLabelBeingDrawn)
{
    OpenUnitZoom();
    auto rec = doc->NewDataRecord(true);
    rec->SetCell(2, "abc");
    doc->Records.push_back(rec);
    int type = -1, extra = -1;
    const int32_t request[3] = {0, 2, 0};
    const std::string *value = view->Host.GetFieldValue(request, type, extra);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "abc");
    // Label 1 shows record 1, which does not exist.
    view->CurLabel = 1;
    EXPECT_EQ(view->Host.GetFieldValue(request, type, extra), nullptr);
    // A column beyond the table is refused.
    view->CurLabel = 0;
    const int32_t beyond[3] = {0, 64, 0};
    EXPECT_EQ(view->Host.GetFieldValue(beyond, type, extra), nullptr);
    const int32_t negative[3] = {0, -1, 0};
    EXPECT_EQ(view->Host.GetFieldValue(negative, type, extra), nullptr);

    doc->ColumnTitles[0] = "\x97\x58\x95\xd6\x94\xd4\x8d\x86"; // 郵便番号
    doc->ColumnTitles[1] = "\x96\xbc\x91\x4f ";                 // 名前 and a space
    doc->ColumnTitles[2] = "\x8f\x5a\x8f\x8a" "2";              // 住所2
    EXPECT_EQ(view->Host.GetFieldRole(0), 1);
    EXPECT_EQ(view->Host.GetFieldRole(1), 0);
    EXPECT_EQ(view->Host.GetFieldRole(2), 4);
    EXPECT_EQ(view->Host.GetFieldRole(-1), 0);
    // Without a view every answer is neutral.
    CVeskEvent lone;
    CPointD p(5, 200);
    lone.ClampPoint(p);
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_EQ(lone.GetFieldValue(request, type, extra), nullptr);
    EXPECT_EQ(lone.GetFieldRole(0), 0);
}

} // namespace
