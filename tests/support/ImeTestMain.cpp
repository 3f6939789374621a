// Entry point of the input-method tests: an X server, openbox and IBus with
// Anthy of the program's own, then the QApplication on that display with
// Qt's IBus plug-in. Without them (no Xvfb, openbox or IBus here) the tests
// run on the offscreen platform and skip themselves.
#include "ImeDesktop.h"
#include "Openbox.h"
#include "PrivateDisplay.h"
#include "RealInputMethod.h"
#include "RunTests.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// This program is itself a client of the X server, so it runs as UseDisplay
// has the programs it starts run: without the sanitizers' leak report and
// strict string checks, which the X libraries trip. The sanitizers read
// their options only as a program starts, hence the fresh start.
void StartAgainWithTheXLibrariesOptions(char **argv)
{
    const char *options = std::getenv("ASAN_OPTIONS");
    if (!options || std::strstr(options, "strict_string_checks=0"))
        return;
    const std::string relaxed = std::string(options) + ":detect_leaks=0:strict_string_checks=0";
    setenv("ASAN_OPTIONS", relaxed.c_str(), 1);
    execv("/proc/self/exe", argv);
}

} // namespace

int main(int argc, char **argv)
{
    StartAgainWithTheXLibrariesOptions(argv);
    PrivateDisplay x(QStringLiteral("1400x1000x24"));
    QTemporaryDir wmHome;
    QProcess wm;
    std::unique_ptr<RealInputMethod> ime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (x.display.isEmpty()) {
        ImeDesktop::Why() = "no X server";
    } else if (QStandardPaths::findExecutable("openbox").isEmpty()) {
        ImeDesktop::Why() = "no openbox";
    } else {
        UseDisplay(env, x.display);
        QProcessEnvironment wmEnv = env;
        wmEnv.insert("HOME", wmHome.path());
        wmEnv.insert("XDG_CONFIG_HOME", wmHome.filePath("config"));
        if (!StartOpenbox(wm, wmEnv, wmHome.filePath("ready"))) {
            ImeDesktop::Why() = "openbox did not start";
        } else {
            ime = std::make_unique<RealInputMethod>(x.display);
            if (!ime->Ready())
                ImeDesktop::Why() = ime->Error();
        }
    }
    if (ime && ime->Ready()) {
        ime->UseIn(env);
        env.insert("QT_QPA_PLATFORM", "xcb");
        ImeDesktop::Environment() = env;
        // This process's own windows are on the desktop too.
        for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "QT_IM_MODULE", "IBUS_ADDRESS_FILE", "ASAN_OPTIONS"})
            qputenv(name, env.value(name).toLocal8Bit());
        qunsetenv("XAUTHORITY");
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const int result = RunTests(argc, argv);
    ime.reset();
    if (wm.state() != QProcess::NotRunning) {
        wm.terminate();
        if (!wm.waitForFinished(5000))
            wm.kill();
        wm.waitForFinished();
    }
    return result;
}
