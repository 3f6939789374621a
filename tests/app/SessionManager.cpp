/*
 * Plays the session manager's side of the X session protocol for one client at a time, inside the
 * test's own thread. The constructor opens the listeners and composes the address clients connect
 * to. After that nothing is received unless Until runs: it calls Serve in short rounds, Serve
 * accepts connections and lets ICE dispatch messages, and the callbacks set by NewClient record
 * what the client said in the shared client record. The request methods only send, so a caller
 * sends first and then waits in Until for the record to change.
 */
#include "../support/SessionManager.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

// Last: their macros (Bool, Status, True, False) clash with Qt's and
// GoogleTest's names.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

// The library's view of the server. Its address is handed to SmsInitialize and to the callbacks as
// their data, so it must stay in place while a connection is open.
struct SessionManager::Connection {
    SessionManager *owner = nullptr;
    int listenCount = 0;
    IceListenObj *listeners = nullptr;
    IceConn ice = nullptr;
    SmsConn sms = nullptr;
    void (*previousPipe)(int) = SIG_DFL;

    static Bool AnyHost(char *) { return True; }
    static Status NewClient(SmsConn sms, SmPointer data, unsigned long *mask, SmsCallbacks *cb, char **);

    // One round of waiting: a new connection, or messages on the open one.
    void Serve(int timeoutMs)
    {
        // The listeners come first, so fds[i] belongs to listeners[i], and an open connection is
        // always the last entry.
        std::vector<pollfd> fds;
        for (int i = 0; i < listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (ice)
            fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
        // Zero is a timeout and a negative result an error such as an interrupted wait; either way
        // Until simply tries another round.
        if (::poll(fds.data(), fds.size(), timeoutMs) <= 0)
            return;
        for (int i = 0; i < listenCount; ++i)
            if (fds[size_t(i)].revents & POLLIN)
                Accept(listeners[i]);
        // Accept may have just set ice although it was not polled. With 2 listeners and no earlier
        // connection fds holds 2 entries, 2 > 2 is false, and a listener's revents are not
        // mistaken for the connection's.
        if (ice && fds.size() > size_t(listenCount) && fds.back().revents & (POLLIN | POLLHUP | POLLERR))
            if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError)
                Drop();
    }
    void Accept(IceListenObj listener)
    {
        IceAcceptStatus status;
        IceConn conn = IceAcceptConnection(listener, &status);
        if (!conn || status != IceAcceptSuccess)
            return;
        // One client at a time: a new one takes the place of the last.
        Drop();
        ice = conn;
        QElapsedTimer waited;
        waited.start();
        // The handshake needs several messages, and ICE moves the status on only as they are
        // processed here.
        while (IceConnectionStatus(conn) == IceConnectPending && waited.elapsed() < 30000)
            if (IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError)
                break;
        if (IceConnectionStatus(conn) != IceConnectAccepted) {
            // Without negotiation the close takes effect at once instead of asking the peer first.
            IceSetShutdownNegotiation(conn, False);
            IceCloseConnection(conn);
            ice = nullptr;
        }
    }
    void Drop()
    {
        // The session layer sits on the ICE connection, so it is released first. Both pointers end
        // up null, which makes a repeated Drop harmless, and closed is set only when there was a
        // connection to lose.
        if (sms) {
            SmsCleanUp(sms);
            sms = nullptr;
        }
        if (ice) {
            IceSetShutdownNegotiation(ice, False);
            IceCloseConnection(ice);
            ice = nullptr;
            owner->client.closed = true;
        }
    }
};

