#pragma once
// A scheduler of the test's own: cupsd in a temporary folder, listening on
// a socket there, with one queue that writes every job to a file through a
// filter that copies the PDF as it is. Never the system's scheduler.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

class PrivateCupsd
{
public:
    // Starts the scheduler and adds queue `queue` writing to Output().
    bool Start(const QString &queue, const QString &ppd)
    {
        if (!QFile::exists("/usr/sbin/cupsd") || !m_dir.isValid())
            return false;
        const QString d = m_dir.path();
        ::chmod(QFile::encodeName(d).constData(), 0755);
        for (const char *sub : {"spool", "tmp", "cache", "state", "out", "bin/filter", "log"}) {
            QDir().mkpath(d + "/" + sub);
            ::chmod(QFile::encodeName(d + "/" + sub).constData(), 01777);
        }
        ::chmod(QFile::encodeName(d + "/bin").constData(), 0755);
        ::chmod(QFile::encodeName(d + "/bin/filter").constData(), 0755);
        // The scheduler starts filters through its helpers in daemon/.
        QFile::link("/usr/lib/cups/daemon", d + "/bin/daemon");
        Write("bin/filter/pdfcopy", "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n", 0755);
        // The system's PDF filter, for queues that take a job as the
        // printer's raster filter would: after the scheduler has fitted
        // its pages to the paper (PPDs whose filter reads
        // application/vnd.cups-pdf).
        QFile::link("/usr/lib/cups/filter/pdftopdf", d + "/bin/filter/pdftopdf");
        Write("cupsd.conf", QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                           "DefaultAuthType None\nMaxJobs 100\nDirtyCleanInterval 0\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                           "</Policy>\n")
                                .arg(d)
                                .toUtf8(),
              0644);
        Write("cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                             "StateDir %1/state\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                             "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                             "FileDevice Yes\nSandboxing Relaxed\n")
                  .arg(d)
                  .toUtf8(),
              0644);
        m_cupsd.setProgram("/usr/sbin/cupsd");
        m_cupsd.setArguments({"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        m_cupsd.start();
        if (!m_cupsd.waitForStarted(10000))
            return false;
        for (int i = 0; i < 100 && !QFile::exists(Socket()); ++i)
            QThread::msleep(50);
        if (!QFile::exists(Socket()))
            return false;
        return Admin({"-p", queue, "-E", "-v", "file://" + Output(), "-P", ppd}) && Admin({"-d", queue});
    }
    // Adds one more queue with a PPD of its own, writing to a file of its
    // own in out/ (the default queue stays the first).
    bool AddQueue(const QString &queue, const QString &ppd)
    {
        return Admin({"-p", queue, "-E", "-v", "file://" + m_dir.filePath("out/" + queue + ".pdf"), "-P", ppd});
    }
    ~PrivateCupsd()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }
    // What the scheduler logged (warnings and errors), to tell why a job
    // did not land.
    QByteArray Log() const
    {
        QFile f(m_dir.filePath("log/error_log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Socket() const { return m_dir.filePath("cups.sock"); }
    QString Output() const { return m_dir.filePath("out/job.pdf"); }
    QString Spool() const { return m_dir.filePath("spool"); }
    // Waits until the queue's output file is complete (its last line ends
    // a PDF) and returns its bytes; of another queue than the first, by
    // its name.
    QByteArray WaitForOutput(int timeoutMs = 20000, const QString &queue = QString()) const
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            QFile f(queue.isEmpty() ? Output() : m_dir.filePath("out/" + queue + ".pdf"));
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                if (bytes.trimmed().endsWith("%%EOF"))
                    return bytes;
            }
            QThread::msleep(100);
        }
        return {};
    }
    // The control file of a job: the job's attributes as the scheduler
    // keeps them. The scheduler writes it when it next saves its jobs, which
    // may come a while after it took the job: it is waited for.
    QByteArray ControlFile(int job, int timeoutMs = 20000) const
    {
        const QString path = m_dir.filePath(QStringLiteral("spool/c%1").arg(job, 5, 10, QLatin1Char('0')));
        for (int waited = 0;; waited += 100) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                if (QByteArray bytes = f.readAll(); !bytes.isEmpty())
                    return bytes;
            if (waited >= timeoutMs)
                return {};
            QThread::msleep(100);
        }
    }

private:
    void Write(const QString &name, const QByteArray &text, int mode)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        f.close();
        ::chmod(QFile::encodeName(f.fileName()).constData(), mode);
    }
    bool Admin(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", Socket());
        p.setProcessEnvironment(env);
        p.start("lpadmin", args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir{QDir::tempPath() + "/vesk-cupsd-XXXXXX"};
    QProcess m_cupsd;
};
