#pragma once
// The print commands of the program's windows: print (and its preview),
// the print options and the printer setup. They own the printer state the
// dialogs share while the program runs.

#include "print/PrinterState.h"
#include "view/ViewServices.h"

#include <QString>

#include <functional>

class CPrint;
class CPrintSetupDlg;
class CVeskDoc;
class CVeskPrintApp;
class CVeskView;
class COptionSheet;
class CVeskPreviewView;
class QWidget;

// The design view of the active layout window, or null.
CVeskView *ActiveLayoutView(CVeskPrintApp &app);

class CPrintCommands
{
public:
    // Registers the commands on the application (which keeps the object
    // alive no longer than this one lives).
    explicit CPrintCommands(CVeskPrintApp &app);
    ~CPrintCommands();
    CPrintCommands(const CPrintCommands &) = delete;
    CPrintCommands &operator=(const CPrintCommands &) = delete;

    CPrinterState printer;

    // The print dialog's way for a view: the checks, then the job on the
    // chosen printer or PDF file, or the preview window when the dialog's
    // preview button ended it. False when nothing was printed.
    bool PrintView(CVeskView &view);
    void OnPrintOptions(CVeskDoc &doc, CVeskView *view);
    bool OnPrintSetup(QWidget *parent);
    // The print preview of a view; its print and cut buttons close it and
    // run those commands.
    void ShowPreview(CVeskView &view);

    // Tests answer the dialogs: each gets the dialog before it runs and
    // returns its result (IDOK or IDCANCEL).
    std::function<int(CPrint &)> runPrintDialog;
    std::function<int(CPrintSetupDlg &)> runSetupDialog;
    std::function<int(COptionSheet &)> runOptionSheet;
    std::function<int(CVeskPreviewView &)> runPreview;
    // What the last job reported (empty when it went well).
    QString lastError;

private:
    CVeskView *ActiveView() const;
    // The media table is read from the program's folder.
    void UseDataFolder();
    // The printer matched to a document's sheet, and its printable area
    // for that paper.
    PrintableArea MeasurePrinter(const CVeskDoc &doc);
    CVeskPrintApp &m_app;
};
