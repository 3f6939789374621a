/*
 * Reads and writes the shape library, draws its previews and lets the user pick one from a
 * scrolling grid. The library must be loaded before the dialog opens, because OnInitDialog works
 * out the scroll range from the number of entries. Mouse and scroll bar events end in ClickAt,
 * DoubleClickAt and OnVScroll, which change the selected index and the top row. Painting, hit
 * testing and cell rectangles all start from that top row, so they agree on which entry is where.
 */
#include "parts/SelectPartsDialog.h"

#include "platform/Archive.h"
#include "platform/Dc.h"
#include "platform/DcDevice.h"
#include "platform/File.h"
#include "platform/Messages.h"

#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

// --- the library file ---

void ShapeLibraryEntry::Serialize(Archive &ar)
{
    // Both branches must keep the same order: name, curve flag, closed flag, count, then x and y
    // of each point.
    if (ar.IsStoring()) {
        ar << name << bezier << closed << int32_t(points.size());
        for (const IntPoint &p : points)
            ar << int32_t(p.x) << int32_t(p.y);
        return;
    }
    // Each point takes 8 bytes, so a count of 100 needs 800 more in the archive. The product is
    // formed in 64 bits because a damaged count could overflow 32.
    int32_t count = 0;
    ar >> name >> bezier >> closed >> count;
    // A count beyond what remains is a damaged file, not a request for
    // memory.
    if (count < 0 || int64_t(count) * 8 > ar.remaining())
        throw ArchiveException(ArchiveException::EndOfFile, "shape points past the end");
    points.resize(size_t(count));
    for (IntPoint &p : points) {
        int32_t x, y;
        ar >> x >> y;
        p = {x, y};
    }
}

bool ReadShapeLibrary(QIODevice &in, std::vector<ShapeLibraryEntry> &out)
{
    out.clear();
    try {
        Archive ar(&in, Archive::Load);
        std::string signature;
        int32_t version = 0;
        ar.ReadString(signature, 64);
        ar >> version;
        if (signature != kShapeLibrarySignature || version != 1)
            return false;
        int32_t count = 0;
        ar >> count;
        // An empty library is refused as well. The upper limit also keeps the reserve below small.
        if (count < 1 || count > kShapeLibraryMaxEntries)
            return false;
        out.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            // Filled completely before it joins the list, so an entry that breaks off halfway
            // never reaches out.
            ShapeLibraryEntry e;
            e.Serialize(ar);
            out.push_back(std::move(e));
        }
        return true;
    } catch (const ArchiveException &) {
        return false;
    }
}

// The caller must pass 1 to 255 entries, the range that ReadShapeLibrary accepts.
void WriteShapeLibrary(QIODevice &out, const std::vector<ShapeLibraryEntry> &entries)
{
    Archive ar(&out, Archive::Store);
    ar << std::string(kShapeLibrarySignature) << int32_t(1) << int32_t(entries.size());
    // Serialize serves both directions and so is not const; when storing it only reads the entry.
    for (const ShapeLibraryEntry &e : entries)
        const_cast<ShapeLibraryEntry &>(e).Serialize(ar);
    ar.Flush();
}

