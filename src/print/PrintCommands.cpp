#include "print/PrintCommands.h"

#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Messages.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Frames.h"
#include "print/OptionSheet.h"
#include "print/PrintDlg.h"
#include "print/PrintSetupDlg.h"
#include "print/PreviewView.h"
#include "view/VeskView.h"
#include "view/ViewPrintJob.h"
#include "view/ViewServices.h"

#include <QFileInfo>

namespace {
constexpr unsigned ID_PRINT_OPTIONS = 32809;
constexpr unsigned ID_CUTTING_OUTPUT = 32979;
using ui::ID_FILE_PRINT;
using ui::ID_FILE_PRINT_PREVIEW;
using ui::ID_FILE_PRINT_SETUP;

// The options a document's job goes out with: the queue's settings as the
// printer state holds them, else the sheet's own paper, and the document's
// duplex.
printing::JobOptions JobOptionsFor(const CPrinterState &printer, const CVeskDoc &doc, int copies)
{
    printing::JobOptions options = printing::JobOptionsOf(printer.CurrentMode());
    options.title = doc.GetTitle();
    options.copies = copies;
    if (options.media.isEmpty())
        options.media = CVeskPrintApp::MediaNameOfPaper(CVeskPrintApp::PaperIdOfSheetType(doc.Sheet.paperKind),
                                                        doc.Sheet.width, doc.Sheet.height);
    if (options.duplex == printing::DuplexNone)
        options.duplex = CVeskPrintApp::DuplexForDocument(doc);
    return options;
}
} // namespace

CPrintCommands::CPrintCommands(CVeskPrintApp &app) : m_app(app)
{
    auto hasDoc = [this](ui::CmdUI &ui) { ui.Enable(ActiveView() != nullptr); };
    app.OnCommand(ID_FILE_PRINT, [this](unsigned) {
        if (CVeskView *view = ActiveView())
            PrintView(*view);
    });
    app.OnCommand(ID_FILE_PRINT_PREVIEW, [this](unsigned) {
        if (CVeskView *view = ActiveView())
            ShowPreview(*view);
    });
    app.OnCommand(ID_FILE_PRINT_SETUP, [this](unsigned) { OnPrintSetup(m_app.MainFrame()); });
    app.OnCommand(ID_PRINT_OPTIONS, [this](unsigned) {
        if (CVeskView *view = ActiveView())
            OnPrintOptions(*view->GetDocument(), view);
    });
    for (unsigned id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_PRINT_OPTIONS})
        app.OnUpdate(id, hasDoc);
    app.programPrinter = [this] { return printer.PrinterName(); };
    app.measurePrinter = [this](const CVeskDoc &doc) { return MeasurePrinter(doc); };
    // The print verbs match their queue to the sheet as the window does, on
    // a printer state of their own.
    app.documentJobOptions = [this](const CVeskDoc &doc, const QString &queue) {
        CPrinterState state;
        state.dataFolder = m_app.m_strExecFolder;
        state.cacheFolder = m_app.m_folders.cache;
        state.printer = queue;
        state.SyncWithSheet(doc.Sheet, doc.Portrait != 0);
        return JobOptionsFor(state, doc, 1);
    };
}

CPrintCommands::~CPrintCommands()
{
    // The application may outlive this object: its commands do nothing and
    // show disabled from now on.
    m_app.programPrinter = nullptr;
    m_app.documentJobOptions = nullptr;
    m_app.measurePrinter = nullptr;
    for (unsigned id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_PRINT_OPTIONS}) {
        m_app.OnCommand(id, [](unsigned) {});
        m_app.OnUpdate(id, [](ui::CmdUI &ui) { ui.Enable(false); });
    }
}

CVeskView *ActiveLayoutView(CVeskPrintApp &app)
{
    return CVeskView::Of(app.ActiveLayoutDocument());
}

CVeskView *CPrintCommands::ActiveView() const
{
    return ActiveLayoutView(m_app);
}

void CPrintCommands::UseDataFolder()
{
    // The program's folder is known only once the application has started.
    if (printer.dataFolder.isEmpty()) {
        printer.dataFolder = m_app.m_strExecFolder;
        printer.cacheFolder = m_app.m_folders.cache;
    }
}

PrintableArea CPrintCommands::MeasurePrinter(const CVeskDoc &doc)
{
    UseDataFolder();
    printer.SyncWithSheet(doc.Sheet, doc.Portrait != 0);
    PrintableArea area;
    // A PDF file has the whole page to print on.
    const QString name = printer.PrinterName();
    printing::PrinterCaps caps;
    if (name.isEmpty() || CPrinterState::IsPdfFile(name) || !printing::GetCapabilities(name, caps))
        return area;
    // The paper the job will ask for, as the job measures it.
    printing::PaperInfo paper;
    if (!JobPaperOf(name, caps, JobOptionsFor(printer, doc, 1).media, doc.Sheet.width, doc.Sheet.height, paper))
        return area;
    const OutputMetrics m = JobPageOn(paper, doc.Sheet.width, doc.Sheet.height).printable;
    area.valid = m.valid;
    area.offsetX = m.offsetX;
    area.offsetY = m.offsetY;
    area.width = m.width;
    area.height = m.height;
    return area;
}

