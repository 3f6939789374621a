/*
 * Turns the values of two scroll bars into movement of the view's mirror. User moves,
 * ScrollToPosition and range changes all end in OnBarMoved, which compares the bars with m_shown,
 * the position the mirror currently matches, and scrolls by the difference. m_syncing holds it
 * back while several bar properties change together.
 */
#include "platform/ui/ScrollView.h"

#include "platform/Dc.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace ui {

ScrollView::ScrollView(QWidget *parent)
    : View(parent), m_hBar(new QScrollBar(Qt::Horizontal, this)), m_vBar(new QScrollBar(Qt::Vertical, this))
{
    m_hBar->setCursor(Qt::ArrowCursor);
    m_vBar->setCursor(Qt::ArrowCursor);
    QObject::connect(m_hBar, &QScrollBar::valueChanged, this, [this](int) { OnBarMoved(); });
    QObject::connect(m_vBar, &QScrollBar::valueChanged, this, [this](int) { OnBarMoved(); });
    UpdateBars();
}

ScrollView::~ScrollView() = default;

int ScrollView::ScrollBarExtent()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

IntRect ScrollView::GetClientRect() const
{
    const int e = ScrollBarExtent();
    return {0, 0, std::max(0, width() - e), std::max(0, height() - e)};
}

IntPoint ScrollView::GetScrollPosition() const
{
    return {m_hBar->value(), m_vBar->value()};
}

int ScrollView::GetScrollLimit(int bar) const
{
    return (bar == 0 ? m_hBar : m_vBar)->maximum();
}

void ScrollView::SetScrollSizes(IntSize total, IntSize page, IntSize line)
{
    m_total = {std::max(0, total.cx), std::max(0, total.cy)};
    m_page = page;
    m_line = line;
    UpdateBars();
}

void ScrollView::ScrollToPosition(IntPoint p)
{
    // Both bars are set before OnBarMoved runs, so a diagonal move is one scroll. The bars clamp p
    // to their ranges.
    m_syncing = true;
    m_hBar->setValue(p.x);
    m_vBar->setValue(p.y);
    m_syncing = false;
    OnBarMoved();
}

void ScrollView::OnPrepareDC(Dc &dc)
{
    // Uses m_shown, not the bars' values, so drawing agrees with the pixels already in the mirror.
    dc.SetViewportOrg(-m_shown.x, -m_shown.y);
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    // The base class resizes the mirror first; UpdateBars may then scroll it.
    View::resizeEvent(event);
    UpdateBars();
}

void ScrollView::UpdateBars()
{
    const int e = ScrollBarExtent();
    const IntRect c = GetClientRect();
    m_hBar->setGeometry(0, c.bottom, c.right, e);
    m_vBar->setGeometry(c.right, 0, e, c.bottom);
    // Narrowing a range can clamp a value and emit valueChanged halfway through; the closing
    // OnBarMoved handles any such shift once. A total width of 1000 in a client width of 300 gives
    // positions 0 to 700.
    m_syncing = true;
    m_hBar->setRange(0, std::max(0, m_total.cx - c.Width()));
    m_vBar->setRange(0, std::max(0, m_total.cy - c.Height()));
    m_hBar->setPageStep(std::max(1, m_page.cx));
    m_vBar->setPageStep(std::max(1, m_page.cy));
    m_hBar->setSingleStep(std::max(1, m_line.cx));
    m_vBar->setSingleStep(std::max(1, m_line.cy));
    m_syncing = false;
    OnBarMoved();
}

void ScrollView::OnBarMoved()
{
    if (m_syncing)
        return;
    const IntPoint now = GetScrollPosition();
    if (now.x == m_shown.x && now.y == m_shown.y)
        return;
    // The picture moves against the scroll position: going from 0 to 30 gives dx = -30, to the
    // left.
    const int dx = m_shown.x - now.x, dy = m_shown.y - now.y;
    // Stored before OnScrolled, so drawing done there already uses the new origin.
    m_shown = now;
    ScrollMirror(dx, dy, GetClientRect());
    OnScrolled();
}

} // namespace ui
