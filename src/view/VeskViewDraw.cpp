// Screen drawing of the design view. Every paint draws what is invalid again
// in layout units, in a fixed order: the desk, the label or the sheet, the
// label's background, the grid behind the parts, the crop-mark bands, the
// parts with their handles, the stamps being placed, crop marks, the grid in front, the printable
// area, the label's outline and guide decorations, and the guide lines.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "parts/BanraiStampParts.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "platform/Dc.h"
#include "view/ViewServices.h"
#include "view/ViewSheetDraw.h"

#include <algorithm>
#include <cmath>

namespace {

// The merge switches the screen forces while it draws, restored after.
class ScreenMergeSwitches
{
public:
    // Saves the three switches and then forces them, so the values last as long as the object
    // does. Any way out of the scope, early returns included, runs the destructor and puts the
    // document's own values back.
    explicit ScreenMergeSwitches(CVeskDoc *doc) : m_doc(doc)
    {
        if (!doc)
            return;
        m_continuous = doc->ContinuousMerge;
        m_choice = doc->MergeRecordChoice;
        m_order = doc->MergeOrder;
        doc->ContinuousMerge = 1;
        doc->MergeRecordChoice = 0;
        doc->MergeOrder = 0;
    }
    ~ScreenMergeSwitches()
    {
        if (!m_doc)
            return;
        m_doc->ContinuousMerge = m_continuous;
        m_doc->MergeRecordChoice = m_choice;
        m_doc->MergeOrder = m_order;
    }

private:
    // Null when built without a document; constructor and destructor then both do nothing. The
    // document must outlive this object.
    CVeskDoc *m_doc;
    int32_t m_continuous = 0;
    uint16_t m_choice = 0, m_order = 0;
};

} // namespace

// Side 1 is the front and 0 the back. On screen the document's active side decides. In print,
// PrintSides 0 gives the front and 1 the back; with other values BackPassToggle picks the side,
// and DrawView flips it after each page when PrintSides is 2.
void CVeskView::OnDraw(Dc &dc)
{
    ++m_nPaints;
    // The clip box arrives in layout units and is turned into device units in place. With an empty
    // region the conversion is skipped.
    if (dc.GetClipBox(m_lastPaintBox) != NULLREGION)
        dc.LPtoDP(m_lastPaintBox);
    CVeskDoc *doc = GetDocument();
    int side = 1;
    if (dc.IsPrinting()) {
        const int sides = doc ? doc->PrintSides : 0;
        side = sides == 0 ? 1 : sides == 1 ? 0 : BackPassToggle;
    } else {
        side = doc ? (doc->ActiveSide != 0 ? 1 : 0) : 1;
    }
    DrawView(dc, side);
}

// Draws one side of the sheet as the screen would show it, into a context the caller supplies,
// without the desk, frames or grid that DrawView adds. It returns with the counters, label
// selection, start label and print marks as they were.
void CVeskView::DrawSheetPreview(Dc &dc, int side)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    // The sheet drawing counts labels on the screen positions and, drawing
    // for the screen, shows every label: both are put back afterwards.
    struct Restore {
        CVeskView &view;
        CVeskDoc &doc;
        // These initialisers read the live values at the moment the guard is built, so it has to
        // be built before the counters are reset below. They use view and doc, which must
        // therefore stay declared ahead of them.
        LabelCounters counters = view.ScreenCounters;
        int32_t selection = doc.LabelSelection;
        int32_t start = doc.StartLabel;
        std::vector<uint32_t> marks = doc.PrintMarks;
        ~Restore()
        {
            ViewServices::Get().SetLabelPreviewDrawing(false);
            view.ScreenCounters = counters;
            doc.LabelSelection = selection;
            doc.StartLabel = start;
            doc.PrintMarks = std::move(marks);
        }
    } restore{*this, *doc};
    ViewServices::Get().SetLabelPreviewDrawing(true);
    ScreenCounters = LabelCounters();
    // Locals are destroyed in reverse order, so the pinned records and the merge switches are
    // released first and the guard above restores the counters and marks last.
    const ScreenMergeSwitches forced(doc);
    const PinnedRecords pinned(*this);
    ViewSheetDraw drawing(*this);
    doc->DrawSheet(side, dc, &Host, &drawing, side != 0 ? doc->FrontPages : doc->BackPages, false);
}

