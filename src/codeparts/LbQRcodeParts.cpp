/*
 * Sizes, fits and draws a QR symbol inside the frame of a label part. DrawDirect turns the record
 * into text for DrawQRSymbol, which lets FitSymbol choose version, cell size and rectangle on a
 * copy of the settings and then draws from that copy. MakeSquare and FitToContent go the other way
 * and shape the frame to the symbol of the stored settings. Both directions measure with
 * CalcQRSymbolSize, so a change there moves frames and drawings alike.
 */
#include "codeparts/LbQRcodeParts.h"
#include "foundation/ClampedInt.h"
#include "foundation/Geometry.h"

#include "parts/PartGeometry.h"
#include "platform/Archive.h"
#include "platform/Dc.h"
#include "platform/qrcode/QrMaker.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_SERIAL(CLbQRcodeParts, CLbRectParts, CLbParts::kSchema)

namespace {

using geom::kDegToRad;
constexpr int kMinCell = 13, kMaxCell = 100; // hundredths of a millimetre

double Tenths(double v)
{
    return std::round(v * 10) / 10;
}

// Chooses between turning the symbol itself and fitting an unturned one into the rectangle
// FitRectForRotation gives. FitSymbol and DrawQRSymbol both ask here, so that rectangle and
// rotation belong together.
bool QuarterTurn(double angle)
{
    return ClampedTrunc(angle) % 90 == 0;
}

} // namespace

CLbQRcodeParts::CLbQRcodeParts() = default;

// The two symbol bases start afresh in a copy; the rectangle, the record, the settings and the
// placeholder flag carry over.
CLbQRcodeParts::CLbQRcodeParts(const CLbQRcodeParts &o)
    : CLbRectParts(o), SymbolDrawStatus(), SymbolCacheContent(), m_data(o.m_data), m_param(o.m_param),
      m_bNoPlaceholder(o.m_bNoPlaceholder)
{
}

CLbQRcodeParts::~CLbQRcodeParts() = default;

CLbQRcodeParts::SizeD CLbQRcodeParts::CalcQRSymbolSize(const QRCODEPARAM &s, bool quietZone)
{
    // Out-of-range settings are clamped before the arithmetic. Version 7 of a model other than 2
    // has 4 * 7 + 17 = 45 cells; a quiet zone of 4 on both sides makes 53, and at 0.46 mm a cell
    // the side is 0.46 * 53 * 10 = 243.8 layout units.
    const double v = std::clamp(s.m_nVersion, 0, 40);
    double n = s.m_nModel == 2 ? 2 * v + 9 : 4 * v + 17;
    if (quietZone)
        n += 2.0 * std::clamp(s.m_nQuietZone, 0, 100);
    const double side = std::clamp(s.m_dCellSize, 0.0, 100.0) * n * 10;
    return {side, side};
}

IntSize CLbQRcodeParts::GetSymbolSize() const
{
    const SizeD s = CalcQRSymbolSize(m_param, m_param.m_bQuietZone != 0);
    return {int(s.cx), int(s.cy)};
}

std::string CLbQRcodeParts::CacheContent() const
{
    std::string s = BuildQRCodeText(m_data);
    // Copies four int32 in a row starting at m_nModel, so the key depends on the member order of
    // QRCODEPARAM. m_bBinary stays out because the drawing clears it.
    s.append(reinterpret_cast<const char *>(&m_param.m_nModel), sizeof(int32_t) * 4);
    s.append(reinterpret_cast<const char *>(&m_param.m_dCellSize), sizeof(double));
    const int32_t rest[3] = {m_param.m_nQuietZone, m_param.m_bAutoAdjust, m_param.m_bQuietZone};
    s.append(reinterpret_cast<const char *>(rest), sizeof rest);
    return s;
}

void CLbQRcodeParts::MoveHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    CLbRectParts::MoveHandle(host, index, dx, dy);
}

void CLbQRcodeParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    // Must be read before the corner moves: KeepBoundTopLeft needs the old position after the
    // recalculation.
    const CPointD before = BoundTopLeft(this);
    const IntSize s = GetSymbolSize();
    // GetSymbolSize cuts off the fraction, so one unit is added to keep the frame from being
    // smaller than the symbol: 243.8 comes back as 243 and gives 244.
    m_pPoints[1] = {m_pPoints[0].x + s.cx + 1, m_pPoints[0].y + s.cy + 1};
    RecalcGeometry();
    KeepBoundTopLeft(this, before);
}

// Ignores both arguments and takes the size from the settings alone. Unlike MakeSquare it also
// resizes a locked part.
void CLbQRcodeParts::FitToContent(double *, Dc *)
{
    if (m_nPoints < 2)
        return;
    const IntSize s = GetSymbolSize();
    m_pPoints[1] = {m_pPoints[0].x + s.cx + 1, m_pPoints[0].y + s.cy + 1};
    RecalcGeometry();
}

int CLbQRcodeParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    return CLbRectParts::TrackRotate(host, degrees);
}

void CLbQRcodeParts::SetFrame(const CPointD &a, const CPointD &b, double angle)
{
    if (m_nPoints < 2)
        ResizePoints(2);
    m_pPoints[0] = a;
    m_pPoints[1] = b;
    m_dAngle = NormalizeDegrees(angle);
    RecalcGeometry();
}

CLbParts *CLbQRcodeParts::Clone(int)
{
    return new CLbQRcodeParts(*this);
}

void CLbQRcodeParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    DrawQRSymbol(BuildQRCodeText(m_data), dc, options);
}

CStockParamParts *CLbQRcodeParts::CreateStockParam()
{
    return new CStockParamQRcodeParts;
}

