// part-gallery kind "tables": ruled tables with merged cells and fills, every
// line type on rules and frames, dragged rules, turned and flipped tables and
// the guides of cell-edit mode.
#include "Gallery.h"

#include "textparts/table/LbHyouParts.h"

#include <memory>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

// Draws twelve sample tables, one in each grid cell, and builds each from scratch in its own
// switch case. Table gives a table its place, size, counts and pens. A case then edits it as a
// user would: Select followed by a merge or cell settings, or HitTest on a rule followed by Move
// or a new rule style. The selection is state held by the table, so it has to be made before the
// call that acts on it. A single Draw after the switch renders the result.
FILLPARAM Solid(COLORREF c)
{
    FILLPARAM f;
    f.nFillMode = 1;
    f.crFace = c;
    return f;
}

// The table keeps 60 units free on the left, right and top of the cell and 80 below, so a 660 by
// 700 cell gives a 540 by 560 table. The header is edited in a local record and reaches the table
// through ApplyHeader. A pen is given as line type, width and colour.
std::unique_ptr<CLbHyouParts> Table(int rows, int cols, const Cell &c, PENPARAM outer = {1, 5, RGB(0, 0, 0)},
                                    PENPARAM inner = {1, 0, RGB(0, 0, 0)})
{
    auto t = std::make_unique<CLbHyouParts>();
    t->AddPoint({c.x + 60, c.y + 60});
    t->SetTableSize(c.w - 120, c.h - 140);
    HYOUHEADER h = t->Header();
    h.SetCounts(rows, cols);
    h.SetOuterPen(outer);
    h.SetInnerPen(inner);
    t->ApplyHeader(h);
    return t;
}

// Indexes go column first, then row, the reverse of Cell(row, column). Select(t, 0, 0, 2, 0)
// therefore takes the first three cells of the top row.
void Select(CLbHyouParts &t, int c0, int r0, int c1, int r1)
{
    // Cell centres keep both ends of the drag well away from the rules.
    const CPointD a = t.GetCellRectByIndex(c0, r0).CenterPoint(), b = t.GetCellRectByIndex(c1, r1).CenterPoint();
    t.ClearSelection();
    t.BeginCellSelection(a);
    // The drag is passed as an offset from the starting point, not as an end point.
    t.ExtendCellSelection({b.x - a.x, b.y - a.y});
}

// Cell-edit mode as the design view shows it.
class EditHost : public CLbEventDefine
{
public:
    // The part asked about is ignored, so whatever gets this host sees cell editing as switched
    // on.
    bool IsFineSelect(CLbParts *) override { return true; }
};

