/*
 * Runs the record grid: it turns pixels into rows and columns, keeps a current cell and a
 * selection, edits cells through a temporary box and carries out the window's commands. Mouse and
 * key events change m_sel, and the box stores its text into the cell m_sel names, so code that
 * moves the current cell ends the edit first and stops when EndCellEdit returns false. A cell edit
 * takes its undo snapshot first, then changes the record, then calls Changed, which tells the
 * other views. Row -1 stands for the title row, and a row equal to the record count for the empty
 * row where a new record begins.
 */
#include "data/DataView.h"
#include "data/CardBaseDlg.h"
#include "data/CellBox.h"
#include "data/DataCommandIds.h"
#include "data/RowColumnDialogs.h"

#include "data/DataSnapshot.h"
#include "data/DataText.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/InputMethod.h"
#include "platform/Messages.h"
#include "platform/MulDiv.h"
#include "platform/Profile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Frames.h"
#include "view/VeskEvent.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QInputMethod>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// The list must stay ascending: ZoomIn takes the first entry above the present percentage, and
// ZoomOut, searching down from index 7, the first one below it. The fixed zoom commands index it
// by their distance from ID_ZOOM_FIRST, so its order and length also have to match that range of
// ids.
constexpr double kZooms[] = {25, 50, 75, 100, 150, 200, 300, 400};

// A profile entry of the section "DataWindow" and the colour used while the profile has none.
struct ColourKey {
    const char *key;
    uint32_t value;
};
// An entry's position here is its index in m_colours, both when the constructor reads the profile
// and when the destructor writes it.
constexpr ColourKey kColourKeys[CDataView::kColours] = {
    {"RgbCellBack", 0xFFFFFF},       {"RgbCellLine", 0xAFAFAF},     {"RgbCellLinePage", 0x737FFF},
    {"RgbTitle3DLight", 0xFFFFFF},   {"RgbTitle3DBack", 0xD8E9EC},  {"RgbTitle3DShadow", 0x646E78},
    {"RgbSelect3DLight", 0xFFF0E6},  {"RgbSelect3DBack", 0xEED2C1}, {"RgbSelect3DShadow", 0xC56A31},
    {"RgbSelectCells", 0xEED2C1},
};

// The face name is given in UTF-8 and stored in code page 932; a name that cannot be converted
// leaves the face name empty.
LOGFONT MakeFont(int height, const char *faceUtf8)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    lf.lfOutPrecision = 7;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 2;
    lf.setFaceName(codepage::fromUtf8(faceUtf8).value_or(std::string()));
    return lf;
}

// Both ends are included and may come in either order: Range(5, 3) gives 3, 4, 5, and equal ends
// give one entry. The result is ascending.
std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        out.push_back(i);
    return out;
}
} // namespace

std::function<bool(int &, int &)> CDataView::s_printerPage;

CDataView::CDataView()
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // The grid and the cell's box take readings again after a dialog.
    inputmethod::retellWhenFocusSettles(this);
    setMouseTracking(true);
    // Names of their own: a frame may remember a column of a data window
    // closed before.
    for (uint32_t &name : m_columnIds)
        name = NewColumnName();
    Profile &profile = Profile::app();
    for (int i = 0; i < kColours; ++i)
        m_colours[size_t(i)] = uint32_t(profile.GetProfileInt("DataWindow", kColourKeys[i].key, int(kColourKeys[i].value)));
    m_screenFont = MakeFont(12, "ＭＳ ゴシック");
    m_printFont = MakeFont(10, "ＭＳ 明朝");
    LoadSettings();
    RegisterCommands();
}

// A box still open is closed without storing its text. The colours are all written back, so
// entries the profile lacked appear there with their defaults after the first run.
CDataView::~CDataView()
{
    EndCellEdit(false);
    ClearUndo();
    Profile &profile = Profile::app();
    for (int i = 0; i < kColours; ++i)
        profile.WriteProfileInt("DataWindow", kColourKeys[i].key, int(m_colours[size_t(i)]));
}

CVeskDoc *CDataView::GetDocument() const { return static_cast<CVeskDoc *>(ui::View::GetDocument()); }

// A negative undo depth counts as 0, and with 0 PushUndo drops each snapshot as soon as it is
// taken, so nothing can be undone.
void CDataView::LoadSettings()
{
    const Profile &profile = Profile::app();
    m_nUndoDepth = std::max(0, profile.GetProfileInt("Config", "Undo", 4));
    m_bPageLines = profile.GetProfileInt("Config", "DataViewPageLine", 1) != 0;
    m_nMoveDirection = profile.GetProfileInt("Config", "CellMvDirection", 0);
    Repaint();
}

void CDataView::OnInitialUpdate()
{
    ui::View::OnInitialUpdate();
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    m_nTitleRowHeight = doc->DataWindowLayout;
    // m_widths is the grid's working copy. Code that changes a width later has to write it to the
    // document's ColumnWidths too, or the change is lost with the window.
    std::copy(doc->ColumnWidths.begin(), doc->ColumnWidths.end(), m_widths.begin());
    m_nTopRow = m_nLeftColumn = 0;
    m_dZoomFactor = doc->DataWindowZoom;
    // A zoom outside 25 to 400 percent falls back to 100. Written as a negated range test, this
    // also catches NaN, for which both comparisons are false.
    if (!(m_dZoomFactor >= 0.25 && m_dZoomFactor <= 4.0))
        m_dZoomFactor = 1.0;
    m_dZoomPercent = m_dZoomFactor * 100.0;
    ShowZoomText();
}

void CDataView::OnUpdate(ui::View *, long hint, void *hintObject)
{
    // Hints 1 to 3 leave the grid as it is. After any other hint the record count may differ, so
    // the current row is clamped before the bars are set from it.
    if (hint >= 1 && hint <= 3)
        return;
    ClampCurrentRow();
    UpdateScrollBars();
    Repaint();
}

void CDataView::OnActivateView(bool activate, ui::View *activated, ui::View *deactivated)
{
    // The result is not looked at: the activation goes on even when the text is refused and its
    // box stays open.
    if (!activate)
        EndCellEdit(true);
    const CVeskDoc *doc = GetDocument();
    if (doc && doc->MergeOrder == 1)
        ShowCurrentRecordLabel();
    if (activate && activated == this)
        ShowZoomText();
    ui::View::OnActivateView(activate, activated, deactivated);
}

// The vertical range ends at the record count, not one before it, so that the empty row after the
// last record can become the top row: 10 records give 0 to 10. The blockers are needed because
// setRange and setValue may emit valueChanged, which would come back into SetScroll and end an
// open edit.
void CDataView::UpdateScrollBars()
{
    const CVeskDoc *doc = GetDocument();
    const int rows = doc ? int(doc->Records.size()) : 0;
    m_nTopRow = std::clamp(m_nTopRow, 0, rows);
    m_nLeftColumn = std::clamp(m_nLeftColumn, 0, std::max(0, m_nColumnsShown - 1));
    if (m_vbar) {
        const QSignalBlocker block(m_vbar);
        m_vbar->setRange(0, rows);
        m_vbar->setPageStep(5);
        m_vbar->setValue(m_nTopRow);
    }
    if (m_hbar) {
        const QSignalBlocker block(m_hbar);
        m_hbar->setRange(0, std::max(0, m_nColumnsShown - 1));
        m_hbar->setPageStep(5);
        m_hbar->setValue(m_nLeftColumn);
    }
}

// Each bar reports only its own axis, so its handler passes the present position of the other one
// along. Both pointers must be valid here, though UpdateScrollBars copes with bars not yet
// attached.
void CDataView::AttachScrollBars(QScrollBar *vertical, QScrollBar *horizontal)
{
    m_vbar = vertical;
    m_hbar = horizontal;
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) { SetScroll(v, m_nLeftColumn); });
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int v) { SetScroll(m_nTopRow, v); });
    UpdateScrollBars();
}

// A row equal to the record count is kept, being the empty row for a new record, and so is -1, the
// title row. The column is forced into the shown columns.
void CDataView::ClampCurrentRow()
{
    const CVeskDoc *doc = GetDocument();
    const int rows = doc ? int(doc->Records.size()) : 0;
    if (m_sel.row > rows)
        m_sel.row = rows;
    m_sel.column = std::clamp(m_sel.column, 0, std::max(0, m_nColumnsShown - 1));
}

// The open box stands at fixed pixels over its cell, so it is stored and closed before the grid
// moves beneath it. The records are counted after that, since storing into the empty last row may
// have added one. Positions out of range are clamped, so callers may pass the top row minus 5
// without a test.
void CDataView::SetScroll(int row, int column)
{
    if (!EndCellEdit(true)) {
        UpdateScrollBars(); // the bars go back to where the grid stayed
        return;
    }
    const CVeskDoc *doc = GetDocument();
    const int rows = doc ? int(doc->Records.size()) : 0;
    row = std::clamp(row, 0, rows);
    column = std::clamp(column, 0, std::max(0, m_nColumnsShown - 1));
    if (row != m_nTopRow || column != m_nLeftColumn) {
        m_nTopRow = row;
        m_nLeftColumn = column;
        UpdateScrollBars();
        Repaint();
    }
}

// The common end of a change to the table. The current row is clamped before the views are told,
// as a deletion may have left it past the end. With modified false the views are refreshed and the
// document's modified flag stays as it was.
void CDataView::Changed(bool modified)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    ClampCurrentRow();
    if (modified)
        doc->SetModifiedFlag(true);
    // The hint object is the value -1 carried in a pointer, not an address: a receiver may compare
    // it but must not dereference it.
    doc->UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
    UpdateScrollBars();
    Repaint();
}

// ---- Geometry -------------------------------------------------------------

