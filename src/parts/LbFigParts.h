#pragma once
// Figures: rectangle, rounded rectangle, regular polygon or star, ellipse,
// pie, chord and arc, drawn inside a rectangle part (turned and mirrored)
// with line, arrow heads, fill, drop shadow and outline rings.

#include "parts/LbRectParts.h"
#include "parts/VectorLook.h"

class CFDC;

class CLbFigParts : public CLbRectParts, public VectorPart
{
    VESK_DECLARE_SERIAL(CLbFigParts)
public:
    enum Kind { RECTANGLE, ROUND_RECT, POLYGON, ELLIPSE, PIE, CHORD, ARC };
    // What the archive form accepts of the shape record: corners of a
    // polygon, and the star ratio and roundness in percent.
    static constexpr int kMinVertices = 3, kMaxVertices = 60;
    static constexpr double kMaxShapePercent = 100.0;
    // The shape record checked as a loaded one is; ArchiveException when out
    // of range.
    static void CheckShape(const SHAPEPARAM &shape);

    CLbFigParts();
    CLbFigParts(const CLbFigParts &other);
    ~CLbFigParts() override;
    // Every field of another figure; the cache is not copied.
    void CopyFrom(const CLbFigParts &other);

    void Serialize(Archive &ar) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void AddPoint(CPointD point) override;
    void ToggleClosed() override;
    int GetHandleCount(CLbEventDefine *host) override;
    CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index) override;
    bool HitTestHandle(double x, double y, int &index, CLbEventDefine *host, int extra = 0) override;
    CPointD &GetOppositeHandle(CPointD &out, CLbEventDefine *host, int index) override;
    bool IsPlacingArc(CLbEventDefine *host) override;
    bool IsRoundRect() override { return m_nKind == ROUND_RECT; }
    int TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    void DrawTrackPolyline(Dc *dc, const CPointD *extra) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;
    void Invalidate(CLbEventDefine *host, int erase) override;
    CLbParts *Clone(int extra = 0) override;
    void ResetShapePoints() override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    bool IsBlankStyle() override;
    int SetShadow(int kind, int x, int y, int vignette, int link) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    void DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options) override;
    CRectD GetCacheExtent() override;
    void GetBlurErosion(int s, int &amount, int &passes) override;

    virtual void DrawShadow(Dc *dc, DRAWOPTIONS *options);
    virtual void DrawOutlineRings(Dc *dc, DRAWOPTIONS *options);

    // The shape of the kind in the unturned rectangle, turned by the angle
    // about the centre (the rectangle's when null), with whatever line,
    // arrows and fill the context holds.
    void DrawShape(CFDC &fdc, double l, double t, double r, double b, double angle, const CPointD *centre = nullptr);
    // The corners of the regular polygon or star; answers how many.
    int BuildPolygonVertices(CPointD *out, const CRectD &rect, double angle, const CPointD &centre);
    CPointD GetRoundnessHandlePoint();
    // The arc direction (length 1000) from the centre toward a point.
    CPointD ArcPointFromPoint(const CPointD &point);
    // The turned box of the unturned bounds grown by the pen and ring
    // margins (no shadow): what chords and arcs render through.
    void GetEffectBounds(CPointD out[4], double m0);
    // What a softened shadow renders through: the figure's own bounds and
    // those bounds moved to where the shadow falls (dx, dy layout units).
    CRectD ShadowRenderExtent(double dx, double dy);
    // The softening of the shadow: its softness and the part's blur, a
    // quarter of it for an unfilled figure.
    int ShadowBlurPasses() const;

    const VectorLook &Look() const override { return m_look; }
    VectorLook &Look() { return m_look; }
    const SHAPEPARAM &GetShape() const { return m_shape; }
    void SetShape(const SHAPEPARAM &shape) { m_shape = shape; }
    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }
    int GetArcState() const { return m_nArcState; }
    CDrawImage &ShadowCache() { return m_shadowCache; }

private:
    CRectD UnturnedRect() const;
    int RoundnessHandleIndex(CLbEventDefine *host);
    void DragRoundness(double dx, double dy, SHAPEPARAM &shape);
    // The fill as the body draws it: gradient angle against the context,
    // picture size, the flips in the gradient's flags.
    FILLPARAM DrawnFill(const FILLPARAM &fill, Dc *dc) const;
    double RingMargin() const;
    double PenMarginOfKind() const;
    void TrackShape(CLbEventDefine *host, const CRectD &rect, double angle);

    VectorLook m_look;
    SHAPEPARAM m_shape;
    int m_nKind = ROUND_RECT;
    int m_nArcState = 0;
    CDrawImage m_shadowCache;
};
