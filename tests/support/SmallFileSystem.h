#pragma once
// A small file system of the test's own, which it can fill to the last
// byte: a tmpfs mounted on a temporary folder inside a mount namespace that
// only the calling thread enters, so that nothing of it is seen outside the
// test program and it goes with the program even when a test dies half way.
// Mounting needs the right to administer the system (root, or a container
// that grants it); where it is not granted, Mounted() is false and says why.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

class SmallFileSystem {
public:
    explicit SmallFileSystem(int kilobytes)
    {
        if (!m_dir.isValid()) {
            m_why = "no temporary folder";
            return;
        }
        // The thread leaves the machine's mount namespace for a copy of its
        // own, whose mounts are kept from spreading back.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_why = std::string("no private mount namespace: ") + std::strerror(errno);
            return;
        }
        const std::string size = "size=" + std::to_string(kilobytes) + "k,mode=0700";
        if (mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) {
            m_why = std::string("no tmpfs mount: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string &WhyNot() const { return m_why; }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Takes every byte still free with a file of its own; true when the
    // file system then refused a write for want of space.
    bool Fill()
    {
        QFile filler(Path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 1 << 20; ++i)
            if (filler.write(block) != block.size())
                break;
        // The last pages may take smaller pieces.
        for (int i = 0; i < 4096; ++i)
            if (filler.write(block.constData(), 1) != 1)
                return filler.error() == QFileDevice::ResourceError;
        return false;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::string m_why;
};
