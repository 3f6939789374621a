#include "parts/TileScreenCopy.h"

#include "image/DIB.h"
#include "image/DibDraw.h"
#include "platform/DcRaster.h"
#include "platform/DcRegion.h"

#include <QTransform>

namespace {

// Larger tiles are drawn directly: the copy would cost more memory than
// the paints it saves are worth.
constexpr int64_t kMaxCopyPixels = int64_t(4096) * 4096;

} // namespace

bool TileScreenCopy::Prepare(Dc &dc, CDIB &picture, const IMAGEEFFECT &record, IntSize tileSize,
                             const IntRect &placed, double angle)
{
    if (dc.IsPrinting() || record.TransparencyOn() != 0 || picture.IsEmpty())
        return false;
    // Only a plain scale on each axis: a copy drawn under a turn or a
    // mirror would not meet the pixels the picture covers.
    const QTransform toDevice = dc.LogicalToDevice();
    if (toDevice.m12() != 0 || toDevice.m21() != 0 || toDevice.m11() <= 0 || toDevice.m22() <= 0)
        return false;
    Key key;
    key.picture = picture.GetVersion();
    key.record = record;
    key.tile = tileSize;
    key.placed = placed;
    key.angle = angle;
    key.scaleX = toDevice.m11();
    key.scaleY = toDevice.m22();
    if (!m_copy.isNull() && key == m_key)
        return true;
    Clear();
    IntSize device = tileSize;
    dc.LPtoDP(device);
    if (device.cx <= 0 || device.cy <= 0 || int64_t(device.cx) * device.cy > kMaxCopyPixels)
        return false;
    // The tile drawn alone, its top left at the device origin, at the
    // screen's scale.
    RasterDc tile(device.cx, device.cy);
    tile.SetMapMode(dc.GetMapMode());
    const IntSize windowExt = dc.GetWindowExt(), viewportExt = dc.GetViewportExt();
    tile.SetWindowExt(windowExt.cx, windowExt.cy);
    tile.SetViewportExt(viewportExt.cx, viewportExt.cy);
    const QTransform tileToDevice = tile.LogicalToDevice();
    if (tileToDevice.m11() != key.scaleX || tileToDevice.m22() != key.scaleY || tileToDevice.m12() != 0 ||
        tileToDevice.m21() != 0)
        return false;
    picture.DrawWithEffect(tile, false, &record, 0, false, true, false, 0, placed, angle);
    tile.End();
    m_copy = tile.Image();
    if (m_copy.isNull())
        return false;
    m_key = key;
    return true;
}

void TileScreenCopy::DrawTile(Dc &dc, IntPoint origin) const
{
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(origin.x, origin.y, origin.x + m_key.tile.cx, origin.y + m_key.tile.cy);
    const IntRect placed{origin.x + m_key.placed.left, origin.y + m_key.placed.top, origin.x + m_key.placed.right,
                         origin.y + m_key.placed.bottom};
    if (const std::optional<Region> clip = PictureClipRegion(dc, &m_key.record, 0, placed, m_key.angle))
        dc.ExtSelectClipRgn(&*clip, RGN_AND);
    dc.StretchDIBits(origin.x, origin.y, m_key.tile.cx, m_key.tile.cy, 0, 0, m_copy.width(), m_copy.height(), m_copy,
                     SRCCOPY);
    dc.RestoreDC(saved);
}

void TileScreenCopy::Clear()
{
    m_copy = QImage();
    m_key = {};
}
