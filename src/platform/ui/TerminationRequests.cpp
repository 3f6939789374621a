#include "platform/ui/TerminationRequests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

// The pipe the handler writes to; one per process, as the signal is.
int g_pipe[2] = {-1, -1};
// SIGTERM: the session ends without asking, or kill. SIGHUP: the terminal
// that started the program was closed.
constexpr int kSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kSignals)];
bool g_caught[std::size(kSignals)];

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: nothing is lost by dropping this.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Set once the program asked for SIGXFSZ to be ignored.
bool g_ignoreFileSize = false;

struct sigaction Ours()
{
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return sa;
}

} // namespace

void IgnoreFileSizeSignal()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    g_ignoreFileSize = ::sigaction(SIGXFSZ, &sa, nullptr) == 0;
}

TerminationRequests::TerminationRequests(std::function<void()> onRequest) : m_onRequest(std::move(onRequest))
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    const struct sigaction sa = Ours();
    bool any = false;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        g_caught[i] = false;
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0)
            continue;
        // Started with nohup: the user asked that a closed terminal leave
        // the program running.
        if (kSignals[i] == SIGHUP && g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_caught[i] = ::sigaction(kSignals[i], &sa, nullptr) == 0;
        any = any || g_caught[i];
    }
    if (!any) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    m_active = true;
}

TerminationRequests::~TerminationRequests()
{
    if (!m_active)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (g_caught[i])
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool TerminationRequests::Restore()
{
    bool restored = false;
    if (g_ignoreFileSize) {
        struct sigaction now = {};
        if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) {
            IgnoreFileSizeSignal();
            restored = true;
        }
    }
    if (g_pipe[0] < 0)
        return restored;
    const struct sigaction sa = Ours();
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction now = {};
        if (!g_caught[i] || ::sigaction(kSignals[i], nullptr, &now) != 0 || now.sa_handler == OnSignal)
            continue;
        restored = ::sigaction(kSignals[i], &sa, nullptr) == 0 || restored;
    }
    return restored;
}

void TerminationRequests::OnReadable()
{
    // Several signals before the loop came round are one request.
    char buffer[64];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_onRequest)
        m_onRequest();
}

} // namespace ui
