#pragma once
// Whether a command would run: asks a target's routing (the same order as
// running the command) only whether some target has a handler for it,
// without running any handler or update handler.

namespace ui {

class CmdTarget;

bool HasCommandHandler(CmdTarget &route, unsigned id);

} // namespace ui
