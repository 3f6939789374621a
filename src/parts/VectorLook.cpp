/*
 * Holds the pen, arrow, fill, shadow and outline rings of a vector shape, moves them in and out of
 * archives, and derives from them the strokes and the shadow that get drawn. The loaders read
 * fields in the order the store methods write them, then pass them to the Check methods, which
 * throw on a bad value. For drawing, the stored look stays unchanged: ShadowPen and BodyPen return
 * altered copies, and the ring widths of RingStrokeWidth feed both the shadow pen and
 * DrawVectorRings. RenderShadow takes its blur from SoftShadowDeviation, which also sizes the area
 * the shadow needs.
 */
#include "parts/VectorLook.h"

#include "foundation/LbFDC.h"
#include "foundation/Screen.h"
#include "parts/EffectRender.h"
#include "parts/LbParts.h"
#include "parts/PrintGamma.h"
#include "parts/StockParamVectorParts.h"
#include "platform/Archive.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace looklimits;

// Does not return, so the checks below need no exit of their own after calling it.
void RefuseLook(const char *what)
{
    throw ArchiveException(ArchiveException::BadValue, what);
}

// Both ends belong to the range. NaN and the infinities are outside it whatever the bounds.
bool InLookRange(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

} // namespace

uint32_t DocumentVersion(const Archive &ar)
{
    // An archive of no document (the clipboard, a buffer) holds the current
    // forms.
    uint32_t v = ar.fileVersion();
    return v ? v : 0xF00;
}

void VectorLook::InitDefaults()
{
    // Has to come first: the shadow's fill starts as a copy of the fill set here and takes its
    // face colour from the pen.
    InitDrawParamDefaults(&fill, &arrow, &pen);
    shadowFill = fill;
    shadowFill.nFillMode = 1;
    shadowFill.crFace = pen.crColor;
    shadowKind = 0;
    shadowX = shadowY = 0;
    shadowVignette = 0;
    shadowLink = 0;
    rings = OUTLINEPARAM{};
    rings.wRingCount = 1;
}

// The offsets are tested before anything is assigned, so a false return leaves the whole look as
// it was. A vignette of -1 means keep the present one.
bool VectorLook::SetShadow(int kind, int x, int y, int vignette, int link)
{
    if (x < -50 || x > 50 || y < -50 || y > 50)
        return false;
    shadowKind = kind;
    shadowX = x;
    shadowY = y;
    if (vignette != -1)
        shadowVignette = vignette;
    shadowLink = link;
    return true;
}

// LoadShadowBlock reads this same sequence, with the vignette and link after the fill and rings. A
// change of order or width here must be made there too, and older documents still need the old
// form.
void VectorLook::StoreShadowBlock(Archive &ar) const
{
    ar << int32_t(shadowKind) << int32_t(shadowX) << int32_t(shadowY);
    StoreFillParam(ar, shadowFill);
    StoreOutlineParam(ar, rings);
    ar << int32_t(shadowVignette) << int32_t(shadowLink);
}

void VectorLook::LoadShadowBlock(Archive &ar)
{
    // Documents this old hold no shadow block, so nothing may be read from the archive here. Every
    // shadow field is set instead, so that no value from before the load survives.
    if (DocumentVersion(ar) <= kLastNoShadowFileVersion) {
        shadowKind = shadowX = shadowY = shadowVignette = shadowLink = 0;
        shadowFill = FILLPARAM{};
        shadowFill.nFillMode = 1;
        shadowFill.crFace = RGB(0, 0, 0);
        shadowFill.crBack = RGB(255, 255, 255);
        shadowFill.grad.crColors[0] = RGB(255, 255, 255);
        shadowFill.grad.crColors[1] = RGB(255, 128, 0);
        rings = OUTLINEPARAM{};
        for (auto &r : rings.rings)
            r.crColor = RGB(128, 0, 0);
        return;
    }
    // The numbers wait in locals until CheckShadow has passed them. The fill and rings are loaded
    // in place, so after an exception they already hold the refused values.
    int32_t kind = 0, x = 0, y = 0, vignette = 0, link = 0;
    ar >> kind >> x >> y;
    LoadFillParam(ar, shadowFill);
    LoadOutlineParam(ar, rings);
    ar >> vignette >> link;
    CheckShadow(kind, x, y, vignette, shadowFill, rings);
    shadowKind = kind;
    shadowX = x;
    shadowY = y;
    shadowVignette = vignette;
    shadowLink = link;
}

