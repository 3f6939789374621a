/*
 * Two pickers that let a host choose a gradient's shape or its colours. The shape grid keeps its
 * 16 cells in a picture until Refresh; a paint copies the rows scrolled to and adds the selection
 * frames on top. The sample strip shows a window of its list on eight buttons, so the list must be
 * built before a match or a scroll can find anything. Both keep their scroll bar in step with its
 * signals blocked, and both store a picked selection before they report it through onPicked.
 */
#include "props_figure/GradPresetGrid.h"

#include "platform/ui/Dialog.h"
#include "props_figure/GradButton.h"
#include "props_figure/GradPaint.h"
#include "props_figure/GradientTables.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {
// Rendering size of the cells' gradients: small pictures are enough for
// cells this size and keep the grid quick to draw.
constexpr int kCellBitmapSize = 42;
} // namespace

CGradPresetGrid::Geometry CGradPresetGrid::Compute(Layout layout, int width, int height)
{
    Geometry g;
    const double u = width / 29.0;
    const int s = int(6 * u);
    // A width below 5 leaves no room for a cell; the default geometry still has a pitch of 1.
    if (s <= 0)
        return g;
    if (layout == Layout::Fill) {
        const int cols[4] = {int(std::lround(u)), int(std::lround(u * 8)), int(std::lround(u * 15)),
                             int(std::lround(u * 22))};
        // A frame lower than one row still shows one (cut off).
        const int rows = std::max(1, int((height - 0.5) / (7 * u)));
        // c is the row pitch in units of u, stretched so that whole rows fill the height. At 290
        // by 141, u is 10 and two rows fit, so c is 7, the tops are 10, 80, 150 and 220, and the
        // total is 290.
        const double c = (height - 1) / (rows * u);
        for (int i = 0; i < 16; ++i) {
            const int top = int(std::lround(u * (c * (i / 4) + 1)));
            g.cells[size_t(i)] = QRect(cols[i % 4], top, s, s);
        }
        g.total = int(u * (4 * c + 1));
    } else {
        const int cols[4] = {int(u * 0 + 4), int(u * 7 + 4), int(u * 14 + 4), int(u * 21 + 4)};
        const int rows = std::max(1, (height - 2) / (s + 1));
        // The spare height of a row is split above and below its cell: at 290 by 200, s is 60,
        // three rows fit, p is 66 and d is 3, giving tops 3, 69, 135 and 201.
        const int p = height / rows;
        const int d = (p - s) / 2;
        for (int i = 0; i < 16; ++i)
            g.cells[size_t(i)] = QRect(cols[i % 4], d + (i / 4) * p, s, s);
        g.total = 2 * (d + 2 * p);
    }
    // Scrolling divides by the pitch and SetSelected steps back by it, so it must not be 0.
    g.pitch = std::max(1, g.cells[4].top() - g.cells[0].top());
    return g;
}

CGradPresetGrid::CGradPresetGrid(QWidget *parent, Layout layout, const QRect &frame)
    : QWidget(parent), m_layout(layout)
{
    ui::SetControlId(this, 1173);
    setGeometry(frame);
    m_geom = Compute(layout, frame.width() - 2, frame.height() - 2);
    // The bar is a sibling of the grid, placed just right of its frame, so the parent owns it.
    m_bar = new QScrollBar(Qt::Vertical, parent);
    ui::SetControlId(m_bar, 1174);
    m_bar->setGeometry(frame.right() + 1, frame.top(), 16, frame.height());
    const int visible = frame.height() - 2;
    m_bar->setRange(0, std::max(0, m_geom.total - visible));
    m_bar->setPageStep(visible);
    m_bar->setSingleStep(m_geom.pitch);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v); });
}

void CGradPresetGrid::SetStops(const GRADPARAM *g)
{
    // Only the pointer is kept: the record must stay alive, and the host calls Refresh when its
    // colours change.
    m_pStops = g;
    Refresh();
}

void CGradPresetGrid::Refresh()
{
    m_bCellsValid = false;
    update();
}

void CGradPresetGrid::SetSelected(int cell)
{
    m_nSelected = cell >= 0 && cell < 16 ? cell : -1;
    int pos = 0;
    if (m_nSelected >= 0) {
        const int limit = std::max(0, m_geom.total - (height() - 2));
        pos = (m_nSelected / 4) * m_geom.pitch;
        // Steps back by whole rows, so the view still starts on a row. With a pitch of 70, a total
        // of 290 and an inner height of 141, the limit is 149, and cell 13 goes from 210 to 140.
        while (pos > limit)
            pos -= m_geom.pitch;
        pos = std::max(pos, 0);
    }
    ScrollTo(pos);
    update();
}

void CGradPresetGrid::Match(const GRADPARAM &g)
{
    SetSelected(grad::MatchPreset(g));
}

void CGradPresetGrid::ScrollTo(int pos)
{
    pos = std::clamp(pos, 0, std::max(0, m_geom.total - (height() - 2)));
    const int before = m_nScroll / m_geom.pitch;
    m_nScroll = pos;
    if (m_bar->value() != pos) {
        // Without the block, setValue would call back into ScrollTo.
        const QSignalBlocker block(m_bar);
        m_bar->setValue(pos);
    }
    // Only a move across a row shows anything new.
    if (pos / m_geom.pitch != before)
        update();
}

