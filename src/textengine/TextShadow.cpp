// Blurred text shadows: the shadow shape is rendered off-screen over white
// and over black, the pixels alike in both form its mask, the mask is
// softened, and the shadow colour (or gradient) is blended through it onto
// what the device already shows.
#include "foundation/Screen.h"
#include "parts/OffscreenCompose.h"
#include "platform/DcRaster.h"
#include "textengine/TextRender.h"
#include "textengine/TextWalker.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels of an off-screen shadow on the screen, and on any device.
constexpr int64_t kScreenPixels = 1228800;
constexpr int64_t kAnyBytes = 33554432;

COLORREF ShadowStyleColor(const TEXTSTYLE &s, size_t off)
{
    return s.get<uint32_t>(off) & 0xFFFFFF;
}

void FillShadowBrushRect(Dc &dc, const TEXTSTYLE &style, const IntRect &box)
{
    Brush brush;
    if (!CTextRenderer::CreateTextBrush(style, brush, true))
        return;
    const int saved = dc.SaveDC();
    dc.SetBkColor(ShadowStyleColor(style, ts::ShadBColor));
    dc.SetBkMode(OPAQUE);
    dc.FillRect(box, brush);
    dc.RestoreDC(saved);
}

int BlurLevel(int blur, int partBlur)
{
    const int sum = blur + partBlur;
    return sum < 44 ? std::max(0, sum) / 4 : 10;
}

} // namespace

int CTextRenderer::GetMaxShadowBlur() const
{
    CTextEngine &e = m_engine;
    const int unpacked = e.UnpackEditBuffer();
    int best = 0;
    if (const TEXTBUFF *b = e.Buff()) {
        Walker(*b).All([&](const CharPlace &c) {
            const TEXTSTYLE &s = b->styles[size_t(c.style)];
            if (s.get<uint16_t>(ts::Shadow))
                best = std::max(best, int(s.get<int32_t>(ts::ShadVignette)));
            return true;
        });
    }
    if (unpacked == 1)
        e.PackEditBuffer();
    return best;
}

// Renders a shadow off-screen over the logical box and composes it. Answers
// false when nothing was drawn.
bool CTextRenderer::ShadowBitmap(Dc &dc, const CRectD &boxD, double margin, int transparency, int blurLevel,
                                 const std::function<bool(Dc &)> &drawShape,
                                 const std::function<void(Dc &)> &drawFill, bool useCache)
{
    CRectD grown = boxD;
    InflateRectD(grown, margin, margin);
    constexpr double kLimit = 1 << 26;
    if (!(std::fabs(grown.left) < kLimit && std::fabs(grown.right) < kLimit && std::fabs(grown.top) < kLimit &&
          std::fabs(grown.bottom) < kLimit))
        return false;
    const IntRect logical{RoundToInt(grown.left), RoundToInt(grown.top), RoundToInt(grown.right),
                          RoundToInt(grown.bottom)};
    const int lw = logical.Width(), lh = logical.Height();
    IntRect device = logical;
    dc.LPtoDP(device);
    device.NormalizeRect();
    if (lw <= 1 || lh <= 1 || device.Width() <= 1 || device.Height() <= 1)
        return false;
    // A shadow wholly off the drawing surface shows nothing: it is not made
    // (a huge character far off the page would cost a full-size blur).
    const IntSize surface = dc.DeviceSize();
    if (device.right <= 0 || device.bottom <= 0 || device.left >= surface.cx || device.top >= surface.cy)
        return false;

    int w = device.Width(), h = device.Height(), factor = 1;
    if (!dc.IsPrinting()) {
        while (int64_t(w) * h >= kScreenPixels + 1) {
            w /= 2;
            h /= 2;
            factor *= 2;
        }
    }
    while (int64_t(w) * h * 4 > kAnyBytes) {
        w /= 2;
        h /= 2;
        factor *= 2;
    }
    if (w <= 0 || h <= 0)
        return false;
    const IntSize size{w, h};

    CScreen fresh;
    if (useCache && m_pShadowCache && m_pShadowCache->GetValidCache(size, fresh)) {
        ComposeOffscreen(dc, fresh, device, factor);
        return true;
    }
    // The blur reaches a few pixels only, so a shadow that reaches far
    // beyond what the device shows (a huge character partly on the page,
    // or zoomed in) renders only the shown piece and what lies within that
    // reach of it: the shown pixels come out as they do from the whole. A
    // piece is not kept, as the next paint may show another one.
    const int reach = blurLevel > 0 ? CScreen::MaskBlurReach(dc.IsPrinting(), blurLevel) : 0;
    const IntRect piece = RenderedPiece(dc, device, factor, w, h, reach);
    const bool whole = piece == IntRect{0, 0, w, h};
    const int pw = piece.Width(), ph = piece.Height();
    if (!fresh.CreateBlank({pw, ph}, true))
        throw DcResourceError("no memory for an off-screen shadow");
    const int bytesPerPixel = (dc.GetDeviceCaps(BITSPIXEL) + 7) / 8;
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    for (const PieceBand &b : PieceBands(piece, w, h, bytesPerPixel)) {
        RasterDc band(pw, b.rows, dpiX, dpiY);
        if (band.Image().isNull())
            throw DcResourceError("no memory for a band of an off-screen shadow");
        MapPieceBand(band, dc, piece, b, w, h, logical);
        band.SetBkMode(TRANSPARENT);
        CScreen overWhite, overBlack, fill;
        for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
            band.FillRect(logical, Brush::Solid(ground));
            const int saved = band.SaveDC();
            const bool drawn = drawShape(band);
            band.RestoreDC(saved);
            if (!drawn)
                return false;
            band.End();
            if (!(ground ? overWhite : overBlack).CreateFromBitmap(24, band.Image()))
                throw DcResourceError("no memory for a band of an off-screen shadow");
        }
        if (!overBlack.MakeAlphaMask(overWhite, overBlack, transparency))
            throw DcResourceError("no memory for a band of an off-screen shadow");
        band.FillRect(logical, Brush::Solid(RGB(255, 255, 255)));
        {
            const int saved = band.SaveDC();
            drawFill(band);
            band.RestoreDC(saved);
        }
        band.End();
        if (!fill.CreateFromBitmap(24, band.Image()))
            throw DcResourceError("no memory for a band of an off-screen shadow");
        fill.SetMask(overBlack.TakeMask());
        fresh.PasteBand(fill, b.top - piece.top);
    }
    if (blurLevel > 0)
        fresh.MergeMaskRect(dc.IsPrinting(), blurLevel, IntRect{0, 0, pw, ph});
    if (whole && useCache && m_pShadowCache && (dc.IsPrinting() || !m_bAppPrinting))
        m_pShadowCache->BuildCache(size, fresh);
    ComposeOffscreen(dc, fresh, whole ? device : PieceDevice(device, piece, factor, w, h), factor);
    return true;
}

