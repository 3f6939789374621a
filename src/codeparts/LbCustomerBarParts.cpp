#include "codeparts/LbCustomerBarParts.h"

#include "parts/PartGeometry.h"
#include "platform/Dc.h"
#include "platform/barcode/BarcodeDraw.h"

#include <algorithm>
#include <charconv>
#include <cmath>

VESK_IMPLEMENT_SERIAL(CLbCustomerBarParts, CLbRectParts, CLbParts::kSchema)

namespace {

// "%.Nf" without regard to the locale.
std::string Fixed(double v, int decimals)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

constexpr int kMinTenths = 80, kMaxTenths = 115;

} // namespace

CLbCustomerBarParts::CLbCustomerBarParts()
{
    UpdateBarDimensions();
}

CLbCustomerBarParts::CLbCustomerBarParts(const CLbCustomerBarParts &o)
    : CLbRectParts(o), SymbolDrawStatus(), SymbolCacheContent(), m_nBoxWidth(o.m_nBoxWidth),
      m_nBoxHeight(o.m_nBoxHeight), m_strData(o.m_strData), m_bNotFit(o.m_bNotFit), m_dSize(o.m_dSize)
{
    UpdateBarDimensions();
}

CLbCustomerBarParts::~CLbCustomerBarParts() = default;

void CLbCustomerBarParts::UpdateBarDimensions()
{
    m_strBarHeight = Fixed(m_dSize * 0.36 / 10, 3);
    m_strBarPitch = Fixed(m_dSize * 0.6 / 10, 2);
}

BARCODEPARAM CLbCustomerBarParts::MakeParam() const
{
    BARCODEPARAM p;
    p.setType(barcode::kCustomer);
    p.setData(m_strData);
    p.setBarHeightCm(ParseDecimal(m_strBarHeight));
    p.setNarrowMm(ParseDecimal(m_strBarPitch));
    p.setCheckDigit(1);
    p.setMargins(1);
    p.setFontSize(10);
    return p;
}

std::string CLbCustomerBarParts::CacheContent() const
{
    const BARCODEPARAM p = MakeParam();
    std::string s(reinterpret_cast<const char *>(p.bytes.data()), p.bytes.size());
    s.append(reinterpret_cast<const char *>(&m_bNotFit), sizeof m_bNotFit);
    return s;
}

IntSize CLbCustomerBarParts::CalcSymbolSize(Dc *)
{
    UpdateBarDimensions();
    const barcode::Extent e = barcode::SymbolExtent(MakeParam(), false, 0);
    return {e.width, e.height};
}

void CLbCustomerBarParts::FitCustomerToBox(Dc *dc, IntSize box)
{
    const int w = box.cx ? box.cx : 1;
    const int h = box.cy ? box.cy : 1;
    IntSize s = CalcSymbolSize(dc);
    const bool same = s.cx == w && s.cy == h;
    if (!same) {
        auto fits = [&] {
            s = CalcSymbolSize(dc);
            return s.cx <= w && s.cy <= h;
        };
        // In tenths of a point, inside the range, so both walks are short.
        int t = std::clamp(int(std::lround(std::clamp(m_dSize, 0.0, 100.0) * 10)), kMinTenths, kMaxTenths);
        m_dSize = t / 10.0;
        if (s.cx < w || s.cy < h) {
            while (t < kMaxTenths && fits()) {
                m_dSize = (t + 1) / 10.0;
                if (!fits()) {
                    m_dSize = t / 10.0;
                    break;
                }
                ++t;
            }
        }
        while (t > kMinTenths && !fits())
            m_dSize = --t / 10.0;
    }
    UpdateBarDimensions();
    s = CalcSymbolSize(dc);
    m_nBoxWidth = box.cx;
    m_nBoxHeight = box.cy;
    m_bNotFit = s.cx > w || s.cy > h;
}

void CLbCustomerBarParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    CLbRectParts::Scale(host, sx, sy, centre);
    const CRectD frame = PointsBox();
    FitCustomerToBox(nullptr, {TruncCoord(frame.Width()), TruncCoord(frame.Height())});
}

void CLbCustomerBarParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    double sx, sy;
    ComputeHandleDragRect(sx, sy, dx, dy, index, this);
    const CRectD frame = PointsBox();
    FitCustomerToBox(nullptr, {TruncCoord(frame.Width()), TruncCoord(frame.Height())});
}

void CLbCustomerBarParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    const CPointD before = BoundTopLeft(this);
    const IntSize natural = CalcSymbolSize(nullptr);
    m_nBoxWidth = natural.cx;
    m_nBoxHeight = natural.cy;
    if (m_dSize >= kMinSize && m_dSize <= kMaxSize)
        m_bNotFit = 0;
    m_pPoints[1] = {m_pPoints[0].x + natural.cx, m_pPoints[0].y + natural.cy};
    RecalcGeometry();
    KeepBoundTopLeft(this, before);
}

void CLbCustomerBarParts::FitToContent(double *, Dc *)
{
    if (m_nPoints < 2)
        return;
    m_pPoints[1] = {m_pPoints[0].x + m_nBoxWidth, m_pPoints[0].y + m_nBoxHeight};
    RecalcGeometry();
}

void CLbCustomerBarParts::Flip(CLbEventDefine *, int horizontal)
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

void CLbCustomerBarParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    TrackMirroredHandle(this, host, index, dx, dy);
}

int CLbCustomerBarParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    return TrackMirroredRotate(this, host, degrees);
}

CLbParts *CLbCustomerBarParts::Clone(int)
{
    return new CLbCustomerBarParts(*this);
}

void CLbCustomerBarParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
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
    const IntSize natural = CalcSymbolSize(dc);
    const CRectD frame = PointsBox(); // the frame before it is turned
    CPointD origin(frame.left, frame.top);
    if (m_dAngle != 0) {
        // The natural-size symbol at the unturned frame's corner, turned
        // about the frame's centre: the symbol is drawn centred where its
        // centre went, so it stays where it was in the frame.
        CPointD centre(frame.left + natural.cx / 2.0, frame.top + natural.cy / 2.0);
        const CPointD pivot = frame.CenterPoint();
        RotatePoint(m_dAngle * 3.14159265358979323846 / 180.0, pivot.x, pivot.y, centre);
        origin = {centre.x - natural.cx / 2.0, centre.y - natural.cy / 2.0};
    }
    const BARCODEPARAM p = MakeParam();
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

CStockParamParts *CLbCustomerBarParts::CreateStockParam()
{
    return new CStockParamCustomBarcodeParts;
}

void CLbCustomerBarParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nBoxWidth << m_nBoxHeight << m_strData << m_dSize << m_bNotFit;
        return;
    }
    ar >> m_nBoxWidth >> m_nBoxHeight >> m_strData >> m_dSize >> m_bNotFit;
    UpdateBarDimensions();
}
