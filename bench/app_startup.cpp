// Start-up of the program as the user meets it: each start is a new process
// of the real program, offscreen, timed from the start to its first idle
// pass, where VESK_EXIT_AT_IDLE ends it.
//  - BM_MainWindowToIdle: "vesk --no-splash", the empty main window.
//  - BM_NewLayoutToIdle: "vesk" with its splash window, which stays for its
//    fixed 1.2 s and then starts a new layout: idle with the layout open
//    (the settings say to start without the start menu).
// Settings, user data and caches live in a private folder for the run; the
// first start fills the caches (font facts, paper lists) and is reported as
// cold_ms, the iterations are warm starts.
//
// The baseline in the same run is this program started anew as a bare main
// window with a menu bar, a tool bar and a status bar, up to its first idle
// pass; the ratio is printed as a counter.
#include "BenchSupport.h"

#include "platform/Profile.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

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

// Seconds from spawning the program to its end; aborts when it fails.
double TimeProcess(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        std::abort();
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end cleanly (status %d)\n", argv[0], status);
        std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The environment of the run: this one's, offscreen, with private folders.
std::vector<std::string> RunEnvironment(const QTemporaryDir &dir)
{
    static const char *const replaced[] = {"QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
                                           "XDG_CACHE_HOME=", "VESK_DATA_DIR=", "VESK_EXIT_AT_IDLE="};
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        bool keep = true;
        for (const char *r : replaced)
            keep = keep && std::strncmp(*e, r, std::strlen(r)) != 0;
        if (keep)
            env.emplace_back(*e);
    }
    const std::string root = dir.path().toStdString();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_CONFIG_HOME=" + root + "/config");
    env.push_back("XDG_DATA_HOME=" + root + "/share");
    env.push_back("XDG_CACHE_HOME=" + root + "/cache");
    env.push_back("VESK_DATA_DIR=" + bench::DataFolderWith("Vesk15.VLI"));
    env.push_back("VESK_EXIT_AT_IDLE=1");
    return env;
}

void RunStart(benchmark::State &state, const std::vector<std::string> &programArgs, bool withoutStartMenu = false)
{
    QTemporaryDir dir;
    if (withoutStartMenu) {
        Profile settings(dir.filePath(QStringLiteral("config/PELOR SYSTEMS/Vesk.ini")));
        settings.WriteProfileInt("Config", "OpeningType", 1);
        settings.sync();
    }
    const std::vector<std::string> env = RunEnvironment(dir);
    std::vector<std::string> args{VESK_PROGRAM};
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    const std::vector<std::string> bare{SelfPath(), kBareWindowSwitch};
    const double cold = TimeProcess(args, env);
    double app = 0, baseline = 0;
    for (auto _ : state) {
        const double s = TimeProcess(args, env);
        state.SetIterationTime(s);
        app += s;
        baseline += TimeProcess(bare, env);
    }
    const double n = double(state.iterations());
    state.counters["cold_ms"] = cold * 1000;
    state.counters["bare_ms"] = baseline * 1000 / n;
    state.counters["ratio_to_bare_window"] = baseline > 0 ? app / baseline : 0;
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
BENCHMARK(BM_NewLayoutToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
