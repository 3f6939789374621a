#pragma once
// What the input method is still composing is typed text. Qt commits it when
// the focus moves to another field, but not when a menu dropped down by its
// Alt letter takes the keys, nor when a window is closed around the field by
// its close box, Alt+F4 or the window menu: the window's own close handling
// reads its fields before the reading is in them, and a commit that comes
// once the keys are elsewhere goes nowhere. Every such way out commits the
// reading into its editor first.

namespace ui {

// Once per process: the input method commits into the editor with the focus
// before a shortcut acts and before a window that holds the focus closes.
void InstallReadingCommit();

} // namespace ui
