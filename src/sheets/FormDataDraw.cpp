// Pictures of a sheet: the mapping that fits it into a frame, the sheet with
// its labels, and the outline of one label.
#include "sheets/FormData.h"

#include "platform/Dc.h"

#include <algorithm>
#include <cmath>

namespace {

// Integer part, kept inside the int range (NaN gives 0), as rectangles are
// truncated everywhere else.
int truncInt(double v)
{
    return CRectD(v, 0, 0, 0).ToCRect().left;
}

// Inches are drawn in tenths so that the box keeps some precision.
double sheetScale(int unit)
{
    return unit == 1 ? 10.0 : 1.0;
}

struct SheetBox {
    int left, top, right, bottom;
};

// The sheet centred on the logical origin.
SheetBox sheetBox(const FORMDATA &fd)
{
    const double k = sheetScale(fd.unit);
    const double w = fd.width * k, h = fd.height * k;
    SheetBox b;
    b.left = truncInt(-w / 2);
    b.top = truncInt(-h / 2);
    // Measured from the truncated left edge, so the width survives. For 2101 units the left edge
    // is -1050 and the right 1051; truncating both halves separately would give 1050 and lose a
    // unit.
    b.right = truncInt(b.left + w);
    b.bottom = truncInt(b.top + h);
    return b;
}

void drawHole(Dc &dc, const CRectD &label, double caliber)
{
    const int d = truncInt(caliber);
    const int cx = truncInt((label.left + label.right) / 2);
    const int cy = truncInt((label.top + label.bottom) / 2);
    const Brush old = dc.SelectBrush(Brush::Null());
    // The far edges are the near edges plus d, which keeps odd diameters whole: with d = 15 and cx
    // = 100 the hole runs from 93 to 108. The null brush leaves a hatch below it visible.
    dc.Ellipse(cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d);
    dc.SelectBrush(old);
}

// Everything of one label: its shape (hatched when marked, in the red pen
// when selected), its centre hole, and its decorations in dots.
void drawLabel(Dc &dc, const FORMDATA_LABEL &l, const CRectD &rect, bool selected, bool marked, const Pen &redPen,
               const Pen &dotPen, const Brush &hatch)
{
    Pen oldPen;
    if (selected)
        oldPen = dc.SelectPen(redPen);
    DrawSheetShape(dc, l.shape, marked ? &hatch : nullptr, &l.outline, rect, l.cornerRadius);
    // The pen goes back before the hole is drawn, so only the label's own shape is red.
    if (selected)
        dc.SelectPen(oldPen);
    if (l.cdCaliber != 0)
        drawHole(dc, rect, l.cdCaliber);
    if (l.decos.empty())
        return;
    const int ox = truncInt(rect.left), oy = truncInt(rect.top);
    // Decorations are stored relative to the label. Moving the window origin by the negative
    // corner makes their (0, 0) land on the label's top left. The opposite move below must stay
    // paired with this one, or each later label would be shifted.
    dc.OffsetWindowOrg(-ox, -oy);
    const Pen old = dc.SelectPen(dotPen);
    for (const auto &d : l.decos)
        DrawSheetShape(dc, d.kind, nullptr, nullptr, CRectD(d.x1, d.y1, d.x2, d.y2), d.radius);
    dc.SelectPen(old);
    dc.OffsetWindowOrg(ox, oy);
}

} // namespace

