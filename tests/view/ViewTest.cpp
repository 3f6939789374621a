// The design view: zoom and its limits, the screen and printer mappings,
// painting with the desk, the label, the parts and the grid, scrolling that
// draws only what came into view, and the view settings read from the
// profile.
#include "ViewFixture.h"
#include "document/VeskDoc.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "platform/DcRecording.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QRgb Rgb(COLORREF c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TEST(DesignViewZoom, FitModesAndLimits)
{
    struct Case {
        int mode;
        double percent, w, h;
        int cw, ch;
        double expect;
    };
    // 96 dpi: a 254-unit (1 inch) label in 96 pixels is 100 %.
    const Case cases[] = {
        {0, 150, 864, 423, 800, 600, 150},             // fixed
        {3, 100, 254, 254, 96, 192, 95},               // whole: the narrower way, less 5 %
        {1, 100, 254, 254, 96, 192, 95},               // width
        {2, 100, 254, 254, 96, 192, 190},              // height
        {3, 100, 2100, 2970, 40, 40, 25},              // below 25 % shows 25 %
        {3, 100, 10, 10, 800, 600, 400},               // above 400 % shows 400 %
        {3, 100, 254, 254, 2, 2, 25 * 0 + 16 * 95.0 / 96}, // a client under 16 pixels counts 16
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.cw);
        EXPECT_NEAR(CVeskView::ZoomForMode(c.mode, c.percent, c.w, c.h, c.cw, c.ch, 96),
                    std::max(25.0, c.expect), 1e-9);
    }
}

TEST(DesignViewZoom, StepsGoToTheNextTableEntry)
{
    struct Case {
        double z;
        bool up;
        double expect;
    };
    const Case cases[] = {{287, true, 300}, {287, false, 200}, {300, true, 400}, {100, false, 75},
                          {25.5, false, 25}, {24, true, 25}, {400, true, 400}, {25, false, 25}};
    for (const Case &c : cases)
        EXPECT_EQ(CVeskView::NextZoomStep(c.z, c.up), c.expect) << c.z << (c.up ? " up" : " down");
}

TEST_F(ViewFixture, ZoomKeepsTheCentreAndStopsAtTheEnds)
{
    Open();
    // A new view fits the whole label and centres it.
    EXPECT_EQ(view->ZoomMode, 3);
    IntPoint centre = view->LPtoDP({0, 0});
    EXPECT_NEAR(centre.x, ClientCentre().x, 1);
    EXPECT_NEAR(centre.y, ClientCentre().y, 1);
    // Every fixed step keeps the point at the window's centre there.
    for (int i = 0; i < 8; ++i) {
        const CPointD before = view->ClientCenter();
        view->SetFixedZoom(i);
        EXPECT_EQ(view->CurrentZoomPercent(), CVeskView::kZoomSteps[i]);
        const CPointD after = view->ClientCenter();
        const double pixelsPerUnit = 96 * CVeskView::kZoomSteps[i] / 100 / 254;
        EXPECT_LE(std::fabs(after.x - before.x) * pixelsPerUnit, 1.0) << i;
        EXPECT_LE(std::fabs(after.y - before.y) * pixelsPerUnit, 1.0) << i;
    }
    // At 400 % zooming in is refused with a message, and the zoom stays.
    const CPointD c = view->ClientCenter();
    EXPECT_FALSE(view->ZoomIn(&c));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("これ以上の拡大表示はできません！"));
    EXPECT_EQ(view->CurrentZoomPercent(), 400);
    view->SetFixedZoom(0);
    EXPECT_FALSE(view->ZoomOut(&c));
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("これ以上の縮小表示はできません！"));
    EXPECT_TRUE(view->ZoomIn(&c));
    EXPECT_EQ(view->ZoomPercent, 50);
}

TEST_F(ViewFixture, ScreenMappingFollowsTheZoom)
{
    Open();
    view->SetFixedZoom(3); // 100 %: 254 units are 96 pixels
    const IntPoint a = view->LPtoDP({0, 0}), b = view->LPtoDP({254, 508});
    EXPECT_EQ(b.x - a.x, 96);
    EXPECT_EQ(b.y - a.y, 192);
    view->SetFixedZoom(7);
    const IntPoint c = view->LPtoDP({0, 0}), d = view->LPtoDP({254, 0});
    EXPECT_EQ(d.x - c.x, 384);
    // Back and forth agree to within a unit.
    const IntPoint back = view->DPtoLP(view->LPtoDP({123, -77}));
    EXPECT_NEAR(back.x, 123, 1);
    EXPECT_NEAR(back.y, -77, 1);
    // The scroll area is the workspace at the zoom.
    EXPECT_EQ(view->GetTotalSize().cx, 16000 * 384 / 254);
}

