/*
 * Lets the user pick a die-cut shape and set the window it cuts from the picture. The window
 * exists three times: as percentages in the record, as the same numbers in four strings, and as
 * pixels in m_window. PlaceWindow goes from record to pixels, UpdatePercent from pixels back to
 * record and strings. A drag runs through PressAt, MoveTo and ReleaseAt and writes the record as
 * it goes, but the part's new size is passed on only after the release. OnKillActive writes the
 * strings over the record, so code that changes the window must keep both in step.
 */
#include "props_image/DibFrame.h"

#include "image/DieCut.h"
#include "platform/DcRaster.h"
#include "platform/MulDiv.h"
#include "platform/ui/Dialog.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/CropGeometry.h"
#include "props_image/DibFrameBezierLine.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"

#include <QLabel>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace imageadjust;

namespace {
// Distance between cells, which start after a margin of 5. Eight columns take 5 + 8 * 35 + 5 = 290
// pixels and seven rows 255, the size given to the grid; the drawing and GridClicked both count on
// this.
constexpr int kPitch = 35;

// The record the page previews with: only the die-cut shape shows.
IMAGEEFFECT ShapeOnly(const IMAGEEFFECT &r)
{
    // Works on a copy because the argument is the record being edited. Shape, window size and
    // offsets are left as they are.
    IMAGEEFFECT c = r;
    c.SetBorderOn(0);
    c.SetTransparencyOn(0);
    c.SetReservedAdjustment(0);
    c.SetBrightness(0);
    c.SetContrast(0);
    c.SetMonotone(0);
    c.SetTint(0);
    c.SetBlur(0);
    c.SetMosaic(0);
    c.SetGamma(1.0);
    return c;
}
} // namespace

CDibFrame::CDibFrame(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral("型抜き"), data, parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *grid = new DibPreview(1332, {290, 255}, this);
    m_grid = grid;
    grid->overlay = [this](QImage &image) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int n = 0; n < kDieCutRows; ++n) {
            const int col = n % 8, row = n / 8;
            const int x = 5 + kPitch * col, y = 5 + kPitch * row;
            const int code = DieCutCodeOfRow(n);
            // The icons are built from an effect of their own with a full window, so the window
            // size in the record does not change how they look.
            IMAGEEFFECT shape;
            shape.SetDieCutShape(uint16_t(code));
            shape.SetWindowWidth(100);
            shape.SetWindowHeight(100);
            const std::vector<IntPoint> poly =
                BuildDieCutPolygon(IntRect{x + 4, y + 4, x + 32, y + 32}, 0, 0, shape);
            QPolygon q;
            for (const IntPoint &pt : poly)
                q << QPoint(pt.x, pt.y);
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(code == 0 ? QBrush(Qt::NoBrush) : QBrush(QColor(230, 120, 150)));
            if (!q.isEmpty())
                p.drawPolygon(q);
            // The mark comes from the record's code, so after a change of shape a repaint of the
            // grid is enough to move it.
            if (code == Record().DieCutShape()) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(0, 0, 255), 2));
                p.drawRect(QRectF(x + 1, y + 1, 34, 34));
            } else {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Qt::black, 1));
                p.drawRect(QRect(x, y, 35, 35));
            }
        }
    };
    grid->pressed = [this](QPoint p) { GridClicked(p); };
    left->addWidget(grid);
    auto *buttons = new QHBoxLayout;
    m_reset = new QPushButton(QStringLiteral("標準に戻す(&S)"), this);
    ui::SetControlId(m_reset, 1053);
    m_bezier = new QPushButton(QStringLiteral("ベジェで指定(&B)"), this);
    ui::SetControlId(m_bezier, 1658);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    buttons->addWidget(m_bezier);
    left->addLayout(buttons);
    left->addStretch(1);
    layout->addLayout(left);

    m_preview = new DibPreview(1406, PreviewSize(), this);
    layout->addWidget(m_preview, 0, Qt::AlignTop);
    m_preview->paint = [this](RasterDc &dc, const QRect &) {
        CDIB *dib = m_data.preview;
        if (!dib || dib->IsEmpty())
            return;
        IMAGEEFFECT shape = ShapeOnly(Record());
        const QRect r = m_imageRect;
        dib->DrawWithEffect(dc, false, &shape, 0, false, false, false, 0,
                            IntRect{r.x(), r.y(), RightEdge(r), BottomEdge(r)}, 0);
    };
    m_preview->overlay = [this](QImage &image) {
        if (Record().DieCutShape() == 0)
            return;
        XorFrame(image, m_window);
        // The handles are left out during a drag and return with the first repaint after
        // m_dragging is cleared.
        if (!m_dragging)
            InvertHandles(image, m_window);
    };
    m_preview->pressed = [this](QPoint p) { PressAt(p); };
    m_preview->moved = [this](QPoint p) { MoveTo(p); };
    m_preview->released = [this](QPoint p) { ReleaseAt(p); };
    m_preview->rightPressed = [this](QPoint) { RightClick(); };

    connect(m_reset, &QPushButton::clicked, this, [this] { ResetWindow(); });
    connect(m_bezier, &QPushButton::clicked, this, [this] { BezierClicked(); });
}