void VectorLook::CheckShadow(int kind, int x, int y, int vignette, const FILLPARAM &fill, const OUTLINEPARAM &rings)
{
    if (kind < 0 || kind > kMaxShadowKind)
        RefuseLook("unknown shadow kind");
    if (x < -kMaxShadowOffset || x > kMaxShadowOffset || y < -kMaxShadowOffset || y > kMaxShadowOffset)
        RefuseLook("shadow offset out of range");
    if (vignette < 0 || vignette > kMaxShadowVignette)
        RefuseLook("shadow softening out of range");
    CheckFill(fill);
    if (rings.wRingCount > OUTLINEPARAM::kMaxRings)
        RefuseLook("too many outline rings");
    // Goes through all the slots of the array, including those past wRingCount, so an unused ring
    // must have a valid width too.
    for (const auto &r : rings.rings)
        if (r.wWidth > kMaxRingWidth)
            RefuseLook("outline ring too wide");
}

// The archive gets no note of withFill, so LoadHead must be called with the same value or the
// reads that follow start at the wrong place.
void VectorLook::StoreHead(Archive &ar, bool withFill) const
{
    StorePenParam(ar, pen);
    StoreArrowParam(ar, arrow);
    if (withFill)
        StoreFillParam(ar, fill);
}

void VectorLook::LoadHead(Archive &ar, bool withFill)
{
    LoadPenParam(ar, pen);
    LoadArrowParam(ar, arrow);
    CheckPen(pen);
    CheckArrow(arrow);
    if (withFill)
        LoadFill(ar, fill);
}

void VectorLook::CheckPen(const PENPARAM &p)
{
    if (p.nLineType < 0 || p.nLineType > kMaxLineType)
        RefuseLook("unknown line type");
    if (!InLookRange(p.dWidth, 0, kMaxLength))
        RefuseLook("line width out of range");
}

void VectorLook::CheckArrow(const ARROWPARAM &a)
{
    if (a.nShape < 0 || a.nShape > kMaxArrowShape || a.nEnds < 0 || a.nEnds > kMaxArrowEnds || a.nLengthMode < 0 ||
        a.nLengthMode > kMaxArrowLengthMode)
        RefuseLook("unknown arrow head");
    if (!InLookRange(a.dLength, 0, kMaxLength))
        RefuseLook("arrow length out of range");
}

// The gradient is checked whatever the fill mode: even a fill that does not use it must carry at
// least two stops and a bitmap size of at least 1.
void VectorLook::CheckFill(const FILLPARAM &f)
{
    if (f.nFillMode < 0 || f.nFillMode > kMaxFillMode || f.nHatch < 0 || f.nHatch > kMaxHatch)
        RefuseLook("unknown fill");
    const GRADPARAM &g = f.grad;
    if (g.nShape < 0 || g.nShape > kMaxGradShape || g.nBitmapSize < 1 || g.nBitmapSize > kMaxGradBitmap)
        RefuseLook("unknown gradient");
    if (g.nColorCount < 2 || g.nColorCount > kGradMaxStops)
        RefuseLook("gradient stop count out of range");
    // The angle has no limits beyond being finite, while the centre must also lie within
    // kMaxGradOffset on both axes.
    if (!std::isfinite(g.dAngle) || !InLookRange(g.ptOffset.x, -kMaxGradOffset, kMaxGradOffset) ||
        !InLookRange(g.ptOffset.y, -kMaxGradOffset, kMaxGradOffset))
        RefuseLook("gradient angle or centre out of range");
}

// Both the old and the current form end in the same check, so a converted old fill has to meet the
// same limits.
void VectorLook::LoadFill(Archive &ar, FILLPARAM &f)
{
    if (DocumentVersion(ar) <= kLastOldFillFileVersion)
        LoadOldFillParam(ar, f);
    else
        LoadFillParam(ar, f);
    CheckFill(f);
}

