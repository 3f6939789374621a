// Drawing of the page background: the fill of the label rectangle (colour,
// hatch, tiled gradient, or the picture by its fit mode or tiled through its
// crop window), the frame ring along the label's edge, and the off-screen
// rendering that transparency, disc-edge blur, fades and picture masks ask
// for.
#include "foundation/LbFDC.h"
#include "foundation/Screen.h"
#include "image/DibMask.h"
#include "parts/AppServices.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "parts/PartGeometry.h"
#include "platform/DcRaster.h"
#include "platform/DcRegion.h"
#include "platform/MulDiv.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// Mapping can turn an axis round and swap top with bottom; the order is restored because callers
// inset the result and take its width and height.
IntRect ToDevice(const Dc &dc, IntRect r)
{
    dc.LPtoDP(r);
    r.NormalizeRect();
    return r;
}

// Clip, plain fill, frame and cache extent all go through this conversion, so they agree on the
// label's edge.
IntRect TruncRect(const CRectD &r)
{
    return {TruncCoord(r.left), TruncCoord(r.top), TruncCoord(r.right), TruncCoord(r.bottom)};
}

// The answer counts cells along one side, so 4 means 16 tiles. An untiled fill is a grid of one
// cell and runs through the same code.
int TilesPerSide(const BGFILLPARAM &fill)
{
    if (!fill.Tiling())
        return 1;
    switch (fill.TileSize()) {
    case 1:
        return 4;
    case 2:
        return 6;
    default:
        return 2;
    }
}

// Calls fn(x, y, cellWidth, cellHeight) for every cell of an n x n grid over
// r; with alternate rows, odd rows start half a cell further left and have
// one cell more.
template <class F>
void ForEachCell(const CRectD &r, int n, bool alternate, F fn)
{
    // Cells are rounded up so that no strip is left bare: 100 units in 6 cells give 16.67 + 0.99,
    // cut to 17, and the grid covers 102, running slightly past the right edge.
    const int cw = int((r.right - r.left) / n + 0.99), ch = int((r.bottom - r.top) / n + 0.99);
    if (cw <= 0 || ch <= 0)
        return;
    const int left = TruncCoord(r.left), top = TruncCoord(r.top);
    for (int j = 0; j < n; ++j) {
        const bool shifted = alternate && (j % 2) == 1;
        // In the same example an odd row starts 8 units early, and its seventh cell carries it to
        // 111, past the 100 needed. Without that extra cell the row would end at 94.
        const int x0 = shifted ? left - cw / 2 : left;
        const int cells = shifted ? n + 1 : n;
        for (int i = 0; i < cells; ++i)
            fn(x0 + i * cw, top + j * ch, cw, ch);
    }
}

template <class R>
void GradientToFill(const R &rec, FILLPARAM &f, int bitmapSize)
{
    f.nFillMode = 3;
    f.grad.nShape = rec.GradShape();
    f.grad.nBitmapSize = bitmapSize;
    f.grad.dAngle = -rec.GradAngle();
    f.grad.ptOffset = {rec.GradOffsetX(), rec.GradOffsetY()};
    f.grad.nColorCount = rec.ColorCount();
    for (int i = 0; i < kGradMaxStops; ++i) {
        f.grad.nPositions[i] = rec.StopPosition(i);
        f.grad.crColors[i] = rec.StopColor(i);
    }
    f.grad.wFlags = rec.GradWord(0);
    f.grad.wParam1 = rec.GradWord(1);
    f.grad.wParam2 = rec.GradWord(2);
    f.grad.wReserved1 = rec.GradWord(3);
    f.grad.wReserved2 = rec.GradWord(4);
}