void DrawShapePreview(const ShapeLibraryEntry &entry, Dc &dc, const IntRect &cell)
{
    // The mapping, pen and brush set below are undone by RestoreDC at the end, so the caller can
    // go on drawing in device pixels.
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(256, 256);
    dc.SetViewportOrg(cell.left, cell.top);
    // Stretches the 256-unit design square over the cell: in a cell 58 pixels wide, design x = 128
    // falls 29 pixels from its left edge.
    dc.SetViewportExt(cell.Width(), cell.Height());
    dc.SelectPen(Pen::Create(PS_SOLID, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    // With 9 points a curve draws 1 + 8 / 3 * 3 = 7 of them and drops the last two; with fewer
    // than 4 it draws none.
    const int n = int(entry.points.size());
    const IntPoint *pts = entry.points.data();
    // The preview takes every non-zero flag as a curve.
    const bool bezier = entry.bezier != 0;
    // A curve needs 1 + 3k points: a damaged entry shows what it can.
    const int curveN = n >= 4 ? 1 + (n - 1) / 3 * 3 : 0;
    if (entry.closed) {
        dc.SelectBrush(Brush::Solid(0));
        if (bezier) {
            // A Bezier call only strokes, so the closed curve is collected as a path, which can be
            // closed and filled.
            dc.BeginPath();
            dc.PolyBezier(pts, curveN);
            dc.CloseFigure();
            dc.EndPath();
            dc.StrokeAndFillPath();
        } else {
            dc.Polygon(pts, n);
        }
    } else if (bezier) {
        dc.PolyBezier(pts, curveN);
    } else {
        dc.Polyline(pts, n);
    }
    dc.RestoreDC(saved);
}

// --- the chooser ---

CSelectPartsDialog::CSelectPartsDialog(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("図形部品の選択"));
    setObjectName(QStringLiteral("id516"));
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    m_pScroll->setObjectName(QStringLiteral("id1778"));
    m_pOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    m_pOK->setObjectName(QStringLiteral("id1"));
    m_pOK->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    m_pCancel->setObjectName(QStringLiteral("id2"));
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // OnVScroll stores the new row before it moves the bar, so the signal that this raises finds
    // both equal and stops here.
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int v) {
        if (v != m_nTopRow)
            OnVScroll(4, v);
    });
}

CSelectPartsDialog::~CSelectPartsDialog() = default;

bool CSelectPartsDialog::LoadShapeLibrary()
{
    return LoadShapeLibrary(QString::fromLatin1(kShapeLibraryFile));
}

bool CSelectPartsDialog::LoadShapeLibrary(const QString &path)
{
    m_entries.clear();
    QFile file(path);
    if (OpenForReading(file) && ReadShapeLibrary(file, m_entries))
        return true;
    // A failed read can leave the entries before the damage in the list; they are dropped so that
    // no partial library is offered.
    m_entries.clear();
    // The chooser is not shown yet: the message stands over the window that
    // asked for it.
    QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
    messageBox(QStringLiteral("図形部品ファイルを読み込めません！"), MB_OK, over);
    return false;
}

bool CSelectPartsDialog::OnInitDialog()
{
    // Stays off until ClickAt has picked a cell.
    m_pOK->setEnabled(false);
    const int count = int(m_entries.size());
    // Rows needed, rounded up, less the five in view: 33 entries give 37 / 5 = 7 rows and a last
    // top row of 2, while 25 or fewer give 0. The literals must follow kColumns and kRows if those
    // change.
    m_nMaxScroll = std::max(0, (count + 4) / 5 - 5);
    m_pScroll->setRange(0, m_nMaxScroll);
    m_pScroll->setPageStep(2);
    m_pScroll->setValue(m_nTopRow);
    const int grid = kCell * kColumns;
    const int sbw = m_pScroll->sizeHint().width();
    m_pScroll->setGeometry(kGridLeft + grid + 1, kGridTop, sbw, grid);
    const QSize button = m_pOK->sizeHint().expandedTo(QSize(88, 26));
    // QRect's right() is the last pixel inside the rectangle, so 1 is added to reach its edge
    // before the gap of 20.
    const int bx = m_pScroll->geometry().right() + 1 + 20;
    m_pOK->setGeometry(bx, kGridTop, button.width(), button.height());
    m_pCancel->setGeometry(bx, kGridTop + button.height() + 8, button.width(), button.height());
    setFixedSize(m_pCancel->geometry().right() + 1 + 20, grid + 40);
    return true;
}

IntRect CSelectPartsDialog::CellRect(int index) const
{
    if (index < 0 || index >= int(m_entries.size()))
        return {};
    // With top row 1, entry 12 is in row 12 / 5 - 1 = 1 and column 2, so its cell starts at x =
    // 144, y = 82.
    const int row = index / kColumns - m_nTopRow;
    if (row < 0 || row >= kRows)
        return {};
    const int x = kGridLeft + (index % kColumns) * kCell, y = kGridTop + row * kCell;
    return {x, y, x + kCell, y + kCell};
}