// Clamped because SetProperty takes rings as given. Loops that run to this count stay inside the
// array.
int VectorLook::RingCount() const
{
    return std::clamp(int(rings.wRingCount), 0, OUTLINEPARAM::kMaxRings);
}

double VectorLook::RingWidthSum() const
{
    double sum = 0;
    for (int i = 0; i < RingCount(); ++i)
        sum += rings.rings[i].wWidth;
    return sum;
}

// The stroke is centred on the outline, so each ring after the first adds its width on both sides.
// With ring widths 4, 3 and 2, the strokes for i = 0, 1 and 2 are 5, 11 and 15 wide.
double VectorLook::RingStrokeWidth(int i) const
{
    double w = 1.0 + rings.rings[0].wWidth;
    for (int k = 1; k <= i && k < OUTLINEPARAM::kMaxRings; ++k)
        w += 2.0 * rings.rings[k].wWidth;
    return w;
}

PENPARAM VectorLook::ShadowPen(ShadowRings rule) const
{
    PENPARAM p = pen;
    p.crColor = shadowFill.crFace;
    if (!RingsOn())
        return p;
    const int n = RingCount();
    // Here the stroke of the outermost ring takes the place of the pen's width, and with no rings
    // counted it is 1. Ring widths 4 and 3 give 11, or 12.1 when mitred.
    if (rule == ShadowRings::Replace) {
        p.nLineType = 1;
        p.dWidth = (n > 0 ? RingStrokeWidth(n - 1) : 1.0) * (MitredRings() ? 1.1 : 1.0);
        return p;
    }
    // RingStrokeWidth starts from 1, which is taken off because the pen's own width stands in for
    // it. A pen of 2 with rings of 4 and 3 becomes 2 + 11 - 1 = 12.
    if (n > 0)
        p.dWidth += RingStrokeWidth(n - 1) - 1.0;
    if (rule == ShadowRings::GrowSolid)
        p.nLineType = 1;
    return p;
}

PENPARAM VectorLook::BodyPen() const
{
    PENPARAM p = pen;
    if (RingsOn()) {
        p.nLineType = 1;
        p.crColor = ApplyPrintGamma(rings.rings[0].crColor);
        p.dWidth = rings.rings[0].wWidth * (MitredRings() ? 1.1 : 1.0);
    }
    return p;
}

void VectorLook::CorrectForPrinter(Dc *dc, PENPARAM &bodyPen, FILLPARAM *f) const
{
    if (!dc->IsPrinting())
        return;
    if (f)
        ApplyPrintGamma(*f);
    // With rings on, BodyPen has already put the ring colour through ApplyPrintGamma, and a second
    // pass would correct it twice.
    if (!RingsOn())
        bodyPen.crColor = ApplyPrintGamma(bodyPen.crColor);
}

// The id decides what type out must point to; id 1 only answers true and leaves out alone. For id
// 12, extra must point to 0 for the face colour or 1 for the back colour.
bool VectorLook::GetProperty(unsigned id, void *out, const int *extra) const
{
    switch (id) {
    case 1:
        return true;
    case 10:
        *static_cast<FILLPARAM *>(out) = fill;
        return true;
    case 12:
        if (!extra || (*extra != 0 && *extra != 1))
            return false;
        *static_cast<COLORREF *>(out) = *extra == 0 ? fill.crFace : fill.crBack;
        return true;
    case 20:
        *static_cast<PENPARAM *>(out) = pen;
        return true;
    default:
        return false;
    }
}

bool VectorLook::SetProperty(unsigned id, const void *in)
{
    switch (id) {
    case 1:
        return true;
    case 10:
        fill = *static_cast<const FILLPARAM *>(in);
        return true;
    case 20:
        pen = *static_cast<const PENPARAM *>(in);
        return true;
    case 30:
        arrow = *static_cast<const ARROWPARAM *>(in);
        return true;
    case 64:
        rings = *static_cast<const OUTLINEPARAM *>(in);
        return true;
    case 65:
        shadowFill = *static_cast<const FILLPARAM *>(in);
        return true;
    default:
        return false;
    }
}

