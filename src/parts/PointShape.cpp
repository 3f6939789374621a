/*
 * Gives curves and polylines their shared behaviour: free functions transform a bare point array
 * together with the fill's gradient, and the base class applies them to its own points and look.
 * Scale, Rotate and Flip do nothing on a locked part and otherwise end in CommitGeometry, while
 * the tracking methods transform a copy and draw it as feedback. Drawing goes from the shadow
 * through the outline rings to the body, and each pass hands its points to the kind's DrawPoints.
 * The derived kind decides through Rules and DrawnClosed how the passes differ.
 */
#include "parts/PointShape.h"
#include "foundation/Geometry.h"

#include "foundation/LbFDC.h"
#include "parts/PrintGamma.h"
#include "parts/StockParamVectorParts.h"
#include "platform/Archive.h"
#include "parts/PartGeometry.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cmath>

namespace pointshape {
namespace {
using geom::kDegToRad;

// Shapes 1 to 3 hold a centre in ptOffset, as percentages of the box; other shapes turn by their
// angle alone.
bool UsesCentre(int shape)
{
    return shape >= 1 && shape <= 3;
}
} // namespace

void ScaleThroughBox(CPointD *pts, int n, double sx, double sy, CPointD centre)
{
    if (!pts || n <= 0 || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    const CRectD old = BoxOf(n, pts);
    CPointD c[4];
    BoxCorners(old, c);
    for (CPointD &p : c)
        p = {centre.x + sx * (p.x - centre.x), centre.y + sy * (p.y - centre.y)};
    // The box is taken again from the scaled corners because a negative factor swaps its sides.
    // With centre 0 and sx = -1, a box from 10 to 30 becomes -30 to -10, and the point at 10 goes
    // to -30, still on the left edge.
    const CRectD now = BoxOf(4, c);
    for (int i = 0; i < n; ++i)
        pts[i] = {now.left + std::abs(sx) * (pts[i].x - old.left), now.top + std::abs(sy) * (pts[i].y - old.top)};
}

void RotateWithGradient(CPointD *pts, int n, double degrees, const CPointD *pivot, FILLPARAM &fill)
{
    if (!pts || n <= 0 || !std::isfinite(degrees))
        return;
    // Taken before the points move: the gradient's centre is stored as a share of this box and
    // can't be worked out from the turned one.
    const CRectD old = BoxOf(n, pts);
    const CPointD c = pivot ? *pivot : old.CenterPoint();
    // A single point stays where it is, even with a pivot elsewhere, but the gradient below still
    // turns.
    if (n >= 2)
        RotatePoints(NormalizeDegrees(degrees) * kDegToRad, c.x, c.y, n, pts);
    GRADPARAM &g = fill.grad;
    // The gradient's angle counts against the turn: 30 turned by 90 hands 30 - 90 + 360 = 300 to
    // NormalizeDegrees.
    g.dAngle = NormalizeDegrees(g.dAngle - degrees + 360);
    if (!UsesCentre(g.nShape))
        return;
    // The box of the turned points can be smaller than the old box turned, so the centre may fall
    // outside it; hence the clamps to 0 to 100 below.
    const CRectD now = BoxOf(n, pts);
    // From share to point: an offset of 25 in a box from 0 to 200 gives 50. The point is turned
    // and then written back as a share of the new box.
    CPointD centre(old.left + old.Width() * g.ptOffset.x / 100, old.top + old.Height() * g.ptOffset.y / 100);
    const CPointD oc = old.CenterPoint();
    RotatePoint(degrees * kDegToRad, oc.x, oc.y, centre);
    // A box without extent along a side leaves that share as it was.
    if (now.Width() > 0)
        g.ptOffset.x = std::clamp((centre.x - now.left) * 100 / now.Width(), 0.0, 100.0);
    if (now.Height() > 0)
        g.ptOffset.y = std::clamp((centre.y - now.top) * 100 / now.Height(), 0.0, 100.0);
}

void FlipWithGradient(CPointD *pts, int n, bool horizontal, FILLPARAM &fill)
{
    if (!pts || n <= 0)
        return;
    const CRectD box = BoxOf(n, pts);
    // Mirroring about the box's middle leaves the box itself unchanged: between 10 and 30, a point
    // at 12 goes to 10 + 30 - 12 = 28.
    for (int i = 0; i < n; ++i) {
        if (horizontal)
            pts[i].x = box.left + box.right - pts[i].x;
        else
            pts[i].y = box.top + box.bottom - pts[i].y;
    }
    GRADPARAM &g = fill.grad;
    // A gradient at 30 becomes 150 when mirrored left to right and 330 when mirrored top to
    // bottom.
    auto angle = [&] { g.dAngle = NormalizeDegrees(horizontal ? 180 - g.dAngle : 360 - g.dAngle); };
    auto centre = [&] {
        if (horizontal)
            g.ptOffset.x = 100 - g.ptOffset.x;
        else
            g.ptOffset.y = 100 - g.ptOffset.y;
    };
    // Shape 0 has only an angle to mirror, shape 1 only a centre, and shapes 2 and 3 have both.
    // Any other shape keeps its gradient as it is.
    if (g.nShape == 0) {
        angle();
    } else if (g.nShape == 1) {
        centre();
    } else if (g.nShape == 2 || g.nShape == 3) {
        centre();
        angle();
    }
}

double OutlineMargin(const VectorLook &look, bool open, const CRectD &box, double m0)
{
    const double w = box.Width(), h = box.Height();
    // The claims on the margin are not added up: the largest one wins.
    double m = std::max(m0, look.PenMargin(open));
    // Shadow offsets are percentages of the box sides: 10 on a width of 200 displaces by 20 and
    // asks for a margin of 30.
    if (look.shadowKind != 0)
        m = std::max(m, 1.5 * std::max(std::abs(look.shadowX) * w / 100, std::abs(look.shadowY) * h / 100));
    // With a larger side of 200 and ring widths adding up to 4, this asks for 200 * 20 / 100 = 40.
    return std::max(m, std::max(w, h) * (16 + look.RingWidthSum()) / 100);
}

// Exclusive-or undoes itself, so drawing the same points a second time takes the feedback off
// again.
void DrawDotted(Dc *dc, const std::function<void(CLbFDC &)> &draw)
{
    if (!dc)
        return;
    // White exclusive-or turns the pixels over, whatever raster operation
    // the context was given: the host's tracking context has a black pen in
    // not-xor, where white would leave every pixel as it was.
    const int rop = dc->SetROP2(R2_XORPEN);
    CLbFDC fdc(dc);
    PENPARAM pen;
    pen.nLineType = 2;
    pen.crColor = RGB(255, 255, 255);
    SetFdcDrawParams(&pen, nullptr, nullptr, &fdc, nullptr, 0);
    draw(fdc);
    dc->SetROP2(rop);
}

// Without a host or a tracking context nothing is drawn and draw is not called.
void TrackDotted(CLbEventDefine *host, const std::function<void(CLbFDC &)> &draw)
{
    auto dc = host ? host->GetTrackingDC() : nullptr;
    if (dc)
        DrawDotted(dc.get(), draw);
}

FILLPARAM DrawnFill(const FILLPARAM &fill, Dc *dc)
{
    // Works on a copy, so the changes for one context never reach the part's stored fill. The
    // context must not be null.
    FILLPARAM f = fill;
    f.grad.dAngle = -f.grad.dAngle;
    if (!dc->IsPrinting())
        f.grad.nBitmapSize = 512;
    return f;
}

void BlurErosion(bool closed, int s, int &amount, int &passes)
{
    // For s = 10 a closed shape gets amount 10 in 50 passes, an open one 10 >> 2 = 2 in a single
    // pass.
    amount = closed ? s : s >> 2;
    passes = closed ? 50 : 1;
}

} // namespace pointshape

// --- the base of curves and polylines ---

CLbPointShapeParts::CLbPointShapeParts()
{
    m_look.InitDefaults();
}

// The shadow cache is not copied; the new part starts with its own.
CLbPointShapeParts::CLbPointShapeParts(const CLbPointShapeParts &other)
    : CLbParts(other), VectorPart(), m_look(other.m_look), m_bClosed(other.m_bClosed),
      m_bLibraryShape(other.m_bLibraryShape)
{
}

CLbPointShapeParts::~CLbPointShapeParts() = default;

void CLbPointShapeParts::LoadLibraryAndShadow(Archive &ar)
{
    int32_t library = 0;
    // Up to that version the stream holds no flag, and reading one would eat into the shadow
    // block. The flag then stays 0, which leaves CanFineSelect true.
    if (DocumentVersion(ar) > kLastNoLibraryFlagFileVersion)
        ar >> library;
    m_bLibraryShape = library;
    m_look.LoadShadowBlock(ar);
}

void CLbPointShapeParts::Scale(CLbEventDefine *, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    pointshape::ScaleThroughBox(m_pPoints.get(), int(m_nPoints), sx, sy, centre);
    CommitGeometry(1);
}

void CLbPointShapeParts::Rotate(double degrees, const CPointD *pivot)
{
    if (m_bLock)
        return;
    pointshape::RotateWithGradient(m_pPoints.get(), int(m_nPoints), degrees, pivot, m_look.fill);
    CommitGeometry(1);
}

void CLbPointShapeParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    pointshape::FlipWithGradient(m_pPoints.get(), int(m_nPoints), horizontal != 0, m_look.fill);
    CommitGeometry(1);
}

