// The program in real windows under a window manager (openbox on an X server
// of the test's own), where a frame is drawn round the main window: it
// starts where it was left, however often it is started.
#include "../support/Openbox.h"
#include "../support/PrivateDisplay.h"
#include "../support/SampleLayout.h"
#include "../support/SaneTestConfig.h"
#include "document/VeskDoc.h"
#include "platform/Profile.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct WindowManagerTest : ::testing::Test {
    // Room for the main window with all its bars.
    PrivateDisplay x{QStringLiteral("1600x1000x24")};
    QProcess wm;
    QTemporaryDir dir;

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        UseDisplay(env, x.display);
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        return env;
    }
    // False when there is no X server, window manager or xdotool here.
    bool StartWindowManager()
    {
        if (x.display.isEmpty() || QStandardPaths::findExecutable("openbox").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            return false;
        return StartOpenbox(wm, Environment(), dir.filePath("wm-ready"));
    }
    void TearDown() override
    {
        if (wm.state() != QProcess::NotRunning) {
            wm.terminate();
            if (!wm.waitForFinished(10000))
                wm.kill();
            wm.waitForFinished();
        }
    }
    QString ProfilePath() const { return dir.filePath("config/PELOR SYSTEMS/Vesk.ini"); }
    // The main window's saved place: "flags,show,minx,miny,maxx,maxy,left,top,right,bottom".
    QString SavedPlace() const
    {
        Profile p(ProfilePath());
        return QString::fromStdString(p.GetProfileString("Settings", "WindowsPosition"));
    }
    // Starts the program, waits until its window shows, and ends it as the
    // session's end does; false when that did not happen in time.
    bool StartAndEnd()
    {
        QProcess vesk;
        QProcessEnvironment env = Environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        vesk.setProcessEnvironment(env);
        vesk.start(QCoreApplication::applicationDirPath() + "/vesk", {"--no-splash"});
        if (!vesk.waitForStarted(60000))
            return false;
        // The search walks every window of the display and dies with
        // BadWindow when one goes while it looks: it looks again then.
        bool shown = false;
        for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
            QProcess find;
            find.setProcessEnvironment(Environment());
            find.start("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(vesk.processId())});
            if (!find.waitForFinished(120000)) {
                find.kill();
                find.waitForFinished();
                break;
            }
            shown = find.exitStatus() == QProcess::NormalExit && find.exitCode() == 0;
            if (!shown && !find.readAllStandardError().contains("BadWindow"))
                break;
        }
        ::kill(pid_t(vesk.processId()), SIGTERM);
        if (!vesk.waitForFinished(120000)) {
            vesk.kill();
            vesk.waitForFinished();
            return false;
        }
        return shown && vesk.exitStatus() == QProcess::NormalExit;
    }
};