CDataView::Metrics CDataView::ScreenMetrics() const
{
    // The resolutions are kept at 1 or more because the conversions back to points divide by them.
    return {false, std::max(1, logicalDpiX()), std::max(1, logicalDpiY())};
}

CDataView::Metrics CDataView::MetricsOf(const Dc &dc)
{
    return {dc.IsPrinting(), dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY)};
}

// The height follows from the font size alone: size 12 gives 12 * 120 / 100 rounded to 14, plus 1,
// so 15 points, which is 20 pixels at 96 dpi. For print the points are scaled by 10 over the
// screen font size instead. The result is not zoomed; callers on the screen apply Zoomed to it.
int CDataView::GetTitleRowHeight(const Metrics &m)
{
    if (m_nTitleRowHeight == 0)
        m_nTitleRowHeight = MulDiv(m_nScreenFontSize, m.dpiY * 120, 7200) + 1;
    const int h = MulDiv(m_nScreenFontSize, 120, 100) + 1;
    return m.print ? MulDiv(h, 10, m_nScreenFontSize) : MulDiv(h, m.dpiY, 72);
}

// In print the header takes six average characters of the context's font, or 6 * 5 = 30 units when
// there is no font. On the screen it takes one font height a digit, cut to 80 percent above three
// digits: at size 12 and 96 dpi, three digits give 48 pixels and four give 64 * 0.8, about 51.
int CDataView::GetRowHeaderWidth(const Metrics &m, const Dc *printDc) const
{
    if (m.print) {
        const Font font = printDc ? printDc->GetFont() : Font();
        return 6 * (font.isNull() ? 5 : font.GetTextMetrics().tmAveCharWidth);
    }
    const int f = MulDiv(m_nScreenFontSize, m.dpiY, 72);
    const int d = m_nRowDigits;
    return d <= 3 ? d * f : MulDiv(d * f, 80, 100);
}

// Widths are kept in points, 72 to the inch, so a width of 72 is 96 pixels at 96 dpi before
// zooming. A column outside the table has width 0.
int CDataView::GetColumnWidth(int column, const Metrics &m) const
{
    const int w = column >= 0 && column < merge::kColumns ? int(m_widths[size_t(column)]) : 0;
    return m.print ? MulDiv(w, 10, m_nScreenFontSize) : MulDiv(w, m.dpiX, 72);
}

// A row without a record, such as the empty one after the last, gets the same default height as
// the title row. The height of a real record is stored in points.
int CDataView::GetRowHeight(int row, const Metrics &m) const
{
    const CVeskDoc *doc = GetDocument();
    if (!doc || row < 0 || size_t(row) >= doc->Records.size()) {
        const int h = MulDiv(m_nScreenFontSize, 120, 100) + 1;
        return m.print ? MulDiv(h, 10, m_nScreenFontSize) : MulDiv(h, m.dpiY, 72);
    }
    const int h = doc->Records[size_t(row)]->rowHeight;
    return m.print ? MulDiv(h, 10, m_nScreenFontSize) : MulDiv(h, m.dpiY, 72);
}

// Converts back to points: 20 pixels at 96 dpi are stored as 15. It returns false for a row
// without a record, so dragging the edge of the empty last row changes nothing.
bool CDataView::SetRowHeightFromDevice(int row, const Metrics &m, int pixels)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || row < 0 || size_t(row) >= doc->Records.size())
        return false;
    doc->Records[size_t(row)]->rowHeight = MulDiv(pixels, 72, m.dpiY);
    return true;
}

// Gives row -1 for the title row and column -1 for the row header. The record count stands for the
// empty row after the last record, m_nColumnsShown for the space right of the columns, and a row
// above the count for the space below the grid. Callers have to test for the last two before they
// index with them.
void CDataView::HitTest(IntPoint p, int &row, int &column)
{
    const Metrics m = ScreenMetrics();
    const int t = Zoomed(GetTitleRowHeight(m));
    const int w = Zoomed(GetRowHeaderWidth(m));
    const CVeskDoc *doc = GetDocument();
    const int count = doc ? int(doc->Records.size()) : 0;
    const int e = (t > 0 ? p.y / t : 0) + m_nTopRow - 1;
    // With a title 20 pixels high, y from 0 to 19 makes e one less than the top row, which is the
    // title; from 20 on e is at least the top row.
    if (e < m_nTopRow) {
        row = -1;
    } else {
        int y = t;
        row = -2;
        // Rows differ in height, so the row is found by adding up heights from the top row until
        // the point is reached.
        for (int r = m_nTopRow; r < count; ++r) {
            y += Zoomed(GetRowHeight(r, m));
            if (y >= p.y) {
                row = r;
                break;
            }
            if (y > p.y + 1000000)
                break;
        }
        // Below the last record one title height counts as the empty row. Anything lower gets at
        // least count + 1, which SelectCells rejects.
        if (row == -2)
            row = y + t >= p.y ? count : std::max(e, count + 1);
    }
    if (p.x < w) {
        column = -1;
        return;
    }
    // The comparison is strict, so a point exactly on a column's right edge belongs to the next
    // column.
    int x = w;
    for (int c = m_nLeftColumn; c < m_nColumnsShown; ++c) {
        x += Zoomed(GetColumnWidth(c, m));
        if (x > p.x) {
            column = c;
            return;
        }
    }
    column = m_nColumnsShown;
}

// The counterpart of HitTest, in zoomed pixels relative to the window, with the same -1 for the
// headers.
IntRect CDataView::GetCellRect(int row, int column)
{
    const Metrics m = ScreenMetrics();
    const int t = Zoomed(GetTitleRowHeight(m));
    const int w = Zoomed(GetRowHeaderWidth(m));
    // One axis: -1 the header, an index before the first one shown an empty
    // span, else the sizes from the first one shown added up.
    auto span = [](int index, int first, int head, const auto &size, int &lo, int &hi) {
        if (index == -1) {
            lo = 0;
            hi = head;
        } else if (index < first) {
            lo = 0;
            hi = -1;
        } else {
            lo = head;
            for (int k = first; k < index; ++k)
                lo += size(k);
            hi = lo + size(index);
        }
    };
    IntRect r;
    span(row, m_nTopRow, t, [&](int k) { return Zoomed(GetRowHeight(k, m)); }, r.top, r.bottom);
    span(column, m_nLeftColumn, w, [&](int k) { return Zoomed(GetColumnWidth(k, m)); }, r.left, r.right);
    // The extra pixel makes neighbouring cells share their border line, which is why the mouse
    // code works with right - 1 and bottom - 1. A cell before the first one shown goes from 0 to
    // -1 and so ends up with size 0, which inputMethodQuery tests for.
    r.right += 1;
    r.bottom += 1;
    return r;
}

// ---- Selection ------------------------------------------------------------

void CDataView::ReduceSingle()
{
    // One row crossed with one column is just the current cell, so both lists are emptied. A
    // single whole row has no column list and stays, and so does a union of one row and one
    // column.
    if (!m_sel.unionFlag && m_sel.rows.size() == 1 && m_sel.columns.size() == 1) {
        m_sel.rows.clear();
        m_sel.columns.clear();
    }
}

// A null pointer leaves the list of that axis alone. The range starts at the current cell, which
// does not move, so a drag can call this again and again and shrink the range as well as widen it.
void CDataView::ExtendSelection(const int *toRow, const int *toColumn)
{
    if (toRow)
        m_sel.rows = Range(m_sel.row, *toRow);
    if (toColumn)
        m_sel.columns = Range(m_sel.column, *toColumn);
    ReduceSingle();
}

void CDataView::SelectLine(bool rows, int index, int mode)
{
    std::vector<int> &list = rows ? m_sel.rows : m_sel.columns;
    std::vector<int> &other = rows ? m_sel.columns : m_sel.rows;
    m_sel.kind = rows ? 1 : 2;
    if (mode == 1) { // Shift: the range from the current row or column
        other.clear();
        m_sel.unionFlag = false;
        ExtendSelection(rows ? &index : nullptr, rows ? nullptr : &index);
    } else if (mode == 2) { // Ctrl: added; with the other kind selected, a union
        // The flag is set only when lines of the other kind are selected already. A line clicked
        // twice with Ctrl stays selected: it is not toggled off, and no index gets into the list
        // twice.
        m_sel.unionFlag = !other.empty();
        if (std::find(list.begin(), list.end(), index) == list.end()) {
            list.push_back(index);
            ReduceSingle();
        }
    } else {
        // A plain click starts over and also makes the line current, so that a later Shift click
        // counts its range from here.
        m_sel.Clear();
        (rows ? m_sel.row : m_sel.column) = index;
        list = {index};
    }
}

// Takes the row and column as HitTest gives them and returns false, with the selection untouched,
// when they lie outside the grid. The modes are 0 for a plain click, 1 for Shift and 2 for Ctrl.
bool CDataView::SelectCells(int row, int column, int mode)
{
    const CVeskDoc *doc = GetDocument();
    const int count = doc ? int(doc->Records.size()) : 0;
    if (row == -1 && column == -1) {
        // The corner selects whole rows up to and including the empty row after the last record:
        // 10 records give rows 0 to 10.
        m_sel.kind = 1;
        m_sel.rows = Range(0, count);
        m_sel.columns.clear();
        m_sel.unionFlag = false;
        return true;
    }
    if (row == -1) {
        if (column >= m_nColumnsShown || column < 0)
            return false;
        SelectLine(false, column, mode);
        return true;
    }
    if (row > count || row < 0)
        return false;
    if (column == -1) {
        SelectLine(true, row, mode);
    } else {
        if (column >= m_nColumnsShown || column < 0)
            return false;
        // Only Shift joins cells into a range. A Ctrl click on a cell takes the other branch and
        // moves the current cell like a plain click.
        if (mode == 1) {
            m_sel.unionFlag = false;
            ExtendSelection(&row, &column);
        } else {
            m_sel.Clear();
            m_sel.row = row;
            m_sel.column = column;
        }
        m_sel.unionFlag = false;
    }
    ShowCurrentRecordLabel();
    return true;
}

