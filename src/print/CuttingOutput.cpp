/*
 * Prints the side of a layout that is on show on a cutting plotter, as a command enabled only
 * while a plotter is known and a layout view is active. FindPlotters fills the list of queues; Run
 * hands it to the dialog and then sends the job through the view's printing under a PlotPass. The
 * dialog can also call back into WriteCutSvg, which takes the same view through its print steps by
 * hand onto an SVG device. What Run and PlotPass borrow from view, host and document is given back
 * in destructors, so early returns are covered.
 */
#include "print/CuttingOutput.h"

#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "platform/DcDevice.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/SaveFile.h"
#include "print/PrintCommands.h"
#include "print/PrintPlotDlg.h"
#include "view/VeskView.h"
#include "view/ViewPrintJob.h"
#include "view/ViewSheetDraw.h"

#include <QDir>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {
constexpr unsigned ID_CUTTING_OUTPUT_CMD = 32979;

// Only what the plotter cuts is drawn while it lives.
class PlotPass
{
public:
    // The old value is kept rather than taken to be 0, so a pass inside another one leaves the
    // outer setting in place.
    explicit PlotPass(CVeskView &view) : m_view(view), m_saved(view.Host.m_bNoRenderCache)
    {
        view.Host.m_bNoRenderCache = 1;
    }
    ~PlotPass() { m_view.Host.m_bNoRenderCache = m_saved; }

private:
    CVeskView &m_view;
    int m_saved;
};
} // namespace

bool WriteCutSvg(CVeskView &view, const QString &path)
{
    CVeskDoc *doc = view.GetDocument();
    if (!doc || !view.CurPage || doc->Sheet.width <= 0 || doc->Sheet.height <= 0)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // One pixel to 0.1 mm: the lines keep the layout's own units.
        const int w = int(std::min(doc->Sheet.width, 50000.0)), h = int(std::min(doc->Sheet.height, 50000.0));
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        // 254 dots per inch are 10 per millimetre, so a sheet 2100 units wide comes out 210 mm
        // wide.
        svg.setResolution(254);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(doc->GetTitle());
        DeviceDc dc(&svg);
        dc.SetPrinting(true);
        const PlotPass plot(view);
        ViewSheetDraw drawing(view);
        drawing.m_options.direct = true;
        view.PrintDrawing = &drawing;
        view.CopyPasses = 1;
        const PinnedRecords pinned(view);
        CPrintInfo info;
        view.OnBeginPrinting(dc, info);
        view.OnPreparePrintPage(info);
        const int saved = dc.SaveDC();
        view.OnPrepareDC(dc);
        view.OnDraw(dc);
        dc.RestoreDC(saved);
        view.OnEndPrinting(dc, info);
        // It points at a local of this block and must not outlive it.
        view.PrintDrawing = nullptr;
        // The SVG engine writes its document out when painting ends, so this has to come before
        // the file is committed.
        dc.End();
    }
    return CommitSaveFile(file);
}

CCuttingOutput::CCuttingOutput(CVeskPrintApp &app) : m_app(app)
{
    app.findPlotters = [this](const QString &folder) { return FindPlotters(folder); };
    if (!app.m_strExecFolder.isEmpty())
        app.m_bPlotterInstalled = FindPlotters(app.m_strExecFolder) ? 1 : 0;
    app.OnCommand(ID_CUTTING_OUTPUT_CMD, [this](unsigned) {
        if (CVeskView *view = ActiveLayoutView(m_app))
            Run(*view);
    });
    app.OnUpdate(ID_CUTTING_OUTPUT_CMD,
                 [this](ui::CmdUI &ui) { ui.Enable(m_app.m_bPlotterInstalled && ActiveLayoutView(m_app) != nullptr); });
}

bool CCuttingOutput::FindPlotters(const QString &programFolder)
{
    plotters.clear();
    const QStringList drivers = ReadPlotterDrivers(QDir(programFolder).filePath(QStringLiteral("plotter.dat")));
    if (!drivers.isEmpty())
        plotters = MatchPlotters(drivers, printing::ListPrinters());
    return !plotters.empty();
}

// The registered handlers and findPlotters capture this object, so they are replaced before it
// goes; the command stays known but disabled and does nothing.
CCuttingOutput::~CCuttingOutput()
{
    m_app.findPlotters = nullptr;
    m_app.OnCommand(ID_CUTTING_OUTPUT_CMD, [](unsigned) {});
    m_app.OnUpdate(ID_CUTTING_OUTPUT_CMD, [](ui::CmdUI &ui) { ui.Enable(false); });
}

bool CCuttingOutput::Run(CVeskView &view)
{
    // Only a failed job fills this again, so a cancelled dialog returns false with no error text.
    lastError.clear();
    CVeskDoc *doc = view.GetDocument();
    if (!doc)
        return false;
    // The job is named after the document and prints the side shown; the
    // title and the sides go back however it ends.
    struct Restore {
        CVeskView &view;
        CVeskDoc &doc;
        QString title = doc.GetTitle();
        int32_t sides = doc.PrintSides;
        ~Restore()
        {
            doc.SetTitle(title);
            doc.PrintSides = sides;
            view.CuttingOutput = 0;
        }
    } restore{view, *doc};
    view.CuttingOutput = 1;
    // Set before the dialog opens, because WriteCutSvg and the job options below both read the
    // title from the document.
    doc->SetTitle(QStringLiteral("Craft ROBO %1").arg(restore.title));
    doc->PrintSides = doc->ActiveSide ? 0 : 1;

    CPrintPlotDlg dlg(m_app.MainFrame());
    dlg.m_plotters = plotters;
    dlg.m_bCutPaperFrame = view.PrintFramePlot != 0 ? 1 : 0;
    dlg.m_strController =
        QString::fromStdString(m_app.GetProfile().GetProfileString("Settings", "CuttingController", ""));
    dlg.writeCutFile = [&view](const QString &path) { return WriteCutSvg(view, path); };
    if ((runPlotDialog ? runPlotDialog(dlg) : dlg.DoModal()) != IDOK)
        return false;
    // Both sides are brought to 0 or 1 first, so a stored 2 and a ticked box count as equal and
    // the profile is written only on a real change.
    if (dlg.m_bCutPaperFrame != (view.PrintFramePlot != 0 ? 1 : 0)) {
        view.PrintFramePlot = dlg.m_bCutPaperFrame;
        m_app.GetProfile().WriteProfileInt("Config", "PrintFramePlot", view.PrintFramePlot);
    }
    printing::JobOptions options;
    options.title = doc->GetTitle();
    options.copies = dlg.m_nCopies;
    options.media = CVeskPrintApp::MediaNameOfPaper(CVeskPrintApp::PaperIdOfSheetType(doc->Sheet.paperKind),
                                                    doc->Sheet.width, doc->Sheet.height);
    PrintJobResult job;
    bool ok;
    {
        // The scope ends the pass before an error box opens, so views repainted behind the box
        // draw as usual.
        const PlotPass plot(view);
        ok = PrintViewToPrinter(view, dlg.m_strPlotter, options, &job);
    }
    if (!ok) {
        lastError = job.error;
        messageBox(lastError, MB_OK | MB_ICONERROR, m_app.MainFrame());
    }
    return ok;
}
