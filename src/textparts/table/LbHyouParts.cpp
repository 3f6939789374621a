/*
 * Keeps, edits, stores and draws a ruled table inside a rectangular frame. A rule holds two pairs
 * of points: p1 and p2 in the unturned frame, w1 and w2 after turning by m_dAngle. Frame edits
 * remap p1 and p2 and then derive w1 and w2 in RecalcGeometry; dragging one rule changes w1 and w2
 * and works back to p1 and p2 in CommitGeometry. The header's counts fix the sizes of the rule and
 * cell arrays, so code that changes the counts must resize the arrays with them. Drawing takes
 * pens and fills from the cells, not from the header.
 */
#include "textparts/table/LbHyouParts.h"
#include "foundation/Geometry.h"

#include "foundation/HyouFDC.h"
#include "parts/PartGeometry.h"
#include "platform/Archive.h"
#include "platform/Dc.h"
#include "platform/MemBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

VESK_IMPLEMENT_SERIAL(CLbHyouParts, CLbRectParts, CLbParts::kSchema)

namespace {

using geom::kDegToRad;
constexpr size_t kRuleRawSize = 64;

int32_t GetCell32(const uint8_t *p)
{
    return int32_t(GetLE32(p));
}

void PutCell32(uint8_t *p, int32_t v)
{
    PutLE32(p, uint32_t(v));
}

// Takes degrees and turns p about c in place. A zero angle leaves p bit for bit as it was, so an
// unturned table picks up no rounding; the negated angle undoes an earlier turn.
void TurnCellPoint(double degrees, const CPointD &c, CPointD &p)
{
    if (degrees != 0)
        RotatePoint(degrees * kDegToRad, c.x, c.y, p);
}

PENPARAM DefaultPen()
{
    return PENPARAM{1, 0.0, 0};
}

void ReadRule(Archive &ar, HYOURULE &r)
{
    // Eight doubles, in the same order as WriteRule puts them out: p1, p2, w1, w2. The rule is
    // filled only after all eight have passed.
    double v[8];
    for (double &d : v) {
        ar >> d;
        // The isfinite test is needed beside the range test, because a comparison with NaN is
        // false and would let it through.
        if (!std::isfinite(d) || std::fabs(d) > CLbParts::kMaxStoredCoord * 4)
            throw ArchiveException(ArchiveException::BadValue, "table rule off the workspace");
    }
    r.p1 = {v[0], v[1]};
    r.p2 = {v[2], v[3]};
    r.w1 = {v[4], v[5]};
    r.w2 = {v[6], v[7]};
}

void WriteRule(Archive &ar, const HYOURULE &r)
{
    ar << r.p1.x << r.p1.y << r.p2.x << r.p2.y << r.w1.x << r.w1.y << r.w2.x << r.w2.y;
}

void AppendRule(std::vector<uint8_t> &out, const HYOURULE &r)
{
    // Copied into a plain array first, so that the appended 64 bytes hold the coordinates and
    // nothing else of the struct.
    const double v[8] = {r.p1.x, r.p1.y, r.p2.x, r.p2.y, r.w1.x, r.w1.y, r.w2.x, r.w2.y};
    const auto *b = reinterpret_cast<const uint8_t *>(v);
    out.insert(out.end(), b, b + sizeof v);
}

} // namespace

// ------------------------------------------------------------------ records

int32_t HYOUHEADER::Rows() const
{
    return GetCell32(raw.data());
}
int32_t HYOUHEADER::Cols() const
{
    return GetCell32(raw.data() + 4);
}
int32_t HYOUHEADER::Count() const
{
    return GetCell32(raw.data() + 8);
}
// The third number is the product of the other two, 12 for 3 rows and 4 columns. Loading rejects a
// header where they disagree, so counts should be changed through here and not one by one. There
// is no range check; callers pass values they have already limited.
void HYOUHEADER::SetCounts(int32_t rows, int32_t cols)
{
    PutCell32(raw.data(), rows);
    PutCell32(raw.data() + 4, cols);
    PutCell32(raw.data() + 8, rows * cols);
}
// The offsets in these accessors are part of the stored form, since the raw bytes go to the
// archive as they are: counts from 0, outer pen at 16, inner pen at 40, fill at 64. Moving one
// makes existing tables unreadable.
PENPARAM HYOUHEADER::OuterPen() const
{
    PENPARAM p;
    ReadRaw(raw.data() + 16, p);
    return p;
}
PENPARAM HYOUHEADER::InnerPen() const
{
    PENPARAM p;
    ReadRaw(raw.data() + 40, p);
    return p;
}
FILLPARAM HYOUHEADER::Fill() const
{
    FILLPARAM f;
    ReadRaw(raw.data() + 64, f);
    return f;
}
void HYOUHEADER::SetOuterPen(const PENPARAM &p)
{
    WriteRaw(raw.data() + 16, p);
}
void HYOUHEADER::SetInnerPen(const PENPARAM &p)
{
    WriteRaw(raw.data() + 40, p);
}
void HYOUHEADER::SetFill(const FILLPARAM &f)
{
    WriteRaw(raw.data() + 64, f);
}

