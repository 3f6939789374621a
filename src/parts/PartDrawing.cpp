// Drawing of parts: the grey frames, the base drawings, the exclusive-or
// feedback while dragging, and the render cache through which a part with
// transparency or a blurred edge is drawn.
#include "foundation/Screen.h"
#include "foundation/Geometry.h"
#include "parts/AppServices.h"
#include "parts/EffectRender.h"
#include "parts/HostWindow.h"
#include "parts/LbGroupParts.h"
#include "parts/LbParts.h"
#include "parts/LbRectParts.h"
#include "parts/OffscreenCompose.h"
#include "parts/PartGeometry.h"
#include "parts/StockParamParts.h"
#include "platform/Dc.h"
#include "platform/DcRaster.h"
#include "platform/DcRegion.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {
using geom::kDegToRad;
constexpr COLORREF kFrameGrey = RGB(200, 200, 200);

IntPoint ToLogical(const CPointD &p)
{
    return {RoundToInt(p.x), RoundToInt(p.y)};
}

void PolylineD(Dc &dc, const CPointD *pts, int n, bool closed)
{
    if (n <= 0 || !pts)
        return;
    std::vector<IntPoint> v;
    v.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i)
        v.push_back(ToLogical(pts[i]));
    if (closed)
        v.push_back(v.front());
    dc.Polyline(v.data(), int(v.size()));
}

std::unique_ptr<Dc> TrackingDC(CLbEventDefine *host)
{
    return host ? host->GetTrackingDC() : nullptr;
}

void TrackClosed(CLbEventDefine *host, const CPointD c[4])
{
    if (auto dc = TrackingDC(host))
        PolylineD(*dc, c, 4, true);
}

// The four corners of the turned rectangle whose opposite corners are t0
// and t1.
void FrameFromTurned(const CPointD &t0, const CPointD &t1, double degrees, CPointD out[4])
{
    CPointD pts[2] = {t0, t1};
    CPointD c((t0.x + t1.x) / 2, (t0.y + t1.y) / 2);
    if (degrees != 0)
        RotatePoints(-degrees * kDegToRad, c.x, c.y, 2, pts);
    BoxCorners(BoxOf(2, pts), out);
    if (degrees != 0)
        RotatePoints(degrees * kDegToRad, c.x, c.y, 4, out);
}

// The grey frame of a part while editing.
void DrawGreyFrame(CLbParts &part, Dc *dc, DRAWOPTIONS *options)
{
    int count = 0;
    auto poly = part.GetSelectionPolygon(options, count, 0);
    int saved = dc->SaveDC();
    dc->SelectPen(Pen::Create(PS_SOLID, 0, kFrameGrey));
    PolylineD(*dc, poly.get(), count, false);
    dc->RestoreDC(saved);
}

// The device pixels under a device rectangle as a 24-bit picture; black
// where the device has nothing to read back.
bool CaptureDevice(const Dc &dc, const IntRect &device, CScreen &out)
{
    const QImage *img = dc.ReadBackImage();
    if (!img)
        return false;
    QImage part = img->copy(device.left, device.top, device.Width(), device.Height());
    return out.CreateFromBitmap(24, part) != nullptr;
}

// The picture with its mask as alpha, for devices that cannot be read back:
// the device's own compositing then blends it.
QImage ToArgb(const CScreen &screen)
{
    DibLayout img, mask;
    if (!screen.Image() || !screen.Mask() || !GetDibLayout(screen.Image()->Block(), img) ||
        !GetDibLayout(screen.Mask()->Block(), mask) || img.bitCount != 24 || mask.bitCount != 8 ||
        img.width != mask.width || img.height != mask.height)
        return {};
    QImage out(img.width, img.height, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < img.height; ++y) {
        const uint8_t *src = img.row(screen.Image()->GetData(), y);
        const uint8_t *m = mask.row(screen.Mask()->GetData(), y);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < img.width; ++x)
            dst[x] = qRgba(src[3 * x + 2], src[3 * x + 1], src[3 * x], m[x]);
    }
    return out;
}

bool DrawPacked(Dc &dc, const IntRect &r, const CMemory &block, int srcWidth, int srcHeight)
{
    std::span<const uint8_t> bytes(block.GetData(), block.GetSize());
    return dc.StretchPackedDib(r.left, r.top, r.Width(), r.Height(), 0, 0, srcWidth, srcHeight, bytes, SRCCOPY);
}

