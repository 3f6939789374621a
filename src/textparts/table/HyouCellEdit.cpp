// Cell-edit mode of the table part: selecting and dragging inner rules,
// selecting ranges of cells, merging and unmerging them, and the settings of
// a rule or of a range that the rule and cell dialogs exchange.
#include "textparts/table/LbHyouParts.h"

#include "parts/PartGeometry.h"
#include "platform/Dc.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Turns each field of into that differs from the sample into the mixed marker.
void MixPen(PENPARAM &into, const PENPARAM &sample)
{
    // A field that has become the mixed marker stays mixed: any later sample with a real value
    // differs from the marker and writes it again. Callers can therefore fold in edges one by one
    // without a flag per field.
    if (into.nLineType != sample.nLineType)
        into.nLineType = kMixedLineType;
    if (into.dWidth != sample.dWidth)
        into.dWidth = kMixedWidth;
    if (into.crColor != sample.crColor)
        into.crColor = kMixedColor;
}

// The record's pen over the current one: a mixed field keeps the current
// value, and a line that ends up absent keeps its width and colour.
PENPARAM TakePen(PENPARAM p, const PENPARAM &pen)
{
    // The line type is settled first because the test below looks at the result, not at the
    // record. With a current type of 0 and a mixed type in the record, the type stays 0 and a
    // width of 2 in the record is ignored.
    if (pen.nLineType != kMixedLineType)
        p.nLineType = pen.nLineType;
    if (p.nLineType != 0) {
        if (pen.dWidth != kMixedWidth)
            p.dWidth = pen.dWidth;
        if (pen.crColor != kMixedColor)
            p.crColor = pen.crColor;
    }
    return p;
}

// The record's fill over the current one: the mode unless mixed, and the
// colours of a solid fill unless mixed.
FILLPARAM TakeFill(FILLPARAM f, const FILLPARAM &fill)
{
    if (fill.nFillMode != kMixedFillMode)
        f.nFillMode = fill.nFillMode;
    // The resulting mode decides. A record with a mixed mode and a set face colour recolours the
    // cells that are already solid and leaves the others alone.
    if (f.nFillMode == 1) {
        if (fill.crFace != kMixedColor)
            f.crFace = fill.crFace;
        if (fill.crBack != kMixedColor)
            f.crBack = fill.crBack;
    }
    return f;
}

} // namespace

bool CLbHyouParts::IsInInnerEdit(CLbEventDefine *host)
{
    // A null host counts as not editing, so the methods below that branch on this may use host
    // without a further test once it has returned true.
    return host && host->IsFineSelect(this);
}

void CLbHyouParts::ClearSelection()
{
    // These point at elements inside m_hRules and m_vRules. Adding or removing rules can move
    // those elements, so the selection must not outlive such a change.
    m_pSelRule = m_pLower = m_pUpper = nullptr;
    m_bCellSel = 0;
    // With -1 in every index, ExpandSelection yields an empty range: the start is raised to 0
    // while the end stays at -1.
    m_anchor[0] = m_anchor[1] = m_current[0] = m_current[1] = -1;
}

bool CLbHyouParts::IsSelectedRuleVertical() const
{
    return m_pSelRule && IsVerticalRule(*m_pSelRule);
}

bool CLbHyouParts::IsVerticalRule(const HYOURULE &rule)
{
    // The two x values are compared in rounded tenths, so small floating-point differences do not
    // matter: 12.31 and 12.34 both give 123 and count as equal.
    return int(rule.w1.x * 10 + 0.5) == int(rule.w2.x * 10 + 0.5);
}

bool CLbHyouParts::HitRule(CPointD point, const HYOURULE &rule, CLbEventDefine *host) const
{
    CSizeD half;
    if (host)
        host->GetHandleHalfSize(half, const_cast<CLbHyouParts *>(this));
    // The margin around the rule is half of the handle's half size plus one unit, so a half size
    // of 6 gives 4 on each side. The extra unit keeps a thin rule hittable when handles are tiny.
    const double mx = half.cx / 2 + 1, my = half.cy / 2 + 1;
    const double l = std::min(rule.w1.x, rule.w2.x), r = std::max(rule.w1.x, rule.w2.x);
    const double t = std::min(rule.w1.y, rule.w2.y), b = std::max(rule.w1.y, rule.w2.y);
    // The low sides belong to the area and the high sides do not.
    return point.x >= l - mx && point.x < r + mx && point.y >= t - my && point.y < b + my;
}

