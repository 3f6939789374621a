#pragma once
// An X server of the test's own (Xvfb), for programs that need a real
// display: printing verbs that could show message boxes, and clipboards
// shared between processes.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Points a program's environment at an X server. What the X libraries keep
// till the end is not a test's business, and the keyboard library of X
// hands strndup a length past its string's end, which the sanitizers'
// strict string checks report: a program built with them runs without both.
inline void UseDisplay(QProcessEnvironment &env, const QString &display)
{
    env.insert("DISPLAY", display);
    env.remove("XAUTHORITY");
    const QString asan = env.value("ASAN_OPTIONS");
    const QString xlibs = QStringLiteral("detect_leaks=0:strict_string_checks=0");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? xlibs : asan + ":" + xlibs);
}

// An X server of the test's own, on the first free display; no display
// when Xvfb is not installed or does not start.
struct PrivateDisplay {
    QProcess server;
    QString display;

    // screen: "<width>x<height>x<depth>".
    explicit PrivateDisplay(const QString &screen = QStringLiteral("800x600x24"))
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return;
        // Without key repeat: a key that xdotool holds down a moment too
        // long on a busy machine would otherwise be pressed again, at a
        // window the test did not mean.
        server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-r", "-screen", "0", screen});
        if (!server.waitForStarted(10000))
            return;
        // It writes the number of the display it took once it takes clients.
        QByteArray number;
        for (int i = 0; i < 200 && !number.contains('\n') && server.state() == QProcess::Running; ++i) {
            server.waitForReadyRead(50);
            number += server.readAllStandardOutput();
        }
        if (number.contains('\n'))
            display = ":" + QString::fromLatin1(number.trimmed());
    }
    ~PrivateDisplay()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
            server.waitForFinished();
        }
    }
};


// Runs xdotool in env; true when it succeeded, with what it printed in out
// and its complaint in error. A window can go while xdotool looks at it (the
// program's windows come and go as it asks): a command without keys is run
// again then. Keys are never sent twice.
inline bool RunXDoTool(const QProcessEnvironment &env, const QStringList &args, QString *out = nullptr,
                       QByteArray *error = nullptr)
{
    const bool keys = args.contains("key");
    for (int attempt = 0;; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        const QByteArray complaint = p.readAllStandardError();
        if (out)
            *out = QString::fromLatin1(p.readAllStandardOutput());
        if (!ok && !keys && complaint.contains("BadWindow") && attempt < 20)
            continue;
        if (error)
            *error = complaint;
        return ok;
    }
}