// One rectangle through the drawing context with the fill and, for pattern
// fills, the picture as the pattern.
void FillRectThroughFdc(Dc *dc, const FILLPARAM &fill, const CDIB *pattern, int l, int t, int r, int b)
{
    // The pattern is passed as a view of the picture's own bytes, not a copy, so the picture must
    // stay unchanged until DrawRect returns. It reaches the context only for fill mode 4; a
    // picture given along with a gradient is ignored.
    CLbFDC fdc(dc);
    std::span<const uint8_t> bytes;
    if (pattern && !pattern->IsEmpty())
        bytes = std::span<const uint8_t>(pattern->GetBits().data(), pattern->GetBits().size());
    SetFdcDrawParams(nullptr, &fill, nullptr, &fdc, fill.nFillMode == 4 ? &bytes : nullptr, 0);
    fdc.DrawRect(l, t, r, b, 0, (l + r) / 2, (t + b) / 2);
}

} // namespace

// --- fills ---

namespace {
// Colour, hatch (face and back colours as given), gradient or pattern.
template <class R>
FILLPARAM RecordToFill(const R &r, COLORREF face, COLORREF back, int gradientBitmapSize)
{
    FILLPARAM f{};
    f.grad = GRADPARAM{};
    switch (r.Kind()) {
    case BG_HATCH:
        f.nFillMode = 2;
        f.nHatch = r.Hatch();
        f.crFace = face;
        f.crBack = back;
        break;
    case BG_GRADIENT:
        GradientToFill(r, f, gradientBitmapSize);
        break;
    case BG_IMAGE:
        // Only the mode is set here; the picture's bytes are supplied separately by
        // FillRectThroughFdc.
        f.nFillMode = 4;
        break;
    default:
        f.nFillMode = 1;
        f.crFace = r.Color();
        break;
    }
    return f;
}
} // namespace

FILLPARAM BgFillToFillParam(const CLbBackGround &bg, int gradientBitmapSize)
{
    return RecordToFill(bg.m_fill, bg.m_fill.Color(), bg.m_fill.Color2(), gradientBitmapSize);
}

FILLPARAM BgFrameToFillParam(const CLbBackGround &bg, int gradientBitmapSize)
{
    // The frame's hatch lines take its first colour.
    return RecordToFill(bg.m_frame, bg.m_frame.Color2(), bg.m_frame.Color(), gradientBitmapSize);
}

// --- regions ---

Region LabelShapeRegion(const IntRect &r, int shape)
{
    switch (shape) {
    case 1:
    case 3:
        return Region::FromEllipse(r);
    case 4: {
        // The circle spans the longer side and is then cut by the rectangle: a 100 by 60 label
        // gets a circle 100 across, leaving rounded left and right ends with flat top and bottom.
        // Adding side back to the left edge, not side / 2 to the centre, keeps an odd width whole.
        const int side = std::max(r.Width(), r.Height());
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        Region out;
        out.Combine(Region::FromRect(r),
                    Region::FromEllipse({cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side}),
                    RGN_AND);
        return out;
    }
    case 5:
        return Region::FromRoundRect(r, r.Width() / 5, r.Height() / 5);
    default:
        return Region::FromRect(r);
    }
}

// Makes the ring in device units by taking an inner label shape out of an outer one. As the inner
// shape lies within the outer, the exclusive-or leaves just the band between them. Returns false
// when there is nothing to clip to.
bool BuildFrameRingRegion(Dc *dc, Region *out, int width, int shape, IntRect rect)
{
    if (!dc || !out)
        return false;
    IntRect outer = ToDevice(*dc, rect), inner;
    if (dc->IsPrinting()) {
        IntRect r = rect;
        r.NormalizeRect();
        // For printing the width is taken off in logical units and the result mapped; the screen
        // insets whole pixels instead.
        inner = ToDevice(*dc, {r.left + width, r.top + width, r.right - width, r.bottom - width});
    } else {
        IntSize w{width, width};
        dc->LPtoDP(w);
        // A frame too thin for the zoom maps to 0 pixels; at least one is kept so that it stays
        // visible.
        const int px = std::max(1, std::abs(w.cx)), py = std::max(1, std::abs(w.cy));
        inner = {outer.left + px, outer.top + py, outer.right - px, outer.bottom - py};
        if (shape != 1 && shape != 3 && shape != 4 && shape != 5)
            inner.left += 1;
    }
    Region ring;
    // When the frame is as thick as half the label no inside is left, and the ring becomes the
    // whole shape: 10 pixels wide with 5 on each side leaves 0.
    if (inner.Width() > 0 && inner.Height() > 0)
        ring.Combine(LabelShapeRegion(outer, shape), LabelShapeRegion(inner, shape), RGN_XOR);
    else
        ring = LabelShapeRegion(outer, shape);
    *out = ring;
    return !ring.IsEmpty();
}