void CLbHyouParts::SelectRule(std::vector<HYOURULE> &rules, int index)
{
    // An index outside the list leaves the previous selection as it was.
    if (index < 0 || size_t(index) >= rules.size())
        return;
    HYOURULE &rule = rules[size_t(index)];
    m_pSelRule = &rule;
    // Both are reset because the first and last rules have a neighbour on one side only, and the
    // other pointer would otherwise keep its old value.
    m_pLower = m_pUpper = nullptr;
    // The direction is read from m_pSelRule, so that must be set before this call.
    const bool vertical = IsSelectedRuleVertical();
    auto coord = [vertical](const HYOURULE &r) { return vertical ? r.w1.x : r.w1.y; };
    // Neighbours are sorted by coordinate and not by index. In a list that runs downwards, such as
    // 30, 20, 10, selecting index 1 makes the rule at 10 the lower one and the rule at 30 the
    // upper one.
    if (index > 0) {
        HYOURULE &before = rules[size_t(index - 1)];
        (coord(before) < coord(rule) ? m_pLower : m_pUpper) = &before;
    }
    if (size_t(index) + 1 < rules.size()) {
        HYOURULE &after = rules[size_t(index + 1)];
        (coord(after) > coord(rule) ? m_pUpper : m_pLower) = &after;
    }
}

bool CLbHyouParts::HitInnerRuleOf(std::vector<HYOURULE> &rules, CPointD point, CLbEventDefine *host)
{
    // The first and last rules are the frame and cannot be selected here. Four rules leave indexes
    // 1 and 2 to test, and two rules leave none. The first hit in list order wins, and a miss
    // leaves the selection unchanged.
    for (int i = 1; i + 1 < int(rules.size()); ++i)
        if (HitRule(point, rules[size_t(i)], host)) {
            SelectRule(rules, i);
            return true;
        }
    return false;
}

bool CLbHyouParts::HitInnerRowRule(CPointD point, CLbEventDefine *host)
{
    return HitInnerRuleOf(m_hRules, point, host);
}

bool CLbHyouParts::HitInnerColumnRule(CPointD point, CLbEventDefine *host)
{
    return HitInnerRuleOf(m_vRules, point, host);
}

bool CLbHyouParts::HitInnerRule(CPointD point, CLbEventDefine *host)
{
    // Column rules are tried first, so at a crossing the column rule is selected; the row rules
    // are not tried after a hit. HitTest asks in the opposite order.
    return HitInnerColumnRule(point, host) || HitInnerRowRule(point, host);
}

bool CLbHyouParts::FindCell(CPointD point, int &col, int &row) const
{
    // One cell needs two rules in each direction. This is the only way to fail; col and row are
    // then left unset.
    if (m_hRules.size() < 2 || m_vRules.size() < 2)
        return false;
    const int cols = int(m_vRules.size()) - 1, rows = int(m_hRules.size()) - 1;
    // The last column is the fallback, so a point outside the table is drawn to the nearest cell.
    // With rules at 0, 10, 20 and 30, x = 10 gives column 1, x = -5 gives column 0 and x = 50
    // gives column 2. Merging is ignored here; ExpandSelection deals with it.
    col = cols - 1;
    for (int c = 0; c + 1 < cols; ++c)
        if (point.x < m_vRules[size_t(c + 1)].w2.x) {
            col = c;
            break;
        }
    row = rows - 1;
    for (int r = 0; r + 1 < rows; ++r)
        if (point.y < m_hRules[size_t(r + 1)].w2.y) {
            row = r;
            break;
        }
    return true;
}

