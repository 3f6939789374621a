#include "app/Version.h"

namespace app {
const char *versionString()
{
    return "0.1.0";
}
} // namespace app
