// Drawing of a whole side of the sheet for printing, the print preview and
// the sheet view: every label at its place with its merge record, directly
// or through off-screen bands on a printer, the header and footer, and
// tiled printing of a one-label sheet over several printer pages.
#include "document/VeskDoc.h"

#include "document/DocServices.h"
#include "document/HeaderFooter.h"
#include "document/PaperScaling.h"
#include "document/SheetDraw.h"
#include "codeparts/SymbolPartCommon.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "parts/LbEventDefine.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Dc.h"
#include "platform/DcRaster.h"
#include "platform/DcRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Converts toward zero as a plain cast does, but a value at or beyond 2.0e9 either way becomes
// 2000000000 with its sign. Casting a double that does not fit an int is undefined, and the clamp
// leaves headroom below the int limit for small sums made afterwards.
int TruncIntClamped(double v)
{
    // The test is written as a negation so that NaN takes this branch too: both comparisons fail
    // for it, and it comes out as -2000000000 instead of reaching the cast.
    if (!(v > -2.0e9 && v < 2.0e9))
        return v > 0 ? 2000000000 : -2000000000;
    return int(v);
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The clamp of TruncIntClamped
// still holds for large values.
int RoundInt(double v)
{
    return TruncIntClamped(v < 0 ? v - 0.5 : v + 0.5);
}

// In sheet units of a tenth of a millimetre, so a bleed of 3 mm on each side of a label.
constexpr int kBleed = 30;

// Whether anything of a label can show inside the clip box (logical units,
// origin at the sheet's centre): its box with its guide decorations, grown
// by the bleed and by the widest frame the screen draws around it.
bool LabelMeetsClip(Dc &dc, const CVeskDoc::SheetLabel &l, double sheetWidth, double sheetHeight,
                    const IntRect &clip)
{
    // The box is built in sheet coordinates, counted from the top left corner, and moved to the
    // centre origin further down.
    double left = l.x, top = l.y, right = l.x + l.w, bottom = l.y + l.h;
    if (l.shape)
        for (const FORMDATA_DECO &d : l.shape->decos) {
            // Guide coordinates count from the label's own corner, and their two ends may come in
            // either order, hence the inner min and max.
            left = std::min(left, l.x + std::min(d.x1, d.x2));
            right = std::max(right, l.x + std::max(d.x1, d.x2));
            top = std::min(top, l.y + std::min(d.y1, d.y2));
            bottom = std::max(bottom, l.y + std::max(d.y1, d.y2));
        }
    // The frame has a fixed width in pixels, so eight pixels are turned into logical units at the
    // current zoom. The sign is dropped afterwards because a flipped axis gives a negative size.
    IntSize frame{8, 8};
    dc.DPtoLP(frame);
    const double grow = kBleed + std::max(std::abs(frame.cx), std::abs(frame.cy));
    // Moves the origin from the sheet's corner to its centre: on a sheet 2100 wide, a label at x =
    // 100 has its left edge at -950.
    const double dx = -sheetWidth / 2, dy = -sheetHeight / 2;
    // A box that just touches the clip still counts as meeting it. Erring this way costs one
    // needless drawing, while the other way would leave a gap on the screen.
    return !(right + dx + grow < clip.left || left + dx - grow > clip.right || bottom + dy + grow < clip.top ||
             top + dy - grow > clip.bottom);
}

// Puts the document's label selection, start label and print marks back
// when the side is done, whatever happens while it draws.
class SelectionKeeper
{
public:
    // The marks are copied, not referenced, because DrawSheet overwrites the document's own vector
    // in place. The document must outlive the keeper, which holds a reference to it.
    explicit SelectionKeeper(CVeskDoc &doc)
        : m_doc(doc), m_selection(doc.LabelSelection), m_start(doc.StartLabel), m_marks(doc.PrintMarks)
    {
    }
    ~SelectionKeeper()
    {
        m_doc.PrintMarks = std::move(m_marks);
        m_doc.StartLabel = m_start;
        m_doc.LabelSelection = m_selection;
    }
    SelectionKeeper(const SelectionKeeper &) = delete;
    SelectionKeeper &operator=(const SelectionKeeper &) = delete;

private:
    CVeskDoc &m_doc;
    int32_t m_selection, m_start;
    std::vector<uint32_t> m_marks;
};

// Puts a device context's saved state back on every way out.
class DcStateKeeper
{
public:
    // The saved level is kept and restored by number, so that clip, origin, mapping mode, pen and
    // brush changed in the scope are undone together. Keepers on the same context must end in
    // reverse order of their making, as nested scopes do.
    explicit DcStateKeeper(Dc &dc) : m_dc(dc), m_level(dc.SaveDC()) {}
    ~DcStateKeeper() { m_dc.RestoreDC(m_level); }
    DcStateKeeper(const DcStateKeeper &) = delete;
    DcStateKeeper &operator=(const DcStateKeeper &) = delete;

private:
    Dc &m_dc;
    int m_level;
};

// Maps both corners and sorts them afterwards, because the mapping may flip an axis. The result
// has left <= right and top <= bottom whatever the mapping mode, which the region builders and
// band sizes rely on.
IntRect DeviceRect(const Dc &dc, double l, double t, double r, double b)
{
    IntPoint p[2] = {{TruncIntClamped(l), TruncIntClamped(t)}, {TruncIntClamped(r), TruncIntClamped(b)}};
    dc.LPtoDP(p, 2);
    return IntRect{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                   std::max(p[0].y, p[1].y)};
}

} // namespace

// --- label geometry of a side ------------------------------------------------

std::vector<CVeskDoc::SheetLabel> CVeskDoc::SheetLabels(int side, std::vector<std::unique_ptr<CLbPage>> &pages) const
{
    // Pages are consumed in the order in which labels are made: block by block, row by row, and
    // left to right in a row. The entries point into the sheet's block list and at the pages, so
    // the result must not be kept across a change of either.
    std::vector<SheetLabel> out;
    const FormDataSide &blocks = Sheet.GetBlockList(side != 0);
    size_t next = 0;
    auto takePage = [&]() -> CLbPage * {
        // Too few pages is an error, while surplus pages are simply not used.
        if (next >= pages.size())
            throw std::invalid_argument("fewer pages than labels");
        return pages[next++].get();
    };
    if (Sheet.layoutKind == 1) {
        int block = 0;
        for (const FORMDATA_FIXED &b : blocks.fixed) {
            // With SameLayout a block takes one page for all its labels, and it does so even if it
            // has no rows or columns. A block of 2 rows and 3 columns uses one page here and six
            // pages otherwise.
            CLbPage *shared = SameLayout ? takePage() : nullptr;
            int inBlock = 0;
            for (double y : b.rows)
                for (double x : b.columns) {
                    SheetLabel l;
                    // The index runs on over the whole side, while blockIndex starts again in each
                    // block. After a first block of six labels, the next block's first label has
                    // index 6, blockIndex 0 and block 1.
                    l.index = int(out.size());
                    l.blockIndex = inBlock++;
                    l.block = block;
                    l.shape = &b;
                    l.fixed = &b;
                    l.x = x;
                    l.y = y;
                    l.w = b.labelWidth;
                    l.h = b.labelHeight;
                    l.page = shared ? shared : takePage();
                    out.push_back(l);
                }
            ++block;
        }
    } else if (Sheet.layoutKind == 2) {
        for (const FORMDATA_FREE &f : blocks.free) {
            SheetLabel l;
            l.index = l.blockIndex = int(out.size());
            l.shape = &f;
            l.free = &f;
            l.x = f.x;
            l.y = f.y;
            l.w = f.labelWidth;
            l.h = f.labelHeight;
            l.page = takePage();
            out.push_back(l);
        }
    }
    return out;
}

