#pragma once
// What the benchmarks share: an application on the offscreen platform for
// those that make widgets, and the data the program ships, found in ./data,
// $VESK_SOURCE_DIR/data or a data folder beside or above the build.

#include <QApplication>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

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

// A program run to its end as a process of its own.
struct ProcessRun {
    double wall = 0, cpu = 0; // seconds from its start to its end; processor seconds
    double peakMb = 0;        // the largest resident size it reached
    std::string out;          // what it wrote on its standard output
};

// Runs a program with the environment, pinned to the core (anywhere when
// negative), to its end; false when it could not start or did not end
// with 0 (said on the error output).
inline bool RunProcess(const std::vector<std::string> &args, const std::vector<std::string> &env, int core,
                       ProcessRun &run)
{
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (core >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    run.out.clear();
    char buf[4096];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0)
        run.out.append(buf, size_t(got));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end cleanly (status %d)\n", argv[0], status);
        return false;
    }
    return true;
}

// This process's environment less the variables named (each "NAME="), with
// the ones given added.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string> &added)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        bool keep = true;
        for (const std::string &a : added)
            keep = keep && std::strncmp(*e, a.c_str(), a.find('=') + 1) != 0;
        if (keep)
            env.emplace_back(*e);
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

// The heap settings that both sides of a whole-process comparison run
// with: the ones the program sets for itself first thing (blocks below
// 32 MB from the heap, 64 MB kept free at its top). Without them the
// allocator's trimming flatters one side.
constexpr char kHeapTunables[] =
    "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=67108864";

// The core to pin runs to: the last one this process may use.
inline int LastAllowedCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    int last = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            last = c;
    return last;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace bench