// The program started on a layout, with the keys and the mouse of a user:
// xdotool on the test's display. Every search asks for all its conditions
// (xdotool's default is any one of them) and is made again when a window
// went while it looked (BadWindow); keys go only to a window that has the
// keyboard, and are never sent twice.
struct ProgramWindows : WindowManagerTest {
    QProcess vesk;
    ~ProgramWindows() override
    {
        if (vesk.state() != QProcess::NotRunning) {
            vesk.kill();
            vesk.waitForFinished();
        }
    }
    bool XDo(const QStringList &args, QString *out = nullptr) { return RunXDoTool(Environment(), args, out); }
    void Pause(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            vesk.waitForFinished(20);
    }
    // The shown window of process pid whose title matches, other than
    // passOver; empty when none came in a minute.
    QString Window(qint64 pid, const QString &title, const QString &passOver = {})
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            QString found;
            XDo({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", title}, &found);
            for (const QString &id : found.split('\n', Qt::SkipEmptyParts))
                if (id.trimmed() != passOver)
                    return id.trimmed();
            Pause(200);
        }
        return {};
    }
    // Whether no shown window of process pid has the title any more (a
    // closing dialog), within two minutes.
    bool Gone(qint64 pid, const QString &title)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            QString found;
            XDo({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", title}, &found);
            if (found.trimmed().isEmpty())
                return true;
            Pause(200);
        }
        return false;
    }
    bool GiveKeys(const QString &window)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            QString focus;
            if (XDo({"getwindowfocus"}, &focus) && focus.trimmed() == window)
                return true;
            XDo({"windowactivate", window});
            Pause(200);
        }
        return false;
    }
    // Starts the program on the file (none: as the settings say) and waits
    // for its main window.
    QString Start(const QString &file)
    {
        QProcessEnvironment env = Environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        vesk.setProcessEnvironment(env);
        QStringList args = {"--no-splash"};
        if (!file.isEmpty())
            args << file;
        vesk.start(QCoreApplication::applicationDirPath() + "/vesk", args);
        if (!vesk.waitForStarted(60000))
            return {};
        return Window(vesk.processId(), "^Vesk - ");
    }
    // Starts the program, waits until it has done what its start left to do
    // (the bars may take their full size only after the window shows): the
    // version window, asked for by keys, opens only once the program has
    // come to them. Then it ends as the session's end does. Empty when all
    // that happened in time, else the step that did not.
    std::string StartSettleAndEnd()
    {
        const QString main = Start({});
        if (main.isEmpty())
            return "the main window did not show";
        if (!GiveKeys(main) || !XDo({"key", "--clearmodifiers", "alt+h", "a"}))
            return "the main window did not take the keys";
        const QString about = Window(vesk.processId(), "^バージョン情報$");
        if (about.isEmpty())
            return "the version window did not show";
        if (!GiveKeys(about) || !XDo({"key", "Escape"}))
            return "the version window did not take the keys";
        ::kill(pid_t(vesk.processId()), SIGTERM);
        if (!vesk.waitForFinished(120000)) {
            vesk.kill();
            vesk.waitForFinished();
            return "the program did not end";
        }
        return vesk.exitStatus() == QProcess::NormalExit ? "" : "the program crashed";
    }
};

} // namespace

// Not a test of its own: the drag source a window test starts (this program
// again, on the test's display) to drop a file as a file manager does.
TEST(DragSource, DragsItsFileWhereTheMouseLetsGo)
{
    const QString file = qEnvironmentVariable("VESK_TEST_DRAG_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "started by the window tests only";
    struct Source : QWidget {
        QString path;
        void mousePressEvent(QMouseEvent *) override
        {
            auto *data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(path)});
            auto *drag = new QDrag(this);
            drag->setMimeData(data);
            // It stays after the drop: the target asks for the file's name
            // only then.
            drag->exec(Qt::CopyAction);
        }
    } source;
    source.path = file;
    source.setWindowTitle("drag source");
    source.setGeometry(0, 0, 100, 100);
    source.show();
    QTimer::singleShot(120000, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

// A layout dragged from a file manager onto the program, whose maximised
// layout window shows a changed layout: キャンセル to saving the changes
// calls the open off, and the layout window stays as it was, maximised (as
// the program stores it when it ends).
TEST_F(ProgramWindows, ACancelledDropLeavesTheLayoutWindowMaximised)
{
    if (!StartWindowManager())
        GTEST_SKIP() << "no X server, window manager or xdotool here";
    const QString mine = dir.filePath("mine.VPF"), dropped = dir.filePath("dropped.VPF");
    for (const QString &path : {mine, dropped}) {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 1);
        ASSERT_TRUE(doc.SaveFile(path, DOCMODE_DOCUMENT));
    }
    const QString main = Start(mine);
    ASSERT_FALSE(main.isEmpty());
    // Changed: every part moved one step.
    ASSERT_TRUE(GiveKeys(main));
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "ctrl+a", "Right"}));

    QProcess source;
    QProcessEnvironment env = Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("VESK_TEST_DRAG_FILE", dropped);
    source.setProcessEnvironment(env);
    // Where earlier tests left the current folder may be gone by now.
    source.setWorkingDirectory(dir.path());
    source.setProcessChannelMode(QProcess::MergedChannels);
    source.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DragSource.*"});
    ASSERT_TRUE(source.waitForStarted(60000));
    const QString from = Window(source.processId(), "^drag source$");
    if (from.isEmpty())
        source.waitForFinished(5000);
    ASSERT_FALSE(from.isEmpty()) << source.readAll().toStdString();
    QString shape;
    ASSERT_TRUE(XDo({"getwindowgeometry", "--shell", main}, &shape));
    auto value = [&](const char *name) {
        for (const QString &line : shape.split('\n'))
            if (line.startsWith(QLatin1String(name) + '='))
                return line.section('=', 1).toInt();
        return 0;
    };
    const QString x = QString::number(value("X") + value("WIDTH") / 2);
    const QString y = QString::number(value("Y") + value("HEIGHT") / 2);
    // Pressed on the source, moved in steps onto the program, let go.
    QStringList gesture = {"mousemove", "--window", from, "50", "50", "mousedown", "1"};
    for (int step = 0; step <= 4; ++step)
        gesture << "sleep" << "0.2" << "mousemove" << QString::number(x.toInt() - 40 + 10 * step) << y;
    gesture << "sleep" << "0.3" << "mouseup" << "1";
    ASSERT_TRUE(XDo(gesture));

    // The question about the changes, answered キャンセル.
    const QString question = Window(vesk.processId(), "^Vesk$", main);
    ASSERT_FALSE(question.isEmpty());
    ASSERT_TRUE(GiveKeys(question));
    ASSERT_TRUE(XDo({"key", "Escape"}));
    source.kill();
    source.waitForFinished();

    // The program ends as a session's end ends it, asked once more about
    // the changes (いいえ), and stores the windows as they stood.
    ::kill(pid_t(vesk.processId()), SIGTERM);
    const QString last = Window(vesk.processId(), "^Vesk$", main);
    ASSERT_FALSE(last.isEmpty());
    ASSERT_TRUE(GiveKeys(last));
    ASSERT_TRUE(XDo({"key", "n"}));
    ASSERT_TRUE(vesk.waitForFinished(60000));
    Profile p(ProfilePath());
    const auto layout = ui::WindowPlacement::FromProfileText(p.GetProfileString("Settings", "WndChildPosition"));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->showCmd, ui::SW_SHOWMAXIMIZED);
}

