#pragma once
// A real input method for the tests that type Japanese as a person does:
// IBus with the Anthy engine, on a session bus and a home of the test's own,
// serving the programs of one X display. Keys are pressed on the display as
// romaji (XTest, through xdotool) and Anthy turns them into a reading, a
// conversion and a commit, through Qt's IBus plug-in in the program.
//
// Facts this rests on (Debian 12, Qt 6.4):
// - Qt's IBus plug-in finds the daemon only through IBUS_ADDRESS_FILE, the
//   file the daemon writes under its XDG config folder (ibus/bus/...);
// - the Anthy engine is a python3 program that needs the system's python3
//   (with gi), so the system's folders come first on its PATH;
// - with the memory config the daemon does not start the engine itself
//   (or starts it with the wrong python3): the test starts it;
// - Anthy starts in Latin mode; Ctrl+J turns hiragana on.

#include "PrivateDisplay.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <initializer_list>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

class RealInputMethod
{
public:
    // Starts the session bus, the IBus daemon and the Anthy engine for the
    // display and makes Anthy the engine; each step has its own bound.
    // Check Ready() (and Error() for why not) afterwards.
    explicit RealInputMethod(const QString &display, int timeoutMs = 60000)
    {
        m_error = Start(display, timeoutMs);
    }
    ~RealInputMethod()
    {
        // The engine and the daemon before the bus they talk on.
        for (QProcess *p : {&m_engine, &m_daemon, &m_bus})
            Stop(*p);
    }
    RealInputMethod(const RealInputMethod &) = delete;
    RealInputMethod &operator=(const RealInputMethod &) = delete;

    bool Ready() const { return m_error.isEmpty(); }
    const QString &Error() const { return m_error; }

