/*
 * Stores, shapes and draws a straight line held as two free end points, with arrows, outline rings
 * and a shadow. It derives from the rectangle part, but many geometry methods go past that class
 * to CLbParts, because the direction lies in the points and not in m_dAngle. After a change to the
 * points CommitGeometry sets that angle to 0 and copies them to m_pTurned. Drawing goes from the
 * shadow through the rings to the line itself, and the bounds methods must leave room for all
 * three.
 */
#include "parts/LbLineParts.h"
#include "parts/HostWindow.h"
#include "foundation/Geometry.h"

#include "foundation/LbFDC.h"
#include "parts/PartGeometry.h"
#include "parts/PrintGamma.h"
#include "parts/StockParamVectorParts.h"
#include "platform/Dc.h"
#include "platform/DcRegion.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_SERIAL(CLbLineParts, CLbRectParts, CLbParts::kSchema)

namespace {
using geom::kDegToRad;
} // namespace

CLbLineParts::CLbLineParts()
{
    m_look.InitDefaults();
}

CLbLineParts::CLbLineParts(const CLbLineParts &other) : CLbRectParts(other), m_look(other.m_look)
{
    // Brings the copy's m_pTurned into line with its points.
    CommitGeometry(1);
}

CLbLineParts::~CLbLineParts() = default;

void CLbLineParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        m_look.StoreHead(ar, false);
        m_look.StoreShadowBlock(ar);
        return;
    }
    // Head and shadow block must be read in the order they were stored.
    m_look.LoadHead(ar, false);
    m_look.LoadShadowBlock(ar);
    // The direction of a line is in its points; a stored angle means nothing.
    m_dAngle = 0;
    m_wFlip = 0;
    CommitGeometry(1);
}

// --- geometry: two free end points ---

CPointD *CLbLineParts::GetPoints()
{
    // This is the array itself, not a copy: after a write through it, m_pTurned is out of date
    // until CommitGeometry runs.
    return m_pPoints.get();
}

void CLbLineParts::RecalcGeometry()
{
    EnsureTurned();
    // With no turn to apply, the turned points are simply the points.
    if (m_nPoints)
        std::copy(m_pPoints.get(), m_pPoints.get() + m_nPoints, m_pTurned.get());
}

void CLbLineParts::CommitGeometry(int)
{
    m_dAngle = 0;
    RecalcGeometry();
}

void CLbLineParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    // Names CLbParts to pass over the rectangle's version; the handle, rotation, flip and tracking
    // methods below do the same.
    CLbParts::Scale(host, sx, sy, centre);
}

void CLbLineParts::MoveHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    CLbParts::MoveHandle(host, index, dx, dy);
}

void CLbLineParts::Rotate(double degrees, const CPointD *pivot)
{
    CLbParts::Rotate(degrees, pivot);
}

void CLbLineParts::Flip(CLbEventDefine *host, int horizontal)
{
    CLbParts::Flip(host, horizontal);
}

void CLbLineParts::MakeSquare()
{
    CLbParts::MakeSquare();
}

double CLbLineParts::GetAngle()
{
    if (m_nPoints < 2)
        return 0;
    return GetDirectionAngle(m_pPoints[0].x, m_pPoints[0].y, m_pPoints[1].x, m_pPoints[1].y) / kDegToRad;
}

void CLbLineParts::SetAngle(double degrees)
{
    if (m_bLock || m_nPoints < 2 || !std::isfinite(degrees))
        return;
    CPointD c = PointsBox().CenterPoint();
    // Turns the line back to 0 and then to the new angle: from 30 to 45 degrees it goes by -30,
    // then by 45. Both turns use the centre taken beforehand, so the middle stays put and the
    // length is kept.
    RotatePoints(-GetAngle() * kDegToRad, c.x, c.y, 2, m_pPoints.get());
    RotatePoints(degrees * kDegToRad, c.x, c.y, 2, m_pPoints.get());
    CommitGeometry(1);
}