// Fills the strings from the record and works out m_full, the rectangle of the uncut picture on
// the page. With fewer than two corners m_full stays empty and UpdatePartSize does nothing.
bool CDibFrame::OnInitDialog()
{
    m_strWidth = QString::number(Record().WindowWidth());
    m_strHeight = QString::number(Record().WindowHeight());
    m_strOffsetX = QString::number(Record().WindowOffsetX());
    m_strOffsetY = QString::number(Record().WindowOffsetY());
    m_selectedCell = DieCutRowOfCode(Record().DieCutShape());
    if (m_data.corners.size() >= 2) {
        const CPointD p0 = m_data.corners[0], p1 = m_data.corners[1];
        m_full = QRectF(QPointF(p0.x, p0.y), QPointF(p1.x, p1.y));
        if (Record().DieCutShape() != 0) {
            // The part shows its window: grow it back to the uncut picture.
            const double w = p1.x - p0.x, h = p1.y - p0.y;
            const double ww = Record().WindowWidth(), wh = Record().WindowHeight();
            // Half of the missing size goes to each side. A part 50 wide with a window of 50
            // percent gives gx = 50 * 50 / 50 / 2 = 25, so the uncut picture is 100 wide.
            const double gx = w * (100 - ww) / ww / 2, gy = h * (100 - wh) / wh / 2;
            m_full.adjust(-gx, -gy, gx, gy);
        }
        // Remembers the size the part already has, so that UpdatePartSize reports only a real
        // change.
        m_lastPart = PartRect();
    }
    Layout();
    return true;
}

void CDibFrame::Layout()
{
    CDIB *dib = m_data.preview;
    m_imageRect = dib ? PreviewImageRect({dib->GetWidth(), dib->GetHeight()}, m_preview->Area())
                      : m_preview->Area().adjusted(10, 10, -10, -10);
    PlaceWindow();
}

// Computes m_window from the record, so m_imageRect must be set first. With a picture 200 pixels
// wide, a width of 60 and an offset of 10, sx is 200 * 40 / 200 = 40, the window is 120 wide and
// moves 20 to the right. The result is not clipped to the picture.
void CDibFrame::PlaceWindow()
{
    const QRect &im = m_imageRect;
    const int sx = MulDiv(im.width(), 100 - Record().WindowWidth(), 200);
    const int sy = MulDiv(im.height(), 100 - Record().WindowHeight(), 200);
    QRect w(im.x() + sx, im.y() + sy, im.width() - 2 * sx, im.height() - 2 * sy);
    w.translate(MulDiv(im.width(), Record().WindowOffsetX(), 100), MulDiv(im.height(), Record().WindowOffsetY(), 100));
    m_window = w;
}

// The reverse of PlaceWindow: a window 120 wide on a picture 200 wide gives 60 percent, and a
// centre 20 pixels right of the picture's gives offset 10. An empty picture rectangle returns
// early, as its size is the divisor. The strings are set too, otherwise OnKillActive would write
// the old values back.
void CDibFrame::UpdatePercent()
{
    const QRect &im = m_imageRect;
    if (im.width() <= 0 || im.height() <= 0)
        return;
    const QPoint c = EdgeCentre(m_window), ic = EdgeCentre(im);
    const int w = MulDiv(100, m_window.width(), im.width());
    const int h = MulDiv(100, m_window.height(), im.height());
    const int ox = MulDiv(100, c.x() - ic.x(), im.width());
    const int oy = MulDiv(100, c.y() - ic.y(), im.height());
    if (w != Record().WindowWidth())
        Record().SetWindowWidth(w);
    if (h != Record().WindowHeight())
        Record().SetWindowHeight(h);
    Record().SetWindowOffsetX(ox);
    Record().SetWindowOffsetY(oy);
    m_strWidth = QString::number(w);
    m_strHeight = QString::number(h);
    m_strOffsetX = QString::number(ox);
    m_strOffsetY = QString::number(oy);
}

