#pragma once
// What the benchmarks share: an application on the offscreen platform for
// those that make widgets, and the data the program ships, found in ./data,
// $VESK_SOURCE_DIR/data or a data folder beside or above the build.

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

inline void EnsureApplication()
{
    static QApplication *app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "vesk_bench";
        static char *argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// The folder of the shipped data that holds file; aborts when none does.
inline std::string DataFolderWith(const char *file)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates{"data"};
    if (const char *src = std::getenv("VESK_SOURCE_DIR"))
        candidates.emplace_back(fs::path(src) / "data");
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path dir = exe.parent_path(); !ec && !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        candidates.push_back(dir / "data");
    for (const auto &c : candidates)
        if (fs::exists(c / file))
            return c.string();
    std::abort();
}

// The shipped paper list.
inline std::string ShippedList()
{
    return (std::filesystem::path(DataFolderWith("Vesk15.VLI")) / "Vesk15.VLI").string();
}

// Repaint figures: n runs of ours, then n runs of the baseline, timed
// apart; the seconds of each side are added to the totals.
template <class Ours, class Baseline>
void TimeBoth(int n, Ours &&ours, Baseline &&baseline, double &oursTotal, double &baselineTotal)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i)
        ours();
    const auto t1 = Clock::now();
    for (int i = 0; i < n; ++i)
        baseline();
    const auto t2 = Clock::now();
    oursTotal += std::chrono::duration<double>(t1 - t0).count();
    baselineTotal += std::chrono::duration<double>(t2 - t1).count();
}

} // namespace bench
