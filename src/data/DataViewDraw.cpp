// Drawing of the data window: the screen paint and the pagination behind its
// page-break lines.

#include "data/DataView.h"

#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/MulDiv.h"
#include "platform/print/Printers.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Paints the data window's grid and works out the page ranges behind its page-break lines. OnDraw
// clears the area, sets the zoomed font, asks HitTest for the last visible cell, then draws the
// title row, the record rows, the new-record row, the frame of the current cell and last the
// selection tint. The row methods share an origin that they move down as they go. Page lines are
// read from m_pageColumns and m_pageRows, which Paginate must have filled first. Cell texts and
// icons are kept as ready-made images, so a scroll step mostly copies pictures.
constexpr uint32_t kHeaderFaces[5] = {0xCBC0FF, 0xFFFF00, 0x00FFFF, 0xD9FFAB, 0xE084D5};
constexpr uint32_t kPatAnd = 0x00A000C9; // P & D: the tint keeps what is under it
constexpr unsigned kCentre = 1, kRight = 2;

// There is no zero digit in this numbering, so n is lowered before each division. 28 becomes 27,
// giving B (27 % 26 = 1) and leaving 1; that becomes 0, giving A in front: AB. Zero or less gives
// an empty string.
std::string ColumnName(int n) // 1-based: A .. Z, AA, AB, ...
{
    std::string s;
    while (n > 0) {
        --n;
        s.insert(s.begin(), char('A' + n % 26));
        n /= 26;
    }
    return s;
}

// The three-dimensional edges of a header cell inside r.
void Edges(Dc &dc, const IntRect &r, uint32_t light, uint32_t shadow)
{
    dc.SelectPen(Pen::Create(PS_SOLID, 1, light));
    dc.MoveTo(r.left + 1, r.bottom - 1);
    dc.LineTo(r.left + 1, r.top + 1);
    dc.LineTo(r.right - 1, r.top + 1);
    dc.SelectPen(Pen::Create(PS_SOLID, 1, shadow));
    dc.MoveTo(r.right - 1, r.top + 1);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
}

// The mark of a column type: a text, a picture, a customer barcode or one of
// the other barcodes; and the print check of a record.
int TypeIcon(uint32_t type)
{
    return type == 0 ? 340 : type == 1 ? 339 : type == 10 ? 337 : 336;
}
constexpr int kCheckIcon = 846;

// The outline runs through r.right and r.bottom themselves, which are the left and top of the next
// header cell, so neighbours share one line. Edges works one unit inside that outline and has to
// be called after Face, whose fill would cover it.
void Face(Dc &dc, const IntRect &r, uint32_t face)
{
    dc.SelectPen(Pen::BlackCosmetic());
    dc.SelectBrush(Brush::Solid(face));
    const IntPoint pts[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    dc.Polygon(pts, 4);
}
} // namespace

uint64_t CDataView::LayoutKey() const
{
    // What the pagination depends on: the records' count and heights, the
    // column widths and the columns shown.
    uint64_t h = 1469598103934665603ull;
    // The running value is multiplied after each xor, so the order of the heights and widths
    // counts as well as their values.
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    const CVeskDoc *doc = GetDocument();
    mix(doc ? doc->Records.size() : 0);
    if (doc)
        for (const auto &r : doc->Records)
            mix(uint64_t(uint32_t(r->rowHeight)));
    for (unsigned w : m_widths)
        mix(w);
    mix(uint64_t(m_nColumnsShown));
    return h;
}

