// part-gallery kinds "lines" and "figures": every line type and width with
// every arrow head; every figure kind with roundness, flips, turns and fills;
// shadows, outline rings, transparency and blur.
#include "Gallery.h"

#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/TraceOutline.h"

#include <list>

#include <cstdio>
#include <memory>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

// Draws straight lines and closed or open figures in bands stacked at fixed heights on the page.
// Line and Figure create a part at a point and drag one handle to the far end. The caller then
// sets pen, fill, shape, shadow, rings or effects and draws the part, which is freed at the end of
// the pass. Rings serves both pages. The figures page ends with DrawTraced, which draws parts that
// an outline command made from other parts. A band that grows taller needs the fixed heights of
// the bands below it moved.
std::unique_ptr<CLbLineParts> Line(double x1, double y1, double x2, double y2)
{
    auto line = std::make_unique<CLbLineParts>();
    line->AddPoint({x1, y1});
    line->MoveHandle(nullptr, 1, x2 - x1, y2 - y1);
    return line;
}

// MoveHandle takes a distance and not a position, which is why the width and height are passed.
// Handle 4 is the corner opposite the starting point.
std::unique_ptr<CLbFigParts> Figure(int kind, double l, double t, double r, double b)
{
    auto fig = std::make_unique<CLbFigParts>();
    fig->AddPoint({l, t});
    fig->MoveHandle(nullptr, 4, r - l, b - t);
    fig->SetKind(kind);
    return fig;
}

// The first ring is 8 wide and the others 4. The colours repeat after five, so ring 5 is red
// again. The count must fit the ring array of the look; the callers here go up to 10.
void Rings(VectorLook &look, int count)
{
    static const COLORREF colours[] = {RGB(220, 30, 30), RGB(250, 160, 0), RGB(40, 160, 40), RGB(30, 90, 220),
                                       RGB(140, 40, 180)};
    look.rings.wOn = 1;
    look.rings.wRingCount = uint16_t(count);
    for (int i = 0; i < count; ++i)
        look.rings.rings[i] = {uint16_t(i == 0 ? 8 : 4), 0, colours[i % 5]};
}

void DrawLines(Dc &dc, int)
{
    static const char *types[] = {"なし", "実線", "点線", "破線", "一点鎖線", "二点鎖線", "カット線", "折り線"};
    // Widths are in tenths of a millimetre, so 5 is 0.5 mm.
    const double widths[] = {0, 5, 10, 20};
    Caption(dc, 80, 60, "直線: 線種と太さ (0, 0.5, 1, 2 mm)");
    // The row number is also the pen's line type, so the names in types have to stay in the order
    // of those type numbers.
    for (int t = 0; t < 8; ++t) {
        const double y = 140 + t * 70;
        Caption(dc, 80, y - 14, types[t], 24);
        for (int w = 0; w < 4; ++w) {
            // Lines are 380 long and start 440 apart, which leaves a gap of 60 between columns.
            auto line = Line(300 + w * 440, y, 680 + w * 440, y);
            line->Look().pen = {t, widths[w], RGB(20, 20, 120)};
            line->Draw(&dc, nullptr);
        }
    }

    static const char *shapes[] = {"開いた矢", "三角", "切れ込み", "丸"};
    static const char *modes[] = {"長さ×1", "×2", "×3", "指定 4 mm"};
    Caption(dc, 80, 720, "矢印: 形 × 端 (始点, 終点, 両端) × 長さ");
    int index = 0;
    for (int s = 0; s < 4; ++s) {
        Caption(dc, 80, 790 + s * 240, shapes[s], 24);
        for (int ends = 1; ends <= 3; ++ends) {
            for (int mode = 0; mode < 4; ++mode, ++index) {
                // With four columns, the mode picks the column and ends picks the row: ends 3 with
                // mode 2 gives index 10, the third column of the third row. Three rows of 70 fit
                // into the 240 set aside for each arrow shape.
                Cell c = GridCell(mode + (ends - 1) * 4, 4, 300, 780 + s * 240, 440, 70);
                auto line = Line(c.x + 40, c.y + 30, c.x + 380, c.y + 30);
                line->Look().pen = {1, 5, RGB(0, 0, 0)};
                // Ends is 1 for the start, 2 for the end and 3 for both. The 40.0 is the 4 mm
                // length named in the caption of the last mode.
                line->Look().arrow = {s, ends, 1, 30, mode, 40.0};
                line->Draw(&dc, nullptr);
                // The column headings are written once, above the first row.
                if (s == 0 && ends == 1)
                    Caption(dc, c.x + 40, c.y - 30, modes[mode], 22);
            }
        }
    }

    Caption(dc, 80, 1780, "影 (ぼかし 0, 8) / 輪郭 1, 3, 10 重 / 透明 50% / ぼかし / 斜め");
    for (int i = 0; i < 8; ++i) {
        Cell c = GridCell(i, 4, 100, 1860, 490, 240);
        auto line = Line(c.x + 40, c.y + 40, c.x + 400, c.y + 160);
        line->Look().pen = {1, 12, RGB(30, 60, 200)};
        // Odd samples have an arrow head at both ends, even ones at the end alone.
        line->Look().arrow = {1, i % 2 ? 3 : 2, 1, 30, 1, 0};
        switch (i) {
        case 0:
            // The first pair of numbers is the offset and the next one is the blur. The call takes
            // no colour, so the shadow's colour is set through the look.
            line->SetShadow(1, 10, 20, 0, 0);
            line->Look().shadowFill.crFace = RGB(150, 150, 150);
            break;
        case 1:
            line->SetShadow(1, 10, 20, 8, 0);
            line->Look().shadowFill.crFace = RGB(90, 90, 90);
            break;
        case 2:
        case 3:
        case 4:
            // Cases 2, 3 and 4 share this line and get 1, 3 and 10 rings.
            Rings(line->Look(), i == 2 ? 1 : i == 3 ? 3 : 10);
            break;
        case 5:
            // The pair is transparency in percent, then blur.
            line->SetBlockEffect({50, 0});
            line->SetShadow(1, 5, 25, 0, 0);
            line->Look().shadowFill.crFace = RGB(120, 120, 120);
            break;
        case 6:
            line->SetBlockEffect({0, 20});
            break;
        case 7:
            // Combines a turn, transparency, blur and rings on one line, to show them working
            // together.
            line->SetAngle(120);
            line->SetBlockEffect({30, 8});
            Rings(line->Look(), 3);
            break;
        }
        line->Draw(&dc, nullptr);
    }
}

