#include "codeparts/LbCustomerBarParts.h"

#include "parts/PartGeometry.h"
#include "platform/Dc.h"
#include "platform/barcode/BarcodeDraw.h"

#include <algorithm>
#include <charconv>
#include <cmath>

VESK_IMPLEMENT_SERIAL(CLbCustomerBarParts, CLbFixedSymbolParts, CLbParts::kSchema)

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
    : CLbFixedSymbolParts(o), m_strData(o.m_strData), m_dSize(o.m_dSize)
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

IntSize CLbCustomerBarParts::CalcSymbolSize(Dc *)
{
    UpdateBarDimensions();
    const barcode::Extent e = barcode::SymbolExtent(MakeParam(), false, 0);
    return {e.width, e.height};
}

void CLbCustomerBarParts::FitCustomerToBox(Dc *dc, IntSize box)
{
    FitWithMarginsToBox(dc, box);
    if (!m_bNotFit)
        return;
    // The symbol's 2 mm margins are blank: a box that holds the bars but
    // not the margins (an address frame's line, a postcard's narrow strip)
    // still gets the bars, the margins reaching past the box.
    const int margins = 2 * barcode::MmToLayoutUnits(2);
    FitWithMarginsToBox(dc, {box.cx + margins, box.cy + margins});
    m_nBoxWidth = box.cx;
    m_nBoxHeight = box.cy;
}

void CLbCustomerBarParts::FitWithMarginsToBox(Dc *dc, IntSize box)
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

CLbParts *CLbCustomerBarParts::Clone(int)
{
    return new CLbCustomerBarParts(*this);
}

void CLbCustomerBarParts::OnNaturalSize()
{
    if (m_dSize >= kMinSize && m_dSize <= kMaxSize)
        m_bNotFit = 0;
}

CPointD CustomerSymbolOrigin(const CRectD &box, IntSize symbol)
{
    const int w = TruncCoord(box.Width()), h = TruncCoord(box.Height());
    return {box.left + std::min(0.0, (w - symbol.cx) / 2.0), box.top + std::min(0.0, (h - symbol.cy) / 2.0)};
}

CPointD CLbCustomerBarParts::DrawOrigin(Dc *dc)
{
    const CRectD frame = PointsBox(); // the frame before it is turned
    const IntSize natural = CalcSymbolSize(dc);
    const CPointD corner = CustomerSymbolOrigin(frame, natural);
    if (m_dAngle == 0)
        return corner;
    // The natural-size symbol at the unturned frame's corner, turned about
    // the frame's centre: the symbol is drawn centred where its centre went,
    // so it stays where it was in the frame.
    CPointD centre(corner.x + natural.cx / 2.0, corner.y + natural.cy / 2.0);
    const CPointD pivot = frame.CenterPoint();
    RotatePoint(m_dAngle * 3.14159265358979323846 / 180.0, pivot.x, pivot.y, centre);
    return {centre.x - natural.cx / 2.0, centre.y - natural.cy / 2.0};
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
