#include "parts/PartGeometry.h"

#include "parts/LbParts.h"

#include <algorithm>

int TruncCoord(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

IntPoint TruncPoint(const CPointD &p)
{
    return {TruncCoord(p.x), TruncCoord(p.y)};
}

bool IntersectRectD(CRectD &out, const CRectD &a, const CRectD &b)
{
    out.top = std::max(a.top, b.top);
    out.bottom = std::min(a.bottom, b.bottom);
    out.left = std::max(a.left, b.left);
    out.right = std::min(a.right, b.right);
    if (out.right < out.left || out.top > out.bottom)
        out = CRectD();
    return out.right - out.left != 0 && out.bottom - out.top != 0;
}

bool IntersectRectDWithRect(const IntRect &rect, CRectD &d)
{
    CRectD r(rect.left, rect.top, rect.right, rect.bottom);
    CRectD in = d;
    return IntersectRectD(d, r, in);
}

bool PtInRectD(const CRectD &rect, double x, double y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

bool IsTableInCellEdit(CLbParts *part, CLbEventDefine *host)
{
    if (!part)
        return false;
    static const RuntimeClass *table = RuntimeClass::find("CLbHyouParts");
    return table && part->IsKindOf(table) && part->IsInInnerEdit(host);
}

void BoxCorners(const CRectD &box, CPointD out[4])
{
    GetRectCorners(box.left, box.top, box.right, box.bottom, out);
}

CRectD BoxOf(int n, const CPointD *pts)
{
    CRectD r;
    GetBoundingRectD(n, pts, r);
    return r;
}

void PolygonRegion::Set(const CPointD corners[4])
{
    for (int i = 0; i < 4; ++i)
        pts[i] = TruncPoint(corners[i]);
    count = 4;
}

bool PolygonRegion::Contains(int x, int y) const
{
    double px = x + 0.5, py = y + 0.5;
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        double x0 = pts[i].x, y0 = pts[i].y;
        double x1 = pts[(i + 1) % count].x, y1 = pts[(i + 1) % count].y;
        double cross = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0);
        if (y0 <= py) {
            if (y1 > py && cross > 0)
                ++winding;
        } else if (y1 <= py && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

IntRect PolygonRegion::Box() const
{
    if (count == 0)
        return {};
    IntRect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, pts[i].x);
        r.top = std::min(r.top, pts[i].y);
        r.right = std::max(r.right, pts[i].x);
        r.bottom = std::max(r.bottom, pts[i].y);
    }
    return r;
}

bool PolygonRegion::TouchesRect(const IntRect &r) const
{
    if (r.left >= r.right || r.top >= r.bottom || count < 3)
        return false;
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const IntPoint &a = pts[i], &b = pts[(i + 1) % count];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    if (area == 0)
        return false;
    // Separating axes: the rectangle of pixel centres against the polygon.
    double cx[4] = {r.left + 0.5, r.right - 0.5, r.right - 0.5, r.left + 0.5};
    double cy[4] = {r.top + 0.5, r.top + 0.5, r.bottom - 0.5, r.bottom - 0.5};
    IntRect box = Box();
    if (box.right <= cx[0] || box.left >= cx[1] || box.bottom <= cy[0] || box.top >= cy[2])
        return false;
    for (int i = 0; i < count; ++i) {
        const IntPoint &a = pts[i], &b = pts[(i + 1) % count];
        double nx = -(double(b.y) - a.y), ny = double(b.x) - a.x;
        if (nx == 0 && ny == 0)
            continue;
        double pmin = 1e300, pmax = -1e300;
        for (int k = 0; k < count; ++k) {
            double v = nx * pts[k].x + ny * pts[k].y;
            pmin = std::min(pmin, v);
            pmax = std::max(pmax, v);
        }
        double rmin = 1e300, rmax = -1e300;
        for (int k = 0; k < 4; ++k) {
            double v = nx * cx[k] + ny * cy[k];
            rmin = std::min(rmin, v);
            rmax = std::max(rmax, v);
        }
        if (rmax < pmin || rmin > pmax)
            return false;
    }
    return true;
}