// Two greedy passes, one over the columns and one over the records: items are added until the next
// would overrun the page, then the range is closed. Ranges are zero-based with an exclusive end,
// and the next one starts where the last ended.
void CDataView::Paginate()
{
    const uint64_t key = LayoutKey();
    // The counter lets the first call through whatever m_paginatedFor starts as.
    if (key == m_paginatedFor && m_nPaginations > 0)
        return;
    int pageW = 0, pageH = 0;
    bool havePage = false;
    if (s_printerPage) {
        havePage = s_printerPage(pageW, pageH);
    } else {
        static int s_w = -1, s_h = -1;
        // -1 means not asked yet. Both are set to 0 before the query, so a missing printer or a
        // failed query is remembered as no page and the printer is not asked again at each paint.
        if (s_w < 0) {
            // The default printer's printable page in points, asked once.
            s_w = s_h = 0;
            const QString name = printing::DefaultPrinter();
            printing::PrinterCaps caps;
            if (!name.isEmpty() && printing::GetCapabilities(name, caps))
                for (const auto &paper : caps.papers)
                    if (paper.name == caps.defaultPaper || caps.defaultPaper.isEmpty()) {
                        // Paper sizes are in tenths of a millimetre, 254 to the inch, and become
                        // points, 72 to the inch: a printable width of 2100 gives 595.
                        s_w = MulDiv(paper.width - paper.left - paper.right, 72, 254);
                        s_h = MulDiv(paper.length - paper.top - paper.bottom, 72, 254);
                        break;
                    }
        }
        pageW = s_w;
        pageH = s_h;
        havePage = pageW > 0 && pageH > 0;
    }
    // The key is stored before the page is checked. Without a page both lists stay empty, no page
    // lines appear, and the next call with the same layout returns at once.
    m_paginatedFor = key;
    ++m_nPaginations;
    m_pageColumns.clear();
    m_pageRows.clear();
    if (!havePage)
        return;
    // 72 units to the inch makes the widths and heights below come out in points, the unit of
    // pageW and pageH.
    const Metrics m{true, 72, 72};
    // The title height is worked out at the screen font size and scaled to the 10-point print
    // font. For size 10: 120 % is 12, plus 1 is 13, and the scaling by 10/10 leaves 13.
    const int title = MulDiv(MulDiv(m_nScreenFontSize, 120, 100) + 1, 10, m_nScreenFontSize);
    const int header = 6 * 5; // six average characters of the 10-point print font
    int first = 0, used = header;
    for (int c = 0; c < m_nColumnsShown; ++c) {
        const int w = GetColumnWidth(c, m);
        // With a page of 500 and three columns of 200, 30 + 200 + 200 = 430 fits and a third
        // column would make 630, so {0, 2} is closed and {2, 3} follows. The test c > first gives
        // a column wider than the page a range of its own instead of closing an empty one.
        if (c > first && used + w > pageW) {
            m_pageColumns.push_back({first, c});
            first = c;
            used = header;
        }
        used += w;
    }
    if (m_nColumnsShown > first)
        m_pageColumns.push_back({first, m_nColumnsShown});
    const CVeskDoc *doc = GetDocument();
    const int count = doc ? int(doc->Records.size()) : 0;
    // Two title heights are taken off the page beforehand, which is why used starts at 0 for the
    // rows while the columns start with the header's width.
    const int room = pageH - 2 * title;
    first = 0;
    used = 0;
    for (int r = 0; r < count; ++r) {
        const int h = GetRowHeight(r, m);
        if (r > first && used + h > room) {
            m_pageRows.push_back({first, r});
            first = r;
            used = 0;
        }
        used += h;
    }
    if (count > first)
        m_pageRows.push_back({first, count});
}

const std::vector<tagPAGEINFO> &CDataView::PageColumns()
{
    Paginate();
    return m_pageColumns;
}

const std::vector<tagPAGEINFO> &CDataView::PageRows()
{
    Paginate();
    return m_pageRows;
}

