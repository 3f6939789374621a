#pragma once

namespace app {
// The program's version as its version record holds it: the product's
// major, minor and third numbers, and the build.
struct VersionNumbers {
    int major = 0, minor = 0, third = 0, build = 0;
};
VersionNumbers versionNumbers();
// The version as every place shows it (the splash window, the about box,
// `vesk --version`): the major number, ten times the minor number plus the
// third, and the build ("0.10.0"). One formatting, so that no two of them
// can disagree.
const char *versionString();
} // namespace app
