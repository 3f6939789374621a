#pragma once
// The cutting controller: a program of the user's choice that takes the cut
// lines of a job as a file. It is started with an argument vector (never
// through a shell, so file names with spaces or quotes reach it intact) and
// waited for in a local event loop, so the program's windows still paint
// while it runs; the caller keeps its own window from taking input.

#include <QString>
#include <QStringList>

namespace cutter {

// A path the controller may be started from: an existing regular file the
// user may execute.
bool IsExecutableFile(const QString &path);

struct RunResult {
    bool started = false; // false: not an executable file, or the start failed
    int exitCode = -1;    // -1 when it did not start or did not end normally
};

// Starts program with arguments and returns once it has ended.
RunResult RunAndWait(const QString &program, const QStringList &arguments);

} // namespace cutter
