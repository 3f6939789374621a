#pragma once
// PPDs of real printer drivers for the private scheduler: the Gutenprint
// driver (Debian's printer-driver-gutenprint) writes the PPD of a model, and
// its raster filter is replaced by the scheduler's PDF copy, so that a job
// lands as the PDF the program sent while the queue keeps every option the
// driver publishes.

#include <QFile>
#include <QProcess>
#include <QString>

// Writes the PPD of a Gutenprint model ("escp2-r300", "bjc-PIXMA-iP4500")
// to path; false when the driver is not installed. afterScheduler: the job
// lands as the driver's raster filter gets it, after the scheduler's PDF
// filter has put its pages on the paper the job asks for.
inline bool WriteGutenprintPpd(const QString &model, const QString &path, bool afterScheduler = false)
{
    const QString driver = QStringLiteral("/usr/lib/cups/driver/gutenprint.5.3");
    if (!QFile::exists(driver))
        return false;
    QProcess p;
    p.start(driver, {QStringLiteral("cat"), QStringLiteral("gutenprint.5.3://%1/expert").arg(model)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return false;
    QByteArray text = p.readAllStandardOutput();
    QByteArray out;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("*cupsFilter"))
            continue;
        out += line + '\n';
        if (line.startsWith("*PCFileName"))
            out += afterScheduler ? "*cupsFilter: \"application/vnd.cups-pdf 0 pdfcopy\"\n"
                                  : "*cupsFilter: \"application/pdf 0 pdfcopy\"\n";
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}
