#pragma once
// The cutting output of a layout: the side shown goes to a cutting plotter's
// queue with only its cut and fold lines (and, when asked, the label frames
// the plotter cuts), named after the document. The plotters are the printer
// queues whose driver is listed in "plotter.dat" of the program's folder,
// found once at start-up. A controller program set in the settings
// (Settings\CuttingController) gets the same lines as an SVG file first.

#include "platform/print/Printers.h"

#include <QString>

#include <functional>
#include <vector>

class CPrintPlotDlg;
class CVeskPrintApp;
class CVeskView;

// Writes the cut and fold lines of the side the view's document prints
// (its first sheet) as an SVG file of the paper's size; false when the file
// could not be written.
bool WriteCutSvg(CVeskView &view, const QString &path);

class CCuttingOutput
{
public:
    // Finds the plotters and registers the cutting output command on the
    // application (whose plotter flag it sets).
    explicit CCuttingOutput(CVeskPrintApp &app);
    ~CCuttingOutput();
    CCuttingOutput(const CCuttingOutput &) = delete;
    CCuttingOutput &operator=(const CCuttingOutput &) = delete;

    std::vector<printing::PrinterInfo> plotters;
    // Reads "plotter.dat" of the folder and matches it against the printer
    // queues; true when a plotter was found.
    bool FindPlotters(const QString &programFolder);

    // The command: the dialog, then the job; false when nothing went out.
    bool Run(CVeskView &view);

    // Tests answer the dialog (IDOK or IDCANCEL).
    std::function<int(CPrintPlotDlg &)> runPlotDialog;
    // What the last run reported (empty when it went well).
    QString lastError;

private:
    CVeskPrintApp &m_app;
};
