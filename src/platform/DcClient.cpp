/*
 * Draws each primitive into the mirror's picture before reporting its bounds, so the update
 * callback finds the new pixels.
 */
#include "platform/DcClient.h"

#include "platform/DcPaint.h"

void ScreenMirror::Resize(int width, int height)
{
    // At least 1 by 1: a zero size would give a null image, which QPainter cannot paint on.
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
}

void ScreenMirror::Settle() const
{
    if (m_width == m_image.width() && m_height == m_image.height())
        return;
    QImage next(m_width, m_height, QImage::Format_RGB32);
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
    // Cut to the picture; an op wholly outside leaves an empty rectangle, which Changed drops.
    IntRect r = dcpaint::Intersect(dcpaint::Bounds(op), {0, 0, m_mirror.Image().width(), m_mirror.Image().height()});
    m_mirror.Changed(r);
}
