// Start-up of the program as the user meets it: each start is a new process
// of the real program, offscreen, timed from the start to its first idle
// pass with the start done, where VESK_EXIT_AT_IDLE ends it.
//  - BM_NewLayoutToIdle: "vesk --no-splash" with the settings saying to
//    start with a new layout: idle with the layout open in its window. This
//    is start-up as such, the figure to hold against the bare window.
//  - BM_MainWindowToIdle: "vesk --no-splash", the main window with the start
//    menu it opens with on a first start.
//  - BM_NewLayoutBehindSplash: "vesk" with its splash window and the new
//    layout made behind it: idle with the layout ready while the splash
//    window still stands. The user meets the layout when the splash window
//    closes, at the later of this and its fixed time (splash_ms), unless a
//    key or click closes it sooner.
//  - BM_LayoutAndDataWindow: "vesk --no-splash" with a new layout, whose data
//    window is opened and drawn before the end: the peak memory of the
//    program in use.
// Settings, user data and caches live in a private folder for the run; the
// first start fills the caches (font facts, paper lists) and is reported as
// cold_ms and cold_peak_mb, the iterations are warm starts (peak_mb is the
// largest peak resident size of them).
//
// The baseline is a bare Qt program started anew (bench_app_startup_bare):
// a main window with a menu bar, a tool bar and a status bar, up to its
// first idle pass. Both sides run in turn, pinned to the same core, with
// the same heap settings (bench::kHeapTunables). Each benchmark prints the
// medians of both (ms, bare_ms), their ratio (ratio_to_bare_window) and the
// fixed costs beside them: load_ms and bare_load_ms, each program loaded
// with its libraries and ended before its application exists ("vesk
// --version", "bench_app_startup_bare --load-only"), and splash_ms where
// the splash window stands.
#include "BenchSupport.h"

#include "app/SplashWnd.h"
#include "platform/Profile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Seconds from spawning the program to its end, and its peak size; aborts
// when it fails.
bench::ProcessRun RunProcess(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    bench::ProcessRun run;
    if (!bench::RunProcess(args, env, bench::LastAllowedCpu(), run))
        std::abort();
    return run;
}

// The environment of the run: this one's, offscreen, with private folders
// and the shared heap settings.
std::vector<std::string> RunEnvironment(const QTemporaryDir &dir, const char *exitAtIdle)
{
    const std::string root = dir.path().toStdString();
    return bench::EnvironmentWith({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + root + "/config",
                                   "XDG_DATA_HOME=" + root + "/share", "XDG_CACHE_HOME=" + root + "/cache",
                                   "VESK_DATA_DIR=" + bench::DataFolderWith("Vesk15.VLI"),
                                   std::string("VESK_EXIT_AT_IDLE=") + exitAtIdle, bench::kHeapTunables});
}

// The program loaded and ended before its application exists.
double LoadSeconds(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i)
        runs.push_back(RunProcess(args, env).wall);
    return bench::Median(runs);
}

void RunStart(benchmark::State &state, const std::vector<std::string> &programArgs, bool withoutStartMenu = false,
              const char *exitAtIdle = "1")
{
    QTemporaryDir dir;
    if (withoutStartMenu) {
        Profile settings(dir.filePath(QStringLiteral("config/PELOR SYSTEMS/Vesk.ini")));
        settings.WriteProfileInt("Config", "OpeningType", 1);
        settings.sync();
    }
    const std::vector<std::string> env = RunEnvironment(dir, exitAtIdle);
    std::vector<std::string> args{VESK_PROGRAM};
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    const std::vector<std::string> bare{VESK_BARE_PROGRAM};
    const bench::ProcessRun cold = RunProcess(args, env);
    RunProcess(bare, env);
    std::vector<double> app, baseline;
    double peak = 0, barePeak = 0;
    for (auto _ : state) {
        const bench::ProcessRun run = RunProcess(args, env);
        state.SetIterationTime(run.wall);
        app.push_back(run.wall);
        peak = std::max(peak, run.peakMb);
        const bench::ProcessRun bareRun = RunProcess(bare, env);
        baseline.push_back(bareRun.wall);
        barePeak = std::max(barePeak, bareRun.peakMb);
    }
    const double median = bench::Median(app), bareMedian = bench::Median(baseline);
    state.counters["ms"] = median * 1000;
    state.counters["bare_ms"] = bareMedian * 1000;
    state.counters["ratio_to_bare_window"] = bareMedian > 0 ? median / bareMedian : 0;
    state.counters["load_ms"] = LoadSeconds({VESK_PROGRAM, "--version"}, env) * 1000;
    state.counters["bare_load_ms"] = LoadSeconds({VESK_BARE_PROGRAM, "--load-only"}, env) * 1000;
    state.counters["cold_ms"] = cold.wall * 1000;
    state.counters["cold_ratio_to_bare_window"] = bareMedian > 0 ? cold.wall / bareMedian : 0;
    state.counters["peak_mb"] = peak;
    state.counters["cold_peak_mb"] = cold.peakMb;
    state.counters["bare_peak_mb"] = barePeak;
}

void BM_NewLayoutToIdle(benchmark::State &state)
{
    RunStart(state, {"--no-splash"}, true);
}
BENCHMARK(BM_NewLayoutToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_MainWindowToIdle(benchmark::State &state)
{
    RunStart(state, {"--no-splash"});
}
BENCHMARK(BM_MainWindowToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_NewLayoutBehindSplash(benchmark::State &state)
{
    RunStart(state, {}, true);
    state.counters["splash_ms"] = CSplashWnd::kShowMilliseconds;
}
BENCHMARK(BM_NewLayoutBehindSplash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayoutAndDataWindow(benchmark::State &state)
{
    RunStart(state, {"--no-splash"}, true, "data-window");
}
BENCHMARK(BM_LayoutAndDataWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
