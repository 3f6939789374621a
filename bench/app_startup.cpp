// Start-up of the program as the user meets it: each start is a new process
// of the real program, offscreen, timed from the start to its first idle
// pass with the start done, where VESK_EXIT_AT_IDLE ends it.
//  - BM_MainWindowToIdle: "vesk --no-splash", the main window with the start
//    menu it opens with on a first start.
//  - BM_NewLayoutToIdle: "vesk" with its splash window, the settings saying
//    to start with a new layout: idle with the layout open. The layout is
//    made behind the splash window, which stands its fixed 1.2 s over the
//    ready window unless a key or click closes it sooner.
//  - BM_LayoutAndDataWindow: "vesk --no-splash" with a new layout, whose data
//    window is opened and drawn before the end: the peak memory of the
//    program in use.
// Settings, user data and caches live in a private folder for the run; the
// first start fills the caches (font facts, paper lists) and is reported as
// cold_ms and cold_peak_mb, the iterations are warm starts (peak_mb is the
// largest peak resident size of them).
//
// The baseline in the same run is this program started anew as a bare main
// window with a menu bar, a tool bar and a status bar, up to its first idle
// pass; the ratio is printed as a counter, its peak size as bare_peak_mb.
#include "BenchSupport.h"

#include "platform/Profile.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kBareWindowSwitch = "--bare-window";

// The bare window as its own process: shown, then ended at the first idle.
int RunBareWindow(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("ファイル(&F)"))->addAction(QStringLiteral("開く"));
    w.addToolBar(QStringLiteral("標準"))->addAction(QStringLiteral("新規"));
    w.statusBar()->showMessage(QStringLiteral("レディ"));
    w.resize(1024, 768);
    w.show();
    QTimer::singleShot(0, [] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    return app.exec();
}

std::string SelfPath()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        std::abort();
    buf[n] = 0;
    return buf;
}

// Seconds from spawning the program to its end, and its peak size; aborts
// when it fails.
bench::ProcessRun RunProcess(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    bench::ProcessRun run;
    if (!bench::RunProcess(args, env, -1, run))
        std::abort();
    return run;
}

// The environment of the run: this one's, offscreen, with private folders.
std::vector<std::string> RunEnvironment(const QTemporaryDir &dir, const char *exitAtIdle)
{
    const std::string root = dir.path().toStdString();
    return bench::EnvironmentWith({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + root + "/config",
                                   "XDG_DATA_HOME=" + root + "/share", "XDG_CACHE_HOME=" + root + "/cache",
                                   "VESK_DATA_DIR=" + bench::DataFolderWith("Vesk15.VLI"),
                                   std::string("VESK_EXIT_AT_IDLE=") + exitAtIdle});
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
    const std::vector<std::string> bare{SelfPath(), kBareWindowSwitch};
    const bench::ProcessRun cold = RunProcess(args, env);
    double app = 0, baseline = 0, peak = 0, barePeak = 0;
    for (auto _ : state) {
        const bench::ProcessRun run = RunProcess(args, env);
        state.SetIterationTime(run.wall);
        app += run.wall;
        peak = std::max(peak, run.peakMb);
        const bench::ProcessRun bareRun = RunProcess(bare, env);
        baseline += bareRun.wall;
        barePeak = std::max(barePeak, bareRun.peakMb);
    }
    const double n = double(state.iterations());
    state.counters["cold_ms"] = cold.wall * 1000;
    state.counters["bare_ms"] = baseline * 1000 / n;
    state.counters["ratio_to_bare_window"] = baseline > 0 ? app / baseline : 0;
    state.counters["cold_ratio_to_bare_window"] = baseline > 0 ? cold.wall * n / baseline : 0;
    state.counters["peak_mb"] = peak;
    state.counters["cold_peak_mb"] = cold.peakMb;
    state.counters["bare_peak_mb"] = barePeak;
}

void BM_MainWindowToIdle(benchmark::State &state)
{
    RunStart(state, {"--no-splash"});
}
BENCHMARK(BM_MainWindowToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NewLayoutToIdle(benchmark::State &state)
{
    RunStart(state, {}, true);
}
BENCHMARK(BM_NewLayoutToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LayoutAndDataWindow(benchmark::State &state)
{
    RunStart(state, {"--no-splash"}, true, "data-window");
}
BENCHMARK(BM_LayoutAndDataWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kBareWindowSwitch) == 0)
        return RunBareWindow(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
