#pragma once
// A folder nobody may write in, for the tests of saves that must fail: its
// write permission taken away and, for the superuser (who writes anywhere),
// made immutable; everything put back when it goes. Writable() says whether
// the lock took (a file system without the immutable flag may refuse it).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

class LockedFolder
{
public:
    explicit LockedFolder(QString path) : m_path(std::move(path)), m_root(geteuid() == 0)
    {
        QDir().mkpath(m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        if (m_root)
            QProcess::execute("chattr", {"+i", m_path});
    }
    ~LockedFolder()
    {
        if (m_root)
            QProcess::execute("chattr", {"-i", m_path});
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    bool Writable() const
    {
        QFile probe(m_path + "/probe");
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.remove();
        return true;
    }

private:
    QString m_path;
    bool m_root;
};