// A scan through SANE's test backend (挿入 → TWAIN入力, the scanner's
// dialog answered OK) puts a picture on the layout; the backend's reader
// thread takes SIGTERM's handling over for the whole process, which must
// not end the program: SIGTERM afterwards asks about the changed layout
// (キャンセル keeps it running), and so does SIGHUP (いいえ ends it).
TEST_F(ProgramWindows, AfterAScanSigtermAndSighupStillAsk)
{
    testsane::UseTestBackend();
    if (!StartWindowManager())
        GTEST_SKIP() << "no X server, window manager or xdotool here";
    const QString file = dir.filePath("scanned.VPF");
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 1);
        ASSERT_TRUE(doc.SaveFile(file, DOCMODE_DOCUMENT));
    }
    const QString main = Start(file);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(GiveKeys(main));
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "alt+i", "s"}));
    const QString scanner = Window(vesk.processId(), "^スキャナーの設定$");
    ASSERT_FALSE(scanner.isEmpty()) << "the scanner's dialog did not show";
    ASSERT_TRUE(GiveKeys(scanner));
    ASSERT_TRUE(XDo({"key", "Return"}));
    // Keys for the main window while the dialog still stands would go to
    // nothing (a slow build takes its time over the Return).
    ASSERT_TRUE(Gone(vesk.processId(), "^スキャナーの設定$")) << "the scanner's dialog stayed";
    // The scan runs on the program's own thread: a window it opens only
    // once the keys after the scan reach it says the picture is in.
    ASSERT_TRUE(GiveKeys(main));
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "alt+h", "a"}));
    const QString about = Window(vesk.processId(), "^バージョン情報$");
    ASSERT_FALSE(about.isEmpty()) << "the program did not come back from the scan";
    ASSERT_TRUE(GiveKeys(about));
    ASSERT_TRUE(XDo({"key", "Escape"}));
    ASSERT_FALSE(vesk.waitForFinished(1000));

    QString asked = main;
    for (const auto &[signal, answer] : {std::pair{SIGTERM, "Escape"}, std::pair{SIGHUP, "n"}}) {
        SCOPED_TRACE(signal);
        ::kill(pid_t(vesk.processId()), signal);
        const QString question = Window(vesk.processId(), "^Vesk$", asked);
        ASSERT_FALSE(question.isEmpty()) << "nothing was asked; exit status " << int(vesk.exitStatus()) << ", code "
                                         << vesk.exitCode();
        ASSERT_TRUE(GiveKeys(question));
        ASSERT_TRUE(XDo({"key", answer}));
        asked = question;
        if (signal == SIGTERM) {
            EXPECT_FALSE(vesk.waitForFinished(1000)) << "キャンセル ended the program";
        }
    }
    ASSERT_TRUE(vesk.waitForFinished(60000));
    EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesk.exitCode(), 0);
}