// Without a shape this is the whole picture with its edges cut to whole numbers. With one it is
// the window, limited to the picture: for a picture from 0 to 1000, width 50 and offset 40, the
// window runs from 650 to 1150 and the part from 650 to 1000.
QRectF CDibFrame::PartRect() const
{
    if (Record().DieCutShape() == 0)
        return QRectF(QPointF(std::trunc(m_full.left()), std::trunc(m_full.top())),
                      QPointF(std::trunc(m_full.right()), std::trunc(m_full.bottom())));
    const double w = m_full.width(), h = m_full.height();
    const double sx = w * (100 - Record().WindowWidth()) / 200, sy = h * (100 - Record().WindowHeight()) / 200;
    return m_full.adjusted(sx, sy, -sx, -sy)
        .translated(w * Record().WindowOffsetX() / 100, h * Record().WindowOffsetY() / 100)
        .intersected(m_full);
}

void CDibFrame::UpdatePartSize()
{
    if (m_data.corners.size() < 2)
        return;
    const QRectF part = PartRect();
    if (part != m_lastPart) {
        m_data.UpdatePositionSize(part.left(), part.top(), part.right(), part.bottom());
        m_lastPart = part;
    }
}

void CDibFrame::GridClicked(QPoint p)
{
    // Tested before the division, which rounds towards zero: x = 3 would give (3 - 5) / 35 = 0 and
    // pick the first column.
    if (p.x() < 5 || p.y() < 5)
        return;
    const int col = (p.x() - 5) / kPitch, row = (p.y() - 5) / kPitch;
    // A ninth column would otherwise count as the first cell of the next row. A click at (50, 80)
    // gives column 1, row 2 and so cell 17.
    if (col >= 8)
        return;
    const int cell = col + 8 * row;
    if (cell < 0 || cell >= kDieCutRows)
        return;
    PickCell(cell);
}

void CDibFrame::PickCell(int cell)
{
    const int code = DieCutCodeOfRow(cell);
    if (code < 0 || code == Record().DieCutShape())
        return;
    const bool wasCut = Record().DieCutShape() != 0;
    Record().SetDieCutShape(uint16_t(code));
    m_selectedCell = cell;
    m_grid->update();
    Redraw();
    // PartRect asks only whether there is a shape, not which one, so changing one shape for
    // another cannot alter the part's size.
    if (wasCut != (code != 0))
        UpdatePartSize();
}

// Puts the window back to the full picture but keeps the chosen shape. Record and strings are set
// together, and PlaceWindow has to follow them because it reads the record.
void CDibFrame::ResetWindow()
{
    Record().SetWindowWidth(100);
    Record().SetWindowHeight(100);
    Record().SetWindowOffsetX(0);
    Record().SetWindowOffsetY(0);
    m_strWidth = m_strHeight = QStringLiteral("100");
    m_strOffsetX = m_strOffsetY = QStringLiteral("0");
    PlaceWindow();
    Redraw();
    UpdatePartSize();
}

void CDibFrame::BezierClicked()
{
    // The dialog takes over an existing outline only if the record carries the user outline's
    // code, and then sets the shape to 0 itself. The code is therefore kept here and put back for
    // any result other than 1.
    const uint16_t remembered = Record().DieCutShape();
    if (remembered != kDieCutUserOutline)
        Record().SetDieCutShape(0);
    CDibFrameBezierLine dlg(m_data.source ? m_data.source : m_data.preview, &Record(), this);
    const int result = runBezier ? runBezier(dlg) : dlg.DoModal();
    if (result != 1) {
        Record().SetDieCutShape(remembered);
    } else {
        // The points are in the dialog's pixels, so the rectangle they were drawn in has to go
        // with them.
        dlg.Outline().StoreToRecord(Record(), dlg.OutlineRect());
    }
    m_selectedCell = -1;
    m_grid->update();
    Redraw();
}

// Tests one axis of a window against the limits OnKillActive sets for the strings: size 10 to 100
// and offset -50 to 50 percent. It uses the same formulas as UpdatePercent, so what passes here is
// what gets stored.
bool CDibFrame::PercentOk(const QRect &w, bool horizontal) const
{
    const QRect &im = m_imageRect;
    const int size = horizontal ? im.width() : im.height();
    if (size <= 0)
        return false;
    const int pct = MulDiv(100, horizontal ? w.width() : w.height(), size);
    const int off =
        MulDiv(100, horizontal ? EdgeCentre(w).x() - EdgeCentre(im).x() : EdgeCentre(w).y() - EdgeCentre(im).y(), size);
    return pct >= 10 && pct <= 100 && off >= -50 && off <= 50;
}

void CDibFrame::PressAt(QPoint p)
{
    if (Record().DieCutShape() == 0)
        return;
    // A handle of -1 during a drag means that the whole window moves. Where handles overlap, the
    // one with the highest number wins, since the loop does not stop at the first hit.
    m_handle = -1;
    for (int h = 0; h < 8; ++h)
        if (CropGeometry::HandleRect(m_window, h).contains(p))
            m_handle = h;
    if (m_handle < 0 && !m_window.contains(p))
        return;
    m_dragging = true;
    // MoveTo measures from this rectangle and RightClick returns to it.
    m_dragStart = m_window;
    m_dragFrom = p;
    m_preview->setCursor(m_handle < 0 ? Qt::SizeAllCursor : Qt::SizeFDiagCursor);
    Redraw();
}

