/*
 * Presents a design view to the sheet drawing through the SheetDrawView interface. The constructor
 * takes a snapshot of the print options and printer metrics, so later changes in the view or the
 * profile do not reach an existing object. Page, label, counters and mode flags are instead asked
 * of the view at the time of the call, and the tile settings of the installed services. Reported
 * problems gather in m_problems for whoever holds the object.
 */
#include "view/ViewSheetDraw.h"

#include "platform/Profile.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

ViewSheetDraw::ViewSheetDraw(CVeskView &view) : m_view(view)
{
    Profile &p = Profile::app();
    // Output for cutting switches the overlap off, whatever the view's own setting says.
    m_options.bleed = view.PrintOverlap != 0 && !view.CuttingOutput;
    m_options.plotterJob = view.CuttingOutput != 0;
    m_options.frameKind = view.PrintFrame;
    m_options.plotFrameKind = view.PrintFramePlot;
    m_options.printGuides = view.PrintDeco != 0;
    m_options.direct = p.GetProfileInt("Config", "PrintDirect", 0) == 1;
    m_options.resolution = p.GetProfileInt("Config", "PrintResolution", 0);
    const PrintableArea area = ViewServices::Get().GetPrintableArea();
    if (area.valid) {
        m_metrics.valid = true;
        // Fractions of a tenth of a millimetre are dropped: 42.9 becomes 42. Without a valid area
        // the metrics keep their defaults.
        m_metrics.offsetX = int(area.offsetX);
        m_metrics.offsetY = int(area.offsetY);
        m_metrics.width = int(area.width);
        m_metrics.height = int(area.height);
    }
    m_metrics.brotherDriver = ViewServices::Get().IsBrotherDriver();
}

LabelCounters &ViewSheetDraw::Counters(bool printing)
{
    return printing ? m_view.PrintCounters : m_view.ScreenCounters;
}

int ViewSheetDraw::RecordIndexOfSlot(int page, int slot) const
{
    return m_view.RecordIndexOfSlot(page, slot);
}

int ViewSheetDraw::PageCount() const
{
    return m_view.PageCount();
}

const CLbPage *ViewSheetDraw::CurrentPage() const
{
    return m_view.CurPage;
}

int ViewSheetDraw::CurrentLabel() const
{
    return m_view.CurLabel;
}

bool ViewSheetDraw::PreviewMode() const
{
    return m_view.Host.m_bPreviewRunning != 0;
}

bool ViewSheetDraw::PlotPass() const
{
    return m_view.Host.m_bNoRenderCache != 0;
}

bool ViewSheetDraw::ClickSubMode() const
{
    return m_view.ClickMode != 0;
}

bool ViewSheetDraw::SmallPicture() const
{
    return ViewServices::Get().IsLabelPreviewDrawing();
}

TilePrintSettings &ViewSheetDraw::TileSettings()
{
    return ViewServices::Get().TileSettings();
}

bool ViewSheetDraw::CropMarks() const
{
    return m_view.PrintTonbo != 0;
}

void ViewSheetDraw::ReportProblem(const PrintProblem &problem)
{
    // One entry per label and kind, however often a label is drawn.
    for (const PrintProblem &p : m_problems)
        if (p.page == problem.page && p.label == problem.label && p.what == problem.what)
            return;
    m_problems.push_back(problem);
}
