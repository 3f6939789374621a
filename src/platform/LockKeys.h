#pragma once
// The state of the keyboard's lock keys, for the status bar's indicators.
// Only an X11 session can tell it: elsewhere (Wayland, the offscreen platform)
// the answer is "unknown" and the indicators stay blank rather than show a
// state they cannot know.

#include <optional>

namespace lockkeys {

struct State {
    bool capsLock = false;
    bool numLock = false;
};

// The lock keys as the display server sees them now, or nothing where the
// session gives no way to read them.
std::optional<State> current();

} // namespace lockkeys
