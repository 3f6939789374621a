// Drawing of image parts: the rectangle the picture fills under its crop
// window, the plain drawing with adjustments, border and mosaic, the drop
// shadow, and the off-screen rendering that gives the picture's own mask,
// transparency, blur and the fade mask.
#include "foundation/Screen.h"
#include "foundation/Geometry.h"
#include "image/DibAdjust.h"
#include "image/DibDraw.h"
#include "image/DibEffects.h"
#include "parts/AppServices.h"
#include "parts/ImageStockParams.h"
#include "parts/LbImageParts.h"
#include "parts/PartGeometry.h"
#include "platform/DcRaster.h"
#include "platform/MulDiv.h"

#include <algorithm>
#include <cmath>

namespace {

using geom::kDegToRad;
// The longest side of the mask the shadow is cut to; shadows are soft, so a
// smaller copy of a large picture's mask does.
constexpr int kShadowMaskSide = 512;

// Brings an angle into one turn: -90 becomes 270 and 725 becomes 5. An infinite or NaN angle comes
// out as 0.
double Normalize360(double a)
{
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360;
    return std::isfinite(a) ? a : 0;
}

// Tells whether a printer needs the picture's pixels worked again by ApplyImageEffects. A die-cut
// shape counts only together with a die-cut option.
bool NeedsPrintEffect(const IMAGEEFFECT &e)
{
    return e.Contrast() != 0 || e.Brightness() != 0 || e.Gamma() != 1.0 || e.Monotone() != 0 ||
           (e.DieCutShape() != 0 && e.DieCutOption() != 0);
}

IntRect TruncImageRect(const CRectD &r)
{
    return {TruncCoord(r.left), TruncCoord(r.top), TruncCoord(r.right), TruncCoord(r.bottom)};
}

// A one-colour picture (1 bit, entry 0 the colour, entry 1 white) of the
// size of mask, carrying a copy of the mask; or a 64 x 64 one without mask.
std::unique_ptr<CDIB> ShadowPicture(COLORREF colour, const DIBMASK *mask)
{
    int w = 64, h = 64;
    DIBMASK copy;
    if (mask && !mask->IsEmpty() && mask->width > 0 && mask->height > 0) {
        w = mask->width;
        h = mask->height;
        // Both sides shrink by one factor: 2048 x 1000 becomes 512 x 250. The lower limit of 1
        // keeps a very thin picture from losing a side, as 5000 x 3 would.
        if (std::max(w, h) > kShadowMaskSide) {
            const double f = double(kShadowMaskSide) / std::max(w, h);
            w = std::max(1, int(w * f));
            h = std::max(1, int(h * f));
        }
        ResampleDibMask(*mask, &copy, w, h);
    }
    BITMAPINFOHEADER hd;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biBitCount = 1;
    hd.biClrUsed = 2;
    hd.biSizeImage = uint32_t(DibRowBytes(1, w) * uint64_t(h));
    MemBlock bits = MemBlock::Alloc(size_t(GetPackedDibSize(hd)));
    if (!bits)
        return nullptr;
    hd.Write(bits.data());
    // The colour table follows the header, four bytes an entry in the order blue, green, red,
    // reserved; entry 1 therefore starts at byte 4.
    uint8_t *t = bits.data() + kDibHeaderSize;
    t[0] = uint8_t(GetBValue(colour));
    t[1] = uint8_t(GetGValue(colour));
    t[2] = uint8_t(GetRValue(colour));
    t[4] = t[5] = t[6] = 255;
    auto dib = std::make_unique<CDIB>();
    if (dib->Attach(bits, copy.IsEmpty() ? nullptr : &copy) != IMG_OK)
        return nullptr;
    return dib;
}

} // namespace

// Takes out what changes tone, softness or opacity and keeps the rest of the record, crop window
// included, so that a mask or shadow drawn with it falls exactly where the picture does.
IMAGEEFFECT MaskDrawingRecord(const IMAGEEFFECT &e)
{
    IMAGEEFFECT m = e;
    m.SetTransparencyOn(0);
    m.SetReservedAdjustment(0);
    m.SetBrightness(0);
    m.SetContrast(0);
    m.SetMonotone(0);
    m.SetBlur(0);
    m.SetMosaic(0);
    m.SetGamma(1.0);
    return m;
}