int32_t HYOUCELL::MergeNo() const
{
    return GetCell32(raw.data());
}
void HYOUCELL::SetMergeNo(int32_t n)
{
    PutCell32(raw.data(), n);
}
// The cell's raw bytes are stored the same way as the header's, with the merge number at 0 and the
// fill at 8.
FILLPARAM HYOUCELL::Fill() const
{
    FILLPARAM f;
    ReadRaw(raw.data() + 8, f);
    return f;
}
void HYOUCELL::SetFill(const FILLPARAM &f)
{
    WriteRaw(raw.data() + 8, f);
}
PENPARAM HYOUCELL::EdgePen(int edge) const
{
    PENPARAM p;
    ReadRaw(EdgeBytes(edge), p);
    return p;
}
void HYOUCELL::SetEdgePen(int edge, const PENPARAM &p)
{
    WriteRaw(EdgeBytes(edge), p);
}

// ------------------------------------------------------------- construction

CLbHyouParts::CLbHyouParts()
{
    m_header.SetCounts(1, 1);
    m_header.SetOuterPen(DefaultPen());
    m_header.SetInnerPen(DefaultPen());
    FILLPARAM fill;
    InitDrawParamDefaults(&fill, nullptr, nullptr);
    fill.nFillMode = 0;
    m_header.SetFill(fill);
    // One cell from the start, so that a table is whole whatever is done
    // with it before the table page sets its counts.
    m_hRules.assign(2, HYOURULE());
    m_vRules.assign(2, HYOURULE());
    m_cells.assign(1, HYOUCELL());
    // The cells copy their pens and fill from the header, so the header has to be complete by now.
    InitCells();
    MapRules(CRectD(), PointsBox());
    RecalcGeometry();
}

// A new point changes the frame, so the rules are laid out again for the new box and any dragged
// spacing is lost.
void CLbHyouParts::AddPoint(CPointD point)
{
    CLbRectParts::AddPoint(point);
    ClearSelection();
    MapRules(CRectD(), PointsBox());
    RecalcGeometry();
}

CLbHyouParts::CLbHyouParts(const CLbHyouParts &o)
    : CLbRectParts(o), m_size(o.m_size), m_header(o.m_header), m_hRules(o.m_hRules), m_vRules(o.m_vRules),
      m_cells(o.m_cells)
{
    // The counts are raised to at least 1 before they are compared with the arrays, so a source
    // with emptied arrays still yields a table with a cell in it.
    const int rows = std::max(1, o.Rows()), cols = std::max(1, o.Cols());
    m_header.SetCounts(rows, cols);
    if (m_hRules.size() != size_t(rows + 1) || m_vRules.size() != size_t(cols + 1) ||
        m_cells.size() != size_t(rows * cols)) {
        // A table whose arrays do not fit its counts (never made by editing)
        // is laid out afresh rather than read out of bounds.
        m_hRules.assign(size_t(rows + 1), HYOURULE());
        m_vRules.assign(size_t(cols + 1), HYOURULE());
        m_cells.assign(size_t(rows * cols), HYOUCELL());
        InitCells();
        RebuildRules();
    }
    ClearSelection();
    RecalcGeometry();
}

CLbHyouParts::~CLbHyouParts() = default;

CLbParts *CLbHyouParts::Clone(int)
{
    return new CLbHyouParts(*this);
}

// The header keeps its counts while the arrays become empty. DrawTable compares the two and draws
// nothing in that state.
void CLbHyouParts::RemoveAllPoints()
{
    CLbRectParts::RemoveAllPoints();
    ClearSelection();
    m_hRules.clear();
    m_vRules.clear();
    m_cells.clear();
}

// Signs are dropped, so a size of -50 by 20 is kept as 50 by 20. The rebuild moves the second
// frame point to fit and spaces the rules evenly, which discards any dragged positions.
void CLbHyouParts::SetTableSize(double width, double height)
{
    m_size = {std::fabs(width), std::fabs(height)};
    RebuildRules();
}