void CLbHyouParts::BeginCellSelection(CPointD point)
{
    int col, row;
    if (!FindCell(point, col, row))
        return;
    // The start point is kept because the drag methods receive offsets from it, not positions.
    m_selStart = point;
    m_anchor[0] = m_current[0] = col;
    m_anchor[1] = m_current[1] = row;
    m_bCellSel = 1;
}

void CLbHyouParts::ExtendCellSelection(CPointD offset)
{
    int col, row;
    // The offset is the whole distance from the start point, not a step since the last call. Only
    // the current cell moves; the anchor stays, so dragging back shrinks the range again.
    if (m_bCellSel && FindCell({m_selStart.x + offset.x, m_selStart.y + offset.y}, col, row)) {
        m_current[0] = col;
        m_current[1] = row;
    }
}

bool CLbHyouParts::HitsOtherCell(CPointD offset)
{
    int col, row;
    if (!FindCell({m_selStart.x + offset.x, m_selStart.y + offset.y}, col, row))
        return false;
    // The comparison is with the cell last reached, not the anchor, and nothing is changed. It
    // tells whether ExtendCellSelection with the same offset would alter the range.
    return col != m_current[0] || row != m_current[1];
}

void CLbHyouParts::ExpandSelection(int &c0, int &r0, int &c1, int &r1) const
{
    // The anchor may lie on any side of the current cell, so the corners are put in order first.
    c0 = std::min(m_anchor[0], m_current[0]);
    c1 = std::max(m_anchor[0], m_current[0]);
    r0 = std::min(m_anchor[1], m_current[1]);
    r1 = std::max(m_anchor[1], m_current[1]);
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    // The clamp keeps every Cell call below inside the table, even when the stored indexes are
    // larger than the table now is.
    c1 = std::min(c1, Cols() - 1);
    r1 = std::min(r1, Rows() - 1);
    // Widened over every merged block it touches, until no block lies
    // partly outside it: a block reached only by an earlier widening counts
    // too, or a merge over part of it would leave a cell of no rectangle.
    std::vector<int> inRange;
    // Suppose block A covers columns 1 and 2 of row 0, block B covers columns 2 and 3 of row 1,
    // and columns 0 to 1 of both rows are selected. The first pass meets A and widens to column 2,
    // the second meets B and widens to column 3, and the third finds nothing outside. The range
    // only grows and is bounded by the table, so the loop ends.
    for (bool grown = true; grown;) {
        grown = false;
        inRange.clear();
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (const int n = Cell(r, c).MergeNo())
                    inRange.push_back(n);
        if (inRange.empty())
            return;
        // binary_search below needs the numbers in order.
        std::sort(inRange.begin(), inRange.end());
        inRange.erase(std::unique(inRange.begin(), inRange.end()), inRange.end());
        for (int rr = 0; rr < Rows(); ++rr)
            for (int cc = 0; cc < Cols(); ++cc) {
                // The range may already have grown during this scan, so cells now inside it are
                // passed over.
                if (cc >= c0 && cc <= c1 && rr >= r0 && rr <= r1)
                    continue;
                const int n = Cell(rr, cc).MergeNo();
                if (n && std::binary_search(inRange.begin(), inRange.end(), n)) {
                    c0 = std::min(c0, cc);
                    c1 = std::max(c1, cc);
                    r0 = std::min(r0, rr);
                    r1 = std::max(r1, rr);
                    grown = true;
                }
            }
    }
}

CRectD CLbHyouParts::GetCellRectByIndex(int col, int row) const
{
    // Indexes outside the table give the box of the whole part. For a valid cell the rectangle is
    // that of the single cell, even inside a merged block.
    if (!InRange(col, row))
        return PointsBox();
    return CRectD(m_vRules[size_t(col)].p1.x, m_hRules[size_t(row)].p1.y, m_vRules[size_t(col + 1)].p1.x,
                  m_hRules[size_t(row + 1)].p1.y);
}

bool CLbHyouParts::CanMergeCells() const
{
    // The clicked cells are compared, not the expanded range. A single click in a merged block is
    // therefore no reason to merge, though its expansion covers several cells.
    return m_bCellSel && (m_anchor[0] != m_current[0] || m_anchor[1] != m_current[1]);
}

