#pragma once
// A region in device units: an area made of rectangles, ellipses, rounded
// rectangles, polygons and paths, combined with and/or/xor/diff/copy. It is a
// value (copy it freely). A pixel (x, y) belongs to the region when the
// centre of the pixel, (x + 0.5, y + 0.5), lies inside, so a rectangle region
// (0, 0, 10, 10) holds the pixels 0 to 9 each way, as device rectangles do.

#include "platform/DcTypes.h"

#include <QPainterPath>

class Region
{
public:
    Region() = default; // empty

    static Region FromRect(const IntRect &r);
    static Region FromEllipse(const IntRect &r);
    // Corner ellipses of width w and height h.
    static Region FromRoundRect(const IntRect &r, int w, int h);
    static Region FromPolygon(const IntPoint *pts, int n, int fillMode);
    static Region FromPolyPolygon(const IntPoint *pts, const int *counts, int polys, int fillMode);
    static Region FromPath(const QPainterPath &devicePath);
    // Closed convex figures of straight lines that all turn the same way
    // (rectangles, or rectangles mapped by one transform) as the union of
    // their areas: taken as they are under the winding rule, in time linear
    // in their number, where FromPath works them into one outline first.
    // Such a region cut by a rectangle stays linear too: each figure is cut
    // on its own.
    static Region FromFigures(const QPainterPath &closedFigures);

    // *this becomes a combined with b by mode (RGN_AND, RGN_OR, RGN_XOR,
    // RGN_DIFF, RGN_COPY takes a); answers NULLREGION, SIMPLEREGION,
    // COMPLEXREGION or RGN_ERROR for an unknown mode.
    int Combine(const Region &a, const Region &b, int mode);
    void Offset(int dx, int dy);

    int Kind() const;
    bool IsEmpty() const;
    bool IsRect() const { return m_isRect; }
    // The smallest device rectangle that holds every pixel of the region.
    IntRect Box() const;
    bool Contains(int x, int y) const;
    bool IntersectsRect(const IntRect &r) const;
    const QPainterPath &Path() const { return m_path; }

private:
    // The figures of a region made by FromFigures, each cut to r.
    Region FiguresWithin(const IntRect &r) const;

    QPainterPath m_path;
    bool m_isRect = false;
    bool m_convexFigures = false; // m_path holds only what FromFigures takes
    IntRect m_rect;
};
