// Test entry point: a QApplication on the offscreen platform, so that tests of
// drawing, fonts and dialogs run without a display.
#include "RunTests.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return RunTests(argc, argv);
}
