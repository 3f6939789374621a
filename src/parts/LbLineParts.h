#pragma once
// A straight line between two end points, with arrow heads, a drop shadow
// and outline rings. It keeps the data of a rectangle part but behaves as a
// two-point part: its points are the end points, its stored angle stays 0
// and its direction comes from the points.

#include "parts/LbRectParts.h"
#include "parts/VectorLook.h"

class CLbLineParts : public CLbRectParts, public VectorPart
{
    VESK_DECLARE_SERIAL(CLbLineParts)
public:
    CLbLineParts();
    CLbLineParts(const CLbLineParts &other);
    ~CLbLineParts() override;

    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    void SetAngle(double degrees) override;
    void MakeSquare() override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void AddPoint(CPointD point) override;
    int GetHandleCount(CLbEventDefine *host) override;
    CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index) override;
    bool IsLine() override { return true; }
    bool IsFineSelect(CLbEventDefine *host) override;
    double GetAngle() override;
    CPointD *GetPoints() override;
    void RecalcGeometry() override;
    void CommitGeometry(int rebuild) override;
    CPointD *GetBoundPolygon(CPointD out[4], double margin) override;
    bool CreateRegion(Region &region, CLbEventDefine *host, int toDevice) override;
    void Invalidate(CLbEventDefine *host, int erase) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;
    std::unique_ptr<CPointD[]> GetSelectionPolygon(CLbEventDefine *host, int &count, int follow) override;
    int TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    void DrawTrackPolyline(Dc *dc, const CPointD *extra) override;
    CLbParts *Clone(int extra = 0) override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    bool IsBlankStyle() override;
    int SetShadow(int kind, int x, int y, int vignette, int link) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    void DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options) override;
    void GetBlurErosion(int s, int &amount, int &passes) override;

    virtual void DrawShadow(Dc *dc, DRAWOPTIONS *options);
    virtual void DrawOutlineRings(Dc *dc, DRAWOPTIONS *options);

    // The four corners (top-left, top-right, bottom-right, bottom-left) of
    // the box of the segment from a to b grown by the largest of m0, the pen
    // margin and, with the rings on, 16 plus the ring widths.
    void GetEffectBounds(const CPointD &a, const CPointD &b, CPointD out[4], double m0);

    const VectorLook &Look() const override { return m_look; }
    VectorLook &Look() { return m_look; }
    CDrawImage &ShadowCache() { return m_shadowCache; }

private:
    // The shadow's segment: the line moved by its shadow offsets.
    void ShadowSegment(CPointD &a, CPointD &b);
    // The area the shadow's off-screen rendering covers.
    CRectD ShadowRenderExtent(const CPointD &a, const CPointD &b);
    void DrawSegment(Dc *dc, const PENPARAM &pen, const CPointD &a, const CPointD &b, int join);

    VectorLook m_look;
    CDrawImage m_shadowCache;
};