    // What a Qt program needs to reach this input method: Qt's IBus plug-in
    // and the daemon's address file.
    void UseIn(QProcessEnvironment &env) const
    {
        env.insert("QT_IM_MODULE", "ibus");
        env.insert("IBUS_ADDRESS_FILE", m_addressFile);
        env.remove("IBUS_ADDRESS");
        env.remove("IBUS_USE_PORTAL");
    }
    // The same for this process, before its QApplication is made (the
    // plug-in is chosen and connects when the application starts).
    void UseInThisProcess() const
    {
        qputenv("QT_IM_MODULE", "ibus");
        qputenv("IBUS_ADDRESS_FILE", QFile::encodeName(m_addressFile));
        qunsetenv("IBUS_ADDRESS");
        qunsetenv("IBUS_USE_PORTAL");
    }
    // Runs `ibus <args>` against this daemon; true when it succeeded.
    bool Ibus(const QStringList &args, QString *out = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(ToolEnvironment());
        p.start("ibus", args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    QTemporaryDir m_home;
    QProcess m_bus, m_daemon, m_engine;
    QString m_display, m_busAddress, m_ibusAddress, m_addressFile, m_error;

    // Each process starts a process group of its own, so that what it
    // starts in turn (the daemon's config process, the services the bus
    // activates) goes with it; and it goes when the test program does, even
    // when that one crashes.
    static void Launch(QProcess &p, const QString &program, const QStringList &args)
    {
        p.setChildProcessModifier([] {
            ::setsid();
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        p.start(program, args);
    }
    static void Stop(QProcess &p)
    {
        const qint64 group = p.processId();
        if (group <= 0)
            return;
        ::kill(-pid_t(group), SIGTERM);
        if (!p.waitForFinished(5000)) {
            ::kill(-pid_t(group), SIGKILL);
            p.waitForFinished(5000);
        }
        // Those that outlived their leader.
        ::kill(-pid_t(group), SIGKILL);
    }
    // The environment of the daemon, the engine and the ibus tool: the
    // display, the test's own home and session bus, the system's python3.
    QProcessEnvironment ToolEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        UseDisplay(env, m_display);
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
        env.insert("PATH", "/usr/bin:/bin:/usr/sbin:/sbin:" + env.value("PATH"));
        env.remove("PYTHONHOME");
        env.remove("PYTHONPATH");
        env.remove("LD_PRELOAD");
        if (!m_busAddress.isEmpty())
            env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
        if (!m_ibusAddress.isEmpty())
            env.insert("IBUS_ADDRESS", m_ibusAddress);
        return env;
    }
    // Waits (without an event loop) until done() holds or the process
    // ended or the time ran out.
    template <class F> static bool Until(F done, const QProcess &p, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (p.state() == QProcess::NotRunning || waited.elapsed() > timeoutMs)
                return done();
            QThread::msleep(50);
        }
        return true;
    }

    QString Start(const QString &display, int timeoutMs)
    {
        if (display.isEmpty())
            return "no X display";
        for (const char *tool : {"dbus-daemon", "ibus-daemon", "ibus", "xdotool"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return QString("%1 is not installed").arg(tool);
        const QString memconf = "/usr/libexec/ibus-memconf", anthy = "/usr/libexec/ibus-engine-anthy";
        if (!QFileInfo(memconf).isExecutable() || !QFileInfo(anthy).isExecutable())
            return "ibus-memconf or ibus-engine-anthy is not installed";
        if (!m_home.isValid())
            return "no temporary folder";
        m_display = display;
        QDir().mkpath(m_home.filePath("run"));
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // The session bus: its address is its first line of output.
        m_bus.setProcessEnvironment(ToolEnvironment());
        Launch(m_bus, "dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_bus.waitForStarted(timeoutMs))
            return "dbus-daemon did not start";
        QByteArray address;
        if (!Until(
                [&] {
                    m_bus.waitForReadyRead(50);
                    address += m_bus.readAllStandardOutput();
                    return address.contains('\n');
                },
                m_bus, timeoutMs))
            return "dbus-daemon gave no address";
        m_busAddress = QString::fromUtf8(address.left(address.indexOf('\n'))).trimmed();

        // The daemon, on an address of its own; it writes the address file
        // once it serves.
        m_ibusAddress = "unix:path=" + m_home.filePath("ibus.socket");
        m_daemon.setProcessEnvironment(ToolEnvironment());
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        Launch(m_daemon, "ibus-daemon",
                       {"--config=" + memconf, "--panel=disable", "--emoji-extension=disable", "--cache=none",
                        "--address=" + m_ibusAddress});
        if (!m_daemon.waitForStarted(timeoutMs))
            return "ibus-daemon did not start";
        if (!Until(
                [&] {
                    QDir bus(m_home.filePath("config/ibus/bus"));
                    for (const QFileInfo &f : bus.entryInfoList(QDir::Files)) {
                        QFile file(f.filePath());
                        if (file.open(QIODevice::ReadOnly) &&
                            file.readAll().contains("IBUS_ADDRESS=" + m_ibusAddress.toUtf8())) {
                            m_addressFile = f.filePath();
                            return true;
                        }
                    }
                    return false;
                },
                m_daemon, timeoutMs))
            return "ibus-daemon wrote no address file";

        // The engine, then Anthy made the engine of every input context.
        m_engine.setProcessEnvironment(ToolEnvironment());
        m_engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_engine.setStandardOutputFile(QProcess::nullDevice());
        Launch(m_engine, anthy, {"--ibus"});
        if (!m_engine.waitForStarted(timeoutMs))
            return "ibus-engine-anthy did not start";
        // `ibus engine anthy` may answer a failure while it did set the
        // engine: what the daemon reports afterwards counts.
        QString engine;
        if (!Until(
                [&] {
                    Ibus({"engine", "anthy"});
                    return Ibus({"engine"}, &engine) && engine == "anthy";
                },
                m_engine, timeoutMs))
            return "Anthy did not become the engine";
        return {};
    }
};

// Presses keys on the display of env as a person does (XTest), one after
// another with a short pause, as xdotool names them ("n", "space",
// "Return", "ctrl+j").
inline bool PressKeys(const QProcessEnvironment &env, const QStringList &keys)
{
    return RunXDoTool(env, QStringList{"key", "--clearmodifiers", "--delay", "40"} + keys);
}

// Types romaji (a-z, '-', ',', '.', space) as keys, one key per letter.
inline bool TypeRomaji(const QProcessEnvironment &env, const QString &romaji)
{
    QStringList keys;
    for (const QChar c : romaji) {
        if (c == '-')
            keys << "minus";
        else if (c == ',')
            keys << "comma";
        else if (c == '.')
            keys << "period";
        else if (c == ' ')
            keys << "space";
        else
            keys << QString(c);
    }
    return PressKeys(env, keys);
}

// Anthy starts in Latin mode: Ctrl+J turns hiragana on for the input
// context that has the keys.
inline bool TurnOnHiragana(const QProcessEnvironment &env)
{
    return PressKeys(env, {"ctrl+j"});
}