// The picture blended over the device pixels under it, straight from the
// device's own image into one the size of the area: the same sums as
// CScreen::BlendWithMask over a captured copy, without the copy, the
// 24-bit conversions and the packed picture between. Null where the picture
// or the device is not of the plain kind (24-bit picture, 8-bit mask, a
// 32-bit device without alpha): the caller then takes the general way.
QImage BlendOverDevice(const Dc &dc, const CScreen &image, const IntRect &sub, const IntRect &under)
{
    const QImage *dev = dc.ReadBackImage();
    DibLayout il, ml;
    if (!dev || dev->format() != QImage::Format_RGB32 || !image.Image() || !image.Mask() ||
        !GetDibLayout(image.Image()->Block(), il) || !GetDibLayout(image.Mask()->Block(), ml) || il.bitCount != 24 ||
        ml.bitCount != 8 || ml.width != il.width || ml.height != il.height || sub.left < 0 || sub.top < 0 ||
        sub.right > il.width || sub.bottom > il.height || sub.Width() != under.Width() ||
        sub.Height() != under.Height() || sub.IsRectEmpty())
        return {};
    const int w = sub.Width(), h = sub.Height();
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QRect devRect = dev->rect();
    for (int y = 0; y < h; ++y) {
        const uint8_t *ir = il.row(image.Image()->GetData(), sub.top + y) + 3 * size_t(sub.left);
        const uint8_t *mr = ml.row(image.Mask()->GetData(), sub.top + y) + sub.left;
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        const int dy = under.top + y;
        const QRgb *dr = dy >= 0 && dy < devRect.height() ? reinterpret_cast<const QRgb *>(dev->constScanLine(dy))
                                                          : nullptr;
        for (int x = 0; x < w; ++x, ir += 3) {
            const int dx = under.left + x;
            // Outside the device a captured copy reads black.
            const QRgb b = dr && dx >= 0 && dx < devRect.width() ? dr[dx] : 0;
            const int m = mr[x];
            o[x] = qRgb(CScreen::MaskBlend(ir[2], qRed(b), m), CScreen::MaskBlend(ir[1], qGreen(b), m),
                        CScreen::MaskBlend(ir[0], qBlue(b), m));
        }
    }
    return out;
}

int FloorTo(int v, int f)
{
    int m = v % f;
    return m < 0 ? v - (m + f) : v - m;
}
} // namespace

// --- the render cache member ---

CDrawImage::~CDrawImage()
{
    Free();
}

void CDrawImage::Free()
{
    delete m_pImage;
    m_pImage = nullptr;
    delete m_pKey;
    m_pKey = nullptr;
}

CScreen *CDrawImage::Keep(CScreen &image, std::unique_ptr<CStockParamParts> key)
{
    Free();
    auto kept = std::make_unique<CScreen>();
    kept->SetImage(image.TakeImage());
    kept->SetMask(image.TakeMask());
    m_pImage = kept.release();
    m_pKey = key.release();
    return m_pImage;
}

void CLbParts::FreeRenderCache()
{
    m_drawImage.Free();
}

// --- handles and feedback ---

void CLbParts::DrawHandles(Dc *dc, CLbEventDefine *host, int a, int b)
{
    if (host)
        host->DrawHandles(dc, this, a, b);
}

int CLbParts::TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    auto dc = TrackingDC(host);
    if (!dc || !m_nPoints)
        return 1;
    std::vector<CPointD> pts(GetPoints(), GetPoints() + m_nPoints);
    ScalePoints(centre, pts.data(), sx, sy);
    PolylineD(*dc, pts.data(), int(pts.size()), false);
    return 1;
}

void CLbParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (index < 0 || uint32_t(index) >= m_nPoints)
        return;
    auto dc = TrackingDC(host);
    if (!dc)
        return;
    std::vector<CPointD> pts(GetPoints(), GetPoints() + m_nPoints);
    pts[size_t(index)].x += dx;
    pts[size_t(index)].y += dy;
    PolylineD(*dc, pts.data(), int(pts.size()), false);
}

int CLbParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    if (m_nPoints < 2)
        return 1;
    auto dc = TrackingDC(host);
    if (!dc)
        return 1;
    std::vector<CPointD> pts(GetPoints(), GetPoints() + m_nPoints);
    CPointD c = BoxOf(int(pts.size()), pts.data()).CenterPoint();
    RotatePoints(NormalizeDegrees(degrees) * kDegToRad, c.x, c.y, int(pts.size()), pts.data());
    PolylineD(*dc, pts.data(), int(pts.size()), false);
    return 1;
}

void CLbParts::DrawTrackPolyline(Dc *dc, const CPointD *extra)
{
    if (!dc)
        return;
    PolylineD(*dc, GetPoints(), int(m_nPoints), false);
    if (extra && m_nPoints) {
        IntPoint last = ToLogical(GetPoints()[m_nPoints - 1]), to = ToLogical(*extra);
        dc->MoveTo(last.x, last.y);
        dc->LineTo(to.x, to.y);
    }
}