int CSelectPartsDialog::IndexAt(int x, int y) const
{
    // One length serves as both width and height, which holds only while kColumns equals kRows.
    const int grid = kCell * kColumns;
    if (x < kGridLeft || y < kGridTop || x >= kGridLeft + grid || y >= kGridTop + grid)
        return -1;
    // The reverse of CellRect: with top row 1, a click at (150, 90) gives (1 + 1) * 5 + 2 = 12.
    // Cells past the last entry give -1.
    const int index = ((y - kGridTop) / kCell + m_nTopRow) * kColumns + (x - kGridLeft) / kCell;
    return index < int(m_entries.size()) ? index : -1;
}

void CSelectPartsDialog::InvalidateCell(int index)
{
    // An entry scrolled out of view, or the -1 of no selection, has an empty rectangle and needs
    // no repaint.
    const IntRect r = CellRect(index);
    if (r.Width() > 0)
        update(r.left, r.top, r.Width(), r.Height());
}

void CSelectPartsDialog::ClickAt(int x, int y)
{
    const int index = IndexAt(x, y);
    if (index < 0)
        return;
    // The old cell is marked before the index changes, so both it and the new one are repainted. A
    // click outside the entries keeps the selection.
    InvalidateCell(m_nSelected);
    m_nSelected = index;
    InvalidateCell(index);
    m_pOK->setEnabled(true);
    m_pOK->setFocus();
}

void CSelectPartsDialog::DoubleClickAt(int x, int y)
{
    ClickAt(x, y);
    if (m_nSelected >= 0 && m_nSelected < int(m_entries.size()))
        EndDialog(IDOK);
}

void CSelectPartsDialog::OnVScroll(int code, int position)
{
    int row = m_nTopRow;
    switch (code) {
    case 0: row -= 1; break;
    case 1: row += 1; break;
    case 2: row -= 2; break;
    case 3: row += 2; break;
    // Only the two thumb codes use position; the others move relative to the current row or to an
    // end.
    case 4:
    case 5: row = position; break;
    case 6: row = 0; break;
    case 7: row = m_nMaxScroll; break;
    default: return;
    }
    row = std::clamp(row, 0, m_nMaxScroll);
    // Besides saving a repaint, this stops any further call once the bar and the row agree.
    if (row == m_nTopRow)
        return;
    m_nTopRow = row;
    m_pScroll->setValue(row);
    update(kGridLeft, kGridTop, kCell * kColumns, kCell * kRows);
}

void CSelectPartsDialog::OnOK()
{
    if (m_nSelected >= 0 && m_nSelected < int(m_entries.size()))
        EndDialog(IDOK);
}

void CSelectPartsDialog::paintEvent(QPaintEvent *event)
{
    ui::Dialog::paintEvent(event);
    DeviceDc dc(this);
    // The index runs on through rows and columns from the first visible entry, and drawing ends at
    // the last one.
    int index = m_nTopRow * kColumns;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns && index < int(m_entries.size()); ++col, ++index) {
            const int x = kGridLeft + col * kCell, y = kGridTop + row * kCell;
            // Each step goes in by one pixel a side: the frame is 62 wide, the background 60 and
            // the preview 58, so a shape never covers the selection's border.
            IntRect cell{x, y, x + kCell, y + kCell};
            dc.FrameRect(cell, Brush::Solid(0xFFFFFF));
            cell = {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
            dc.FillRect(cell, Brush::Solid(index == m_nSelected ? 0xFFFF00 : 0xFFFFFF));
            cell = {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
            DrawShapePreview(m_entries[size_t(index)], dc, cell);
        }
    }
}

void CSelectPartsDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // A cell is picked when the button is released, not when it is pressed.
    if (event->button() == Qt::LeftButton)
        ClickAt(int(event->position().x()), int(event->position().y()));
    ui::Dialog::mouseReleaseEvent(event);
}

void CSelectPartsDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    ui::Dialog::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        DoubleClickAt(int(event->position().x()), int(event->position().y()));
}
