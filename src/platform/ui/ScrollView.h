#pragma once
// A view larger than its window: a total size in device pixels, two scroll
// bars of its own along the right and bottom edges, and a scroll position
// that moves the picture. OnPrepareDC puts the viewport origin at minus the
// scroll position, so derived views draw in their own coordinates.

#include "platform/ui/View.h"

class QScrollBar;

namespace ui {

class ScrollView : public View
{
public:
    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    // Sizes in device pixels: the whole picture, one page and one line step.
    void SetScrollSizes(IntSize total, IntSize page, IntSize line);
    IntSize GetTotalSize() const { return m_total; }
    IntPoint GetScrollPosition() const;
    // Moves to p (kept within the range); the picture scrolls, and only what
    // came into view is drawn again.
    void ScrollToPosition(IntPoint p);
    // The largest position of a bar (0 horizontal, 1 vertical).
    int GetScrollLimit(int bar) const;
    // The area the picture is shown in: the widget less the scroll bars.
    IntRect GetClientRect() const;
    QScrollBar *ScrollBar(int bar) const { return bar == 0 ? m_hBar : m_vBar; }
    // The thickness of a scroll bar, in pixels.
    static int ScrollBarExtent();

    void OnPrepareDC(Dc &dc) override;

protected:
    // The position changed (by a bar, a wheel or ScrollToPosition).
    virtual void OnScrolled() {}
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateBars();
    void OnBarMoved();

    QScrollBar *m_hBar;
    QScrollBar *m_vBar;
    IntSize m_total{0, 0};
    IntSize m_page{256, 256};
    IntSize m_line{16, 16};
    IntPoint m_shown{0, 0};
    bool m_syncing = false;
};

} // namespace ui