// Starts the table over from a header: counts outside 1 to kMaxStoredRowsCols are pulled into
// range, and the contents of the old cells are dropped. SetRowsCols is the way to change the
// counts and keep cells.
void CLbHyouParts::ApplyHeader(const HYOUHEADER &header)
{
    const int rows = std::clamp(header.Rows(), 1, kMaxStoredRowsCols);
    const int cols = std::clamp(header.Cols(), 1, kMaxStoredRowsCols);
    m_header = header;
    m_header.SetCounts(rows, cols);
    // The selected rule is held as a pointer, which must not outlive the arrays replaced below.
    ClearSelection();
    m_hRules.assign(size_t(rows + 1), HYOURULE());
    m_vRules.assign(size_t(cols + 1), HYOURULE());
    m_cells.assign(size_t(rows * cols), HYOUCELL());
    RebuildRules();
    InitCells();
}

void CLbHyouParts::InitCells()
{
    const FILLPARAM fill = m_header.Fill();
    const PENPARAM inner = m_header.InnerPen(), outer = m_header.OuterPen();
    const int rows = Rows(), cols = Cols();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            HYOUCELL &cell = Cell(r, c);
            cell.SetMergeNo(0);
            cell.SetFill(fill);
            // Inner pens go on all four edges first and the outer pen then replaces those on the
            // border. The four tests are independent, so a corner cell gets two outer edges and
            // the cell of a 1 by 1 table gets four.
            for (int e = 0; e < 4; ++e)
                cell.SetEdgePen(e, inner);
            if (r == 0)
                cell.SetEdgePen(HYOUCELL::TOP, outer);
            if (r == rows - 1)
                cell.SetEdgePen(HYOUCELL::BOTTOM, outer);
            if (c == 0)
                cell.SetEdgePen(HYOUCELL::LEFT, outer);
            if (c == cols - 1)
                cell.SetEdgePen(HYOUCELL::RIGHT, outer);
        }
}

// Resizes the grid and keeps the cells that lie in both the old and the new one, with their pens,
// fills and merge numbers. Added cells take the header's fill but the default pen. The rules are
// spaced evenly again.
void CLbHyouParts::SetRowsCols(int rows, int cols)
{
    rows = std::clamp(rows, 1, kMaxStoredRowsCols);
    cols = std::clamp(cols, 1, kMaxStoredRowsCols);
    // Read before SetCounts overwrites them; the old column count is needed below to find cells in
    // the old array.
    const int oldRows = Rows(), oldCols = Cols();
    std::vector<HYOUCELL> old = std::move(m_cells);
    m_header.SetCounts(rows, cols);
    m_hRules.assign(size_t(rows + 1), HYOURULE());
    m_vRules.assign(size_t(cols + 1), HYOURULE());
    m_cells.assign(size_t(rows * cols), HYOUCELL());
    RebuildRules();
    ClearSelection();
    const FILLPARAM fill = m_header.Fill();
    for (HYOUCELL &cell : m_cells) {
        cell.SetMergeNo(0);
        cell.SetFill(fill);
        for (int e = 0; e < 4; ++e)
            cell.SetEdgePen(e, DefaultPen());
    }
    // The old array is indexed by its own width. With 3 old columns, cell (1, 2) is at 2 + 1 * 3 =
    // 5, whatever the new width is. The size test skips cells that the old array did not hold.
    for (int r = 0; r < std::min(rows, oldRows); ++r)
        for (int c = 0; c < std::min(cols, oldCols); ++c)
            if (size_t(c + r * oldCols) < old.size())
                Cell(r, c) = old[size_t(c + r * oldCols)];
    RecalcGeometry();
}

// ------------------------------------------------------------------ geometry

CPointD CLbHyouParts::FrameCentre() const
{
    return PointsBox().CenterPoint();
}

// Sets the second frame point from m_size and spreads the rules evenly. Three rows in a height of
// 90 give four rules at 0, 30, 60 and 90 from the top. Without two frame points there is no box
// yet, and the rules stay untouched.
void CLbHyouParts::RebuildRules()
{
    if (m_nPoints < 2)
        return;
    m_pPoints[1] = {m_pPoints[0].x + m_size.x, m_pPoints[0].y + m_size.y};
    const CRectD box = PointsBox();
    const int rows = int(m_hRules.size()) - 1, cols = int(m_vRules.size()) - 1;
    for (int i = 0; i <= rows && rows > 0; ++i) {
        const double y = box.top + (box.bottom - box.top) * i / rows;
        m_hRules[size_t(i)].p1 = {box.left, y};
        m_hRules[size_t(i)].p2 = {box.right, y};
    }
    for (int j = 0; j <= cols && cols > 0; ++j) {
        const double x = box.left + (box.right - box.left) * j / cols;
        m_vRules[size_t(j)].p1 = {x, box.top};
        m_vRules[size_t(j)].p2 = {x, box.bottom};
    }
    RecalcGeometry();
}

