/*
 * Moves and resizes child controls when their parent changes size, according to anchoring flags.
 * AddItem records each control's rectangle and, once, the parent's size; Arrange then works from
 * these records. Since growth is measured against the recorded size and not the previous one,
 * repeated resizing does not add up errors in anchored edges.
 */
#include "foundation/widgets/ArrangeItem.h"

#include <QWidget>

namespace {

// One axis: the new start and end from the recorded ones, the present
// extent and the window's growth, as the two anchoring bits ask.
void ArrangeAxis(bool keepStart, bool keepEnd, int recStart, int recEnd, int curStart, int curLen, int growth,
                 int &start, int &end)
{
    // With recorded edges 10 and 50, a length of 40 and growth 20, both bits give 10-70, the end
    // bit alone 30-70, and the start bit alone 10-50.
    if (keepStart && keepEnd) {
        start = recStart;
        end = recEnd + growth;
    } else if (keepEnd) {
        end = recEnd + growth;
        start = end - curLen;
    } else if (keepStart) {
        start = recStart;
        end = start + curLen;
    } else {
        start = curStart;
        end = curStart + curLen;
    }
}

} // namespace

void CArrangeItem::AddItem(QWidget *control, int flags)
{
    if (!flags || !control)
        return;
    QWidget *parent = control->parentWidget();
    if (!parent)
        return;
    auto entry = std::make_unique<Entry>();
    entry->control = control;
    entry->flags = flags;
    entry->rect = control->geometry();
    m_entries.push_back(std::move(entry));
    // The first item sets the base size for all, so later items need to be added while the parent
    // still has that size.
    if (m_width == 0 || m_height == 0) {
        m_width = parent->width();
        m_height = parent->height();
    }
}

void CArrangeItem::Arrange(QWidget *parent)
{
    if (!parent || m_width == 0 || m_height == 0 || parent->window()->isMinimized())
        return;
    const int dw = parent->width() - m_width;
    const int dh = parent->height() - m_height;
    for (const auto &e : m_entries) {
        QWidget *c = e->control;
        const QRect cur = c->geometry();
        // Repaints the area the control is about to leave.
        parent->update(cur);
        // Rectangles here run to right + 1 and bottom + 1, as the recorded
        // edges are kept.
        int left, right, top, bottom;
        ArrangeAxis(e->flags & ARRANGE_LEFT, e->flags & ARRANGE_RIGHT, e->rect.left(), e->rect.left() + e->rect.width(),
                    cur.left(), cur.width(), dw, left, right);
        ArrangeAxis(e->flags & ARRANGE_TOP, e->flags & ARRANGE_BOTTOM, e->rect.top(), e->rect.top() + e->rect.height(),
                    cur.top(), cur.height(), dh, top, bottom);
        c->setGeometry(QRect(left, top, right - left, bottom - top));
        c->update();
    }
}

CArrangeItem::Entry *CArrangeItem::FindItem(const QWidget *control)
{
    for (const auto &e : m_entries)
        if (e->control == control)
            return e.get();
    return nullptr;
}

void RedrawPreviewFrame(QWidget *dialog)
{
    if (!dialog)
        return;
    auto *frame = dialog->findChild<QWidget *>(QStringLiteral("id1406"));
    if (!frame)
        return;
    // The frame may be nested deeper, so its origin is mapped to dialog coordinates.
    dialog->update(QRect(frame->mapTo(dialog, QPoint(0, 0)), frame->size()));
}