bool ImageWindowIsEmpty(const IMAGEEFFECT &effect)
{
    // Assembles a signed little-endian 32-bit value byte by byte, which needs no alignment of the
    // record. Zero or less at either offset counts as an empty window, and GetImageRect then never
    // divides by its sides.
    auto raw = [&](size_t o) {
        const uint8_t *p = effect.data() + o;
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    };
    return raw(44) <= 0 || raw(48) <= 0;
}

// Stretches a duplicate of the fade mask to rect and turns it, leaving the caller's bits alone. On
// a turn, rect becomes the rectangle of the turned picture. The result is empty if duplicating,
// attaching or resizing fails; a failed turn gives the stretched mask unturned.
MemBlock RotateFadeMaskDib(const MemBlock &bits, IntRect &rect, double angle)
{
    CDIB fade;
    MemBlock copy = DuplicateDibBits(bits);
    if (!copy || fade.Attach(copy) != IMG_OK)
        return {};
    if (!Resize(fade, std::max(1, rect.Width()), std::max(1, rect.Height())))
        return {};
    // Only whole degrees are turned, and rounding comes before normalising so that 359.6 becomes
    // 360, then 0, and skips the turn.
    const double whole = Normalize360(std::round(angle));
    if (whole == 0)
        return fade.Detach();
    // Turned through a copy, so that after a failure the caller's rectangle still fits the
    // unturned mask.
    IntRect r = rect;
    MemBlock turned = fade.CreateTransformedBits(0, true, whole, r);
    if (!turned)
        return fade.Detach();
    rect = r;
    return turned;
}

// --- geometry of the picture ---

double CLbImageParts::GetDrawingAngle() const
{
    // A single flip mirrors the sense of rotation, so 30 degrees is drawn as 330. Two flips
    // together equal a half turn, which leaves the sense alone, and 30 stays 30.
    const int flips = m_wFlip & (FLIP_HORIZONTAL | FLIP_VERTICAL);
    const bool single = flips == FLIP_HORIZONTAL || flips == FLIP_VERTICAL;
    return Normalize360(single ? 360 - m_dAngle : m_dAngle);
}

// Works out the rectangle of the whole picture from the part's box, which shows only the crop
// window. The result is not rotated; callers pass GetDrawingAngle along with it when drawing.
CRectD CLbImageParts::GetImageRect()
{
    CRectD r = PointsBox();
    if (m_effect.DieCutShape() == 0 || ImageWindowIsEmpty(m_effect))
        return r;
    const double w = m_effect.WindowWidth(), h = m_effect.WindowHeight();
    const CPointD centre = r.CenterPoint();
    // The window's sides are percentages of the picture. With a box 200 wide and a window of 50,
    // gx is 200 / 50 * 50 * 0.5 = 100, making the picture 400 wide with the box as its middle
    // half.
    const double gx = r.Width() / w * (100 - w) * 0.5, gy = r.Height() / h * (100 - h) * 0.5;
    CRectD g(r.left - gx, r.top - gy, r.right + gx, r.bottom + gy);
    if (g.left > g.right)
        std::swap(g.left, g.right);
    if (g.top > g.bottom)
        std::swap(g.top, g.bottom);
    // Moving the window one way over the picture moves the picture the other way, hence the minus:
    // 400 wide with an offset of 10 gives -40. The clamp keeps the conversion to int within range.
    double sx = -double(MulDiv(int(std::clamp(g.Width(), -2e9, 2e9)), m_effect.WindowOffsetX(), 100));
    double sy = -double(MulDiv(int(std::clamp(g.Height(), -2e9, 2e9)), m_effect.WindowOffsetY(), 100));
    double angle = m_dAngle;
    if (m_wFlip & FLIP_HORIZONTAL) {
        sx = -sx;
        angle = Normalize360(360 - angle);
    }
    if (m_wFlip & FLIP_VERTICAL) {
        sy = -sy;
        angle = Normalize360(360 - angle);
    }
    // The shift runs along the picture's own axes, so it is turned about the box's centre by the
    // part's angle. Only the centre point is turned; the rectangle then follows it without
    // changing size.
    CPointD shifted(g.CenterPoint().x + sx, g.CenterPoint().y + sy);
    if (angle != 0)
        RotatePoint(angle * kDegToRad, centre.x, centre.y, shifted);
    const CPointD now = g.CenterPoint();
    g.OffsetRect(shifted.x - now.x, shifted.y - now.y);
    return g;
}