bool CLbParts::TracksInPieces()
{
    return false;
}

void CLbParts::DrawTrackSegments(Dc *, uint32_t, uint32_t) {}
void CLbParts::DrawTrackTail(Dc *, const CPointD &) {}

void CLbParts::DrawFeedbackAt(Dc *, CPointD *) {}

// --- drawing ---

void CLbParts::Draw(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    DrawSelectionOutline(dc, options);
    if (UseRenderCache(dc, options))
        DrawCached(dc, options, this);
    else
        DrawDirect(dc, options);
    AfterDraw();
}

bool CLbParts::UseRenderCache(Dc *dc, DRAWOPTIONS *options)
{
    // The setting is looked up only for a part that has an effect: most
    // have none, and a merge print asks for every part of every label.
    if (m_blockEffect.nTransparency == 0 && m_blockEffect.nBlur == 0)
        return false;
    if (dc->IsPrinting() && AppServices::Get().GetProfileInt("Config", "PrintDirect", 0) != 0)
        return false;
    if (options && options->m_bNoRenderCache)
        return false;
    return true;
}

void CLbParts::DrawDirect(Dc *dc, DRAWOPTIONS *)
{
    PolylineD(*dc, GetPoints(), int(m_nPoints), false);
}

void CLbParts::DrawSelectionOutline(Dc *dc, DRAWOPTIONS *options)
{
    if (!options || dc->IsPrinting() || options->m_bNoFrames || options->m_nBlockFrameView != 1)
        return;
    DrawGreyFrame(*this, dc, options);
}

void CLbParts::DrawGhostOutline(Dc *dc, DRAWOPTIONS *options)
{
    if (!options || !dc || dc->IsPrinting() || options->m_bNoFrames || options->m_nBlockFrameView != 1)
        return;
    DrawGreyFrame(*this, dc, options);
}

void CLbParts::DrawBoundRect(Dc *dc, int)
{
    if (!dc || dc->IsPrinting())
        return;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    Pen oldPen = dc->SelectPen(Pen::Create(PS_SOLID, 0, RGB(0, 0, 0)));
    Brush oldBrush = dc->SelectBrush(Brush::Solid(RGB(0, 0, 0)));
    IntPoint a = ToLogical(c[0]), b = ToLogical(c[2]);
    dc->Rectangle(a.x, a.y, b.x, b.y);
    dc->SelectPen(oldPen);
    dc->SelectBrush(oldBrush);
}

void CLbParts::DrawCachedPrePass(Dc *, DRAWOPTIONS *) {}

CRectD CLbParts::GetCacheExtent()
{
    CPointD c[4];
    GetOutlinePolygon(c, 5.0);
    return BoxOf(4, c);
}

void CLbParts::GetBlurErosion(int s, int &amount, int &passes)
{
    amount = s;
    passes = 50;
}

void CLbParts::SoftenCacheMask(CScreen &screen, int s)
{
    int amount = s, passes = 50;
    GetBlurErosion(s, amount, passes);
    screen.ErodeMask(amount, passes);
}

bool CLbParts::SoftenLeavesNothing(const IntSize &size, int s)
{
    int amount = s, passes = 50;
    GetBlurErosion(s, amount, passes);
    return CScreen::ErodeLeavesNothing(size.cx, size.cy, amount, passes, false);
}

void CLbParts::AfterDraw() {}

// --- the render cache ---

bool CLbParts::RenderCacheBand(RasterDc &band, const IntRect &extent, int transparency, DRAWOPTIONS *options,
                               CScreen &out)
{
    CScreen overWhite;
    for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
        band.FillRect(extent, Brush::Solid(ground));
        int saved = band.SaveDC();
        DrawDirect(&band, options);
        band.RestoreDC(saved);
        band.End();
        CScreen &target = ground ? overWhite : out;
        if (!target.CreateFromBitmap(24, band.Image()))
            return false;
    }
    return out.MakeAlphaMask(overWhite, out, transparency) != nullptr;
}

CScreen *CLbParts::GetValidCache(const IntSize *deviceSize)
{
    if (!m_drawImage.m_pImage || !m_drawImage.m_pKey || !deviceSize)
        return nullptr;
    return m_drawImage.m_pKey->IsSame(this, *deviceSize) ? m_drawImage.m_pImage : nullptr;
}