// Keeps the extent and the outline picture of each text for one font at a time; another height or
// face, or more than 20000 entries, empties the map. The returned reference points into the map,
// so use it before asking for another text, which may clear it.
const CDataView::TextShape &CDataView::ShapeOf(const Font &font, std::string_view text)
{
    const LOGFONT &lf = font.logFont();
    if (lf.lfHeight != m_shapesFont.lfHeight || lf.faceName() != m_shapesFont.faceName() ||
        m_shapes.size() > 20000) {
        m_shapes.clear();
        m_shapesFont = lf;
    }
    auto it = m_shapes.find(std::string(text));
    if (it == m_shapes.end()) {
        TextShape shape;
        shape.extent = font.GetTextExtent(text);
        // The outline drawn once into a picture of its own, aliased as the
        // rest of the grid, and laid onto the grid at every paint.
        QPainterPath path = font.textPath(codepage::toUnicode(text), 0, font.GetTextMetrics().tmAscent);
        // With the winding rule, strokes that overlap within a glyph stay filled; the default
        // odd-even rule would leave holes where they cross.
        path.setFillRule(Qt::WindingFill);
        const QRectF box = path.boundingRect();
        // A glyph can reach beyond its advance width or the line height, so the picture takes the
        // larger of the measured extent and the outline's box, with one pixel for the rounded
        // edge.
        const int w = std::max(shape.extent.cx, int(std::ceil(box.right())) + 1);
        const int h = std::max(shape.extent.cy, int(std::ceil(box.bottom())) + 1);
        // Outside these limits the image stays null while the extent is still kept, and DrawLine
        // then falls back to TextOut.
        if (w > 0 && h > 0 && w < 8192) {
            shape.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            shape.image.fill(Qt::transparent);
            QPainter p(&shape.image);
            p.fillPath(path, Qt::black);
        }
        it = m_shapes.emplace(std::string(text), std::move(shape)).first;
    }
    return it->second;
}

// The kept pictures are filled in black, so they can stand in for text of colour 0 and no other.
void CDataView::DrawLine(Dc &dc, int x, int y, std::string_view text, const TextShape *shape)
{
    // Coloured texts (the type marks) and texts too wide for a picture are
    // drawn as text.
    if (!shape || shape->image.isNull() || dc.GetTextColor() != 0) {
        dc.TextOut(x, y, text);
        return;
    }
    const int w = shape->image.width(), h = shape->image.height();
    dc.AlphaBlend(x, y, w, h, 0, 0, w, h, shape->image);
}

// Format 0 sets the text from the top left and wraps it; any other value gives one line at the
// bottom edge, centred for kCentre and right-aligned otherwise. The font must already be selected
// in dc, since measuring and drawing both go by it.
void CDataView::DrawCellText(Dc &dc, const IntRect &r, std::string_view text, unsigned format)
{
    if (text.empty() || r.IsRectEmpty())
        return;
    const Font font = dc.GetFont();
    const int width = r.Width();
    // The screen draws the same few hundred texts at every scroll step: their
    // outlines are kept. Paper draws each text once.
    const TextShape *shape = dc.IsPrinting() ? nullptr : &ShapeOf(font, text);
    const IntSize whole = shape ? shape->extent : font.GetTextExtent(text);
    if (format != 0) { // single line, bottom-aligned, centred or right-aligned
        int x = r.left;
        if (format == kCentre)
            x += (width - whole.cx) / 2;
        else
            x = r.right - whole.cx;
        // A text wider than the cell starts left of it. Centred, 80 in a cell of 50 starts 15 to
        // the left and loses both ends; right-aligned it loses its beginning. The clip keeps the
        // overhang out of the neighbouring cells.
        const bool clip = whole.cx > width;
        if (clip) {
            dc.SaveDC();
            dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
        }
        DrawLine(dc, x, r.bottom - whole.cy, text, shape);
        if (clip)
            dc.RestoreDC(-1);
        return;
    }
    if (whole.cx <= width && whole.cy <= r.Height()) {
        DrawLine(dc, r.left, r.top, text, shape);
        return;
    }
    // Wrapped at the cell's width (after a blank where there is one). A line
    // that does not fit in the cell's height is left out whole, not cut in
    // half at the lower edge; only a cell lower than one line shows part of
    // its first.
    dc.SaveDC();
    dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
    int y = r.top;
    size_t start = 0;
    const int lineHeight = std::max(1, whole.cy);
    // In a cell 30 high with lines of 14, lines start at 0 and 14, and one at 28 would end at 42,
    // so it is left out. The test y == r.top lets the first line through whatever the height.
    while (start < text.size() && (y == r.top || y + lineHeight <= r.bottom)) {
        size_t end = start, lastBlank = std::string_view::npos;
        while (end < text.size()) {
            // Stepping by whole characters keeps a double-byte character from being split. The
            // width is tested only once the line holds a character, so a cell narrower than one
            // character still takes one per line and the outer loop moves on.
            const size_t n = codepage::charLength(text, end);
            if (end > start && font.GetTextExtent(text.substr(start, end + n - start)).cx > width)
                break;
            if (n == 1 && text[end] == ' ')
                lastBlank = end + 1;
            end += n;
        }
        // Goes back to just after the last blank, unless the rest of the text fitted. If "AB CD"
        // becomes too wide at D, end is 4 and lastBlank 3: the line is "AB " and the next starts
        // at C.
        if (end < text.size() && lastBlank != std::string_view::npos && lastBlank > start)
            end = lastBlank;
        dc.TextOut(r.left, y, text.substr(start, end - start));
        y += lineHeight;
        start = end;
    }
    dc.RestoreDC(-1);
}