void CDataView::GoToRecord(int row)
{
    const CVeskDoc *doc = GetDocument();
    // Going to the row that is current already does nothing, so a box open there stays open. The
    // row may equal the record count, which is the empty row for a new record.
    if (!doc || row == m_sel.row || row > int(doc->Records.size()) || row < 0)
        return;
    // The open box belongs to the cell it was opened on: stored there
    // before the current row moves, not into the row moved to.
    if (!EndCellEdit(true))
        return;
    m_sel.Clear();
    m_sel.kind = 0;
    m_sel.row = row;
    ScrollIntoView(row, m_sel.column);
    Repaint();
}

// To be called when the document's records were replaced as a whole. Layout, widths and zoom are
// read afresh before the first cell is selected.
void CDataView::StartOver()
{
    // A cell typed into belongs to the records that went.
    EndCellEdit(false);
    OnInitialUpdate();
    SelectCells(0, 0, 0);
    // Snapshots of the former records must not be restorable into the new table.
    ClearUndo();
    UpdateScrollBars();
    Repaint();
}

// Takes the column before the row, the reverse of SelectCells and ScrollIntoView.
void CDataView::SelectCellAndShow(int column, int row)
{
    SelectCells(row, column, 0);
    ScrollIntoView(row, column);
    Repaint();
}

int CDataView::CountFilledColumns() const
{
    const CVeskDoc *doc = GetDocument();
    if (!doc)
        return 0;
    return datatext::FilledColumns(doc->TableRecords());
}

CVeskView *CDataView::GetDesignView() const
{
    return CVeskView::Of(GetDocument());
}

void CDataView::ShowCurrentRecordLabel()
{
    // Without a design view nothing happens. When ShowRecordLabel returns false, the design view
    // is redrawn as a whole instead.
    if (CVeskView *design = GetDesignView())
        if (!design->ShowRecordLabel(m_sel.row))
            design->InvalidateRect(nullptr, true);
}

void CDataView::ScrollIntoView(int row, int column)
{
    const IntRect client{0, 0, width(), height()};
    int r1 = 0, c1 = 0, dummy = 0;
    // The bottom right pixel tells the last row and column that are at least partly visible. When
    // the grid ends before the window does, HitTest returns values past the end, and no scrolling
    // results.
    HitTest({client.right - 1, client.bottom - 1}, r1, c1);
    int top = m_nTopRow, left = m_nLeftColumn;
    // A negative column or row leaves that axis where it is. With columns 0 to 5 in view, column 8
    // moves the left column to 3, and column 5, possibly cut off at the edge, moves it to 1.
    // Column 0 is excepted: when it fills the window, a step would push it out of view.
    if (column >= 0) {
        if (column < m_nLeftColumn)
            left = column;
        else if (column > c1)
            left += column - c1;
        else if (column == c1 && c1 != 0)
            left += 1;
    }
    // The last row in view may be cut off, so it is scrolled as well: with rows 0 to 9 in view,
    // row 9 makes the top row 1 and row 12 makes it 4. This counts rows, not their heights.
    if (row >= 0) {
        if (row < m_nTopRow)
            top = row;
        else if (row >= r1)
            top += row - r1 + 1;
    }
    (void)dummy;
    // SetScroll clamps both positions and stores an open box before it moves the grid.
    SetScroll(top, left);
}

// ---- Keys ------------------------------------------------------------------

bool CDataView::IsEditStartKey(int vk)
{
    return vk == 32 || (vk >= 48 && vk <= 57) || (vk >= 65 && vk <= 90) || (vk >= 96 && vk <= 107) ||
           (vk >= 109 && vk <= 111) || (vk >= 186 && vk <= 192) || (vk >= 219 && vk <= 222) || vk == 226 ||
           vk == 229;
}

void CDataView::OnKeyDown(int key, Qt::KeyboardModifiers mods)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    const bool shift = mods & Qt::ShiftModifier;
    // With this setting Enter moves along the columns and Tab along the rows. Backtab is not part
    // of the swap and becomes Tab only afterwards, so it works along the columns under either
    // setting.
    if (m_nMoveDirection == 1) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            key = Qt::Key_Tab;
        else if (key == Qt::Key_Tab)
            key = Qt::Key_Return;
    }
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    bool moved = false, kept = false;
    // -1 means that the axis did not move; ScrollIntoView then leaves it alone.
    int targetRow = -1, targetColumn = -1;
    // A plain move steps the current cell; with Shift the moving end of the
    // range (the end that is not the current cell) steps, in rows or in
    // columns alike.
    auto step = [&](bool rows, int delta) {
        int &anchor = rows ? m_sel.row : m_sel.column;
        std::vector<int> &list = rows ? m_sel.rows : m_sel.columns;
        std::vector<int> &other = rows ? m_sel.columns : m_sel.rows;
        const int otherAnchor = rows ? m_sel.column : m_sel.row;
        int &target = rows ? targetRow : targetColumn;
        if (!EndCellEdit(true)) {
            kept = true; // the box stays on its cell with what was typed
            return;
        }
        // Counted after the store: a text typed into the new row has just
        // made a record, and the move goes on to the next new row.
        const int count = int(doc->Records.size());
        // The plain move reaches the empty row after the last record, but not beyond kMaxRecords -
        // 1, since a full table takes no new record. At an edge the cell stays where it is, yet
        // the selection is cleared and the cell is still scrolled into view.
        if (!shift) {
            m_sel.Clear();
            const int last = rows ? std::min(count, merge::kMaxRecords - 1) : m_nColumnsShown - 1;
            if (anchor + delta >= 0 && anchor + delta <= last)
                anchor += delta;
            moved = true;
            target = anchor;
            return;
        }
        // Whole columns cannot be extended by rows, nor whole rows by columns.
        if (m_sel.kind == (rows ? 2 : 1))
            return;
        if (m_sel.unionFlag)
            m_sel.Clear();
        int end = anchor;
        for (int v : list)
            if (v != anchor)
                end = v;
        const int to = end + delta;
        if (to < 0 || to > (rows ? count : m_nColumnsShown - 1))
            return;
        // The first Shift step from a single cell also lists the other axis, or whole lines would
        // be selected: from row 3, column 2, Shift and Down give rows 3 and 4 with column 2 alone.
        if (m_sel.kind == 0 && other.empty())
            other = {otherAnchor};
        list = Range(anchor, to);
        ReduceSingle();
        target = to;
    };
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Right:
        step(false, 1);
        break;
    case Qt::Key_Left:
        step(false, -1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        step(true, 1);
        break;
    case Qt::Key_Up:
        step(true, -1);
        break;
    // The page keys scroll by 5 rows, the same as the bar's page step, and leave the current cell
    // where it is. SetScroll clamps and repaints, so nothing after the switch is needed.
    case Qt::Key_PageUp:
        SetScroll(m_nTopRow - 5, m_nLeftColumn);
        return;
    case Qt::Key_PageDown:
        SetScroll(m_nTopRow + 5, m_nLeftColumn);
        return;
    default:
        return;
    }
    // The text was refused and its box stays open: scrolling now would move the grid away from
    // under it.
    if (kept)
        return;
    if (moved)
        ShowCurrentRecordLabel();
    if (targetRow >= 0 || targetColumn >= 0)
        ScrollIntoView(targetRow, targetColumn);
    if (moved || targetRow >= 0 || targetColumn >= 0)
        RecentreDesignView();
    Repaint();
}

void CDataView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const auto mods = event->modifiers();
    // Keys with Ctrl or Alt go to the base class before the test for printable characters, which
    // could otherwise open a box for a shortcut.
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
        ui::View::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_F2:
        OnDataEntry();
        return;
    case Qt::Key_Escape:
        EndCellEdit(false);
        return;
    case Qt::Key_Delete:
        OnEditDelete();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        OnKeyDown(key, mods);
        return;
    default:
        break;
    }
    // A printable character or Backspace starts editing with an empty box,
    // which gets the character itself.
    const QString text = event->text();
    // m_bFirstChar makes BeginCellEdit drop the cell's old text; it is cleared right afterwards,
    // so that F2 still opens the box with the text in it. The box is tested before the insertion
    // because OnDataEntry opens none in an image column. Backspace only opens the empty box.
    if (key == Qt::Key_Backspace || (!text.isEmpty() && text.at(0).isPrint())) {
        m_bFirstChar = true;
        OnDataEntry();
        if (m_pEdit && key != Qt::Key_Backspace)
            m_pEdit->insertPlainText(text);
        m_bFirstChar = false;
        return;
    }
    ui::View::keyPressEvent(event);
}

// Tells whether an event commits text that was already kept from a reading on show. The remembered
// text serves once: after "abc" was kept, a commit of "abc" is swallowed, while a commit of
// anything else or a new reading forgets it and goes through. An empty event leaves it remembered,
// as the commit may still follow.
bool CDataView::IsReadingTakenOverAgain(const QInputMethodEvent *event)
{
    if (m_readingTakenOver.isEmpty())
        return false;
    if (!event->preeditString().isEmpty() || event->replacementLength() > 0) {
        m_readingTakenOver.clear();
        return false;
    }
    if (event->commitString().isEmpty())
        return false; // the input method clearing its reading, nothing more
    const bool again = event->commitString() == m_readingTakenOver;
    m_readingTakenOver.clear();
    return again;
}