bool CPrintCommands::OnPrintSetup(QWidget *parent)
{
    // The setup offers the tray and media of the active layout's sheet.
    CVeskDoc *doc = nullptr;
    if (CVeskView *view = ActiveView(); view && view->GetDocument()) {
        doc = view->GetDocument();
        UseDataFolder();
        printer.SetSheet(doc->Sheet, doc->Portrait != 0);
    }
    CPrintSetupDlg dlg(printer, parent);
    if ((runSetupDialog ? runSetupDialog(dlg) : dlg.DoModal()) != IDOK)
        return false;
    // Another printer or paper has other margins.
    m_app.UpdatePrinterMetrics(doc);
    return true;
}

void CPrintCommands::OnPrintOptions(CVeskDoc &doc, CVeskView *view)
{
    RunOptionSheet(doc, view, ViewServices::Get().TileSettings(), true, m_app.MainFrame(), runOptionSheet);
}

bool CPrintCommands::PrintView(CVeskView &view)
{
    lastError.clear();
    CVeskDoc *doc = view.GetDocument();
    if (!doc)
        return false;
    UseDataFolder();
    // The queue gets the sheet's tray, media and paper (when the queue or
    // the sheet changed), and the view the printable area of that paper.
    printer.SyncWithSheet(doc->Sheet, doc->Portrait != 0);
    m_app.UpdatePrinterMetrics(doc);
    TilePrintSettings &tiles = ViewServices::Get().TileSettings();
    CPrint dlg(printer, tiles, m_app.MainFrame());
    if (!dlg.LoadPrinterInfo())
        return false;
    dlg.m_bPaperCheck = m_app.GetProfileInt("Config", "PrintCheck", 1);
    dlg.m_nCopies = view.PrintCopies;
    dlg.m_nFrameKind = view.PrintFrame;
    dlg.m_bPrintGuides = view.PrintDeco;
    dlg.m_bBleed = view.PrintOverlap;
    dlg.m_bPrintCutLine = view.PrintCutLines;
    dlg.m_nSides = doc->PrintSides;
    // The check is the current label's background's own do-not-print flag.
    CLbParts *background = view.CurPage ? view.CurPage->GetBackground() : nullptr;
    if (background)
        dlg.m_bNoBackground = background->IsNotPrinted();
    dlg.m_pDoc = doc;
    dlg.runPrinterSetup = [this, &dlg] { return OnPrintSetup(&dlg); };
    dlg.runOptions = [this, doc, &dlg] {
        return RunOptionSheet(*doc, nullptr, ViewServices::Get().TileSettings(), false, &dlg, runOptionSheet);
    };
    const int result = runPrintDialog ? runPrintDialog(dlg) : dlg.DoModal();
    if (result != IDOK)
        return false;
    view.PrintCopies = dlg.m_nCopies;
    view.PrintFrame = dlg.m_nFrameKind;
    view.PrintDeco = dlg.m_bPrintGuides;
    view.PrintOverlap = dlg.m_bBleed;
    view.PrintCutLines = dlg.m_bPrintCutLine;
    if (background && background->IsNotPrinted() != bool(dlg.m_bNoBackground)) {
        background->SetNotPrinted(dlg.m_bNoBackground ? 1 : 0);
        doc->SetModifiedFlag(true);
    }
    if (doc->PrintSides != dlg.m_nSides && dlg.m_nSides >= 0) {
        doc->PrintSides = dlg.m_nSides;
        doc->SetModifiedFlag(true);
    }
    // The printer's duplex goes back once a two-sided job is out (or
    // previewed instead).
    auto restoreDuplex = [&] {
        if (dlg.m_bDuplexSwitched && printer.savedDuplex != -1) {
            printer.SetDuplex(printer.savedDuplex);
            printer.savedDuplex = -1;
        }
    };
    // The dialog's preview button: its checks have passed, and the preview
    // window shows the job instead of printing it.
    if (dlg.m_bPreview) {
        restoreDuplex();
        ShowPreview(view);
        return false;
    }

    const printing::JobOptions options = JobOptionsFor(printer, *doc, dlg.m_nCopies);
    PrintJobResult job;
    bool ok;
    const QString target = printer.PrinterName();
    if (CPrinterState::IsPdfFile(target)) {
        QString name = QFileInfo(doc->GetTitle()).completeBaseName() + QStringLiteral(".pdf");
        if (!m_app.PromptSaveFileName(name, QStringLiteral("PDFファイル (*.pdf)|*.pdf||"), QStringLiteral("pdf")))
            return false;
        ok = PrintViewToPdf(view, name, dlg.m_nCopies, &job);
    } else {
        ok = PrintViewToPrinter(view, target, options, &job);
    }
    restoreDuplex();
    lastError = ok ? PrintProblemsText(job.problems) : job.error;
    if (!lastError.isEmpty())
        messageBox(lastError, MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONERROR), m_app.MainFrame());
    return ok;
}

void CPrintCommands::ShowPreview(CVeskView &view)
{
    int ending;
    {
        CVeskPreviewView preview(view, m_app.m_bPlotterInstalled != 0, m_app.MainFrame());
        ending = runPreview ? runPreview(preview) : preview.DoModal();
    }
    // The preview is gone (and has put the view back) before the job runs.
    if (ending == CVeskPreviewView::Print)
        m_app.OnCmdMsg(ID_FILE_PRINT, nullptr);
    else if (ending == CVeskPreviewView::Cut)
        m_app.OnCmdMsg(ID_CUTTING_OUTPUT, nullptr);
}