bool CLbParts::BuildCache(CScreen *image, const IntSize *deviceSize)
{
    m_drawImage.Free();
    if (!image || !deviceSize)
        return false;
    std::unique_ptr<CStockParamParts> key(CreateStockParam());
    if (!key || !key->Store(this, *deviceSize))
        return false;
    m_drawImage.Keep(*image, std::move(key));
    return true;
}

CStockParamParts *CLbParts::CreateStockParam()
{
    return new CStockParamParts;
}

void CLbParts::DrawCached(Dc *dc, DRAWOPTIONS *options, CLbParts *part)
{
    if (!part)
        part = this;

    // What the kind draws straight onto the device first.
    part->DrawCachedPrePass(dc, options);

    EffectRender render;
    render.extent = part->GetCacheExtent();
    const BLOCKEFFECT &effect = part->GetBlockEffect();
    render.transparency = std::clamp(int(effect.nTransparency), 0, 99);
    // The kind renders its bands and softens its mask (pictures carry masks
    // of their own).
    render.renderBand = [part, options, t = render.transparency](RasterDc &band, const IntRect &e, CScreen &out) {
        return part->RenderCacheBand(band, e, t, options, out);
    };
    if (int s = effect.nBlur) {
        render.soften = [part, s](CScreen &image) { part->SoftenCacheMask(image, s); };
        render.softenLeavesNothing = [part, s](const IntSize &size) { return part->SoftenLeavesNothing(size, s); };
    }
    render.findCached = [part](const IntSize &size) { return part->GetValidCache(&size); };
    render.keep = [part](CScreen &image, const IntSize &size) {
        return part->BuildCache(&image, &size) ? part->GetValidCache(&size) : nullptr;
    };
    RenderThroughScreen(dc, render, [part, options](Dc *band) { part->DrawDirect(band, options); });
}

namespace {

// The pixels of the rendering that the device shows inside its clip; empty
// when it shows none.
IntRect ShownPiece(Dc &dc, const IntRect &device, int factor, int w, int h)
{
    int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    IntRect clip;
    const bool any = dc.GetClipBox(clip) != NULLREGION;
    dc.RestoreDC(saved);
    if (!any)
        return {};
    clip.NormalizeRect();
    clip.OffsetRect(-device.left, -device.top);
    auto up = [factor](int v) { return v >= 0 ? (v + factor - 1) / factor : -(-v / factor); };
    return IntRect{std::max(FloorTo(clip.left, factor) / factor, 0), std::max(FloorTo(clip.top, factor) / factor, 0),
                   std::min(up(clip.right), w), std::min(up(clip.bottom), h)};
}

} // namespace

IntRect RenderedPiece(Dc &dc, const IntRect &device, int factor, int w, int h, int reach)
{
    // Smaller renderings are made and kept whole, for repaints.
    constexpr int64_t kSmallRendering = 1 << 16;
    const IntRect whole{0, 0, w, h};
    if (int64_t(w) * h <= kSmallRendering)
        return whole;
    IntRect shown = ShownPiece(dc, device, factor, w, h);
    shown = {std::max(shown.left - reach, 0), std::max(shown.top - reach, 0), std::min(shown.right + reach, w),
             std::min(shown.bottom + reach, h)};
    if (!shown.IsRectEmpty() && int64_t(shown.Width()) * shown.Height() * 2 < int64_t(w) * h)
        return shown;
    return whole;
}

std::vector<PieceBand> PieceBands(const IntRect &piece, int w, int h, int bytesPerPixel)
{
    const int bandHeight = std::max(ScreenBandHeight(h, ScreenBandCount(w, h, bytesPerPixel)), 1);
    std::vector<PieceBand> bands;
    for (int top = piece.top; top < piece.bottom;) {
        const int into = top % bandHeight;
        const int rows = std::min(top - into + bandHeight, piece.bottom) - top;
        bands.push_back({top, rows, into});
        top += rows;
    }
    return bands;
}

void MapPieceBand(RasterDc &band, const Dc &dc, const IntRect &piece, const PieceBand &b, int w, int h,
                  const IntRect &logical)
{
    band.SetPrinting(dc.IsPrinting());
    band.SetMapMode(MM_ANISOTROPIC);
    band.SetViewportOrg(-piece.left, -b.top);
    band.SetBrushOrg(-piece.left, -b.intoBand);
    band.SetViewportExt(w, h);
    band.SetWindowExt(logical.Width(), logical.Height());
    band.SetWindowOrg(logical.left, logical.top);
}

IntRect PieceDevice(const IntRect &device, const IntRect &piece, int factor, int w, int h)
{
    return {device.left + piece.left * factor, device.top + piece.top * factor,
            piece.right == w ? device.right : device.left + piece.right * factor,
            piece.bottom == h ? device.bottom : device.top + piece.bottom * factor};
}