void CLbImageParts::GetShadowMargins(double minimum, double &mx, double &my)
{
    // Each margin is the largest of the demands, not their sum. With a minimum of 5, a border 20
    // wide asks for 12, and a shadow offset of 10 percent on a box 300 wide raises mx to 30.
    mx = my = minimum;
    if (m_effect.BorderOn())
        mx = my = std::max(minimum, m_effect.BorderWidth() * 0.6);
    if (m_shadow.nOn) {
        const CRectD box = PointsBox();
        mx = std::max(mx, std::fabs(m_shadow.nOffsetX * box.Width() / 100.0));
        my = std::max(my, std::fabs(m_shadow.nOffsetY * box.Height() / 100.0));
    }
}

// --- the picture drawn ---

const CDIB *CLbImageParts::PictureForDrawing(Dc *dc, IMAGEEFFECT &record, std::unique_ptr<CDIB> &printCopy,
                                             bool forMask)
{
    // Picks the picture and, in record, the adjustments to draw it with; the two must be used
    // together. The screen prefers the worked picture, then the reduced one. A printer gets the
    // whole picture when a reduced one stands in for it.
    const CDIB *picture = GetImageDib();
    if (m_pEffectImage) {
        record = m_appliedEffect;
        if (dc->IsPrinting() && m_pSmallImage && picture) {
            // Printers get the adjustments worked on the whole picture (its
            // pixels and mask are the picture's: the mask pass needs no copy).
            record = m_effect;
            if (forMask)
                return picture;
            if (NeedsPrintEffect(m_effect)) {
                IMAGEEFFECT applied = m_effect;
                // The caller's printCopy owns the new picture, so the pointer returned is good
                // only as long as that holder lives. The call gets a copy of the record, which
                // leaves m_effect as the user set it.
                printCopy = ApplyImageEffects(picture, &applied);
                if (printCopy) {
                    record = applied;
                    return printCopy.get();
                }
                // No print copy could be made, so the record goes back to the one belonging to the
                // effect picture returned below.
                record = m_appliedEffect;
            }
        }
        return m_pEffectImage;
    }
    record = m_effect;
    if (!dc->IsPrinting() && m_pSmallImage)
        return m_pSmallImage;
    return picture;
}

CDIB *CLbImageParts::DrawCopy(const CDIB *source, const IMAGEEFFECT &record, IntSize deviceSize, bool cacheable)
{
    CDIB *copy = m_drawCopy.Get(*source, record.Mosaic(), deviceSize, cacheable);
    if (copy)
        copy->m_maskDrawnByCaller = 1;
    return copy;
}

