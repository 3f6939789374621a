// A key's reading on the screen: romaji keys pressed on a real X display
// (XTest) go through the real input method (IBus with Anthy) and come back
// as a reading; the time from the key sent to the window holding the
// reading flushed to the X server, in the design view's text pane of the
// running program and, in the same run on the same display, in a bare
// QLineEdit. Each side is a process of its own (this program started again
// for one side), so that the program's work per event falls on its side
// only, pinned to the same core with the same heap settings; the sides run
// in turn, twice each. Also the processor time the process spends per key
// (the idle pass that follows included) and the peak memory of each side.
// Prints the medians of each side and their ratio. Both editors hold a line
// of committed text before the readings.
//
//   bench_reading_latency [rounds]      (default 8 rounds of 10 keys a side)
//
// It starts its own Xvfb, openbox, session bus, IBus daemon and Anthy engine
// (as the input-method tests do); xdotool, Xvfb, openbox, ibus and
// ibus-anthy must be installed.
#include "../tests/support/Openbox.h"
#include "../tests/support/PrivateDisplay.h"
#include "../tests/support/RealInputMethod.h"

#include "BenchSupport.h"

#include "app/MainFrame.h"
#include "app/ToolButtonBar.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "foundation/Geometry.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "program/ProgramWiring.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kHorizontalText = 33043;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Keys sent as the keyboard sends them, through XTest. The X libraries are
// opened at run time: their development headers are not needed to build.
class FakeKeyboard
{
public:
    explicit FakeKeyboard(const QByteArray &display)
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!m_x11 || !m_xtst)
            return;
        open = reinterpret_cast<OpenFn>(dlsym(m_x11, "XOpenDisplay"));
        close = reinterpret_cast<CloseFn>(dlsym(m_x11, "XCloseDisplay"));
        flush = reinterpret_cast<FlushFn>(dlsym(m_x11, "XFlush"));
        keysym = reinterpret_cast<KeysymFn>(dlsym(m_x11, "XStringToKeysym"));
        keycode = reinterpret_cast<KeycodeFn>(dlsym(m_x11, "XKeysymToKeycode"));
        fake = reinterpret_cast<FakeFn>(dlsym(m_xtst, "XTestFakeKeyEvent"));
        if (open && close && flush && keysym && keycode && fake)
            m_display = open(display.constData());
    }
    ~FakeKeyboard()
    {
        if (m_display)
            close(m_display);
        if (m_xtst)
            dlclose(m_xtst);
        if (m_x11)
            dlclose(m_x11);
    }
    bool Ready() const { return m_display != nullptr; }
    void Press(const char *name, bool down)
    {
        fake(m_display, keycode(m_display, keysym(name)), down ? 1 : 0, 0);
        flush(m_display);
    }

private:
    using OpenFn = void *(*)(const char *);
    using CloseFn = int (*)(void *);
    using FlushFn = int (*)(void *);
    using KeysymFn = unsigned long (*)(const char *);
    using KeycodeFn = unsigned char (*)(void *, unsigned long);
    using FakeFn = int (*)(void *, unsigned, int, unsigned long);
    void *m_x11 = nullptr, *m_xtst = nullptr, *m_display = nullptr;
    OpenFn open = nullptr;
    CloseFn close = nullptr;
    FlushFn flush = nullptr;
    KeysymFn keysym = nullptr;
    KeycodeFn keycode = nullptr;
    FakeFn fake = nullptr;
};

// Watches one editor: each reading the input method gives it, and the
// moment its window was next flushed to the X server after the reading
// came (the window's update request handled here, so that its end is seen).
class ReadingWatch : public QObject
{
public:
    QPointer<QWidget> editor;
    QString reading;
    int readings = 0;    // readings that came
    double drawnAt = -1; // the window flushed after the last reading
    bool pending = false;

    // What was painted in the editor's window, for the figures: widgets
    // and pixels (each widget's painted area).
    int painted = 0;
    long long paintedPixels = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (editor && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == editor->window()) {
            const QRect r = static_cast<QPaintEvent *>(event)->rect();
            ++painted;
            paintedPixels += (long long)(r.width()) * r.height();
        }
        if (editor && watched == editor && event->type() == QEvent::InputMethod) {
            reading = static_cast<QInputMethodEvent *>(event)->preeditString();
            ++readings;
            pending = true;
        } else if (editor && watched == editor->window() && event->type() == QEvent::UpdateRequest) {
            // QWidget::event is public through QObject.
            const bool done = watched->event(event);
            if (pending) {
                drawnAt = Now();
                pending = false;
            }
            return done;
        }
        return false;
    }
};

