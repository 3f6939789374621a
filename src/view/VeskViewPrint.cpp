// The print hooks of the design view: the page range and the copy passes
// of a job, and what printing changed put back when it ends.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "view/ViewPrintJob.h"
#include "view/ViewServices.h"
#include "view/ViewSheetDraw.h"

#include <algorithm>

void CVeskView::OnBeginPrinting(Dc &, CPrintInfo &info)
{
    PrintCounters = LabelCounters();
    BackPassToggle = 1;
    // One page beyond the last marks the end of a pass.
    info.maxPage = PageCount() + 1;
    info.minPage = info.fromPage = 1;
    ViewServices::Get().SetPrintJobActive(true);
    Host.SetPair(0, 0);
}

void CVeskView::OnPreparePrintPage(CPrintInfo &info)
{
    info.continuePrinting = true;
    if (info.currentPage != info.maxPage)
        return;
    --CopyPasses;
    PrintCounters.PageIndex = 0;
    PrintCounters.LabelCount = 0;
    BackPassToggle = 1;
    if (CopyPasses <= 0) {
        info.continuePrinting = false;
        return;
    }
    CVeskDoc *doc = GetDocument();
    if (!doc || !doc->ContinueOnCopies)
        PrintCounters.NumberBase = 0; // every copy numbers from the start again
    info.currentPage = std::clamp(info.fromPage, info.minPage, info.maxPage);
    if (info.currentPage >= info.maxPage)
        info.continuePrinting = false;
}

void CVeskView::OnEndPrinting(Dc &, CPrintInfo &)
{
    ViewServices::Get().SetPrintJobActive(false);
    if (CVeskDoc *doc = GetDocument()) {
        // The cached bitmaps were made at the printer's resolution.
        for (auto *pages : {&doc->FrontPages, &doc->BackPages})
            for (auto &page : *pages)
                if (page)
                    page->FreeRenderCaches();
    }
    Host.SetPair(0, 0);
}

void CVeskView::ApplyTiledPrint(Dc &dc, int pageNumber)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->Sheet.layoutKind != 0 || !dc.IsPrinting())
        return;
    TilePrintSettings &tiles = ViewServices::Get().TileSettings();
    if (!tiles.on)
        return;
    IntSize ext = dc.GetWindowExt();
    IntPoint origin;
    const OutputMetrics metrics = PrintDrawing ? PrintDrawing->Metrics() : OutputMetrics();
    if (doc->ApplyTiledPrintTransform(ext, origin, true, tiles, metrics, true, &pageNumber)) {
        dc.SetWindowExt(ext.cx, ext.cy);
        dc.OffsetWindowOrg(origin.x, origin.y);
    }
}
