#pragma once
// Where a window stands: its show state and its normal rectangle, the record
// that is saved in the profile between runs so that windows open where the
// user left them.

#include "platform/Types.h"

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
    IntRect normalPosition{0, 0, 0, 0}; // outer frame, in parent coordinates

    bool operator==(const WindowPlacement &) const = default;

    // "flags,show,minx,miny,maxx,maxy,left,top,right,bottom"
    std::string ToProfileText() const;
    // Nothing unless the text holds all ten numbers; an empty or damaged
    // text never moves a window somewhere odd.
    static std::optional<WindowPlacement> FromProfileText(const std::string &text);
};

// The widget's placement (top-level windows and MDI children alike).
WindowPlacement GetWindowPlacement(const QWidget *widget);
// Moves, sizes and shows (or hides) the widget as the placement says. A
// rectangle that is empty or lies wholly off every screen is not applied.
void SetWindowPlacement(QWidget *widget, const WindowPlacement &placement);

} // namespace ui
