// The off-screen bitmap and device contexts: reading rendered bitmaps back,
// capturing what a device shows, and drawing the picture to a device.
#include "foundation/Screen.h"

#include "platform/Dc.h"
#include "platform/DcRaster.h"

#include <QImage>

#include <span>

namespace {

// Saves the device context and sets it to device pixels (no world
// transform, text mapping) with the given window origin; answers the level
// to restore.
int SetDevicePixels(Dc &dc, IntPoint windowOrg)
{
    const int saved = dc.SaveDC();
    dc.SetGraphicsMode(GM_ADVANCED);
    dc.ModifyWorldTransform(XFORM(), MWT_IDENTITY);
    dc.SetGraphicsMode(GM_COMPATIBLE);
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(windowOrg.x, windowOrg.y);
    return saved;
}

} // namespace

CMemory *CScreen::CreateFromBitmap(int depth, const Dc &memoryDc)
{
    const QImage *img = memoryDc.ReadBackImage();
    if (!img) {
        m_image.reset();
        return nullptr;
    }
    return CreateFromBitmap(depth, *img);
}

int CScreen::StretchDraw(Dc &dc, int destWidth, int destHeight, int srcWidth, int srcHeight) const
{
    DibLayout l;
    if (!m_image || !GetDibLayout(m_image->Block(), l))
        return 0;
    // A destination one pixel short of the source is rounding, not scaling.
    if (destWidth == srcWidth - 1)
        destWidth = srcWidth;
    if (destHeight == srcHeight - 1)
        destHeight = srcHeight;
    std::span<const uint8_t> dib(m_image->GetData(), l.packedSize);
    if (!dc.StretchPackedDib(0, 0, destWidth, destHeight, 0, 0, srcWidth, srcHeight, dib, SRCCOPY))
        return 0;
    return l.height;
}

int CScreen::DrawToDevice(Dc &dc, int x, int y, int width, int height) const
{
    DibLayout l;
    if (!m_image || !GetDibLayout(m_image->Block(), l))
        return 0;
    IntPoint at{x, y};
    dc.LPtoDP(&at, 1);
    // Pixels go to the device one to one, whatever the mapping.
    const int saved = SetDevicePixels(dc, {0, 0});
    std::span<const uint8_t> dib(m_image->GetData(), l.packedSize);
    const bool ok = dc.StretchPackedDib(at.x, at.y, width, height, 0, 0, width, height, dib, SRCCOPY);
    dc.RestoreDC(saved);
    return ok ? l.height : 0;
}

bool CScreen::CaptureFromDC(Dc &dc, const IntRect &logicalRect)
{
    IntPoint topLeft{logicalRect.left, logicalRect.top};
    dc.LPtoDP(&topLeft, 1);
    IntSize size{logicalRect.Width(), logicalRect.Height()};
    dc.LPtoDP(size);
    size.cx = std::abs(size.cx);
    size.cy = std::abs(size.cy);
    // Logical (0, 0) becomes the rectangle's top-left device pixel.
    const int saved = SetDevicePixels(dc, {-topLeft.x, -topLeft.y});
    if (!CreateBlank(size, false)) {
        dc.RestoreDC(saved);
        return false;
    }
    const bool readable = dc.ReadBackImage() != nullptr;
    const int bytesPerPixel = (dc.GetDeviceCaps(BITSPIXEL) + 7) / 8;
    const int bands = ScreenBandCount(size.cx, size.cy, bytesPerPixel);
    const int bandHeight = ScreenBandHeight(size.cy, bands);
    for (int offset = 0; offset < size.cy && bandHeight > 0; offset += bandHeight) {
        const int h = std::min(bandHeight, size.cy - offset);
        RasterDc band(size.cx, h); // starts white: what paper shows
        if (readable) {
            band.SetMapMode(MM_TEXT);
            band.SetViewportOrg(0, -offset);
            band.BitBlt(0, 0, size.cx, size.cy, &dc, 0, 0, SRCCOPY);
            band.End();
        }
        CScreen piece;
        if (!piece.CreateFromBitmap(24, band) || !PasteBand(piece, offset))
            break;
    }
    dc.RestoreDC(saved);
    return true;
}

bool CScreen::MergeMaskRect(const Dc &dc, int level, const IntRect &rect)
{
    return MergeMaskRect(dc.IsPrinting(), level, rect);
}
