#include "codeparts/LbFixedSymbolParts.h"

#include "parts/PartGeometry.h"
#include "platform/Dc.h"
#include "platform/barcode/BarcodeDraw.h"

VESK_IMPLEMENT_DYNAMIC(CLbFixedSymbolParts, CLbRectParts)

CLbFixedSymbolParts::CLbFixedSymbolParts(const CLbFixedSymbolParts &o)
    : CLbRectParts(o), SymbolDrawStatus(), SymbolCacheContent(), m_nBoxWidth(o.m_nBoxWidth),
      m_nBoxHeight(o.m_nBoxHeight), m_bNotFit(o.m_bNotFit)
{
}

IntSize CLbFixedSymbolParts::FrameSize() const
{
    const CRectD frame = PointsBox();
    return {TruncCoord(frame.Width()), TruncCoord(frame.Height())};
}

void CLbFixedSymbolParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    CLbRectParts::Scale(host, sx, sy, centre);
    RefitToBox(nullptr, FrameSize());
}

void CLbFixedSymbolParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    double sx, sy;
    ComputeHandleDragRect(sx, sy, dx, dy, index, this);
    RefitToBox(nullptr, FrameSize());
}

void CLbFixedSymbolParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    const CPointD before = BoundTopLeft(this);
    const IntSize natural = CalcSymbolSize(nullptr);
    m_nBoxWidth = natural.cx;
    m_nBoxHeight = natural.cy;
    OnNaturalSize();
    m_pPoints[1] = {m_pPoints[0].x + natural.cx, m_pPoints[0].y + natural.cy};
    RecalcGeometry();
    KeepBoundTopLeft(this, before);
}

void CLbFixedSymbolParts::FitToContent(double *, Dc *)
{
    if (m_nPoints < 2)
        return;
    m_pPoints[1] = {m_pPoints[0].x + m_nBoxWidth, m_pPoints[0].y + m_nBoxHeight};
    RecalcGeometry();
}

void CLbFixedSymbolParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    m_wFlip ^= horizontal ? FLIP_HORIZONTAL : FLIP_VERTICAL;
    if (m_dAngle == 180.0 && (m_wFlip & 3) == 3) {
        m_wFlip &= uint16_t(~3u);
        m_dAngle = 0.0;
        RecalcGeometry();
    }
}

void CLbFixedSymbolParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    TrackMirroredHandle(this, host, index, dx, dy);
}

int CLbFixedSymbolParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    return TrackMirroredRotate(this, host, degrees);
}

std::string CLbFixedSymbolParts::CacheContent() const
{
    const BARCODEPARAM p = MakeParam();
    std::string s(reinterpret_cast<const char *>(p.bytes.data()), p.bytes.size());
    s.append(reinterpret_cast<const char *>(&m_bNotFit), sizeof m_bNotFit);
    return s;
}

CPointD CLbFixedSymbolParts::DrawOrigin(Dc *)
{
    const CRectD frame = PointsBox();
    return {frame.left, frame.top};
}

void CLbFixedSymbolParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    if (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames))
        return;
    m_bLastDrawOk = 1;
    const bool screen = !dc->IsPrinting() && !(options && options->m_bNoFrames);
    CPointD c[4];
    GetBoundPolygon(c, 0);
    if (m_bNotFit) {
        m_bLastDrawOk = 0;
        if (screen)
            DrawCrossedPolygon(dc, c);
        return;
    }
    const BARCODEPARAM p = MakeParam();
    const CPointD origin = DrawOrigin(dc);
    const barcode::Result r =
        barcode::DrawBarcode(dc, PrintsDirect(dc) ? 1 : 0, &p, TruncCoord(origin.x), TruncCoord(origin.y),
                             m_wFlip & FLIP_HORIZONTAL, m_wFlip & FLIP_VERTICAL, int(m_dAngle * 10.0));
    if (r != barcode::kOk) {
        m_bLastDrawOk = 0;
        if (screen)
            DrawCrossedPolygon(dc, c);
    }
    DrawGhostOutline(dc, options);
}