// Serves three kinds of drawing: the window, a printed page, and the off-screen picture made by
// RenderToDib, which counts as screen drawing but leaves out the editing aids. Printing skips the
// desk, frames and background steps altogether.
void CVeskView::DrawView(Dc &dc, int side)
{
    CVeskDoc *doc = GetDocument();
    if (!CurPage || !doc) {
        // With no page or document there is nothing to lay out, so the invalid part is just filled
        // with the desk colour.
        IntRect box;
        if (dc.GetClipBox(box) != NULLREGION)
            dc.FillRect(box, Brush::Solid(ViewServices::Get().DeskColor(true)));
        return;
    }
    ViewServices &app = ViewServices::Get();
    const bool printing = dc.IsPrinting();
    // The grid, the guide lines, the printable area, the crop-mark margins
    // and the stamps not yet placed help editing only: a picture of the
    // layout leaves them out.
    const bool marks = !printing && !Host.m_bOffScreen;
    // Activated works once: it cancels LabelJustPicked, so this paint does the full background
    // even if a label was just picked.
    if (Activated) {
        Activated = 0;
        LabelJustPicked = 0;
    }
    // Printing and screen drawing advance separate counters, so a repaint of the window does not
    // move the page index of a print run.
    LabelCounters &counters = printing ? PrintCounters : ScreenCounters;
    counters.LabelCount = 0;
    // Kept because the first of two passes over a two-sided page has to put this index back at the
    // end.
    const int pageIndex = counters.PageIndex;

    // Right after a label is picked, the desk, frame, background and rear grid are left as they
    // are. The flag is cleared once the parts are drawn, so the shortcut holds for one paint.
    if (!printing && !LabelJustPicked) {
        CSizeD ws;
        Host.GetWorkspaceSize(ws);
        // The workspace is centred on the origin, as the sheet and label are, so it reaches half
        // its size to each side.
        const IntRect workspace{TruncToInt(-ws.cx / 2), TruncToInt(-ws.cy / 2), TruncToInt(ws.cx / 2), TruncToInt(ws.cy / 2)};
        IntRect clip;
        if (workspace.IsRectEmpty() || dc.GetClipBox(clip) == NULLREGION || clip.IsRectEmpty())
            return;
        const Brush desk = Brush::Solid(app.DeskColor(side != 0));
        dc.FillRect(workspace, desk);
        // The clip box can reach past the workspace when the window is larger than the desk, so it
        // is filled as well.
        dc.FillRect(clip, desk);
        DrawLabelFrames(dc, 1);
        // Numbering on this page continues after the labels of the pages before it: 8 numbering
        // labels at page index 2 give a base of 16, and index 0 gives 0.
        ScreenCounters.NumberBase = CountNumberingLabels() * ScreenCounters.PageIndex;
        if (!SheetView) {
            // The label's background, clipped to the label's shape.
            if (auto *bg = dynamic_cast<CLbBackGround *>(CurPage->GetBackground())) {
                // The save and restore must enclose the clip region. Otherwise the label's shape
                // would also cut off the grid, the marks and everything else drawn later.
                const int saved = dc.SaveDC();
                int shape = 0;
                doc->SelectLabelClipRegion(dc, CurPage, shape);
                // The frame ring follows the label's outline.
                bg->DrawBackground(&dc, &Host, nullptr, BackgroundOutlineOfLabel(shape));
                dc.RestoreDC(saved);
            }
            if (marks && GridShow && !GridFront)
                DrawGrid(dc);
        }
    }
    if (marks)
        DrawCropMarkArea(dc);

    {
        // The screen always shows the records in order, one after another.
        std::optional<ScreenMergeSwitches> forced;
        // Held in an optional so that the switches are forced for screen drawing alone and stay
        // forced to the end of this block. A print run keeps the document's own merge settings.
        if (!printing)
            forced.emplace(doc);
        const PinnedRecords pinned(*this);
        if (printing || SheetView) {
            // Storage for a sheet drawing made here when there is no PrintDrawing to use. It is
            // declared outside the test below so that it still exists when DrawSheet uses the
            // pointer.
            std::optional<ViewSheetDraw> own;
            ViewSheetDraw *drawing = printing ? PrintDrawing : nullptr;
            if (!drawing) {
                drawing = &own.emplace(*this);
                // The kept label pictures are used only when the context paints into the view's
                // own mirror image. Any other target, such as an off-screen picture, is drawn
                // without them.
                if (!printing && m_bLabelPictures && dc.ReadBackImage() == &Mirror().Image())
                    own->m_pictures = &m_labelPictures;
            }
            doc->DrawSheet(side, dc, &Host, drawing, side != 0 ? doc->FrontPages : doc->BackPages, false);
        } else {
            // In the design view the count starts from the current label, not from the 0 set
            // above.
            counters.LabelCount = CurLabel;
            doc->DrawLabel(dc, CurPage, &Host, CVeskDoc::LABEL_DESIGN);
            // A single-page layout's label is the whole sheet: its header
            // and footer show on it as they print.
            if (doc->Sheet.layoutKind == 0)
                doc->DrawHeaderFooter(dc, counters.PageIndex, PageCount(), nullptr, ViewSheetDraw(*this).Metrics());
        }
        LabelJustPicked = 0;
    }
    if (marks && !SheetView)
        DrawPendingStamps(dc);

    DrawCropMarks(dc, printing);
    if (!printing) {
        if (marks && GridShow && GridFront && !SheetView)
            DrawGrid(dc);
        // The printable area belongs to the sheet, so it is shown only where the whole sheet is
        // visible: in the sheet view, or when the single label is the sheet.
        if (marks && (SheetView || doc->Sheet.layoutKind == 0))
            DrawPrintableArea(dc);
        if (!SheetView) {
            DrawLabelFrames(dc, 2);
            if (marks)
                DrawGuideLines(dc);
        }
    }
    if (printing) {
        PrintCounters.PageIndex++;
        // Two-sided printing draws each page index twice. With toggle 1 and index 3, the front is
        // drawn, the index goes back to 3 and the toggle becomes 0; the next call draws the back
        // of page 3, moves on to 4 and sets the toggle to 1 again.
        if (doc->PrintSides == 2) {
            if (BackPassToggle)
                PrintCounters.PageIndex = pageIndex;
            BackPassToggle = !BackPassToggle;
        }
        // Cut lines hold for one printed page; they have to be switched on again before another
        // page that needs them.
        Host.m_bDrawCutLines = 0;
    }
    LabelSwitched = 0;
}

