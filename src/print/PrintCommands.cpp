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

#include <QDesktopServices>
#include <QFileInfo>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace {
constexpr unsigned ID_PRINT_OPTIONS = 32809;
constexpr unsigned ID_CUTTING_OUTPUT = 32979;
using ui::ID_FILE_PRINT;
using ui::ID_FILE_PRINT_PREVIEW;
using ui::ID_FILE_PRINT_SETUP;
} // namespace

CPrintCommands::CPrintCommands(CVeskPrintApp &app) : m_app(app)
{
    auto hasDoc = [this](ui::CmdUI &ui) { ui.Enable(ActiveView() != nullptr); };
    app.OnCommand(ID_FILE_PRINT, [this](unsigned) {
        if (CVeskView *view = ActiveView())
            PrintView(*view, false);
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
}

CPrintCommands::~CPrintCommands()
{
    // The application may outlive this object: its commands do nothing and
    // show disabled from now on.
    for (unsigned id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_PRINT_OPTIONS}) {
        m_app.OnCommand(id, [](unsigned) {});
        m_app.OnUpdate(id, [](ui::CmdUI &ui) { ui.Enable(false); });
    }
}

CVeskView *ActiveLayoutView(CVeskPrintApp &app)
{
    CVeskDoc *doc = app.ActiveLayoutDocument();
    if (!doc)
        return nullptr;
    for (ui::View *v : doc->GetViews())
        if (auto *view = dynamic_cast<CVeskView *>(v))
            return view;
    return nullptr;
}

CVeskView *CPrintCommands::ActiveView() const
{
    return ActiveLayoutView(m_app);
}

bool CPrintCommands::OnPrintSetup(QWidget *parent)
{
    CPrintSetupDlg dlg(printer, parent);
    return (runSetupDialog ? runSetupDialog(dlg) : dlg.DoModal()) == IDOK;
}

void CPrintCommands::OnPrintOptions(CVeskDoc &doc, CVeskView *view)
{
    RunOptionSheet(doc, view, ViewServices::Get().TileSettings(), true, m_app.MainFrame(), runOptionSheet);
}

bool CPrintCommands::PrintView(CVeskView &view, bool preview)
{
    lastError.clear();
    CVeskDoc *doc = view.GetDocument();
    if (!doc)
        return false;
    if (printer.dataFolder.isEmpty()) {
        printer.dataFolder = m_app.m_strExecFolder;
        printer.cacheFolder = m_app.m_folders.cache;
    }
    printer.SetSheet(doc->Sheet);
    TilePrintSettings &tiles = ViewServices::Get().TileSettings();
    CPrint dlg(printer, tiles, m_app.MainFrame());
    if (!dlg.LoadPrinterInfo())
        return false;
    dlg.m_bPaperCheck = m_app.GetProfileInt("Config", "PrintCheck", 1);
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

    printing::JobOptions options = printing::JobOptionsOf(printer.CurrentMode());
    options.title = doc->GetTitle();
    options.copies = dlg.m_nCopies;
    if (options.media.isEmpty())
        options.media = CVeskPrintApp::MediaNameOfPaper(CVeskPrintApp::PaperIdOfSheetType(doc->Sheet.paperKind),
                                                        doc->Sheet.width, doc->Sheet.height);
    if (options.duplex == printing::DuplexNone)
        options.duplex = CVeskPrintApp::DuplexForDocument(*doc);
    PrintJobResult job;
    bool ok;
    QString target = printer.PrinterName();
    if (dlg.m_bPreview || preview) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(folder);
        target = QDir(folder).filePath(QStringLiteral("preview.pdf"));
        ok = PrintViewToPdf(view, target, dlg.m_nCopies, &job);
        if (ok) {
            if (showPreview)
                showPreview(target);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(target));
        }
    } else if (CPrinterState::IsPdfFile(target)) {
        QString name = QFileInfo(doc->GetTitle()).completeBaseName() + QStringLiteral(".pdf");
        if (!m_app.PromptSaveFileName(name, QStringLiteral("PDFファイル (*.pdf)|*.pdf||"), QStringLiteral("pdf")))
            return false;
        ok = PrintViewToPdf(view, name, dlg.m_nCopies, &job);
    } else {
        ok = PrintViewToPrinter(view, target, options, &job);
    }
    // The printer's duplex goes back once a two-sided job is out.
    if (dlg.m_bDuplexSwitched && printer.savedDuplex != -1) {
        printer.SetDuplex(printer.savedDuplex);
        printer.savedDuplex = -1;
    }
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
