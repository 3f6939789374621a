/*
 * Draws a millimetre ruler along one edge of the design view and lets a press on it pull out a new
 * guide line. UpdateFromView measures the sheet or current label through the view's Host and
 * stores its length in pixels and millimetres, the zero point and the visible range. paintEvent
 * works from those stored values, so the scale is only as fresh as the last update. Positions are
 * kept in view client pixels and shifted by the draw offsets when painted. The mouse handlers
 * convert ruler points to layout coordinates and pass the drag to the Host.
 */
#include "app/RulerBar.h"

#include "document/VeskDoc.h"
#include "platform/MulDiv.h"
#include "view/VeskView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kHorHeight = 20;
// Only the border line at the top uses this; the vertical widget itself is kVerOuterWidth wide.
constexpr int kVerWidth = 19;
// The drawn width of the vertical ruler with its border: the horizontal
// ruler starts its scale after it.
constexpr int kVerOuterWidth = 21;
} // namespace

CRulerBar::CRulerBar(bool horizontal, QWidget *parent)
    : QWidget(parent), m_nDrawOffsetX(horizontal ? kVerOuterWidth : 2), m_nSpare1(horizontal ? 3 : 0),
      m_bHorizontal(horizontal)
{
    if (horizontal)
        setFixedHeight(kHorHeight);
    else
        setFixedWidth(kVerOuterWidth);
    setCursor(Qt::ArrowCursor);
    // paintEvent fills the whole rectangle itself.
    setAutoFillBackground(false);
}

// Picks the tick steps in millimetres, finest to longest, from the pixels per 10 mm; alongMm must
// not be zero. With 600 pixels over 200 mm, p10 is 30 and the steps are 2, 10 and 20. A finest
// step of 0 means no such ticks, as TickPositions returns nothing for it.
RulerTicks CRulerBar::ChooseTicks(int alongPixels, int alongMm, int acrossMm)
{
    const int p10 = MulDiv(alongPixels, 10, alongMm);
    // Labels under 100 mm on both sides get 1 mm steps at any zoom. At 240 pixels for 80 mm those
    // ticks would be 3 pixels apart, so TickPositions drops them and the 5 mm ticks remain.
    if (std::max(alongMm, acrossMm) < 100 || p10 > 45)
        return {0, 1, 5, 10};
    if (p10 > 22)
        return {0, 2, 10, 20};
    if (p10 >= 12)
        return {0, 5, 25, 50};
    return {1, 10, 50, 100};
}

std::vector<int> CRulerBar::TickPositions(int zero, int alongPixels, int alongMm, int step, int first, int last)
{
    std::vector<int> out;
    // Ticks 4 pixels apart or closer are left out. The same test keeps the loops below finite,
    // since each step is then sure to move the position.
    if (step <= 0 || alongMm <= 0 || MulDiv(alongPixels, step, alongMm) <= 4)
        return out;
    for (int k = 0;; ++k) {
        // Computed from zero for every k rather than by adding a rounded step, so rounding errors
        // do not build up along the ruler.
        const int p = zero + MulDiv(alongPixels, k * step, alongMm);
        if (p >= last)
            break;
        if (p > first)
            out.push_back(p);
    }
    // Starts at -1 because the first loop has already handled the zero tick.
    for (int k = -1;; --k) {
        const int p = zero + MulDiv(alongPixels, k * step, alongMm);
        if (p <= first)
            break;
        if (p < last)
            out.push_back(p);
    }
    return out;
}

