// part-gallery kinds "polygons" and "curves": open and closed polylines and
// Bezier curves with their points, arrow heads, fills, shadows, rings and
// effects.
#include "Gallery.h"

#include "foundation/LbFDC.h"
#include "parts/LbBezierParts.h"
#include "parts/LbPolyParts.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

// A zig-zag or star-like set of anchors inside a cell.
std::vector<CPointD> Anchors(const Cell &c, int variant)
{
    // The points stay 30 in from the left and right cell edges and 40 from the top and bottom. A
    // cell 495 wide and 330 high leaves a box of 435 by 250.
    const double x = c.x + 30, y = c.y + 40, w = c.w - 60, h = c.h - 80;
    // Row passes its case index, so the outlines repeat every three cases: an open zig-zag of four
    // points, a pentagon of five, a diamond of four. Case 11 gives 11 % 3 = 2, the diamond.
    switch (variant % 3) {
    case 0:
        return {{x, y + h}, {x + w * 0.3, y}, {x + w * 0.6, y + h * 0.8}, {x + w, y + h * 0.2}};
    case 1:
        return {{x + w / 2, y}, {x + w, y + h * 0.4}, {x + w * 0.8, y + h}, {x + w * 0.2, y + h}, {x, y + h * 0.4}};
    default:
        return {{x, y + h / 2}, {x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}};
    }
}

void Mark(Dc &dc, const CPointD &p, COLORREF colour, bool anchor)
{
    // The wrapper is built afresh for each mark, so the green handle pen that ShowCurvePoints set
    // on its own CLbFDC is not the one used here.
    CLbFDC fdc(&dc);
    PENPARAM pen{1, 0, colour};
    FILLPARAM fill;
    fill.nFillMode = anchor ? 1 : 0;
    fill.crFace = colour;
    SetFdcDrawParams(&pen, &fill, nullptr, &fdc, nullptr, 0);
    // Half the size of the mark: an anchor square is 18 across, a control circle 12.
    const double r = anchor ? 9 : 6;
    if (anchor)
        fdc.DrawRect(p.x - r, p.y - r, p.x + r, p.y + r, 0, p.x, p.y);
    else
        fdc.DrawEllipse(p.x - r, p.y - r, p.x + r, p.y + r, 0, p.x, p.y);
}

// The anchors as squares, the control points as circles on their handles.
void ShowCurvePoints(Dc &dc, CLbBezierParts &curve)
{
    // Anchors sit at every third index, with two control points between neighbours: segment i runs
    // from p[3 * i] to p[3 * i + 3], steered by p[3 * i + 1] and p[3 * i + 2].
    const CPointD *p = curve.PointArray();
    const int s = curve.GetSegmentCount();
    CLbFDC fdc(&dc);
    PENPARAM pen{2, 0, RGB(0, 150, 0)};
    SetFdcDrawParams(&pen, nullptr, nullptr, &fdc, nullptr, 0);
    // The segment count leaves out the one that closes the curve, so it is added here. With s = 4
    // on a closed curve, five segments are walked and the last reads up to p[15], which the point
    // array must hold.
    const int segments = curve.IsClosed() && s >= 2 ? s + 1 : s;
    for (int i = 0; i < segments; ++i) {
        fdc.DrawLine(p[3 * i].x, p[3 * i].y, p[3 * i + 1].x, p[3 * i + 1].y);
        // The second control point belongs to the end anchor of the segment, so its handle starts
        // there and not at p[3 * i].
        fdc.DrawLine(p[3 * i + 3].x, p[3 * i + 3].y, p[3 * i + 2].x, p[3 * i + 2].y);
        Mark(dc, p[3 * i + 1], RGB(0, 150, 0), false);
        Mark(dc, p[3 * i + 2], RGB(0, 150, 0), false);
    }
    // Runs over s + 1 anchors, after the handles so that the squares lie on top of them. The end
    // of the closing segment, p[3 * s + 3], gets no mark of its own. Even with s = 0 the array
    // needs one point.
    for (int i = 0; i <= s; ++i)
        Mark(dc, p[3 * i], RGB(200, 0, 0), true);
}

void ShowPolyPoints(Dc &dc, CLbParts &poly)
{
    // A polyline has no control points, so each entry of the array is an anchor and the index
    // needs no factor of three.
    for (uint32_t i = 0; i < poly.GetPointCount(); ++i)
        Mark(dc, poly.PointArray()[i], RGB(200, 0, 0), true);
}