// Returns the header's width, which the callers add to o.x to find the first cell. The origin is
// passed by value, so moving down is left to the caller.
int CDataView::DrawRowHeader(Dc &dc, IntPoint o, int height, int number, bool current, int check, const Metrics &m)
{
    const bool screen = !m.print;
    const int w = screen ? Zoomed(GetRowHeaderWidth(m)) : GetRowHeaderWidth(m, &dc);
    const uint32_t light = m_colours[current ? kSelectLight : kTitleLight];
    const uint32_t face = m_colours[current ? kSelectBack : kTitleBack];
    const uint32_t shadow = m_colours[current ? kSelectShadow : kTitleShadow];
    const IntRect r{o.x, o.y, o.x + w, o.y + height};
    Face(dc, r, face);
    Edges(dc, r, light, shadow);
    char text[16];
    std::snprintf(text, sizeof text, current ? "%d*" : "%d", number);
    IntRect tr = r;
    if (screen)
        tr.right -= Zoomed(22);
    // Room for the star is left on the rows without one, so that 7 and 7* have their digits at the
    // same place.
    if (!current)
        tr.right -= dc.GetFont().GetTextExtent("*").cx;
    DrawCellText(dc, tr, text, kRight);
    if (screen) {
        const int side = Zoomed(20), inset = Zoomed(2);
        IntRect box{r.right - side + inset, r.bottom - side + inset + 1, r.right - inset, r.bottom - inset + 1};
        // Shadow and light are swapped against the header's own edges, which makes the check box
        // look sunken.
        Edges(dc, IntRect{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}, shadow, light);
        if (check)
            DrawIcon(dc, box, kCheckIcon);
    }
    return w;
}

// Draws columns first to last, both inclusive, and moves o.y below the title row while o.x stays,
// ready for the first record row.
void CDataView::DrawTitleRow(Dc &dc, IntPoint &o, int height, int first, int last, const Metrics &m)
{
    const CVeskDoc *doc = GetDocument();
    const bool screen = !m.print;
    const int w = screen ? Zoomed(GetRowHeaderWidth(m)) : GetRowHeaderWidth(m, &dc);
    IntRect corner{o.x, o.y, o.x + w, o.y + height};
    Face(dc, corner, m_colours[kTitleBack]);
    Edges(dc, corner, m_colours[kTitleLight], m_colours[kTitleShadow]);
    int x = o.x + w;
    for (int k = first; k <= last && k < m_nColumnsShown; ++k) {
        const int cw = screen ? Zoomed(GetColumnWidth(k, m)) : GetColumnWidth(k, m);
        const IntRect r{x, o.y, x + cw, o.y + height};
        // The colour goes by the column's index, not its place on the screen, so it stays with the
        // column while scrolling; F has the colour of A again.
        Face(dc, r, kHeaderFaces[k % 5]);
        const bool current = screen && k == m_sel.column;
        Edges(dc, r, current ? 0 : m_colours[kTitleLight], current ? 0 : m_colours[kTitleShadow]);
        std::string text = ColumnName(k + 1) + ":";
        if (doc && size_t(k) < doc->ColumnTitles.size())
            text += doc->ColumnTitles[size_t(k)];
        IntRect tr = r;
        if (screen) {
            tr.right -= Zoomed(20) + 1;
            const int side = Zoomed(20), inset = Zoomed(2);
            IntRect box{r.right - side + inset, r.bottom - side + inset + 1, r.right - inset, r.bottom - inset + 1};
            Edges(dc, box, m_colours[kTitleShadow], m_colours[kTitleLight]);
            DrawIcon(dc, box, TypeIcon(doc ? doc->ColumnTypes[size_t(k)] : 0));
        }
        DrawCellText(dc, tr, text, kCentre);
        x += cw;
    }
    o.y += height;
}