Status SessionManager::Connection::NewClient(SmsConn sms, SmPointer data, unsigned long *mask, SmsCallbacks *cb,
                                             char **)
{
    auto *self = static_cast<Connection *>(data);
    self->sms = sms;
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = [](SmsConn conn, SmPointer d, char *previousId) -> Status {
        if (previousId)
            std::free(previousId);
        char *id = SmsGenerateClientID(conn);
        std::string fallback = "1vesk-test-client";
        // A new ID is given even to a client that offered a previous one. The reply is written out
        // from the string, so the ID can be freed afterwards.
        SmsRegisterClientReply(conn, id ? id : fallback.data());
        if (id)
            std::free(id);
        static_cast<Connection *>(d)->owner->client.registered = true;
        // As desktops do with a new client: a quiet save, so that it tells
        // how to restart it.
        SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
        return 1;
    };
    cb->interact_request.callback = [](SmsConn, SmPointer d, int) {
        ++static_cast<Connection *>(d)->owner->client.interactRequests;
    };
    cb->interact_done.callback = [](SmsConn, SmPointer d, Bool cancel) {
        Client &c = static_cast<Connection *>(d)->owner->client;
        ++c.interactDones;
        c.cancelShutdown = cancel;
    };
    // Requests from the client for a save are ignored; saves start only at registration or from
    // the test.
    cb->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
    // Phase 2 waits for the other clients to finish phase 1; with a single client it can be
    // granted at once.
    cb->save_yourself_phase2_request.callback = [](SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); };
    cb->save_yourself_done.callback = [](SmsConn, SmPointer d, Bool success) {
        Client &c = static_cast<Connection *>(d)->owner->client;
        ++c.saveDones;
        c.saveSuccess = success;
    };
    cb->close_connection.callback = [](SmsConn, SmPointer d, int count, char **reasons) {
        SmFreeReasons(count, reasons);
        static_cast<Connection *>(d)->Drop();
    };
    cb->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **props) {
        // The callback owns the properties and their array, so both are freed; nothing is kept,
        // which is why get_properties returns none.
        for (int i = 0; i < count; ++i)
            SmFreeProperty(props[i]);
        std::free(props);
    };
    cb->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    };
    cb->get_properties.callback = [](SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); };
    // The memset left these null, and most callbacks cast them back to Connection. A callback
    // added later needs its slot here and its bit in the mask.
    for (SmPointer *slot :
         {&cb->register_client.manager_data, &cb->interact_request.manager_data, &cb->interact_done.manager_data,
          &cb->save_yourself_request.manager_data, &cb->save_yourself_phase2_request.manager_data,
          &cb->save_yourself_done.manager_data, &cb->close_connection.manager_data, &cb->set_properties.manager_data,
          &cb->delete_properties.manager_data, &cb->get_properties.manager_data})
        *slot = self;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

SessionManager::SessionManager() : m_connection(std::make_unique<Connection>())
{
    Connection &c = *m_connection;
    c.owner = this;
    // A client that goes while a message is on its way must not end the test
    // with SIGPIPE; a broken connection is noted, not fatal (ICE's own
    // handler would exit).
    c.previousPipe = std::signal(SIGPIPE, SIG_IGN);
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = {};
    if (!SmsInitialize("vesk-tests", "1", &Connection::NewClient, &c, &Connection::AnyHost, sizeof error, error))
        return;
    // Returning early leaves the address empty, which SessionTest's Ready takes as a reason to
    // skip.
    if (!IceListenForConnections(&c.listenCount, &c.listeners, sizeof error, error))
        return;
    for (int i = 0; i < c.listenCount; ++i)
        IceSetHostBasedAuthProc(c.listeners[i], &Connection::AnyHost);
    if (char *ids = IceComposeNetworkIdList(c.listenCount, c.listeners)) {
        m_address = QString::fromLatin1(ids);
        std::free(ids);
    }
}

SessionManager::~SessionManager()
{
    Connection &c = *m_connection;
    c.Drop();
    if (c.listeners)
        IceFreeListenObjs(c.listenCount, c.listeners);
    // Restored last, since closing the connection above may still write to a client that has gone.
    std::signal(SIGPIPE, c.previousPipe);
}

// The condition is tested before the time, so one that already holds succeeds without serving.
// With a condition that is never true this is a pause that keeps answering the client: 200 ms
// takes about four or five quiet rounds of 50 ms.
bool SessionManager::Until(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        m_connection->Serve(50);
    }
    return true;
}

void SessionManager::SaveYourself(bool shutdown)
{
    // Unlike the quiet save at registration, this one lets the client ask the user. It must still
    // send an interact request and wait for Interact before showing its question.
    if (m_connection->sms)
        SmsSaveYourself(m_connection->sms, SmSaveBoth, shutdown ? True : False, SmInteractStyleAny, False);
}

void SessionManager::Interact()
{
    if (m_connection->sms)
        SmsInteract(m_connection->sms);
}

void SessionManager::SaveComplete()
{
    if (m_connection->sms)
        SmsSaveComplete(m_connection->sms);
}

void SessionManager::ShutdownCancelled()
{
    if (m_connection->sms)
        SmsShutdownCancelled(m_connection->sms);
}

void SessionManager::Die()
{
    if (m_connection->sms)
        SmsDie(m_connection->sms);
    // Pushes out what ICE may still buffer, because a caller may next wait for the process alone,
    // with no further Serve.
    if (m_connection->ice)
        IceFlush(m_connection->ice);
}
