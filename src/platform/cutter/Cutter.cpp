/*
 * Checks the program path, starts the child process and waits in a nested event loop until its end
 * is signalled, then reports the exit code.
 */
#include "platform/cutter/Cutter.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

namespace cutter {

bool IsExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.isExecutable();
}

RunResult RunAndWait(const QString &program, const QStringList &arguments)
{
    RunResult result;
    if (!IsExecutableFile(program))
        return result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // A crash also emits finished, so only a failed start has to end the wait here.
        if (error == QProcess::FailedToStart) {
            ended = true;
            loop.quit();
        }
    });
    process.start();
    if (!process.waitForStarted(10000))
        return result;
    result.started = true;
    // The program may already have ended during waitForStarted; a quit sent before exec is lost,
    // and the loop would never return.
    if (!ended)
        loop.exec();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace cutter
