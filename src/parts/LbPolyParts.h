#pragma once
// A chain of straight segments through its points: an open polyline, a
// free-hand line, or, when closed, a polygon. It carries the same line,
// arrow, fill, shadow and ring records as the Bezier curve.

#include "parts/PointShape.h"

#include <memory>

class CLbPolyParts : public CLbPointShapeParts
{
    VESK_DECLARE_SERIAL(CLbPolyParts)
public:
    CLbPolyParts();
    CLbPolyParts(const CLbPolyParts &other);
    ~CLbPolyParts() override;

    void Serialize(Archive &ar) override;
    void RemoveAllPoints() override;
    void ToggleClosed() override;
    bool IsFreehand() override { return m_bFreehand != 0; }
    bool IsOpenPolyline() override { return !m_bClosed && !m_bFreehand; }
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void DrawTrackPolyline(Dc *dc, const CPointD *extra) override;
    bool TracksInPieces() override { return true; }
    void DrawTrackSegments(Dc *dc, uint32_t first, uint32_t last) override;
    void DrawTrackTail(Dc *dc, const CPointD &to) override;
    CLbParts *Clone(int extra = 0) override;

    // The points of n polygons (counts given) or n points (counts null).
    virtual void SetPoints(const IntPoint *points, unsigned n, const int *counts);

    void SetFreehand(bool freehand) { m_bFreehand = freehand; }
    unsigned GetPolygonCount() const { return m_nPolygons; }

protected:
    PassRules Rules() const override;
    // Closed polygons of three points or more are drawn closed.
    bool DrawnClosed(uint32_t count) const override { return m_bClosed && count > 2; }
    void DrawPoints(CLbFDC &fdc, const CPointD *pts, uint32_t count, bool closed) const override;

private:
    int m_bFreehand = 0;
    int m_nDrawKind = 0;
    unsigned m_nPolygons = 0;
    std::unique_ptr<int[]> m_pCounts;
};