void CLbQRcodeParts::FitCellSize(QRCODEPARAM &param, double rectW, double rectH)
{
    QRCODEPARAM s = param;
    auto fitsAt = [&](int cell) {
        s.m_dCellSize = cell / 100.0;
        const SizeD z = CalcQRSymbolSize(s, s.m_bQuietZone != 0);
        return z.cx <= rectW && z.cy <= rectH;
    };
    // Counting in whole hundredths keeps the steps exact. With 45 cells, no quiet zone and a 200
    // by 200 rectangle, 0.46 gives 207 and 0.45 gives 202.5, so the loop stops at 0.44 with 198.
    int cell = int(std::lround(std::clamp(param.m_dCellSize, 0.0, 100.0) * 100));
    if (fitsAt(cell)) {
        for (;;) {
            if (cell + 1 > kMaxCell) {
                cell = kMaxCell;
                break;
            }
            if (!fitsAt(cell + 1))
                break;
            ++cell;
        }
    } else {
        while (!fitsAt(cell)) {
            // The smallest cell is taken even if it is still too large; FitSymbol finds that out
            // when it sets fits.
            if (cell - 1 < kMinCell) {
                cell = kMinCell;
                break;
            }
            --cell;
        }
    }
    param.m_dCellSize = cell / 100.0;
}

CLbQRcodeParts::FittedSymbol CLbQRcodeParts::FitSymbol(const std::string &text)
{
    FittedSymbol fit;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    const CRectD frame = BoxOf(4, c);

    // The version and cell that fit the text into the frame are the
    // drawing's own: the settings keep the size the user chose, which the
    // page shows and the frame follows when the content changes later.
    QRCODEPARAM &fitted = fit.settings;
    fitted = m_param;
    fitted.m_bBinary = 0;
    if (fitted.m_bAutoAdjust) {
        // The smallest version that holds the text: the maker raises the
        // version it starts from as far as the text needs, so one trial from
        // the smallest version of the model finds it.
        QrMaker maker;
        QRCODEPARAM trial = fitted;
        trial.m_nVersion = fitted.m_nModel == 2 ? (fitted.m_nLevel == 2 ? 4 : 2) : 1;
        PrepareQrMaker(maker, trial, text);
        // If the trial makes no symbol, the version from the settings stays.
        if (maker.Generate() == 0)
            fitted.m_nVersion = maker.Version();
    }

    fit.rect = frame;
    if (!QuarterTurn(m_dAngle))
        FitRectForRotation(m_dAngle * kDegToRad, frame.left, frame.top, frame.right, frame.bottom, fit.rect);
    // Has to follow the choice of version, because the number of cells decides how large each one
    // may be.
    if (fitted.m_bAutoAdjust)
        FitCellSize(fitted, fit.rect.Width(), fit.rect.Height());
    const SizeD s = CalcQRSymbolSize(fitted, fitted.m_bQuietZone != 0);
    fit.side = {Tenths(s.cx), Tenths(s.cy)};
    // Both sides are rounded to tenths, so a tiny floating-point excess does not reject a symbol
    // that just fills the rectangle.
    fit.fits = fit.side.cx <= Tenths(fit.rect.Width()) && fit.side.cy <= Tenths(fit.rect.Height());
    return fit;
}

int CLbQRcodeParts::DrawQRSymbol(const std::string &text, Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return 0;
    // Returns before m_bLastDrawOk is touched, so the status of the previous drawing stands.
    if (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames))
        return 0;
    // Set ahead of the empty test: a part with nothing to encode returns 0 but does not count as a
    // failed drawing.
    m_bLastDrawOk = 1;
    if (text.empty())
        return 0;
    m_param.m_bBinary = 0; // the part always encodes text

    CPointD c[4];
    GetBoundPolygon(c, 0);
    const CRectD frame = BoxOf(4, c);
    auto placeholder = [&] {
        m_bLastDrawOk = 0;
        const bool screen = !dc->IsPrinting() && !(options && options->m_bNoFrames);
        if (screen && !m_bNoPlaceholder)
            DrawCrossedBox(dc, TruncCoord(frame.left), TruncCoord(frame.top), TruncCoord(frame.right),
                           TruncCoord(frame.bottom));
        return 0;
    };

    const FittedSymbol fit = FitSymbol(text);
    if (!fit.fits)
        return placeholder();
    const QRCODEPARAM &fitted = fit.settings;
    const CRectD &rect = fit.rect;
    const bool upright = QuarterTurn(m_dAngle);
    const double sw = fit.side.cx, sh = fit.side.cy;

    QrMaker maker;
    PrepareQrMaker(maker, fitted, text);
    // A version fixed by the user that cannot hold the text makes no symbol
    // of the size the frame was made for.
    if (!fitted.m_bAutoAdjust && (maker.Generate() != 0 || maker.Version() != fitted.m_nVersion))
        return placeholder();
    // The maker takes quarter turns, counted against the part's angle: 90 degrees becomes 270 / 90
    // = 3. At a slanted angle the symbol stays unturned inside the fitted rectangle.
    maker.SetRotation(upright ? int(NormalizeDegrees(360 - m_dAngle)) / 90 : 0);
    const double cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const QRectF target(cx - sw / 2, cy - sh / 2, sw, sh);
    if (maker.Draw(*dc, target) <= 0)
        return placeholder();
    return 1;
}

void CLbQRcodeParts::Serialize(Archive &ar)
{
    // Reading and writing share this order of base, settings, record; changing it makes stored
    // labels unreadable.
    CLbRectParts::Serialize(ar);
    m_param.Serialize(ar);
    m_data.Serialize(ar);
}
