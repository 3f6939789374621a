/*
 * Turns symbol shapes into one solid region fill on the device. SymbolPlacement builds a transform
 * that either fill function can take, and both append the context's logical-to-device mapping to
 * it. Its exact quarter turns matter to FillSymbolRects, which rounds edge by edge only when the
 * combined matrix has exact zeros.
 */
#include "platform/barcode/SymbolFill.h"

#include "platform/Dc.h"
#include "platform/DcRegion.h"

#include <cmath>

void FillSymbolRects(Dc &dc, const QTransform &symbolToLogical, const std::vector<QRectF> &rects, COLORREF color)
{
    if (rects.empty())
        return;
    const QTransform t = symbolToLogical * dc.LogicalToDevice();
    const bool upright = (t.m12() == 0 && t.m21() == 0) || (t.m11() == 0 && t.m22() == 0);
    std::vector<IntPoint> pts;
    std::vector<int> counts;
    pts.reserve(rects.size() * 4);
    counts.reserve(rects.size());
    for (const QRectF &r : rects) {
        if (upright) {
            const QPointF a = t.map(r.topLeft()), b = t.map(r.bottomRight());
            IntRect d{DcRound(a.x()), DcRound(a.y()), DcRound(b.x()), DcRound(b.y())};
            // A mirror or turn can swap the mapped corners, so they are put in order before the
            // empty test.
            d.NormalizeRect();
            if (d.IsRectEmpty())
                continue; // narrower than a pixel after rounding: nothing to fill
            pts.insert(pts.end(), {{d.left, d.top}, {d.right, d.top}, {d.right, d.bottom}, {d.left, d.bottom}});
        } else {
            for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
                const QPointF p = t.map(c);
                pts.push_back({DcRound(p.x()), DcRound(p.y())});
            }
        }
        counts.push_back(4);
    }
    if (counts.empty())
        return;
    // All outlines run the same way round, so under WINDING overlapping rectangles stay filled
    // instead of cancelling out.
    dc.FillRgn(Region::FromPolyPolygon(pts.data(), counts.data(), int(counts.size()), WINDING), Brush::Solid(color));
}

void FillSymbolPath(Dc &dc, const QTransform &symbolToLogical, const QPainterPath &path, COLORREF color)
{
    if (path.isEmpty())
        return;
    QPainterPath device = (symbolToLogical * dc.LogicalToDevice()).map(path);
    device.setFillRule(Qt::WindingFill);
    dc.FillRgn(Region::FromPath(device), Brush::Solid(color));
}

QTransform SymbolPlacement(double x, double y, double w, double h, bool flipH, bool flipV, double degrees)
{
    const double rad = degrees * M_PI / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    // Exact quarter turns, so that upright symbols stay on the pixel grid.
    for (double q : {0.0, 90.0, 180.0, 270.0, 360.0, -90.0, -180.0, -270.0, -360.0})
        if (degrees == q) {
            // The cosine of 90 degrees comes out near 6e-17, not 0, which would fail the exact
            // test for upright.
            c = std::round(c);
            s = std::round(s);
        }
    QTransform t;
    // With the centre at the origin, mirror and turn leave it in place; at 90 degrees (1, 0) then
    // maps to (0, -1), which is up.
    t.translate(-w / 2, -h / 2);
    t *= QTransform::fromScale(flipH ? -1 : 1, flipV ? -1 : 1);
    // Counter-clockwise on the screen with y pointing down.
    t *= QTransform(c, -s, s, c, 0, 0);
    t *= QTransform::fromTranslate(x + w / 2, y + h / 2);
    return t;
}
