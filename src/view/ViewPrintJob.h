#pragma once
// Printing a design view's document: the print hooks of the view run over
// a paged device (a PDF file, or a PDF handed to a printer queue) with the
// print settings the document and the view hold.

#include "document/SheetDraw.h"

#include "platform/print/Printers.h"

#include <QString>

#include <functional>
#include <vector>

class CVeskView;
class Dc;
class DeviceDc;

// What the print hooks exchange with the page loop.
struct CPrintInfo {
    int minPage = 1;
    int maxPage = 1;
    int fromPage = 1;
    int currentPage = 1;
    bool continuePrinting = true;
};

struct PrintJobResult {
    int pages = 0;        // printed pages
    QString error;        // why nothing was printed
    std::vector<PrintProblem> problems; // labels printed without a symbol or picture
};

// Paper and resolution of the output.
struct PrintTarget {
    double widthMm = 210, heightMm = 297;
    int dpi = 600;
};

// The paper a view's document prints on: its sheet size (portrait as the
// sheet is laid out).
PrintTarget PrintTargetFor(const CVeskView &view);

// The page a printer job puts on its paper (0.1 mm), turned like the sheet,
// and the paper's printable area as seen from the corner of the sheet,
// which lies centred on the page at its own size.
struct JobPage {
    double width = 0, height = 0;
    OutputMetrics printable;
};

// Prints the view's document to a PDF file (through a temporary beside it,
// so a failed job keeps an old file). copies: passes over all pages.
// page: the paper the pages go on; without it the sheet's own size,
// printable to its edges.
bool PrintViewToPdf(CVeskView &view, const QString &path, int copies, PrintJobResult *result = nullptr,
                    int dpi = 600, const JobPage *page = nullptr);

// The paper a printer's job for a sheet (0.1 mm) goes out on: the one the
// job's media names, else a paper of the sheet's size either way round, else
// the printer's default paper. False when the printer names none.
bool JobPaperOf(const QString &printer, const printing::PrinterCaps &caps, const QString &media, double sheetWidth,
                double sheetHeight, printing::PaperInfo &paper);

// The page on that paper for a sheet of this size: the paper turned a
// quarter when the page lies across it (its top along the paper's left
// edge, as the scheduler turns it), and its printable area.
JobPage JobPageOn(const printing::PaperInfo &paper, double sheetWidth, double sheetHeight);

// Prints the view's document on a printer of the system: the pages are
// made as a PDF at the printer's resolution and sent as one job with the
// options (paper source, media type, duplex, copies). A printer name that
// ends in ".pdf" is a PDF file to write instead.
bool PrintViewToPrinter(CVeskView &view, const QString &printer, const printing::JobOptions &options,
                        PrintJobResult *result = nullptr);

// Runs the print hooks and the page loop over any paged device context,
// whose page is the paper (printable: its printable area as JobPage has it;
// without it the whole page).
bool RunPrintJob(CVeskView &view, DeviceDc &dc, int copies, PrintJobResult &result,
                 const OutputMetrics *printable = nullptr);

// The message that tells which labels printed without their symbol or
// picture (empty when there were none).
QString PrintProblemsText(const std::vector<PrintProblem> &problems);
