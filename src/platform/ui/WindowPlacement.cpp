#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace ui {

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
    // maximised or minimised that is its remembered normal geometry.
    QRect r = (w->isMaximized() || w->isMinimized()) && w->isWindow() ? w->normalGeometry() : w->frameGeometry();
    if (!r.isValid())
        r = w->geometry();
    wp.normalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return wp;
}

void SetWindowPlacement(QWidget *w, const WindowPlacement &wp)
{
    const IntRect &n = wp.normalPosition;
    QRect r(n.left, n.top, n.Width(), n.Height());
    bool usable = !r.isEmpty();
    if (usable && w->isWindow()) {
        // A window saved on a screen that is gone would open out of reach.
        usable = false;
        for (QScreen *s : QGuiApplication::screens())
            if (s->availableGeometry().intersects(r))
                usable = true;
        if (QGuiApplication::screens().isEmpty())
            usable = true;
    }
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
        if (usable) {
            // The rectangle is the outer frame; the geometry is inside it.
            const QRect frame = w->frameGeometry(), inner = w->geometry();
            const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                             frame.bottom() - inner.bottom());
            w->setGeometry(w->isWindow() ? r.marginsRemoved(m) : r);
        }
        break;
    }
}

} // namespace ui
