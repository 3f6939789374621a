// Blurred text shadows: the shadow shape is rendered off-screen over white
// and over black, the pixels alike in both form its mask, the mask is
// softened, and the shadow colour (or gradient) is blended through it onto
// what the device already shows.
#include "foundation/DibBits.h"
#include "foundation/Geometry.h"
#include "foundation/Screen.h"
#include "parts/EffectRender.h"
#include "parts/OffscreenCompose.h"
#include "platform/DcRaster.h"
#include "textengine/TextRender.h"
#include "textengine/TextWalker.h"

#include <algorithm>
#include <cmath>

namespace {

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

double CTextRenderer::ShadowDeviation(int blur, int partBlur)
{
    // The softness of a text shadow is the layout's, in tenths of a
    // millimetre, so that the screen at any zoom, the preview and the print
    // show one shadow: a tenth of a millimetre more or less a level, as a
    // printer of 600 dpi has always shown it.
    static const double kPixelsAt600[] = {3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    return kPixelsAt600[BlurLevel(blur, partBlur)] * 254.0 / 600.0;
}

// Renders a shadow off-screen over the logical box (grown by the margin and
// the blur's reach) and composes it. Answers false when nothing was drawn.
bool CTextRenderer::ShadowBitmap(Dc &dc, const CRectD &boxD, double margin, double deviation, int transparency,
                                 const std::function<bool(Dc &)> &drawShape,
                                 const std::function<void(Dc &)> &drawFill, bool useCache)
{
    CRectD grown = boxD;
    // The blur's tail beyond four deviations holds nothing that shows.
    const double reach = margin + 4 * std::max(deviation, 0.0);
    InflateRectD(grown, reach, reach);
    constexpr double kLimit = 1 << 26;
    if (!(std::fabs(grown.left) < kLimit && std::fabs(grown.right) < kLimit && std::fabs(grown.top) < kLimit &&
          std::fabs(grown.bottom) < kLimit))
        return false;
    const IntRect logical = grown.ToCRect();
    if (logical.Width() <= 1 || logical.Height() <= 1)
        return false;
    IntRect device = logical;
    dc.LPtoDP(device);
    device.NormalizeRect();
    if (device.Width() <= 1 || device.Height() <= 1)
        return false;
    // A shadow wholly off the drawing surface shows nothing: it is not made
    // (a huge character far off the page would cost a full-size blur).
    const IntSize surface = dc.DeviceSize();
    if (device.right <= 0 || device.bottom <= 0 || device.left >= surface.cx || device.top >= surface.cy)
        return false;

    EffectRender effect;
    effect.extent = grown;
    effect.transparency = transparency;
    // The shape over white and over black gives the mask; the fill gives
    // the picture.
    effect.renderBand = [&](RasterDc &band, const IntRect &extent, CScreen &out) {
        band.SetBkMode(TRANSPARENT);
        CScreen overWhite, overBlack;
        for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
            band.FillRect(extent, Brush::Solid(ground));
            const int saved = band.SaveDC();
            drawShape(band);
            band.RestoreDC(saved);
            band.End();
            if (!(ground ? overWhite : overBlack).CreateFromBitmap(24, band.Image()))
                return false;
        }
        if (!overBlack.MakeAlphaMask(overWhite, overBlack, transparency))
            return false;
        band.FillRect(extent, Brush::Solid(RGB(255, 255, 255)));
        {
            const int saved = band.SaveDC();
            drawFill(band);
            band.RestoreDC(saved);
        }
        band.End();
        if (!out.CreateFromBitmap(24, band.Image()))
            return false;
        out.SetMask(overBlack.TakeMask());
        return true;
    };
    if (deviation > 0) {
        // Rendered alike for every device, at a resolution suited to the
        // blur (as the shadows of figures are), and blurred there.
        constexpr double kPixelsPerDeviation = 3;
        effect.fixedScale = 1.0;
        effect.softenScale = std::min(1.0, kPixelsPerDeviation / deviation);
        const int units = std::max(logical.Width(), 1);
        effect.soften = [deviation, units](CScreen &image) {
            DibLayout l;
            if (image.Mask() && GetDibLayout(image.Mask()->Block(), l))
                image.BlurMask(deviation * l.width / units);
        };
        effect.softenLeavesNothing = [](const IntSize &) { return false; };
    }
    CScreen cached;
    if (useCache && m_pShadowCache) {
        TextShadowCache *cache = m_pShadowCache;
        effect.findCached = [cache, &cached](const IntSize &size) -> CScreen * {
            return cache->GetValidCache(size, cached) ? &cached : nullptr;
        };
        const bool appPrinting = m_bAppPrinting;
        effect.keep = [cache, appPrinting, &dc](CScreen &image, const IntSize &size) -> CScreen * {
            if (dc.IsPrinting() || !appPrinting)
                cache->BuildCache(size, image);
            return nullptr;
        };
    }
    RenderThroughScreen(&dc, effect, [](Dc *) {});
    return true;
}

bool CTextRenderer::DrawBlurredCharShadow(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style,
                                          const RingPen *ring, const Pen &outline, double x, double y,
                                          const TEXTFRAMEGEOM &geom)
{
    (void)outline;
    const BlurredGlyph glyph{font, code, x, y, ring != nullptr};
    return DrawBlurredTextShadow(dc, &glyph, 1, style, geom);
}

bool CTextRenderer::DrawBlurredTextShadow(Dc &dc, const BlurredGlyph *glyphs, size_t count, const TEXTSTYLE &style,
                                          const TEXTFRAMEGEOM &geom)
{
    bool invertible = false;
    const QTransform toLogical = dc.LogicalToDevice().inverted(&invertible);
    if (!invertible)
        return false;
    // One shadow for the run: the glyphs' boxes together.
    QRectF box;
    std::vector<const BlurredGlyph *> shown;
    for (size_t i = 0; i < count; ++i) {
        const BlurredGlyph &g = glyphs[i];
        const QPainterPath path = GlyphDevicePath(dc, g.font, g.code, style, g.x, g.y, geom);
        if (path.isEmpty())
            continue;
        box |= toLogical.mapRect(path.boundingRect());
        shown.push_back(&g);
    }
    if (shown.empty())
        return false;
    double margin = 0;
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
    const bool edge = style.get<uint16_t>(ts::Outline) != 0 && style.get<int32_t>(ts::ShadHutiWidth) == 1;
    auto shape = [&](Dc &band) {
        Brush brush;
        if (CreateTextBrush(style, brush, true)) {
            band.SelectBrush(brush);
            band.SetBkColor(ShadowStyleColor(style, ts::ShadBColor));
            band.SetBkMode(OPAQUE);
        } else {
            band.SelectBrush(Brush::Null());
        }
        // The pens are made for the band: its pixels are not the device's.
        Pen outline = Pen::Null();
        if (edge && style.get<uint16_t>(ts::Outline) == 1)
            CreateOutlinePen(style, band, outline, true);
        band.SelectPen(outline);
        bool drawn = false;
        for (const BlurredGlyph *g : shown) {
            band.SelectFont(g->font);
            drawn = DrawGlyphPath(band, g->font, g->code, style, nullptr, g->x, g->y, geom) || drawn;
            if (g->ring && edge && style.get<uint16_t>(ts::Outline) == 2) {
                const RingPen pen = SetRingPen(style, true, band);
                DrawGlyphPath(band, g->font, g->code, style, &pen, g->x, g->y, geom);
            }
        }
        return drawn;
    };
    auto fill = [&](Dc &band) {
        IntRect r;
        band.GetClipBox(r);
        FillShadowBrushRect(band, style, r);
    };
    return ShadowBitmap(dc, {box.left(), box.top(), box.right(), box.bottom()}, margin,
                        ShadowDeviation(style.get<int32_t>(ts::ShadVignette), m_effect.nBlur),
                        std::clamp(int(m_effect.nTransparency), 0, 99), shape, fill, false);
}

bool CTextRenderer::DrawBlurredGradientShadow(Dc &dc, int blur, const TEXTFRAMEGEOM &geom)
{
    const CRectD box = GetGradientBoundsOfText(dc, nullptr, geom, true);
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    if (!(bw > 0) || !(bh > 0))
        return false;
    auto shape = [&](Dc &band) { return FillTextGradient(band, true, nullptr, geom); };
    auto fill = [&](Dc &band) { PaintGradientBox(band, m_shadowGrad, box, geom); };
    return ShadowBitmap(dc, box, 0, ShadowDeviation(blur, m_effect.nBlur), std::clamp(int(m_effect.nTransparency), 0, 99),
                        shape, fill, true);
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
