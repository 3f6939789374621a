#pragma once
// Points SANE at a private configuration folder that enables only its "test"
// backend (two virtual devices, test:0 and test:1), so that scans run
// without hardware and without probing the machine's own scanners. Call
// before the scanner library is first opened in the test.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace testsane {

inline void UseTestBackend()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        QFile dll(dir.filePath("dll.conf"));
        if (!dll.open(QIODevice::WriteOnly))
            return false;
        dll.write("test\n");
        dll.close();
        qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
        // Kept loaded after the library closes, so that leak reports of
        // the backend itself name it (see scripts/lsan.supp).
        for (const char *path : {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", "libsane-test.so.1"})
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE))
                break;
        return true;
    }();
    (void)ready;
}


// Runs a test body that cancels a scan half way in a process of its own. The
// test backend ends its reader thread by cancelling it, which could leave a
// lock of the C library taken (the program now makes that cancellation a
// deferred one, see src/platform/scanner/ReaderThreads.cpp); whatever the
// backend leaves behind goes with the child, which leaves without its exit
// handlers, its failures giving the exit code.
template <class Body>
void RunCancellingInChild(Body body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace testsane
