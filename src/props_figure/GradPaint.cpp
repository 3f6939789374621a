/*
 * Turns a gradient into a fill record and paints it through a drawing context into an off-screen
 * image, which then goes onto the caller's painter.
 */
#include "props_figure/GradPaint.h"

#include "foundation/LbFDC.h"
#include "platform/DcRaster.h"

#include <QPainter>

namespace grad {

FILLPARAM PreviewFill(const GRADPARAM &g, int bitmapSize, bool keepAngle)
{
    FILLPARAM fill;
    fill.nFillMode = 3;
    fill.nHatch = 0;
    fill.grad = g;
    // Clamped before it indexes crColors: a count of 0 takes stop 0 as both face and back.
    const int n = std::clamp(g.nColorCount, 1, kGradMaxStops);
    fill.crFace = g.crColors[0];
    fill.crBack = g.crColors[n - 1];
    if (!keepAngle)
        fill.grad.dAngle = -g.dAngle;
    fill.grad.nBitmapSize = bitmapSize;
    return fill;
}

void PaintFill(QPainter &p, const QRect &r, const FILLPARAM &fill)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // This scope ends both contexts, which draw into image, before image is copied out.
        RasterDc dc(&image);
        CLbFDC fdc(&dc);
        SetFdcDrawParams(nullptr, &fill, nullptr, &fdc, nullptr, 0);
        const double w = r.width(), h = r.height();
        fdc.DrawRect(0, 0, w, h, 0.0, w / 2, h / 2);
        dc.End();
    }
    p.drawImage(r.topLeft(), image);
}

void PaintGradient(QPainter &p, const QRect &r, const GRADPARAM &g, int bitmapSize, bool keepAngle)
{
    PaintFill(p, r, PreviewFill(g, bitmapSize, keepAngle));
}

} // namespace grad