bool CLbHyouParts::SelectionHasMergedCell() const
{
    if (!m_bCellSel)
        return false;
    int c0, r0, c1, r1;
    // The expanded range is searched, so a merged block that is only touched counts as well.
    ExpandSelection(c0, r0, c1, r1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (Cell(r, c).MergeNo())
                return true;
    return false;
}

void CLbHyouParts::MergeSelectedCells()
{
    if (!CanMergeCells())
        return;
    int number = 0;
    // The lowest number no cell uses is taken: with 1 and 3 in use, the new block gets 2. Zero
    // means unmerged and is never given out.
    for (int n = 1; n <= 4096 && !number; ++n)
        if (std::none_of(m_cells.begin(), m_cells.end(), [n](const HYOUCELL &c) { return c.MergeNo() == n; }))
            number = n;
    // When all numbers are taken, the method leaves before any cell has been changed.
    if (!number)
        return;
    int c0, r0, c1, r1;
    // Because the range holds every touched block completely, older blocks are renumbered as a
    // whole and no remnant keeps an old number.
    ExpandSelection(c0, r0, c1, r1);
    uint8_t fill[kFillParamRawSize];
    // The fill is copied out first because the loop also writes to the top-left cell itself, and
    // memcpy must not get overlapping source and destination.
    std::memcpy(fill, Cell(r0, c0).FillBytes(), sizeof fill);
    auto clearType = [](HYOUCELL &cell, int edge) {
        PENPARAM p = cell.EdgePen(edge);
        // Only the line type is cleared; width and colour stay stored in the edge.
        p.nLineType = 0;
        cell.SetEdgePen(edge, p);
    };
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            HYOUCELL &cell = Cell(r, c);
            cell.SetMergeNo(number);
            std::memcpy(cell.FillBytes(), fill, sizeof fill);
            // Edges on the outline of the block keep their pens. In a block of two by two, the
            // top-left cell loses its bottom and right lines and keeps the top and left ones.
            if (r != r0)
                clearType(cell, HYOUCELL::TOP);
            if (r != r1)
                clearType(cell, HYOUCELL::BOTTOM);
            if (c != c0)
                clearType(cell, HYOUCELL::LEFT);
            if (c != c1)
                clearType(cell, HYOUCELL::RIGHT);
        }
}

void CLbHyouParts::UnmergeSelectedCells()
{
    if (!m_bCellSel)
        return;
    int c0, r0, c1, r1;
    ExpandSelection(c0, r0, c1, r1);
    // The cells' looks before merging are not kept anywhere, so every cell of the range, merged or
    // not, gets the table's defaults.
    const FILLPARAM fill = m_header.Fill();
    const PENPARAM inner = m_header.InnerPen(), outer = m_header.OuterPen();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            HYOUCELL &cell = Cell(r, c);
            cell.SetMergeNo(0);
            cell.SetFill(fill);
            // The outer pen belongs to the border of the table, not to that of the range: a block
            // in the middle gets the inner pen on all four sides.
            cell.SetEdgePen(HYOUCELL::TOP, r == 0 ? outer : inner);
            cell.SetEdgePen(HYOUCELL::BOTTOM, r == Rows() - 1 ? outer : inner);
            cell.SetEdgePen(HYOUCELL::LEFT, c == 0 ? outer : inner);
            cell.SetEdgePen(HYOUCELL::RIGHT, c == Cols() - 1 ? outer : inner);
        }
}