void DrawTables(Dc &dc, int)
{
    Caption(dc, 80, 60, "表: 結合セルと塗り, 線種, 罫線の移動, 回転と反転, 罫線編集中の補助線");
    for (int i = 0; i < 12; ++i) {
        const Cell c = GridCell(i, 3, 60, 120, 660, 700);
        std::unique_ptr<CLbHyouParts> t;
        const char *what = "";
        CLbEventDefine *options = nullptr;
        // Declared outside the switch because options may point to it until Draw runs after the
        // switch.
        EditHost edit;
        switch (i) {
        case 0:
            what = "3 行 × 4 列 (既定)";
            t = Table(3, 4, c);
            break;
        case 1:
            what = "2×2 の結合, 行ごとの塗り";
            t = Table(4, 4, c);
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    t->Cell(r, k).SetFill(Solid(r % 2 ? RGB(230, 240, 255) : RGB(255, 245, 220)));
            Select(*t, 1, 1, 2, 2);
            t->MergeSelectedCells();
            break;
        case 2:
            what = "横の結合 (塗り一枚), 縦の結合 (二枚)";
            t = Table(3, 3, c);
            t->Cell(0, 0).SetFill(Solid(RGB(200, 230, 200)));
            Select(*t, 0, 0, 2, 0);
            t->MergeSelectedCells();
            t->Cell(1, 2).SetFill(Solid(RGB(250, 200, 200)));
            Select(*t, 2, 1, 2, 2);
            t->MergeSelectedCells();
            break;
        case 3: {
            what = "線種 2〜5 の罫線, 太さと色";
            t = Table(5, 2, c);
            static const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 120, 0), RGB(0, 0, 200), RGB(150, 0, 150)};
            // Rule r gets line type r + 1 and width 2r, so r = 3 gives type 4, width 6 and the
            // third colour.
            for (int r = 1; r < 5; ++r) {
                // The point lies on the horizontal rule but 30 units left of a vertical one, clear
                // of the crossing.
                const CPointD p{t->VRules()[1].w1.x - 30, t->HRules()[size_t(r)].w1.y};
                t->ClearSelection();
                // Called for its effect, not its result: it selects the rule that
                // SetSelectedRuleStyle then changes.
                t->HitTest(p.x, p.y, &edit);
                t->SetSelectedRuleStyle(r + 1, r * 2.0, colours[r - 1]);
            }
            t->ClearSelection();
            break;
        }
        case 4:
            what = "外枠: 破線 1 mm, 内側: 点線";
            t = Table(3, 3, c, {3, 10, RGB(0, 60, 160)}, {2, 0, RGB(100, 100, 100)});
            break;
        case 5:
            what = "外枠がカット線";
            t = Table(2, 2, c, {6, 0, RGB(0, 0, 0)}, {1, 0, RGB(0, 0, 0)});
            break;
        case 6:
            what = "罫線を移動 (1.0 手前で止まる)";
            t = Table(3, 3, c);
            t->HitTest(t->VRules()[1].w1.x, t->HRules()[0].w1.y + 50, &edit);
            // With even columns of 180, rule 1 would land at 580, beyond both rule 2 at 360 and
            // the table's edge at 540. This exercises the stop named in the caption.
            t->Move(400, 0);
            t->ClearSelection();
            t->HitTest(t->VRules()[0].w1.x + 20, t->HRules()[2].w1.y, &edit);
            t->Move(0, -60);
            t->ClearSelection();
            break;
        case 7:
            what = "30 度回転, 塗りあり";
            t = Table(3, 3, c);
            for (int r = 0; r < 3; ++r)
                t->Cell(r, r).SetFill(Solid(RGB(255, 220, 120)));
            t->Rotate(30, nullptr);
            break;
        case 8:
            what = "90 度回転";
            t = Table(2, 4, c);
            t->Cell(0, 0).SetFill(Solid(RGB(180, 220, 255)));
            t->Rotate(90, nullptr);
            break;
        case 9:
            what = "左右反転 (罫線の間隔が反転)";
            t = Table(2, 3, c);
            t->HitTest(t->VRules()[1].w1.x, t->HRules()[0].w1.y + 50, &edit);
            // Moving a rule first makes the columns uneven; with equal columns a mirrored table
            // would show the same spacing.
            t->Move(-100, 0);
            t->ClearSelection();
            t->Cell(0, 0).SetFill(Solid(RGB(220, 220, 220)));
            t->Flip(nullptr, 1);
            break;
        case 10:
            what = "罫線編集中: 線なしは灰色の点線";
            t = Table(3, 3, c);
            Select(*t, 0, 0, 1, 1);
            t->MergeSelectedCells();
            t->ClearSelection();
            // The cases that leave options null are drawn without the editing guides.
            options = &edit;
            break;
        case 11: {
            what = "セル設定: 範囲の外枠と内側";
            t = Table(4, 4, c);
            Select(*t, 1, 1, 3, 2);
            // The record is read from the selected range, three columns by two rows, and written
            // back to it, so the selection stays in place until SetCellSettings has run.
            HYOUHEADER rec = t->GetCellSettings();
            rec.SetOuterPen({1, 8, RGB(200, 0, 0)});
            rec.SetInnerPen({3, 0, RGB(0, 0, 200)});
            rec.SetFill(Solid(RGB(255, 255, 200)));
            t->SetCellSettings(rec);
            t->ClearSelection();
            break;
        }
        }
        Caption(dc, c.x + 60, c.y, what, 24);
        t->Draw(&dc, options);
    }
}

const gallery::Registrar reg{{"tables", "ruled tables: merged cells, fills, line types, turns, cell-edit guides", 1,
                              &DrawTables}};

} // namespace