// A printer whose printable area is the paper less 5 mm all round.
class MarginPrinter : public RecordingDc
{
public:
    MarginPrinter(int dpi, int w, int h) : RecordingDc(w, h, dpi, true), m_offset(dpi * 5 * 10 / 254) {}

protected:
    IntPoint PhysicalOffset() const override { return {m_offset, m_offset}; }

private:
    int m_offset;
};

TEST_F(ViewFixture, PrinterMappingCentresThePaperOnThePrintableArea)
{
    Open();
    // A4 at 300 dpi less 5 mm each side: the physical offset cancels the
    // centring, so the paper's corner lies at minus the offset.
    const int off = 300 * 50 / 254;
    MarginPrinter dc(300, 2480 - 2 * off, 3508 - 2 * off);
    view->OnPrepareDC(dc);
    IntPoint corner{-1050, -1485};
    dc.LPtoDP(&corner, 1);
    EXPECT_NEAR(corner.x, -off, 1);
    EXPECT_NEAR(corner.y, -off, 1);
    // The document's print offset moves the picture.
    doc->PrintOffsetX = 100;
    view->OnPrepareDC(dc);
    IntPoint moved{-1050, -1485};
    dc.LPtoDP(&moved, 1);
    EXPECT_NEAR(moved.x - corner.x, 118, 1);
}

TEST_F(ViewFixture, PaintShowsDeskLabelPartsAndGrid)
{
    Open(30);
    view->SetFixedZoom(3);
    const QImage &img = view->Mirror().Image();
    view->UpdateWindow();
    EXPECT_EQ(img.pixel(2, 2), Rgb(0xC0C0C0));       // the desk
    EXPECT_EQ(PixelAt(0, 200), qRgb(255, 255, 255)); // the label, between parts
    // Part 0 of label 0 is the yellow rectangle at the top left.
    EXPECT_EQ(PixelAt(-342, -159), qRgb(250, 210, 120));
    // The grid in the grid colour on the lines of a 10 mm pitch from the
    // label's left edge (-432).
    view->GridShow = 1;
    view->GridType = 0;
    view->InvalidateRect(nullptr, true);
    EXPECT_EQ(PixelAt(-332, 205), Rgb(view->GridColor));
    EXPECT_EQ(PixelAt(-332 + 50, 205), qRgb(255, 255, 255));
    // The back side shows on its own desk colour.
    doc->ActiveSide = 0;
    view->InvalidateRect(nullptr, true);
    view->UpdateWindow();
    EXPECT_EQ(img.pixel(2, 2), Rgb(0xFFFFE0));
}

TEST_F(ViewFixture, TheLabelsBackgroundKeepsToTheLabelsShape)
{
    // A red background on a disc with a 17 mm hole and on a rectangle cut
    // by the circle of its longer side: the window shows it where the label
    // prints, never in the hole or the cut corners.
    struct Probe {
        double x, y;
        bool red;
    };
    struct Case {
        const char *what;
        int shape;
        double w, h, caliber;
        std::vector<Probe> probes;
    } cases[] = {
        {"disc", SHAPE_DISC, 1160, 1160, 170, {{0, 0, false}, {60, 50, false}, {300, 0, true}, {0, -500, true}}},
        {"cut rectangle", SHAPE_CIRCLE_CLIP, 800, 400, 0, {{0, 0, true}, {370, 0, true}, {385, 185, false}, {-385, -185, false}}},
    };
    Open(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FORMDATA sheet;
        sheet.layoutKind = 1;
        sheet.width = 2100;
        sheet.height = 2970;
        FORMDATA_FIXED block;
        block.labelWidth = c.w;
        block.labelHeight = c.h;
        block.shape = c.shape;
        block.cdCaliber = c.caliber;
        block.columns = {200};
        block.rows = {200};
        sheet.front.fixed.push_back(block);
        sheet.back = sheet.front;
        doc->ChangePaper(sheet, 1, 0, false);
        view->OnInitialUpdate();
        auto *bg = new CLbBackGround;
        bg->SetRect(CRectD(-c.w / 2, -c.h / 2, c.w / 2, c.h / 2));
        bg->m_fill.SetColor(RGB(255, 0, 0));
        view->CurPage->SetBackground(bg);
        view->InvalidateRect(nullptr, true);
        for (const Probe &p : c.probes)
            EXPECT_EQ(PixelAt(p.x, p.y) == qRgb(255, 0, 0), p.red) << p.x << "," << p.y;
    }
}