TEST_F(WindowManagerTest, TheMainWindowStartsWhereItWasLeftEveryTime)
{
    if (!StartWindowManager())
        GTEST_SKIP() << "no X server, window manager or xdotool here";
    {
        // A new layout at the start rather than the start menu.
        Profile p(ProfilePath());
        p.WriteProfileInt("Config", "OpeningType", 1);
    }
    ASSERT_TRUE(StartAndEnd());
    const QString first = SavedPlace();
    ASSERT_FALSE(first.isEmpty());
    for (int start = 2; start <= 3; ++start) {
        ASSERT_TRUE(StartAndEnd()) << start;
        EXPECT_EQ(SavedPlace(), first) << "start " << start;
    }

    // Left with its title bar above the screen, it comes back below the
    // screen's top edge.
    {
        Profile p(ProfilePath());
        p.WriteProfileString("Settings", "WindowsPosition", "0,1,-1,-1,-1,-1,100,-200,700,400");
    }
    ASSERT_TRUE(StartAndEnd());
    const QStringList numbers = SavedPlace().split(',');
    ASSERT_EQ(numbers.size(), 10);
    EXPECT_GT(numbers[7].toInt(), 0) << SavedPlace().toStdString();

    // Left narrower than its bars let it be (a smaller font then, or
    // fewer bars), near the screen's right edge: the window takes its
    // real width and stays on the 1600 pixels of the screen.
    {
        Profile p(ProfilePath());
        p.WriteProfileString("Settings", "WindowsPosition", "0,1,-1,-1,-1,-1,1300,100,1500,400");
    }
    ASSERT_TRUE(StartAndEnd());
    const QStringList narrow = SavedPlace().split(',');
    ASSERT_EQ(narrow.size(), 10);
    EXPECT_GT(narrow[8].toInt() - narrow[6].toInt(), 200) << SavedPlace().toStdString();
    EXPECT_GE(narrow[6].toInt(), 0) << SavedPlace().toStdString();
    EXPECT_LE(narrow[8].toInt(), 1600) << SavedPlace().toStdString();
}

// Saved on a larger screen (a big monitor, then a laptop's), or shorter than
// its bars let it be near the screen's foot: the main window comes back
// within the 1600 x 1000 pixels of the screen, its title bar and its borders
// included, and keeps that place from then on.
TEST_F(ProgramWindows, TheMainWindowComesBackWithinTheScreen)
{
    if (!StartWindowManager())
        GTEST_SKIP() << "no X server, window manager or xdotool here";
    {
        Profile p(ProfilePath());
        p.WriteProfileInt("Config", "OpeningType", 1);
    }
    const struct Case {
        const char *what, *saved;
    } cases[] = {
        {"larger than the screen", "0,1,-1,-1,-1,-1,0,0,2400,1500"},
        {"larger than the screen, from its middle", "0,1,-1,-1,-1,-1,300,200,2700,1700"},
        {"shorter than its bars, at the foot", "0,1,-1,-1,-1,-1,100,930,900,960"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Profile p(ProfilePath());
            p.WriteProfileString("Settings", "WindowsPosition", c.saved);
        }
        ASSERT_EQ(StartSettleAndEnd(), "");
        const QStringList n = SavedPlace().split(',');
        ASSERT_EQ(n.size(), 10);
        const int left = n[6].toInt(), top = n[7].toInt(), right = n[8].toInt(), bottom = n[9].toInt();
        // The area inside the frame: the title bar above it, a border round it.
        EXPECT_GE(left, 0) << SavedPlace().toStdString();
        EXPECT_GT(top, 10) << SavedPlace().toStdString();
        EXPECT_LT(right, 1600) << SavedPlace().toStdString();
        EXPECT_LT(bottom, 1000) << SavedPlace().toStdString();
        EXPECT_GT(bottom - top, 300) << SavedPlace().toStdString();
        // Started again, it stays where it came.
        const QString first = SavedPlace();
        ASSERT_EQ(StartSettleAndEnd(), "");
        EXPECT_EQ(SavedPlace(), first);
    }
}
