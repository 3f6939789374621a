// The design view drawing one sheet of the print preview: the printer's
// picture (what prints, as it prints) or the plotter's (only the cut and
// fold lines and the frame the plotter cuts).
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "view/ViewSheetDraw.h"

void CVeskView::DrawPreviewSide(Dc &dc, int side, int sheet, bool plot)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || sheet < 0)
        return;
    // What the drawing changes on the view and its host goes back after.
    struct Restore {
        CVeskView &view;
        LabelCounters counters = view.ScreenCounters;
        int preview = view.Host.m_bPreviewRunning, noFrames = view.Host.m_bNoFrames;
        int plotPass = view.Host.m_bNoRenderCache, cutLines = view.Host.m_bDrawCutLines;
        ~Restore()
        {
            view.ScreenCounters = counters;
            view.Host.m_bPreviewRunning = preview;
            view.Host.m_bNoFrames = noFrames;
            view.Host.m_bNoRenderCache = plotPass;
            view.Host.m_bDrawCutLines = cutLines;
        }
    } restore{*this};
    // The screen draws as the printer does: no frames or handles, and the
    // plot pass leaves only what the plotter cuts.
    Host.m_bPreviewRunning = 1;
    Host.m_bNoFrames = 1;
    Host.m_bNoRenderCache = plot ? 1 : 0;
    Host.m_bDrawCutLines = 0;
    ScreenCounters = LabelCounters();
    ScreenCounters.PageIndex = sheet;
    ScreenCounters.NumberBase = NumberStartOfSheet(sheet, side);
    const PinnedRecords pinned(*this);
    ViewSheetDraw drawing(*this);
    doc->DrawSheet(side, dc, &Host, &drawing, side != 0 ? doc->FrontPages : doc->BackPages, false);
}

int CVeskView::NumberStartOfSheet(int sheet, int side) const
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return 0;
    // The sheets before it, counted as the print job counts them: where both
    // sides print, the back of a sheet runs through the front's numbers
    // again and its count is the one that stands.
    const int counted = doc->PrintSides == 2 ? 0 : side;
    auto &pages = counted != 0 ? doc->FrontPages : doc->BackPages;
    LabelCounters pos;
    for (int s = 0; s < sheet; ++s) {
        pos.PageIndex = s;
        pos.LabelCount = 0;
        doc->CountSheet(counted, pos, pages);
    }
    return pos.NumberBase;
}