TEST_F(ViewFixture, ScrollingDrawsOnlyWhatCameIntoView)
{
    Open(30);
    view->SetFixedZoom(5);
    view->UpdateWindow();
    const QImage before = view->Mirror().Image().copy();
    const int paints = view->PaintCount();
    const IntPoint pos = view->GetScrollPosition();
    view->ScrollToPosition({pos.x + 16, pos.y});
    view->UpdateWindow();
    EXPECT_EQ(view->PaintCount(), paints + 1);
    const IntRect box = view->LastPaintBox();
    EXPECT_LE(box.Width(), 16 + 2);
    // What stayed in view moved with the scroll, unchanged.
    const QImage &after = view->Mirror().Image();
    for (int x : {100, 300, 500})
        for (int y : {100, 300})
            EXPECT_EQ(after.pixel(x - 16, y), before.pixel(x, y));
}

TEST_F(ViewFixture, ScrollingKeepsTheGuideLinesWhole)
{
    Open(0);
    view->SetFixedZoom(5);
    view->GuideType = 0;
    view->VertGuides = {0};
    view->InvalidateRect(nullptr, true);
    view->UpdateWindow();
    const IntRect c = view->GetClientRect();
    for (int step = 0; step < 3; ++step) {
        const IntPoint pos = view->GetScrollPosition();
        view->ScrollToPosition({pos.x, pos.y + 16});
        view->UpdateWindow();
    }
    ASSERT_GT(view->GetScrollPosition().y, 0);
    // The strip above the bottom scroll bar came into view and was drawn,
    // not brought up from under the bar.
    const int x = view->LPtoDP({0, 0}).x;
    const QImage &img = view->Mirror().Image();
    for (int y = 0; y < c.bottom; ++y)
        ASSERT_EQ(img.pixel(x, y), Rgb(view->GuideColor)) << "row " << y;
}

TEST_F(ViewFixture, ScrolledGuideLinesMatchAFullRepaint)
{
    // Every line style at every zoom; the wheel scrolls down and up, shift
    // with the wheel right and left, so strips come into view on all sides
    // and each guide is drawn in pieces. Along every guide the scrolled
    // picture must be the one a full repaint gives: no gaps where the strips
    // meet, the dashes running on across them.
    const int verts[] = {-331, 0, 157}, horzs[] = {-203, 0, 118};
    for (int zoom = 0; zoom < 8; ++zoom) {
        for (int type = 0; type <= 4; ++type) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " type " << type);
            Open(0);
            view->SetFixedZoom(zoom);
            view->GuideType = type;
            view->VertGuides.assign(std::begin(verts), std::end(verts));
            view->HorzGuides.assign(std::begin(horzs), std::end(horzs));
            view->InvalidateRect(nullptr, true);
            view->UpdateWindow();
            auto turn = [&](int delta, Qt::KeyboardModifiers mods) {
                const QPointF at(100, 100);
                QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                              Qt::NoScrollPhase, false);
                QApplication::sendEvent(view, &e);
                view->UpdateWindow();
            };
            const IntPoint start = view->GetScrollPosition();
            for (int i = 0; i < 3; ++i) {
                turn(-120, {});
                turn(-120, Qt::ShiftModifier);
            }
            ASSERT_NE(view->GetScrollPosition().y, start.y);
            ASSERT_NE(view->GetScrollPosition().x, start.x);
            turn(120, {});
            turn(120, Qt::ShiftModifier);
            const IntRect c = view->GetClientRect();
            const QImage scrolled = view->Mirror().Image().copy(0, 0, c.right, c.bottom);
            view->InvalidateRect(nullptr, true);
            view->UpdateWindow();
            const QImage &whole = view->Mirror().Image();
            int differ = 0;
            QPoint first(-1, -1);
            // Only the guides' own pixels are compared: where a dash leaves
            // a gap, what lies under it is not the guides' business.
            const QRgb ink = Rgb(view->GuideColor);
            auto check = [&](int x, int y) {
                if ((scrolled.pixel(x, y) == ink) != (whole.pixel(x, y) == ink) && differ++ == 0)
                    first = {x, y};
            };
            for (int v : verts)
                if (const int x = view->LPtoDP({v, 0}).x; x >= 0 && x < c.right)
                    for (int y = 0; y < c.bottom; ++y)
                        check(x, y);
            for (int h : horzs)
                if (const int y = view->LPtoDP({0, h}).y; y >= 0 && y < c.bottom)
                    for (int x = 0; x < c.right; ++x)
                        check(x, y);
            EXPECT_EQ(differ, 0) << "first at " << first.x() << "," << first.y();
            delete view;
            delete doc;
            view = nullptr;
            doc = nullptr;
        }
    }
}