// --- clip regions ------------------------------------------------------------

Region CVeskDoc::BuildLabelRegion(const Dc &dc, int shape, double hole, double margin, double w, double h,
                                  double radius)
{
    // The shape is laid around logical (0, 0), so the caller must already have put the window
    // origin at the label's centre. The region itself is in device pixels and stays where it is
    // when the origin is moved later.
    const IntRect r = DeviceRect(dc, -w / 2 - margin, -h / 2 - margin, w / 2 + margin, h / 2 + margin);
    Region rgn;
    switch (shape) {
    case SHAPE_RECT:
    case SHAPE_BEZIER:
        rgn = Region::FromRect(r);
        break;
    case SHAPE_ELLIPSE:
    case SHAPE_DISC:
        rgn = Region::FromEllipse(r);
        break;
    case SHAPE_CIRCLE_CLIP: {
        // The circle's diameter is the longer side, and the label's rectangle then cuts it. A
        // label of 800 by 500 without margin gets a radius of 400 with the top and bottom cut off
        // at 250 from the centre.
        const double d = std::max(w, h) / 2 + margin;
        rgn = Region::FromRect(r);
        rgn.Combine(rgn, Region::FromEllipse(DeviceRect(dc, -d, -d, d, d)), RGN_AND);
        break;
    }
    case SHAPE_ROUNDRECT: {
        // The corner radius is a logical length and has to be mapped like the rectangle. This case
        // returns at once, so a rounded rectangle does not get a centre hole.
        IntSize rad{TruncIntClamped(radius), TruncIntClamped(radius)};
        dc.LPtoDP(rad);
        return Region::FromRoundRect(r, std::abs(rad.cx), std::abs(rad.cy));
    }
    default:
        // An unknown shape gives an empty region. Callers test for that before they select it,
        // since an empty clip would hide everything.
        return Region();
    }
    if (hole > 0 && shape != SHAPE_BEZIER) {
        // The margin shrinks the hole, so the bleed runs inward as well: a hole of 150 with a
        // margin of 30 is cut with radius 45, and at 60 or less it closes completely. XOR removes
        // the circle where it lies inside the outline.
        const double d = std::max(0.0, hole / 2 - margin);
        if (d > 0)
            rgn.Combine(rgn, Region::FromEllipse(DeviceRect(dc, -d, -d, d, d)), RGN_XOR);
    }
    return rgn;
}

// Expects the window origin at the sheet's centre and puts it back before returning, but leaves
// the new clip selected. DrawSheet therefore wraps each call in a DcStateKeeper, without which the
// clip would stay on for the next label.
void CVeskDoc::SelectLabelClipOnSheet(Dc &dc, const SheetLabel &label, const std::vector<SheetLabel> &all,
                                      bool preview, double margin, const IntRect *tile) const
{
    const int W = TruncIntClamped(Sheet.width), H = TruncIntClamped(Sheet.height);
    const IntPoint savedOrg = dc.GetWindowOrg();
    auto centreAt = [&](double x, double y, double w, double h) {
        // Lowering the window origin moves logical zero the other way. On a sheet 2100 wide with
        // origin 0, a label at x = 100 with width 500 has its centre at -700, so the origin
        // becomes 700 and logical zero lands on that centre.
        dc.SetWindowOrg(savedOrg.x - TruncIntClamped(-W / 2 + x + w * 0.5), savedOrg.y - TruncIntClamped(-H / 2 + y + h * 0.5));
    };
    // On the preview the region is intersected with the clip already set, which may be narrower.
    // Elsewhere it replaces the clip.
    const int mode = preview ? RGN_AND : RGN_COPY;
    if (Sheet.layoutKind == 0) {
        if (PrintSides != 2) {
            centreAt(0, 0, Sheet.width, Sheet.height);
            // A tile prints only its piece of the sheet: the rest of the
            // enlarged sheet would run into the page's margins.
            Region rgn = tile ? Region::FromRect(DeviceRect(dc, tile->left - margin, tile->top - margin,
                                                            tile->right + margin, tile->bottom + margin))
                              : BuildLabelRegion(dc, SHAPE_RECT, 0, margin, Sheet.width, Sheet.height, 0);
            // The preview keeps its clip to the printer's printable area.
            dc.ExtSelectClipRgn(&rgn, mode);
        }
        dc.SetWindowOrg(savedOrg.x, savedOrg.y);
        return;
    }
    const FORMDATA_LABEL &s = *label.shape;
    const double hole = s.shape == SHAPE_ROUNDRECT ? 0 : s.cdCaliber;
    centreAt(label.x, label.y, label.w, label.h);
    Region rgn = BuildLabelRegion(dc, s.shape, hole, margin, label.w, label.h, s.cornerRadius);
    // For a shape that gives no region the clip stays as it was, so the label is drawn unclipped
    // instead of vanishing. An empty rectangle is selected all the same.
    if (rgn.IsEmpty() && s.shape != SHAPE_RECT) {
        dc.SetWindowOrg(savedOrg.x, savedOrg.y);
        return;
    }
    // With a bleed margin the neighbours are cut out, so that nothing
    // overhanging a label's edge prints on the next label.
    if (margin > 0 && label.index >= 0)
        for (const SheetLabel &o : all) {
            if (o.index == label.index)
                continue;
            // On a fixed grid the neighbour is cut out one unit smaller on each side, 500 as 498,
            // so touching labels do not eat into the shared edge through rounding. Its hole is
            // passed as 0, which keeps the overhang out of the neighbour's hole as well.
            const bool fixed = Sheet.layoutKind == 1;
            const double ow = fixed ? o.w - 2 : o.w, oh = fixed ? o.h - 2 : o.h;
            centreAt(o.x, o.y, o.w, o.h);
            const Region other = BuildLabelRegion(dc, o.shape->shape, 0, 0, ow, oh, o.shape->cornerRadius);
            if (!other.IsEmpty())
                rgn.Combine(rgn, other, RGN_DIFF);
        }
    dc.ExtSelectClipRgn(&rgn, mode);
    dc.SetWindowOrg(savedOrg.x, savedOrg.y);
}

// --- one label ---------------------------------------------------------------