void CLbLineParts::AddPoint(CPointD point)
{
    // Both ends start at the same place; the line has no length until one of them is moved.
    CPointD pts[2] = {point, point};
    ResizePoints(2, pts);
    CommitGeometry(1);
}

int CLbLineParts::GetHandleCount(CLbEventDefine *)
{
    return 2;
}

CPointD &CLbLineParts::GetHandlePoint(CPointD &out, CLbEventDefine *, int index)
{
    // Index 1 is the second end and any other index the first; with fewer than two points the
    // result is a default point.
    out = m_nPoints >= 2 ? m_pPoints[index == 1 ? 1 : 0] : CPointD();
    return out;
}

bool CLbLineParts::IsFineSelect(CLbEventDefine *)
{
    return true;
}

CPointD *CLbLineParts::GetBoundPolygon(CPointD out[4], double margin)
{
    return CLbParts::GetBoundPolygon(out, margin);
}

int CLbLineParts::GetOutlinePolygon(CPointD out[4], double m0)
{
    const CRectD box = PointsBox();
    const double extent = std::max(box.Width(), box.Height());
    const double pen = m_look.PenMargin(true);
    // The pen reaches beyond the points whether or not there is a shadow:
    // leaving it out clips thick short lines in their off-screen rendering.
    double x = std::max(m0, pen);
    if (m_look.shadowKind != 0) {
        double o = std::max(std::abs(m_look.shadowX), std::abs(m_look.shadowY));
        // The shadow offset is a percentage of the longer side: with a pen margin of 3, an extent
        // of 200 and an offset of 10 this gives 3 + 20 = 23.
        if (o != 0)
            x = std::max(x, pen + extent * o / 100);
    }
    // This share applies with or without rings: an extent of 200 and ring widths of 4 in total
    // give 200 * 20 / 100 = 40. The largest of all the margins wins.
    const double r = extent * (16 + m_look.RingWidthSum()) / 100;
    CLbParts::GetBoundPolygon(out, std::max(x, r));
    return 4;
}

// Takes the ends as arguments so that it serves the displaced shadow as well as the line. The ring
// allowance here is a plain length, not a share of the extent as in GetOutlinePolygon.
void CLbLineParts::GetEffectBounds(const CPointD &a, const CPointD &b, CPointD out[4], double m0)
{
    double m = std::max(m0, m_look.PenMargin(true));
    if (m_look.RingsOn())
        m = std::max(m, 16 + m_look.RingWidthSum());
    const CPointD seg[2] = {a, b};
    CRectD box = BoxOf(2, seg);
    InflateRectD(box, m, m);
    BoxCorners(box, out);
}

bool CLbLineParts::CreateRegion(Region &region, CLbEventDefine *host, int toDevice)
{
    if (!host || m_nPoints < 2)
        return CLbParts::CreateRegion(region, host, toDevice);
    CSizeD h;
    host->GetHandleHalfSize(h, this);
    const double turn = GetAngle() * kDegToRad;
    CPointD ends[2] = {m_pPoints[0], m_pPoints[1]};
    const CPointD c = BoxOf(2, ends).CenterPoint();
    // The line is laid flat about its centre, boxed with a margin of 1.5 handle half-sizes, and
    // the box is turned back. With half-sizes of 4, a level line from (0, 0) to (100, 0) gets the
    // box (-6, -6) to (106, 6), so even a thin line can be hit.
    RotatePoints(-turn, c.x, c.y, 2, ends);
    CPointD corners[4];
    BoxCorners(CRectD(ends[0].x - 1.5 * h.cx, ends[0].y - 1.5 * h.cy, ends[1].x + 1.5 * h.cx, ends[1].y + 1.5 * h.cy),
               corners);
    RotatePoints(turn, c.x, c.y, 4, corners);
    IntPoint pts[4];
    for (int i = 0; i < 4; ++i) {
        // Conversion to device units comes after the turn and before the cut to whole numbers, so
        // no precision is lost on the way.
        if (toDevice)
            host->LPtoDPPoint(corners[i]);
        pts[i] = TruncPoint(corners[i]);
    }
    region = Region::FromPolygon(pts, 4, WINDING);
    return true;
}

