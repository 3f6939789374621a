#pragma once
// The design view as the sheet drawing sees it: its print positions and
// record map, its print options, the host's states and the application's
// tiled-print settings, and the problems a print job collects.

#include "document/SheetDraw.h"

#include <vector>

class CVeskView;

class ViewSheetDraw : public SheetDrawView
{
public:
    explicit ViewSheetDraw(CVeskView &view);

    LabelCounters &Counters(bool printing) override;
    int RecordIndexOfSlot(int page, int slot) const override;
    int PageCount() const override;
    const CLbPage *CurrentPage() const override;
    int CurrentLabel() const override;
    SheetPrintOptions PrintOptions() const override { return m_options; }
    bool PreviewMode() const override;
    bool PlotPass() const override;
    bool ClickSubMode() const override;
    bool SmallPicture() const override;
    TilePrintSettings &TileSettings() override;
    OutputMetrics Metrics() const override { return m_metrics; }
    bool CropMarks() const override;
    void ReportProblem(const PrintProblem &problem) override;
    LabelPictures *ScreenLabelPictures() override { return m_pictures; }

    // Read once per drawing: the view's options and the profile's.
    SheetPrintOptions m_options;
    OutputMetrics m_metrics;
    std::vector<PrintProblem> m_problems;
    // Set only for the paint of the view's own window.
    LabelPictures *m_pictures = nullptr;

private:
    CVeskView &m_view;
};