void CDataView::inputMethodEvent(QInputMethodEvent *event)
{
    if (IsReadingTakenOverAgain(event)) {
        event->accept();
        return;
    }
    // An event that only replaces text has an empty commit string, so the replacement length has
    // to count as a commit too.
    const bool commit = !event->commitString().isEmpty() || event->replacementLength() > 0;
    const bool reading = !event->preeditString().isEmpty();
    if (m_pEdit) {
        // Only a reading begun here goes on here; once the box has the
        // focus, what still reaches the grid is a second commit of what the
        // box already has (Qt commits the old focus's reading as the focus
        // moves), and is dropped.
        if (!m_bReadingOnGrid)
            return;
        // The box is given the event by a direct send, since the focus is still on the grid.
        // Handling it can end the edit, which is why m_pEdit is tested again below.
        QApplication::sendEvent(m_pEdit, event);
        if (commit || !reading) {
            // Committed or given up: the box takes the keys from now on.
            m_bReadingOnGrid = false;
            // During CommitReading the box is about to be closed, and EndCellEdit settles the
            // focus itself.
            if (!m_bCommittingReading && m_pEdit)
                m_pEdit->setFocus();
        }
        return;
    }
    // What reaches the grid while the box is being opened (an image
    // column's file dialog takes the focus, and Qt commits the reading as
    // it goes) opens nothing more.
    if ((!reading && !commit) || m_bOpeningForReading) {
        ui::View::inputMethodEvent(event);
        return;
    }
    // A reading or a commit begun on the grid itself opens the box over the
    // current cell, as typing does. A reading stays with the grid, which
    // keeps the focus and passes every step on to the box: the input method
    // would drop it if the focus moved now.
    m_bReadingOnGrid = reading && !commit;
    m_bFirstChar = true;
    m_bOpeningForReading = true;
    OnDataEntry();
    m_bOpeningForReading = false;
    m_bFirstChar = false;
    // No box opened: the column holds images or the current cell cannot be edited. The reading
    // must not count as begun here, or later events would be taken as meant for a box.
    if (!m_pEdit) {
        m_bReadingOnGrid = false;
        ui::View::inputMethodEvent(event);
        return;
    }
    QApplication::sendEvent(m_pEdit, event);
}

QVariant CDataView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (m_pEdit && m_bReadingOnGrid) {
        // The reading shows in the box: the input method places its
        // candidates by the box's caret.
        const QVariant v = m_pEdit->inputMethodQuery(query);
        // The box answers in its own coordinates, but the input method asked the grid, so
        // rectangles are moved by the box's position. Other kinds of answers have no position and
        // go out as they are.
        const QPoint offset = m_pEdit->mapTo(this, QPoint(0, 0));
        if (v.typeId() == QMetaType::QRect)
            return v.toRect().translated(offset);
        if (v.typeId() == QMetaType::QRectF)
            return v.toRectF().translated(offset);
        return v;
    }
    if (query == Qt::ImCursorRectangle) {
        // Typing on the grid starts in the current cell: the composition
        // opens there.
        const IntRect cell = const_cast<CDataView *>(this)->GetCellRect(m_sel.row, m_sel.column);
        // A cell scrolled out before the first row or column shown has no size; the base class
        // answers then.
        if (cell.Width() > 0 && cell.Height() > 0)
            return QRect(cell.left, cell.top, cell.Width(), cell.Height());
    }
    return ui::View::inputMethodQuery(query);
}

// ---- Mouse -----------------------------------------------------------------

void CDataView::OnLButtonDown(IntPoint p, Qt::KeyboardModifiers mods)
{
    if (!EndCellEdit(true))
        return;
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    int r = 0, c = 0;
    HitTest(p, r, c);
    // The press chooses the mode that OnMouseMove and OnLButtonUp go by: 0 nothing, 1 selecting, 2
    // dragging a column to the design view, 3 changing a column's width, 4 changing a row's
    // height. Each branch below that starts a drag sets it, and the release puts it back to 0.
    m_nMouseMode = 0;
    const Metrics m = ScreenMetrics();
    const int t = Zoomed(GetTitleRowHeight(m));
    const int count = int(doc->Records.size());
    if (r == -1 && c >= 0 && c < m_nColumnsShown) {
        const IntRect cell = GetCellRect(-1, c);
        // The last 6 pixels up to the border change the width: with the border at x = 100 they
        // begin at x = 95. This is tested before the type mark, so the border wins where the two
        // meet.
        if (cell.right - 1 - p.x < 6) {
            m_nMouseMode = 3;
            m_nDragIndex = c;
            // m_press stays at the start of the drag, while m_last follows the line: the next move
            // or the release calls DrawTrackLine at m_last first.
            m_press = m_last = p;
            DrawTrackLine(false, p.x, 0);
            setCursor(Qt::SplitHCursor);
            return;
        }
        // The type mark starts dragging the column towards the design view.
        const int inset = Zoomed(2);
        const IntRect box{cell.right - 1 - t + inset, cell.bottom - 1 - t + inset + 1, cell.right - 1 - inset,
                          cell.bottom - 1 - inset + 1};
        if (box.PtInRect(p)) {
            m_nMouseMode = 2;
            m_nDragIndex = c;
            SelectCells(-1, c, 0);
            Repaint();
            // -1 in both coordinates means that no design view is under the pointer, and a release
            // then drops nothing.
            m_last = {-1, -1};
            setCursor(CVeskEvent::ProgramCursor(330));
            return;
        }
    }
    // The empty row after the last record has a header too, hence r <= count; the code below that
    // touches a record tests r < count on its own.
    if (c == -1 && r >= 0 && r <= count) {
        const IntRect cell = GetCellRect(r, -1);
        if (cell.bottom - 1 - p.y < 6) {
            m_nMouseMode = 4;
            m_nDragIndex = r;
            m_press = m_last = p;
            DrawTrackLine(true, 0, p.y);
            setCursor(Qt::SplitVCursor);
            return;
        }
        const int side = Zoomed(20), inset = Zoomed(2);
        IntRect box{cell.right - 1 - side + inset, cell.bottom - 1 - side + inset + 1, cell.right - 1 - inset,
                    cell.bottom - 1 - inset + 1};
        if (box.PtInRect(p)) {
            if (r < count) {
                MERGERECORD &rec = *doc->Records[size_t(r)];
                rec.check = rec.check ? 0 : 1;
            }
            // The document's choice is 1 while at least one shown record is checked, and it is
            // worked out afresh after each click. On the empty row no check changes, so only a
            // choice that differs from the stored one counts as a change.
            const bool any = std::any_of(doc->Records.begin(), doc->Records.end(), [](const auto &x) { return x->check; });
            const uint16_t choice = any ? 1 : 0;
            const bool changed = r < count || doc->MergeRecordChoice != choice;
            doc->MergeRecordChoice = choice;
            if (changed)
                Changed(true);
            return;
        }
    }
    // In a full table the place after the last record takes no click. A point outside the grid
    // makes SelectCells return false, and the mode stays 0, so moving the mouse then selects
    // nothing.
    if (r < merge::kMaxRecords) {
        const int mode = (mods & Qt::ShiftModifier) ? 1 : (mods & Qt::ControlModifier) ? 2 : 0;
        if (SelectCells(r, c, mode)) {
            RecentreDesignView();
            Repaint();
            m_nMouseMode = 1;
        }
    }
}

void CDataView::OnMouseMove(IntPoint p, Qt::KeyboardModifiers mods)
{
    const CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    const int count = int(doc->Records.size());
    const Metrics m = ScreenMetrics();
    int r = 0, c = 0;
    switch (m_nMouseMode) {
    case 1: {
        HitTest(p, r, c);
        const int add = (mods & Qt::ControlModifier) ? 2 : 0;
        const bool shift = mods & Qt::ShiftModifier;
        // What the press selected decides the drag: whole rows follow only the pointer's row,
        // whole columns only its column, and cells both. With Ctrl and no Shift the lines passed
        // over are added one by one instead of forming a range.
        if (m_sel.kind == 1) {
            if (r >= 0 && r <= count) {
                if (shift)
                    ExtendSelection(&r, nullptr);
                else if (add == 2)
                    SelectCells(r, -1, 2);
                else
                    ExtendSelection(&r, nullptr);
            }
        } else if (m_sel.kind == 2) {
            if (c >= 0 && c < m_nColumnsShown) {
                if (add == 2 && !shift)
                    SelectCells(-1, c, 2);
                else
                    ExtendSelection(nullptr, &c);
            }
        } else {
            m_sel.unionFlag = false;
            // An axis on which the pointer is outside the grid keeps its last range.
            if (c >= 0 && c < m_nColumnsShown)
                m_sel.columns = Range(m_sel.column, c);
            if (r >= 0 && r <= count)
                m_sel.rows = Range(m_sel.row, r);
            // When one axis has no range yet, it gets the current cell's row or column, so that
            // the lists describe cells and not whole lines: a drag from row 2, column 1 onto the
            // title of column 3 gives columns 1 to 3 in row 2.
            if (m_sel.rows.empty() && !m_sel.columns.empty())
                m_sel.rows = {m_sel.row};
            if (m_sel.columns.empty() && !m_sel.rows.empty())
                m_sel.columns = {m_sel.column};
            ReduceSingle();
        }
        Repaint();
        break;
    }
    case 2: {
        // Over this window, or over a design view that shows one label, the
        // column can be dropped; only the design view takes it.
        const QPoint global = mapToGlobal(QPoint(p.x, p.y));
        const IntPoint screen{global.x(), global.y()};
        // Reset at each move, so that leaving the design view again takes the drop back.
        m_last = {-1, -1};
        bool droppable = rect().contains(QPoint(p.x, p.y));
        if (!droppable && ColumnDropTarget(screen)) {
            m_last = screen;
            droppable = true;
        }
        setCursor(CVeskEvent::ProgramCursor(droppable ? 330 : 332));
        break;
    }
    case 3: {
        DrawTrackLine(false, m_last.x, 0);
        // Keeps 32 pixels of the column's unzoomed width: at 96 pixels the line goes at most 64 to
        // the left of the press. For a column narrower than 32 the limit lies right of the press,
        // so a drag widens it.
        const int minX = m_press.x - (MulDiv(int(m_widths[size_t(m_nDragIndex)]), m.dpiX, 72) - 32);
        const int x = std::max(p.x, minX);
        DrawTrackLine(false, x, 0);
        m_last = {x, p.y};
        break;
    }
    case 4: {
        DrawTrackLine(true, 0, m_last.y);
        // The line stops where the row would become lower than the title row.
        const int minY = m_press.y - (GetRowHeight(m_nDragIndex, m) - GetTitleRowHeight(m));
        const int y = std::max(p.y, minY);
        DrawTrackLine(true, 0, y);
        m_last = {p.x, y};
        break;
    }
    // With no drag going on, the same 6 pixel borders as in OnLButtonDown decide the cursor, so it
    // shows beforehand what a press would start.
    default: {
        HitTest(p, r, c);
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (r == -1 && c >= 0 && c < m_nColumnsShown && GetCellRect(-1, c).right - 1 - p.x < 6)
            shape = Qt::SplitHCursor;
        else if (c == -1 && r >= 0 && r <= count && GetCellRect(r, -1).bottom - 1 - p.y < 6)
            shape = Qt::SplitVCursor;
        setCursor(shape);
        break;
    }
    }
}