// Cuts a round hole out of the label shape. The hole's diameter is the longer side after margin is
// taken off all round, so a 120 by 120 label with margin 40 gets a centred hole 40 across. Margin
// 0 means no hole.
bool BuildHoledLabelRegion(Dc *dc, Region *out, int margin, int shape, IntRect rect)
{
    if (!dc || !out)
        return false;
    const IntRect device = ToDevice(*dc, rect);
    Region label = LabelShapeRegion(device, shape);
    if (margin == 0) {
        *out = label;
        return !label.IsEmpty();
    }
    IntRect r = rect;
    r.NormalizeRect();
    r = {r.left + margin, r.top + margin, r.right - margin, r.bottom - margin};
    const int side = std::max(r.Width(), r.Height());
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const IntRect square = ToDevice(*dc, {cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side});
    Region holed;
    holed.Combine(label, Region::FromEllipse(square), RGN_XOR);
    *out = holed;
    return !holed.IsEmpty();
}

// --- drawing ---

void CLbBackGround::GetDrawArguments(IntRect &target, int &shape, int &margin, bool &holeClip) const
{
    target = m_args.hasTarget ? m_args.target : IntRect{};
    shape = m_args.shape;
    margin = m_args.margin;
    holeClip = m_args.holeClip;
}

// A given target is used as it stands; only the box of the part's own points is widened by the
// margin.
CRectD CLbBackGround::WorkRect() const
{
    if (m_args.hasTarget)
        return CRectD(m_args.target.left, m_args.target.top, m_args.target.right, m_args.target.bottom);
    CRectD r = PointsBox();
    return CRectD(r.left - m_args.margin, r.top - m_args.margin, r.right + m_args.margin, r.bottom + m_args.margin);
}

void CLbBackGround::DrawBackground(Dc *dc, DRAWOPTIONS *options, const IntRect *target, int shape, int margin,
                                   bool holeClip)
{
    if (!dc)
        return;
    if (UseRenderCache(dc, options))
        DrawThroughScreen(dc, options, target, shape, margin, holeClip);
    else
        DrawDirect(dc, options, target, shape, margin, holeClip);
}

// Takes what the short call cannot pass from m_args, but only while DrawThroughScreen has marked
// them active. Otherwise the part's own box is drawn as a plain rectangle without margin or hole.
void CLbBackGround::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (m_args.active)
        DrawDirect(dc, options, m_args.hasTarget ? &m_args.target : nullptr, m_args.shape, m_args.margin,
                   m_args.holeClip);
    else
        DrawDirect(dc, options, nullptr, 0, 0, false);
}