std::unique_ptr<CPointD[]> CLbLineParts::GetSelectionPolygon(CLbEventDefine *, int &count, int)
{
    // The count is 2 even when the line has fewer points; the missing ones stay default points.
    auto pts = std::make_unique<CPointD[]>(2);
    for (uint32_t i = 0; i < 2 && i < m_nPoints; ++i)
        pts[i] = m_pPoints[i];
    count = 2;
    return pts;
}

int CLbLineParts::TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    return CLbParts::TrackScale(host, sx, sy, centre);
}

void CLbLineParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    CLbParts::TrackHandle(host, index, dx, dy);
}

int CLbLineParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    return CLbParts::TrackRotate(host, degrees);
}

void CLbLineParts::DrawTrackPolyline(Dc *dc, const CPointD *)
{
    CLbParts::DrawTrackPolyline(dc, nullptr);
}

CLbParts *CLbLineParts::Clone(int)
{
    // A line has no pictures to share, so the share argument is ignored and the result is a full
    // copy.
    return new CLbLineParts(*this);
}

// --- attributes ---

bool CLbLineParts::GetProperty(unsigned id, void *out, int *extra)
{
    // For id 30 out must point to an ARROWPARAM. Of the other ids only 20 is passed on to the
    // look.
    if (id == 30) {
        *static_cast<ARROWPARAM *>(out) = m_look.arrow;
        return true;
    }
    return id == 20 && m_look.GetProperty(id, out, extra);
}

bool CLbLineParts::SetProperty(unsigned id, const void *in, int *)
{
    // Here in is a colour map, not a value: the pen's present colour is replaced by what the map
    // makes of it.
    if (id == 13) {
        m_look.pen.crColor = static_cast<const ColorMap *>(in)->Map(m_look.pen.crColor);
        return true;
    }
    // Ids 1 and 10 are refused here, before the look sees them.
    return id != 1 && id != 10 && m_look.SetProperty(id, in);
}

bool CLbLineParts::IsBlankStyle()
{
    return m_look.pen.IsCutOrFold();
}

int CLbLineParts::SetShadow(int kind, int x, int y, int vignette, int link)
{
    return m_look.SetShadow(kind, x, y, vignette, link);
}

CStockParamParts *CLbLineParts::CreateStockParam()
{
    return new CStockParamLineParts;
}

// --- drawing ---

void CLbLineParts::DrawSegment(Dc *dc, const PENPARAM &pen, const CPointD &a, const CPointD &b, int join)
{
    CLbFDC fdc(dc);
    fdc.m_bPrinting = dc->IsPrinting();
    SetFdcDrawParams(&pen, nullptr, &m_look.arrow, &fdc, nullptr, join);
    fdc.DrawLine(a.x, a.y, b.x, b.y);
}

void CLbLineParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    DrawGhostOutline(dc, options);
    // With the render cache in use, DrawCachedPrePass draws the shadow; drawing it here as well
    // would put it down twice.
    if (!UseRenderCache(dc, options))
        DrawShadow(dc, options);
    // Works on a copy, so the changes for rings, printing and options never reach the stored look.
    PENPARAM pen = m_look.pen;
    if (m_look.RingsOn()) {
        DrawOutlineRings(dc, options);
        // The innermost ring is the visible line.
        pen.nLineType = 0;
    }
    // A hidden line is still printed.
    if ((!IsVisible() && !dc->IsPrinting()) || m_nPoints < 2)
        return;
    if (dc->IsPrinting())
        pen.crColor = ApplyPrintGamma(pen.crColor);
    AdjustPenForOptions(pen, nullptr, dc, options);
    DrawSegment(dc, pen, m_pPoints[0], m_pPoints[1], m_look.rings.wJoin);
}

