// The print hooks of the design view: the page range and the copy passes
// of a job, and what printing changed put back when it ends.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "view/ViewPrintJob.h"
#include "view/ViewServices.h"
#include "view/ViewSheetDraw.h"

#include <algorithm>
#include <cmath>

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
    const OutputMetrics metrics = PrintDrawing ? PrintDrawing->Metrics() : OutputMetrics();
    // The centre of the printable area (seen from the sheet's corner, and
    // moved by the print offset as all the printing is), on the device.
    auto units = [](double v) { return int(std::lround(std::clamp(v, -1.0e6, 1.0e6))); };
    IntPoint target{units(-doc->Sheet.width / 2 + metrics.offsetX + metrics.width / 2.0),
                    units(-doc->Sheet.height / 2 + metrics.offsetY + metrics.height / 2.0)};
    dc.LPtoDP(&target, 1);
    // Finer window units: a tile's scale rounded to whole tenths of a
    // millimetre would be off by up to a millimetre across the paper.
    constexpr int kFine = 64;
    const IntSize window = dc.GetWindowExt(), viewport = dc.GetViewportExt();
    IntSize ext{window.cx * kFine, window.cy * kFine};
    IntPoint cell;
    if (!doc->ApplyTiledPrintTransform(ext, cell, true, tiles, metrics, true, &pageNumber) || ext.cx == 0 ||
        ext.cy == 0)
        return;
    dc.SetWindowExt(ext.cx, ext.cy);
    dc.SetViewportExt(viewport.cx * kFine, viewport.cy * kFine);
    // The tile's cell onto that centre.
    dc.LPtoDP(&cell, 1);
    const double perUnitX = double(viewport.cx) * kFine / ext.cx, perUnitY = double(viewport.cy) * kFine / ext.cy;
    dc.OffsetWindowOrg(int(std::lround((cell.x - target.x) / perUnitX)), int(std::lround((cell.y - target.y) / perUnitY)));
}
