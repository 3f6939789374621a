#pragma once
// SIGTERM as a request to quit. The system sends it when the desktop session
// ends without asking the program (or when someone runs kill); by default it
// would end the program on the spot and lose unsaved work. While an object
// of this class lives the signal is caught and handed, through a pipe, to
// the user-interface thread, which calls the given function from its event
// loop: the program then asks about its documents as its close command
// does. The signal handler itself only writes one byte.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ui {

class TerminationRequests
{
public:
    explicit TerminationRequests(std::function<void()> onRequest);
    // Puts back the signal's previous handling.
    ~TerminationRequests();
    TerminationRequests(const TerminationRequests &) = delete;
    TerminationRequests &operator=(const TerminationRequests &) = delete;

    // False when the signal could not be caught (then it ends the program
    // as before).
    bool Active() const { return m_active; }

private:
    void OnReadable();

    std::function<void()> m_onRequest;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};

} // namespace ui