// Draws the picture in one of two ways: placed once by the fit mode, or through the crop window in
// each tile. With forMask the picture's mask is drawn in its place by the same geometry, so that
// both renderings line up.
void CLbBackGround::DrawImageFill(Dc *dc, DRAWOPTIONS *options, const CRectD &r, int tiles, bool forMask)
{
    const CDIB *picture = GetImage();
    const CDIB *source = m_pEffectImage ? m_pEffectImage : picture;
    // The prepared effect image goes with the effect it was made by, the plain picture with the
    // current one; the two must not be mixed.
    IMAGEEFFECT record = m_pEffectImage ? m_appliedEffect : m_effect;
    if (!source || source->IsEmpty() || !picture || picture->GetHeight() <= 0)
        return;
    CDIB grey;
    if (forMask) {
        if (picture->GetMask().IsEmpty())
            return;
        // The grey picture gets a duplicate, so attaching it leaves the picture's own mask block
        // alone.
        MemBlock bits = DuplicateDibBits(picture->GetMask().hBits);
        if (!bits || grey.Attach(bits) != IMG_OK)
            return;
        source = &grey;
        record = MaskDrawingRecord(record);
    }
    // A damaged window of 0 % shows nothing.
    if (ImageWindowIsEmpty(record))
        return;
    const bool printPath = options && options->m_bPrintInvert;
    // Proportions come from the original picture even when the effect image or the mask is what
    // gets drawn.
    const double aspect = double(picture->GetWidth()) / picture->GetHeight();
    // The screen draws a large picture from a copy of the size it is shown
    // at, kept between paints; printers get the whole picture.
    auto drawn = [&](int w, int h) -> CDIB & {
        IntSize size{w, h};
        dc->LPtoDP(size);
        size = {std::abs(size.cx), std::abs(size.cy)};
        if (forMask || dc->IsPrinting() || !ReducedPicture::Reduces(*source, size))
            return const_cast<CDIB &>(*source);
        CDIB *copy = m_screenPicture.Get(*source, 0, size, true);
        if (!copy)
            return const_cast<CDIB &>(*source);
        // The copy outlives this paint, so the flag is carried over each time to match the source
        // as it is now.
        copy->m_maskDrawnByCaller = source->m_maskDrawnByCaller;
        return *copy;
    };
    const bool window = m_nFitMode == FIT_WINDOW || m_fill.Tiling() || record.DieCutShape() != 0 ||
                        record.WindowWidth() != 100 || record.WindowHeight() != 100 ||
                        record.WindowOffsetX() != 0 || record.WindowOffsetY() != 0;
    if (!window) {
        const double W = r.right - r.left, H = r.bottom - r.top;
        CRectD placed = r;
        auto centreWidth = [&](double w) {
            placed.left = r.left + (W - w) / 2;
            placed.right = placed.left + w;
        };
        auto centreHeight = [&](double h) {
            placed.top = r.top + (H - h) / 2;
            placed.bottom = placed.top + h;
        };
        switch (m_nFitMode) {
        case FIT_HEIGHT:
            centreWidth(H * aspect);
            break;
        case FIT_WIDTH:
            centreHeight(W / aspect);
            break;
        case FIT_STRETCH:
            break;
        default:
            // The default covers the whole rectangle and lets the excess be clipped. For 200 by
            // 100 and a 3:2 picture, 2 is above 1.5, so the width stays and the height becomes
            // 133, about 17 over at top and bottom. The H test keeps a flat rectangle from
            // dividing by zero.
            if (H > 0 && W / H <= aspect)
                centreWidth(H * aspect);
            else
                centreHeight(W / aspect);
            break;
        }
        const int saved = dc->SaveDC();
        const IntRect clip = TruncRect(r), dest = TruncRect(placed);
        dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
        drawn(dest.Width(), dest.Height())
            .DrawWithEffect(*dc, false, &record, 0, dc->IsPrinting(), true, printPath, 0, dest, 0);
        dc->RestoreDC(saved);
        return;
    }
    // The window path: the picture placed in every tile through its window.
    const int cw = int((r.right - r.left) / tiles + 0.99), ch = int((r.bottom - r.top) / tiles + 0.99);
    // The size at which the window's share of the picture fills the cell: a 100-unit cell and a 50
    // % window need 200.
    int w = MulDiv(cw, 100, record.WindowWidth()), h = MulDiv(ch, 100, record.WindowHeight());
    // The shorter direction is enlarged, never the longer cut down, so the proportions hold and
    // the window stays filled: 200 by 100 at 3:2 becomes 200 by 133.
    if (h > 0 && double(w) / h > aspect)
        h = int(w / aspect);
    else
        w = int(h * aspect);
    // Centres the picture on the cell, then shifts it against the window's offset, in percent of
    // the picture's size: cell 100, picture 200 and offset 10 give -50 - 20 = -70.
    const int ox = (cw - w) / 2 - MulDiv(w, record.WindowOffsetX(), 100);
    const int oy = (ch - h) / 2 - MulDiv(h, record.WindowOffsetY(), 100);
    const double rotation = record.CropRotation();
    CDIB &draw = drawn(w, h);
    // The screen shows every tile from one copy of what the window shows,
    // made once per zoom: a small or turned window otherwise means the
    // whole picture enlarged or turned again on every paint.
    if (!forMask && m_tileCopy.Prepare(*dc, draw, record, {cw, ch}, {ox, oy, ox + w, oy + h}, rotation)) {
        ForEachCell(r, tiles, m_fill.AlternateRows() != 0,
                    [&](int x, int y, int, int) { m_tileCopy.DrawTile(*dc, {x, y}); });
        return;
    }
    ForEachCell(r, tiles, m_fill.AlternateRows() != 0, [&](int x, int y, int cellW, int cellH) {
        // The picture usually reaches beyond its cell, so each tile is clipped alone. Restoring
        // after each one is needed because clips only narrow: without it the second cell would
        // meet the first one's clip and show nothing.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(x, y, x + cellW, y + cellH);
        draw.DrawWithEffect(*dc, false, &record, 0, dc->IsPrinting(), true, printPath, 0,
                            {x + ox, y + oy, x + ox + w, y + oy + h}, rotation);
        dc->RestoreDC(saved);
    });
}