void CLbImageParts::DrawPicture(Dc *dc, DRAWOPTIONS *options, bool blackBackground, bool forMask)
{
    const IntRect dest = TruncImageRect(GetImageRect());
    const bool printing = dc->IsPrinting();
    const bool printPath = options && options->m_bPrintInvert;
    IMAGEEFFECT record;
    std::unique_ptr<CDIB> printCopy;
    const CDIB *picture = PictureForDrawing(dc, record, printCopy, forMask);
    if (!picture || picture->IsEmpty())
        return;
    IntSize size{0, 0};
    if (!printing) {
        size = {dest.Width(), dest.Height()};
        dc->LPtoDP(size);
        // Device sizes can come out negative where an axis runs the other way, while the copy is
        // asked for by plain size.
        size = {std::abs(size.cx), std::abs(size.cy)};
    }
    // The mask pass takes the copy the colour passes drew (the same key
    // finds it kept): a mask reduced on its own would pick other pixels of
    // the picture than its colour, and a clear pixel's black would show.
    // Printers get the picture whole, so its own mask serves there.
    CDIB *copy = forMask && printing ? nullptr : DrawCopy(picture, record, size, !printCopy && !printing);
    if (forMask) {
        // The picture's mask as a grey picture through the same geometry.
        const CDIB *source = nullptr;
        // The first candidate with a mask wins. The drawn copy leads because its mask matches the
        // pixels of the colour passes; the others stand in when it is null or has no mask.
        for (const CDIB *c : {static_cast<const CDIB *>(copy), picture, static_cast<const CDIB *>(m_pSmallImage),
                              static_cast<const CDIB *>(GetImageDib())})
            if (!source && c && !c->GetMask().IsEmpty())
                source = c;
        if (!source)
            return;
        CDIB grey;
        MemBlock bits = DuplicateDibBits(source->GetMask().hBits);
        if (!bits || grey.Attach(bits) != IMG_OK)
            return;
        // The grey values are coverage here, so a brightness or gamma change would falsify them.
        // Flip, rectangle and angle are those of the colour passes, which keeps mask and colour
        // aligned.
        const IMAGEEFFECT maskRecord = MaskDrawingRecord(m_effect);
        grey.DrawWithEffect(*dc, blackBackground, &maskRecord, m_wFlip, false, false, printPath, 0, dest,
                            GetDrawingAngle());
    } else if (copy) {
        copy->DrawWithEffect(*dc, blackBackground, &record, m_wFlip, printing, false, printPath, 0, dest,
                             GetDrawingAngle());
    }
    // printCopy is freed on return, so nothing derived from it may stay behind for a later paint
    // to find.
    if (printCopy || printing)
        m_drawCopy.Clear();
}

// Draws picture, ghost outline and border in that order, without the shadow. It serves direct
// drawing as well as both colour passes of RenderCacheBand, where blackPass names the background.
// An empty crop window suppresses the border too.
void CLbImageParts::DrawCachePass(Dc *dc, DRAWOPTIONS *options, bool blackPass)
{
    if (!m_pItem || (m_effect.DieCutShape() != 0 && ImageWindowIsEmpty(m_effect)))
        return;
    DrawPicture(dc, options, blackPass, false);
    DrawGhostOutline(dc, options);
    if (m_effect.BorderOn())
        DrawImageBorder(*dc, m_effect, m_wFlip, TruncImageRect(GetImageRect()), GetDrawingAngle());
}

void CLbImageParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames))
        return;
    if (m_shadow.nOn)
        DrawShadow(dc, options);
    DrawCachePass(dc, options, false);
}

void CLbImageParts::DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options)
{
    // The cached rendering holds only what DrawCachePass draws, so the shadow is painted
    // separately and beforehand to lie beneath it.
    if (m_shadow.nOn)
        DrawShadow(dc, options);
}

// --- the shadow ---

CLbImageItem *CLbImageParts::ShadowItem()
{
    // The reduced picture's mask is enough when it has one; otherwise the full picture's is used.
    // The key joins the colour with the version of that picture, so a change of either rebuilds
    // the item.
    const CDIB *source = m_pSmallImage && !m_pSmallImage->GetMask().IsEmpty() ? m_pSmallImage : GetImageDib();
    const ShadowItemKey key{m_shadow.crColor & 0xFFFFFF, PictureVersion(source)};
    if (m_pShadowItem && key == m_shadowItemKey)
        return m_pShadowItem;
    ReleaseItem(m_pShadowItem);
    // Cleared before building, so that after a failure the old key no longer describes an item
    // already released.
    m_shadowItemKey = {};
    auto picture = ShadowPicture(key.colour, source ? &source->GetMask() : nullptr);
    if (!picture)
        return nullptr;
    DIBMASK mask;
    MemBlock bits = picture->Detach(&mask);
    auto *item = new CLbImageItem;
    // This use belongs to m_pShadowItem; DrawShadow adds another for the part it lends the item
    // to.
    item->m_useCount = 1;
    item->m_nKind = 1;
    item->m_pDib = new CDIB;
    item->m_pDib->m_useCount = 1;
    if (item->m_pDib->Attach(bits, mask.IsEmpty() ? nullptr : &mask) != IMG_OK) {
        ReleaseItem(item);
        return nullptr;
    }
    m_pShadowItem = item;
    m_shadowItemKey = key;
    return item;
}