void CDibFrame::MoveTo(QPoint p)
{
    if (!m_dragging) {
        int h = -1;
        for (int i = 0; i < 8 && Record().DieCutShape() != 0; ++i)
            if (CropGeometry::HandleRect(m_window, i).contains(p))
                h = i;
        // Handles run clockwise from the top left corner, so opposite ones differ by 4 and share a
        // cursor: 2 (top right) and 6 (bottom left) both give index 2.
        static const Qt::CursorShape shapes[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor};
        m_preview->setCursor(h < 0 ? Qt::ArrowCursor : shapes[h % 4]);
        return;
    }
    const QRect s = m_dragStart;
    QRect w = m_window;
    // The move is taken from the start of the drag, not from the last step, so rounding does not
    // add up. An axis whose offset leaves the range stands at its start position while the other
    // still follows the mouse.
    if (m_handle < 0) {
        const QPoint d = p - m_dragFrom;
        const QRect hx = s.translated(d.x(), 0);
        const QRect hy = s.translated(0, d.y());
        // Each direction of the move is taken while the offset stays within
        // half the picture.
        const int ox = MulDiv(100, EdgeCentre(hx).x() - EdgeCentre(m_imageRect).x(), std::max(1, m_imageRect.width()));
        const int oy = MulDiv(100, EdgeCentre(hy).y() - EdgeCentre(m_imageRect).y(), std::max(1, m_imageRect.height()));
        w = s;
        if (ox >= -50 && ox <= 50)
            w.translate(d.x(), 0);
        if (oy >= -50 && oy <= 50)
            w.translate(0, d.y());
    } else {
        int l = s.x(), t = s.y(), r = RightEdge(s), b = BottomEdge(s);
        int nl = l, nt = t, nr = r, nb = b;
        const int h = m_handle;
        if (h == 0 || h == 6 || h == 7)
            nl = p.x();
        if (h == 2 || h == 3 || h == 4)
            nr = p.x();
        if (h == 0 || h == 1 || h == 2)
            nt = p.y();
        if (h == 4 || h == 5 || h == 6)
            nb = p.y();
        const QRect horizontal(nl, t, nr - nl, b - t);
        const QRect vertical(l, nt, r - l, nb - nt);
        // Width and height are accepted separately, so a corner handle can go on changing one when
        // the other has reached its limit. Requiring nr > nl refuses an edge pulled past the
        // opposite one.
        if (nr > nl && PercentOk(horizontal, true))
            l = nl, r = nr;
        if (nb > nt && PercentOk(vertical, false))
            t = nt, b = nb;
        w = QRect(l, t, r - l, b - t);
    }
    if (w != m_window) {
        m_window = w;
        UpdatePercent();
        Redraw();
    }
}

void CDibFrame::ReleaseAt(QPoint)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    UpdatePercent();
    Redraw();
    // MoveTo leaves this to the release, so the position page gets one new size per drag.
    UpdatePartSize();
}

// Cancels a running drag. The record was written during the drag, so it is computed again from the
// starting window; the part's size was not yet passed on and needs no undoing.
void CDibFrame::RightClick()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_window = m_dragStart;
    UpdatePercent();
    Redraw();
}

// With a shape set, all four strings are checked before the first value is written, so a refusal
// leaves the record unchanged.
bool CDibFrame::OnKillActive()
{
    const std::optional<int> w = ReadInteger(m_strWidth), h = ReadInteger(m_strHeight);
    const std::optional<int> ox = ReadInteger(m_strOffsetX), oy = ReadInteger(m_strOffsetY);
    if (Record().DieCutShape() != 0) {
        if (!WholeNumberIn(m_strWidth, 10, 100) || !WholeNumberIn(m_strHeight, 10, 100))
            return Refuse(QStringLiteral("サイズは10～100の間で指定してください。"), nullptr);
        if (!WholeNumberIn(m_strOffsetX, -50, 50) || !WholeNumberIn(m_strOffsetY, -50, 50))
            return Refuse(QStringLiteral("オフセットは -50～50 の間で指定してください。"), nullptr);
    }
    // Without a shape the window is not looked at; what is no whole number
    // leaves the record's value as it was.
    Record().SetWindowWidth(w.value_or(Record().WindowWidth()));
    Record().SetWindowHeight(h.value_or(Record().WindowHeight()));
    Record().SetWindowOffsetX(ox.value_or(Record().WindowOffsetX()));
    Record().SetWindowOffsetY(oy.value_or(Record().WindowOffsetY()));
    return true;
}