void RenderThroughScreen(Dc *dc, const EffectRender &render, const std::function<void(Dc *)> &draw)
{
    AppServices &app = AppServices::Get();

    // The extent, on the logical and on the device grid. Parts far beyond
    // any page (coordinates from a damaged file) have no off-screen
    // rendering that the integer device grid could hold.
    const CRectD &extent = render.extent;
    constexpr double kLimit = 1 << 26;
    if (!(std::fabs(extent.left) < kLimit && std::fabs(extent.right) < kLimit && std::fabs(extent.top) < kLimit &&
          std::fabs(extent.bottom) < kLimit))
        return;
    IntRect logical = extent.ToCRect();
    int left = logical.left, top = logical.top;
    int lw = logical.Width(), lh = logical.Height();
    if (lw <= 0 || lh <= 0)
        return;
    IntRect device{left, top, left + lw, top + lh};
    dc->LPtoDP(device);
    device.NormalizeRect();
    if (int64_t(device.right) - device.left >= int64_t(kLimit) ||
        int64_t(device.bottom) - device.top >= int64_t(kLimit))
        return;
    const int fullW = device.Width(), fullH = device.Height();
    if (fullW <= 0 || fullH <= 0)
        return;

    // Bytes per pixel and the reduction that keeps renderings small.
    int bytesPerPixel = (dc->GetDeviceCaps(BITSPIXEL) + 7) / 8;
    int w = fullW, h = fullH, factor = 1;
    if (!dc->IsPrinting()) {
        while (int64_t(w) * h > 1228800) {
            w /= 2;
            h /= 2;
            factor *= 2;
        }
    }
    while (int64_t(w) * h * 4 > 33554432) {
        w /= 2;
        h /= 2;
        factor *= 2;
    }
    if (w <= 0 || h <= 0)
        return;
    // The rendering's own size: the device's, or the same on every device,
    // made smaller for a large extent as the screen's is.
    int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    const bool fixed = render.fixedScale > 0;
    const int deviceW = w, deviceH = h;
    double renderScale = 0;
    if (fixed) {
        double k = render.fixedScale;
        auto sides = [&] {
            w = std::max(1, int(std::lround(lw * k)));
            h = std::max(1, int(std::lround(lh * k)));
        };
        sides();
        while (int64_t(w) * h > 1228800) {
            k /= 2;
            sides();
        }
        dpiX = dpiY = std::max(1, int(std::lround(k * 254)));
        renderScale = k;
    }
    IntSize size{w, h};
    // A blur so strong for the rendering's size that it clears the whole
    // mask leaves nothing to render or show.
    if (render.soften ? render.softenLeavesNothing && render.softenLeavesNothing(size)
                      : CScreen::ErodeLeavesNothing(w, h, render.erodeAmount, render.erodePasses, false))
        return;

    // Reuse the cached rendering, or render anew. A rendering of the same
    // size on every device is drawn for a printer as a printer draws (cut
    // lines, colours), so the two are kept apart.
    const IntSize keySize{size.cx, fixed && dc->IsPrinting() ? -size.cy : size.cy};
    CScreen fresh;
    CScreen *image = render.findCached ? render.findCached(keySize) : nullptr;
    // Without a blur each pixel of the rendering depends on nothing around
    // it, so a large part that reaches far beyond what the device shows
    // (zoomed in, or off the page) renders only its shown piece, on the
    // same pixel grid. A piece is not kept, as the next paint may show
    // another one; a small part is rendered and kept whole, for repaints.
    IntRect piece{0, 0, w, h};
    if (!image && !fixed && !render.soften && render.erodeAmount <= 0)
        piece = RenderedPiece(*dc, device, factor, w, h, 0);
    const bool whole = piece == IntRect{0, 0, w, h};
    if (!image) {
        const int pw = piece.Width(), ph = piece.Height();
        bool wait = int64_t(pw) * ph > 100000;
        if (wait)
            app.BeginWaitCursor();
        struct WaitEnd {
            AppServices &app;
            bool on;
            ~WaitEnd()
            {
                if (on)
                    app.EndWaitCursor();
            }
        } waitEnd{app, wait};

        if (!fresh.CreateBlank({pw, ph}, true))
            throw DcResourceError("no memory for an off-screen rendering");
        const IntRect bandExtent{left, top, left + lw, top + lh};
        for (const PieceBand &b : PieceBands(piece, w, h, bytesPerPixel)) {
            RasterDc band(pw, b.rows, dpiX, dpiY);
            if (band.Image().isNull())
                throw DcResourceError("no memory for a band of an off-screen rendering");
            band.SetSmoothText(dc->SmoothText());
            MapPieceBand(band, *dc, piece, b, w, h, bandExtent);

            CScreen bandImage;
            if (render.renderBand) {
                if (!render.renderBand(band, bandExtent, bandImage))
                    throw DcResourceError("no memory for a band of an off-screen rendering");
            } else {
                CScreen overWhite;
                for (COLORREF ground : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
                    band.FillRect(bandExtent, Brush::Solid(ground));
                    int saved = band.SaveDC();
                    draw(&band);
                    band.RestoreDC(saved);
                    band.End();
                    CScreen &target = ground ? overWhite : bandImage;
                    if (!target.CreateFromBitmap(24, band.Image()))
                        throw DcResourceError("no memory for a band of an off-screen rendering");
                }
                if (!bandImage.MakeAlphaMask(overWhite, bandImage, std::clamp(render.transparency, 0, 99)))
                    throw DcResourceError("no memory for a band of an off-screen rendering");
            }
            fresh.PasteBand(bandImage, b.top - piece.top);
        }

        // A soft blur needs no more pixels than its width asks for: the
        // rendering is reduced by area (keeping thin lines' strength) first.
        if (fixed && render.soften && render.softenScale > 0 && render.softenScale < renderScale) {
            const double r = render.softenScale / renderScale;
            CScreen reduced;
            if (!fresh.ResampleTo(reduced, std::max(1, int(std::lround(pw * r))), std::max(1, int(std::lround(ph * r)))))
                throw DcResourceError("no memory for an off-screen rendering");
            fresh.SetImage(reduced.TakeImage());
            fresh.SetMask(reduced.TakeMask());
        }
        // The blurred edge.
        if (render.soften)
            render.soften(fresh);
        else if (render.erodeAmount > 0)
            fresh.ErodeMask(render.erodeAmount, render.erodePasses);

        image = &fresh;
        if (whole && render.keep && (dc->IsPrinting() || !app.IsPrintJobActive())) {
            if (CScreen *kept = render.keep(fresh, keySize))
                image = kept;
        }
    }

    // 12. Composite over what the device shows, inside its clip.
    if (fixed) {
        // A device that keeps pictures takes the rendering at a quarter of
        // its resolution at least (viewers enlarge less than that smoothly),
        // or where the picture is soft enough, at what it asks for.
        int placeW = (fullW + 3) / 4, placeH = (fullH + 3) / 4;
        if (render.placeScale > 0) {
            placeW = std::min(placeW, std::max(1, int(std::lround(lw * render.placeScale))));
            placeH = std::min(placeH, std::max(1, int(std::lround(lh * render.placeScale))));
        }
        ComposeResampled(*dc, *image, device, factor, deviceW, deviceH, {placeW, placeH});
        return;
    }
    if (!whole)
        device = PieceDevice(device, piece, factor, w, h);
    ComposeOffscreen(*dc, *image, device, factor);
}