PENPARAM CLbHyouParts::GetSelectedRuleStyle() const
{
    PENPARAM result;
    if (!m_pSelRule)
        return result;
    // The selection stores only a pointer, so the list it belongs to is found by address and its
    // index by subtraction.
    const bool vertical = m_pSelRule >= m_vRules.data() && m_pSelRule < m_vRules.data() + m_vRules.size();
    const int index = int(m_pSelRule - (vertical ? m_vRules.data() : m_hRules.data()));
    const int count = vertical ? Rows() : Cols();
    // Rule i separates cells i - 1 and i. The frame rules have a cell on one side only and give
    // the default pen.
    if (index < 1 || index >= (vertical ? Cols() : Rows()))
        return result;
    bool first = true;
    for (int k = 0; k < count; ++k) {
        // The cells on both sides of segment k.
        const HYOUCELL &before = vertical ? Cell(k, index - 1) : Cell(index - 1, k);
        const HYOUCELL &after = vertical ? Cell(k, index) : Cell(index, k);
        // Inside a merged block there is no line to report. The test for non-zero matters: two
        // unmerged cells both have number 0 and still have a rule between them.
        if (before.MergeNo() && before.MergeNo() == after.MergeNo())
            continue;
        // The first visible segment supplies the starting values and the others are mixed into it.
        // Widths of 1, 1 and 2 give a mixed width, while a type shared by all three is reported as
        // it is. If every segment lies inside merged blocks, the default pen is returned.
        if (first) {
            result = before.EdgePen(vertical ? HYOUCELL::RIGHT : HYOUCELL::BOTTOM);
            first = false;
        } else {
            MixPen(result, after.EdgePen(vertical ? HYOUCELL::LEFT : HYOUCELL::TOP));
        }
    }
    return result;
}

void CLbHyouParts::ApplyPen(uint8_t *edge, const PENPARAM &pen) const
{
    PENPARAM p;
    // The edge is unpacked, changed and packed again, so fields that the pen marks as mixed are
    // written back with their own values.
    ReadRaw(edge, p);
    WriteRaw(edge, TakePen(p, pen));
}

void CLbHyouParts::SetSelectedRuleStyle(int32_t type, double width, COLORREF colour)
{
    if (!m_pSelRule)
        return;
    const bool vertical = m_pSelRule >= m_vRules.data() && m_pSelRule < m_vRules.data() + m_vRules.size();
    const int index = int(m_pSelRule - (vertical ? m_vRules.data() : m_hRules.data()));
    const int count = vertical ? Rows() : Cols();
    if (index < 1 || index >= (vertical ? Cols() : Rows()))
        return;
    for (int k = 0; k < count; ++k) {
        HYOUCELL &before = vertical ? Cell(k, index - 1) : Cell(index - 1, k);
        HYOUCELL &after = vertical ? Cell(k, index) : Cell(index, k);
        // Writing here would give a line type back to edges that MergeSelectedCells cleared.
        if (before.MergeNo() && before.MergeNo() == after.MergeNo())
            continue;
        // A rule is stored twice, once in each cell beside it. Both copies are written so that
        // either can be read, as GetSelectedRuleStyle does.
        for (auto [cell, edge] : {std::pair{&before, vertical ? HYOUCELL::RIGHT : HYOUCELL::BOTTOM},
                                  std::pair{&after, vertical ? HYOUCELL::LEFT : HYOUCELL::TOP}}) {
            PENPARAM p = cell->EdgePen(edge);
            if (type != kMixedLineType)
                p.nLineType = type;
            // Width and colour are stored even when the line type is 0, unlike in TakePen.
            if (width != kMixedWidth)
                p.dWidth = width;
            if (colour != kMixedColor)
                p.crColor = colour;
            cell->SetEdgePen(edge, p);
        }
    }
}