// Turns the two ends of a rule about the centre; kind is 0 for horizontal rules and 1 for vertical
// ones.
void CLbHyouParts::TransformRule(int kind, const CPointD &centre, CPointD &a, CPointD &b)
{
    if (m_dAngle == 0)
        return;
    TurnCellPoint(m_dAngle, centre, a);
    TurnCellPoint(m_dAngle, centre, b);
    // Near a right angle the two ends are made to share a coordinate exactly, which the rotation's
    // rounding would spoil. The angle is rounded to whole degrees and brought into 0 to 359, so
    // -90 becomes 270. At 90 or 270 a horizontal rule stands upright, hence the swapped axis in
    // the second branch.
    const long d = ((std::lround(m_dAngle) % 360) + 360) % 360;
    if (d == 0 || d == 180) {
        if (kind == 0)
            b.y = a.y;
        else
            b.x = a.x;
    } else if (d == 90 || d == 270) {
        if (kind == 1)
            b.y = a.y;
        else
            b.x = a.x;
    }
}

// Derives w1 and w2 afresh from p1 and p2, so anything written to w1 and w2 is lost here unless
// CommitGeometry has carried it back first.
void CLbHyouParts::RecalcGeometry()
{
    CLbRectParts::RecalcGeometry();
    if (m_nPoints < 2)
        return;
    const CPointD c = FrameCentre();
    for (HYOURULE &r : m_hRules) {
        r.w1 = r.p1;
        r.w2 = r.p2;
        TransformRule(0, c, r.w1, r.w2);
    }
    for (HYOURULE &r : m_vRules) {
        r.w1 = r.p1;
        r.w2 = r.p2;
        TransformRule(1, c, r.w1, r.w2);
    }
}

// Restores the order the rest of the code counts on: rules exactly level or upright, p1 at the
// smaller end, and both arrays running upwards in coordinate, so that rule i and rule i + 1 bound
// row or column i.
void CLbHyouParts::StraightenRules()
{
    auto fix = [](HYOURULE &r, bool vertical) {
        if (vertical)
            r.p2.x = r.p1.x;
        else
            r.p2.y = r.p1.y;
        if (r.p1.x > r.p2.x)
            std::swap(r.p1.x, r.p2.x);
        if (r.p1.y > r.p2.y)
            std::swap(r.p1.y, r.p2.y);
    };
    for (HYOURULE &r : m_hRules)
        fix(r, false);
    for (HYOURULE &r : m_vRules)
        fix(r, true);
    // A mirrored frame leaves the rules in reverse order: the cells keep
    // theirs, so the array turns round.
    if (m_hRules.size() >= 2 && m_hRules[1].p1.y < m_hRules[0].p1.y)
        std::reverse(m_hRules.begin(), m_hRules.end());
    if (m_vRules.size() >= 2 && m_vRules[1].p1.x < m_vRules[0].p1.x)
        std::reverse(m_vRules.begin(), m_vRules.end());
}

// Takes the rules as they were dragged, in w1 and w2, and turns them back by the negative angle
// into p1 and p2. This comes before the base class commit, while the turned outline still matches
// the rules. With m_bFrameOnly set the step is skipped, because then w1 and w2 are out of date
// against the new frame.
void CLbHyouParts::CommitGeometry(int rebuild)
{
    if (!m_bFrameOnly && m_pTurned && m_nTurned >= 2) {
        // The working rules back into the table's own frame.
        const CPointD c = BoxOf(int(m_nTurned), m_pTurned.get()).CenterPoint();
        for (auto *rules : {&m_hRules, &m_vRules})
            for (HYOURULE &r : *rules) {
                r.p1 = r.w1;
                r.p2 = r.w2;
                TurnCellPoint(-m_dAngle, c, r.p1);
                TurnCellPoint(-m_dAngle, c, r.p2);
            }
        StraightenRules();
    }
    CLbRectParts::CommitGeometry(rebuild);
    if (m_nPoints >= 2)
        m_size = {std::fabs(m_pPoints[1].x - m_pPoints[0].x), std::fabs(m_pPoints[1].y - m_pPoints[0].y)};
}

// Carries the rules from one box to another in proportion: a rule at 25 in a box from 0 to 100
// lands at 50 in one from 0 to 200, so uneven rows keep their ratios. A source box without height
// or width has no proportions to keep, and the rules are spaced evenly along that axis. The ends
// are set to the sides of the new box.
void CLbHyouParts::MapRules(const CRectD &from, const CRectD &to)
{
    auto map = [](double v, double f0, double f1, double t0, double t1) {
        return f1 != f0 ? t0 + (v - f0) * (t1 - t0) / (f1 - f0) : t0;
    };
    const int rows = int(m_hRules.size()) - 1, cols = int(m_vRules.size()) - 1;
    for (int i = 0; i <= rows; ++i) {
        HYOURULE &r = m_hRules[size_t(i)];
        double y = map(r.p1.y, from.top, from.bottom, to.top, to.bottom);
        if (from.bottom == from.top && rows > 0)
            y = to.top + (to.bottom - to.top) * i / rows;
        r.p1 = {to.left, y};
        r.p2 = {to.right, y};
    }
    for (int j = 0; j <= cols; ++j) {
        HYOURULE &r = m_vRules[size_t(j)];
        double x = map(r.p1.x, from.left, from.right, to.left, to.right);
        if (from.right == from.left && cols > 0)
            x = to.left + (to.right - to.left) * j / cols;
        r.p1 = {x, to.top};
        r.p2 = {x, to.bottom};
    }
}

