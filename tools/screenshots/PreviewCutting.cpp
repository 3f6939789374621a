// The print preview of a 12-label sheet with cut frames (the printer's
// picture with the plotter's over it, then at full size), the crop-mark
// settings, the cutting output dialog with a plotter and the block-effect
// dialog on a selected part.
#include "Screenshots.h"
#include "StartedApp.h"

#include "../../tests/support/SampleLayout.h"

#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "print/PreviewView.h"
#include "print/PrintPlotDlg.h"
#include "view/BlockEffectDlg.h"
#include "view/TomboSettingDlg.h"

#include <QApplication>

namespace {

void ShootPreviewAndCutting(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskDoc *doc = started.app->ActiveLayoutDocument();
    CVeskView *view = started.DesignView();
    if (!doc || !view)
        return;
    sample::MakeTwelveLabels(*doc, 8);
    // A cut frame around every label's contents.
    for (auto &page : doc->FrontPages) {
        CLbFigParts *cut = sample::Figure(CLbFigParts::ROUND_RECT, -420, -200, 420, 200, RGB(255, 255, 255));
        cut->Look().pen = {6, 0, 0};
        cut->Look().fill.nFillMode = 0;
        page->AddPart(cut);
    }
    view->SetCurrentLabel(0);
    {
        CVeskPreviewView preview(*view, true, started.app->MainFrame());
        preview.resize(900, 760);
        preview.show();
        preview.OnInitDialog();
        QApplication::sendPostedEvents();
        shoot.Save("preview-page", &preview);
        preview.OnZoomIn();
        preview.OnZoomIn();
        shoot.Save("preview-full-size", &preview);
    }
    {
        CTomboSettingDlg dlg(started.app->MainFrame());
        dlg.m_bShow = 1;
        dlg.OnInitDialog();
        shoot.Save("crop-mark-settings", &dlg);
    }
    {
        CPrintPlotDlg dlg(started.app->MainFrame());
        dlg.m_plotters = {{"cutter", "", "Cutter One", false}};
        dlg.OnInitDialog();
        shoot.Save("cutting-output", &dlg);
    }
    {
        CLbPage *page = view->CurPage;
        if (page && !page->GetParts().empty()) {
            CLbParts *part = page->GetParts().back();
            page->Select(part, 0);
            CBlockEffectDlg dlg(started.app->MainFrame(), page, &view->Host);
            dlg.Create();
            dlg.OnInitDialog();
            shoot.Save("block-effect", &dlg);
            dlg.DestroyWindow();
        }
    }
    started.app->CloseAllDocuments(true);
}

const screenshots::Registrar reg{"cutting", &ShootPreviewAndCutting};

} // namespace