void CVeskView::DrawPendingStamps(Dc &dc)
{
    // The stamps clicked so far are not on the label until a right click
    // places them: only the tool holds them, and a repaint must show them.
    if (CurrentToolKind() != CLbToolSet::Point)
        return;
    // The cast gives null when the tool holds no part or a part of another kind, and nothing is
    // drawn then.
    auto *stamps = dynamic_cast<CBanraiStampParts *>(ToolSet.m_point.m_pPart);
    if (stamps && stamps->GetPointCount() > 0)
        stamps->Draw(&dc, &Host);
}

// Pass 1 runs before the parts and lays down the white label without an outline. Pass 2 runs after
// them, so that the outline and guide decorations lie on top. In the sheet view the pass makes no
// difference, and DrawView asks for pass 1 only.
void CVeskView::DrawLabelFrames(Dc &dc, int pass)
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    if (SheetView) {
        const int W = TruncToInt(doc->Sheet.width), H = TruncToInt(doc->Sheet.height);
        // Taking the right edge as W - W / 2 keeps odd sizes whole: a width of 2101 runs from
        // -1050 to 1051.
        const IntRect paper{-(W / 2), -(H / 2), W - W / 2, H - H / 2};
        const int saved = dc.SaveDC();
        dc.SelectPen(Pen::Null());
        dc.FillRect(paper, Brush::Solid(RGB(255, 255, 255)));
        dc.SelectBrush(Brush::Solid(RGB(64, 64, 64)));
        const int l = paper.left, t = paper.top, r = paper.right, b = paper.bottom;
        // These two strips form a shadow shifted 40 units right and down. The right strip covers
        // the lower right corner, and the bottom one starts 40 units in from the left.
        const IntPoint right[4] = {{r, t + 40}, {r + 40, t + 40}, {r + 40, b + 40}, {r, b + 40}};
        const IntPoint bottom[4] = {{l + 40, b}, {r, b}, {r, b + 40}, {l + 40, b + 40}};
        dc.Polygon(right, 4);
        dc.Polygon(bottom, 4);
        // The labels' outlines on the sheet.
        dc.SelectPen(Pen::Create(PS_SOLID, 0, RGB(160, 160, 160)));
        // Without a fill brush the shapes stay hollow and the white paper shows through.
        dc.SelectBrush(Brush::Null());
        const bool front = doc->ActiveSide != 0;
        const FormDataSide &blocks = doc->Sheet.GetBlockList(front);
        // Block positions count from the sheet's top left corner, while drawing counts from its
        // centre. On a sheet 2100 wide, x = 100 puts the left edge at -950. The parameter l is the
        // block here and hides the paper's left edge of the same name.
        auto drawBlock = [&](const FORMDATA_LABEL &l, double x, double y) {
            const CRectD rect(x - W / 2.0, y - H / 2.0, x - W / 2.0 + l.labelWidth, y - H / 2.0 + l.labelHeight);
            DrawSheetShape(dc, l.shape, nullptr, &l.outline, rect, l.cornerRadius);
        };
        // Kind 1 repeats each block at every crossing of its rows and columns, and kind 2 places
        // each block once. Other kinds get no outlines here.
        if (doc->Sheet.layoutKind == 1)
            for (const FORMDATA_FIXED &b : blocks.fixed)
                for (double y : b.rows)
                    for (double x : b.columns)
                        drawBlock(b, x, y);
        if (doc->Sheet.layoutKind == 2)
            for (const FORMDATA_FREE &f : blocks.free)
                drawBlock(f, f.x, f.y);
        dc.RestoreDC(saved);
        return;
    }
    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Create(PS_SOLID, 0, RGB(0, 0, 0)));
    if (pass == 1) {
        const Brush white = Brush::Solid(RGB(255, 255, 255));
        dc.SelectPen(Pen::Null());
        doc->DrawLabelFrame(dc, CurPage, &white);
    } else {
        doc->DrawLabelFrame(dc, CurPage, nullptr);
        doc->DrawLabelGuides(dc, CurPage, doc->GetLabelSize(CurPage));
    }
    dc.RestoreDC(saved);
}