// Runs a frame edit of the base class and makes the rules follow. The box is taken before the edit
// because MapRules needs both, and m_bFrameOnly keeps a CommitGeometry reached from within fn from
// overwriting p1 and p2 with stale working rules. The edits below go through here for that reason.
template <typename Fn> void CLbHyouParts::ChangeFrame(Fn &&fn)
{
    const CRectD before = PointsBox();
    m_bFrameOnly = true;
    fn();
    m_bFrameOnly = false;
    if (m_nPoints < 2)
        return;
    MapRules(before, PointsBox());
    m_size = {std::fabs(m_pPoints[1].x - m_pPoints[0].x), std::fabs(m_pPoints[1].y - m_pPoints[0].y)};
    RecalcGeometry();
}

void CLbHyouParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    ChangeFrame([&] { CLbRectParts::Scale(host, sx, sy, centre); });
}

void CLbHyouParts::MoveHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    // With a rule selected the drag belongs to that rule, and the handle index plays no part. Only
    // the rule's working points move, so CommitGeometry must follow.
    if (m_pSelRule) {
        MoveSelectedRule(*m_pSelRule, dx, dy);
        CommitGeometry(1);
        return;
    }
    ChangeFrame([&] { CLbRectParts::MoveHandle(host, index, dx, dy); });
}

int CLbHyouParts::Move(double dx, double dy)
{
    if (m_bLock)
        return 0;
    if (m_pSelRule) {
        MoveSelectedRule(*m_pSelRule, dx, dy);
        CommitGeometry(1);
        return 1;
    }
    // Selected cells hold the table in place, yet the call still reports 1; 0 is returned for a
    // locked table.
    if (m_bCellSel)
        return 1;
    int result = 1;
    ChangeFrame([&] { result = CLbRectParts::Move(dx, dy); });
    return result;
}

void CLbHyouParts::SetSize(CLbEventDefine *host, double width, double height, CPointD pivot)
{
    if (m_bLock)
        return;
    ChangeFrame([&] { CLbRectParts::SetSize(host, width, height, pivot); });
}

void CLbHyouParts::Rotate(double degrees, const CPointD *pivot)
{
    if (m_bLock || m_nPoints < 2)
        return;
    ChangeFrame([&] { CLbRectParts::Rotate(degrees, pivot); });
}

void CLbHyouParts::SetAngle(double degrees)
{
    if (m_bLock)
        return;
    ChangeFrame([&] { CLbRectParts::SetAngle(degrees); });
}

void CLbHyouParts::MakeSquare()
{
    if (m_bLock)
        return;
    ChangeFrame([&] { CLbRectParts::MakeSquare(); });
}

void CLbHyouParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock || m_nPoints < 2)
        return;
    m_wFlip ^= horizontal ? FLIP_HORIZONTAL : FLIP_VERTICAL;
    // The frame mirrors onto itself; in the table's own frame the rules
    // mirror across it, and the cells keep their order.
    const CRectD box = PointsBox();
    // Rules at 0, 30 and 100 become 100, 70 and 0, and StraightenRules then turns the array to 0,
    // 70, 100. The columns of 30 and 70 are now 70 and 30 wide, while the first cell is still the
    // first.
    if (horizontal)
        for (HYOURULE &r : m_vRules)
            r.p1.x = r.p2.x = box.left + box.right - r.p1.x;
    else
        for (HYOURULE &r : m_hRules)
            r.p1.y = r.p2.y = box.top + box.bottom - r.p1.y;
    ClearSelection();
    StraightenRules();
    RecalcGeometry();
}

