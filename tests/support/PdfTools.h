#pragma once
// What tests read back from PDF files: poppler's command-line tools as the
// oracle (page count, page size, text in an area, a page as a picture).

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pdftools {

// The standard output of a tool (empty when it could not run).
inline QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString Info(const QString &pdf)
{
    return Run("pdfinfo", {pdf});
}

// The page count pdfinfo gives, or -1.
inline int Pages(const QString &pdf)
{
    const QString info = Info(pdf);
    const int at = info.indexOf("Pages:");
    return at < 0 ? -1 : info.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
}

inline bool Save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace pdftools