void CDataView::OnLButtonUp(IntPoint)
{
    CVeskDoc *doc = GetDocument();
    const Metrics m = ScreenMetrics();
    if (doc && m_nMouseMode == 3) {
        DrawTrackLine(false, m_last.x, 0);
        // The distance dragged is added in pixels and the sum turned back into points, at least 1:
        // a width of 72 is 96 pixels at 96 dpi, and a drag of 24 to the right gives 120 pixels or
        // 90 points.
        const int pixels = MulDiv(int(m_widths[size_t(m_nDragIndex)]), m.dpiX, 72) + m_last.x - m_press.x;
        const unsigned width = unsigned(std::max(1, MulDiv(pixels, 72, m.dpiX)));
        // The width is part of the saved document: a drag that changes it
        // marks the document modified like any other change.
        if (width != m_widths[size_t(m_nDragIndex)]) {
            m_widths[size_t(m_nDragIndex)] = width;
            doc->ColumnWidths[size_t(m_nDragIndex)] = width;
            doc->SetModifiedFlag(true);
        }
        Repaint();
    } else if (doc && m_nMouseMode == 4) {
        DrawTrackLine(true, 0, m_last.y);
        // The index may be that of the empty row, which has no record to read.
        // SetRowHeightFromDevice returns false for it, so the comparison after the && does not
        // index past the end.
        const int before = m_nDragIndex < int(doc->Records.size()) ? doc->Records[size_t(m_nDragIndex)]->rowHeight : 0;
        if (SetRowHeightFromDevice(m_nDragIndex, m, GetRowHeight(m_nDragIndex, m) + m_last.y - m_press.y) &&
            doc->Records[size_t(m_nDragIndex)]->rowHeight != before)
            doc->SetModifiedFlag(true);
        Repaint();
    } else if (doc && m_nMouseMode == 2 && m_last.x != -1 && m_last.y != -1) {
        // The target is looked up again from the last screen point instead of keeping a view's
        // pointer during the drag.
        if (CVeskView *design = ColumnDropTarget(m_last))
            design->DropMergeColumn(m_nDragIndex, m_last.x, m_last.y);
    }
    setCursor(Qt::ArrowCursor);
    m_nMouseMode = 0;
}

void CDataView::OnLButtonDblClk(IntPoint p)
{
    if (!EndCellEdit(true))
        return;
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    int r = 0, c = 0;
    HitTest(p, r, c);
    if (r >= merge::kMaxRecords)
        return;
    // SelectCells makes the cell or line current; the lists it may have filled are dropped again,
    // as a double click selects nothing.
    if (SelectCells(r, c, 0)) {
        m_sel.Clear();
        Repaint();
    }
    if (r == -1 && c >= 0 && c < m_nColumnsShown) {
        // Fit the column to its longest text; it never narrows.
        const int dbcs = m_nScreenFontSize + 1, sbcs = (m_nScreenFontSize + 1) / 2 + 1;
        int longest = 0;
        for (const auto &rec : doc->Records) {
            const std::string_view cell = rec->Cell(size_t(c));
            int total = 0;
            for (size_t i = 0; i < cell.size();) {
                const size_t n = codepage::charLength(cell, i);
                total += n == 2 ? dbcs : sbcs;
                i += n;
            }
            longest = std::max(longest, total);
        }
        if (longest > int(m_widths[size_t(c)])) {
            // Both copies of the width are set. There is no PushUndo, as the snapshots hold no
            // column widths.
            m_widths[size_t(c)] = unsigned(longest);
            doc->ColumnWidths[size_t(c)] = unsigned(longest);
            doc->SetModifiedFlag(true);
            Repaint();
        }
        return;
    }
    // The empty row after the last record may be opened too; its record is made when the text is
    // stored.
    if (r >= 0 && r <= int(doc->Records.size()) && c >= 0 && c < m_nColumnsShown) {
        m_sel.row = r;
        m_sel.column = c;
        // An image column takes a file's path, chosen rather than typed.
        if (doc->ColumnTypes[size_t(c)] == 1)
            StoreImageFile(r, c);
        else
            BeginCellEdit(GetCellRect(r, c));
    }
}

static IntPoint PointOf(const QPointF &p) { return {int(p.x()), int(p.y())}; }

void CDataView::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(PointOf(event->position()), event->modifiers());
}

void CDataView::mouseMoveEvent(QMouseEvent *event) { OnMouseMove(PointOf(event->position()), event->modifiers()); }

void CDataView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(PointOf(event->position()));
}

void CDataView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(PointOf(event->position()));
}

void CDataView::wheelEvent(QWheelEvent *event)
{
    // One notch of a common wheel is 120. With Ctrl each full notch is one zoom step, and the loop
    // stops at the first refusal, so the message at the limit appears once. Without Ctrl an event
    // scrolls one row, however large its delta is.
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        for (int i = 0; i < std::abs(delta / 120); ++i)
            if (!(delta > 0 ? ZoomIn() : ZoomOut()))
                break;
        return;
    }
    if (delta < 0)
        SetScroll(m_nTopRow + 1, m_nLeftColumn);
    else if (delta > 0)
        SetScroll(m_nTopRow - 1, m_nLeftColumn);
}

void CDataView::resizeEvent(QResizeEvent *event)
{
    // A resize moves no cell: a text that cannot be stored stays in its box
    // without a message at every step of the drag.
    if (!m_pEdit || codepage::fromUnicode(m_pEdit->toPlainText()))
        EndCellEdit(true);
    ui::View::resizeEvent(event);
}

void CDataView::contextMenuEvent(QContextMenuEvent *event)
{
    // The box being typed in is stored first, as a click elsewhere stores
    // it; one that cannot be stored keeps the box, and no menu opens.
    if (!EndCellEdit(true))
        return;
    // The menu's commands go the way of every command of the program,
    // through the main window, to this window made the active one.
    ui::MainFrame *frame = ui::Application::Get() ? ui::Application::Get()->GetMainWnd() : nullptr;
    if (ui::ChildFrame *own = GetParentFrame(); frame && own && own->mdiArea() && frame->MDIGetActive() != own)
        own->mdiArea()->setActiveSubWindow(own);
    // Asks the main window for a command's state. Without one the view asks itself, and a command
    // that finds no handler is disabled.
    auto state = [this, frame](unsigned id) {
        if (frame)
            return frame->QueryCommand(id);
        ui::CmdUI ui(id);
        if (!OnCmdMsg(id, &ui))
            ui.Enable(false);
        return ui;
    };
    auto run = [this, frame](unsigned id) {
        if (frame)
            frame->ExecuteCommand(id);
        else
            OnCmdMsg(id, nullptr);
    };
    // A right click on a title selects that column, so that the commands act on it. Anywhere else
    // the selection stays, or the menu could not be used on a range.
    int r = 0, c = 0;
    HitTest(PointOf(event->pos()), r, c);
    if (r == -1 && c >= 0 && c < m_nColumnsShown) {
        SelectCells(-1, c, 0);
        Repaint();
    }
    QMenu menu(this);
    auto add = [&](const char *text, unsigned id) {
        QAction *a = menu.addAction(QString::fromUtf8(text));
        a->setData(id);
        // The state is asked for once, while the menu is built.
        state(id).Apply(a);
        connect(a, &QAction::triggered, this, [run, id] { run(id); });
    };
    add("削除(&D)", ID_EDIT_DELETE);
    add("切り取り(&T)", ID_EDIT_CUT);
    add("ｺﾋﾟｰ(&C)", ID_EDIT_COPY);
    add("貼り付け(&P)", ID_EDIT_PASTE);
    menu.addSeparator();
    add("列タイトル入力(&0)...", ID_COLUMN_TITLE);
    add("ｿｰﾄ(&S)", ID_SORT);
    menu.addSeparator();
    // K, not the P of 貼り付け above it: one key, one item.
    QMenu *checks = menu.addMenu(QStringLiteral("印刷ﾁｪｯｸ(&K)"));
    auto addCheck = [&](const char *text, unsigned id) {
        QAction *a = checks->addAction(QString::fromUtf8(text));
        a->setData(id);
        state(id).Apply(a);
        connect(a, &QAction::triggered, this, [run, id] { run(id); });
    };
    addCheck("全て選択(&S)", ID_CHECK_ALL);
    addCheck("選択部分をﾁｪｯｸ(&P)", ID_CHECK_SELECTED);
    addCheck("選択解除(&C)", ID_UNCHECK_ALL);
    addCheck("選択の反転(&R)", ID_INVERT_ALL);
    menu.exec(event->globalPos());
}

