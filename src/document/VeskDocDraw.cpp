// Drawing of label pages and of the sheet they sit on, for the design view
// and (later) for printing.
#include "document/VeskDoc.h"

#include "parts/LbBackGround.h"
#include "parts/LbEventDefine.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Dc.h"
#include "platform/DcRegion.h"

#include <algorithm>

namespace {

// The label rectangle centred on the origin, halves as the view takes them.
CRectD CentredRect(double w, double h)
{
    const int iw = TruncToInt(w), ih = TruncToInt(h);
    return CRectD(-(iw / 2), -(ih / 2), iw - iw / 2, ih - ih / 2);
}

// The shape of a label as DrawSheetShape draws it, with a Bezier outline
// moved so that it is relative to the rectangle's corner.
void DrawShape(Dc &dc, const FORMDATA_LABEL &l, const CRectD &r, const Brush *brush)
{
    if (l.shape == SHAPE_BEZIER) {
        // Outlines are never filled by DrawSheetShape: fill their path.
        if (brush) {
            dc.BeginPath();
            DrawSheetShape(dc, l.shape, nullptr, &l.outline, r, l.cornerRadius);
            dc.EndPath();
            const Brush old = dc.SelectBrush(*brush);
            dc.FillPath();
            dc.SelectBrush(old);
        }
        DrawSheetShape(dc, l.shape, nullptr, &l.outline, r, l.cornerRadius);
        return;
    }
    DrawSheetShape(dc, l.shape, brush, &l.outline, r, l.cornerRadius);
    if (l.cdCaliber > 0) {
        const int d = TruncToInt(l.cdCaliber);
        const int cx = TruncToInt((r.left + r.right) / 2), cy = TruncToInt((r.top + r.bottom) / 2);
        const Brush old = dc.SelectBrush(Brush::Null());
        dc.Ellipse(cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d);
        dc.SelectBrush(old);
    }
}

// Whether the part's bounds can show inside the clip box.
bool PartInClip(Dc &dc, CLbParts &part, const IntRect &clip)
{
    CPointD c[4];
    part.GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    IntPoint pts[2] = {{TruncToInt(box.left), TruncToInt(box.top)}, {TruncToInt(box.right), TruncToInt(box.bottom)}};
    dc.LPtoDP(pts, 2);
    IntRect r{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
              std::max(pts[0].y, pts[1].y)};
    // Shadows, outline rings, pens and handles reach beyond the points.
    const int grow = std::max(24, std::max(r.Width(), r.Height()) / 4);
    r.InflateRect(grow, grow);
    return !(r.right < clip.left || r.left > clip.right || r.bottom < clip.top || r.top > clip.bottom);
}

} // namespace

const FORMDATA_LABEL *CVeskDoc::GetLabelShape(const CLbPage *page) const
{
    static thread_local FORMDATA_LABEL paper;
    if (Sheet.layoutKind == 1)
        return GetFixedBlockOfLabel(page);
    if (Sheet.layoutKind == 2)
        return GetFreeBlockOfLabel(page);
    paper = FORMDATA_LABEL();
    paper.labelWidth = Sheet.width;
    paper.labelHeight = Sheet.height;
    paper.decos = Sheet.GetBlockList(ActiveSide != 0).decos;
    return &paper;
}

void CVeskDoc::DrawLabelFrame(Dc &dc, const CLbPage *page, const Brush *brush) const
{
    const FORMDATA_LABEL *l = GetLabelShape(page);
    if (!l)
        return;
    DrawShape(dc, *l, CentredRect(l->labelWidth, l->labelHeight), brush);
}

void CVeskDoc::DrawLabelGuides(Dc &dc, const CLbPage *page, CPointD labelSize) const
{
    const FORMDATA_LABEL *l = GetLabelShape(page);
    if (!l || l->decos.empty())
        return;
    const CRectD r = CentredRect(labelSize.x, labelSize.y);
    const int ox = TruncToInt(r.left), oy = TruncToInt(r.top);
    const int saved = dc.SaveDC();
    dc.OffsetWindowOrg(-ox, -oy);
    dc.SelectPen(Pen::Create(PS_DOT, 0, RGB(0, 0, 0)));
    dc.SetBkMode(TRANSPARENT);
    for (const FORMDATA_DECO &d : l->decos)
        DrawSheetShape(dc, d.kind, nullptr, nullptr, CRectD(d.x1, d.y1, d.x2, d.y2), d.radius);
    dc.RestoreDC(saved);
}

void CVeskDoc::SelectLabelClipRegion(Dc &dc, const CLbPage *page, int &shape) const
{
    shape = SHAPE_RECT;
    const FORMDATA_LABEL *l = GetLabelShape(page);
    if (!l)
        return;
    shape = l->shape;
    // The same region as the label prints in: a disc keeps its centre hole
    // clear and a rectangle cut by a circle is cut on the screen too.
    const double hole = l->shape == SHAPE_ROUNDRECT ? 0 : l->cdCaliber;
    Region rgn = BuildLabelRegion(dc, l->shape, hole, 0, l->labelWidth, l->labelHeight, l->cornerRadius);
    if (rgn.IsEmpty())
        return;
    dc.ExtSelectClipRgn(&rgn, RGN_AND);
}

void CVeskDoc::DrawLabel(Dc &dc, CLbPage *page, CLbEventDefine *host, int mode) const
{
    if (!page)
        return;
    const bool printing = dc.IsPrinting();
    IntRect clip;
    const bool haveClip = dc.GetClipBox(clip) != NULLREGION;
    if (haveClip)
        dc.LPtoDP(clip);
    if (mode != LABEL_DESIGN)
        if (auto *bg = dynamic_cast<CLbBackGround *>(page->GetBackground()))
            if (!(printing && bg->IsNotPrinted())) {
                const int saved = dc.SaveDC();
                int shape = 0;
                SelectLabelClipRegion(dc, page, shape);
                bg->DrawBackground(&dc, host, nullptr, BackgroundOutlineOfLabel(shape));
                dc.RestoreDC(saved);
            }
    const auto &parts = page->GetParts();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        CLbParts *part = *it;
        if (!part->IsVisible() || (printing && part->IsNotPrinted()))
            continue;
        if (haveClip && !PartInClip(dc, *part, clip))
            continue;
        part->Draw(&dc, host);
    }
    if (mode == LABEL_DESIGN && !printing && host && !host->m_bOffScreen)
        for (CLbParts *part : page->GetSelection())
            part->DrawHandles(&dc, host, 0, 0);
}
