#include "platform/DcRaster.h"

#include "platform/DcPaint.h"

using namespace dcpaint;

RasterDc::RasterDc(int width, int height, int dpiX, int dpiY)
    : m_own(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), m_image(&m_own), m_dpiX(dpiX), m_dpiY(dpiY)
{
    if (m_own.isNull())
        throw DcResourceError("no memory for the picture");
    m_own.fill(Qt::white);
}

RasterDc::RasterDc(QImage *target, int dpiX, int dpiY) : m_image(target), m_dpiX(dpiX), m_dpiY(dpiY)
{
    if (!target || target->isNull())
        throw DcResourceError("no picture to draw into");
    if (target->format() != QImage::Format_RGB32)
        *target = target->convertToFormat(QImage::Format_RGB32);
}

RasterDc::~RasterDc()
{
    End();
}

void RasterDc::End()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_painterClipId = ~uint64_t(0);
}

IntSize RasterDc::DeviceSize() const
{
    return {m_image->width(), m_image->height()};
}

QPainter &RasterDc::Painter(const DcOp &op)
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(m_image);
        m_painterClipId = ~uint64_t(0);
    }
    if (m_painterClipId != op.clipId) {
        ApplyClip(*m_painter, op);
        m_painterClipId = op.clipId;
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return *m_painter;
}

IntRect RasterDc::Area(const DcOp &op) const
{
    IntRect area = Intersect(Bounds(op), {0, 0, m_image->width(), m_image->height()});
    if (op.clipped && !area.IsRectEmpty()) {
        QRectF cb = op.clip.controlPointRect();
        area = Intersect(area, {int(std::floor(cb.left())), int(std::floor(cb.top())), int(std::ceil(cb.right())) + 1,
                                int(std::ceil(cb.bottom())) + 1});
    }
    return area;
}

void RasterDc::Render(const DcOp &op)
{
    if (op.kind == DcOp::Blit) {
        uint32_t t = (op.rop3 >> 16) & 0xFF;
        // Copies, pattern fills, black and white need no read-back.
        if ((t == 0xCC && !op.image.isNull()) || t == 0xF0 || t == 0x00 || t == 0xFF) {
            if (t == 0xF0 && !op.fill)
                return;
            Paint(Painter(op), op);
            return;
        }
        if (t == 0xAA)
            return;
        RenderRop3(op);
        return;
    }
    if (op.rop2 == R2_COPYPEN) {
        Paint(Painter(op), op);
        return;
    }
    if (op.rop2 == R2_NOP)
        return;
    RenderRop2(op);
}

// The op is painted into a transparent layer; each pixel it covers is then
// combined with what is there by the raster operation.
void RasterDc::RenderRop2(const DcOp &op)
{
    IntRect a = Area(op);
    if (a.IsRectEmpty())
        return;
    QImage layer(a.Width(), a.Height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(0);
    {
        QPainter lp(&layer);
        lp.translate(-a.left, -a.top);
        ApplyClip(lp, op);
        Paint(lp, op);
    }
    if (m_painter)
        End();
    for (int y = 0; y < a.Height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(m_image->scanLine(a.top + y)) + a.left;
        for (int x = 0; x < a.Width(); ++x) {
            if (qAlpha(src[x]) < 128)
                continue;
            dst[x] = 0xFF000000u | Rop2(op.rop2, src[x] & 0xFFFFFF, dst[x] & 0xFFFFFF);
        }
    }
}

void RasterDc::RenderRop3(const DcOp &op)
{
    IntRect a = Area(op);
    if (a.IsRectEmpty())
        return;
    const bool useS = UsesSource(op.rop3), useP = UsesPattern(op.rop3);
    // Coverage: where the destination is touched (the blit's area inside the clip).
    QImage cover(a.Width(), a.Height(), QImage::Format_ARGB32_Premultiplied);
    cover.fill(0);
    QImage srcLayer, patLayer;
    {
        QPainter cp(&cover);
        cp.translate(-a.left, -a.top);
        ApplyClip(cp, op);
        if (useS && !op.image.isNull()) {
            QRectF sr(op.srcRect.left, op.srcRect.top, op.srcRect.Width(), op.srcRect.Height());
            cp.fillPath(
                [&] {
                    QPainterPath p;
                    p.addPolygon(op.imageToDevice.map(QPolygonF(sr)));
                    return p;
                }(),
                Qt::white);
        } else {
            cp.fillRect(QRect(op.rect.left, op.rect.top, op.rect.Width(), op.rect.Height()), Qt::white);
        }
    }
    if (useS) {
        srcLayer = QImage(a.Width(), a.Height(), QImage::Format_RGB32);
        srcLayer.fill(Qt::black);
        QPainter sp(&srcLayer);
        sp.translate(-a.left, -a.top);
        DcOp copy = op;
        copy.clipped = false;
        Paint(sp, copy);
    }
    if (useP) {
        patLayer = QImage(a.Width(), a.Height(), QImage::Format_RGB32);
        patLayer.fill(Qt::black);
        QPainter pp(&patLayer);
        pp.translate(-a.left, -a.top);
        pp.fillRect(QRect(a.left, a.top, a.Width(), a.Height()), op.fill ? MakeBrush(op) : QBrush(Qt::black));
    }
    if (m_painter)
        End();
    for (int y = 0; y < a.Height(); ++y) {
        const QRgb *cv = reinterpret_cast<const QRgb *>(cover.constScanLine(y));
        const QRgb *s = useS ? reinterpret_cast<const QRgb *>(srcLayer.constScanLine(y)) : nullptr;
        const QRgb *p = useP ? reinterpret_cast<const QRgb *>(patLayer.constScanLine(y)) : nullptr;
        QRgb *dst = reinterpret_cast<QRgb *>(m_image->scanLine(a.top + y)) + a.left;
        for (int x = 0; x < a.Width(); ++x) {
            if (qAlpha(cv[x]) < 128)
                continue;
            dst[x] = 0xFF000000u | Rop3(op.rop3, p ? p[x] & 0xFFFFFF : 0, s ? s[x] & 0xFFFFFF : 0, dst[x] & 0xFFFFFF);
        }
    }
}