// Runs the event loop, sleeping while nothing comes (the processor time
// per key counts only the work done), until done() holds.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QTimer tick; // wakes the loop now and then to look at the clock
    tick.start(20);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the events of the last key run out: nothing came for a while.
void Settle(ReadingWatch &watch)
{
    int seen = watch.readings;
    QElapsedTimer quiet;
    quiet.start();
    QTimer tick;
    tick.start(20);
    while (quiet.elapsed() < 100) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (watch.readings != seen || watch.pending) {
            seen = watch.readings;
            quiet.restart();
        }
    }
}

struct Figures {
    std::vector<double> latency, cpu, widgets, pixels;
};

// One round: ten keys that each change the reading (k a k i k u k e k o),
// then Escape to drop it.
bool Round(FakeKeyboard &keys, ReadingWatch &watch, Figures &out)
{
    static const char *romaji[] = {"k", "a", "k", "i", "k", "u", "k", "e", "k", "o"};
    for (const char *key : romaji) {
        const int before = watch.readings;
        watch.drawnAt = -1;
        watch.painted = 0;
        watch.paintedPixels = 0;
        const double cpu0 = CpuNow(), t0 = Now();
        keys.Press(key, true);
        keys.Press(key, false);
        if (!WaitUntil([&] { return watch.readings > before && !watch.pending && watch.drawnAt > 0; })) {
            std::fprintf(stderr, "no reading came for the key %s\n", key);
            return false;
        }
        const double latency = watch.drawnAt - t0;
        Settle(watch);
        out.latency.push_back(latency);
        out.cpu.push_back(CpuNow() - cpu0);
        out.widgets.push_back(watch.painted);
        out.pixels.push_back(double(watch.paintedPixels));
    }
    keys.Press("Escape", true);
    keys.Press("Escape", false);
    if (!WaitUntil([&] { return watch.reading.isEmpty(); })) {
        std::fprintf(stderr, "the reading did not go with Escape\n");
        return false;
    }
    Settle(watch);
    return true;
}

// A number written without the C library's locale.
std::string Fixed(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

double Mean(const std::vector<double> &v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

using bench::Median;

// The running program's design view with a new layout and a horizontal
// text frame drawn on it; the pane over the frame has the keys.
struct Program {
    QTemporaryDir tmp;
    Profile profile{tmp.filePath("profile.ini")};
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    std::unique_ptr<ProgramWiring> wiring;

    CVeskView *View()
    {
        CVeskDoc *doc = app->ActiveLayoutDocument();
        return doc && !doc->GetViews().empty() ? dynamic_cast<CVeskView *>(doc->GetViews().front()) : nullptr;
    }
    void Mouse(QEvent::Type type, Qt::MouseButtons held, double x, double y)
    {
        CVeskView *view = View();
        const CPointD d = view->LPtoDPExact({x, y});
        const QPointF at(std::round(d.x), std::round(d.y));
        QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton, held, {});
        QApplication::sendEvent(view, &e);
    }
    QWidget *Start()
    {
        Profile::setApp(&profile);
        QDir().mkpath(tmp.filePath("prog"));
        QDir().mkpath(tmp.filePath("docs"));
        const std::string data = bench::DataFolderWith("Vesk15.VLI");
        QFile::copy(QString::fromStdString(data) + "/Vesk15.VLI", tmp.filePath("prog/Vesk15.VLI"));
        CommandLineInfo info;
        info.showSplash = false;
        app = std::make_unique<CVeskPrintApp>(profile, info);
        app->m_strExecFolder = tmp.filePath("prog");
        app->m_folders = UserFolders::Make(tmp.filePath("share"), tmp.filePath("docs"), app->m_strExecFolder, "Vesk");
        app->m_folders.cache = tmp.filePath("cache");
        wiring = std::make_unique<ProgramWiring>(*app);
        if (!app->InitInstance())
            return nullptr;
        // The bars follow input as in the running program.
        app->StartIdleUpdates();
        CMainFrame &frame = *app->MainFrame();
        frame.resize(1200, 900);
        frame.show();
        app->OnFileNewA4();
        if (!View() || !WaitUntil([&] { return frame.isVisible(); }))
            return nullptr;
        frame.activateWindow();
        if (!WaitUntil([&] { return frame.isActiveWindow(); }))
            return nullptr;
        app->OnIdle(0);
        CToolButton *tool = frame.m_wndEditBar.Button(kHorizontalText);
        if (!tool)
            return nullptr;
        tool->click();
        QApplication::processEvents();
        const double x0 = -400, y0 = -300, x1 = 300, y1 = -100;
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, x0, y0);
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, Qt::LeftButton, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4);
        Mouse(QEvent::MouseButtonRelease, Qt::NoButton, x1, y1);
        QApplication::processEvents();
        CVeskTextView *pane = View() ? View()->TextPane : nullptr;
        if (!pane || !WaitUntil([&] { return QApplication::focusWidget() == pane; }))
            return nullptr;
        return pane;
    }
    ~Program()
    {
        if (app)
            app->CloseAllDocuments(true);
        wiring.reset();
        app.reset();
        Profile::setApp(nullptr);
    }
};