int CVeskView::GridStepMultiplier(double pitchPixels, bool skip)
{
    int k = 1;
    if (skip)
        while (pitchPixels * k < 10 && k < 10)
            ++k;
    return k;
}

// Finds the first line so that the raster passes through the ruler's origin: the right edge for 1
// and 4, the bottom edge for 3 and 4, the centre for 2, otherwise left or top. From -250 to 250
// with step 100, the left origin starts at -150, the centre at -200 and the right at -250. The
// step s must be above zero.
IntPoint CVeskView::FirstGridLine(int origin, int x0, int y0, int x1, int y1, int s)
{
    IntPoint first;
    if (origin == 1 || origin == 4)
        first.x = x1 - ((x1 - x0) / s) * s;
    else if (origin == 2)
        first.x = (x0 + x1) / 2 - (((x1 - x0) / 2) / s) * s;
    else
        first.x = x0 + s;
    if (origin == 3 || origin == 4)
        first.y = y1 - ((y1 - y0) / s) * s;
    else if (origin == 2)
        first.y = (y0 + y1) / 2 - (((y1 - y0) / 2) / s) * s;
    else
        first.y = y0 + s;
    return first;
}

void CVeskView::DrawGrid(Dc &dc)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return;
    const CPointD size = doc->GetLabelSize(CurPage);
    const int x0 = TruncToInt(size.x * -0.5), y0 = TruncToInt(size.y * -0.5);
    const int x1 = TruncToInt(size.x - size.x / 2), y1 = TruncToInt(size.y - size.y / 2);
    // The lower limit of 1 keeps the step above zero; it is a divisor in FirstGridLine and
    // startAt, and the loops advance by it.
    const int pitch = std::clamp(GridPitch, 1, 1000);
    IntSize px{pitch, pitch};
    dc.LPtoDP(px);
    const int s = pitch * GridStepMultiplier(std::abs(px.cx), GridSkip != 0);
    // The arms of the grid crosses are given in pixels and converted to layout units, so the
    // crosses keep their size on screen at any zoom.
    IntSize armA{2, 2}, armB{3, 3};
    dc.DPtoLP(armA);
    dc.DPtoLP(armB);
    const int a = std::abs(armA.cx), b = std::abs(armB.cx);
    const IntPoint first = FirstGridLine(ViewServices::Get().RulerOrigin(), x0, y0, x1, y1, s);

    // Only the lines and points inside the clip box are drawn.
    IntRect clip;
    dc.GetClipBox(clip);
    // The clip box is widened by one step on each side, so a cross centred just outside it still
    // draws the arm that reaches in.
    const int cx0 = std::max(x0, clip.left - s), cx1 = std::min(x1, clip.right + s);
    const int cy0 = std::max(y0, clip.top - s), cy1 = std::min(y1, clip.bottom + s);
    // Skips whole steps only, so the start stays on the raster whatever is being repainted. From
    // -250 with step 100 and a limit of -37, the start is -50.
    auto startAt = [s](int from, int lo) { return lo <= from ? from : from + ((lo - from) / s) * s; };
    const int sx = startAt(first.x, cx0), sy = startAt(first.y, cy0);

    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Create(PS_SOLID, 0, GridColor));
    // Type 0 draws full lines, type 1 crosses, and any other value single points. The loops stop
    // short of the right and bottom edges, where the label's outline runs.
    if (GridType == 0) {
        for (int x = sx; x < x1 && x <= cx1; x += s) {
            dc.MoveTo(x, y0);
            dc.LineTo(x, y1);
        }
        for (int y = sy; y < y1 && y <= cy1; y += s) {
            dc.MoveTo(x0, y);
            dc.LineTo(x1, y);
        }
    } else {
        for (int y = sy; y < y1 && y <= cy1; y += s)
            for (int x = sx; x < x1 && x <= cx1; x += s) {
                if (GridType == 1) {
                    dc.MoveTo(x, y - a);
                    dc.LineTo(x, y + b);
                    dc.MoveTo(x - a, y);
                    dc.LineTo(x + b, y);
                } else {
                    dc.SetPixel(x, y, GridColor);
                }
            }
    }
    dc.RestoreDC(saved);
}