// Takes 0.6 of the width, a little over the half that a centred stroke reaches. For a pen of 2
// with an arrow, the margin is 1.2 + 5 = 6.2 in length mode 0 and 1.2 + 15 = 16.2 in mode 2, since
// the head is reckoned from a width of at least 5.
double VectorLook::PenMargin(bool withArrow) const
{
    double m = 0.6 * pen.dWidth;
    if (withArrow && arrow.nEnds != 0) {
        double l = std::max(pen.dWidth, 5.0);
        switch (arrow.nLengthMode) {
        case 0:
            m += l;
            break;
        case 2:
            m += 3 * l;
            break;
        case 3:
            m += arrow.dLength;
            break;
        default:
            m += 2 * l;
            break;
        }
    }
    return m;
}

// The first matching pair wins and its result is not looked up again, so two pairs can swap two
// colours. Null pairs or no match give the colour back unchanged.
COLORREF ColorMap::Map(COLORREF c) const
{
    for (int i = 0; pairs && i < count; ++i)
        if (pairs[i].from == c)
            return pairs[i].to;
    return c;
}

// --- drawing ---

MiterScope::MiterScope(Dc *dc, bool mitred) : m_dc(dc)
{
    // The previous limit is kept in m_old for the destructor, which restores it only if m_set is
    // true.
    if (mitred && dc)
        m_set = dc->SetMiterLimit(6.0, &m_old);
}

MiterScope::~MiterScope()
{
    if (m_set)
        m_dc->SetMiterLimit(m_old);
}

void AdjustPenForOptions(PENPARAM &pen, FILLPARAM *fill, Dc *dc, DRAWOPTIONS *options)
{
    if (!options)
        return;
    const bool cut = pen.IsCutOrFold();
    // Done ahead of the return below, so that cut and fold lines take this colour on screen as
    // well.
    if (cut)
        pen.crColor = options->m_crCutLine;
    if (!dc->IsPrinting() && !options->m_bNoFrames)
        return;
    if (options->m_bNoRenderCache) {
        // Only the cut and fold lines go out.
        if (!cut)
            pen.nLineType = 0;
        if (fill)
            fill->nFillMode = 0;
    } else if (cut && !options->m_bDrawCutLines) {
        pen.nLineType = 0;
    }
}

void DrawVectorRings(Dc *dc, DRAWOPTIONS *options, const VectorLook &look, const VectorPassStyle &style,
                     const VectorGeometry &geometry)
{
    MiterScope miter(dc, look.MitredRings());
    const double factor = look.MitredRings() ? 1.1 : 1.0;
    // Runs from the outermost ring inwards, as each narrower stroke covers the middle of the one
    // before. With widths 4 and 3, a stroke of 11 is drawn and then one of 5, leaving 3 of the
    // outer ring visible on each side.
    for (int i = look.RingCount() - 1; i >= 0; --i) {
        PENPARAM pen;
        pen.nLineType = 1;
        pen.crColor = ApplyPrintGamma(look.rings.rings[i].crColor);
        pen.dWidth = look.RingStrokeWidth(i) * factor;
        FILLPARAM fill = look.fill;
        CLbFDC fdc(dc);
        fdc.m_bPrinting = dc->IsPrinting();
        SetFdcDrawParams(&pen, style.ringsFilled ? &fill : nullptr, style.ringsArrows ? &look.arrow : nullptr, &fdc,
                         nullptr, look.rings.wJoin);
        if (style.closed && options)
            fdc.m_bXorClip = options->m_bPrintInvert;
        geometry(fdc, {});
    }
}

// For 3 passes on an extent of 1000 by 500, the result is 3 * (2/3 + 4/3) = 6 layout units. Zero
// makes RenderShadow skip softening.
double SoftShadowDeviation(const CRectD &extent, int blurPasses)
{
    if (blurPasses <= 0)
        return 0;
    // Each pass of blur softens a shadow by a fixed share of a millimetre,
    // and a large shape's a little more, so that a step of the blur shows on
    // the smallest outline as on a large shape. Decided from the layout
    // alone: every device shows the same shadow.
    constexpr double kPerPass = 2.0 / 3, kPerPassOfSide = 0.004 / 3;
    const double side = std::max(extent.Width(), extent.Height());
    return std::min(blurPasses, 1000) * (kPerPass + kPerPassOfSide * std::max(side, 0.0));
}

