// Start-up: from making the application object to the first idle pass of the
// main window, with the start command (a new layout on the paper used last,
// the paper lists read from their cache) run on the way, offscreen. The
// baseline in the same run is a bare main window with a menu bar, a tool bar
// and a status bar shown until its first idle pass; the ratio is printed as
// a counter.
//
// The shipped list is found in ./data, $VESK_SOURCE_DIR/data or beside the
// build.
#include "BenchSupport.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "platform/Profile.h"
#include "sheets/SheetList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Notes the first idle pass.
class TimedApp : public CVeskPrintApp
{
public:
    using CVeskPrintApp::CVeskPrintApp;
    bool OnIdle(long count) override
    {
        idle = true;
        return CVeskPrintApp::OnIdle(count);
    }
    bool idle = false;
};

using Clock = std::chrono::steady_clock;

double SecondsToIdle(const QTemporaryDir &dir, Profile &profile)
{
    const auto start = Clock::now();
    CommandLineInfo info;
    info.showSplash = false;
    TimedApp app(profile, info);
    app.m_strExecFolder = dir.filePath("prog");
    app.m_folders = UserFolders::Make(dir.filePath("share"), dir.filePath("docs"), app.m_strExecFolder, "Vesk");
    if (!app.InitInstance())
        std::abort();
    app.MainFrame()->show();
    // The start command, as the closing splash window posts it.
    app.MainFrame()->ExecuteCommand(app.m_nStartCommand);
    app.ScheduleIdle();
    while (!app.idle)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    app.CloseAllDocuments(true);
    return s;
}

double BareWindowToIdle()
{
    const auto start = Clock::now();
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("ファイル(&F)"))->addAction(QStringLiteral("開く"));
    w.addToolBar(QStringLiteral("標準"))->addAction(QStringLiteral("新規"));
    w.statusBar()->showMessage(QStringLiteral("レディ"));
    w.resize(1024, 768);
    w.show();
    bool idle = false;
    QTimer::singleShot(0, [&] { idle = true; });
    while (!idle)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_StartToIdle(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("prog"));
    QFile::copy(QString::fromStdString(bench::ShippedList()), dir.filePath("prog/Vesk15.VLI"));
    Profile profile;
    // A new layout on the paper used last is the start command.
    profile.WriteProfileInt("Config", "OpeningType", 1);
    {
        SheetStore warm; // the cache is written by the first load
        LoadAllSheetLists(warm, dir.filePath("prog").toStdString(), dir.filePath("prog").toStdString());
    }
    double app = 0, bare = 0;
    for (auto _ : state) {
        const double s = SecondsToIdle(dir, profile);
        state.SetIterationTime(s);
        app += s;
        bare += BareWindowToIdle();
    }
    state.counters["ratio_to_bare_window"] = bare > 0 ? app / bare : 0;
    state.counters["bare_ms"] = bare * 1000 / double(state.iterations());
}
BENCHMARK(BM_StartToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