// One row of cases: open, closed, filled, arrow heads, shadow, softened
// shadow, rings 1/3/10, transparency, blur.
template <class Part> void Row(Dc &dc, double y0, bool curve)
{
    // Indexed by the case number, so the order must match the tests on i in the loop below.
    static const char *titles[] = {"開いた線と点",   "閉じた線と点", "塗り",       "矢印 (始点, 終点)",
                                   "影",             "影 ぼかし 8",  "輪郭 1 重",  "輪郭 3 重",
                                   "輪郭 10 重",     "透明 50%",     "ぼかし 12",  "一区間で閉じる"};
    for (int i = 0; i < 12; ++i) {
        Cell c = GridCell(i, 4, 60, y0, 495, 330);
        Caption(dc, c.x + 20, c.y + 5, titles[i], 24);
        auto part = std::make_unique<Part>();
        const bool closed = i != 0 && i != 3 && i != 10;
        part->SetClosed(closed);
        std::vector<CPointD> anchors = Anchors(c, i);
        // Keeps only the left and top corners of the diamond, to show what closing a single
        // segment gives.
        if (i == 11)
            anchors.resize(2);
        for (const CPointD &a : anchors)
            part->AddPoint(a);
        VectorLook &look = part->Look();
        look.pen = {1, 6, RGB(20, 40, 120)};
        // Case 1 stays unfilled so that its points are easy to see. Case 2 alone takes fill mode 3
        // with the two gradient colours; the others take mode 1 with crFace.
        if (closed && i != 1) {
            look.fill.nFillMode = i == 2 ? 3 : 1;
            look.fill.crFace = RGB(255, 220, 150);
            look.fill.grad.crColors[0] = RGB(255, 255, 255);
            look.fill.grad.crColors[1] = RGB(0, 120, 255);
            look.fill.grad.dAngle = 45;
        }
        if (i == 3)
            look.arrow = {1, 3, 1, 30, 1, 0};
        // Case 9 has a shadow too, so that transparency is seen on a part together with its
        // shadow. Only case 5 softens it.
        if (i == 4 || i == 5 || i == 9) {
            part->SetShadow(1, 8, 10, i == 5 ? 8 : 0, 0);
            look.shadowFill.crFace = RGB(110, 110, 110);
        }
        if (i >= 6 && i <= 8) {
            static const COLORREF colours[] = {RGB(220, 30, 30), RGB(250, 160, 0), RGB(40, 160, 40)};
            look.rings.wOn = 1;
            look.rings.wRingCount = uint16_t(i == 6 ? 1 : i == 7 ? 3 : 10);
            // The first ring gets 6 and each later one 2, so ten rings add up to 6 + 9 * 2 = 24.
            // The three colours repeat: ring 3 is red again.
            for (int r = 0; r < look.rings.wRingCount; ++r)
                look.rings.rings[r] = {uint16_t(r == 0 ? 6 : 2), 0, colours[r % 3]};
        }
        if (i == 9)
            part->SetBlockEffect({50, 0});
        if (i == 10) {
            // Must come after look.pen is assigned as a whole above, which would overwrite it. The
            // case is open and unfilled, so the blur acts on the wide line alone.
            look.pen.dWidth = 20;
            part->SetBlockEffect({0, 12});
        }
        part->Draw(&dc, nullptr);
        if (i <= 1) {
            // Must be resolved at compile time: ShowCurvePoints takes a CLbBezierParts, so its
            // call would not compile in the polyline version of Row.
            if constexpr (std::is_same_v<Part, CLbBezierParts>)
                ShowCurvePoints(dc, *part);
            else
                ShowPolyPoints(dc, *part);
        }
    }
    (void)curve;
}

void DrawPolygons(Dc &dc, int)
{
    Caption(dc, 80, 50, "連続直線と多角形: 開いた線, 閉じた線, 塗り, 矢印, 影, 輪郭, 透明, ぼかし");
    // A stripe under the transparent cases shows through them.
    dc.FillRect({60, 880, 2040, 910}, Brush::Solid(RGB(0, 140, 60)));
    Row<CLbPolyParts>(dc, 110, false);
}

void DrawCurves(Dc &dc, int)
{
    Caption(dc, 80, 50, "ベジェ曲線: 点 (赤) と制御点 (緑), 閉じた曲線, 塗り, 矢印, 影, 輪郭, 透明, ぼかし");
    // Painted before the parts, so that a transparent one has something beneath it to let through.
    dc.FillRect({60, 880, 2040, 910}, Brush::Solid(RGB(0, 140, 60)));
    Row<CLbBezierParts>(dc, 110, true);
}

const gallery::Registrar polygons{
    {"polygons", "polylines and polygons: points, fills, arrow heads, shadows, rings, effects", 1, &DrawPolygons}};
const gallery::Registrar curves{
    {"curves", "Bezier curves: anchors and control points, fills, arrow heads, shadows, rings, effects", 1,
     &DrawCurves}};

} // namespace