void CVeskDoc::DrawLabelFrameStyled(Dc &dc, const SheetLabel *label, int highlight, int style, const Brush *brush,
                                    bool previewDrawing) const
{
    // Expects the origin at the label's centre, or at the sheet's centre when there is no label.
    // The size of the highlight is a frame width in pixels and its sign picks the colour: negative
    // draws in white, whatever the style, as long as the style is not 0.
    if (style == 0)
        return;
    // Width 0 asks for the thinnest pen, one pixel at any zoom. It stays 0 on a printer, so a
    // highlight does not thicken printed frames.
    int width = 0;
    if (highlight != 0 && !dc.IsPrinting()) {
        IntSize s{std::abs(highlight), 0};
        dc.DPtoLP(s);
        width = std::abs(s.cx);
    }
    // Style 2 keeps this dotted pen. Other styles get a solid one unless the highlight is
    // negative.
    Pen pen = Pen::Create(PS_DOT, 0, RGB(0, 0, 0));
    if (highlight < 0)
        pen = Pen::Create(PS_SOLID, width, RGB(255, 255, 255));
    else if (style != 2)
        pen = Pen::Create(PS_SOLID, previewDrawing ? 0 : width, RGB(0, 0, 0));
    const DcStateKeeper keep(dc);
    dc.SelectPen(pen);
    dc.SetBkMode(TRANSPARENT);
    const Brush hollow = Brush::Null();
    dc.SelectBrush(brush ? *brush : hollow);
    if (!label) {
        const CRectD r(-Sheet.width / 2, -Sheet.height / 2, Sheet.width / 2, Sheet.height / 2);
        DrawSheetShape(dc, SHAPE_RECT, brush, nullptr, r, 0);
        return;
    }
    const FORMDATA_LABEL &s = *label->shape;
    if (label->w == 0 && label->h == 0)
        return;
    const CRectD r(-label->w / 2, -label->h / 2, label->w / 2, label->h / 2);
    // Each stroke is a third of the side but at most 20 units: a label 45 wide gets strokes of 15,
    // one 500 wide gets strokes of 20. The strokes of two corners therefore never meet.
    if (style == 3 && (s.shape == SHAPE_RECT || s.shape == SHAPE_ROUNDRECT)) {
        // Corner marks: two strokes along the sides at every corner.
        const int sx = TruncIntClamped(std::min(label->w / 3, 20.0)), sy = TruncIntClamped(std::min(label->h / 3, 20.0));
        const int l = TruncIntClamped(r.left), t = TruncIntClamped(r.top), rr = TruncIntClamped(r.right), b = TruncIntClamped(r.bottom);
        const IntPoint corners[4][3] = {{{l, t + sy}, {l, t}, {l + sx, t}},
                                        {{rr - sx, t}, {rr, t}, {rr, t + sy}},
                                        {{rr, b - sy}, {rr, b}, {rr - sx, b}},
                                        {{l + sx, b}, {l, b}, {l, b - sy}}};
        for (const auto &c : corners)
            dc.Polyline(c, 3);
    } else {
        // Other shapes have no corners to mark, so under style 3 they get a dotted outline
        // instead.
        if (style == 3)
            dc.SelectPen(Pen::Create(PS_DOT, 0, RGB(0, 0, 0)));
        DrawSheetShape(dc, s.shape, brush, &s.outline, r, s.cornerRadius);
    }
    if (s.cdCaliber > 0 && s.shape != SHAPE_ROUNDRECT) {
        dc.SelectPen(Pen::Create(style == 2 ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0)));
        const Brush grey = Brush::Solid(RGB(192, 192, 192));
        const int d = TruncIntClamped(s.cdCaliber);
        // The second half is taken as d - d / 2 so that an odd diameter keeps its full size: 151
        // runs from -75 to 76.
        const CRectD hole(-d / 2, -d / 2, d - d / 2, d - d / 2);
        DrawSheetShape(dc, SHAPE_ELLIPSE, brush ? &grey : nullptr, nullptr, hole, 0);
    }
}

namespace {

// The outline a background's frame ring follows for a label shape.
int BackgroundShape(int labelShape)
{
    // Shapes not listed, the rectangle and the bezier outline among them, give 0, the same value
    // DrawLabelContents passes when it has no label.
    switch (labelShape) {
    case SHAPE_ELLIPSE:
        return 1;
    case SHAPE_DISC:
        return 3;
    case SHAPE_CIRCLE_CLIP:
        return 4;
    case SHAPE_ROUNDRECT:
        return 5;
    default:
        return 0;
    }
}

} // namespace

namespace {

// What of a label the print keeps: its shape, with the bleed margin.
LabelOutline PrintOutline(const CVeskDoc::SheetLabel &label, double margin)
{
    // The margin counts on both sides: a label of 500 by 300 with a margin of 30 is judged as 560
    // by 360.
    return LabelOutline::Of(label.shape, {label.w + 2 * margin, label.h + 2 * margin});
}

std::array<CPointD, 4> Corners(CLbParts &part)
{
    std::array<CPointD, 4> c;
    part.GetBoundPolygon(c.data(), 0);
    return c;
}

} // namespace

// Draws the background, then the parts from the end of the list to its front, so the first part in
// the list ends up on top. The origin must be at the label's centre and the clip already chosen.
// On the screen it can run twice for one paint, once captured and once for real, so it should not
// have effects that add up.
void CVeskDoc::DrawLabelContents(Dc &dc, CLbPage *page, int mode, CLbEventDefine *host, SheetDrawView *view,
                                 double margin, const SheetLabel *label) const
{
    IntRect clip;
    if (dc.GetClipBox(clip) == NULLREGION || clip.IsRectEmpty())
        return;
    clip.NormalizeRect();
    // One unit of slack makes up for rounding between device and logical units, so a part right at
    // the clip's edge is not skipped.
    clip.InflateRect(1, 1);
    const bool printing = dc.IsPrinting();
    const bool preview = view && view->PreviewMode();
    if (host)
        host->m_bPrintInvert = 0;
    // A background marked as not printed is left out of print and preview alike, so the preview
    // shows what will come out. Mode 3 leaves it out as well, except on the preview.
    if (auto *bg = dynamic_cast<CLbBackGround *>(page->GetBackground()))
        if (!((printing || preview) && bg->IsNotPrinted()) && !(mode == 3 && !preview)) {
            const DcStateKeeper keep(dc);
            // With a bleed margin the background runs on past the label's
            // edge, as far as the label's clip lets it.
            const int shape = label && label->shape ? BackgroundShape(label->shape->shape) : 0;
            bg->DrawBackground(&dc, host, nullptr, shape, RoundInt(margin));
        }
    const auto &parts = page->GetParts();
    auto visible = [&](CLbParts *part) {
        if (!part->IsVisible())
            return false;
        if ((printing || (preview && !printing)) && part->IsNotPrinted())
            return false;
        CPointD c[4];
        part->GetBoundPolygon(c, 0);
        CRectD box;
        GetBoundingRectD(4, c, box);
        IntRect r{TruncIntClamped(box.left), TruncIntClamped(box.top), TruncIntClamped(box.right), TruncIntClamped(box.bottom)};
        r.NormalizeRect();
        // Pens, shadows and outline rings reach a little beyond the points.
        const int grow = std::max(8, std::max(r.Width(), r.Height()) / 8);
        // A part of 400 by 100 is tested with 50 more on each side, a part of 20 by 20 with the
        // minimum of 8. Too small a value here would cut off a shadow whenever only that strip is
        // repainted.
        r.InflateRect(grow, grow);
        return !(r.right < clip.left || r.left > clip.right || r.bottom < clip.top || r.top > clip.bottom);
    };
    auto draw = [&](CLbParts *part) {
        // Drawing comes first because the checks below ask about its outcome. They run only for a
        // print job with a view, and report at most one problem for a part, a failed symbol before
        // one that is cut.
        part->Draw(&dc, host);
        if (!printing || !view)
            return;
        // A label that prints without its symbol or picture is told at the
        // end of the job, never left blank in silence.
        const char *what = nullptr;
        if (SymbolDrawFailed(part))
            what = "symbol";
        else if (auto *image = dynamic_cast<CLbImageParts *>(part); image && !image->GetImageDib())
            what = "picture";
        else if (label && ShowsCode(*part) && !PrintOutline(*label, margin).Holds(Corners(*part)))
            what = "outside"; // the label's shape cuts the code
        if (what) {
            // The printing counters still stand on this label, because DrawSheet moves them on
            // after the label is drawn. The report therefore names the right page and label.
            const LabelCounters &c = view->Counters(true);
            view->ReportProblem({c.PageIndex, c.LabelCount, what});
        }
    };
    if (!preview) {
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (visible(*it))
                draw(*it);
    } else {
        // Cut and fold lines go above everything else in the preview.
        for (int pass = 0; pass < 2; ++pass)
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                if ((*it)->IsBlankStyle() == (pass == 1) && visible(*it))
                    draw(*it);
    }
    // Handles belong to the interactive view alone and are drawn last, so that no part covers
    // them.
    if (host && view && !view->ClickSubMode() && !view->SmallPicture() && !printing && !preview && !host->m_bOffScreen)
        for (CLbParts *part : page->GetSelection())
            part->DrawHandles(&dc, host, 0, 0);
}