// Paints the fill first and the frame over it, each inside its own saved state, so the hole clip
// set for the fill no longer applies to the frame.
void CLbBackGround::DrawDirect(Dc *dc, DRAWOPTIONS *options, const IntRect *target, int shape, int margin,
                               bool holeClip)
{
    if (!dc)
        return;
    if (options && (dc->IsPrinting() || options->m_bNoFrames) && options->m_bNoRenderCache)
        return;
    RefreshEffectImage();
    const DrawArguments saved = m_args;
    // The arguments are swapped in just long enough for WorkRect to read them, then put back, as
    // DrawThroughScreen may still be relying on its own set.
    m_args = {m_args.active, target ? *target : IntRect{}, target != nullptr, shape, margin, holeClip};
    const CRectD r = WorkRect();
    m_args = saved;
    int gradientSize = target ? std::abs(target->Height()) : 512;

    const int level = dc->SaveDC();
    if (target && holeClip) {
        Region hole;
        if (BuildHoledLabelRegion(dc, &hole, margin, shape, *target))
            dc->ExtSelectClipRgn(&hole, RGN_AND);
    }
    const int tiles = TilesPerSide(m_fill);
    switch (m_fill.Kind()) {
    case BG_GRADIENT: {
        if (dc->IsPrinting() && AppServices::Get().GetProfileInt("Config", "PrintResolution", 0) == 1)
            gradientSize *= 2;
        const FILLPARAM fill = BgFillToFillParam(*this, gradientSize);
        ForEachCell(r, tiles, m_fill.AlternateRows() != 0, [&](int x, int y, int cw, int ch) {
            // Each cell is drawn one unit larger both ways, so neighbours overlap and rounding
            // leaves no gap between them.
            FillRectThroughFdc(dc, fill, GetImage(), x, y, x + cw + 1, y + ch + 1);
        });
        break;
    }
    case BG_IMAGE:
        DrawImageFill(dc, options, r, tiles, false);
        break;
    default: {
        const IntRect t = TruncRect(r);
        FillRectThroughFdc(dc, BgFillToFillParam(*this, gradientSize), nullptr, t.left, t.top, t.right, t.bottom);
        break;
    }
    }
    dc->RestoreDC(level);

    if (m_bFrameOn) {
        const int frameLevel = dc->SaveDC();
        IntRect fr = TruncRect(r);
        if (dc->IsPrinting())
            fr = {fr.left - 2, fr.top - 2, fr.right + 2, fr.bottom + 2};
        Region ring;
        if (BuildFrameRingRegion(dc, &ring, m_frame.Width(), shape, fr)) {
            dc->SelectClipRgn(&ring);
            // The fill covers the whole ring, also the part a printer's
            // ring reaches beyond the label.
            const CDIB *frameImage = m_pFrameImage ? m_pFrameImage->m_pDib : nullptr;
            FillRectThroughFdc(dc, BgFrameToFillParam(*this, gradientSize), frameImage, fr.left, fr.top, fr.right,
                               fr.bottom);
        }
        dc->RestoreDC(frameLevel);
    }
}