bool CTextRenderer::DrawBlurredCharShadow(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style,
                                          const RingPen *ring, const Pen &outline, double x, double y,
                                          const TEXTFRAMEGEOM &geom)
{
    const QPainterPath glyph = GlyphDevicePath(dc, font, code, style, x, y, geom);
    if (glyph.isEmpty())
        return false;
    bool invertible = false;
    const QTransform toLogical = dc.LogicalToDevice().inverted(&invertible);
    if (!invertible)
        return false;
    const QRectF r = toLogical.mapRect(glyph.boundingRect());
    double margin = std::max(r.width(), r.height()) / 2;
    if (style.get<int32_t>(ts::ShadHutiWidth) == 1) {
        const int kind = style.get<uint16_t>(ts::Outline);
        int w = 0;
        if (kind == 1) {
            w = style.get<uint16_t>(ts::OtlSWidth);
        } else if (kind == 2) {
            const int n = std::clamp<int>(style.get<uint16_t>(ts::OtlLineNum), 0, ts::kRingCount);
            for (int k = 0; k < n; ++k)
                w += style.get<uint16_t>(ts::ringWidth(k));
        }
        margin += w / 2.0;
    }
    const bool withRing = ring != nullptr;
    auto shape = [&](Dc &band) {
        band.SelectFont(font);
        Brush brush;
        if (CreateTextBrush(style, brush, true)) {
            band.SelectBrush(brush);
            band.SetBkColor(ShadowStyleColor(style, ts::ShadBColor));
            band.SetBkMode(OPAQUE);
        } else {
            band.SelectBrush(Brush::Null());
        }
        band.SelectPen(outline);
        if (!DrawGlyphPath(band, font, code, style, nullptr, x, y, geom))
            return false;
        if (withRing) {
            const RingPen pen = SetRingPen(style, true, band);
            DrawGlyphPath(band, font, code, style, &pen, x, y, geom);
        }
        return true;
    };
    auto fill = [&](Dc &band) {
        IntRect box;
        band.GetClipBox(box);
        FillShadowBrushRect(band, style, box);
    };
    const int level = BlurLevel(style.get<int32_t>(ts::ShadVignette), m_effect.nBlur);
    return ShadowBitmap(dc, {r.left(), r.top(), r.right(), r.bottom()}, margin,
                        std::clamp(int(m_effect.nTransparency), 0, 99), level, shape, fill, false);
}

bool CTextRenderer::DrawBlurredGradientShadow(Dc &dc, int blur, const TEXTFRAMEGEOM &geom)
{
    const CRectD box = GetGradientBoundsOfText(dc, nullptr, geom, true);
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    if (!(bw > 0) || !(bh > 0))
        return false;
    auto shape = [&](Dc &band) { return FillTextGradient(band, true, nullptr, geom); };
    auto fill = [&](Dc &band) { PaintGradientBox(band, m_shadowGrad, box, geom); };
    return ShadowBitmap(dc, box, std::min(bw, bh) / 2, std::clamp(int(m_effect.nTransparency), 0, 99),
                        BlurLevel(blur, m_effect.nBlur), shape, fill, true);
}

void CTextRenderer::DrawBlurredShadowsOutsideCache(Dc &dc, const TEXTFRAMEGEOM &geom)
{
    const int unpacked = m_engine.UnpackEditBuffer();
    if (m_engine.Buff() && m_engine.Buff()->nBytes > 0) {
        const int saved = dc.SaveDC();
        dc.SetBkMode(TRANSPARENT);
        const bool drawn = m_bBlurredShadowsDrawn;
        m_bBlurredShadowsDrawn = false;
        if (m_shadowGrad.On())
            DrawBlurredGradientShadow(dc, GetMaxShadowBlur(), geom);
        else
            RenderTextPass(dc, true, true, nullptr, geom);
        m_bBlurredShadowsDrawn = drawn;
        dc.RestoreDC(saved);
    }
    if (unpacked == 1)
        m_engine.PackEditBuffer();
}