// Draws one shape with the pen already selected in dc. A null brush leaves the shape unfilled, the
// outline matters only to Bezier shapes and the radius only to rounded rectangles. The brush that
// was selected on entry is put back at the end.
void DrawSheetShape(Dc &dc, int kind, const Brush *brush, const std::vector<CPointD> *outline, const CRectD &box,
                    double radius)
{
    const IntRect ibox = box.ToCRect();
    const int l = ibox.left, t = ibox.top, r = ibox.right, b = ibox.bottom;
    const Brush old = dc.SelectBrush(brush ? *brush : Brush::Null());
    switch (kind) {
    case SHAPE_RECT:
        dc.Rectangle(l, t, r, b);
        break;
    case SHAPE_ELLIPSE:
    case SHAPE_DISC:
        dc.Ellipse(l, t, r, b);
        break;
    case SHAPE_LINE:
        dc.MoveTo(l, t);
        dc.LineTo(r, b);
        break;
    case SHAPE_CIRCLE_CLIP: {
        // The part of the circle inside the box, then the part of the box's
        // outline inside the circle.
        const int d = std::max(r - l, b - t);
        const int cx = l + (r - l) / 2, cy = t + (b - t) / 2;
        IntRect circle{cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d};
        dc.SaveDC();
        dc.IntersectClipRect(l, t, r, b);
        dc.Ellipse(circle.left, circle.top, circle.right, circle.bottom);
        dc.RestoreDC(-1);
        dc.SaveDC();
        // Clip regions are in device units while the drawing is in logical ones, so the circle is
        // converted first. Normalizing covers mappings that flip an axis and would swap its edges.
        dc.LPtoDP(circle);
        circle.NormalizeRect();
        const Region rgn = Region::FromEllipse(circle);
        dc.ExtSelectClipRgn(&rgn, RGN_AND);
        // The first pass has already filled the shape; this one adds only the straight edges.
        // RestoreDC then takes back both the clip region and this brush.
        dc.SelectBrush(Brush::Null());
        dc.Rectangle(l, t, r, b);
        dc.RestoreDC(-1);
        break;
    }
    case SHAPE_ROUNDRECT:
        dc.RoundRect(l, t, r, b, truncInt(radius), truncInt(radius));
        break;
    case SHAPE_BEZIER:
        if (outline && outline->size() >= 4) {
            // PolyBezier needs one start point and three more for each curve, so spare points at
            // the end are left out. With 9 points n is 1 + 2 * 3 = 7; fewer than 4 draw nothing.
            const size_t n = 1 + (outline->size() - 1) / 3 * 3;
            std::vector<IntPoint> pts(n);
            // The points are relative to the label, so its corner is added to each.
            for (size_t i = 0; i < n; ++i)
                pts[i] = {truncInt((*outline)[i].x) + l, truncInt((*outline)[i].y) + t};
            const Brush none = dc.SelectBrush(Brush::Null());
            dc.PolyBezier(pts.data(), int(n));
            dc.SelectBrush(none);
        }
        break;
    default:
        break; // kinds 5 and 6 and unknown kinds draw nothing
    }
    dc.SelectBrush(old);
}

// Sets up the coordinates that DrawPreview expects: the sheet's centre at logical (0, 0), placed
// in the middle of the device frame. When the sheet lies on its side, width and height change
// places, so both calls must get the same upright value.
void FORMDATA::SetPreviewMapping(Dc &dc, const CPointD *offset, bool upright, const IntRect &device) const
{
    const int k = unit == 1 ? 10 : 1;
    const int w = truncInt(width), h = truncInt(height);
    const int cx = upright ? w : h;
    const int cy = upright ? h : w;
    dc.SetMapMode(MM_ISOTROPIC);
    // In MM_ISOTROPIC mode the window extent has to be set before the viewport extent, because the
    // latter is adjusted at once to keep both axes at one scale.
    dc.SetWindowExt(cx * k, cy * k);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportExt(device.right - device.left, device.bottom - device.top);
    dc.SetViewportOrg((device.left + device.right) / 2, (device.top + device.bottom) / 2);
    // Moving the window origin by a negative amount moves the picture by the positive offset.
    if (offset)
        dc.OffsetWindowOrg(-truncInt(offset->x), -truncInt(offset->y));
}

// Moves the origin from the centre of the sheet to its top left corner, so that label positions
// can be used as they are stored.
void FORMDATA::OffsetPreviewOrigin(Dc &dc) const
{
    dc.OffsetWindowOrg(truncInt(width / 2), truncInt(height / 2));
}