void CLbLineParts::DrawOutlineRings(Dc *dc, DRAWOPTIONS *options)
{
    if ((!IsVisible() && !dc->IsPrinting()) || m_nPoints < 2 || !m_look.RingsOn())
        return;
    DrawGhostOutline(dc, options);
    VectorPassStyle style;
    style.ringsArrows = true;
    const CPointD a = m_pPoints[0], b = m_pPoints[1];
    DrawVectorRings(dc, options, m_look, style,
                    [&](CLbFDC &fdc, CPointD) { fdc.DrawLine(a.x, a.y, b.x, b.y); });
}

void CLbLineParts::ShadowSegment(CPointD &a, CPointD &b)
{
    const CRectD box = PointsBox();
    // The offsets are percentages of the box sides: a box of 200 by 50 with offsets 10 and 20
    // moves the shadow by 20 and 10. A level line has a box height of 0, so shadowY does not move
    // its shadow.
    const double dx = m_look.shadowX * 0.01 * box.Width(), dy = m_look.shadowY * 0.01 * box.Height();
    a = CPointD(m_pPoints[0].x + dx, m_pPoints[0].y + dy);
    b = CPointD(m_pPoints[1].x + dx, m_pPoints[1].y + dy);
}

CRectD CLbLineParts::ShadowRenderExtent(const CPointD &a, const CPointD &b)
{
    CPointD c[4];
    GetEffectBounds(a, b, c, 5.0);
    return BoxOf(4, c);
}

void CLbLineParts::DrawShadow(Dc *dc, DRAWOPTIONS *options)
{
    if ((!IsVisible() && !dc->IsPrinting()) || m_look.shadowKind == 0 || m_nPoints < 2)
        return;
    DrawGhostOutline(dc, options);
    CPointD a, b;
    ShadowSegment(a, b);
    MiterScope miter(dc, m_look.MitredRings());
    const PENPARAM pen = m_look.ShadowPen(VectorLook::ShadowRings::Replace);
    const int v = m_look.shadowVignette + m_blockEffect.nBlur;
    // Blur or transparency needs an off-screen rendering; a plain shadow is drawn straight onto
    // the target below.
    if (v > 0 || m_blockEffect.nTransparency != 0) {
        ShadowRender render;
        render.extent = ShadowRenderExtent(a, b);
        // Stops at 99, so a value of 100 still leaves a trace of the shadow.
        render.transparency = std::clamp(int(m_blockEffect.nTransparency), 0, 99);
        // Four units of softness make one pass: a vignette of 6 with a blur of 4 gives 10 / 4 = 2
        // passes.
        render.blurPasses = std::max(v / 4, 0);
        render.cache = &m_shadowCache;
        render.look = &m_look;
        RenderShadow(dc, this, render, [&](Dc *band) { DrawSegment(band, pen, a, b, 0); });
        return;
    }
    DrawSegment(dc, pen, a, b, 0);
}

void CLbLineParts::Invalidate(CLbEventDefine *host, int erase)
{
    CLbParts::Invalidate(host, erase);
    // The line's own region is a narrow band along it: the pen, the rings
    // and the shadow beside it are drawn again too, before a change as after
    // it, or pieces of the old shadow stay on the screen.
    if (!host || !host->m_pWindow || m_nPoints < 2)
        return;
    InvalidateOutline(host);
    if (m_look.shadowKind == 0)
        return;
    CPointD a, b;
    ShadowSegment(a, b);
    // The number of passes must be worked out as in DrawShadow, and from the same extent;
    // otherwise the soft edge reaches outside the area that is drawn again.
    InvalidateLayoutBox(host, SoftShadowExtent(ShadowRenderExtent(a, b),
                                               std::max((m_look.shadowVignette + m_blockEffect.nBlur) / 4, 0)));
}

void CLbLineParts::DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options)
{
    DrawShadow(dc, options);
}

void CLbLineParts::GetBlurErosion(int s, int &amount, int &passes)
{
    // Whole division: a softness of 10 gives an amount of 2, and anything from 0 to 3 gives 0.
    amount = s / 4;
    passes = 1;
}
