#pragma once
// The printers of the system and print job output, over libcups: the
// printer list and the default printer, each printer's capabilities
// (resolution, papers with their printable areas, paper sources, media
// types, duplex), and submitting a finished PDF file as a job with the
// paper source, media type, duplex mode and copies as job options.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace printing {

struct PrinterInfo {
    QString name;
    QString info;      // the queue's description
    QString makeModel;
    bool isDefault = false;
};

// One paper of a printer, in 0.1 mm.
struct PaperInfo {
    QString name; // the printer's media name ("iso_a4_210x297mm", ...)
    int width = 0, length = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // unprintable margins
};

struct PrinterCaps {
    int dpiX = 600, dpiY = 600;
    std::vector<PaperInfo> papers;
    QString defaultPaper;
    QStringList sources;    // InputSlot values
    QStringList mediaTypes; // MediaType values
    bool duplex = false;
};

// Duplex modes as the printer settings keep them.
enum Duplex { DuplexNone = 0, DuplexSimplex = 1, DuplexLongEdge = 2, DuplexShortEdge = 3 };

struct JobOptions {
    QString title;
    QString inputSlot; // paper source, empty: the printer's default
    QString mediaType;
    QString media;     // paper name, empty: the printer's default
    int duplex = DuplexNone;
    int copies = 1;
    // The driver's other options by their PPD keywords (quality, borderless,
    // ink set), passed to the job as they are.
    std::vector<std::pair<QString, QString>> extra;
};

// Talks to the scheduler at this address (a socket path or host[:port])
// from now on; empty returns to the system's default.
void UseServer(const QString &server);

std::vector<PrinterInfo> ListPrinters();
// The default printer's name, empty when there is none.
QString DefaultPrinter();

// The PDF file is a printer of the program's own: the printer lists show it
// as "PDFファイル", and as a printer's name it ends in ".pdf".
QString PdfFileEntry();
QString PdfFilePrinter();
bool IsPdfFile(const QString &printer);
// A printer's name as the lists show it.
QString ShownPrinterName(const QString &printer);
// The printer a job goes to: the one chosen, else the default printer; with
// no printer at all (no queue, or no scheduler) the PDF file. Empty when
// there are queues but none is chosen or the default.
QString PrinterOrPdfFile(const QString &chosen);
// False when there is no such printer.
bool GetCapabilities(const QString &printer, PrinterCaps &caps);
// The CUPS value of the "sides" option for a duplex mode (empty for none).
QString SidesOption(int duplex);
// Sends a PDF file to a printer; the job id, or 0 with the reason in error.
int SubmitPdf(const QString &printer, const QString &pdfPath, const JobOptions &options, QString *error = nullptr);

} // namespace printing
