#pragma once
// A window manager for the tests that run the program on a real X display.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Starts openbox in wm with env and waits until it has read its start-up
// (it touches ready then); false when it did not come up within a minute.
inline bool StartOpenbox(QProcess &wm, const QProcessEnvironment &env, const QString &ready)
{
    wm.setProcessEnvironment(env);
    wm.start("openbox", {"--startup", "touch " + ready});
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(ready) && wm.state() != QProcess::NotRunning && waited.elapsed() < 60000)
        wm.waitForFinished(50);
    return QFile::exists(ready);
}
