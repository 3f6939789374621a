// Labels as numbered rectangles, the quarter turn, the mirrored back side
// and the unit conversion.
#include "sheets/FormData.h"

// Counts the labels of the front side. Two blocks of 2 columns by 5 rows and 1 column by 3 rows
// give a count of 13, a column total of 3 and a row maximum of 5. Free labels have no columns, so
// their total is 0 and the row maximum is the count. Either pointer may be null.
int FORMDATA::GetLabelCount(int *columnTotal, int *rowMax) const
{
    int count = 0, cols = 0, rowsMax = 0;
    if (layoutKind == 1) {
        for (const auto &b : front.fixed) {
            const int c = int(b.columns.size());
            const int r = int(b.rows.size());
            count += c * r;
            cols += c;
            if (r > rowsMax)
                rowsMax = r;
        }
    } else if (layoutKind == 2) {
        count = int(front.free.size());
        rowsMax = count;
    } else {
        // A single sheet is one label covering everything, whatever decorations it has.
        count = cols = rowsMax = 1;
    }
    if (columnTotal)
        *columnTotal = cols;
    if (rowMax)
        *rowMax = rowsMax;
    return count;
}

// Finds label n, counted from 0, through the blocks in order and row by row within each. On
// failure rect and shape keep their old values. A single sheet gives false although GetLabelCount
// reports one label for it.
bool FORMDATA::GetLabelRect(CRectD &rect, bool wantFront, int n, int *shape) const
{
    if (n < 0)
        return false;
    const FormDataSide &side = GetBlockList(wantFront);
    if (layoutKind == 1) {
        size_t index = size_t(n);
        for (const auto &b : side.fixed) {
            const size_t cells = b.columns.size() * b.rows.size();
            // An empty block has no cells and can never match, so the divisions below never see
            // zero columns. It also means that the subtraction after the test cannot go below
            // zero.
            if (index < cells) {
                // The remainder is the column and the quotient the row: with 3 columns, index 7 is
                // column 1 of row 2, both counted from 0.
                const double x = b.columns[index % b.columns.size()];
                const double y = b.rows[index / b.columns.size()];
                rect = CRectD(x, y, x + b.labelWidth, y + b.labelHeight);
                if (shape)
                    *shape = b.shape;
                return true;
            }
            index -= cells;
        }
        return false;
    }
    if (layoutKind == 2) {
        if (size_t(n) >= side.free.size())
            return false;
        const auto &f = side.free[size_t(n)];
        rect = CRectD(f.x, f.y, f.x + f.labelWidth, f.y + f.labelHeight);
        if (shape)
            *shape = f.shape;
        return true;
    }
    return false;
}

// Gives null for a label of another shape or a number out of range. The result points into this
// sheet's front side, so it must not be used after those lists change or the sheet is gone.
const std::vector<CPointD> *FORMDATA::GetBezierOutline(int n) const
{
    if (n < 0)
        return nullptr;
    if (layoutKind == 1) {
        // The outline belongs to the block that holds label n, in the order
        // GetLabelRect numbers the labels.
        size_t index = size_t(n);
        for (const auto &b : front.fixed) {
            const size_t cells = b.columns.size() * b.rows.size();
            if (index < cells)
                return b.shape == SHAPE_BEZIER ? &b.outline : nullptr;
            index -= cells;
        }
    } else if (layoutKind == 2) {
        if (n >= 0 && size_t(n) < front.free.size() && front.free[size_t(n)].shape == SHAPE_BEZIER)
            return &front.free[size_t(n)].outline;
    }
    return nullptr;
}

// Describes the front side block by block and returns the number of labels. Free labels come as
// one entry with 0 columns and their count as rows; a single sheet comes as a 1 by 1 grid.
int FORMDATA::GetBlockGrids(std::vector<BlockGrid> &grids) const
{
    grids.clear();
    if (layoutKind == 1) {
        int count = 0;
        for (const auto &b : front.fixed) {
            grids.push_back({int(b.columns.size()), int(b.rows.size())});
            count += int(b.columns.size() * b.rows.size());
        }
        return count;
    }
    if (layoutKind == 2) {
        grids.push_back({0, int(front.free.size())});
        return int(front.free.size());
    }
    grids.push_back({1, 1});
    return 1;
}

void FORMDATA::ExpandFixedToFree(const std::vector<FORMDATA_FIXED> &fixed, std::vector<FORMDATA_FREE> &out)
{
    // Adds to what out already holds. Labels come block by block and row by row, so in an empty
    // list label n of GetLabelRect lands at index n.
    for (const auto &b : fixed) {
        for (double y : b.rows) {
            for (double x : b.columns) {
                FORMDATA_FREE f;
                // Copies only the part common to both kinds of label; the position lists stay
                // behind, and one position from them is set below.
                static_cast<FORMDATA_LABEL &>(f) = b;
                f.outline.clear();
                f.x = x;
                f.y = y;
                out.push_back(std::move(f));
            }
        }
    }
}

namespace {
// The turn of a point of the sheet (or of a label of size w x h): with the
// flag set (x, y) -> (y, W - x), a quarter anticlockwise; else (H - y, x).
struct Turn {
    bool anticlockwise;