void FORMDATA::DrawPreview(Dc &dc, bool drawFront, bool upright, bool anticlockwise, int selected,
                           const std::vector<int> *marks, bool whiteFill, const IntRect *device) const
{
    (void)device;
    if (!upright) {
        // The turn is made on a copy, which is then drawn as upright, so the call goes only one
        // level deeper and this sheet stays unchanged.
        FORMDATA turned(*this);
        turned.Rotate90(anticlockwise);
        turned.DrawPreview(dc, drawFront, true, anticlockwise, selected, marks, whiteFill, device);
        return;
    }
    if (unit == 1) {
        // The mapping counts inches in tenths; the labels are drawn to the
        // same scale as the sheet, not at a tenth of their size.
        FORMDATA tenths(*this);
        tenths.ScaleLengths(10);
        // ScaleLengths leaves the unit alone. It is changed here so that the nested call does not
        // enter this branch again.
        tenths.unit = 2;
        tenths.DrawPreview(dc, drawFront, true, anticlockwise, selected, marks, whiteFill, device);
        return;
    }

    dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    const SheetBox box = sheetBox(*this);
    if (whiteFill)
        dc.FillRect(IntRect{box.left, box.top, box.right, box.bottom}, Brush::Solid(RGB(255, 255, 255)));
    dc.MoveTo(box.left, box.top);
    dc.LineTo(box.right, box.top);
    dc.LineTo(box.right, box.bottom);
    dc.LineTo(box.left, box.bottom);
    dc.LineTo(box.left, box.top);
    // The box was drawn around the origin, but labels count from the sheet's corner. For a 2100 by
    // 2970 sheet the origin moves by (1050, 1485), which puts (0, 0) on the box's top left.
    dc.OffsetWindowOrg(truncInt((box.right - box.left) * 0.5), truncInt((box.bottom - box.top) * 0.5));

    const Pen dotPen = Pen::Create(PS_DOT, 0, RGB(0, 0, 0));
    const Brush hatch = Brush::Hatch(HS_FDIAGONAL, RGB(0, 0, 0));
    IntSize red{3, 3};
    // Three device pixels are converted to logical units, so the red pen looks equally thick at
    // any scale. The mapping must already be set when this runs.
    dc.DPtoLP(red);
    const Pen redPen = Pen::Create(PS_SOLID, std::abs(red.cx), RGB(255, 0, 0));
    // The marks may be absent or shorter than the number of labels; a label without an entry
    // counts as unmarked.
    auto marked = [&](size_t n) { return marks && n < marks->size() && (*marks)[n] != 0; };

    const FormDataSide &side = GetBlockList(drawFront);
    if (layoutKind == 1) {
        // Counts on across blocks, rows outside and columns inside. GetLabelRect numbers labels
        // the same way, so selected and marks fit its indices; the two must change together.
        size_t n = 0;
        for (const auto &b : side.fixed) {
            for (double y : b.rows) {
                for (double x : b.columns) {
                    const CRectD rect(x, y, x + b.labelWidth, y + b.labelHeight);
                    drawLabel(dc, b, rect, selected >= 0 && size_t(selected) == n, marked(n), redPen, dotPen, hatch);
                    ++n;
                }
            }
        }
    } else if (layoutKind == 2) {
        size_t n = 0;
        for (const auto &f : side.free) {
            const CRectD rect(f.x, f.y, f.x + f.labelWidth, f.y + f.labelHeight);
            drawLabel(dc, f, rect, selected >= 0 && size_t(selected) == n, marked(n), redPen, dotPen, hatch);
            ++n;
        }
    } else {
        const Pen old = dc.SelectPen(dotPen);
        // A single sheet counts as one label, so mark 0 hatches every decoration.
        for (const auto &d : side.decos)
            DrawSheetShape(dc, d.kind, marked(0) ? &hatch : nullptr, nullptr, CRectD(d.x1, d.y1, d.x2, d.y2), d.radius);
        dc.SelectPen(old);
    }
    dc.RestoreDC(-1);
}

void FORMDATA::DrawLabelOutline(Dc &dc, int n) const
{
    if (unit == 1) {
        FORMDATA tenths(*this);
        tenths.ScaleLengths(10);
        tenths.unit = 2;
        tenths.DrawLabelOutline(dc, n);
        return;
    }
    CRectD rect;
    int shape = 0;
    // Fails for a number out of range and for single sheets, so nothing is drawn and the device
    // context is not touched.
    if (!GetLabelRect(rect, true, n, &shape))
        return;
    dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    const SheetBox box = sheetBox(*this);
    dc.OffsetWindowOrg(truncInt((box.right - box.left) * 0.5), truncInt((box.bottom - box.top) * 0.5));
    DrawSheetShape(dc, shape, nullptr, nullptr, rect, 0);
    dc.RestoreDC(-1);
}