int CGradPresetGrid::CellAt(QPoint pt) const
{
    // Rounded down to a row just as paintEvent does, or clicks would miss the cells drawn; the 1
    // taken off below is the frame's border.
    const int shown = (m_nScroll / m_geom.pitch) * m_geom.pitch;
    const QPoint p = pt - QPoint(1, 1) + QPoint(0, shown);
    for (int i = 0; i < 16; ++i)
        if (m_geom.cells[size_t(i)].contains(p))
            return i;
    return -1;
}

void CGradPresetGrid::Pick(QPoint pt)
{
    const int cell = CellAt(pt);
    if (cell < 0)
        return;
    m_nSelected = cell;
    // The cells stay as they are: only the selection frames change.
    update();
    if (onPicked)
        onPicked(cell);
}

const QImage &CGradPresetGrid::Render()
{
    const int w = width() - 2;
    const int h = std::max(m_geom.total, height() - 2) + m_geom.pitch;
    if (m_cells.size() != QSize(w, h))
        m_cells = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    m_cells.fill(Qt::white);
    QPainter p(&m_cells);
    GRADPARAM g;
    if (m_pStops)
        g = *m_pStops;
    const auto &presets = grad::ShapePresets();
    for (int i = 0; i < 16; ++i) {
        // ApplyPreset sets type, angle, offsets and extra words, so reusing g carries no shape
        // from one cell to the next.
        grad::ApplyPreset(g, presets[size_t(i)]);
        grad::PaintGradient(p, m_geom.cells[size_t(i)], g, kCellBitmapSize, m_bKeepAngle);
    }
    m_bCellsValid = true;
    return m_cells;
}

void CGradPresetGrid::paintEvent(QPaintEvent *)
{
    if (!m_bCellsValid)
        Render();
    QPainter p(this);
    p.setPen(Qt::darkGray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inner);
    const int shown = (m_nScroll / m_geom.pitch) * m_geom.pitch;
    p.drawImage(inner.topLeft(), m_cells, QRect(0, shown, inner.width(), inner.height()));
    if (m_nSelected < 0)
        return;
    p.translate(inner.left(), inner.top() - shown);
    for (int i = 0; i < 16; ++i) {
        const QRect c = m_geom.cells[size_t(i)].adjusted(-3, -3, 2, 2);
        p.setPen(QPen(i == m_nSelected ? Qt::black : Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(c).adjusted(0.0, 0.0, 0.0, 0.0));
    }
}

void CGradPresetGrid::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Pick(e->position().toPoint());
}

// -------------------------------------------------------------- sample strip

CGradSampleStrip::CGradSampleStrip(QWidget *parent, const QRect &area) : QWidget(parent)
{
    setGeometry(area);
    const int barHeight = 14;
    const int bw = area.width() / 4, bh = (area.height() - barHeight) / 2;
    for (int k = 0; k < 8; ++k) {
        auto *b = new CGradButton(this);
        ui::SetControlId(b, 1946 + unsigned(k));
        b->m_nMargin = 3;
        b->setGeometry((k % 4) * bw, (k / 4) * bh, bw - 2, bh - 2);
        connect(b, &QPushButton::clicked, this, [this, k] { Pick(k); });
        m_buttons[size_t(k)] = b;
    }
    m_bar = new QScrollBar(Qt::Horizontal, this);
    ui::SetControlId(m_bar, 1935);
    m_bar->setGeometry(0, area.height() - barHeight, area.width(), barHeight);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(2);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v); });
}

void CGradSampleStrip::Rebuild(const GRADPARAM &g)
{
    m_samples = grad::BuildSampleList(g);
    // setRange can move the value, which would call ScrollTo.
    const QSignalBlocker block(m_bar);
    m_bar->setRange(0, grad::SampleScrollMax(int(m_samples.size())));
    m_bar->setVisible(m_samples.size() > 8);
    RefreshButtons();
}

void CGradSampleStrip::Match(const GRADPARAM &g)
{
    m_nSelected = grad::MatchSample(m_samples, g);
    // Scrolls only if the match lies outside the window: sample 21 gives position 5, which shows
    // 20 to 27.
    if (m_nSelected >= 0 && (m_nSelected < m_nFirst || m_nSelected >= m_nFirst + 8))
        ScrollTo(grad::SampleScrollFor(m_nSelected, int(m_samples.size())));
    RefreshButtons();
}

void CGradSampleStrip::ScrollTo(int pos)
{
    pos = std::clamp(pos, 0, grad::SampleScrollMax(int(m_samples.size())));
    m_nFirst = 4 * pos;
    if (m_bar->value() != pos) {
        const QSignalBlocker block(m_bar);
        m_bar->setValue(pos);
    }
    RefreshButtons();
}

void CGradSampleStrip::Pick(int k)
{
    const int index = m_nFirst + k;
    if (index < 0 || size_t(index) >= m_samples.size())
        return;
    m_nSelected = index;
    RefreshButtons();
    // A copy: the host rebuilds the list from it.
    const GRADPARAM sample = m_samples[size_t(index)];
    if (onPicked)
        onPicked(sample);
}

void CGradSampleStrip::RefreshButtons()
{
    for (int k = 0; k < 8; ++k) {
        CGradButton *b = m_buttons[size_t(k)];
        const int index = m_nFirst + k;
        const bool shown = size_t(index) < m_samples.size();
        b->setVisible(shown);
        // Points into m_samples, so this must run again whenever Rebuild replaces the list.
        b->SetGradient(shown ? &m_samples[size_t(index)] : nullptr);
        b->SetSelected(shown && index == m_nSelected);
    }
}