// ---- In-cell editing ---------------------------------------------------------

void CDataView::OnDataEntry()
{
    CVeskDoc *doc = GetDocument();
    // The conditions match those that enable ID_DATA_ENTRY. They are tested here as well because
    // the keys and the input method call this directly. The title row is not opened from here.
    if (!doc || m_pEdit || m_sel.column >= m_nColumnsShown || m_sel.row < 0 ||
        m_sel.row > int(doc->Records.size()))
        return;
    // The edit concerns the current cell alone, so a selected range is given up first.
    if (!m_sel.Empty()) {
        m_sel.Clear();
        Repaint();
    }
    m_sel.kind = 0;
    if (m_sel.column >= 0 && doc->ColumnTypes[size_t(m_sel.column)] == 1)
        StoreImageFile(m_sel.row, m_sel.column);
    else
        BeginCellEdit(GetCellRect(m_sel.row, m_sel.column));
}

// Opens the box over the current cell, in the rectangle the caller worked out; text and store both
// go by m_sel, not by the rectangle. It may return without opening one, so callers test m_pEdit
// afterwards.
void CDataView::BeginCellEdit(const IntRect &cell)
{
    if (!EndCellEdit(true))
        return;
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    std::string text;
    if (m_sel.row == -1) {
        if (m_sel.column < 0 || size_t(m_sel.column) >= doc->ColumnTitles.size())
            return;
        text = doc->ColumnTitles[size_t(m_sel.column)];
    } else if (m_sel.row < int(doc->Records.size())) {
        text = doc->Records[size_t(m_sel.row)]->Cell(size_t(m_sel.column));
    } else if (m_sel.row > int(doc->Records.size()) || doc->Records.size() >= size_t(merge::kMaxRecords)) {
        // Nothing to edit here: the row lies past the empty one, or the shown list is full and has
        // no empty row. The empty row itself passes both tests and starts with no text.
        return;
    }
    // Only the box starts empty. The record keeps its text until the store, so Escape brings the
    // old value back.
    if (m_bFirstChar)
        text.clear();
    m_pEdit = new CCellBox(this, QRect(cell.left, cell.top, cell.Width(), cell.Height()));
    m_pEdit->setObjectName(QStringLiteral("id%1").arg(kEditBoxId));
    m_pEdit->setFrameShape(QFrame::Box);
    m_pEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pEdit->setTabChangesFocus(false);
    m_pEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pEdit->document()->setDocumentMargin(1);
    QFont font(QString::fromUtf8("ＭＳ ゴシック"));
    // 12 points in pixels, which is 16 at 96 dpi. The zoom does not enter into it.
    font.setPixelSize(MulDiv(12, ScreenMetrics().dpiY, 72));
    m_pEdit->setFont(font);
    m_pEdit->setPlainText(codepage::toUnicode(text));
    m_pEdit->moveCursor(QTextCursor::End);
    // The filter lets the grid see Tab, Enter and Escape before the box does.
    m_pEdit->installEventFilter(this);
    m_pEdit->show();
    m_pEdit->Fit();
    if (m_bReadingOnGrid)
        updateMicroFocus(); // the reading's place is the box's caret now
    else
        m_pEdit->setFocus();
}

QPlainTextEdit *CDataView::EditBox() const { return m_pEdit; }

bool CDataView::event(QEvent *event)
{
    // Leaving the program's window ends the typing as a click elsewhere
    // does, whatever took the window's place (a dialog, another program, a
    // minimise): what was typed goes into the cell, the reading included,
    // and typing after the return starts the cell anew. The input method
    // commits a reading only into a window that still has the focus, which
    // may be gone already: the reading the box shows is kept as it stands.
    // A text the table cannot hold keeps its box, without a message to a
    // window the user has left.
    if (event->type() == QEvent::WindowDeactivate && m_pEdit && !m_bRefusing) {
        // The reading is now part of the box's text. It is remembered because the input method may
        // still commit it later, and IsReadingTakenOverAgain then keeps it from standing there
        // twice.
        if (QString kept = m_pEdit->KeepShownReading(); !kept.isEmpty()) {
            m_bReadingOnGrid = false;
            m_readingTakenOver = std::move(kept);
        }
        if (codepage::fromUnicode(m_pEdit->toPlainText()))
            EndCellEdit(true);
    }
    // Tab moves the current cell, as it does from an open box: the widget
    // would pass it on to the next window in the focus chain, and the next
    // typing would then replace the cell the user meant to leave.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return ui::View::event(event);
}

bool CDataView::eventFilter(QObject *watched, QEvent *event)
{
    // The box's own events from the input method; what the grid passes on
    // to the box comes here too, and has been looked at already.
    if (watched == m_pEdit && event->type() == QEvent::InputMethod &&
        IsReadingTakenOverAgain(static_cast<QInputMethodEvent *>(event))) {
        event->accept();
        return true;
    }
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers();
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With Ctrl held these keys are left to the box.
            if (!(mods & Qt::ControlModifier)) {
                OnKeyDown(key->key(), mods);
                // OnKeyDown has closed the box unless its text was refused, and the grid takes the
                // focus only in the first case. The key counts as handled either way, so no tab or
                // line break gets into a box that stays.
                if (!m_pEdit)
                    setFocus();
                return true;
            }
            break;
        case Qt::Key_Escape:
            EndCellEdit(false);
            setFocus();
            return true;
        default:
            break;
        }
    }
    return ui::View::eventFilter(watched, event);
}

// Stores what is being typed before a command runs and returns false when that text cannot be
// stored. An open card comes first, then the title dialog, then the cell's box.
bool CDataView::SettleEditing(unsigned command)
{
    // Lives until the method returns, so it covers each of the ways out below.
    const dataedit::SettlingForCommand settling;
    if (m_pCard)
        return m_pCard->SettleFields();
    // A title being typed in its dialog is stored as its OK would store it;
    // the dialog stays for the user to finish.
    if (m_pColumnTitle) {
        // No value means that the typed title cannot be used; nothing is stored then.
        const auto typed = m_pColumnTitle->TypedTitle();
        return typed && StoreColumnTitle(*typed);
    }
    switch (command) {
    // The box's own: Enter and Escape end it their way, the clipboard, undo
    // and delete act on its text, and data entry is what opened it.
    case ID_ENTER:
    case ID_CANCEL_EDIT:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_DELETE:
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_DATA_ENTRY:
        return true;
    default:
        return EndCellEdit(true);
    }
}

void CDataView::CommitReading()
{
    // Only a reading of the box's own: the input method commits into
    // whatever has the focus.
    const QObject *focus = QGuiApplication::focusObject();
    if (!m_pEdit || (focus != m_pEdit && focus != this))
        return;
    // Read before the commit, after which the box no longer shows it as a reading.
    QString reading = m_pEdit->ShownReading();
    // Tells inputMethodEvent, which the commit may reach through the grid, not to move the focus
    // into a box that is about to close.
    m_bCommittingReading = true;
    QGuiApplication::inputMethod()->commit();
    m_bCommittingReading = false;
    // Remembered so that a second commit of the same reading is dropped. An empty reading must not
    // overwrite what is remembered already.
    if (!reading.isEmpty())
        m_readingTakenOver = std::move(reading);
}