    void point(double &x, double &y, double w, double h) const
    {
        // Both old values are kept, because the first assignment would spoil the second. On a 210
        // by 297 sheet (10, 20) becomes (20, 200) anticlockwise and (277, 10) clockwise.
        const double ox = x, oy = y;
        if (anticlockwise) {
            x = oy;
            y = w - ox;
        } else {
            x = h - oy;
            y = ox;
        }
    }
    void deco(FORMDATA_DECO &d, double w, double h) const
    {
        // Corners are turned one by one, so the first need not be the top left any more. In a
        // label 50 wide, (0, 0) to (30, 10) becomes (0, 50) to (10, 20) anticlockwise.
        point(d.x1, d.y1, w, h);
        point(d.x2, d.y2, w, h);
    }
    void label(FORMDATA_LABEL &l) const
    {
        const double w = l.labelWidth, h = l.labelHeight;
        for (auto &d : l.decos)
            deco(d, w, h);
        // Outlines are relative to the label like its decorations.
        for (auto &p : l.outline)
            point(p.x, p.y, w, h);
        // Swapped only after the points are turned, since they need the old size.
        l.labelWidth = h;
        l.labelHeight = w;
    }
    void side(FormDataSide &s, int kind, double W, double H) const
    {
        if (kind == 1) {
            for (auto &b : s.fixed) {
                // Taken before label() swaps them, since the new positions depend on the old size.
                const double w = b.labelWidth, h = b.labelHeight;
                std::vector<double> cols, rows;
                if (anticlockwise) {
                    cols = b.rows;
                    for (double x : b.columns)
                        rows.push_back(W - (x + w));
                } else {
                    for (double y : b.rows)
                        cols.push_back(H - (y + h));
                    rows = b.columns;
                }
                // Built in separate lists, because each new list is made from the other old one.
                b.columns = std::move(cols);
                b.rows = std::move(rows);
                label(b);
            }
        } else if (kind == 2) {
            for (auto &f : s.free) {
                const double w = f.labelWidth, h = f.labelHeight;
                const double x = f.x, y = f.y;
                if (anticlockwise) {
                    f.x = y;
                    f.y = W - (x + w);
                } else {
                    f.x = H - (y + h);
                    f.y = x;
                }
                label(f);
            }
        } else {
            for (auto &d : s.decos)
                deco(d, W, H);
        }
    }
};
} // namespace

// Turns both sides the same way, with the size from before the turn. Width and height change
// places only afterwards. An anticlockwise turn followed by a clockwise one restores the
// positions, apart from rounding.
void FORMDATA::Rotate90(bool anticlockwise)
{
    const double W = width, H = height;
    const Turn turn{anticlockwise};
    turn.side(front, layoutKind, W, H);
    turn.side(back, layoutKind, W, H);
    width = H;
    height = W;
}

void FORMDATA::BuildBackSide()
{
    // Makes the call repeatable: the back is built anew from the front instead of growing.
    back.clear();
    const double W = width;
    if (layoutKind == 1) {
        for (const auto &b : front.fixed) {
            FORMDATA_FIXED m = b;
            for (double &x : m.columns)
                x = W - x - b.labelWidth;
            for (auto &d : m.decos) {
                // Measured within the label, so its width is used and not the sheet's. Afterwards
                // x1 lies to the right of x2 where it was to the left.
                d.x1 = b.labelWidth - d.x1;
                d.x2 = b.labelWidth - d.x2;
            }
            back.fixed.push_back(std::move(m));
        }
    } else if (layoutKind == 2) {
        for (const auto &f : front.free) {
            FORMDATA_FREE m = f;
            m.x = W - f.x - f.labelWidth;
            back.free.push_back(std::move(m));
        }
    } else {
        back.decos = front.decos;
    }
}

namespace {
void scaleLabel(FORMDATA_LABEL &l, double k)
{
    l.labelWidth *= k;
    l.labelHeight *= k;
    l.cdCaliber *= k;
    l.cornerRadius *= k;
    // Outline points and decorations are relative to the label but in the same unit as the sheet,
    // so they take the same factor.
    for (auto &p : l.outline) {
        p.x *= k;
        p.y *= k;
    }
    for (auto &d : l.decos) {
        d.x1 *= k;
        d.y1 *= k;
        d.x2 *= k;
        d.y2 *= k;
        d.radius *= k;
    }
}

// Goes through all three lists without asking for the kind, since a list that is not in use is
// empty and costs nothing.
void scaleSide(FormDataSide &s, double k)
{
    for (auto &b : s.fixed) {
        scaleLabel(b, k);
        for (double &x : b.columns)
            x *= k;
        for (double &y : b.rows)
            y *= k;
    }
    for (auto &f : s.free) {
        scaleLabel(f, k);
        f.x *= k;
        f.y *= k;
    }
    for (auto &d : s.decos) {
        d.x1 *= k;
        d.y1 *= k;
        d.x2 *= k;
        d.y2 *= k;
        d.radius *= k;
    }
}
} // namespace

// Multiplies every length of the sheet and both sides but leaves unit as it is. A caller that
// changes the unit has to set it itself, as the conversions below do.
void FORMDATA::ScaleLengths(double k)
{
    width *= k;
    height *= k;
    scaleSide(front, k);
    scaleSide(back, k);
}

void FORMDATA::ConvertToTenthMm()
{
    double k;
    if (unit == 0)
        k = 10.0;
    else if (unit == 1)
        k = 254.0;
    else
        return;
    ScaleLengths(k);
    if (layoutKind != 1 && layoutKind != 2) {
        // Whatever other kind it claimed, its blocks were sheet decorations.
        layoutKind = 0;
    }
    // Set together with the scaling; lengths and unit must agree, or the next conversion would
    // scale them again.
    unit = 2;
}

// The counterpart in whole millimetres: 2159 tenths or 8.5 inches both give 215.9. A sheet already
// in millimetres is left alone.
void FORMDATA::ConvertToMm()
{
    double k;
    if (unit == 2)
        k = 0.1;
    else if (unit == 1)
        k = 25.4;
    else
        return;
    ScaleLengths(k);
    unit = 0;
}
