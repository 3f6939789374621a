#pragma once
// Where a window stands: its show state and its normal rectangle, the record
// that is saved in the profile between runs so that windows open where the
// user left them.

#include "platform/Types.h"

#include <QRect>
#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace ui {

// Show states.
constexpr unsigned SW_HIDE = 0;
constexpr unsigned SW_SHOWNORMAL = 1;
constexpr unsigned SW_SHOWMINIMIZED = 2;
constexpr unsigned SW_SHOWMAXIMIZED = 3;
constexpr unsigned SW_SHOWMINNOACTIVE = 7;

struct WindowPlacement {
    unsigned length = 44; // size of the record, as stored
    unsigned flags = 0;
    unsigned showCmd = SW_SHOWNORMAL;
    IntPoint minPosition{-1, -1};
    IntPoint maxPosition{-1, -1};
    // In parent coordinates: an MDI window's whole frame, a top-level
    // window's area inside the window manager's frame.
    IntRect normalPosition{0, 0, 0, 0};

    bool operator==(const WindowPlacement &) const = default;

    // "flags,show,minx,miny,maxx,maxy,left,top,right,bottom"
    std::string ToProfileText() const;
    // Nothing unless the text holds all ten numbers; an empty or damaged
    // text never moves a window somewhere odd.
    static std::optional<WindowPlacement> FromProfileText(const std::string &text);
};

// The widget's placement (top-level windows and MDI children alike).
WindowPlacement GetWindowPlacement(const QWidget *widget);
// Moves, sizes and shows (or hides) the widget as the placement says. An
// empty rectangle is not applied; a top-level window's title bar is kept on
// the screen it overlaps most, an MDI window wholly within its MDI area; a
// window saved larger than that is made no larger than it (its frame and
// title bar included).
void SetWindowPlacement(QWidget *widget, const WindowPlacement &placement);
// The rectangle SetWindowPlacement gives the widget (empty for an empty
// placement), without moving or showing it.
QRect PlacedRect(const QWidget *widget, const WindowPlacement &placement);
// rect moved so that its title bar, titleHeight pixels above it, lies within
// area top to bottom and shows at least 100 pixels of itself across; a rect
// that does not overlap area at all is moved wholly onto it.
QRect KeepOnScreen(const QRect &rect, const QRect &area, int titleHeight);
// rect grown to size from its top-left corner, then moved back by as much as
// the growth took it past area's right and bottom edges (never past the
// area's left and top edges).
QRect GrowWithin(const QRect &rect, const QSize &size, const QRect &area);
// rect moved wholly into area where it fits; where it does not, its left or
// top edge on the area's.
QRect WhollyWithin(const QRect &rect, const QRect &area);

} // namespace ui