// number is one-based and also gives the row whose height is used. Cells draw just their right and
// bottom lines; the left and top ones come from the neighbouring cell or the headers.
void CDataView::DrawRecordRow(Dc &dc, const MERGERECORD &rec, IntPoint &o, int first, int number, bool current,
                              int last, const Metrics &m)
{
    const bool screen = !m.print;
    const int row = number - 1;
    const int h = screen ? Zoomed(GetRowHeight(row, m)) : GetRowHeight(row, m);
    const int w = DrawRowHeader(dc, o, h, number, current, rec.check, m);
    const Pen line = screen ? Pen::Create(PS_SOLID, 1, m_colours[kCellLine]) : Pen::BlackCosmetic();
    const Pen page = Pen::Create(PS_SOLID, 2, m_colours[kCellLinePage]);
    // A range's exclusive zero-based end equals the one-based number of its last row, so {0, 40}
    // puts the page line under record 40. The columns below are compared with k + 1 for the same
    // reason.
    bool rowEnds = false;
    if (screen && m_bPageLines)
        for (const auto &range : m_pageRows)
            rowEnds |= range.end == number;
    int x = o.x + w;
    for (int k = first; k <= last && k < m_nColumnsShown; ++k) {
        const int cw = screen ? Zoomed(GetColumnWidth(k, m)) : GetColumnWidth(k, m);
        const IntRect r{x, o.y, x + cw, o.y + h};
        bool colEnds = false;
        if (screen && m_bPageLines)
            for (const auto &range : m_pageColumns)
                colEnds |= range.end == k + 1;
        IntRect tr = r;
        if (screen) {
            tr.left += 2;
            tr.top += 2;
        }
        DrawCellText(dc, tr, rec.Cell(size_t(k)), 0);
        dc.SelectPen(colEnds ? page : line);
        dc.MoveTo(r.right, r.bottom);
        dc.LineTo(r.right, r.top);
        dc.SelectPen(rowEnds ? page : line);
        dc.MoveTo(r.left, r.bottom);
        dc.LineTo(r.right, r.bottom);
        x += cw;
    }
    o.y += h;
}

// For the screen alone, as the widths are zoomed without a test. It stops at the clip's right edge
// instead of taking a last column, and its bottom line is never a page line, because no record is
// there yet.
void CDataView::DrawNewRow(Dc &dc, int number, IntPoint &o, int height, int first, bool current, const Metrics &m)
{
    const int w = DrawRowHeader(dc, o, height, number, current, 0, m);
    const Pen line = Pen::Create(PS_SOLID, 1, m_colours[kCellLine]);
    const Pen page = Pen::Create(PS_SOLID, 2, m_colours[kCellLinePage]);
    IntRect clip;
    dc.GetClipBox(clip);
    int x = o.x + w;
    for (int k = first; k < m_nColumnsShown && x <= clip.right; ++k) {
        const int cw = Zoomed(GetColumnWidth(k, m));
        bool colEnds = false;
        if (m_bPageLines)
            for (const auto &range : m_pageColumns)
                colEnds |= range.end == k + 1;
        dc.SelectPen(colEnds ? page : line);
        dc.MoveTo(x + cw, o.y + height);
        dc.LineTo(x + cw, o.y);
        dc.SelectPen(line);
        dc.MoveTo(x, o.y + height);
        dc.LineTo(x + cw, o.y + height);
        x += cw;
    }
    o.y += height;
}

