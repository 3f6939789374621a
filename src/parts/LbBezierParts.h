#pragma once
// A smooth curve of cubic Bezier segments through anchors placed one by one,
// open or closed. The part places the control points between the anchors
// itself so that the curve passes smoothly through every anchor; curves from
// the figure-shape library or the outline trace bring their own.
//
// With s segments the points are, in order: anchor i at 3i (i = 0..s), the
// two control points of segment i at 3i + 1 and 3i + 2, the two control
// points of the closing segment at 3s + 1 and 3s + 2, and a copy of anchor 0
// at 3s + 3. A curve with only its first point has one point and s = 0.

#include "parts/PointShape.h"

class CLbBezierParts : public CLbPointShapeParts
{
    VESK_DECLARE_SERIAL(CLbBezierParts)
public:
    CLbBezierParts();
    CLbBezierParts(const CLbBezierParts &other);
    ~CLbBezierParts() override;

    void Serialize(Archive &ar) override;
    void RemoveAllPoints() override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void AddPoint(CPointD point) override;
    void RemoveLastPoint(int all) override;
    void ToggleClosed() override;
    int GetHandleCount(CLbEventDefine *host) override;
    CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index) override;
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void DrawTrackPolyline(Dc *dc, const CPointD *extra) override;
    CLbParts *Clone(int extra = 0) override;

    // Brings the control points up to date after anchor k of a curve of s
    // segments changed.
    static void UpdateAutoControls(CPointD *points, bool closed, int s, int k);
    // The two control points beside anchor k (k < 0: the last anchor; k = 0
    // or k > s: anchor 0): a tangent parallel to the chord between the
    // neighbours, each handle half as long as the chord on its side.
    static void SmoothAnchorControls(int s, int k, CPointD *points, bool closed);
    // The end controls of an open curve (k = 0: the start, k = s: the end).
    static void SetEndControl(int s, int k, CPointD *points);

    // Points and segments as a library shape or an import give them; false
    // (and nothing changed) when the count is not 3s + 4, or 1 with s = 0.
    bool SetCurvePoints(const CPointD *points, uint32_t count, int segments);
    int GetSegmentCount() const { return m_nSegments; }

protected:
    PassRules Rules() const override;
    // Closed curves of two segments or more are drawn closed; every other
    // curve open.
    bool DrawnClosed(uint32_t count) const override;
    void DrawPoints(CLbFDC &fdc, const CPointD *pts, uint32_t count, bool closed) const override;

private:
    int m_nSegments = 0;
};