// Expects the extent before softening: the deviation depends on its size, and passing in a result
// of this function would grow it again.
CRectD SoftShadowExtent(const CRectD &extent, int blurPasses)
{
    // The blur's tail beyond four deviations holds nothing that shows.
    CRectD out = extent;
    const double grow = 4 * SoftShadowDeviation(extent, blurPasses);
    InflateRectD(out, grow, grow);
    return out;
}

void RenderShadow(Dc *dc, CLbParts *part, const ShadowRender &render, const std::function<void(Dc *)> &draw)
{
    EffectRender effect;
    effect.extent = SoftShadowExtent(render.extent, render.blurPasses);
    effect.transparency = render.transparency;
    // The rendering is larger than the shadow's area, for the blur.
    if (const double deviation = SoftShadowDeviation(render.extent, render.blurPasses); deviation > 0) {
        // Drawn on a rendering made the same on every device (a tenth of a
        // millimetre a pixel, coarser for a large one), so that the screen,
        // the preview and the print show the same shadow whatever their
        // resolution. A wide blur then runs on that rendering reduced by
        // area to a few pixels a deviation, so that a softer shadow costs no
        // more than a sharp one: raised to the opacity the shape was drawn
        // with, a thin pen's shadow keeps its strength through the
        // reduction.
        constexpr double kPixelsPerDeviation = 3;
        effect.fixedScale = 1.0;
        // A deviation of 6 gives a scale of 0.5; at 3 or less the scale stays 1.
        effect.softenScale = std::min(1.0, kPixelsPerDeviation / deviation);
        // Across a blur's edge a grey of full strength changes by at most
        // 0.4 of its range a deviation: at 17 pixels a deviation no pixel
        // differs from its neighbour by more than three levels of 255.
        constexpr double kPlacedPerDeviation = 17;
        effect.placeScale = kPlacedPerDeviation / deviation;
        // Kept at 1 or more because the blur divides by it.
        const int units = std::max(effect.extent.ToCRect().Width(), 1);
        // Turns percent into an opacity out of 255: a transparency of 40 gives 153. The clamp at
        // 99 keeps the result at 2 or more.
        const int opacity = (25500 - std::clamp(render.transparency, 0, 99) * 255) / 100;
        effect.soften = [deviation, units, opacity](CScreen &image) {
            DibLayout l;
            // The deviation is converted by the mask's real width: 6 units on an extent 1048 wide,
            // rendered 524 pixels wide, make 3 pixels. An image without a mask is left alone.
            if (image.Mask() && GetDibLayout(image.Mask()->Block(), l))
                image.BlurShadowMask(deviation * l.width / units, opacity);
        };
        effect.softenLeavesNothing = [](const IntSize &) { return false; };
    }
    CDrawImage *cache = render.cache;
    const VectorLook *look = render.look;
    if (cache && look) {
        // The kept image serves only while its key still matches this part at this size; otherwise
        // null is returned.
        effect.findCached = [cache, part](const IntSize &size) -> CScreen * {
            return cache->m_pImage && cache->m_pKey && cache->m_pKey->IsSame(part, size) ? cache->m_pImage : nullptr;
        };
        effect.keep = [cache, part, look](CScreen &image, const IntSize &size) -> CScreen * {
            // The old image and key go before the new pair is stored. The key is built from the
            // look, then given the part and size that findCached compares, and the cache takes
            // ownership of it.
            cache->Free();
            auto key = std::make_unique<CStockParamShadow>(*look);
            key->Store(part, size);
            return cache->Keep(image, std::move(key));
        };
    }
    // The callbacks hold plain pointers to the cache, part and look, so these must stay alive
    // until this call returns.
    RenderThroughScreen(dc, effect, draw);
}
