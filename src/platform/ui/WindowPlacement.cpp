#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {
// What a window manager's border is taken to be before the window is framed.
constexpr int kUnknownBorder = 4;
} // namespace

std::string WindowPlacement::ToProfileText() const
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", flags, showCmd, minPosition.x, minPosition.y,
                  maxPosition.x, maxPosition.y, normalPosition.left, normalPosition.top, normalPosition.right,
                  normalPosition.bottom);
    return buf;
}

std::optional<WindowPlacement> WindowPlacement::FromProfileText(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    WindowPlacement wp;
    int n = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &wp.flags, &wp.showCmd, &wp.minPosition.x,
                        &wp.minPosition.y, &wp.maxPosition.x, &wp.maxPosition.y, &wp.normalPosition.left,
                        &wp.normalPosition.top, &wp.normalPosition.right, &wp.normalPosition.bottom);
    if (n != 10)
        return std::nullopt;
    wp.length = 44;
    return wp;
}

WindowPlacement GetWindowPlacement(const QWidget *w)
{
    WindowPlacement wp;
    if (!w->isVisible())
        wp.showCmd = SW_HIDE;
    else if (w->isMinimized())
        wp.showCmd = SW_SHOWMINIMIZED;
    else if (w->isMaximized())
        wp.showCmd = SW_SHOWMAXIMIZED;
    else
        wp.showCmd = SW_SHOWNORMAL;
    // The normal rectangle is the one the window returns to: while it is
    // maximised or minimised that is its remembered normal geometry. A
    // top-level window keeps the area inside its frame: the window manager
    // draws the frame around it, and its size is known only once the window
    // shows, after the rectangle has been applied. An MDI window's frame is
    // its own.
    QRect r = (w->isMaximized() || w->isMinimized()) && w->isWindow() ? w->normalGeometry() : w->geometry();
    if (!r.isValid())
        r = w->geometry();
    wp.normalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return wp;
}

QRect KeepOnScreen(const QRect &rect, const QRect &area, int titleHeight)
{
    QRect r = rect;
    if (!r.intersects(area)) {
        // Nothing of it shows (saved on a screen that is gone, or beyond the
        // area's edge): a title bar alone at an edge is hard to find, so the
        // whole window comes onto the area, its top-left corner first when
        // it is larger.
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top() + titleHeight, std::min(r.top(), area.bottom() + 1 - r.height())));
        return r;
    }
    // The title bar, above the rectangle, within the area top to bottom,
    // and enough of it across to take hold of.
    if (r.top() - titleHeight < area.top())
        r.moveTop(area.top() + titleHeight);
    else if (r.top() > area.bottom())
        r.moveTop(std::max(area.bottom() - titleHeight, area.top() + titleHeight));
    const int grip = std::min(r.width(), 100);
    if (r.right() < area.left() + grip - 1)
        r.moveLeft(area.left());
    else if (r.left() > area.right() - grip + 1)
        r.moveRight(area.right());
    return r;
}

QRect GrowWithin(const QRect &rect, const QSize &size, const QRect &area)
{
    QRect r(rect.topLeft(), size);
    // Only the growth is taken back: what the saved rectangle itself had
    // beyond the edge stays as the user left it.
    auto back = [](int grownEnd, int savedEnd, int areaEnd, int start, int areaStart) {
        const int over = grownEnd - std::max(savedEnd, areaEnd);
        return over > 0 ? std::min(over, std::max(0, start - areaStart)) : 0;
    };
    r.translate(-back(r.right(), rect.right(), area.right(), r.left(), area.left()),
                -back(r.bottom(), rect.bottom(), area.bottom(), r.top(), area.top()));
    return r;
}

QRect WhollyWithin(const QRect &rect, const QRect &area)
{
    QRect r = rect;
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

QRect PlacedRect(const QWidget *w, const WindowPlacement &wp)
{
    const IntRect &n = wp.normalPosition;
    QRect r(n.left, n.top, n.Width(), n.Height());
    const bool usable = !r.isEmpty();
    // The size the window will really have: no smaller than its bars and
    // controls allow. The place is chosen for that size, not for the saved
    // one the window cannot take.
    const QSize real = usable ? QLayout::closestAcceptableSize(w, r.size()).expandedTo(w->minimumSize()) : QSize();
    if (usable && w->isWindow() && !QGuiApplication::screens().isEmpty()) {
        // A window saved on a screen that is gone, or with its title bar
        // above the screen, would be out of reach: its title bar comes back
        // onto the screen it overlaps most.
        QScreen *best = QGuiApplication::primaryScreen();
        qint64 most = 0;
        for (QScreen *s : QGuiApplication::screens()) {
            const QRect common = s->availableGeometry().intersected(r);
            if (qint64(common.width()) * common.height() > most) {
                most = qint64(common.width()) * common.height();
                best = s;
            }
        }
        // The frame's own title bar height once the window has shown; before
        // that the style's.
        int title = w->geometry().top() - w->frameGeometry().top();
        if (title <= 0)
            title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
        if (best) {
            // The window manager's borders count for the screen's edges as
            // much as the window: known once the window manager has framed
            // it (which may come after it shows); until then the title bar
            // by the style's height and a border of a few pixels.
            const QRect inner = w->geometry(), outer = w->frameGeometry();
            const bool framed = inner != outer;
            const int border = framed ? 0 : kUnknownBorder;
            const QMargins frame(std::max(border, inner.left() - outer.left()),
                                 std::max({0, inner.top() - outer.top(), title}),
                                 std::max(border, outer.right() - inner.right()),
                                 std::max(border, outer.bottom() - inner.bottom()));
            const QRect area = best->availableGeometry();
            // Saved on a larger screen (a big monitor, then a laptop), the
            // window comes back no larger than this screen shows, its title
            // bar and borders included, unless its bars will not let it.
            const QSize fits = real.boundedTo(area.marginsRemoved(frame).size()).expandedTo(w->minimumSize());
            const QRect saved = r.marginsAdded(frame);
            QRect grown = GrowWithin(saved, fits.grownBy(frame), area);
            // What was larger than the area fills it from its edge.
            if (saved.width() > area.width())
                grown.moveLeft(area.left());
            if (saved.height() > area.height())
                grown.moveTop(area.top());
            r = KeepOnScreen(grown.marginsRemoved(frame), area, std::max(title, 0));
        }
    } else if (usable && qobject_cast<const QMdiSubWindow *>(w) && w->parentWidget()) {
        // An MDI window's frame carries its own title bar and its borders to
        // size it by; a window partly out of the area shows a corner the
        // user can hardly take hold of. It comes wholly into the area, no
        // larger than the area (saved while the main window was larger).
        const QRect area = w->parentWidget()->rect();
        r = WhollyWithin(QRect(r.topLeft(), real.boundedTo(area.size()).expandedTo(w->minimumSize())), area);
    }
    return usable ? r : QRect();
}

void SetWindowPlacement(QWidget *w, const WindowPlacement &wp)
{
    const QRect r = PlacedRect(w, wp);
    const bool usable = !r.isEmpty();
    if (usable)
        w->setGeometry(r);
    switch (wp.showCmd) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    default:
        w->showNormal();
        // Showing places a new MDI window by the area's own rule.
        if (usable)
            w->setGeometry(r);
        break;
    }
}

} // namespace ui