HYOUHEADER CLbHyouParts::GetCellSettings() const
{
    // Starting from the header carries over the fields that are not worked out below.
    HYOUHEADER rec = m_header;
    int c0 = 0, r0 = 0, c1 = Cols() - 1, r1 = Rows() - 1;
    if (m_bCellSel)
        ExpandSelection(c0, r0, c1, r1);
    // The top edge of the first cell lies on the border of the range, so it is a valid first
    // sample. Mixing it with itself in the loop changes nothing.
    PENPARAM outer = Cell(r0, c0).EdgePen(HYOUCELL::TOP);
    // Cells without a rule between them (one cell, or one merged block)
    // show the default that rules of added rows and columns get: the
    // frame's pen here would be written over that default at OK.
    PENPARAM inner = m_header.InnerPen();
    bool innerSet = false;
    FILLPARAM fill = Cell(r0, c0).Fill();
    // Face and back colours count only for solid fills. If the first cell is not solid, its
    // colours are replaced by those of the first solid cell.
    bool coloursSet = fill.nFillMode == 1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const HYOUCELL &cell = Cell(r, c);
            if (c == c0)
                MixPen(outer, cell.EdgePen(HYOUCELL::LEFT));
            if (r == r0)
                MixPen(outer, cell.EdgePen(HYOUCELL::TOP));
            // The outline on the right is read from the neighbour beyond the range; only in the
            // last column of the table is there none, and the cell's own edge is used.
            if (c == c1)
                MixPen(outer, c == Cols() - 1 ? cell.EdgePen(HYOUCELL::RIGHT) : Cell(r, c + 1).EdgePen(HYOUCELL::LEFT));
            if (r == r1)
                MixPen(outer, r == Rows() - 1 ? cell.EdgePen(HYOUCELL::BOTTOM) : Cell(r + 1, c).EdgePen(HYOUCELL::TOP));
            auto innerEdge = [&](const HYOUCELL &other, int edge) {
                if (cell.MergeNo() && cell.MergeNo() == other.MergeNo())
                    return;
                const PENPARAM p = cell.EdgePen(edge);
                // The first inner edge replaces the default rather than being mixed with it,
                // otherwise a range whose rules all agree but differ from the default would show
                // as mixed.
                if (!innerSet) {
                    inner = p;
                    innerSet = true;
                } else {
                    MixPen(inner, p);
                }
            };
            // Looking only left and up visits each inner rule once, from the cell to its right or
            // below it.
            if (c > c0)
                innerEdge(Cell(r, c - 1), HYOUCELL::LEFT);
            if (r > r0)
                innerEdge(Cell(r - 1, c), HYOUCELL::TOP);
            const FILLPARAM f = cell.Fill();
            // For cells with modes 0, 1 and 1 and two different face colours in the solid ones,
            // the mode becomes mixed at the second cell and the face at the third. Once mixed,
            // both stay so.
            if (f.nFillMode != fill.nFillMode)
                fill.nFillMode = kMixedFillMode;
            if (f.nFillMode == 1) {
                if (!coloursSet) {
                    fill.crFace = f.crFace;
                    fill.crBack = f.crBack;
                    coloursSet = true;
                } else {
                    if (f.crFace != fill.crFace)
                        fill.crFace = kMixedColor;
                    if (f.crBack != fill.crBack)
                        fill.crBack = kMixedColor;
                }
            }
        }
    rec.SetOuterPen(outer);
    rec.SetInnerPen(inner);
    rec.SetFill(fill);
    return rec;
}

