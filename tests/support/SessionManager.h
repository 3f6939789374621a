#pragma once
// A small X session manager for the tests of how a program answers its
// session: it listens for the X session protocol (libSM over libICE), takes
// one client at a time and sends it the requests a desktop's session
// manager sends (save yourself, interact, die, shutdown cancelled), driven
// step by step from the test's thread. The program finds it through
// SESSION_MANAGER, as under a real desktop. (The X headers' macros, Bool and
// Status among them, stay in tests/app/SessionManager.cpp.)

#include <QString>

#include <functional>
#include <memory>

class SessionManager
{
public:
    // What the client said so far.
    struct Client {
        bool registered = false;
        int interactRequests = 0;
        int interactDones = 0;
        bool cancelShutdown = false; // of the last interact done
        int saveDones = 0;
        bool saveSuccess = false; // of the last save done
        bool closed = false;      // closed its connection, or went
    };
    Client client;

    SessionManager();
    ~SessionManager();
    SessionManager(const SessionManager &) = delete;
    SessionManager &operator=(const SessionManager &) = delete;

    // The value of SESSION_MANAGER for the client; empty when the manager
    // could not listen.
    const QString &Address() const { return m_address; }

    // Serves the connections until done() holds; false when it did not in
    // timeoutMs.
    bool Until(const std::function<bool()> &done, int timeoutMs = 60000);

    // A request to save: a checkpoint (shutdown false) or the session's end.
    // The client may ask to interact with the user. A new client is sent the
    // first, quiet request to save when it registers.
    void SaveYourself(bool shutdown);
    // Lets the client that asked interact with the user.
    void Interact();
    void SaveComplete();
    void ShutdownCancelled();
    void Die();

    struct Connection;

private:
    QString m_address;
    std::unique_ptr<Connection> m_connection;
};
