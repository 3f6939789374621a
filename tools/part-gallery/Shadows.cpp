// part-gallery kind "shadows": the soft shadow of every vector shape at each
// step of the ぼかし slider (0 to 10), large filled shapes on the first sheet,
// small outlines, lines and line drawings on the second.
#include "Gallery.h"

#include "../../tests/support/ShadowedParts.h"

#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbPolyParts.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using gallery::Caption;

// The slider gives the shadow's blur in steps of four.
constexpr int kStepToBlur = 4;
// One shadow, face and pen colour for all the shapes, so that cells differ only in shape and blur.
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kFace = RGB(250, 210, 120);
constexpr COLORREF kPen = RGB(30, 30, 90);

// One column of the sheet. Grid calls make once for each step with a new box and blur, so the
// function must return a fresh part every time.
struct Column {
    const char *title;
    // Builds the part in the box (l, t, r, b) with the shadow's blur.
    std::function<std::unique_ptr<CLbParts>(double l, double t, double r, double b, int blur)> make;
};

std::unique_ptr<CLbParts> Figure(int kind, bool filled, double pen, double l, double t, double r, double b,
                                 int blur, int star = 0)
{
    // The first two shadow values stay fixed and only the blur follows the slider. The star flag
    // comes last with a default, so that plain figures can leave it out.
    return shadowed::Figure(kind, CRectD(l, t, r, b), {pen, kPen, filled, kFace, kShadow}, {10, 10, blur}, star != 0);
}

template <class Part>
std::unique_ptr<CLbParts> Drawing(bool closed, bool filled, double l, double t, double r, double b, int blur)
{
    // The four points are fractions of the box, so one zig-zag serves both sheets. In a box of 220
    // by 150 they lie at (0, 150), (66, 0), (154, 120) and (220, 15) from its top left corner.
    const double w = r - l, h = b - t;
    return shadowed::Drawing<Part>(
        {CPointD(l, b), CPointD(l + w * 0.3, t), CPointD(l + w * 0.7, t + h * 0.8), CPointD(r, t + h * 0.1)}, closed,
        {4, kPen, filled, kFace, kShadow}, {8, 10, blur});
}

std::unique_ptr<CLbParts> Line(double l, double t, double r, double b, int blur)
{
    // The fill members are not named and keep their defaults, as a line has no inside.
    return shadowed::Line({l, t}, {r, b}, {.pen = 5, .penColour = kPen, .shadow = kShadow}, {10, 30, blur});
}

// Steps 0 to 10 down the sheet, one column a case.
void Grid(Dc &dc, const std::vector<Column> &columns, double cellW, double boxW, double boxH)
{
    // Eleven rows of 255 below the top margin of 150 end at 2955, so a higher row or a further
    // step lengthens the sheet.
    constexpr double kLeft = 160, kTop = 150, kRowH = 255;
    for (int step = 0; step <= 10; ++step) {
        char label[32];
        std::snprintf(label, sizeof label, "%d", step);
        Caption(dc, 60, kTop + step * kRowH + kRowH / 2 - 20, label, 40);
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        const double x = kLeft + c * cellW;
        Caption(dc, x + 10, kTop - 70, columns[c].title, 26);
        for (int step = 0; step <= 10; ++step) {
            const double y = kTop + step * kRowH;
            // The box is centred in its cell and then moved 15 left and up, which leaves the wider
            // margin at the right and bottom. For a cell 320 wide and a box of 220 that is 35 on
            // the left and 65 on the right.
            const double l = x + (cellW - boxW) / 2 - 15, t = y + (kRowH - boxH) / 2 - 15;
            // Steps 0 to 10 give blurs of 0 to 40. The part is a temporary that lives until the
            // end of this statement, so it is drawn before it is freed.
            columns[c].make(l, t, l + boxW, t + boxH, step * kStepToBlur)->Draw(&dc, nullptr);
        }
    }
}

void DrawLarge(Dc &dc, int)
{
    Caption(dc, 60, 30, "影のぼかし 0〜10 (塗りのある 22 mm の図形, 影の色 128)");
    using std::make_unique;
    const std::vector<Column> columns = {
        {"長方形", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::RECTANGLE, true, 3, l, t, r, b, v); }},
        {"楕円", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::ELLIPSE, true, 3, l, t, r, b, v); }},
        {"扇形", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::PIE, true, 3, l, t, r, b, v); }},
        {"弓形", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::CHORD, true, 3, l, t, r, b, v); }},
        {"星", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::POLYGON, true, 3, l, t, r, b, v, 1); }},
        {"閉じた曲線", [](double l, double t, double r, double b, int v) { return Drawing<CLbBezierParts>(true, true, l, t, r, b, v); }},
    };
    // Six columns of 320 after the left margin of 160 reach 2080. The box 220 wide is the 22 mm of
    // the heading, at ten units to the millimetre.
    Grid(dc, columns, 320, 220, 150);
}

void DrawSmall(Dc &dc, int)
{
    Caption(dc, 60, 30, "影のぼかし 0〜10 (小さな図形の輪郭, 線, 線画)");
    // The functions shrink the box they get, so that small shapes share one grid. From 140 by 120
    // the rectangle keeps 100 by 80, the ellipse outline becomes a circle of 80, and the 5 mm
    // ellipse takes a fixed 50 by 50.
    const std::vector<Column> columns = {
        {"長方形の輪郭", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::RECTANGLE, false, 3, l + 20, t + 20, r - 20, b - 20, v); }},
        {"楕円の輪郭", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::ELLIPSE, false, 3, l + 30, t + 20, r - 30, b - 20, v); }},
        {"星の輪郭", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::POLYGON, false, 3, l + 20, t, r - 20, b, v, 1); }},
        {"5 mm の楕円", [](double l, double t, double r, double b, int v) { return Figure(CLbFigParts::ELLIPSE, true, 2, l + 40, t + 25, l + 90, t + 75, v); }},
        {"直線", [](double l, double t, double r, double b, int v) { return Line(l, t + 20, r, b - 60, v); }},
        {"連続直線", [](double l, double t, double r, double b, int v) { return Drawing<CLbPolyParts>(false, false, l, t, r, b, v); }},
        {"多角形", [](double l, double t, double r, double b, int v) { return Drawing<CLbPolyParts>(true, true, l, t, r, b, v); }},
    };
    // Narrower cells than on the first sheet make room for seven columns, which end at 160 + 7 *
    // 275 = 2085.
    Grid(dc, columns, 275, 140, 120);
}

void DrawShadows(Dc &dc, int page)
{
    // Pages count from 0. Any other number draws the small shapes, so a third sheet needs a branch
    // here as well as a higher page count in the registration below.
    if (page == 0)
        DrawLarge(dc, page);
    else
        DrawSmall(dc, page);
}

const gallery::Registrar shadows{
    {"shadows", "soft shadows of every vector shape at each step of the ぼかし slider", 2, &DrawShadows}};

} // namespace