void ComposeResampled(Dc &dc, const CScreen &image, const IntRect &device, int factor, int w, int h,
                      IntSize placed)
{
    if (!dc.ReadBackImage()) {
        // A device that keeps pictures (a PDF, a printer) takes the picture
        // at its own resolution, or the least size given, and enlarges it
        // itself.
        DibLayout l;
        if (!image.Image() || !GetDibLayout(image.Image()->Block(), l))
            return;
        const IntSize own{l.width, l.height};
        const int pw = std::clamp(std::max(own.cx, placed.cx), 1, std::max(device.Width(), 1));
        const int ph = std::clamp(std::max(own.cy, placed.cy), 1, std::max(device.Height(), 1));
        CScreen resampled;
        const CScreen *src = &image;
        if (pw != own.cx || ph != own.cy) {
            if (!image.ResampleTo(resampled, pw, ph))
                throw DcResourceError("no memory for an off-screen rendering");
            src = &resampled;
        }
        QImage argb = ToArgb(*src);
        if (argb.isNull())
            return;
        // The clear pixels take the picture's mean colour: a PDF keeps the
        // colours apart from the mask, compressed by blocks, and a black
        // ground under a soft edge would bleed into it.
        double sum[3] = {0, 0, 0}, weight = 0;
        for (int y = 0; y < argb.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const int a = qAlpha(row[x]);
                sum[0] += a * qRed(row[x]);
                sum[1] += a * qGreen(row[x]);
                sum[2] += a * qBlue(row[x]);
                weight += a;
            }
        }
        if (weight > 0) {
            const QRgb ground = qRgba(int(sum[0] / weight + 0.5), int(sum[1] / weight + 0.5), int(sum[2] / weight + 0.5), 0);
            for (int y = 0; y < argb.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
                for (int x = 0; x < argb.width(); ++x)
                    if (qAlpha(row[x]) == 0)
                        row[x] = ground;
            }
        }
        const int saved = dc.SaveDC();
        dc.SetMapMode(MM_TEXT);
        dc.SetViewportOrg(0, 0);
        dc.SetWindowOrg(0, 0);
        dc.StretchDIBits(device.left, device.top, device.Width(), device.Height(), 0, 0, argb.width(), argb.height(),
                         argb, SRCCOPY);
        dc.RestoreDC(saved);
        return;
    }
    // Enlarged only where the device shows it: a wide shadow on a band of
    // a printed page is mostly elsewhere.
    const IntRect piece = ShownPiece(dc, device, factor, w, h);
    if (piece.IsRectEmpty())
        return;
    CScreen shown;
    if (!image.ResampleTo(shown, w, h, piece))
        throw DcResourceError("no memory for an off-screen rendering");
    ComposeOffscreen(dc, shown, PieceDevice(device, piece, factor, w, h), factor);
}

