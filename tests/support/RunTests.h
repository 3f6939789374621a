#pragma once
// What every test program's main does once its surroundings are set: a
// QApplication, caches in a folder of the tests' own (so that a test run
// never writes into the user's home), and the GoogleTest run.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

inline int RunTests(int argc, char **argv)
{
    // The exit code of a run whose tests all skipped themselves (as automake's).
    constexpr int kAllSkipped = 77;
    // CTest hands every test one folder in the build tree, so that the font
    // facts are worked out once per build rather than once per test; a test
    // program started by hand takes a temporary folder that goes with it.
    std::unique_ptr<QTemporaryDir> ownCache;
    QString cache = QString::fromLocal8Bit(qgetenv("VESK_TEST_CACHE_HOME"));
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        ownCache = std::make_unique<QTemporaryDir>();
        cache = ownCache->path();
    }
    setenv("XDG_CACHE_HOME", QDir(cache).absolutePath().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    // By the time a test runs, Qt, fontconfig and the scanner library have
    // threads of their own: a death test's child made by a bare fork would
    // inherit whatever locks they held at that moment and could wait on one
    // for ever. In this style the child starts the test program afresh and
    // runs just that test. (The command line may still choose otherwise.)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A run in which every test skipped itself and none failed answers the
    // code CTest reads as skipped; any failure keeps the run failed.
    const auto *unit = ::testing::UnitTest::GetInstance();
    if (result == 0 && unit->test_to_run_count() > 0 && unit->successful_test_count() == 0 &&
        unit->skipped_test_count() > 0)
        return kAllSkipped;
    return result;
}
