#pragma once
// A named pipe for the tests of readers that must refuse one. Opening a pipe
// for reading waits until someone opens it for writing: this pipe's keeper
// does that for any reader that got stuck, so a reader that opens it fails
// its test at once instead of hanging the suite, and the test can ask
// whether anyone tried.

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class Fifo
{
public:
    explicit Fifo(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_keeper = std::thread([this] { Keep(); });
    }
    ~Fifo()
    {
        m_stop = true;
        if (m_keeper.joinable())
            m_keeper.join();
        ::unlink(m_path.constData());
    }
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    bool Made() const { return m_made; }
    // How many readers opened the pipe (each would have hung without the
    // keeper).
    int Opened() const { return m_opened; }

private:
    void Keep()
    {
        while (!m_stop) {
            // Opening the writing end without waiting succeeds only while a
            // reader waits in its open; closing it again gives the reader an
            // empty file.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_opened;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_keeper;
};
