/*
 * Asks the print scheduler through libcups which queues exist and what they can do, and hands
 * finished PDF files to them. The queries take a new snapshot of the destinations per call and
 * copy their results into Qt values, so no libcups pointer leaves a function. A printer name
 * ending in ".pdf" stands for output to a file instead of a queue. SubmitPdf does not test for
 * such a name, so callers separate the two with IsPdfFile first.
 */
#include "platform/print/Printers.h"
#include "platform/print/CupsMedia.h"

#include <cups/cups.h>

#include <QFile>

#include <algorithm>
#include <memory>

namespace printing {

namespace {

// cupsGetOption gives null for an option the queue lacks; that becomes an empty string here.
QString PrinterText(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The destinations of the scheduler, freed when it goes.
struct Dests {
    cups_dest_t *list = nullptr;
    int count = 0;
    Dests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
    ~Dests() { cupsFreeDests(count, list); }
    // A copy would free the same list twice.
    Dests(const Dests &) = delete;
    Dests &operator=(const Dests &) = delete;
    // The result points into the list, so it is valid only while this object lives; null when no
    // queue has the name.
    cups_dest_t *Find(const QString &name) const
    {
        const QByteArray n = name.toUtf8();
        return cupsGetDest(n.constData(), nullptr, count, list);
    }
};

QStringList SupportedValues(cups_dest_t *dest, cups_dinfo_t *info, const char *option)
{
    QStringList out;
    // The attribute belongs to info and must not be freed here. It is null when the queue does not
    // report the option, which yields an empty list.
    ipp_attribute_t *attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, option);
    const int n = attr ? ippGetCount(attr) : 0;
    for (int i = 0; i < n && i < 256; ++i) {
        const char *v = ippGetString(attr, i, nullptr);
        if (v)
            out << QString::fromUtf8(v);
    }
    return out;
}

} // namespace

void UseServer(const QString &server)
{
    const QByteArray s = server.toUtf8();
    // Null returns libcups to its default server.
    cupsSetServer(server.isEmpty() ? nullptr : s.constData());
}

std::vector<PrinterInfo> ListPrinters()
{
    const Dests dests;
    std::vector<PrinterInfo> out;
    for (int i = 0; i < dests.count; ++i) {
        const cups_dest_t &d = dests.list[i];
        // An instance is a saved set of options for a queue already in the list, so skipping it
        // keeps each queue to one entry.
        if (d.instance)
            continue;
        PrinterInfo p;
        p.name = PrinterText(d.name);
        p.info = PrinterText(cupsGetOption("printer-info", d.num_options, d.options));
        p.makeModel = PrinterText(cupsGetOption("printer-make-and-model", d.num_options, d.options));
        p.isDefault = d.is_default != 0;
        out.push_back(p);
    }
    return out;
}

QString DefaultPrinter()
{
    const Dests dests;
    // A null name asks for the default destination.
    cups_dest_t *d = cupsGetDest(nullptr, nullptr, dests.count, dests.list);
    return d ? PrinterText(d->name) : QString();
}

QString PdfFileEntry()
{
    return QStringLiteral("PDFファイル");
}

QString PdfFilePrinter()
{
    // The suffix is what makes IsPdfFile recognise the entry.
    return PdfFileEntry() + QStringLiteral(".pdf");
}

bool IsPdfFile(const QString &printer)
{
    return printer.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QString ShownPrinterName(const QString &printer)
{
    return IsPdfFile(printer) ? PdfFileEntry() : printer;
}

QString PrinterOrPdfFile(const QString &chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    // Stays empty when queues exist but none is the default, so callers must expect an empty name.
    const QString name = DefaultPrinter();
    // A machine without printers still prints: to a PDF file.
    return name.isEmpty() && ListPrinters().empty() ? PdfFilePrinter() : name;
}

bool GetCapabilities(const QString &printer, PrinterCaps &caps)
{
    const Dests dests;
    cups_dest_t *dest = dests.Find(printer);
    if (!dest)
        return false;
    // Reset only once the queue is found: an unknown name leaves the caller's caps untouched.
    caps = PrinterCaps();
    // Declared after dests, so it is freed before the list that dest points into.
    std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest),
                                                                   &cupsFreeDestInfo);
    if (!info)
        return true; // a printer that tells nothing: the defaults
    const int papers = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info.get(), 0);
    for (int i = 0; i < papers && i < 1000; ++i) {
        cups_size_t size;
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info.get(), i, 0, &size))
            continue;
        caps.papers.push_back(PaperOfCupsSize(size, PrinterText(size.media)));
    }
    cups_size_t def;
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info.get(), 0, &def))
        caps.defaultPaper = PrinterText(def.media);
    caps.sources = SupportedValues(dest, info.get(), "media-source");
    caps.mediaTypes = SupportedValues(dest, info.get(), "media-type");
    const QStringList sides = SupportedValues(dest, info.get(), "sides");
    caps.duplex = std::any_of(sides.begin(), sides.end(), [](const QString &s) { return s.startsWith("two-sided"); });
    if (ipp_attribute_t *res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info.get(), "printer-resolution")) {
        ipp_res_t units;
        int y = 0;
        const int x = ippGetResolution(res, 0, &y, &units);
        // An absurd or missing resolution leaves the default dpi in place.
        if (x > 0 && y > 0 && x <= 9600 && y <= 9600) {
            const bool perCm = units == IPP_RES_PER_CM;
            // Dots per centimetre become dots per inch, rounded: 118 gives 299.72, so 300.
            caps.dpiX = perCm ? int(x * 2.54 + 0.5) : x;
            caps.dpiY = perCm ? int(y * 2.54 + 0.5) : y;
        }
    }
    return true;
}

QString SidesOption(int duplex)
{
    switch (duplex) {
    case DuplexSimplex:
        return QStringLiteral("one-sided");
    case DuplexLongEdge:
        return QStringLiteral("two-sided-long-edge");
    case DuplexShortEdge:
        return QStringLiteral("two-sided-short-edge");
    default:
        // The empty string makes SubmitPdf leave out "sides", so the queue's own setting applies.
        return QString();
    }
}

// Returns the job number, or 0 on failure; error is written only on failure.
int SubmitPdf(const QString &printer, const QString &pdfPath, const JobOptions &options, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return 0;
    };
    if (!QFile::exists(pdfPath))
        return fail(QStringLiteral("no file to print"));
    cups_option_t *opts = nullptr;
    int n = 0;
    // Empty values are dropped so the queue's defaults stand. cupsAddOption copies both strings,
    // so temporaries are fine, and may move the array, hence opts by address.
    auto add = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            n = cupsAddOption(name, value.toUtf8().constData(), n, &opts);
    };
    add("InputSlot", options.inputSlot);
    add("MediaType", options.mediaType);
    add("media", options.media);
    add("sides", SidesOption(options.duplex));
    // Added after the named options because cupsAddOption replaces an earlier value of the same
    // key: an extra "media" would win over options.media.
    for (const auto &[key, value] : options.extra)
        if (!key.isEmpty())
            add(key.toUtf8().constData(), value);
    // A single copy needs no option; 5000 copies are sent as 999.
    if (options.copies > 1)
        add("copies", QString::number(std::min(options.copies, 999)));
    const QByteArray name = printer.toUtf8(), file = QFile::encodeName(pdfPath), title = options.title.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), title.constData(), n, opts);
    cupsFreeOptions(n, opts);
    if (job <= 0)
        return fail(PrinterText(cupsLastErrorString()));
    return job;
}

} // namespace printing