// Closes the box, storing its text or dropping it. It returns true when no box is open afterwards,
// also when there was none. On false the text was refused and the box is still open: the caller
// must not move the current cell, scroll or change the records under it.
bool CDataView::EndCellEdit(bool store)
{
    if (!m_pEdit)
        return true;
    // A reading still being composed is part of what was typed.
    if (store)
        CommitReading();
    // The commit runs event handlers, and one of them may have ended the edit already.
    if (!m_pEdit)
        return true;
    CVeskDoc *doc = GetDocument();
    std::optional<std::string> bytes;
    if (store && doc) {
        // The box's text is Unicode; what code page 932 cannot hold is
        // refused rather than mangled, and the box stays open with the text
        // as typed so that the user can mend the one character. The message
        // box takes the focus, which may ask for the edit to end again: it
        // is told once.
        const QString typed = m_pEdit->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes = codepage::fromUnicode(typed);
        if (!bytes) {
            if (!m_bRefusing) {
                m_bRefusing = true;
                messageBox(dataedit::UnencodableText(),
                           MB_OK | MB_ICONEXCLAMATION, this);
                m_bRefusing = false;
            }
            // The box may have gone while the message was up, so both the focus and the result go
            // by what is there now.
            if (m_pEdit)
                m_pEdit->setFocus();
            return !m_pEdit;
        }
    }
    CCellBox *box = m_pEdit;
    // Whether the box or the grid had the keys of their window (a dialog
    // the ending command opened may have the display's keys meanwhile).
    const QWidget *keys = window()->focusWidget();
    const bool keyed = keys == box || keys == this;
    // Cleared before the focus moves and the views are told: a call that comes back in here finds
    // no box and returns at once. What follows uses the local pointer.
    m_pEdit = nullptr;
    m_bReadingOnGrid = false;
    box->removeEventFilter(this);
    bool changed = false;
    if (store && doc) {
        // bytes has a value here, since a failed conversion has returned above.
        const std::string text = dataedit::CleanCellText(*bytes);
        const int row = m_sel.row, column = m_sel.column;
        if (row == -1) {
            // A title left as it was takes no undo step and does not mark the document modified.
            if (column >= 0 && size_t(column) < doc->ColumnTitles.size() &&
                doc->ColumnTitles[size_t(column)] != text) {
                PushUndo();
                doc->ColumnTitles[size_t(column)] = text;
                changed = true;
            }
        } else if (column >= 0 && column < merge::kColumns) {
            // The height the wrapped text needs, never less than a title
            // row; a row grows to it and never shrinks here.
            const Metrics m = ScreenMetrics();
            QFontMetrics fm(box->font());
            const int boxWidth = std::max(1, box->CellTextWidth() - 2);
            const QRect need = fm.boundingRect(QRect(0, 0, boxWidth, 100000), Qt::TextWordWrap, codepage::toUnicode(text));
            // The wrapped text is measured in pixels and the result stored in points like any row
            // height.
            const int needed = MulDiv(std::max(need.height() + 2, GetTitleRowHeight(m)), 72, m.dpiY);
            if (row < int(doc->Records.size())) {
                MERGERECORD &rec = *doc->Records[size_t(row)];
                if (rec.Cell(size_t(column)) != text) {
                    // The snapshot must come before SetCell, or undo would bring back the new
                    // text. The row height belongs to the record and so is undone along with it.
                    PushUndo();
                    rec.SetCell(size_t(column), text);
                    changed = true;
                    if (rec.rowHeight < needed)
                        rec.rowHeight = needed;
                }
            } else if (!text.empty() && doc->TableRecords().size() < size_t(merge::kMaxRecords)) {
                // Typing into the empty row makes a record, but only for a text that is not empty
                // and while the whole table, hidden records included, has room. The snapshot is
                // taken before the record joins the list, so undo removes it again.
                if (auto rec = doc->NewDataRecord(true)) {
                    PushUndo();
                    rec->SetCell(size_t(column), text);
                    rec->rowHeight = std::max(rec->rowHeight, needed);
                    doc->Records.push_back(rec);
                    // While extracting, the whole table is AllRecords and Records holds only the
                    // shown part. A record missing from the first would be absent from the
                    // snapshots.
                    if (doc->IsExtracting())
                        doc->AllRecords.push_back(rec);
                    changed = true;
                }
            }
        }
    }
    // The grid takes the keys back before the box goes: a hidden box hands
    // them on along the window's focus chain, away from the grid, and the
    // next key would open no cell.
    if (keyed)
        setFocus(Qt::OtherFocusReason);
    box->hide();
    // Not deleted at once, because the call may come from an event the box is still handling.
    box->deleteLater();
    if (changed)
        Changed(true);
    Repaint();
    return true;
}

// ---- Undo -------------------------------------------------------------------

void CDataView::PushUndo()
{
    // To be called just before a change, as it records the present state. After a failed
    // allocation the change goes on without an undo step of its own.
    const CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    try {
        m_undo.Push(*doc, m_columnIds, FramesNow());
    } catch (const std::bad_alloc &) {
        return; // the history stays as it was
    }
    // Drops the oldest first until the depth is kept. At depth 0 this empties the history, and the
    // position becomes -1.
    while (m_undo.Size() > size_t(m_nUndoDepth))
        m_undo.DropOldest();
    m_nUndoPos = m_undo.Empty() ? -1 : int(m_undo.Size()) - 1;
    m_bUndone = false;
}

void CDataView::ClearUndo()
{
    m_undo.Clear();
    m_nUndoPos = -1;
    m_bUndone = false;
}

size_t CDataView::UndoBytes() const
{
    return m_undo.Bytes();
}

bool CDataView::CanUndo() const
{
    if (m_pEdit)
        return m_pEdit->document()->isUndoAvailable();
    // Before the first undo one snapshot is enough, since OnEditUndo saves the present state
    // itself. After it there must be an earlier one to step back to.
    return m_nUndoPos >= 0 && (!m_bUndone || m_nUndoPos > 0);
}

bool CDataView::CanRedo() const { return !m_pEdit && m_nUndoPos >= 0 && m_nUndoPos + 1 < int(m_undo.Size()); }

void CDataView::Restore(size_t index)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || index >= m_undo.Size())
        return;
    m_sel.Clear();
    // Kept here because m_undo.Restore overwrites the extraction state that AfterRestore compares.
    const uint16_t before = doc->Extracting;
    const ColumnIds ids = m_undo.At(index).columnIds;
    // Columns were inserted or deleted since the snapshot. The frames are moved from the present
    // names to those of the snapshot, so this has to run before m_columnIds is replaced.
    if (ids != m_columnIds) {
        RebindFrames(m_columnIds, ids);
        m_columnIds = ids;
    }
    PutFramesBack(m_undo.At(index).frames);
    m_undo.Restore(index, *doc);
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
    doc->SetTitle(doc->GetTitle());
    AfterRestore(before);
}

void CDataView::AfterRestore(uint16_t stateBefore)
{
    // The document must exist; Restore has tested it. Switching between extraction and the whole
    // table resets the shown columns, while an undo within one state keeps them.
    CVeskDoc *doc = GetDocument();
    if (doc->Extracting != stateBefore)
        ResetShownColumns();
}

void CDataView::OnEditUndo()
{
    // While a box is open, undo concerns its text and leaves the table alone.
    if (m_pEdit) {
        m_pEdit->undo();
        return;
    }
    if (m_nUndoPos < 0)
        return;
    int target;
    if (!m_bUndone) {
        // The present state is kept for redo in one slot beyond the depth,
        // so the snapshot to go back to is never trimmed away; the next
        // change trims the history to its depth again.
        const int depth = m_nUndoDepth;
        m_nUndoDepth = depth + 1;
        PushUndo();
        m_nUndoDepth = depth;
        // The last entry is the present state just saved, so the one before it is the target. With
        // a depth of 4 and S1 to S4 held, the list becomes S1 to S4 and P, five entries, and index
        // 3 restores S4. The next undo goes to S3; redo goes to S4 and then to P.
        target = int(m_undo.Size()) - 2;
        if (target < 0)
            return;
        Restore(size_t(target));
    } else {
        // The present state was saved by the first undo, so further ones only step back.
        target = m_nUndoPos - 1;
        if (target < 0) {
            m_nUndoPos = 0;
            m_bUndone = true;
            return;
        }
        Restore(size_t(target));
    }
    // Both are set last because PushUndo has just given them the values for a fresh change.
    m_nUndoPos = std::max(target, 0);
    m_bUndone = true;
    ClampCurrentRow();
    ShowCurrentRecordLabel();
    Repaint();
}

void CDataView::OnEditRedo()
{
    if (m_pEdit || !CanRedo())
        return;
    // m_bUndone stays true after a redo, so the next undo steps back without saving the present
    // state again.
    ++m_nUndoPos;
    Restore(size_t(m_nUndoPos));
    ClampCurrentRow();
    ShowCurrentRecordLabel();
    Repaint();
}

// ---- Clipboard ----------------------------------------------------------------

void CDataView::OnEditCopy()
{
    if (m_pEdit) {
        m_pEdit->copy();
        return;
    }
    const CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    // An empty result leaves the clipboard's contents as they are.
    const std::string text = dataedit::CopyText(*doc, m_sel);
    if (!text.empty())
        QApplication::clipboard()->setText(codepage::toUnicode(text));
}

void CDataView::OnEditCut()
{
    if (m_pEdit) {
        m_pEdit->cut();
        return;
    }
    // The copy has to come first, as the deletion may clear the selection it reads.
    OnEditCopy();
    OnEditDelete();
}