void CLbHyouParts::SetCellSettings(const HYOUHEADER &record)
{
    int c0 = 0, r0 = 0, c1 = Cols() - 1, r1 = Rows() - 1;
    if (m_bCellSel) {
        // With a selection only cells change, and the header keeps the defaults for the table.
        ExpandSelection(c0, r0, c1, r1);
    } else {
        // The whole table: its defaults (what unmerged and new cells get)
        // take what the record sets. A field marked mixed only says that the
        // cells differ; it leaves the default as it is, as it leaves each
        // cell's own value.
        m_header.SetOuterPen(TakePen(m_header.OuterPen(), record.OuterPen()));
        m_header.SetInnerPen(TakePen(m_header.InnerPen(), record.InnerPen()));
        m_header.SetFill(TakeFill(m_header.Fill(), record.Fill()));
    }
    const PENPARAM outer = record.OuterPen(), inner = record.InnerPen();
    const FILLPARAM fill = record.Fill();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            HYOUCELL &cell = Cell(r, c);
            cell.SetFill(TakeFill(cell.Fill(), fill));
            // Each edge, with the facing edge of the neighbour.
            struct Side {
                // The edge that touches this one in the next cell, the step to that cell, and
                // whether the edge lies on the outline of the range. The top of row 2, for
                // example, faces the bottom of row 1.
                int edge, facing, dr, dc;
                bool border;
            } sides[4] = {
                {HYOUCELL::TOP, HYOUCELL::BOTTOM, -1, 0, r == r0},
                {HYOUCELL::BOTTOM, HYOUCELL::TOP, 1, 0, r == r1},
                {HYOUCELL::LEFT, HYOUCELL::RIGHT, 0, -1, c == c0},
                {HYOUCELL::RIGHT, HYOUCELL::LEFT, 0, 1, c == c1},
            };
            for (const Side &s : sides) {
                const int nr = r + s.dr, nc = c + s.dc;
                // There is no neighbour at the border of the table, where the edge is stored once.
                const bool hasNeighbour = InRange(nc, nr);
                if (s.border) {
                    ApplyPen(cell.EdgeBytes(s.edge), outer);
                    // The neighbour lies outside the range and is not visited by the loop, so its
                    // copy of the rule is written here. GetCellSettings reads the right and bottom
                    // outline from that copy.
                    if (hasNeighbour)
                        ApplyPen(Cell(nr, nc).EdgeBytes(s.facing), outer);
                } else if (!(cell.MergeNo() && cell.MergeNo() == Cell(nr, nc).MergeNo())) {
                    // Only this cell's side is written, because the neighbour is inside the range
                    // and writes its own side on its turn. Edges within a merged block are left
                    // without a line.
                    ApplyPen(cell.EdgeBytes(s.edge), inner);
                }
            }
        }
}

// -------------------------------------------------- the part's operations

int CLbHyouParts::GetHandleCount(CLbEventDefine *host)
{
    // The handles are the two ends of the selected rule; a cell selection has none.
    if (IsInInnerEdit(host))
        return m_pSelRule ? 2 : 0;
    return 8;
}

CPointD &CLbHyouParts::GetHandlePoint(CPointD &out, CLbEventDefine *host, int index)
{
    if (IsInInnerEdit(host)) {
        out = m_pSelRule ? (index == 0 ? m_pSelRule->w1 : m_pSelRule->w2) : CPointD();
        return out;
    }
    return CLbRectParts::GetHandlePoint(out, host, index);
}

bool CLbHyouParts::HitTestHandle(double x, double y, int &index, CLbEventDefine *host, int extra)
{
    if (IsInInnerEdit(host)) {
        // The whole length of the rule acts as one handle, so any hit on it reports index 0, not
        // just one near an end.
        if (m_pSelRule && HitRule({x, y}, *m_pSelRule, host)) {
            index = 0;
            return true;
        }
        return false;
    }
    return CLbRectParts::HitTestHandle(x, y, index, host, extra);
}

bool CLbHyouParts::IsInRect(const CRectD &rect, CLbEventDefine *host, int whole)
{
    // The selection is dropped whether or not the part turns out to lie in the rectangle.
    ClearSelection();
    return CLbRectParts::IsInRect(rect, host, whole);
}

bool CLbHyouParts::HitTest(double x, double y, CLbEventDefine *host)
{
    if (!CLbRectParts::HitTest(x, y, host))
        return false;
    if (IsInInnerEdit(host)) {
        // In this mode the test also selects. The old selection goes first, since a miss on the
        // rules would leave it standing; a rule under the point then wins over the cell. A point
        // that misses the part has already returned and keeps the selection.
        ClearSelection();
        if (!HitInnerRowRule({x, y}, host) && !HitInnerColumnRule({x, y}, host))
            BeginCellSelection({x, y});
    }
    return true;
}

bool CLbHyouParts::HitTestInner(CPointD point, int *, CLbEventDefine *host)
{
    // The selected rule is left out, so a hit means that a different rule lies under the point.
    // Nothing is selected here.
    for (int i = 0; i + 1 < int(m_hRules.size()); ++i)
        if (&m_hRules[size_t(i)] != m_pSelRule && HitRule(point, m_hRules[size_t(i)], host))
            return true;
    for (int j = 0; j + 1 < int(m_vRules.size()); ++j)
        if (&m_vRules[size_t(j)] != m_pSelRule && HitRule(point, m_vRules[size_t(j)], host))
            return true;
    return false;
}