TEST_F(ViewFixture, WheelTurnsBelowOneNotchAddUp)
{
    Open(0);
    view->SetFixedZoom(5);
    view->UpdateWindow();
    auto turn = [&](int delta, Qt::KeyboardModifiers mods = {}) {
        const QPointF at(100, 100);
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(view, &e);
    };
    const int step = view->ScrollBar(1)->singleStep();
    const int start = view->GetScrollPosition().y;
    turn(-40);
    turn(-40);
    EXPECT_EQ(view->GetScrollPosition().y, start);
    turn(-40); // a whole notch: three lines
    EXPECT_EQ(view->GetScrollPosition().y, start + 3 * step);
    // Turning back starts afresh: the rest of the other way is dropped.
    turn(-60);
    turn(60);
    EXPECT_EQ(view->GetScrollPosition().y, start + 3 * step);
    turn(60);
    EXPECT_EQ(view->GetScrollPosition().y, start);
}

TEST_F(ViewFixture, APartialPaintOfTheSheetStaysInsideItsArea)
{
    Open(30);
    view->ToggleSheetView();
    view->UpdateWindow();
    QImage &img = view->Mirror().Image();
    img.fill(qRgb(255, 0, 255));
    const IntRect area{300, 200, 340, 260};
    view->InvalidateRect(&area, true);
    view->UpdateWindow();
    int outside = 0, inside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            if ((img.pixel(x, y) == qRgb(255, 0, 255)) == in)
                ++(in ? inside : outside);
        }
    EXPECT_EQ(outside, 0) << "pixels drawn outside the area";
    EXPECT_EQ(inside, 0) << "pixels of the area left undrawn";
}

TEST_F(ViewFixture, SheetViewShowsEveryLabel)
{
    Open(30);
    view->ToggleSheetView();
    EXPECT_EQ(view->SheetView, 1);
    view->UpdateWindow();
    // Part 0 of the label in the second column, fifth row: its centre is
    // the label's centre (1050 + 432 - 1050, 215 + 4 * 423 + 211 - 1485).
    const double cx = 432, cy = 215 + 4 * 423 + 211 - 1485;
    EXPECT_EQ(PixelAt(cx - 342, cy - 159), qRgb(210, 210, 210)); // label 9: seed 9, face 9 % 5
    // A single-label paper never shows the sheet view.
    FORMDATA single;
    doc->ChangePaper(single, 1, 1, false);
    doc->UpdateAllViews(nullptr);
    EXPECT_EQ(view->SheetView, 0);
}

TEST_F(ViewFixture, SettingsComeFromTheProfileWithTheGridPitchKeptInRange)
{
    struct Case {
        int stored, expect;
    };
    // A pitch of 0 or less would never end the grid loop.
    const Case cases[] = {{0, 10}, {-40, 10}, {5, 10}, {250, 250}, {100000, 1000}};
    for (const Case &c : cases) {
        profile.WriteProfileInt("Config", "GridPitch", c.stored);
        CVeskView v;
        EXPECT_EQ(v.GridPitch, c.expect) << c.stored;
    }
    profile.WriteProfileInt("Config", "GridUse", 1);
    profile.WriteProfileInt("Config", "GuidelineColor", 255);
    CVeskView v;
    EXPECT_EQ(v.GridShow, 1);
    EXPECT_EQ(v.GuideColor, 255u);
    EXPECT_EQ(v.ZoomMode, 3);
    EXPECT_EQ(v.UndoDepth, 4);
}

TEST(DesignViewGrid, FirstLineAndThinning)
{
    // A label of 86.4 x 42.3 mm, 10 mm steps.
    struct Case {
        int origin;
        IntPoint first;
    };
    const Case cases[] = {
        {0, {-332, -111}},                  // from the left and top edges
        {4, {432 - 8 * 100, 212 - 4 * 100}}, // ends on the right and bottom edges
        {2, {0 - 4 * 100, 0 - 2 * 100}},     // through the centre
        {1, {432 - 8 * 100, -111}},
        {3, {-332, 212 - 4 * 100}},
    };
    for (const Case &c : cases) {
        const IntPoint p = CVeskView::FirstGridLine(c.origin, -432, -211, 432, 212, 100);
        EXPECT_EQ(p.x, c.first.x) << c.origin;
        EXPECT_EQ(p.y, c.first.y) << c.origin;
    }
    // 10 mm at 25 % on a 96 dpi screen is about 9 pixels: drawn every 20 mm.
    EXPECT_EQ(CVeskView::GridStepMultiplier(100 * 96 * 0.25 / 254, true), 2);
    EXPECT_EQ(CVeskView::GridStepMultiplier(0.5, true), 10);
    EXPECT_EQ(CVeskView::GridStepMultiplier(3, false), 1);
}

} // namespace