bool CDataView::ClipboardHasText() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void CDataView::OnEditPaste()
{
    if (m_pEdit) {
        m_pEdit->paste();
        return;
    }
    if (m_sel.row < 0 && m_sel.column < 0) {
        QApplication::beep();
        return;
    }
    if (!ClipboardHasText())
        return;
    // One character that code page 932 lacks refuses the whole paste, so nothing is pasted in
    // part.
    const std::optional<std::string> text = codepage::fromUnicode(QApplication::clipboard()->text());
    if (!text) {
        messageBox(QStringLiteral("貼り付ける文字の中に使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    PasteText(*text);
}

void CDataView::PasteText(std::string_view text)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    // Paste gets PushUndo as a callback instead of a snapshot taken here, so that a paste which
    // finds nothing to do need not cost an undo step. The other views are told only when it
    // reports a change.
    if (dataedit::Paste(*doc, m_sel, m_nColumnsShown, text, [this] { PushUndo(); }))
        Changed(true);
}

void CDataView::OnEditDelete()
{
    if (m_pEdit) {
        // Without a selection the character after the caret is deleted, as the Delete key does in
        // a text field.
        QTextCursor cursor = m_pEdit->textCursor();
        if (!cursor.hasSelection())
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        return;
    }
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    // Records may be gone now, so the selection is cleared and the row clamped before the design
    // view is told which record is current.
    if (dataedit::DeleteSelection(*doc, m_sel, [this] { PushUndo(); })) {
        m_sel.Clear();
        ClampCurrentRow();
        ShowCurrentRecordLabel();
        Changed(true);
    }
}

// ---- Print checks and zoom ---------------------------------------------------------

bool CDataView::PrintCheckEnabled(unsigned id) const
{
    const CVeskDoc *doc = GetDocument();
    if (!doc)
        return false;
    bool anyChecked = false, anyUnchecked = false;
    auto look = [&](const MERGERECORD &r) {
        (r.check ? anyChecked : anyUnchecked) = true;
    };
    const bool selected = id == ID_CHECK_SELECTED || id == ID_UNCHECK_SELECTED || id == ID_INVERT_SELECTED;
    if (selected) {
        // The commands for the selection go by the row list, so with a single cell or only whole
        // columns selected they are disabled.
        if (m_sel.rows.empty())
            return false;
        for (int r : m_sel.rows)
            if (r >= 0 && size_t(r) < doc->Records.size())
                look(*doc->Records[size_t(r)]);
    } else {
        for (const auto &r : doc->Records)
            look(*r);
    }
    // A command that sets checks needs an unchecked record among those looked at; clearing and
    // inverting need a checked one. With no record checked, inverting is therefore disabled too.
    return (id == ID_CHECK_ALL || id == ID_CHECK_SELECTED) ? anyUnchecked : anyChecked;
}

void CDataView::OnPrintCheck(unsigned id)
{
    CVeskDoc *doc = GetDocument();
    // The same test as for the menu state, so that a call that did not come through an enabled
    // menu item changes nothing either.
    if (!doc || !PrintCheckEnabled(id))
        return;
    std::vector<MERGERECORD *> targets;
    if (id == ID_CHECK_ALL || id == ID_UNCHECK_ALL || id == ID_INVERT_ALL) {
        for (const auto &r : doc->Records)
            targets.push_back(r.get());
    } else {
        // The selected rows may include the empty row after the last record, which has no check.
        for (int r : m_sel.rows)
            if (r >= 0 && size_t(r) < doc->Records.size())
                targets.push_back(doc->Records[size_t(r)].get());
    }
    for (MERGERECORD *r : targets) {
        if (id == ID_CHECK_ALL || id == ID_CHECK_SELECTED)
            r->check = 1;
        else if (id == ID_UNCHECK_ALL || id == ID_UNCHECK_SELECTED)
            r->check = 0;
        else
            r->check = r->check ? 0 : 1;
    }
    doc->MergeRecordChoice = (id == ID_UNCHECK_ALL || id == ID_INVERT_ALL) ? 0 : 1;
    // The checks and the choice are saved with the document: the change must
    // not be lost on closing. They are not part of the data undo.
    Changed(true);
}

bool CDataView::SetZoom(double percent)
{
    // The box was placed for the present zoom and is not moved, so it is closed first. If its text
    // is refused, the zoom stays as it is.
    if (!EndCellEdit(true))
        return false;
    // The percentage and the factor are two forms of one value and have to change together; the
    // document keeps the factor.
    m_dZoomPercent = percent;
    m_dZoomFactor = percent / 100.0;
    if (CVeskDoc *doc = GetDocument())
        doc->DataWindowZoom = m_dZoomFactor;
    Repaint();
    ShowZoomText();
    return true;
}

// Returns false at the limit and also when SetZoom was refused, which ends the loop in wheelEvent.
bool CDataView::ZoomIn()
{
    if (m_dZoomPercent >= 400) {
        messageBox(QStringLiteral("これ以上の拡大表示はできません！"), MB_OK, this);
        return false;
    }
    // The present zoom need not be in the list, as a document can bring any value from 25 to 400
    // percent: from 60 this goes to 75.
    for (double z : kZooms)
        if (z > m_dZoomPercent)
            return SetZoom(z);
    return false;
}

bool CDataView::ZoomOut()
{
    if (m_dZoomPercent <= 25) {
        messageBox(QStringLiteral("これ以上の縮小表示はできません！"), MB_OK, this);
        return false;
    }
    // 7 is the last index of kZooms and has to follow when the list changes. From 60 percent this
    // goes to 50.
    for (int i = 7; i >= 0; --i)
        if (kZooms[i] < m_dZoomPercent)
            return SetZoom(kZooms[i]);
    return false;
}

// ---- Commands ------------------------------------------------------------------------

void CDataView::RegisterCommands()
{
    using ui::CmdUI;
    auto always = [](CmdUI &ui) { ui.Enable(true); };
    auto notEditing = [this](CmdUI &ui) { ui.Enable(!m_pEdit); };
    OnCommand(ID_SELECT_ALL, [this](unsigned) {
        const CVeskDoc *doc = GetDocument();
        m_sel.rows.clear();
        // Ends at the last record, whereas a click on the corner also takes the empty row. An
        // empty table gives no rows, and the size minus 1 is not used then.
        if (doc && !doc->Records.empty())
            m_sel.rows = Range(0, int(doc->Records.size()) - 1);
        m_sel.columns.clear();
        m_sel.unionFlag = false;
        m_sel.kind = 1;
        Repaint();
    });
    OnCommand(ID_SELECT_ROW, [this](unsigned) {
        m_sel.Clear();
        // Clear empties the lists but keeps the current cell, whose row is read here.
        m_sel.rows = {m_sel.row};
        m_sel.kind = 1;
        Repaint();
    });
    OnCommand(ID_SELECT_COLUMN, [this](unsigned) {
        m_sel.Clear();
        m_sel.columns = {m_sel.column};
        m_sel.kind = 2;
        Repaint();
    });
    OnCommand(ID_SELECT_NONE, [this](unsigned) {
        m_sel.Clear();
        Repaint();
    });
    // The class name is needed: CDataView's own OnUpdate, which takes a view and a hint, hides the
    // one that registers a state handler.
    for (unsigned id : {ID_SELECT_ALL, ID_SELECT_ROW, ID_SELECT_COLUMN, ID_SELECT_NONE})
        CmdTarget::OnUpdate(id, always);
    OnCommand(ID_DATA_ENTRY, [this](unsigned) { OnDataEntry(); });
    CmdTarget::OnUpdate(ID_DATA_ENTRY, [this](CmdUI &ui) {
        const CVeskDoc *doc = GetDocument();
        ui.Enable(doc && !m_pEdit && m_sel.column < m_nColumnsShown && m_sel.row >= 0 &&
                  m_sel.row <= int(doc->Records.size()));
    });
    for (unsigned id : {ID_CHECK_ALL, ID_UNCHECK_ALL, ID_INVERT_ALL, ID_CHECK_SELECTED, ID_UNCHECK_SELECTED,
                        ID_INVERT_SELECTED}) {
        OnCommand(id, [this](unsigned cmd) { OnPrintCheck(cmd); });
        CmdTarget::OnUpdate(id, [this](CmdUI &ui) { ui.Enable(PrintCheckEnabled(ui.m_nID)); });
    }
    OnCommand(ID_ZOOM_IN, [this](unsigned) { ZoomIn(); });
    OnCommand(ID_ZOOM_OUT, [this](unsigned) { ZoomOut(); });
    CmdTarget::OnUpdate(ID_ZOOM_IN, always);
    CmdTarget::OnUpdate(ID_ZOOM_OUT, always);
    OnCommand(ID_ZOOM_POPUP, [this](unsigned) { OnZoomRatioPopup(); });
    CmdTarget::OnUpdate(ID_ZOOM_POPUP, always);
    // The index has no check of its own: the range of ids must be as long as kZooms.
    OnCommandRange(ID_ZOOM_FIRST, ID_ZOOM_LAST, [this](unsigned id) { SetZoom(kZooms[id - ID_ZOOM_FIRST]); });
    OnUpdateRange(ID_ZOOM_FIRST, ID_ZOOM_LAST, [this](CmdUI &ui) {
        ui.Enable(true);
        // Comparing doubles exactly works here: SetZoom stores the list's own value, and a factor
        // read from a document, such as 0.75 times 100, is exact as well, since the factors of all
        // eight steps are binary fractions.
        ui.SetCheck(kZooms[ui.m_nID - ID_ZOOM_FIRST] == m_dZoomPercent ? 1 : 0);
    });
    OnCommand(ID_EDIT_COPY, [this](unsigned) { OnEditCopy(); });
    OnCommand(ID_EDIT_CUT, [this](unsigned) { OnEditCut(); });
    // Disabled only while a box without a selection is open; on the grid the two stay enabled.
    auto clipState = [this](CmdUI &ui) { ui.Enable(!m_pEdit || m_pEdit->textCursor().hasSelection()); };
    CmdTarget::OnUpdate(ID_EDIT_COPY, clipState);
    CmdTarget::OnUpdate(ID_EDIT_CUT, clipState);
    OnCommand(ID_EDIT_PASTE, [this](unsigned) { OnEditPaste(); });
    CmdTarget::OnUpdate(ID_EDIT_PASTE, [this](CmdUI &ui) { ui.Enable(ClipboardHasText()); });
    OnCommand(ID_EDIT_DELETE, [this](unsigned) { OnEditDelete(); });
    CmdTarget::OnUpdate(ID_EDIT_DELETE, always);
    OnCommand(ID_EDIT_UNDO, [this](unsigned) { OnEditUndo(); });
    CmdTarget::OnUpdate(ID_EDIT_UNDO, [this](CmdUI &ui) { ui.Enable(CanUndo()); });
    OnCommand(ID_EDIT_REDO, [this](unsigned) { OnEditRedo(); });
    CmdTarget::OnUpdate(ID_EDIT_REDO, [this](CmdUI &ui) { ui.Enable(CanRedo()); });
    OnCommand(ID_ENTER, [this](unsigned) {
        // The move is made only once the text is stored. It goes through OnKeyDown as the Return
        // key, so the setting for the direction applies to the command too.
        if (EndCellEdit(true))
            OnKeyDown(Qt::Key_Return, {});
    });
    OnCommand(ID_CANCEL_EDIT, [this](unsigned) { EndCellEdit(false); });
    (void)notEditing;
    RegisterTableCommands();
    RegisterCardCommands();
}