// Moves a rule across its own direction and stops it m_dGap short of its neighbours, or of the
// outline where it has none. With neighbours at 10 and 30 and a gap of 2 the limits are 12 and 28,
// so a rule at 20 dragged by 15 stops at 28. This works on the turned positions, the ones seen on
// screen.
void CLbHyouParts::MoveSelectedRule(HYOURULE &rule, double dx, double dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy) || !m_pTurned || m_nTurned < 2)
        return;
    const CRectD box = BoxOf(int(m_nTurned), m_pTurned.get());
    if (IsVerticalRule(rule)) {
        const double lo = m_pLower ? m_pLower->w1.x + m_dGap : box.left + m_dGap;
        const double hi = m_pUpper ? m_pUpper->w1.x - m_dGap : box.right - m_dGap;
        // Where the neighbours are too close for both gaps, lo exceeds hi; the inner max then
        // makes lo the result instead of an inverted range.
        rule.w1.x = std::min(std::max(rule.w1.x + dx, lo), std::max(lo, hi));
        rule.w2.x = rule.w1.x;
    } else {
        const double lo = m_pLower ? m_pLower->w1.y + m_dGap : box.top + m_dGap;
        const double hi = m_pUpper ? m_pUpper->w1.y - m_dGap : box.bottom - m_dGap;
        rule.w1.y = std::min(std::max(rule.w1.y + dy, lo), std::max(lo, hi));
        rule.w2.y = rule.w1.y;
    }
}

int CLbHyouParts::GetOutlinePolygon(CPointD out[4], double margin)
{
    // The outer line is centred on the frame, so half its width sticks out: a margin of 1 and a
    // pen 4 wide give 3.
    GetBoundPolygon(out, margin + m_header.OuterPen().dWidth / 2);
    return 4;
}

// ------------------------------------------------------------------ storage

void CLbHyouParts::Serialize(Archive &ar)
{
    const uint32_t schema = ar.IsLoading() ? FetchSchema(ar) : 0;
    if (ar.IsStoring()) {
        ar << m_size.x << m_size.y << m_dGap;
        ar.Write(m_header.raw.data(), m_header.raw.size());
        for (const HYOURULE &r : m_hRules)
            WriteRule(ar, r);
        for (const HYOURULE &r : m_vRules)
            WriteRule(ar, r);
        for (const HYOUCELL &c : m_cells)
            ar.Write(c.raw.data(), c.raw.size());
        CLbRectParts::Serialize(ar);
        return;
    }
    ar.SetObjectSchema(schema);
    double w, h, gap;
    ar >> w >> h >> gap;
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(gap) || std::fabs(w) > kMaxStoredCoord * 2 ||
        std::fabs(h) > kMaxStoredCoord * 2)
        throw ArchiveException(ArchiveException::BadValue, "table size out of range");
    HYOUHEADER header;
    ar.ReadExact(header.raw.data(), header.raw.size());
    const int32_t rows = header.Rows(), cols = header.Cols();
    // The counts must agree with each other and with what the archive holds
    // before anything is allocated for them.
    if (rows < 1 || cols < 1 || rows > kMaxStoredRowsCols || cols > kMaxStoredRowsCols || header.Count() != rows * cols)
        throw ArchiveException(ArchiveException::BadCount, "table counts that do not fit together");
    // Computed in 64 bits. For 2 rows and 3 columns it is 7 rules of 64 bytes, 448, plus 6 cells.
    const qint64 need = qint64(rows + 1 + cols + 1) * qint64(kRuleRawSize) + qint64(rows) * cols * qint64(HYOUCELL::kRawSize);
    if (need > ar.remaining())
        throw ArchiveException(ArchiveException::BadCount, "table larger than its data");
    // Rules and cells are read into locals and moved into the table once all are there, so an
    // exception while reading them leaves the present table as it was.
    std::vector<HYOURULE> hRules(size_t(rows + 1)), vRules(size_t(cols + 1));
    for (HYOURULE &r : hRules)
        ReadRule(ar, r);
    for (HYOURULE &r : vRules)
        ReadRule(ar, r);
    std::vector<HYOUCELL> cells(size_t(rows) * size_t(cols));
    for (HYOUCELL &c : cells)
        ar.ReadExact(c.raw.data(), c.raw.size());
    ClearSelection();
    m_size = {w, h};
    m_dGap = gap;
    m_header = header;
    m_hRules = std::move(hRules);
    m_vRules = std::move(vRules);
    m_cells = std::move(cells);
    ForgetMixedMarkers();
    m_bFrameOnly = true; // the stored rules are taken as they are
    CLbRectParts::Serialize(ar);
    m_bFrameOnly = false;
    // Replaces the w1 and w2 just read with values derived from p1 and p2 and the angle that the
    // base class has loaded.
    RecalcGeometry();
}

namespace {

// A pen with the field of the fallback wherever it holds a mixed marker.
PENPARAM WithoutMarkers(PENPARAM p, const PENPARAM &fallback)
{
    if (p.nLineType == kMixedLineType)
        p.nLineType = fallback.nLineType;
    if (p.dWidth == kMixedWidth)
        p.dWidth = fallback.dWidth;
    if (p.crColor == kMixedColor)
        p.crColor = fallback.crColor;
    return p;
}

FILLPARAM WithoutMarkers(FILLPARAM f, const FILLPARAM &fallback)
{
    if (f.nFillMode == kMixedFillMode)
        f.nFillMode = fallback.nFillMode;
    if (f.crFace == kMixedColor)
        f.crFace = fallback.crFace;
    if (f.crBack == kMixedColor)
        f.crBack = fallback.crBack;
    return f;
}

} // namespace