// Keeps screen labels as pictures and puts the picture back when neither the drawing nor the
// pixels under it have changed. True means the label is dealt with, even if nothing had to be
// drawn. False means nothing has been put on the screen and the caller must draw the label itself.
bool CVeskDoc::DrawLabelThroughPicture(Dc &dc, CLbPage *page, int mode, CLbEventDefine *host, SheetDrawView *view,
                                       double margin, const SheetLabel &label) const
{
    LabelPictures *pictures = view && !dc.IsPrinting() && !view->PreviewMode() ? view->ScreenLabelPictures() : nullptr;
    const QImage *device = dc.ReadBackImage();
    // The comparison below steps four bytes a pixel, so other depths are refused. The index is
    // bounded because it sets the size of the picture list.
    if (!pictures || !device || device->depth() != 32 || label.index < 0 || label.index > 100000)
        return false;
    // Only a label drawn whole: the strip of a scroll is drawn as it is.
    IntRect box;
    if (dc.GetClipBox(box) == NULLREGION)
        return false;
    IntPoint corners[2] = {{TruncIntClamped(-label.w / 2), TruncIntClamped(-label.h / 2)}, {TruncIntClamped(label.w / 2), TruncIntClamped(label.h / 2)}};
    dc.LPtoDP(corners, 2);
    dc.LPtoDP(box);
    box.NormalizeRect();
    // Two pixels of difference are allowed for rounding: a label 300 pixels wide still passes with
    // a clip box of 298 but not with 297.
    if (box.Width() + 2 < std::abs(corners[1].x - corners[0].x) || box.Height() + 2 < std::abs(corners[1].y - corners[0].y))
        return false;
    if (size_t(label.index) >= pictures->labels.size())
        pictures->labels.resize(size_t(label.index) + 1);
    // The reference is taken after the resize, which may move the slots in memory.
    LabelPicture &slot = pictures->labels[size_t(label.index)];
    // A label that moved on the screen (a scroll, a zoom) cannot match its
    // picture: it is drawn, and kept from the next paint in the same place.
    const IntRect placed{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (slot.placed != placed) {
        slot = LabelPicture();
        slot.placed = placed;
        return false;
    }

    // What the drawing would put on the screen, without drawing it.
    std::vector<DcOp> ops;
    dc.CaptureOps(&ops);
    // The context holds a pointer to the local list while it captures. Capturing must therefore
    // end on an exception too, or the context would go on writing to a list that no longer exists.
    try {
        DrawLabelContents(dc, page, mode, host, view, margin, &label);
    } catch (...) {
        dc.CaptureOps(nullptr);
        throw;
    }
    dc.CaptureOps(nullptr);
    if (ops.empty())
        return true;
    // Every op stays inside its clip: the area is where the label can
    // change pixels. An op without a clip could reach anywhere.
    QRectF reach;
    for (const DcOp &op : ops) {
        if (!op.clipped)
            return false;
        reach |= op.clip.boundingRect();
    }
    // The area is rounded outward to whole pixels, so a partly covered edge pixel is included, and
    // then cut to the image so that the row reads below stay inside it.
    const QRect r = reach.toAlignedRect() & device->rect();
    if (r.isEmpty())
        return true;
    // QRect's right() and bottom() name the last pixel inside, while IntRect ends one past it:
    // left 10 with width 5 has right() 14 and becomes 15 here.
    const IntRect area{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    const uint64_t key = DcOpsFingerprint(ops);
    auto sameUnder = [&] {
        for (int y = 0; y < r.height(); ++y)
            if (std::memcmp(slot.under.constScanLine(y), device->constScanLine(r.top() + y) + 4 * r.left(),
                            4 * size_t(r.width())) != 0)
                return false;
        return true;
    };
    // The order of the tests matters: sameUnder reads the stored image by the size of the area, so
    // area and pixels must be known to match first. The pixels underneath are compared because
    // soft edges and transparent parts blend with them.
    if (slot.key == key && slot.area == area && !slot.pixels.isNull() && sameUnder()) {
        // The area is in device pixels, so mapping, origins and clip are reset for the copy. The
        // picture also holds pixels around the label's shape, which is harmless because they were
        // just found unchanged.
        const DcStateKeeper keep(dc);
        dc.SelectClipRgn(nullptr);
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
        dc.StretchDIBits(area.left, area.top, area.Width(), area.Height(), 0, 0, area.Width(), area.Height(),
                         slot.pixels, SRCCOPY);
        return true;
    }
    // Has to be copied before the label is drawn, since the drawing overwrites these pixels.
    QImage under = device->copy(r);
    DrawLabelContents(dc, page, mode, host, view, margin, &label);
    // The old images are dropped before the budget is checked, so a slot does not compete with its
    // own outdated pictures. Without room the slot stays empty and the label is drawn in full next
    // time.
    slot.key = 0;
    slot.under = slot.pixels = QImage();
    // Eight bytes a pixel cover the two images of four bytes each: an area of 300 by 200 needs
    // 480000 bytes.
    if (pictures->Bytes() + int64_t(area.Width()) * area.Height() * 8 <= LabelPictures::kMaxBytes) {
        slot.key = key;
        slot.area = area;
        slot.under = std::move(under);
        slot.pixels = dc.ReadBackImage()->copy(r);
    }
    return true;
}

// Mode 0 and 1 draw no contents, just frame and guides, with mode 0 adding a grey fill off the
// printer. Modes 2 and 3 draw contents and then the frame. Mode 4 draws contents alone at the
// origin the context already has, which is how a band is filled. The origin is otherwise expected
// at the sheet's centre and is put back at the end.
void CVeskDoc::DrawLabelOnSheet(Dc &dc, CLbPage *page, int mode, CLbEventDefine *host, SheetDrawView *view,
                                const SheetLabel *label, int highlight) const
{
    const int saved = dc.SaveDC();
    const IntPoint savedOrg = dc.GetWindowOrg();
    const bool printing = dc.IsPrinting();
    const bool preview = view && view->PreviewMode();
    const SheetPrintOptions opt = view ? view->PrintOptions() : SheetPrintOptions();
    const double margin = opt.bleed && (printing || preview) ? kBleed : 0;
    const double W = Sheet.width, H = Sheet.height;
    const double x = label ? label->x : 0, y = label ? label->y : 0;
    const double w = label ? label->w : W, h = label ? label->h : H;
    if (mode != 4)
        dc.SetWindowOrg(savedOrg.x - TruncIntClamped(-W / 2 + x + w * 0.5), savedOrg.y - TruncIntClamped(-H / 2 + y + h * 0.5));
    if (page && mode >= 2) {
        if (!label || !DrawLabelThroughPicture(dc, page, mode, host, view, margin, *label))
            DrawLabelContents(dc, page, mode, host, view, margin, label);
        // A sheet without labels gets its header and footer here, with its contents. For label
        // layouts DrawSheet draws them once after the last label, otherwise they would be repeated
        // for each one.
        if (Sheet.layoutKind == 0 && host && view) {
            const LabelCounters &c = view->Counters(printing);
            DrawHeaderFooter(dc, c.PageIndex, view->PageCount(), nullptr, view->Metrics());
        }
        if (host && printing && view)
            DrawTileMarks(dc, *view);
    }
    if (mode != 4) {
        // The label's clip is lifted because the frame runs along its very edge and would lose the
        // outer half of its line.
        dc.SelectClipRgn(nullptr);
        // A tiled page shows its own piece only: the enlarged sheet's frame
        // stops at the piece's edges as the piece does.
        IntRect piece;
        if (!label && printing && view && GetTileRect(view->TileSettings(), piece))
            dc.IntersectClipRect(piece.left, piece.top, piece.right, piece.bottom);
        // The preview shows frames and guides only where the printer can
        // print them.
        if (preview && view->Metrics().valid) {
            const OutputMetrics m = view->Metrics();
            // The printable area's left edge, seen from the label's centre. With a sheet 2100
            // wide, a device offset of 40, no print offset, and a label at x = 100 with width 500,
            // this is -1010 minus -700, so -310: 60 units left of the label's edge at -250.
            const int l = TruncIntClamped(-W / 2 + m.offsetX) - TruncIntClamped(-W / 2 + x + w * 0.5) - PrintOffsetX;
            const int t = TruncIntClamped(-H / 2 + m.offsetY) - TruncIntClamped(-H / 2 + y + h * 0.5) - PrintOffsetY;
            dc.IntersectClipRect(l, t, l + m.width, t + m.height);
        }
        int style = 1;
        if (printing || preview)
            style = opt.plotterJob ? opt.plotFrameKind : opt.frameKind;
        const Brush grey = Brush::Solid(RGB(192, 192, 192));
        const Brush *brush = mode == 0 && !printing ? &grey : nullptr;
        // A dialog's small picture frames even the current label one pixel
        // wide: a wider frame would cover the label's contents.
        const bool small = view && view->SmallPicture();
        // A negative highlight paints a wide white frame first, covering a wide black one left
        // there, and then falls through to the normal thin frame. Swapping the two calls would
        // wipe out the thin frame.
        if (highlight < 0) {
            DrawLabelFrameStyled(dc, label, highlight, style, brush, small);
            highlight = 0;
        }
        DrawLabelFrameStyled(dc, label, highlight, style, brush, small);
        if (!(printing || preview) || (!opt.plotterJob && opt.printGuides))
            DrawLabelGuides(dc, page, CPointD(w, h));
    }
    dc.SetWindowOrg(savedOrg.x, savedOrg.y);
    dc.RestoreDC(saved);
}

// --- bands -------------------------------------------------------------------

int64_t CVeskDoc::BandCount(int64_t width, int64_t height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0)
        return 1;
    // Bands are sized to stay around 5 MB: 2000 by 3000 pixels at 3 bytes are 18000000 bytes,
    // which gives 3 + 1 = 4 bands. The 64-bit product keeps large pages from overflowing.
    return width * height * std::max(1, bytesPerPixel) / 5242880 + 1;
}

bool CVeskDoc::UseBandedOutput(const CLbPage *page, const Dc &dc, const SheetDrawView *view)
{
    // Bands are for a printer job with something on the page. A page without background and parts
    // goes the direct way, which spares sending blank images to the printer.
    if (!page || !dc.IsPrinting() || (view && view->PlotPass()))
        return false;
    if (view && view->PrintOptions().direct)
        return false;
    return page->GetBackground() || !page->GetParts().empty();
}

// Draws the label again for each band, shifted so that a different slice falls into the bitmap,
// and copies the slice to the printer. Frames are not part of it when contents are drawn:
// DrawSheet adds them afterwards on the printer itself, at its full resolution.
void CVeskDoc::DrawLabelBands(Dc &dc, CLbPage *page, CLbEventDefine *host, SheetDrawView *view,
                              const SheetLabel *label, bool contents) const
{
    const SheetPrintOptions opt = view ? view->PrintOptions() : SheetPrintOptions();
    const double margin = opt.bleed ? kBleed : 0;
    const double W = Sheet.width, H = Sheet.height;
    const double x = label ? label->x : 0, y = label ? label->y : 0;
    const double w = label ? label->w : W, h = label ? label->h : H;
    // The label with its margin on the printer, in device pixels.
    const double cx = -W / 2 + x + w * 0.5, cy = -H / 2 + y + h * 0.5;
    // The centre is truncated just as DrawLabelOnSheet truncates it for its origin, so the copied
    // contents and the frame drawn later agree to the unit.
    const IntRect dev = DeviceRect(dc, TruncIntClamped(cx) - w / 2 - margin, TruncIntClamped(cy) - h / 2 - margin,
                                   TruncIntClamped(cx) + w / 2 + margin, TruncIntClamped(cy) + h / 2 + margin);
    if (dev.IsRectEmpty())
        return;
    int64_t width = dev.Width(), height = dev.Height();
    int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    const int limit = GetPrintResolution(opt.resolution);
    // Both directions are halved together until neither is above the limit. A printer of 1200 dpi
    // is drawn at 300 under the limit of 400, and at 600 under the limit of 800. The bitmap
    // shrinks by the same steps and is stretched back when copied.
    while ((dpiX > limit || dpiY > limit) && width > 1 && height > 1) {
        width /= 2;
        height /= 2;
        dpiX /= 2;
        dpiY /= 2;
    }
    // Tells the host the reduced resolution, that of the bitmap, before anything is drawn through
    // it.
    if (host)
        host->SetPair(dpiX, dpiY);
    // Never more bands than rows, so a band has at least one row. The height is rounded up: 1000
    // rows in 3 bands give 334, 334 and a last one of 332.
    const int64_t n = std::min<int64_t>(BandCount(width, height, 3), height);
    const int64_t bandHeight = int64_t(double(height) / double(n) + 0.99999);
    const int logW = RoundInt(w + 2 * margin), logH = RoundInt(h + 2 * margin);
    for (int64_t top = 0; top < height; top += bandHeight) {
        const int64_t rows = std::min(bandHeight, height - top);
        RasterDc band(int(width) + 1, int(rows) + 1, dpiX, dpiY);
        band.SetPrinting(dc.IsPrinting());
        band.SetMapMode(MM_ANISOTROPIC);
        band.SetWindowExt(logW, logH);
        band.SetViewportExt(int(width), int(height));
        // The extents describe the whole label, and the negative viewport origin pushes the rows
        // above this band out of the bitmap. The window origin then puts logical zero at the
        // label's centre, as the drawing code expects.
        band.SetViewportOrg(0, int(-top));
        band.SetWindowOrg(-RoundInt(w / 2 + margin), -RoundInt(h / 2 + margin));
        if (contents) {
            if (Sheet.layoutKind != 0 || PrintSides != 2) {
                const FORMDATA_LABEL *s = label ? label->shape : nullptr;
                const double hole = s && s->shape != SHAPE_ROUNDRECT ? s->cdCaliber : 0;
                Region rgn = BuildLabelRegion(band, s ? s->shape : SHAPE_RECT, hole, margin, w, h,
                                              s ? s->cornerRadius : 0);
                if (!rgn.IsEmpty())
                    band.ExtSelectClipRgn(&rgn, RGN_COPY);
            }
            // At the band's own origin (mode 4): the label only tells the
            // background its shape.
            DrawLabelOnSheet(band, page, 4, host, view, label, 0);
        } else {
            DrawLabelOnSheet(band, page, 1, host, view, nullptr, 0);
        }
        // Drawing has to be finished before the bitmap is read below.
        band.End();
        // The band's rows on the printer, in proportion, so that the bands
        // meet without a gap at any reduction.
        const int devTop = int(int64_t(dev.Height()) * top / height);
        const int devBottom = int(int64_t(dev.Height()) * (top + rows) / height);
        const DcStateKeeper keep(dc);
        dc.SetMapMode(MM_TEXT);
        // In pixel mapping a negative window origin puts (0, 0) at the band's place on the
        // printer. A clip the caller has selected still applies, which is what holds a tiled page
        // to its piece.
        dc.SetWindowOrg(-dev.left, -(dev.top + devTop));
        dc.SetViewportOrg(0, 0);
        if (!dc.StretchDIBits(0, 0, dev.Width(), devBottom - devTop, 0, 0, int(width), int(rows), band.Image(),
                              SRCCOPY))
            throw std::runtime_error("a print band could not be drawn");
    }
}

int CVeskDoc::GetPrintResolution(int setting)
{
    return setting == 1 ? 800 : 400;
}

// --- the sheet ---------------------------------------------------------------

void CVeskDoc::DrawSheet(int side, Dc &dc, CLbEventDefine *host, SheetDrawView *view,
                         std::vector<std::unique_ptr<CLbPage>> &pages, bool framesOnly)
{
    const bool printing = dc.IsPrinting();
    const bool preview = view && view->PreviewMode();
    const SelectionKeeper keeper(*this);
    LabelCounters dummy;
    LabelCounters &pos = view ? view->Counters(printing) : dummy;
    // Kept so that the counters can be wound back for the second side at the end.
    const LabelCounters before = pos;
    const bool screen = !printing && !preview;
    // The editing view shows all labels, whatever was chosen for printing, so selection, marks and
    // start label are neutralised while it draws. The keeper above puts the user's choices back.
    if (screen) {
        LabelSelection = 0;
        std::fill(PrintMarks.begin(), PrintMarks.end(), 1u);
        StartLabel = -1;
    }
    // A picture of the sheet marks no label as the current one.
    const int highlightValue = view && (view->ClickSubMode() || preview || (host && host->m_bOffScreen)) ? 0 : 3;
    const SheetPrintOptions opt = view ? view->PrintOptions() : SheetPrintOptions();
    const bool merging = ContinuousMerge != 0 && !Records.empty();
    auto advance = [&](bool excluded) { PassLabel(pos, !excluded); };

    if (Sheet.layoutKind == 0) {
        if (!pages.empty()) {
            CLbPage *page = pages.front().get();
            IntRect tileRect;
            const bool tiled = printing && view && GetTileRect(view->TileSettings(), tileRect);
            const SheetLabel whole;
            // In the banded way the contents go out as images, and a second call in mode 1 adds
            // the frame. The page's render caches are freed after the last band, since all bands
            // draw from the same page.
            if (UseBandedOutput(page, dc, view)) {
                {
                    const DcStateKeeper keep(dc);
                    if (tiled)
                        SelectLabelClipOnSheet(dc, whole, {}, preview, opt.bleed ? kBleed : 0, &tileRect);
                    DrawLabelBands(dc, page, host, view, nullptr, true);
                }
                page->FreeRenderCaches();
                DrawLabelOnSheet(dc, page, 1, host, view, nullptr, 0);
            } else {
                const DcStateKeeper keep(dc);
                SelectLabelClipOnSheet(dc, whole, {}, preview, opt.bleed && !screen ? kBleed : 0,
                                       tiled ? &tileRect : nullptr);
                DrawLabelOnSheet(dc, page, 2, host, view, nullptr, 0);
            }
            if (host && (printing || preview) && !opt.plotterJob && opt.printGuides) {
                const DcStateKeeper keep(dc);
                if (tiled)
                    dc.IntersectClipRect(tileRect.left, tileRect.top, tileRect.right, tileRect.bottom);
                DrawLabelGuides(dc, page, CPointD(Sheet.width, Sheet.height));
            }
            advance(LabelExcluded(0));
        }
    } else {
        const std::vector<SheetLabel> labels = SheetLabels(side, pages);
        const CLbPage *current = view ? view->CurrentPage() : nullptr;
        const int currentLabel = view ? view->CurrentLabel() : -1;
        const int marked = view ? view->FramesOnlyLabel() : -1;
        const bool sameLayout = Sheet.layoutKind == 1 && SameLayout;
        // The screen draws again only what was invalid: labels wholly
        // outside it are counted but not drawn.
        IntRect clip;
        const bool clipped = !printing && dc.GetClipBox(clip) != NULLREGION;
        for (const SheetLabel &l : labels) {
            const int index = l.index;
            int highlight = 0;
            // With a shared layout many labels have the same page, so the page cannot tell which
            // one is current and the index decides. Otherwise each label has a page of its own.
            if (sameLayout ? index == currentLabel : l.page == current)
                highlight = highlightValue;
            // The negative sign makes the frame drawing cover the wide mark of this label in
            // white.
            if (framesOnly && index == marked)
                highlight = -highlightValue;
            // A slot that shows no record (before the start label, or not
            // marked) carries no data: it gets its frame only, so nothing
            // prints on labels the user has already used.
            bool data = true;
            if (merging && view) {
                // Must be asked before the counters move on, as they name the slot of this label.
                const int record = view->RecordIndexOfSlot(pos.PageIndex, pos.LabelCount);
                data = record >= 0 && record < int(Records.size());
            }
            // Skipped without even a frame, but still counted as passed, so later labels keep
            // their slot numbers.
            if (BeforeStartLabel(pos, index)) {
                PassLabel(pos, false);
                continue;
            }
            const bool excluded = LabelExcluded(index);
            if (clipped && !LabelMeetsClip(dc, l, Sheet.width, Sheet.height, clip)) {
                advance(excluded);
                continue;
            }
            if (UseBandedOutput(l.page, dc, view)) {
                if (!excluded) {
                    DrawLabelBands(dc, l.page, host, view, &l, data && !framesOnly);
                    l.page->FreeRenderCaches();
                    DrawLabelOnSheet(dc, l.page, 1, host, view, &l, highlight);
                }
            } else if (excluded) {
                // An excluded label shows as a grey box on the preview and leaves nothing on
                // paper. The screen does not get here, as its selection was cleared above.
                if (!printing)
                    DrawLabelOnSheet(dc, l.page, 0, host, view, &l, highlight);
            } else if (data && !framesOnly) {
                const DcStateKeeper keep(dc);
                SelectLabelClipOnSheet(dc, l, labels, preview, opt.bleed && !screen ? kBleed : 0);
                DrawLabelOnSheet(dc, l.page, 2, host, view, &l, highlight);
            } else {
                DrawLabelOnSheet(dc, l.page, 1, host, view, &l, highlight);
            }
            advance(excluded);
        }
        if (view)
            DrawHeaderFooter(dc, pos.PageIndex, view->PageCount(), nullptr, view->Metrics());
    }
    // The back of the same sheet runs through the same records and numbers.
    if (!screen && side != 0 && (printing ? PrintSides == 2 : BackSideEnabled != 0)) {
        // Once the front is done, label count and number go back to their values from before it,
        // so the label with the same index on the back gets the same record. The page index is
        // left alone.
        pos.LabelCount = before.LabelCount;
        pos.NumberBase = before.NumberBase;
    }
}

bool CVeskDoc::BeforeStartLabel(const LabelCounters &pos, int index) const
{
    // Applies to the first sheet alone: with StartLabel 4 the labels 0 to 3 are passed over there,
    // and the following sheets begin at label 0. A StartLabel of -1 skips nothing.
    return Sheet.layoutKind == 1 && SameLayout && pos.PageIndex == 0 && index < StartLabel;
}

bool CVeskDoc::LabelExcluded(int index) const
{
    // A label without an entry in the marks counts as printed, so a list that is too short
    // excludes nothing by accident.
    return LabelSelection && size_t(index) < PrintMarks.size() && PrintMarks[size_t(index)] == 0;
}

void CVeskDoc::PassLabel(LabelCounters &pos, bool printed) const
{
    // The slot count moves for each label passed, while the number moves only for those that use
    // one. Ten labels with two excluded, and CountUnprintedLabels off, advance LabelCount by 10
    // and NumberBase by 8.
    ++pos.LabelCount;
    if (ContinuousNumbering && (printed || CountUnprintedLabels))
        ++pos.NumberBase;
}

// Moves the counters over a side without drawing it. It has to follow the same rules as DrawSheet,
// or records and numbers would differ between a page reached by counting and the same page reached
// by printing. It does not wind back for the back side.
void CVeskDoc::CountSheet(int side, LabelCounters &pos, std::vector<std::unique_ptr<CLbPage>> &pages) const
{
    if (Sheet.layoutKind == 0) {
        if (!pages.empty())
            PassLabel(pos, !LabelExcluded(0));
        return;
    }
    for (const SheetLabel &l : SheetLabels(side, pages))
        PassLabel(pos, !BeforeStartLabel(pos, l.index) && !LabelExcluded(l.index));
}

// --- header and footer -------------------------------------------------------

void CVeskDoc::DrawHeaderFooter(Dc &dc, int pageIndex, int pageCount, const CPointD *offset,
                                const OutputMetrics &metrics) const
{
    if (pageCount == 0)
        pageCount = 1;
    const int W = TruncIntClamped(Sheet.width), H = TruncIntClamped(Sheet.height);
    // Written as W - W / 2 so that an odd size is kept: 2101 runs from -1050 to 1051.
    const IntRect sheet{-W / 2, -H / 2, W - W / 2, H - H / 2};
    IntRect page{0, 0, W, H};
    int offx = 0, offy = 0;
    if (metrics.valid) {
        page = IntRect{0, 0, metrics.width, metrics.height};
        offx = metrics.offsetX;
        offy = metrics.offsetY;
    }
    int dx = offx - W / 2, dy = offy - H / 2;
    // With this flag an axis on which the printable area is larger than the sheet is centred on
    // it: 2200 on a sheet of 2100 starts at -1100. The other axis keeps the device's offset.
    if (metrics.valid && metrics.brotherDriver) {
        dx = W < page.Width() ? -page.Width() / 2 : dx;
        dy = H < page.Height() ? -page.Height() / 2 : dy;
    }
    page.OffsetRect(dx, dy);
    // A device that prints to the paper's edges (a PDF file, borderless
    // paper) would put a line aligned to a side flush with the edge: the
    // lines keep a small margin of their own there. Less than a millimetre
    // is the rounding of a device's size, not a margin.
    constexpr int kEdgeMargin = 50, kNoMargin = 10;
    // Very narrow areas are left alone, since two margins of 50 would take up too much of them. On
    // a sheet starting at -1050, an area starting at -1045 is moved in to -1000, while one
    // starting at -1010 has a real margin and stays.
    if (page.Width() > 4 * kEdgeMargin) {
        if (page.left < sheet.left + kNoMargin)
            page.left = sheet.left + kEdgeMargin;
        if (page.right > sheet.right - kNoMargin)
            page.right = sheet.right - kEdgeMargin;
    }
    page.OffsetRect(-PrintOffsetX, -PrintOffsetY);
    if (offset)
        page.OffsetRect(TruncIntClamped(offset->x), TruncIntClamped(offset->y));
    CHeaderFooter hf;
    hf.headerPosition = HeaderPosition;
    hf.headerDistance = HeaderMargin;
    hf.headerText = HeaderText;
    hf.footerPosition = FooterPosition;
    hf.footerDistance = FooterMargin;
    hf.footerText = FooterText;
    hf.faceName = HeaderFontFace;
    hf.size = HeaderFontSize;
    hf.color = HeaderColor;
    // Without a font list nothing is drawn.
    const CFontList *fonts = DocServices::Get().InstalledFonts();
    if (fonts)
        hf.Draw(sheet, page, pageIndex, pageCount, dc, *fonts);
}

// --- tiled printing ----------------------------------------------------------

int CVeskDoc::GetTileFactor(const TilePrintSettings &tiles) const
{
    if (!tiles.on || PrintSides == 2)
        return 1;
    // The number of cells the sheet is divided into on both axes. With 3 columns and 2 rows it is
    // 2, so the third column adds room beside the sheet instead of stretching it.
    return std::max(1, std::min(tiles.columns, tiles.rows));
}

// Picks the tile to print and turns it into a window extent and origin. On false the extent is
// unchanged and the origin is zero. The overlaps it stores in the settings are read by GetTileRect
// and DrawTileMarks, so it has to run before them.
bool CVeskDoc::ApplyTiledPrintTransform(IntSize &ext, IntPoint &origin, bool printing, TilePrintSettings &tiles,
                                        const OutputMetrics &metrics, bool direct, const int *pageNumber) const
{
    origin = {0, 0};
    if (!printing || !tiles.on || PrintSides == 2)
        return false;
    // Finds the tile for a page by counting the chosen cells row by row. In 3 columns and 2 rows
    // with cell (1, 0) switched off, page 2 is cell (2, 0) and page 3 is cell (0, 1). A number
    // beyond the last chosen cell leaves -1, and the call returns false below.
    if (pageNumber) {
        tiles.column = tiles.row = -1;
        int count = 0;
        for (int r = 0; r < 6 && tiles.column < 0; ++r)
            for (int c = 0; c < 6; ++c)
                if (c < tiles.columns && r < tiles.rows && tiles.Cell(c, r) && ++count == *pageNumber) {
                    tiles.column = c;
                    tiles.row = r;
                    break;
                }
    }
    if (tiles.column < 0 || tiles.row < 0 || Sheet.width <= 0 || Sheet.height <= 0)
        return false;
    const int k = GetTileFactor(tiles);
    const double ov = 30;
    double uw = metrics.width - 4 * ov, uh = metrics.height - 4 * ov;
    if (!tiles.overlap) {
        uw -= 2 * ov;
        uh -= 2 * ov;
    }
    uw *= k;
    uh *= k;
    // Overlapping strips are printed twice, so they come off the usable size. For 2 by 2 tiles on
    // an area 2000 wide, (2000 - 120) * 2 = 3760 loses 60 and leaves 3700, which crop marks then
    // limit to 2 * (2000 - 180) = 3640.
    if (tiles.overlap) {
        uw -= 2 * ov * ((tiles.columns - k) % 2 + k - 1);
        uh -= 2 * ov * ((tiles.rows - k) % 2 + k - 1);
        // The crop marks reach 9 mm beyond a piece's cut lines, overlap
        // or not: a larger piece would put them where the printer cannot
        // print.
        if (tiles.cropMarks) {
            uw = std::min(uw, k * (metrics.width - 6 * ov));
            uh = std::min(uh, k * (metrics.height - 6 * ov));
        }
    }
    // One scale across and down, the smaller: the sheet is enlarged as
    // designed (a circle stays a circle), and each piece's cell is centred
    // on the printable area with room left over on the longer side.
    const double f = std::min(uw / Sheet.width, uh / Sheet.height);
    // Catches a printable area too small for the margins, or one of size zero, where the scale
    // comes out negative. NaN fails the test as well.
    if (!(f > 0))
        return false;
    const double fx = f, fy = f;
    // A page number goes with direct output, and its absence with the other kind. A mismatch ends
    // here with the extent untouched, though the tile chosen from the page number is already
    // stored.
    if (direct != (pageNumber != nullptr))
        return false;
    const IntSize old = ext;
    // A smaller window extent enlarges the drawing. At a scale of 1.82 an extent of 2000 becomes
    // 1099, and an overlap of 30 on paper becomes 30 * 1099 / 2000 = 16 units of the sheet.
    ext = {RoundInt(ext.cx / fx), RoundInt(ext.cy / fy)};
    tiles.overlapX = old.cx ? int(int64_t(30) * ext.cx / old.cx) : 30;
    tiles.overlapY = old.cy ? int(int64_t(30) * ext.cy / old.cy) : 30;
    // The tile's whole cell, also where the sheet covers only part of it:
    // the cell with its marks fills the printable area, wherever the
    // printer's margins put that on the paper.
    const double g = Sheet.width / k, h = Sheet.height / k;
    // The centre of the tile's cell, from the sheet's centre. A sheet 2000 wide with factor 2 has
    // cells of 1000: two columns centre on -500 and 500, and three columns on -1000, 0 and 1000.
    origin.x = RoundInt(-Sheet.width / 2 - g * (tiles.columns - k) / 2 + g * (tiles.column + 0.5));
    origin.y = RoundInt(-Sheet.height / 2 - h * (tiles.rows - k) / 2 + h * (tiles.row + 0.5));
    return true;
}

// Gives the part of the sheet that the current tile prints, and writes to out only when it returns
// true.
bool CVeskDoc::GetTileRect(const TilePrintSettings &tiles, IntRect &out) const
{
    if (!tiles.on || PrintSides == 2 || tiles.column < 0 || tiles.row < 0)
        return false;
    const int k = GetTileFactor(tiles);
    const double W = Sheet.width, H = Sheet.height;
    const double g = W / k, h = H / k;
    // The cell may reach beyond the sheet and is cut to it. With three columns, factor 2 and a
    // sheet 2000 wide, column 0 spans -1500 to -500 and is cut to -1000 to -500. A cell entirely
    // off the sheet returns false.
    const double left = -W / 2 - g * (tiles.columns - k) / 2 + g * tiles.column;
    const double top = -H / 2 - h * (tiles.rows - k) / 2 + h * tiles.row;
    const int sl = TruncIntClamped(-W / 2), st = TruncIntClamped(-H / 2), sr = TruncIntClamped(W / 2), sb = TruncIntClamped(H / 2);
    IntRect r{std::max(TruncIntClamped(left), sl), std::max(TruncIntClamped(top), st), std::min(TruncIntClamped(left + g), sr),
              std::min(TruncIntClamped(top + h), sb)};
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    // The piece grows only toward neighbouring pieces: with an overlap of 16, one from -1000 to 0
    // becomes -1000 to 16. At the sheet's own edge there is nothing further to print.
    if (tiles.overlap) {
        if (r.left > sl)
            r.left -= tiles.overlapX;
        if (r.right < sr)
            r.right += tiles.overlapX;
        if (r.top > st)
            r.top -= tiles.overlapY;
        if (r.bottom < sb)
            r.bottom += tiles.overlapY;
    }
    out = r;
    return true;
}

void CVeskDoc::DrawTileMarks(Dc &dc, SheetDrawView &view) const
{
    // The tiling page's own checks decide: the print dialog's paper frame
    // and the plotter's crop-mark display are about labels, not pieces.
    TilePrintSettings &tiles = view.TileSettings();
    IntRect t;
    if (!dc.IsPrinting() || !tiles.on || PrintSides == 2 || tiles.column < 0 || tiles.row < 0)
        return;
    if (!tiles.frame && !tiles.cropMarks)
        return;
    if (!GetTileRect(tiles, t))
        return;
    // With banded output this runs for each band, so a piece that does not touch the current one
    // is skipped early.
    IntRect clip;
    if (dc.GetClipBox(clip) == NULLREGION)
        return;
    clip.InflateRect(1, 1);
    if (t.right < clip.left || t.left > clip.right || t.bottom < clip.top || t.top > clip.bottom)
        return;
    const DcStateKeeper keep(dc);
    // Crop marks lie outside the piece, where the clip of the contents would remove them.
    dc.SelectClipRgn(nullptr);
    const int W = TruncIntClamped(Sheet.width), H = TruncIntClamped(Sheet.height);
    if (tiles.frame) {
        dc.SetBkMode(TRANSPARENT);
        auto side = [&](int x1, int y1, int x2, int y2, bool edge) {
            dc.SelectPen(Pen::Create(edge ? PS_SOLID : PS_DOT, edge ? 1 : 0, RGB(0, 0, 0)));
            dc.MoveTo(x1, y1);
            dc.LineTo(x2, y2);
        };
        // A side on the sheet's own edge is drawn solid, and one where another piece joins is
        // dotted.
        side(t.left, t.top, t.right, t.top, t.top <= -H / 2);
        side(t.right, t.top, t.right, t.bottom, t.right >= W / 2);
        side(t.right, t.bottom, t.left, t.bottom, t.bottom >= H / 2);
        side(t.left, t.bottom, t.left, t.top, t.left <= -W / 2);
    }
    if (tiles.cropMarks) {
        dc.SelectPen(Pen::Create(PS_SOLID, 1, RGB(0, 0, 0)));
        const int x = tiles.overlapX, y = tiles.overlapY;
        int l = t.left, tp = t.top, r = t.right, b = t.bottom;
        // GetTileRect has included the overlap, so the marks move in by that much to the line
        // where the pieces are cut.
        if (tiles.overlap) {
            l += x;
            r -= x;
            tp += y;
            b -= y;
        }
        auto poly = [&](std::initializer_list<IntPoint> pts) {
            std::vector<IntPoint> v(pts);
            dc.Polyline(v.data(), int(v.size()));
        };
        // Two nested L marks at every corner, pointing outward.
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const int cx = sx < 0 ? l : r, cy = sy < 0 ? tp : b;
                // For the top left corner at (-1000, -700) with overlaps of 16, this mark runs
                // from (-1048, -700) to (-1016, -700) and up to (-1016, -748). The next one turns
                // at (-1000, -716), so its upright stands on the cut line itself.
                poly({{cx + sx * 3 * x, cy}, {cx + sx * x, cy}, {cx + sx * x, cy + sy * 3 * y}});
                poly({{cx + sx * 3 * x, cy + sy * y}, {cx, cy + sy * y}, {cx, cy + sy * 3 * y}});
            }
        // Short strokes on the middle of each side, two overlaps long either way, help to align
        // neighbouring pieces along their joint.
        const int mx = (l + r) / 2, my = (tp + b) / 2;
        poly({{mx - 2 * x, tp}, {mx + 2 * x, tp}});
        poly({{mx - 2 * x, b}, {mx + 2 * x, b}});
        poly({{l, my - 2 * y}, {l, my + 2 * y}});
        poly({{r, my - 2 * y}, {r, my + 2 * y}});
    }
}