// r0 to r1 and c0 to c1 are the visible cells, ends included. The document must exist, which
// OnDraw has checked.
void CDataView::DrawSelection(Dc &dc, int r0, int r1, int c0, int c1)
{
    const CVeskDoc *doc = GetDocument();
    const int count = int(doc->Records.size());
    // While there is room for another record the new-record row counts too: with 5 records lastRow
    // is 5, that row's index.
    const int lastRow = count >= merge::kMaxRecords ? merge::kMaxRecords - 1 : count;
    dc.SelectBrush(Brush::Solid(m_colours[kSelectCells]));
    // Takes two opposite corner cells and tints the rectangle around both in one step. And-ing the
    // same colour twice changes nothing more, so a cell reached through its row and its column is
    // no darker than the rest.
    auto tint = [&](int ra, int ca, int rb, int cb) {
        IntRect a = GetCellRect(ra, ca), b = GetCellRect(rb, cb);
        const IntRect u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
        if (!u.IsRectEmpty())
            dc.PatBlt(u.left, u.top, u.Width(), u.Height(), kPatAnd);
    };
    const int cEnd = std::min(c1, m_nColumnsShown - 1);
    auto rows = [&] {
        for (int r : m_sel.rows)
            if (r >= r0 && r <= r1)
                tint(r, c0, r, cEnd);
    };
    auto columns = [&] {
        for (int c : m_sel.columns)
            if (c >= c0 && c <= c1)
                tint(std::min(r0, lastRow), c, std::min(r1, lastRow), c);
    };
    // With the flag set, whole rows and whole columns are tinted together. Without it, rows and
    // columns chosen together mean their crossings: row 2 with columns 1 and 3 tints two cells.
    if (m_sel.unionFlag) {
        rows();
        columns();
    } else if (m_sel.columns.empty()) {
        rows();
    } else if (m_sel.rows.empty()) {
        columns();
    } else {
        for (int r : m_sel.rows)
            if (r >= r0 && r <= r1)
                for (int c : m_sel.columns)
                    if (c >= c0 && c <= c1)
                        tint(r, c, r, c);
    }
}

