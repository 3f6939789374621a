#pragma once
// A file the test process cannot read, as a user meets one: every
// permission taken from it and, for the superuser (who reads any file), the
// rights to pass over permissions dropped from the calling thread while the
// object lives. All put back when it goes. Unreadable() says whether it took.

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class UnreadableFile
{
public:
    explicit UnreadableFile(QString path) : m_path(std::move(path))
    {
        QFile::setPermissions(m_path, QFileDevice::Permissions());
        if (geteuid() != 0 || syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct fewer[2] = {m_saved[0], m_saved[1]};
        fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, fewer) == 0;
    }
    ~UnreadableFile()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

    bool Unreadable() const
    {
        QFile probe(m_path);
        return !probe.open(QIODevice::ReadOnly);
    }

private:
    QString m_path;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};