void CLbHyouParts::ForgetMixedMarkers()
{
    // Tables saved by earlier versions could carry the markers of a settings
    // dialog left untouched ("the cells differ here") as their own values:
    // drawn, they made black cells and lines. The header falls back to a new
    // table's defaults, a cell to what the header gives a cell in its place.
    FILLPARAM plain;
    InitDrawParamDefaults(&plain, nullptr, nullptr);
    plain.nFillMode = 0;
    // The header is cleared before the cells, because its pens and fill are the fallbacks for
    // them.
    m_header.SetOuterPen(WithoutMarkers(m_header.OuterPen(), DefaultPen()));
    m_header.SetInnerPen(WithoutMarkers(m_header.InnerPen(), DefaultPen()));
    m_header.SetFill(WithoutMarkers(m_header.Fill(), plain));
    const PENPARAM outer = m_header.OuterPen(), inner = m_header.InnerPen();
    const FILLPARAM fill = m_header.Fill();
    const int rows = Rows(), cols = Cols();
    if (m_cells.size() != size_t(rows) * size_t(cols))
        return;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            HYOUCELL &cell = Cell(r, c);
            cell.SetFill(WithoutMarkers(cell.Fill(), fill));
            // Indexed by edge number, in the order top, right, bottom, left.
            const bool border[4] = {r == 0, c == cols - 1, r == rows - 1, c == 0};
            for (int e = 0; e < 4; ++e)
                cell.SetEdgePen(e, WithoutMarkers(cell.EdgePen(e), border[e] ? outer : inner));
        }
}

// Joins header, rules and cells into one byte string for comparing two states of a table. The
// header comes first and holds the counts, so tables of different shape do not compare equal. The
// rules' w1 and w2 are included, so a turn shows up as a change too.
std::vector<uint8_t> HyouContentBytes(const CLbHyouParts &part)
{
    std::vector<uint8_t> out(part.Header().raw.begin(), part.Header().raw.end());
    for (const HYOURULE &r : part.HRules())
        AppendRule(out, r);
    for (const HYOURULE &r : part.VRules())
        AppendRule(out, r);
    for (int r = 0; r < part.Rows(); ++r)
        for (int c = 0; c < part.Cols(); ++c)
            out.insert(out.end(), part.Cell(r, c).raw.begin(), part.Cell(r, c).raw.end());
    return out;
}

CStockParamParts *CLbHyouParts::CreateStockParam()
{
    return new CStockParamHyouParts;
}

bool CStockParamHyouParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    auto *t = dynamic_cast<CLbHyouParts *>(part);
    // A part that is not a table, or a null one, fails the cast and is not the same. The byte
    // string is built only when the base class finds no difference.
    return t && CStockParamRectParts::IsSame(part, deviceSize) && HyouContentBytes(*t) == content;
}

bool CStockParamHyouParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    if (auto *t = dynamic_cast<CLbHyouParts *>(part))
        content = HyouContentBytes(*t);
    return CStockParamRectParts::Store(part, deviceSize);
}

// ------------------------------------------------------------------ drawing

bool CLbHyouParts::GetCellRect(int row, int col, CRectD &out)
{
    if (!InRange(col, row) || Cell(row, col).Fill().nFillMode == 0)
        return false;
    out = CRectD(m_vRules[size_t(col)].p1.x, m_hRules[size_t(row)].p1.y, m_vRules[size_t(col + 1)].p1.x,
                 m_hRules[size_t(row + 1)].p1.y);
    if (out.left > out.right)
        std::swap(out.left, out.right);
    if (out.top > out.bottom)
        std::swap(out.top, out.bottom);
    return true;
}

void CLbHyouParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    if (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames))
        return;
    CHyouFDC fdc(dc);
    fdc.m_bPrinting = dc->IsPrinting();
    DrawTable(fdc, options);
}

void CLbHyouParts::DrawTrackPolyline(Dc *dc, const CPointD *)
{
    if (!dc || m_nPoints < 2)
        return;
    auto at = [](const CPointD &p) { return IntPoint{RoundToInt(p.x), RoundToInt(p.y)}; };
    CPointD c[4];
    GetBoundPolygon(c, 0);
    const IntPoint frame[5] = {at(c[0]), at(c[1]), at(c[2]), at(c[3]), at(c[0])};
    dc->Polyline(frame, 5);
    // The first and last rule of each array coincide with the frame just drawn and are left out; 3
    // rows have 4 rules, of which 1 and 2 are drawn.
    for (const std::vector<HYOURULE> *rules : {&m_hRules, &m_vRules})
        for (size_t i = 1; i + 1 < rules->size(); ++i) {
            const IntPoint a = at((*rules)[i].w1), b = at((*rules)[i].w2);
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
        }
}