// The cache calls back without the drawing arguments, so they are parked in m_args for
// GetCacheExtent and RenderCacheBand to read. They must stay set until DrawCached returns.
void CLbBackGround::DrawThroughScreen(Dc *dc, DRAWOPTIONS *options, const IntRect *target, int shape, int margin,
                                      bool holeClip)
{
    if (!dc)
        return;
    RefreshEffectImage();
    const DrawArguments saved = m_args;
    m_args = {true, target ? *target : IntRect{}, target != nullptr, shape, margin, holeClip};
    DrawCached(dc, options, this);
    m_args = saved;
}

CRectD CLbBackGround::GetCacheExtent()
{
    const CRectD r = WorkRect();
    const IntRect t = TruncRect(r);
    return CRectD(t.left, t.top, t.right, t.bottom);
}

// Finds out what the background covers by drawing it over white and again over black: a pixel
// alike in both is opaque, while one that is 255 in the first and 0 in the second was never
// painted. MakeBandMask receives both renderings along with the picture's mask and the fade.
bool CLbBackGround::RenderCacheBand(RasterDc &band, const IntRect &extent, int transparency, DRAWOPTIONS *options,
                                    CScreen &out)
{
    const IntRect *target = m_args.hasTarget ? &m_args.target : nullptr;
    auto render = [&](bool black, bool forMask, CScreen &into) {
        band.FillRect(extent, Brush::Solid(black ? RGB(0, 0, 0) : RGB(255, 255, 255)));
        const int level = band.SaveDC();
        if (forMask)
            DrawImageFill(&band, options, WorkRect(), TilesPerSide(m_fill), true);
        else
            DrawDirect(&band, options, target, m_args.shape, m_args.margin, m_args.holeClip);
        band.RestoreDC(level);
        band.End();
        return into.CreateFromBitmap(24, band.Image()) != nullptr;
    };
    CScreen overWhite;
    // The black rendering comes second and stays in out, which is the screen handed back to the
    // caller.
    if (!render(false, false, overWhite) || !render(true, false, out))
        return false;

    CScreen maskScreen;
    bool withMask = false;
    const CDIB *picture = GetImage();
    if (m_fill.Kind() == BG_IMAGE && picture && !picture->GetMask().IsEmpty()) {
        CScreen maskBlack;
        // The mask is drawn over both grounds too, since the picture may leave parts of the label
        // uncovered.
        if (!render(false, true, maskScreen) || !render(true, true, maskBlack))
            return false;
        withMask = maskScreen.MakeAlphaMask(maskScreen, maskBlack, 0) != nullptr;
    }

    const FADEMASKPARAM fade = m_appliedEffect.FadeMask();
    MemBlock grey;
    IntRect r;
    if (m_fill.Kind() == BG_IMAGE && fade.kind != 0) {
        r = TruncRect(WorkRect());
        // The fade is made in the band's pixels, so the rectangle is mapped before its size is
        // taken; without a fade both it and the block stay empty.
        band.LPtoDP(r);
        r.NormalizeRect();
        grey = CreateFadeMaskFor(fade, r.Width(), r.Height());
    }
    return MakeBandMask(out, overWhite, withMask ? &maskScreen : nullptr, grey, r, m_dAngle,
                        -band.GetViewportOrg().y, transparency);
}

void CLbBackGround::SoftenCacheMask(CScreen &screen, int s)
{
    // The edge blur of disc labels: mode 0 softens the inner circle only,
    // so the outer margin of the rendering stays opaque.
    screen.ErodeMaskWithMargin(s, m_nCdEdgeMode != 0);
}

// Needs only the size, so it can be asked before a screen exists. Its last flag is true for mode
// 0, the reverse of the one SoftenCacheMask passes.
bool CLbBackGround::SoftenLeavesNothing(const IntSize &size, int s)
{
    return CScreen::ErodeLeavesNothing(size.cx, size.cy, s, 50, m_nCdEdgeMode == 0);
}
