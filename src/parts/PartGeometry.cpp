/*
 * Does floating-point rectangle arithmetic for parts, converts coordinates to integers, and tests
 * for a table part in cell editing.
 */
#include "parts/PartGeometry.h"
#include "foundation/ClampedInt.h"

#include "parts/LbParts.h"

#include <algorithm>

int TruncCoord(double v)
{
    return ClampedTrunc(v);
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
    // A gap makes an edge pair cross: spans 0..10 and 20..30 give left 20, right 10. Resetting
    // avoids a negative width that would pass the nonzero test below.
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
    // With half-open edges, x = 10 belongs to 10..20 but not to 0..10, so adjoining rectangles
    // never both claim a point.
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

bool IsTableInCellEdit(CLbParts *part, CLbEventDefine *host)
{
    if (!part)
        return false;
    // Looked up once, on the first call with a non-null part; a null result is kept, so every
    // later call returns false too.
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
