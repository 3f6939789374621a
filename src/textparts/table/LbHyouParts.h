#pragma once
// A ruled table on a label: a rectangle divided by straight rules into rows
// and columns, whose cells each carry a background fill and their own four
// edge lines, and which can be merged into larger cells. The records are
// kept as their stored bytes with typed accessors, so bytes the table does
// not use survive a round trip.
//
// In cell-edit mode (the host's point-edit mode) inner rules can be dragged,
// ranges of cells selected, merged and unmerged, and the lines of one rule or
// the lines and fills of a range set.

#include "foundation/AttributeRecords.h"
#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"

#include <array>
#include <cstdint>
#include <vector>

class CHyouFDC;

// The markers of a settings record that stand for values the edited cells
// do not share; the same values coming back leave a field as it is.
constexpr int32_t kMixedLineType = 0xFFFF;
constexpr int32_t kMixedFillMode = 0xFFFF;
constexpr double kMixedWidth = -1.0;
constexpr COLORREF kMixedColor = 0xFFFFFFFF;

// The table header, 192 bytes: rows, columns, cell count, a reserved word,
// the outer frame pen, the inner rule pen and the default cell fill.
struct HYOUHEADER {
    static constexpr size_t kRawSize = 192;
    std::array<uint8_t, kRawSize> raw{};

    int32_t Rows() const;
    int32_t Cols() const;
    int32_t Count() const;
    void SetCounts(int32_t rows, int32_t cols);
    PENPARAM OuterPen() const;
    PENPARAM InnerPen() const;
    FILLPARAM Fill() const;
    void SetOuterPen(const PENPARAM &p);
    void SetInnerPen(const PENPARAM &p);
    void SetFill(const FILLPARAM &f);
};

// A rule: the unrotated pair and the working pair in the part's current,
// turned position. Stored as its eight doubles (64 bytes).
struct HYOURULE {
    CPointD p1, p2; // unrotated
    CPointD w1, w2; // working
};

// A cell, 232 bytes: merge number, a reserved word, the fill and the four
// edges (top, right, bottom, left).
struct HYOUCELL {
    static constexpr size_t kRawSize = 232;
    enum Edge { TOP = 0, RIGHT = 1, BOTTOM = 2, LEFT = 3 };
    std::array<uint8_t, kRawSize> raw{};

    int32_t MergeNo() const;
    void SetMergeNo(int32_t n);
    FILLPARAM Fill() const;
    void SetFill(const FILLPARAM &f);
    const uint8_t *FillBytes() const { return raw.data() + 8; }
    uint8_t *FillBytes() { return raw.data() + 8; }
    PENPARAM EdgePen(int edge) const;
    void SetEdgePen(int edge, const PENPARAM &p);
    const uint8_t *EdgeBytes(int edge) const { return raw.data() + 136 + 24 * edge; }
    uint8_t *EdgeBytes(int edge) { return raw.data() + 136 + 24 * edge; }
};

class CLbHyouParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbHyouParts)
public:
    // Largest row or column count a stored table may have: the table page
    // offers 64; four times that is damage.
    static constexpr int32_t kMaxStoredRowsCols = 256;

    CLbHyouParts();
    CLbHyouParts(const CLbHyouParts &other);
    ~CLbHyouParts() override;

    void Serialize(Archive &ar) override;
    void RemoveAllPoints() override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int Move(double dx, double dy) override;
    void SetSize(CLbEventDefine *host, double width, double height, CPointD pivot) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    void SetAngle(double degrees) override;
    void MakeSquare() override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void AddPoint(CPointD point) override;
    int GetHandleCount(CLbEventDefine *host) override;
    CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index) override;
    bool HitTestHandle(double x, double y, int &index, CLbEventDefine *host, int extra = 0) override;
    bool IsInRect(const CRectD &rect, CLbEventDefine *host, int whole) override;
    bool HitTest(double x, double y, CLbEventDefine *host) override;
    // Whether the point lies on the table, leaving the selected rule and
    // cells as they are (HitTest in cell-edit mode starts a new selection).
    bool HitsTable(CPointD point, CLbEventDefine *host) { return CLbRectParts::HitTest(point.x, point.y, host); }
    bool HitTestInner(CPointD point, int *outValues, CLbEventDefine *host) override;
    bool IsInInnerEdit(CLbEventDefine *host) override;
    // While a rule is selected.
    bool IsPointShape() override { return m_pSelRule != nullptr; }
    // While a range of cells is selected.
    bool IsTableModeOn() override { return m_bCellSel != 0; }
    bool CanFitToContent() override { return false; }
    void DrawHandles(Dc *dc, CLbEventDefine *host, int a, int b) override;
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    bool IsFineSelect(CLbEventDefine *) override { return true; }
    // Editing the cells is the table's point editing, unrotated as well as
    // turned: the view keeps the mode on while the table is selected.
    bool CanFineSelect() override { return true; }
    void RecalcGeometry() override;
    void CommitGeometry(int rebuild) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;
    CLbParts *Clone(int extra = 0) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    // The outline that follows the pointer while the table is placed or
    // moved: the frame with every inner rule, so that the grid shows.
    void DrawTrackPolyline(Dc *dc, const CPointD *extra) override;
    CStockParamParts *CreateStockParam() override;

    // --- the table's own virtual operations ---
    // Sets the frame to the size and spaces every rule evenly.
    virtual void RebuildRules();
    // Turns a pair by the angle about the centre; axis-parallel at quarter
    // turns. kind 0 horizontal, 1 vertical.
    virtual void TransformRule(int kind, const CPointD &centre, CPointD &a, CPointD &b);
    // The unrotated rectangle of a filled cell; false for a cell without fill.
    virtual bool GetCellRect(int row, int col, CRectD &out);
    virtual void DrawTable(CHyouFDC &fdc, DRAWOPTIONS *options);

    // --- structure ---
    // Changes the counts (1 to 64 from the page): rules evenly spaced again,
    // the kept cells keep their content, new cells get default lines.
    void SetRowsCols(int rows, int cols);
    // Takes a new header: counts, pens and default fill; every cell anew.
    void ApplyHeader(const HYOUHEADER &header);
    void InitCells();
    void MoveSelectedRule(HYOURULE &rule, double dx, double dy);

    // --- cell editing ---
    bool IsSelectedRuleVertical() const;
    void ClearSelection();
    bool HitInnerColumnRule(CPointD point, CLbEventDefine *host);
    bool HitInnerRowRule(CPointD point, CLbEventDefine *host);
    bool HitInnerRule(CPointD point, CLbEventDefine *host);
    bool HitsOtherCell(CPointD offset);
    bool FindCell(CPointD point, int &col, int &row) const;
    void SelectRule(std::vector<HYOURULE> &rules, int index);
    bool HitRule(CPointD point, const HYOURULE &rule, CLbEventDefine *host) const;
    // The selection normalised and widened over the merged blocks it touches.
    void ExpandSelection(int &firstCol, int &firstRow, int &lastCol, int &lastRow) const;
    CRectD GetCellRectByIndex(int col, int row) const;
    // Starts a cell selection at a layout point (what a click in cell-edit
    // mode does) and widens it to the cell at start + offset.
    void BeginCellSelection(CPointD point);
    void ExtendCellSelection(CPointD offset);
    bool CanMergeCells() const;
    void MergeSelectedCells();
    bool SelectionHasMergedCell() const;
    void UnmergeSelectedCells();
    PENPARAM GetSelectedRuleStyle() const;
    void SetSelectedRuleStyle(int32_t type, double width, COLORREF colour);
    HYOUHEADER GetCellSettings() const;
    void SetCellSettings(const HYOUHEADER &record);

    // --- access ---
    int Rows() const { return m_header.Rows(); }
    int Cols() const { return m_header.Cols(); }
    const HYOUHEADER &Header() const { return m_header; }
    HYOUCELL &Cell(int row, int col) { return m_cells[size_t(col + row * Cols())]; }
    const HYOUCELL &Cell(int row, int col) const { return m_cells[size_t(col + row * Cols())]; }
    const std::vector<HYOURULE> &HRules() const { return m_hRules; }
    const std::vector<HYOURULE> &VRules() const { return m_vRules; }
    const HYOURULE *SelectedRule() const { return m_pSelRule; }
    void SetTableSize(double width, double height);
    CPointD TableSize() const { return m_size; }
    int AnchorCol() const { return m_anchor[0]; }
    int AnchorRow() const { return m_anchor[1]; }
    int CurrentCol() const { return m_current[0]; }
    int CurrentRow() const { return m_current[1]; }

private:
    // Runs a change of the frame alone and carries the rules along with the
    // unrotated frame (scaled and moved with it).
    template <typename Fn> void ChangeFrame(Fn &&fn);
    void MapRules(const CRectD &from, const CRectD &to);
    // Selects the first inner rule of the array that the point hits.
    bool HitInnerRuleOf(std::vector<HYOURULE> &rules, CPointD point, CLbEventDefine *host);
    void StraightenRules();
    // Whether the rule runs down the table: both ends in the same tenth
    // across.
    static bool IsVerticalRule(const HYOURULE &rule);
    CPointD FrameCentre() const;
    bool InRange(int col, int row) const { return col >= 0 && row >= 0 && col < Cols() && row < Rows(); }
    void ApplyPen(uint8_t *edge, const PENPARAM &pen) const;
    // Puts the defaults in place of the settings dialogs' mixed markers that
    // a stored header or cell holds.
    void ForgetMixedMarkers();

    CPointD m_size{254, 254};
    HYOUHEADER m_header;
    std::vector<HYOURULE> m_hRules;
    std::vector<HYOURULE> m_vRules;
    std::vector<HYOUCELL> m_cells;
    HYOURULE *m_pSelRule = nullptr;
    HYOURULE *m_pLower = nullptr;
    HYOURULE *m_pUpper = nullptr;
    double m_dGap = 1.0;
    int32_t m_bCellSel = 0;
    CPointD m_selStart;
    int32_t m_anchor[2] = {-1, -1};
    int32_t m_current[2] = {-1, -1};
    bool m_bFrameOnly = false;
};

// The render-cache key of a table: header, rules and cells as stored.
class CStockParamHyouParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    std::vector<uint8_t> content;
};

// The table's stored form from the header on (header, rules, cells), as the
// archive holds it and the render cache compares it.
std::vector<uint8_t> HyouContentBytes(const CLbHyouParts &part);
