/*
 * Formats the version numbers on the first call and returns that same text afterwards.
 */
#include "app/Version.h"

#include <cstdio>

namespace app {

VersionNumbers versionNumbers()
{
    return {0, 1, 0, 0};
}

const char *versionString()
{
    static const auto text = [] {
        const VersionNumbers v = versionNumbers();
        // Static because the returned pointer must outlive the lambda.
        static char buf[48];
        std::snprintf(buf, sizeof buf, "%d.%02d.%d", v.major, 10 * v.minor + v.third, v.build);
        return buf;
    }();
    return text;
}

} // namespace app