void CDataView::OnDraw(Dc &dc)
{
    CVeskDoc *doc = GetDocument();
    IntRect clip;
    dc.GetClipBox(clip);
    dc.FillRect(clip, Brush::Solid(0xFFFFFF));
    if (!doc)
        return;
    dc.SetBkMode(TRANSPARENT);
    const Metrics m = ScreenMetrics();
    // Has to come before any row is drawn, since the row methods read the page lists directly.
    // With an unchanged layout it costs just the key.
    if (m_bPageLines)
        Paginate();
    LOGFONT lf = m_screenFont;
    // 12 points at 96 dots to the inch are 16 pixels; a zoom factor of 1.5 makes that 24.
    lf.lfHeight = MulDiv(12, m.dpiY, 72);
    if (m_dZoomFactor != 1.0)
        lf.lfHeight = int(lf.lfHeight * m_dZoomFactor);
    const Font oldFont = dc.SelectFont(Font::create(lf));
    const int count = int(doc->Records.size());
    const int t = Zoomed(GetTitleRowHeight(m));
    const int r0 = m_nTopRow, c0 = m_nLeftColumn;
    int r1 = 0, c1 = 0;
    HitTest({width() - 1, height() - 1}, r1, c1);
    // The largest row number in sight, counting the new-record row while one may be added. Its
    // digits plus 2 go into m_nRowDigits: 120 gives 5. After a change the last visible cell is
    // asked for again, so the drawing uses an answer made with the new value.
    const int largest = r1 < count ? r1 + 1 : count < merge::kMaxRecords ? count + 1 : count;
    const int digits = int(std::to_string(std::max(1, largest)).size()) + 2;
    if (digits != m_nRowDigits) {
        m_nRowDigits = digits;
        HitTest({width() - 1, height() - 1}, r1, c1);
    }
    IntPoint o{0, 0};
    DrawTitleRow(dc, o, t, c0, c1, m);
    if (r1 >= 0 && c1 >= 0) {
        int r = r0;
        for (; r < count && r <= r1; ++r) {
            // Leaving here keeps r below count, so the new-record row further down is skipped as
            // well.
            if (o.y > clip.bottom)
                break;
            IntPoint next = o;
            const int h = Zoomed(GetRowHeight(r, m));
            if (o.y + h < clip.top) { // above the area being drawn
                o.y += h;
                continue;
            }
            DrawRecordRow(dc, *doc->Records[size_t(r)], next, c0, r + 1, r == m_sel.row, c1, m);
            o = next;
        }
        if (r >= count && r <= r1 && count < merge::kMaxRecords)
            DrawNewRow(dc, count + 1, o, t, c0, m_sel.row == count, m);
        if (m_sel.column >= c0 && m_sel.row >= r0) {
            const IntRect cell = GetCellRect(m_sel.row, m_sel.column);
            dc.SelectPen(Pen::Create(PS_INSIDEFRAME, 3, 0));
            dc.SelectBrush(Brush::Null());
            dc.Rectangle(cell.left, cell.top, cell.right, cell.bottom);
        }
        // Comes last because it works on the finished pixels: white takes the tint and black text
        // stays black.
        DrawSelection(dc, r0, r1, c0, c1);
    }
    dc.SelectFont(oldFont);
    // The widths and the title row's height go back into the document,
    // which saves them.
    doc->DataWindowLayout = m_nTitleRowHeight;
    // Copies the whole of m_widths, so ColumnWidths must be at least as long.
    std::copy(m_widths.begin(), m_widths.end(), doc->ColumnWidths.begin());
}

// The id fills the upper half of the key and the size the lower, so each zoom size has its own
// entry. A picture that cannot be loaded is kept as an empty image and not looked for again.
const QImage &CDataView::IconImage(int id, int size)
{
    const uint64_t key = (uint64_t(uint32_t(id)) << 32) | uint32_t(size);
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        // Drawn once per zoom from the program's own pictures; a missing
        // picture leaves the box empty.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer svg(QStringLiteral(":/icons/icon%1.svg").arg(id));
        if (svg.isValid()) {
            QPainter p(&image);
            svg.render(&p, QRectF(0, 0, size, size));
        }
        it = m_icons.emplace(key, std::move(image)).first;
    }
    return it->second;
}

// At zoom 1 the box is 20 - 2 * 2 = 16 wide and the icon fills it; rounding at other zooms is
// shared out by the centring.
void CDataView::DrawIcon(Dc &dc, const IntRect &box, int id)
{
    const int size = Zoomed(16);
    if (size <= 0)
        return;
    const QImage &image = IconImage(id, size);
    const int x = box.left + (box.Width() - size) / 2, y = box.top + (box.Height() - size) / 2;
    dc.AlphaBlend(x, y, size, size, 0, 0, size, size, image);
}

// Drawing the same line a second time restores the pixels, so a caller removes it by repeating the
// call with the same arguments. Horizontal uses y alone, vertical x alone.
void CDataView::DrawTrackLine(bool horizontal, int x, int y)
{
    auto dc = GetClientDC();
    dc->SelectPen(Pen::Create(PS_DOT, 1, 0xFFFFFF)); // inverts what it crosses
    dc->SetROP2(R2_XORPEN);
    dc->SelectBrush(Brush::Null());
    if (horizontal) {
        dc->MoveTo(0, y);
        dc->LineTo(width(), y);
    } else {
        dc->MoveTo(x, 0);
        dc->LineTo(x, height());
    }
}
