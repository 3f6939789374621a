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
bool PrintViewToPdf(CVeskView &view, const QString &path, int copies, PrintJobResult *result = nullptr,
                    int dpi = 600);

// Prints the view's document on a printer of the system: the pages are
// made as a PDF at the printer's resolution and sent as one job with the
// options (paper source, media type, duplex, copies). A printer name that
// ends in ".pdf" is a PDF file to write instead.
bool PrintViewToPrinter(CVeskView &view, const QString &printer, const printing::JobOptions &options,
                        PrintJobResult *result = nullptr);

// Runs the print hooks and the page loop over any paged device context.
bool RunPrintJob(CVeskView &view, DeviceDc &dc, int copies, PrintJobResult &result);

// The message that tells which labels printed without their symbol or
// picture (empty when there were none).
QString PrintProblemsText(const std::vector<PrintProblem> &problems);
