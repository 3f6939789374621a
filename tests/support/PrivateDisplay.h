#pragma once
// An X server of the test's own (Xvfb), for programs that need a real
// display: printing verbs that could show message boxes, and clipboards
// shared between processes.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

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
        server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen});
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