void CRulerBar::UpdateFromView(int rulerOrigin)
{
    if (!m_pView || !m_pView->GetDocument())
        return;
    CVeskDoc *doc = m_pView->GetDocument();
    m_nFirstPos = 1;
    m_nLastPos = (m_bHorizontal ? width() : height()) - 1;
    CRectD rect;
    int align = 0;
    if (m_pView->SheetView) {
        const double W = doc->Sheet.width, H = doc->Sheet.height;
        // The sheet is centred on the layout origin, and align stays 0, so its scale starts at the
        // left or top edge.
        rect = CRectD(-W / 2, -H / 2, W - W / 2, H - H / 2);
    } else {
        rect = m_pView->CurrentLabelRect();
        align = rulerOrigin;
    }
    // Layout units are 0.1 mm: a width of 2100 gives 210. Fractions are cut off, and a length
    // below 1 mm becomes 0, for which paintEvent draws no scale.
    const int wMm = int(rect.Width() / 10), hMm = int(rect.Height() / 10);
    CRectD dev = rect;
    m_pView->Host.LPtoDPRect(dev);
    const int left = int(dev.left), top = int(dev.top), right = int(dev.right), bottom = int(dev.bottom);
    const int along = m_bHorizontal ? right - left : bottom - top;
    m_nAcrossPixels = m_bHorizontal ? bottom - top : right - left;
    m_nAlongMm = m_bHorizontal ? wMm : hMm;
    m_nAcrossMm = m_bHorizontal ? hMm : wMm;
    const int oldZero = m_nZeroPos;
    // The origin codes name a corner or the centre: 1 is top right, 2 the centre, 3 bottom left, 4
    // bottom right, and anything else top left. Each ruler takes only its own axis from them.
    if (m_bHorizontal)
        m_nZeroPos = align == 1 || align == 4 ? right : align == 2 ? (left + right) / 2 : left;
    else
        m_nZeroPos = align == 3 || align == 4 ? bottom : align == 2 ? (top + bottom) / 2 : top;
    const int refW = int(rect.Width()), refH = int(rect.Height());
    const IntPoint pos = m_pView->GetScrollPosition();
    const int scroll = m_bHorizontal ? pos.x : pos.y;
    // Compared before the stored values are overwritten below; an update that changes nothing
    // causes no repaint.
    const bool changed = along != m_nAlongPixels || refW != m_nRefWidth || refH != m_nRefHeight ||
                         scroll != m_nScrollPos || oldZero != m_nZeroPos;
    m_nAlongPixels = along;
    m_nRefWidth = refW;
    m_nRefHeight = refH;
    m_nScrollPos = scroll;
    if (changed)
        update();
}

void CRulerBar::XorCursorMark(int pos)
{
    // A negative position is ignored, because -1 stands for no mark. A different position simply
    // replaces the old mark, as the repaint draws only the current one.
    if (pos < 0)
        return;
    // Drawing the mark at the same place again removes it.
    m_nMark = m_nMark == pos ? -1 : pos;
    update();
}