void CLbImageParts::DrawShadow(Dc *dc, DRAWOPTIONS *options)
{
    if (!m_pItem)
        return;
    CLbImageItem *item = ShadowItem();
    if (!item)
        return;
    // The shadow is a copy of the part holding the picture's outline in one
    // colour: no tone, effect or key colour of the picture applies to it.
    std::unique_ptr<CLbImageParts> shadow(new CLbImageParts(*this));
    BLOCKEFFECT effect = shadow->GetBlockEffect();
    // The shadow has its own blur, held to 0 to 10, so a setting of 15 softens like 10. It
    // replaces the block blur copied from the part.
    effect.nBlur = std::clamp(m_shadow.nBlur, 0, 10);
    shadow->SetBlockEffect(effect);
    IMAGEEFFECT record = MaskDrawingRecord(m_effect);
    record.SetSpecialEffect(0);
    record.SetDieCutOption(0);
    // The frame casts a shadow as well, so it takes the same single colour as the picture's
    // outline.
    if (m_effect.BorderOn())
        record.SetBorderColor(m_shadow.crColor);
    shadow->m_effect = record;
    // The copy must not cast a shadow itself, or drawing it would come back here again and again.
    shadow->m_shadow.nOn = 0;
    shadow->m_bLock = 0;
    shadow->m_bDropShadow = true;
    AddRefItem(item);
    shadow->m_pItem = item;
    // The screen's shadow of the last paint hands over what it made (its
    // render-cache key still decides whether the rendering fits).
    const bool screen = !dc->IsPrinting();
    // Swapping leaves each picture with one owner. The reduced picture is handed over only if it
    // was made from the same version, since a change of colour or mask gives the item a new one.
    if (screen && m_pShadowPart) {
        CLbImageParts &last = *m_pShadowPart;
        if (PictureVersion(last.GetImageDib()) == PictureVersion(item->m_pDib))
            std::swap(shadow->m_pSmallImage, last.m_pSmallImage);
        std::swap(shadow->m_drawImage.m_pImage, last.m_drawImage.m_pImage);
        std::swap(shadow->m_drawImage.m_pKey, last.m_drawImage.m_pKey);
        std::swap(shadow->m_drawCopy, last.m_drawCopy);
    }
    shadow->UpdateEffectImage();
    // Placed like the picture itself (drawing angle and crop shift alike),
    // moved by the offsets.
    const CRectD box = PointsBox();
    // Offsets are percentages of the box: 5 on a box 200 wide moves the shadow 10 units.
    shadow->Move(m_shadow.nOffsetX * box.Width() / 100.0, m_shadow.nOffsetY * box.Height() / 100.0);
    if (shadow->UseRenderCache(dc, options))
        shadow->DrawCached(dc, options, shadow.get());
    else
        shadow->DrawCachePass(dc, options, false);
    // Only a shadow made for the screen is kept for the next paint; a printer's is dropped here
    // and leaves the screen's untouched.
    if (screen)
        m_pShadowPart = std::move(shadow);
}

// --- off-screen rendering ---

void CLbImageParts::SoftenCacheMask(CScreen &screen, int s)
{
    // A line drawing's shadow would lose every stroke to the erosion.
    if (m_bDropShadow)
        screen.SoftenShadowMask(s, 50);
    else
        CLbRectParts::SoftenCacheMask(screen, s);
}

// Has to agree with SoftenCacheMask: a drop shadow is softened without the base class's erosion,
// so the base class's forecast does not apply to it.
bool CLbImageParts::SoftenLeavesNothing(const IntSize &size, int s)
{
    return !m_bDropShadow && CLbRectParts::SoftenLeavesNothing(size, s);
}