void CVeskView::DrawGuideLines(Dc &dc)
{
    if (HorzGuides.empty() && VertGuides.empty())
        return;
    // The lines run over the whole desk, past the window, from ends that do
    // not move with the scroll position: a strip drawn after a scroll then
    // continues the dashes and ends of the rest of the window exactly. Where
    // the window is wider than the desk it cannot scroll that way, and its
    // own edges stay put.
    IntRect area = GetClientRect();
    dc.DPtoLP(area);
    CSizeD ws;
    Host.GetWorkspaceSize(ws);
    const int margin = 254;
    const int wx = TruncToInt(ws.cx / 2) + margin, wy = TruncToInt(ws.cy / 2) + margin;
    // Each end takes whichever lies further out, the window's edge or the desk's edge plus the
    // margin. A workspace 5000 wide gives ends at -2754 and 2754 unless the window reaches beyond
    // them.
    area = {std::min(area.left, -wx), std::min(area.top, -wy), std::max(area.right, wx), std::max(area.bottom, wy)};
    const int styles[] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
    // A type outside 1 to 4 becomes a solid line, so a stray setting cannot index past the table.
    const int style = GuideType >= 1 && GuideType <= 4 ? styles[GuideType] : PS_SOLID;
    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Create(style, 0, GuideColor));
    // A transparent background leaves the gaps of dotted and dashed lines unpainted.
    dc.SetBkMode(TRANSPARENT);
    for (double y : HorzGuides) {
        dc.MoveTo(area.left, TruncToInt(y));
        dc.LineTo(area.right, TruncToInt(y));
    }
    for (double x : VertGuides) {
        dc.MoveTo(TruncToInt(x), area.top);
        dc.LineTo(TruncToInt(x), area.bottom);
    }
    dc.RestoreDC(saved);
}