bool Focus(QWidget *editor)
{
    editor->window()->activateWindow();
    editor->window()->raise();
    if (!WaitUntil([&] { return editor->window()->isActiveWindow(); }))
        return false;
    editor->setFocus();
    return WaitUntil([&] { return QApplication::focusWidget() == editor; });
}

// One side in this process, a program of its own: the running program's
// text pane ("pane") or a bare QLineEdit ("bare"), on the display and input
// method the run set up. Types the line of text, then a warm-up round,
// untimed, and the rounds; writes its figures on the standard output.
int RunSide(int argc, char **argv, const std::string &side, int rounds, bool hiraganaOn)
{
    QApplication qapp(argc, argv);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    FakeKeyboard keys(qgetenv("DISPLAY"));
    if (!keys.Ready()) {
        std::fprintf(stderr, "no XTest\n");
        return 1;
    }
    std::unique_ptr<Program> program;
    std::unique_ptr<QWidget> bareWindow;
    QWidget *editor = nullptr;
    if (side == "pane") {
        program = std::make_unique<Program>();
        editor = program->Start();
        if (!editor) {
            std::fprintf(stderr, "the program's text pane did not come up\n");
            return 1;
        }
    } else {
        bareWindow = std::make_unique<QWidget>();
        bareWindow->setWindowTitle("QLineEdit");
        auto *lineEdit = new QLineEdit(bareWindow.get());
        lineEdit->setGeometry(20, 20, 600, 40);
        QFont font = lineEdit->font();
        font.setPixelSize(24);
        lineEdit->setFont(font);
        bareWindow->resize(660, 80);
        bareWindow->move(100, 100);
        bareWindow->show();
        editor = lineEdit;
    }
    ReadingWatch watch;
    watch.editor = editor;
    qApp->installEventFilter(&watch);
    if (!Focus(editor)) {
        std::fprintf(stderr, "the editor did not get the focus\n");
        return 1;
    }
    // Hiragana on, once for the run: the mode is the daemon's.
    if (hiraganaOn) {
        if (!PressKeys(env, {"ctrl+j"})) {
            std::fprintf(stderr, "could not turn hiragana on\n");
            return 1;
        }
        Settle(watch);
    }
    // The editor holds a line of text before the readings, committed
    // through the input method as typed.
    if (!TypeRomaji(env, "kyouhaiitenkidesu") || !WaitUntil([&] { return !watch.reading.isEmpty(); }) ||
        !PressKeys(env, {"Return"}) || !WaitUntil([&] { return watch.reading.isEmpty(); })) {
        std::fprintf(stderr, "could not type the line of text\n");
        return 1;
    }
    Settle(watch);
    Figures all;
    for (int r = 0; r <= rounds; ++r) {
        Figures f;
        if (!Focus(editor) || !Round(keys, watch, f)) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
        if (r == 0)
            continue;
        for (auto [to, from] : {std::pair{&all.latency, &f.latency}, std::pair{&all.cpu, &f.cpu},
                                std::pair{&all.widgets, &f.widgets}, std::pair{&all.pixels, &f.pixels}})
            to->insert(to->end(), from->begin(), from->end());
    }
    qApp->removeEventFilter(&watch);
    std::string out;
    for (const std::vector<double> *v : {&all.latency, &all.cpu, &all.widgets, &all.pixels}) {
        for (double x : *v)
            out += Fixed(x) + ' ';
        out += '\n';
    }
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    program.reset();
    return 0;
}