// Renders the band over white and over black, then the picture's mask the same way if it has one,
// and lets MakeBandMask combine them. Until then out holds the rendering over black. A failed
// rendering ends the band with false.
bool CLbImageParts::RenderCacheBand(RasterDc &band, const IntRect &extent, int transparency, DRAWOPTIONS *options,
                                    CScreen &out)
{
    auto render = [&](bool black, bool forMask, CScreen &target) {
        band.FillRect(extent, Brush::Solid(black ? RGB(0, 0, 0) : RGB(255, 255, 255)));
        const int saved = band.SaveDC();
        if (forMask) {
            DrawPicture(&band, options, black, true);
            if (m_effect.BorderOn()) {
                IMAGEEFFECT border = m_effect;
                // The border takes the background's own colour, so beneath it the two mask passes
                // look just as they do where nothing was drawn.
                border.SetBorderColor(black ? RGB(0, 0, 0) : RGB(255, 255, 255));
                DrawImageBorder(band, border, m_wFlip, TruncImageRect(GetImageRect()), GetDrawingAngle());
            }
        } else {
            DrawCachePass(&band, options, black);
        }
        band.RestoreDC(saved);
        band.End();
        return target.CreateFromBitmap(24, band.Image()) != nullptr;
    };
    CScreen overWhite;
    if (!render(false, false, overWhite) || !render(true, false, out))
        return false;

    // The picture's own mask, placed like the picture.
    CScreen maskScreen;
    bool withMask = false;
    const CDIB *picture = GetImageDib();
    if (picture && !picture->GetMask().IsEmpty()) {
        CScreen maskBlack;
        if (!render(false, true, maskScreen) || !render(true, true, maskBlack))
            return false;
        // Transparency stays 0 at this step because MakeBandMask receives the real percentage for
        // the final mask; giving it here too would count it twice.
        withMask = maskScreen.MakeAlphaMask(maskScreen, maskBlack, 0) != nullptr;
    }

    const FADEMASKPARAM fade = m_effect.FadeMask();
    MemBlock grey;
    IntRect r;
    if (fade.kind != 0) {
        double mx, my;
        // The fade spreads over the box widened by at least 5 units, and by more for a border or
        // shadow offset, not over the box alone.
        GetShadowMargins(5, mx, my);
        const CRectD box = PointsBox();
        IntPoint corners[2] = {{TruncCoord(box.left - mx), TruncCoord(box.top - my)},
                               {TruncCoord(box.right + mx), TruncCoord(box.bottom + my)}};
        band.LPtoDP(corners, 2);
        // The corners are sorted because device axes may run against the logical ones, and the
        // width and height used next must not be negative.
        r = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
             std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
        grey = CreateFadeMaskFor(fade, r.Width(), r.Height());
    }
    return MakeBandMask(out, overWhite, withMask ? &maskScreen : nullptr, grey, r, m_dAngle,
                        -band.GetViewportOrg().y, transparency);
}

// Chooses how the band's mask is made: a fade mask comes first and takes the picture's mask along,
// then the picture's mask alone, then plain coverage. out is both the rendering over black and the
// result.
bool MakeBandMask(CScreen &out, const CScreen &overWhite, const CScreen *maskScreen, const MemBlock &fade,
                  IntRect fadeRect, double angle, int rowOffset, int transparency)
{
    if (fade) {
        // The rectangle came in band rows; the offset takes the viewport origin out again, so the
        // fade runs on unbroken from band to band. With an origin of -256, rowOffset is 256 and a
        // top of -156 becomes 100.
        fadeRect.OffsetRect(0, rowOffset);
        MemBlock placed = RotateFadeMaskDib(fade, fadeRect, angle);
        DibLayout gl;
        // The size is read from the placed mask, since turning can change it. Right and bottom are
        // the last pixels inside: left 10 with width 100 gives 109.
        if (placed && GetDibLayout(placed, gl))
            return out.MakeMaskWithImage(overWhite, out, placed, fadeRect.left, fadeRect.top,
                                         fadeRect.left + gl.width - 1, fadeRect.top + gl.height - 1, rowOffset,
                                         transparency, maskScreen) != nullptr;
        return out.MakeCoverageMask(overWhite, out) != nullptr;
    }
    if (maskScreen)
        return out.MakeMergedMask(overWhite, out, transparency, maskScreen) != nullptr;
    return out.MakeAlphaMask(overWhite, out, transparency) != nullptr;
}
