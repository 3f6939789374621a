#pragma once
// What Bezier curves and polylines share: scaling through the bounding box,
// turning and mirroring with their gradient, the outline margin, the
// attribute codes, the dotted exclusive-or feedback and the three drawing
// passes; the dotted feedback serves figures too.

#include "foundation/Geometry.h"
#include "parts/LbEventDefine.h"
#include "parts/LbParts.h"
#include "parts/VectorLook.h"

#include <functional>
#include <vector>

class CLbFDC;
class Dc;

namespace pointshape {

// Scales the box of the points about the centre; every point keeps its
// place in the box (a negative factor moves the box, it does not mirror).
void ScaleThroughBox(CPointD *pts, int n, double sx, double sy, CPointD centre);
// Turns the points about the pivot (the box centre when null) and the
// fill's gradient with them.
void RotateWithGradient(CPointD *pts, int n, double degrees, const CPointD *pivot, FILLPARAM &fill);
// Mirrors the points inside their box, and the gradient with them.
void FlipWithGradient(CPointD *pts, int n, bool horizontal, FILLPARAM &fill);
// The margin around the box: the caller's, the pen (with the heads of an
// open shape), 1.5 times the shadow's displacement, and the rings' share of
// the larger side.
double OutlineMargin(const VectorLook &look, bool open, const CRectD &box, double m0);
// Draws on the host's tracking context in exclusive-or with a dotted white
// line, no heads and no fill.
void TrackDotted(CLbEventDefine *host, const std::function<void(CLbFDC &)> &draw);
// The same on the given context (its raster operation is put back after).
void DrawDotted(Dc *dc, const std::function<void(CLbFDC &)> &draw);
// A fill as the body draws it: the gradient angle against the context and
// the picture size of the screen.
FILLPARAM DrawnFill(const FILLPARAM &fill, Dc *dc);
// The blur softening of a curve or polygon: closed ones as figures with a
// fill, open ones as straight lines.
void BlurErosion(bool closed, int s, int &amount, int &passes);

} // namespace pointshape

// The base of Bezier curves and polylines: their records, the closed and
// library-shape flags, and everything that does not depend on how the
// points make the shape.
class CLbPointShapeParts : public CLbParts, public VectorPart
{
public:
    CLbPointShapeParts();
    CLbPointShapeParts(const CLbPointShapeParts &other);
    ~CLbPointShapeParts() override;

    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    bool IsPointShape() override { return true; }
    bool CanFineSelect() override { return m_bLibraryShape == 0; }
    void Invalidate(CLbEventDefine *host, int erase) override;
    int TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;
    void ResetShapePoints() override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    bool IsBlankStyle() override;
    int SetShadow(int kind, int x, int y, int vignette, int link) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    void DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options) override;
    void GetBlurErosion(int s, int &amount, int &passes) override;

    virtual void DrawOutlineRings(Dc *dc, DRAWOPTIONS *options);
    virtual void DrawShadow(Dc *dc, DRAWOPTIONS *options);

    bool IsClosed() const { return m_bClosed != 0; }
    void SetClosed(bool closed) { m_bClosed = closed; }
    void SetLibraryShape(int flag) { m_bLibraryShape = flag; }
    int GetLibraryShape() const { return m_bLibraryShape; }
    const VectorLook &Look() const override { return m_look; }
    VectorLook &Look() { return m_look; }
    int ClosedFlag() const override { return m_bClosed; }
    CDrawImage &ShadowCache() { return m_shadowCache; }

protected:
    // How a kind differs in its passes.
    struct PassRules {
        VectorLook::ShadowRings shadowPen;
        bool shadowSolidFill;   // a filled shape casts a solid shadow (else in the shadow fill's mode)
        bool bodyRingJoin;      // the body takes the rings' join (with options)
        bool ringsCarryFill;    // rings are filled and carry the heads
    };
    virtual PassRules Rules() const = 0;
    // Whether the points are drawn as a closed shape.
    virtual bool DrawnClosed(uint32_t count) const = 0;
    // Whether the shadow is drawn softened, and with how many blur passes.
    bool SoftShadow() const;
    int ShadowBlurPasses() const;
    // Draws count points of the kind's shape with whatever the context holds.
    virtual void DrawPoints(CLbFDC &fdc, const CPointD *pts, uint32_t count, bool closed) const = 0;
    // Draws a copy of the points on the host's tracking context.
    void TrackCopy(CLbEventDefine *host, const std::vector<CPointD> &pts) const;
    // Reads the records after the kind's own flags: library flag (newer
    // documents) and the shadow and ring block.
    void LoadLibraryAndShadow(Archive &ar);

    VectorLook m_look;
    int m_bClosed = 0;
    int m_bLibraryShape = 0;
    CDrawImage m_shadowCache;
};