void DrawTraced(Dc &dc);

void DrawFigures(Dc &dc, int)
{
    static const char *kinds[] = {"四角形", "角丸 30%", "正多角形 6", "楕円", "扇形", "弓形", "円弧"};
    Caption(dc, 80, 50, "図形: 種類 (上段 0 度, 下段 30 度, 反転)");
    // The column number is passed as the figure kind, so the names in kinds must follow the
    // numbering of CLbFigParts.
    for (int k = 0; k < 7; ++k) {
        for (int row = 0; row < 2; ++row) {
            Cell c = GridCell(k, 7, 60, 120 + row * 300, 285, 300);
            auto fig = Figure(k, c.x + 30, c.y + 60, c.x + 255, c.y + 220);
            fig->Look().pen = {1, 6, RGB(20, 20, 20)};
            fig->Look().fill.nFillMode = 1;
            fig->Look().fill.crFace = RGB(250, 220, 120);
            // The shape is edited as a copy and written back with SetShape, so fields not
            // mentioned keep their values. One set of values is used for all seven kinds: rounding
            // for the rounded rectangle, the vertex count for the polygon and the arc points for
            // the last three.
            SHAPEPARAM shape = fig->GetShape();
            shape.ptRound = {30, 30};
            shape.nVertexCount = 6;
            // The two arc points lie on the axes, a quarter turn apart.
            shape.ptArc1 = {1000, 0};
            shape.ptArc2 = {0, -1000};
            fig->SetShape(shape);
            if (k == CLbFigParts::ARC)
                fig->Look().arrow = {1, 2, 1, 30, 1, 0};
            // The lower row repeats the figures turned by 30 degrees and then mirrored left to
            // right.
            if (row == 1) {
                fig->SetAngle(30);
                fig->Flip(nullptr, 1);
            }
            fig->Draw(&dc, nullptr);
            if (row == 0)
                Caption(dc, c.x + 30, c.y + 10, kinds[k], 24);
        }
    }

    Caption(dc, 80, 740, "角の丸み 0, 50, 100 / 星 5 (比 38%, 60%) / 十二角形 / 上下反転した星");
    for (int i = 0; i < 7; ++i) {
        Cell c = GridCell(i, 7, 60, 800, 285, 260);
        auto fig = Figure(i < 3 ? CLbFigParts::ROUND_RECT : CLbFigParts::POLYGON, c.x + 30, c.y + 20, c.x + 255,
                          c.y + 230);
        fig->Look().pen = {1, 4, RGB(0, 60, 140)};
        fig->Look().fill.nFillMode = 1;
        fig->Look().fill.crFace = RGB(200, 230, 255);
        SHAPEPARAM shape = fig->GetShape();
        const double round[] = {0, 50, 100};
        if (i < 3)
            shape.ptRound = {round[i], round[i]};
        // Samples 3, 4 and 6 are stars; 5 is a plain polygon, and 0 to 2 are rounded rectangles.
        shape.nStar = i == 3 || i == 4 || i == 6;
        shape.dStarRatio = i == 4 ? 60 : 38;
        // Gives 12 corners to sample 5, 5 to the stars and 3 to the rounded rectangles.
        shape.nVertexCount = i == 5 ? 12 : i == 6 ? 5 : i == 3 || i == 4 ? 5 : 3;
        fig->SetShape(shape);
        if (i == 6)
            fig->Flip(nullptr, 0);
        fig->Draw(&dc, nullptr);
    }

    Caption(dc, 80, 1080, "塗り: 網掛け 0-5 / 模様 (図形には画像がなく塗らない) / グラデーション 線形, 円形, 種類 5, 9");
    for (int i = 0; i < 10; ++i) {
        Cell c = GridCell(i, 10, 60, 1130, 198, 230);
        auto fig = Figure(CLbFigParts::ELLIPSE, c.x + 15, c.y + 15, c.x + 185, c.y + 210);
        fig->Look().pen = {1, 3, RGB(0, 0, 0)};
        // A reference into the figure's look, so the assignments below take effect at once, with
        // no step to write them back.
        FILLPARAM &f = fig->Look().fill;
        if (i < 6) {
            f.nFillMode = 2;
            f.nHatch = i;
            f.crFace = RGB(255, 255, 230);
            f.crBack = RGB(200, 0, 0);
        } else if (i == 6) {
            f.nFillMode = 4;
        } else {
            f.nFillMode = 3;
            f.grad.nShape = i == 7 ? 0 : i == 8 ? 1 : 5 + 4 * (i - 9);
            f.grad.dAngle = 30;
            f.grad.ptOffset = {50, 50};
            // Three colours need three positions. The second and third are set to 50 and 100, and
            // the first keeps its default.
            f.grad.nColorCount = 3;
            f.grad.nPositions[1] = 50;
            f.grad.nPositions[2] = 100;
            f.grad.crColors[0] = RGB(255, 255, 255);
            f.grad.crColors[1] = RGB(255, 128, 0);
            f.grad.crColors[2] = RGB(60, 0, 160);
            f.grad.wParam1 = 100;
            f.grad.wParam2 = 4;
        }
        fig->Draw(&dc, nullptr);
    }

    Caption(dc, 80, 1390, "影: 塗りあり / 塗りなし / ぼかし 8 / 扇形の影 / 輪郭 1 重, 3 重 (留め継ぎの星), 10 重");
    for (int i = 0; i < 7; ++i) {
        Cell c = GridCell(i, 7, 60, 1450, 285, 300);
        // Sample 3 is a pie, 5 and 6 are polygons, and 0, 1, 2 and 4 are rectangles.
        const int kind = i == 3 ? CLbFigParts::PIE : i >= 5 ? CLbFigParts::POLYGON : CLbFigParts::RECTANGLE;
        auto fig = Figure(kind, c.x + 40, c.y + 30, c.x + 220, c.y + 200);
        fig->Look().pen = {1, 4, RGB(0, 0, 0)};
        // Sample 1 has no fill, to show how the shadow of a bare outline differs from that of a
        // filled figure.
        fig->Look().fill.nFillMode = i == 1 ? 0 : 1;
        fig->Look().fill.crFace = RGB(120, 200, 255);
        fig->Look().shadowFill.crFace = RGB(110, 110, 110);
        SHAPEPARAM shape = fig->GetShape();
        shape.ptArc1 = {0, 1000};
        shape.ptArc2 = {1000, 0};
        shape.nStar = i == 5;
        fig->SetShape(shape);
        // The first four samples get a shadow, with a blur of 8 for sample 2 alone. The last three
        // get 1, 3 and 10 rings.
        if (i < 4)
            fig->SetShadow(1, 12, 12, i == 2 ? 8 : 0, 0);
        else
            Rings(fig->Look(), i == 4 ? 1 : i == 5 ? 3 : 10);
        // Join 1 is the mitred join of the caption, tried on the star because its sharp points
        // show the difference.
        if (i == 5)
            fig->Look().rings.wJoin = 1;
        // Narrows the nine outer rings from 4 to 2, so the ring widths add up to 26 instead of 44.
        if (i == 6)
            for (int r = 1; r < 10; ++r)
                fig->Look().rings.rings[r].wWidth = 2;
        fig->Draw(&dc, nullptr);
    }

    Caption(dc, 80, 1790, "透明 30%, 60% (影つき) / ぼかし 8, 20 / 透明とぼかしの弓形, 円弧");
    // A stripe under the transparent figures shows through them.
    dc.FillRect({60, 1880, 2040, 1930}, Brush::Solid(RGB(0, 140, 60)));
    // The figures span 1850 to 2050 in height, so the stripe from 1880 to 1930 crosses their upper
    // part. It has to be drawn before them to lie underneath.
    for (int i = 0; i < 6; ++i) {
        Cell c = GridCell(i, 6, 60, 1830, 330, 300);
        const int kind = i == 4 ? CLbFigParts::CHORD : i == 5 ? CLbFigParts::ARC : CLbFigParts::ELLIPSE;
        auto fig = Figure(kind, c.x + 30, c.y + 20, c.x + 280, c.y + 220);
        fig->Look().pen = {1, i == 5 ? 30.0 : 6.0, RGB(150, 0, 0)};
        fig->Look().fill.nFillMode = 1;
        fig->Look().fill.crFace = RGB(255, 90, 90);
        fig->Look().shadowFill.crFace = RGB(60, 60, 60);
        SHAPEPARAM shape = fig->GetShape();
        // The points are opposite each other, so the chord and the arc cover half a turn.
        shape.ptArc1 = {-1000, 0};
        shape.ptArc2 = {1000, 0};
        fig->SetShape(shape);
        // Each pair is transparency in percent and blur, chosen by the sample number. The order
        // has to match the caption and the kinds above.
        const BLOCKEFFECT effects[] = {{30, 0}, {60, 0}, {0, 8}, {0, 20}, {40, 12}, {20, 8}};
        fig->SetBlockEffect(effects[i]);
        if (i == 1 || i == 4)
            fig->SetShadow(1, 10, 10, 4, 0);
        fig->Draw(&dc, nullptr);
    }
    DrawTraced(dc);
}