// Reads the four lines of figures a side wrote, adding them to the totals.
bool ReadFigures(const std::string &text, Figures &to)
{
    size_t at = 0;
    for (std::vector<double> *v : {&to.latency, &to.cpu, &to.widgets, &to.pixels}) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        const char *p = text.data() + at, *stop = text.data() + end;
        while (p < stop) {
            while (p < stop && *p == ' ')
                ++p;
            if (p == stop)
                break;
            double x = 0;
            const auto r = std::from_chars(p, stop, x);
            if (r.ec != std::errc())
                return false;
            v->push_back(x);
            p = r.ptr;
        }
        at = end + 1;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--side") == 0)
        return RunSide(argc, argv, argv[2], std::max(1, std::atoi(argv[3])), argc > 4);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 8;
    PrivateDisplay x(QStringLiteral("1400x1000x24"));
    if (x.display.isEmpty()) {
        std::fprintf(stderr, "no X server (Xvfb)\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    UseDisplay(env, x.display);
    QTemporaryDir wmHome;
    QProcess wm;
    QProcessEnvironment wmEnv = env;
    wmEnv.insert("HOME", wmHome.path());
    wmEnv.insert("XDG_CONFIG_HOME", wmHome.filePath("config"));
    if (!StartOpenbox(wm, wmEnv, wmHome.filePath("ready"))) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    int result = 1;
    {
        RealInputMethod ime(x.display);
        if (!ime.Ready()) {
            std::fprintf(stderr, "no input method: %s\n", qPrintable(ime.Error()));
            return 1;
        }
        // What the sides inherit: the display, the input method, and the
        // same heap settings and core for both.
        ime.UseInThisProcess();
        qputenv("DISPLAY", x.display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("XAUTHORITY");
        const std::vector<std::string> sideEnv = bench::EnvironmentWith({bench::kHeapTunables});
        const int core = bench::LastAllowedCpu();
        // Each side runs as a program of its own, so that the program's
        // work per event (its filters, its idle pass) falls on its side
        // only; the sides in turn, half the rounds at a time, so that a
        // change in the machine's load falls on both.
        const std::string half = std::to_string(rounds / 2);
        Figures ours, bare;
        double oursPeak = 0, barePeak = 0;
        bool ok = true, first = true;
        for (int k = 0; ok && k < 2; ++k)
            for (const char *side : {"pane", "bare"}) {
                std::vector<std::string> args{"/proc/self/exe", "--side", side, half};
                if (first)
                    args.push_back("--hiragana-on");
                first = false;
                bench::ProcessRun run;
                const bool pane = std::strcmp(side, "pane") == 0;
                ok = ok && bench::RunProcess(args, sideEnv, core, run) && ReadFigures(run.out, pane ? ours : bare);
                (pane ? oursPeak : barePeak) = std::max(pane ? oursPeak : barePeak, run.peakMb);
            }
        if (!ok) {
            std::fprintf(stderr, "a side failed\n");
        } else {
            const double lo = Median(ours.latency), lb = Median(bare.latency);
            const double co = Median(ours.cpu), cb = Median(bare.cpu);
            const std::string line = std::to_string(ours.latency.size()) +
                                     " keys a side, each side a process of its own on core " + std::to_string(core) +
                                     ", medians: key to reading drawn, text pane " + Fixed(lo) + " ms, QLineEdit " +
                                     Fixed(lb) + " ms, ratio " + Fixed(lo / lb) + "; processor per key, text pane " +
                                     Fixed(co) + " ms, QLineEdit " + Fixed(cb) + " ms, ratio " + Fixed(co / cb) +
                                     "; painted per key (mean), text pane " + Fixed(Mean(ours.widgets)) +
                                     " widgets, " + Fixed(Mean(ours.pixels)) + " pixels, QLineEdit " +
                                     Fixed(Mean(bare.widgets)) + " widgets, " + Fixed(Mean(bare.pixels)) +
                                     " pixels; peak memory, text pane " + Fixed(oursPeak) + " MiB, QLineEdit " +
                                     Fixed(barePeak) + " MiB\n";
            std::fputs(line.c_str(), stdout);
            result = 0;
        }
    }
    wm.terminate();
    if (!wm.waitForFinished(5000))
        wm.kill();
    wm.waitForFinished();
    return result;
}
