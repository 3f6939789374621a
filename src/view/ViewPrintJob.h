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

// Prints the view's document to a PDF file (through a temporary beside it,
// so a failed job keeps an old file). copies: passes over all pages.
// printable: the printable area of the paper the pages go to (0.1 mm);
// without it the whole page prints.
bool PrintViewToPdf(CVeskView &view, const QString &path, int copies, PrintJobResult *result = nullptr,
                    int dpi = 600, const OutputMetrics *printable = nullptr);

// The printable area (0.1 mm) a printer gives a page of the sheet's size
// (0.1 mm): its paper of that media name, else of that size either way
// round, else its default paper; turned with the page when the page lies
// across the paper. Not valid when the printer names no paper.
OutputMetrics PrintableAreaOf(const printing::PrinterCaps &caps, const QString &media, double sheetWidth,
                              double sheetHeight);

// Prints the view's document on a printer of the system: the pages are
// made as a PDF at the printer's resolution and sent as one job with the
// options (paper source, media type, duplex, copies). A printer name that
// ends in ".pdf" is a PDF file to write instead.
bool PrintViewToPrinter(CVeskView &view, const QString &printer, const printing::JobOptions &options,
                        PrintJobResult *result = nullptr);

// Runs the print hooks and the page loop over any paged device context
// (printable as for PrintViewToPdf).
bool RunPrintJob(CVeskView &view, DeviceDc &dc, int copies, PrintJobResult &result,
                 const OutputMetrics *printable = nullptr);

// The message that tells which labels printed without their symbol or
// picture (empty when there were none).
QString PrintProblemsText(const std::vector<PrintProblem> &problems);