void CLbHyouParts::DrawTable(CHyouFDC &fdc, DRAWOPTIONS *options)
{
    const int rows = Rows(), cols = Cols();
    if (m_nPoints < 2 || m_hRules.size() != size_t(rows + 1) || m_vRules.size() != size_t(cols + 1) ||
        m_cells.size() != size_t(rows * cols))
        return;
    const CPointD centre = FrameCentre();
    const double angle = m_dAngle;
    const bool editing = IsInInnerEdit(options);

    // Fills, joined along a row where neighbours carry the same fill.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            CRectD rect;
            if (!GetCellRect(r, c, rect))
                continue;
            const uint8_t *fill = Cell(r, c).FillBytes();
            // Advancing c also moves the outer loop on, so with fills A, A, B the first pass
            // covers columns 0 and 1 and the next starts at 2. A neighbour needs no fill mode test
            // of its own, as its bytes equal those of a cell that passed.
            while (c + 1 < cols && std::memcmp(Cell(r, c + 1).FillBytes(), fill, kFillParamRawSize) == 0) {
                ++c;
                rect.right = std::max(rect.right, m_vRules[size_t(c + 1)].p1.x);
            }
            const FILLPARAM f = Cell(r, c).Fill();
            SetFdcDrawParams(nullptr, &f, nullptr, &fdc, nullptr, 0);
            fdc.DrawRect(rect.left, rect.top, rect.right, rect.bottom, angle, centre.x, centre.y);
        }

    // Draws one joined run of edges with the pen of its first cell. Line type 0 means no line.
    auto segment = [&](int kind, const uint8_t *penBytes, CPointD a, CPointD b) {
        PENPARAM pen;
        ReadRaw(penBytes, pen);
        if (pen.nLineType != 0) {
            TransformRule(kind, centre, a, b);
            fdc.m_nLineStyle = pen.nLineType;
            fdc.m_dLineWidth = pen.IsCutOrFold() ? 0.0 : pen.dWidth;
            fdc.m_crLine = pen.crColor;
            fdc.m_nArrowEnds = 0;
            fdc.ValidateParams();
            fdc.DrawLine(a.x, a.y, b.x, b.y);
        } else if (editing) {
            // Rules without a line show as guides while cells are edited.
            fdc.m_nLineStyle = 2;
            fdc.m_dLineWidth = 0;
            fdc.m_crLine = 0xA0A0A0;
            fdc.m_nArrowEnds = 0;
            fdc.ValidateParams();
            fdc.DrawLine(a.x, a.y, b.x, b.y);
        }
    };
    // Horizontal rules: the top edges of the row below (the bottom edges of
    // the last row), joined over byte-identical pens.
    for (int i = 0; i <= rows; ++i) {
        // For 2 rows, rule 0 uses the top of row 0, rule 1 the top of row 1 and rule 2 the bottom
        // of row 1. Between two rows the upper cell's bottom pen is never read, so a change to an
        // inner edge must reach the cell below it to be seen.
        const int r = i < rows ? i : rows - 1;
        const int edge = r == i ? HYOUCELL::TOP : HYOUCELL::BOTTOM;
        const double y = m_hRules[size_t(i)].p1.y;
        for (int j = 0; j < cols; ++j) {
            const uint8_t *pen = Cell(r, j).EdgeBytes(edge);
            // Taken before the loop below moves j to the end of the run.
            const double x1 = m_vRules[size_t(j)].p1.x;
            while (j + 1 < cols && std::memcmp(Cell(r, j + 1).EdgeBytes(edge), pen, kPenParamRawSize) == 0)
                ++j;
            segment(0, pen, {x1, y}, {m_vRules[size_t(j + 1)].p1.x, y});
        }
    }
    // Vertical rules likewise, down the columns.
    for (int c = 0; c <= cols; ++c) {
        // An inner vertical rule takes the left pen of the cell to its right; right pens count
        // only in the last column.
        const int e = c < cols ? c : cols - 1;
        const int edge = e == c ? HYOUCELL::LEFT : HYOUCELL::RIGHT;
        const double x = m_vRules[size_t(c)].p1.x;
        for (int i = 0; i < rows; ++i) {
            const uint8_t *pen = Cell(i, e).EdgeBytes(edge);
            const double y1 = m_hRules[size_t(i)].p1.y;
            while (i + 1 < rows && std::memcmp(Cell(i + 1, e).EdgeBytes(edge), pen, kPenParamRawSize) == 0)
                ++i;
            segment(1, pen, {x, y1}, {x, m_hRules[size_t(i + 1)].p1.y});
        }
    }
}