void CVeskView::DrawPrintableArea(Dc &dc)
{
    CVeskDoc *doc = GetDocument();
    // Without a valid printable area, no frame is drawn.
    const PrintableArea pa = ViewServices::Get().GetPrintableArea();
    if (!doc || !pa.valid)
        return;
    const double W = doc->Sheet.width, H = doc->Sheet.height;
    // The offsets count from the sheet's corner and are moved to the centred origin: an offset of
    // 30 on a sheet 2100 wide gives -1020.
    double left = pa.offsetX - W / 2, top = pa.offsetY - H / 2;
    // With this kind of driver, an area larger than the sheet is centred on it, separately for
    // each direction: a width of 2200 on a 2100 sheet starts at -1100.
    if (ViewServices::Get().IsBrotherDriver()) {
        if (W < pa.width)
            left = -pa.width / 2;
        if (H < pa.height)
            top = -pa.height / 2;
    }
    // The print offset moves the output, so the frame moves the opposite way to show which part of
    // the layout will fall inside it.
    left -= doc->PrintOffsetX;
    top -= doc->PrintOffsetY;
    const int l = TruncToInt(left), t = TruncToInt(top), r = TruncToInt(left + pa.width), b = TruncToInt(top + pa.height);
    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Create(PS_DOT, 0, MarginColor));
    dc.SetBkMode(TRANSPARENT);
    // The first point is repeated because a polyline does not close itself.
    const IntPoint pts[5] = {{l, t}, {l, b}, {r, b}, {r, t}, {l, t}};
    dc.Polyline(pts, 5);
    dc.RestoreDC(saved);
}

namespace {
// The sheet and the rectangle inside the crop margins.
void CropRects(const CVeskDoc &doc, IntRect &S, IntRect &T)
{
    const int W = TruncToInt(doc.Sheet.width), H = TruncToInt(doc.Sheet.height);
    S = {-(W / 2), -(H / 2), W - W / 2, H - H / 2};
    const int w = S.Width(), h = S.Height();
    const CropMargins m = ViewServices::Get().GetCropMargins(doc.Portrait != 0);
    // The margins are multiplied by 10 to reach layout units. On a sheet 2100 wide, a left margin
    // of 5 becomes 50 and puts the left side of T at -1000.
    const int ml = TruncToInt(m.left * 10), mt = TruncToInt(m.top * 10), mr = TruncToInt(m.right * 10),
              mb = TruncToInt(m.bottom * 10);
    T = {ml - w / 2, mt - h / 2, w - w / 2 - mr, h - h / 2 - mb};
}
} // namespace

