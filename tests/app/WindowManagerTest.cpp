// The program in real windows under a window manager (openbox on an X server
// of the test's own), where a frame is drawn round the main window: it
// starts where it was left, however often it is started.
#include "../support/Openbox.h"
#include "../support/PrivateDisplay.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace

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
