#pragma once

namespace app {
// The program's version, as `vesk --version` prints it.
const char *versionString();
} // namespace app
