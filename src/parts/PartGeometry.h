#pragma once
// Small geometric helpers shared by the parts, the page and the host.

#include "foundation/Geometry.h"
#include "platform/Types.h"

class CLbParts;
class CLbEventDefine;

// Truncation toward zero onto the integer grid of a device context; NaN gives
// 0 and values outside the int range are clamped.
int TruncCoord(double v);
IntPoint TruncPoint(const CPointD &p);

// out = a ∩ b; the zero rectangle when they do not overlap. False when the
// result has zero width or height (rectangles that only touch give false,
// with the touching edge kept in out).
bool IntersectRectD(CRectD &out, const CRectD &a, const CRectD &b);
// Replaces d by its intersection with the integer rectangle.
bool IntersectRectDWithRect(const IntRect &rect, CRectD &d);
// Half open: left <= x < right and top <= y < bottom.
bool PtInRectD(const CRectD &rect, double x, double y);
// A table part that is editing one of its cells.
bool IsTableInCellEdit(CLbParts *part, CLbEventDefine *host);

// Box of four corners, as (min x, min y), (max x, min y), (max x, max y),
// (min x, max y).
void BoxCorners(const CRectD &box, CPointD out[4]);
CRectD BoxOf(int n, const CPointD *pts);
