#pragma once
// What the drawing of a whole sheet (and of one label at its place on it)
// needs beyond the document: the design view's print positions and record
// mapping, its print options, the host's drawing states, the application's
// tiled-print settings and the measured output device. The design view
// implements SheetDrawView; the document only calls it.

#include "platform/Types.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CLbPage;

// The label being drawn, for merge values and numbering: the sheet (page),
// the label slots passed on it, and the labels counted for numbering.
struct LabelCounters {
    int PageIndex = 0;
    int LabelCount = 0;
    int NumberBase = 0;
};

// One sheet with a single label enlarged over several printer pages.
struct TilePrintSettings {
    bool on = false;
    int columns = 1;               // tiles used across (1 to 6)
    int rows = 1;                  // tiles used down (1 to 6)
    std::array<uint8_t, 36> cells{}; // column * 6 + row: the tile prints
    bool overlap = false;          // pieces overlap by 3 mm for gluing
    // The tile being printed (-1: none) and the overlap in the logical
    // units of the last transform.
    int column = -1, row = -1;
    int overlapX = 30, overlapY = 30;
    // As the print options set them: a frame and crop marks on each piece,
    // which pages print (0 all, 1 from-to, 2 the chosen cells) and the
    // from-to range.
    bool frame = false, cropMarks = false;
    int rangeMode = 0, fromPage = 1, toPage = 1;
    bool Cell(int c, int r) const { return c >= 0 && c < 6 && r >= 0 && r < 6 && cells[size_t(c * 6 + r)] != 0; }
    int ChosenTiles() const
    {
        int n = 0;
        for (int c = 0; c < columns && c < 6; ++c)
            for (int r = 0; r < rows && r < 6; ++r)
                n += Cell(c, r) ? 1 : 0;
        return n;
    }
};

// The output device as the application measured it (0.1 mm).
struct OutputMetrics {
    bool valid = false;
    int dpiX = 0, dpiY = 0;
    int offsetX = 0, offsetY = 0;
    int width = 0, height = 0;
    bool brotherDriver = false;
};

// The print options of the design view that the sheet drawing follows.
struct SheetPrintOptions {
    bool bleed = false;      // Config\PrintOverlap
    bool plotterJob = false; // the output goes to a cutting plotter
    int frameKind = 0;       // Config\PrintFrame: 0 none, 1 solid, 2 dotted, 3 corners
    int plotFrameKind = 0;   // Config\PrintFramePlot
    bool printGuides = false; // Config\PrintDeco
    bool direct = false;     // Config\PrintDirect: no bands
    int resolution = 0;      // Config\PrintResolution: 0 400 dpi, 1 800 dpi
};

// A label that printed without something it should show.
struct PrintProblem {
    int page = 0;  // sheet, from 0
    int label = 0; // slot on the sheet, from 0
    std::string what;
};

// The screen picture of one label's contents as a paint last left it: the
// area of the screen it covers, the pixels there before and after the
// label was drawn, and the fingerprint of what was drawn.
struct LabelPicture {
    uint64_t key = 0;
    IntRect area;
    QImage under, pixels;
    // Where the label's corners fell on the screen at the last paint.
    IntRect placed;
};

// The label pictures a view keeps between paints, one per label slot, with
// a bound on their memory.
struct LabelPictures {
    static constexpr int64_t kMaxBytes = 32 << 20;
    std::vector<LabelPicture> labels;
    int64_t Bytes() const
    {
        int64_t n = 0;
        for (const LabelPicture &p : labels)
            n += p.under.sizeInBytes() + p.pixels.sizeInBytes();
        return n;
    }
};

class SheetDrawView
{
public:
    virtual ~SheetDrawView() = default;
    virtual LabelCounters &Counters(bool printing) = 0;
    virtual int RecordIndexOfSlot(int page, int slot) const = 0;
    virtual int PageCount() const = 0;
    virtual const CLbPage *CurrentPage() const = 0;
    virtual int CurrentLabel() const = 0;
    // The label the sheet view marked for a frames-only drawing.
    virtual int FramesOnlyLabel() const { return -1; }
    virtual SheetPrintOptions PrintOptions() const = 0;
    // Host states: the print preview shows the view, the cutting output is
    // drawn, a command waits for a click on the layout.
    virtual bool PreviewMode() const { return false; }
    virtual bool PlotPass() const { return false; }
    virtual bool ClickSubMode() const { return false; }
    // A dialog draws a small picture of the layout (the print options'
    // label choice): the design view's selection handles are no part of it.
    virtual bool SmallPicture() const { return false; }
    virtual TilePrintSettings &TileSettings() = 0;
    // Crop marks are shown and printed (Config\\PrintTonbo).
    virtual bool CropMarks() const { return false; }
    virtual OutputMetrics Metrics() const { return {}; }
    // The parts of label slot `label` of the sheet being printed could not
    // all be drawn (a symbol or a picture).
    virtual void ReportProblem(const PrintProblem &) {}
    // Where the screen keeps the pictures of its labels; null: every label
    // is drawn.
    virtual LabelPictures *ScreenLabelPictures() { return nullptr; }
};