void CRulerBar::paintEvent(QPaintEvent *)
{
    ++m_nRepaints;
    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Shadow));
    if (m_bHorizontal) {
        p.drawLine(0, 1, 0, kHorHeight);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(1, 1, 1, kHorHeight);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, height() - 1, width(), height() - 1);
    } else {
        p.drawLine(1, 0, kVerWidth, 0);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(width() - 1, 0, width() - 1, height());
    }
    if (m_nAlongPixels > 0 && m_nAlongMm > 0) {
        // Ticks and labels are placed in view client pixels; the ruler's own
        // offset moves them under the view.
        const int off = m_bHorizontal ? m_nDrawOffsetX : m_nDrawOffsetY;
        // The limits are moved into view pixels to match the tick positions. On the horizontal
        // ruler, with an offset of 21, first is 1 - 21 = -20.
        const int first = m_nFirstPos - off, last = m_nLastPos - off;
        const RulerTicks t = ChooseTicks(m_nAlongPixels, m_nAlongMm, m_nAcrossMm);
        struct Kind {
            int step, start;
        };
        const Kind kinds[4] = {{t.finest, m_bHorizontal ? 16 : 14},
                               {t.small, m_bHorizontal ? 14 : 12},
                               {t.middle, m_bHorizontal ? 10 : 8},
                               {t.longStep, m_bHorizontal ? 2 : 0}};
        p.setPen(pal.color(QPalette::WindowText));
        // Kinds run from short to long, so where steps coincide the longer line covers the shorter
        // one.
        for (const Kind &k : kinds)
            for (int pos : TickPositions(m_nZeroPos, m_nAlongPixels, m_nAlongMm, k.step, first, last)) {
                if (m_bHorizontal)
                    p.drawLine(pos + off, k.start, pos + off, 18);
                else
                    p.drawLine(m_nDrawOffsetX + k.start - 2, pos + off, m_nDrawOffsetX + 16 - 2, pos + off);
            }
        QFont font(QStringLiteral("ＭＳ ゴシック"));
        font.setPixelSize(10);
        p.setFont(font);
        const QFontMetrics fm(font);
        const int spacing = MulDiv(m_nAlongPixels, t.longStep, m_nAlongMm);
        // Numbers other than 0 appear only if the long step leaves room for "100" plus 2 pixels.
        // This also guarantees a positive spacing, without which the label loop would never end.
        const bool all = spacing >= fm.horizontalAdvance(QStringLiteral("100")) + 2;
        auto label = [&](int pos, int value) {
            const QString text = QString::number(value);
            if (m_bHorizontal) {
                p.drawText(pos + off + 3, 3 + fm.ascent(), text);
            } else {
                // Turned a quarter clockwise and placed after its tick, as
                // the horizontal ruler places its numbers: the text never
                // runs over the tick it names.
                p.save();
                p.translate(1 + fm.descent(), pos + off + 3);
                p.rotate(90);
                p.drawText(0, 0, text);
                p.restore();
            }
        };
        if (m_nZeroPos > first && m_nZeroPos < last)
            label(m_nZeroPos, 0);
        if (all)
            for (int k = 1;; ++k) {
                // Labels go outwards on both sides at once until both have left the range. With
                // 600 pixels over 200 mm and a long step of 20, k = 1 puts 20 at 60 pixels after
                // zero and -20 at 60 before.
                const int a = m_nZeroPos + MulDiv(m_nAlongPixels, k * t.longStep, m_nAlongMm);
                const int b = m_nZeroPos - MulDiv(m_nAlongPixels, k * t.longStep, m_nAlongMm);
                if (a >= last && b <= first)
                    break;
                if (a < last && a > first)
                    label(a, k * t.longStep);
                if (b > first && b < last)
                    label(b, -k * t.longStep);
            }
    }
    if (m_nMark >= 0) {
        QPen pen(Qt::white, 1, Qt::DotLine);
        p.setPen(pen);
        // White combined by exclusive or inverts the pixels beneath, so the mark shows on both the
        // background and the ticks.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (m_bHorizontal)
            p.drawLine(m_nMark + m_nDrawOffsetX, 2, m_nMark + m_nDrawOffsetX, 19);
        else
            p.drawLine(2, m_nMark + 1, 18, m_nMark + 1);
    }
    // Painting also writes to the view: its ruler mark and last mouse coordinate for this axis are
    // reset on every repaint.
    if (m_pView) {
        if (m_bHorizontal) {
            m_pView->RulerMarkX = 0;
            m_pView->LastMouseX = -1000;
        } else {
            m_pView->RulerMarkY = 0;
            m_pView->LastMouseY = -1000;
        }
    }
}

// Goes through global coordinates because ruler and view are separate widgets. Callers must have
// checked m_pView.
CPointD CRulerBar::ToLayout(const QPoint &p) const
{
    const QPoint client = m_pView->mapFromGlobal(mapToGlobal(p));
    CPointD pt(client.x(), client.y());
    m_pView->Host.DPtoLPPoint(pt);
    return pt;
}

void CRulerBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pView || m_pView->SheetView || !m_pView->CurPage) {
        QWidget::mousePressEvent(event);
        return;
    }
    CPointD pt = ToLayout(event->position().toPoint());
    // The new guide lies just outside the label side of the ruler and is
    // dragged into place at once.
    if (m_bHorizontal) {
        // 50 units are 5 mm.
        pt.y -= 50;
        m_pView->HorzGuides.push_back(pt.y);
    } else {
        pt.x -= 50;
        m_pView->VertGuides.push_back(pt.x);
    }
    m_drag = CLbToolContext{};
    m_drag.startPoint = m_drag.currentPoint = pt;
    // The returned guide marks a drag in progress: moves and releases do nothing while it is null.
    m_pGuide = m_pView->Host.BeginGuideDrag(&m_drag, m_pView->CurPage, 0, pt.x, pt.y);
}

// Qt keeps sending moves to the widget that was pressed, so these arrive here even when the
// pointer is over the view.
void CRulerBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pGuide || !m_pView)
        return;
    const CPointD pt = ToLayout(event->position().toPoint());
    m_pView->Host.MoveGuideDrag(&m_drag, m_pGuide, 0, pt.x, pt.y);
    // Set after the call, so during MoveGuideDrag the context still holds the previous point.
    m_drag.currentPoint = pt;
}

void CRulerBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pGuide || !m_pView)
        return;
    const CPointD pt = ToLayout(event->position().toPoint());
    m_pView->Host.EndGuideDrag(&m_drag, m_pGuide, 0, pt.x, pt.y);
    m_pGuide = nullptr;
}