void ComposeOffscreen(Dc &dc, const CScreen &image, const IntRect &device, int factor)
{
    if (factor < 1)
        return;
    const int fullW = device.Width(), fullH = device.Height();
    int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(-device.left, -device.top);
    IntRect clip;
    dc.GetClipBox(clip);
    clip.NormalizeRect();
    IntRect r{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, fullW), std::min(clip.bottom, fullH)};
    if (!r.IsRectEmpty()) {
        // The device pixels under the clip (r, from 0 on) are read back and
        // blended at their own size: the picture's pixels that cover them,
        // magnified, start ox, oy device pixels before r.
        IntRect underDevice = r;
        underDevice.OffsetRect(device.left, device.top);
        if (factor == 1) {
            const QImage blended = BlendOverDevice(dc, image, r, underDevice);
            if (!blended.isNull()) {
                dc.StretchDIBits(r.left, r.top, r.Width(), r.Height(), 0, 0, r.Width(), r.Height(), blended,
                                 SRCCOPY);
                dc.RestoreDC(saved);
                return;
            }
        }
        CScreen background;
        const bool readBack = CaptureDevice(dc, underDevice, background);
        const int ox = r.left % factor, oy = r.top % factor;
        if (factor > 1) {
            auto up = [factor](int v) { return v >= 0 ? v + factor - v % factor : v + (-v) % factor; };
            const IntRect grid{FloorTo(r.left, factor), FloorTo(r.top, factor), up(r.right), up(r.bottom)};
            if (!readBack)
                r = grid;
            else
                r.left = grid.left, r.top = grid.top; // the picture's pixels from the grid on
        }
        IntRect sub{r.left / factor, r.top / factor, (r.right + factor - 1) / factor, (r.bottom + factor - 1) / factor};
        CScreen piece;
        const CScreen *src = &image;
        if (factor > 1 || r != IntRect{0, 0, fullW, fullH}) {
            image.CopyRectTo(piece, sub.left, sub.top, sub.Width(), sub.Height());
            src = &piece;
        }
        if (readBack) {
            r = underDevice;
            r.OffsetRect(-device.left, -device.top);
            std::unique_ptr<CMemory> blended = factor > 1
                                                   ? src->BlendWithMaskZoomed(background.Image(), factor, ox, oy)
                                                   : src->BlendWithMask(background.Image());
            if (blended && blended->GetData())
                DrawPacked(dc, r, *blended, r.Width(), r.Height());
        } else {
            QImage argb = ToArgb(*src);
            if (!argb.isNull())
                dc.StretchDIBits(r.left, r.top, r.Width(), r.Height(), 0, 0, argb.width(), argb.height(), argb,
                                  SRCCOPY);
        }
    }
    dc.RestoreDC(saved);
}

// --- rectangle parts ---

void CLbRectParts::DrawFrameWithTopMark(Dc *dc, const CPointD c[4])
{
    if (!dc)
        return;
    PolylineD(*dc, c, 4, true);
    IntPoint p3 = ToLogical(c[3]), p2 = ToLogical(c[2]);
    IntPoint top = ToLogical(CPointD((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2));
    dc->MoveTo(p3.x, p3.y);
    dc->LineTo(top.x, top.y);
    dc->LineTo(p2.x, p2.y);
}

int CLbRectParts::TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_nPoints < 2 || !m_pTurned)
        return 1;
    double s = std::min(sx, sy);
    CPointD t[2] = {m_pTurned[0], m_pTurned[1]};
    if (m_dAngle != 0)
        RotatePoints(-m_dAngle * kDegToRad, centre.x, centre.y, 2, t);
    for (CPointD &p : t)
        p = {centre.x + s * (p.x - centre.x), centre.y + s * (p.y - centre.y)};
    if (m_dAngle != 0)
        RotatePoints(m_dAngle * kDegToRad, centre.x, centre.y, 2, t);
    CPointD c[4];
    FrameFromTurned(t[0], t[1], m_dAngle, c);
    TrackClosed(host, c);
    return 1;
}

void CLbRectParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_nPoints < 2 || !m_pTurned)
        return;
    CPointD t[2] = {m_pTurned[0], m_pTurned[1]};
    double sx, sy;
    DragCorners(t, index, dx, dy, sx, sy);
    CPointD c[4];
    FrameFromTurned(t[0], t[1], m_dAngle, c);
    TrackClosed(host, c);
}

int CLbRectParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    CPointD centre = BoxOf(4, c).CenterPoint();
    RotatePoints(NormalizeDegrees(degrees) * kDegToRad, centre.x, centre.y, 4, c);
    TrackClosed(host, c);
    return 1;
}

void CLbRectParts::DrawTrackPolyline(Dc *dc, const CPointD *)
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    DrawFrameWithTopMark(dc, c);
}

void CLbRectParts::DrawDirect(Dc *dc, DRAWOPTIONS *)
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    IntPoint pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = ToLogical(c[i]);
    dc->Polygon(pts, 4);
    IntPoint top = ToLogical(CPointD((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2));
    dc->MoveTo(pts[3].x, pts[3].y);
    dc->LineTo(top.x, top.y);
    dc->LineTo(pts[2].x, pts[2].y);
}

CStockParamParts *CLbRectParts::CreateStockParam()
{
    return new CStockParamRectParts;
}

// --- groups ---

int CLbGroupParts::TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    double s = std::min(sx, sy);
    CRectD box = PointsBox();
    CRectD scaled(centre.x + s * (box.left - centre.x), centre.y + s * (box.top - centre.y),
                  centre.x + s * (box.right - centre.x), centre.y + s * (box.bottom - centre.y));
    CPointD c[4];
    BoxCorners(scaled, c);
    TrackClosed(host, c);
    return 1;
}

void CLbGroupParts::TrackHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    double sx, sy;
    CPointD a;
    if (!HandleDragFactors(index, dx, dy, sx, sy, a))
        return;
    CRectD box = PointsBox();
    CRectD scaled(a.x + sx * (box.left - a.x), a.y + sy * (box.top - a.y), a.x + sx * (box.right - a.x),
                  a.y + sy * (box.bottom - a.y));
    CPointD c[4];
    BoxCorners(scaled, c);
    TrackClosed(host, c);
}

int CLbGroupParts::TrackRotate(CLbEventDefine *host, double degrees)
{
    CRectD box = PointsBox();
    CPointD c[4];
    BoxCorners(box, c);
    CPointD centre = box.CenterPoint();
    RotatePoints(NormalizeDegrees(degrees) * kDegToRad, centre.x, centre.y, 4, c);
    TrackClosed(host, c);
    return 1;
}

void CLbGroupParts::DrawTrackPolyline(Dc *dc, const CPointD *)
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    CLbRectParts::DrawFrameWithTopMark(dc, c);
}

void CLbGroupParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    DrawGhostOutline(dc, options);
    if (dc->IsPrinting()) {
        for (CLbParts *child : m_children)
            child->Draw(dc, options);
        return;
    }
    IntRect clip;
    if (dc->GetClipBox(clip) == RGN_ERROR)
        return;
    clip.NormalizeRect();
    if (clip.IsRectEmpty())
        return;
    clip.InflateRect(1, 1);
    for (CLbParts *child : m_children) {
        CPointD c[4];
        child->GetOutlinePolygon(c, 1);
        if (!options || !options->IsFineSelect(child))
            BoxCorners(BoxOf(4, c), c);
        IntPoint pts[4];
        for (int i = 0; i < 4; ++i)
            pts[i] = TruncPoint(c[i]);
        Region region = Region::FromPolygon(pts, 4, WINDING);
        bool meets;
        if (!region.IsEmpty()) {
            meets = region.IntersectsRect(clip);
        } else {
            IntRect box = BoxOf(4, c).ToCRect();
            IntRect in{std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
                       std::min(box.bottom, clip.bottom)};
            meets = in.Width() > 0 && in.Height() > 0;
        }
        if (meets)
            child->Draw(dc, options);
    }
}

CStockParamParts *CLbGroupParts::CreateStockParam()
{
    return new CStockParamGroupParts;
}