void CLbPointShapeParts::Invalidate(CLbEventDefine *host, int)
{
    InvalidateOutline(host);
    // A soft shadow's blur reaches beyond the outline: all of it is drawn
    // again, or the old shadow's edge stays on the screen.
    if (!host || !host->m_pWindow || m_look.shadowKind != 1 || !m_nPoints || !SoftShadow())
        return;
    CPointD c[4];
    // The same 5.0 that DrawShadow uses for its extent, so the area drawn again is worked out from
    // the same outline as the blurred shadow.
    GetOutlinePolygon(c, 5.0);
    InvalidateLayoutBox(host, SoftShadowExtent(BoxOf(4, c), ShadowBlurPasses()));
}

// A closed shape is soft from a vignette of 1, even though that gives 1 / 2 = 0 passes. An open
// one needs vignette and blur to add up to at least 4.
bool CLbPointShapeParts::SoftShadow() const
{
    return DrawnClosed(m_nPoints) ? m_look.shadowVignette > 0 : ShadowBlurPasses() > 0;
}

int CLbPointShapeParts::ShadowBlurPasses() const
{
    // An open curve or line drawing softens its shadow as a straight line
    // does, from the shadow's blur and the part's own.
    if (!DrawnClosed(m_nPoints))
        return std::max((m_look.shadowVignette + m_blockEffect.nBlur) / 4, 0);
    return std::max(m_look.shadowVignette / 2, 0);
}

