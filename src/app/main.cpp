#include "app/Version.h"
#include "platform/FontAliases.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vesk %s\n", app::versionString());
            return 0;
        }
    }
    // The Windows face names of documents draw with the installed Japanese
    // faces in widgets and Qt text as in our own outlines.
    fonts::installAliases();
    QApplication application(argc, argv);
    std::fprintf(stderr, "vesk: the application window is not built yet\n");
    return 0;
}
