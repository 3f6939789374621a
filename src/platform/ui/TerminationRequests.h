#pragma once
// SIGTERM and SIGHUP as requests to quit. The system sends SIGTERM when the
// desktop session ends without asking the program (or when someone runs
// kill), SIGHUP when the terminal that started the program is closed; by
// default either would end the program on the spot and lose unsaved work.
// While an object of this class lives the signals are caught (SIGHUP not
// when it was ignored, as nohup leaves it) and handed, through a pipe, to
// the user-interface thread, which calls the given function from its event
// loop: the program then asks about its documents as its close command
// does. The signal handler itself only writes one byte.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ui {

// A write past the process's file-size limit (ulimit -f) raises SIGXFSZ,
// whose default ends the program on the spot: the save under way is lost
// and its lock left behind. Ignored, the write fails (EFBIG) and the save
// says so as on a full disk. TerminationRequests::Restore puts it back
// where a library set it to its default.
void IgnoreFileSizeSignal();

class TerminationRequests
{
public:
    explicit TerminationRequests(std::function<void()> onRequest);
    // Puts back the signal's previous handling.
    ~TerminationRequests();
    TerminationRequests(const TerminationRequests &) = delete;
    TerminationRequests &operator=(const TerminationRequests &) = delete;

    // False when no signal could be caught (then they end the program as
    // before).
    bool Active() const { return m_active; }

    // Catches the signals again where something else took their handling
    // over: a scanner backend's reader thread sets SIGTERM back to its
    // default for the whole process, after which the next kill or logout
    // would end the program without a question. Cheap: called after every
    // scan and before the program goes idle. True when the handling had to
    // be put back.
    static bool Restore();

private:
    void OnReadable();

    std::function<void()> m_onRequest;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};

} // namespace ui
