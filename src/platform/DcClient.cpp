#include "platform/DcClient.h"

#include "platform/DcPaint.h"

void ScreenMirror::Resize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == m_image.width() && height == m_image.height())
        return;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(Qt::white);
    QPainter p(&next);
    p.drawImage(0, 0, m_image);
    p.end();
    m_image = next;
}

ClientDc::ClientDc(ScreenMirror &mirror, int dpiX, int dpiY) : RasterDc(&mirror.Image(), dpiX, dpiY), m_mirror(mirror)
{
}

void ClientDc::Render(const DcOp &op)
{
    RasterDc::Render(op);
    IntRect r = dcpaint::Intersect(dcpaint::Bounds(op), {0, 0, m_mirror.Image().width(), m_mirror.Image().height()});
    m_mirror.Changed(r);
}