void CLbHyouParts::DrawHandles(Dc *dc, CLbEventDefine *host, int a, int b)
{
    if (!dc)
        return;
    if (!IsInInnerEdit(host)) {
        CLbRectParts::DrawHandles(dc, host, a, b);
        return;
    }
    CPointD c[4];
    GetBoundPolygon(c, 0);
    IntRect box = BoxOf(4, c).ToCRect();
    // The conversion uses the current mapping, so it has to come before the switch to MM_TEXT
    // below.
    dc->LPtoDP(box);
    box.left -= 1;
    box.top -= 1;
    box.right += 2;
    box.bottom += 2;
    CSizeD half;
    // The host cannot be null here, because IsInInnerEdit has returned true.
    host->GetHandleHalfSize(half, this);
    CSizeD halfDp = half;
    host->LPtoDPSize(halfDp);
    // At small scales the size could round down to 0, and the band would vanish without this
    // minimum of one pixel.
    const int hx = std::max(1, int(halfDp.cx)), hy = std::max(1, int(halfDp.cy));
    // A diagonal hatch band around the table.
    QImage pattern(8, 8, QImage::Format_Mono);
    pattern.setColor(0, qRgb(255, 255, 255));
    pattern.setColor(1, qRgb(0, 0, 0));
    static const uint8_t rows[4] = {0x11, 0x22, 0x44, 0x88};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (rows[y % 4] >> (7 - x)) & 1);
    // The band is drawn in device pixels. The mapping must be restored before the selection is
    // inverted, as that rectangle is in logical units.
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    const Brush band = Brush::Pattern(pattern);
    dc->SetBkMode(OPAQUE);
    // The top and bottom strips include the corners, and the side strips fill only the height
    // between them.
    dc->FillRect({box.left - hx, box.top - hy, box.right + hx, box.top}, band);
    dc->FillRect({box.left - hx, box.bottom, box.right + hx, box.bottom + hy}, band);
    dc->FillRect({box.left - hx, box.top, box.left, box.bottom}, band);
    dc->FillRect({box.right, box.top, box.right + hx, box.bottom}, band);
    dc->RestoreDC(saved);
    if (m_bCellSel) {
        int c0, r0, c1, r1;
        ExpandSelection(c0, r0, c1, r1);
        const CRectD first = GetCellRectByIndex(c0, r0), last = GetCellRectByIndex(c1, r1);
        // The first and last cells of the expanded range give the opposite corners of one
        // rectangle.
        dc->InvertRect(CRectD(first.left, first.top, last.right, last.bottom).ToCRect());
    }
    host->DrawHandles(dc, this, a, b);
}

void CLbHyouParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (!IsInInnerEdit(host)) {
        CLbRectParts::TrackHandle(host, index, dx, dy);
        return;
    }
    auto dc = host ? host->GetTrackingDC() : nullptr;
    if (m_pSelRule) {
        // Where the drag would leave the rule, worked out on a copy.
        HYOURULE copy = *m_pSelRule;
        MoveSelectedRule(copy, dx, dy);
        if (dc) {
            dc->MoveTo(RoundToInt(copy.w1.x), RoundToInt(copy.w1.y));
            dc->LineTo(RoundToInt(copy.w2.x), RoundToInt(copy.w2.y));
        }
        return;
    }
    // The range is updated even without a tracking context, since it is state that merging and the
    // dialogs use later; only the drawing is optional.
    if (m_bCellSel) {
        ExtendCellSelection({dx, dy});
        if (dc) {
            int c0, r0, c1, r1;
            ExpandSelection(c0, r0, c1, r1);
            const CRectD first = GetCellRectByIndex(c0, r0), last = GetCellRectByIndex(c1, r1);
            // Inverting the same pixels twice restores them, so repeating this with an unchanged
            // range takes the highlight away again.
            dc->InvertRect(CRectD(first.left, first.top, last.right, last.bottom).ToCRect());
        }
    }
}