// A ring and a star with the outlines traced around them in both modes,
// drawn as the cut lines the command makes of them.
void DrawTraced(Dc &dc)
{
    Caption(dc, 80, 2170, "アウトライン: 輪 (通常, Shift), 星 (通常, Shift)");
    // Samples 0 and 1 are the ring and 2 and 3 the star. The odd one of each pair uses the Shift
    // mode, through the i % 2 passed to TraceOutline.
    for (int i = 0; i < 4; ++i) {
        Cell c = GridCell(i, 4, 60, 2230, 495, 450);
        auto fig = Figure(i < 2 ? CLbFigParts::ELLIPSE : CLbFigParts::POLYGON, c.x + 90, c.y + 60, c.x + 400,
                          c.y + 370);
        // An unfilled ellipse with a pen 50 wide makes the ring, which has an inner edge as well
        // as an outer one to trace.
        fig->Look().pen = {1, i < 2 ? 50.0 : 4.0, RGB(40, 120, 200)};
        fig->Look().fill.nFillMode = i < 2 ? 0 : 1;
        fig->Look().fill.crFace = RGB(255, 200, 60);
        SHAPEPARAM shape = fig->GetShape();
        shape.nStar = 1;
        fig->SetShape(shape);
        fig->Draw(&dc, nullptr);
        // TraceOutline fills the list with new parts that belong to this function, so each has to
        // be deleted here.
        std::list<CLbParts *> traced;
        TraceOutline(fig.get(), traced, i % 2);
        for (CLbParts *p : traced) {
            // The cast is not checked at run time, so it relies on TraceOutline returning nothing
            // but Bezier parts.
            auto *curve = static_cast<CLbBezierParts *>(p);
            curve->Look().pen = {1, 3, RGB(230, 0, 0)};
            curve->Draw(&dc, nullptr);
            // The list still holds the freed pointer, but it is not read again before it goes out
            // of scope at the end of the pass.
            delete p;
        }
    }
}

// Both kinds have a single page, so their draw functions leave the page argument unnamed.
const gallery::Registrar lines{{"lines", "straight lines: types, widths, arrow heads, shadows, rings, effects", 1,
                                &DrawLines}};
const gallery::Registrar figures{{"figures", "figures: kinds, roundness, stars, flips, fills, shadows, rings, effects",
                                  1, &DrawFigures}};

} // namespace