int CLbPointShapeParts::GetOutlinePolygon(CPointD out[4], double m0)
{
    // The margin goes by the stored closed flag, not by DrawnClosed. The result, 4, is the number
    // of corners written to out.
    GetBoundPolygon(out, pointshape::OutlineMargin(m_look, !m_bClosed, PointsBox(), m0));
    return 4;
}

void CLbPointShapeParts::ResetShapePoints()
{
    RemoveAllPoints();
}

void CLbPointShapeParts::TrackCopy(CLbEventDefine *host, const std::vector<CPointD> &pts) const
{
    const uint32_t n = uint32_t(pts.size());
    pointshape::TrackDotted(host, [&](CLbFDC &fdc) { DrawPoints(fdc, pts.data(), n, DrawnClosed(n)); });
}

int CLbPointShapeParts::TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    // The same helper as in Scale, so the feedback lands where the real scaling will put the
    // points.
    pointshape::ScaleThroughBox(pts.data(), int(pts.size()), sx, sy, centre);
    TrackCopy(host, pts);
    return 1;
}

int CLbPointShapeParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    // Without points there is no box whose centre the copy could turn about.
    if (!m_nPoints)
        return 1;
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    const CPointD c = BoxOf(int(pts.size()), pts.data()).CenterPoint();
    RotatePoints(degrees * 3.14159265358979323846 / 180.0, c.x, c.y, int(pts.size()), pts.data());
    TrackCopy(host, pts);
    return 1;
}

bool CLbPointShapeParts::GetProperty(unsigned id, void *out, int *extra)
{
    return m_look.GetProperty(id, out, extra);
}

bool CLbPointShapeParts::SetProperty(unsigned id, const void *in, int *)
{
    return m_look.SetProperty(id, in);
}

bool CLbPointShapeParts::IsBlankStyle()
{
    return m_look.pen.IsCutOrFold();
}

int CLbPointShapeParts::SetShadow(int kind, int x, int y, int vignette, int link)
{
    return m_look.SetShadow(kind, x, y, vignette, link);
}

CStockParamParts *CLbPointShapeParts::CreateStockParam()
{
    return new CStockParamPolyParts;
}

void CLbPointShapeParts::GetBlurErosion(int s, int &amount, int &passes)
{
    pointshape::BlurErosion(m_bClosed != 0, s, amount, passes);
}

// The other half of the test in DrawDirect: a part going through the render cache gets its shadow
// here and not there, so it is not drawn twice.
void CLbPointShapeParts::DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options)
{
    DrawShadow(dc, options);
}

void CLbPointShapeParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!m_nPoints)
        return;
    // Through the render cache the shadow is drawn on the device first.
    if (!UseRenderCache(dc, options))
        DrawShadow(dc, options);
    // Lives until the method ends, so it spans both the rings and the body.
    MiterScope miter(dc, m_look.RingsOn() && m_look.MitredRings());
    DrawOutlineRings(dc, options);
    PENPARAM pen = m_look.BodyPen();
    // A hidden part is left off the screen but still prints. The shadow and ring passes make the
    // same test themselves, so they can run before it.
    if (!IsVisible() && !dc->IsPrinting())
        return;
    DrawGhostOutline(dc, options);
    // A local copy, as is the pen: the printer and option adjustments that follow don't alter the
    // stored look.
    FILLPARAM fill = pointshape::DrawnFill(m_look.fill, dc);
    m_look.CorrectForPrinter(dc, pen, &fill);
    AdjustPenForOptions(pen, &fill, dc, options);
    CLbFDC fdc(dc);
    fdc.m_bPrinting = dc->IsPrinting();
    SetFdcDrawParams(&pen, &fill, &m_look.arrow, &fdc, nullptr,
                     Rules().bodyRingJoin && options ? m_look.rings.wJoin : 0);
    const bool closed = DrawnClosed(m_nPoints);
    if (closed && options)
        fdc.m_bXorClip = options->m_bPrintInvert;
    DrawPoints(fdc, m_pPoints.get(), m_nPoints, closed);
}

void CLbPointShapeParts::DrawOutlineRings(Dc *dc, DRAWOPTIONS *options)
{
    if ((!IsVisible() && !dc->IsPrinting()) || !m_nPoints || !m_look.RingsOn())
        return;
    DrawGhostOutline(dc, options);
    VectorPassStyle style;
    style.ringsFilled = style.ringsArrows = Rules().ringsCarryFill;
    style.closed = DrawnClosed(m_nPoints);
    DrawVectorRings(dc, options, m_look, style,
                    [&](CLbFDC &fdc, CPointD) { DrawPoints(fdc, m_pPoints.get(), m_nPoints, style.closed); });
}

void CLbPointShapeParts::DrawShadow(Dc *dc, DRAWOPTIONS *options)
{
    if ((!IsVisible() && !dc->IsPrinting()) || m_look.shadowKind != 1 || !m_nPoints)
        return;
    DrawGhostOutline(dc, options);
    const PassRules rules = Rules();
    FILLPARAM fill = pointshape::DrawnFill(m_look.shadowFill, dc);
    // A body with fill mode 0 casts a shadow with mode 0 too, whatever the shadow fill says. Only
    // otherwise does the kind's rule choose between mode 1 and the shadow fill's own mode.
    if (m_look.fill.nFillMode == 0)
        fill.nFillMode = 0;
    else if (rules.shadowSolidFill)
        fill.nFillMode = 1;
    // Must come before the pen takes crFace below, so that the shadow's outline prints in the same
    // corrected colour as its face.
    if (dc->IsPrinting())
        ApplyPrintGamma(fill);
    PENPARAM pen = m_look.ShadowPen(rules.shadowPen);
    pen.crColor = fill.crFace;
    const CRectD box = PointsBox();
    // The displacement is cut to whole units towards zero: 5 percent of 150 is 7.5 and moves the
    // shadow by 7, and -5 percent by -7.
    const double dx = std::trunc(m_look.shadowX * box.Width() / 100);
    const double dy = std::trunc(m_look.shadowY * box.Height() / 100);
    std::vector<CPointD> pts(m_pPoints.get(), m_pPoints.get() + m_nPoints);
    for (CPointD &p : pts)
        p = {p.x + dx, p.y + dy};
    const bool closed = DrawnClosed(m_nPoints);
    const int join = m_look.rings.wJoin;
    // Closed shapes cast their shadow without heads.
    auto draw = [&](Dc *target) {
        // Printing state is read from the context passed in, not from dc, because RenderShadow
        // receives this function as a callback and supplies the target itself.
        CLbFDC fdc(target);
        fdc.m_bPrinting = target->IsPrinting();
        SetFdcDrawParams(&pen, &fill, closed ? nullptr : &m_look.arrow, &fdc, nullptr, join);
        if (closed && options)
            fdc.m_bXorClip = options->m_bPrintInvert;
        DrawPoints(fdc, pts.data(), m_nPoints, closed);
    };
    if (SoftShadow()) {
        ShadowRender render;
        CPointD c[4];
        GetOutlinePolygon(c, 5.0);
        render.extent = BoxOf(4, c);
        // Held to 0 to 99, so a stored 120 is handed on as 99.
        render.transparency = std::clamp(int(m_blockEffect.nTransparency), 0, 99);
        render.blurPasses = ShadowBlurPasses();
        render.cache = &m_shadowCache;
        render.look = &m_look;
        RenderShadow(dc, this, render, draw);
        return;
    }
    draw(dc);
}