void CVeskView::DrawCropMarkArea(Dc &dc)
{
    CVeskDoc *doc = GetDocument();
    // The bands appear only where the whole sheet is visible, and not while cutting output or a
    // preview is running.
    if (!doc || !PrintTonbo || !ViewServices::Get().CropMarkFeature() || CuttingOutput || Host.m_bPreviewRunning ||
        !(SheetView || doc->Sheet.layoutKind == 0))
        return;
    IntRect S, T;
    CropRects(*doc, S, T);
    const int L = TomboLength;
    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Create(PS_NULL, 5, RGB(0, 0, 0)));
    dc.SelectBrush(Brush::Hatch(HS_DIAGCROSS, RGB(0, 0, 0)));
    // An opaque white background fills the spaces between the hatch lines, so what lies beneath
    // the bands does not show through.
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetBkMode(OPAQUE);
    // Four bands cover everything between the sheet's edge and T, overlapping at the corners. The
    // three squares after them reach L into T at the corners where DrawCropMarks draws its marks;
    // the top right corner has none.
    dc.Rectangle(S.left, S.top, S.right, T.top);
    dc.Rectangle(T.right, S.top, S.right, S.bottom);
    dc.Rectangle(S.left, S.top, T.left, S.bottom);
    dc.Rectangle(S.left, T.bottom, S.right, S.bottom);
    dc.Rectangle(T.left, T.top, T.left + L, T.top + L);
    dc.Rectangle(T.right - L, T.bottom - L, T.right, T.bottom);
    dc.Rectangle(T.left, T.bottom - L, T.left + L, T.bottom);
    dc.RestoreDC(saved);
}

void CVeskView::DrawCropMarks(Dc &dc, bool printing)
{
    CVeskDoc *doc = GetDocument();
    ViewServices &app = ViewServices::Get();
    if (!doc || !PrintTonbo || !app.CropMarkFeature())
        return;
    // Printing leaves the marks out for cutting output and tiled printing. The screen shows them
    // only where the whole sheet is visible.
    if (printing ? (CuttingOutput || app.IsTiledPrinting()) : !(SheetView || doc->Sheet.layoutKind == 0))
        return;
    IntRect S, T;
    CropRects(*doc, S, T);
    const int L = TomboLength;
    const int saved = dc.SaveDC();
    // On paper the three corners are blanked first, from the sheet's corner to L inside T. This
    // has to come after the parts, because it covers whatever they drew there, so the marks stand
    // on clear white.
    if (printing) {
        const Brush white = Brush::Solid(RGB(255, 255, 255));
        dc.FillRect({S.left, S.top, T.left + L, T.top + L}, white);
        dc.FillRect({T.right - L, T.bottom - L, S.right, S.bottom}, white);
        dc.FillRect({S.left, T.bottom - L, T.left + L, S.bottom}, white);
    }
    dc.SelectPen(Pen::Create(PS_SOLID, 5, RGB(0, 0, 0)));
    // Each mark is an L shape with its bend on a corner of T and arms of length L pointing inwards
    // along the edges.
    const IntPoint tl[3] = {{T.left + L, T.top}, {T.left, T.top}, {T.left, T.top + L}};
    const IntPoint br[3] = {{T.right - L, T.bottom}, {T.right, T.bottom}, {T.right, T.bottom - L}};
    const IntPoint bl[3] = {{T.left + L, T.bottom}, {T.left, T.bottom}, {T.left, T.bottom - L}};
    dc.Polyline(tl, 3);
    dc.Polyline(br, 3);
    dc.Polyline(bl, 3);
    dc.RestoreDC(saved);
}
